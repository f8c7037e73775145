#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>
#include <QPointer>

class CoSliderBox;
class CoTabWidget;
class EditorMiniatureItem;
class FilterMiniatureWorker;

// The "Miniature" page: the focus shape (circular, linear or reflected band) placed on the
// photo, the blur amount and the contrast. It keeps the last contrast and blurred pictures so
// that moving the shape only repaints the overlay and the amount only reruns the blur.
class EditorPropertyMiniature : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyMiniature(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyMiniature() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_blurredImage.copy(); }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;
    void compareImage(bool on) override;

    void onViewEnterEvent(QEvent* event) override;
    void onViewLeaveEvent(QEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

    CoTabWidget* shapeTabs() const { return m_shapeTabs; }
    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* contrastBox() const { return m_contrast; }
    EditorMiniatureItem* item() const;
    FilterMiniatureWorker* worker() const { return m_worker; }
    QImage contrastImage() const { return m_contrastImage; }

private slots:
    void onModeButtonClicked(int id);
    void onSliderBoxValueChanged();
    void onButtonClicked();

private:
    ActionProperty stageProperty(const char* mode);

    CoTabWidget* m_shapeTabs = nullptr;
    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_contrast = nullptr;
    FilterMiniatureWorker* m_worker = nullptr;
    QPointer<EditorMiniatureItem> m_item;
    QImage m_contrastImage;
    QImage m_blurredImage;
};
