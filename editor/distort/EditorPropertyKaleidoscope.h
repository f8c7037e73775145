#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class EditorPointSelectFrame;
class FilterSimpleWorker;

// The "Kaleidoscope" page: folds the photo into mirrored wedges about a centre the user drags on
// a small view of it, zoomed by the amount and turned by the angle; previews run on the full
// photo.
class EditorPropertyKaleidoscope : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyKaleidoscope(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyKaleidoscope() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* angleBox() const { return m_angle; }
    EditorPointSelectFrame* pointFrame() const { return m_pointFrame; }
    FilterSimpleWorker* worker() const { return m_worker; }

private slots:
    void onValueChanged();
    void onButtonClicked();

private:
    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_angle = nullptr;
    EditorPointSelectFrame* m_pointFrame = nullptr;
    QImage m_resultImage;
    FilterSimpleWorker* m_worker = nullptr;
};
