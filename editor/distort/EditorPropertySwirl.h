#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class EditorPointSelectFrame;
class FilterSimpleWorker;
class QCheckBox;

// The "Swirl" page: twists the photo about a centre the user drags on a small view of it, by
// an angle that grows with the distance; previews run on a screen-sized copy.
class EditorPropertySwirl : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertySwirl(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertySwirl() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    CoSliderBox* amountBox() const { return m_amount; }
    QCheckBox* reverseBox() const { return m_reverse; }
    EditorPointSelectFrame* pointFrame() const { return m_pointFrame; }
    FilterSimpleWorker* worker() const { return m_worker; }

private slots:
    void onValueChanged();
    void onButtonClicked();

private:
    CoSliderBox* m_amount = nullptr;
    QCheckBox* m_reverse = nullptr;
    EditorPointSelectFrame* m_pointFrame = nullptr;
    QImage m_resultImage;
    FilterSimpleWorker* m_worker = nullptr;
};
