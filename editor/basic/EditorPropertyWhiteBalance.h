#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class FilterWhiteBalanceWorker;
class QCheckBox;
class QLabel;

// The "White Balance" page: a click on a spot that should be neutral picks its colour, and the
// worker balances the photo to it.
class EditorPropertyWhiteBalance : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyWhiteBalance(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyWhiteBalance() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    void onViewLeaveEvent(QEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

    // 0 while no colour is picked.
    quint32 pickedColor() const { return m_color; }
    QCheckBox* preserveLuminosityBox() const { return m_preserveBox; }
    QLabel* commentLabel() const { return m_comment; }

private slots:
    void onButtonClicked();
    void onValueChanged();

private:
    QLabel* m_comment = nullptr;
    QCheckBox* m_preserveBox = nullptr;
    quint32 m_color = 0;
    FilterWhiteBalanceWorker* m_worker = nullptr;
    QImage m_resultImage;
};
