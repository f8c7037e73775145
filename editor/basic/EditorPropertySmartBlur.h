#pragma once

#include "editor/pagebase/EditorSliderPresetPage.h"

class CoSliderBox;
class FilterSmartBlurWorker;
class WidgetStateHolder;

// The "Smart Blur" page: one radius for the selective Gaussian blur, run on the full-size photo.
// A cancelled preview puts the radius back to the last finished one.
class EditorPropertySmartBlur : public EditorSliderPresetPage {
    Q_OBJECT
public:
    explicit EditorPropertySmartBlur(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertySmartBlur() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QList<QAction*> presetMenuActions(QObject* parent) override;
    void choosePreset(const QAction* action) override;

    CoSliderBox* radiusBox() const { return m_radius; }
    FilterSmartBlurWorker* worker() const { return m_worker; }
    WidgetStateHolder* stateHolder() const { return m_holder; }

private slots:
    void onSliderBoxValueChanged();

private:
    WidgetStateHolder* m_holder = nullptr;
    CoSliderBox* m_radius = nullptr;
    FilterSmartBlurWorker* m_worker = nullptr;
};
