#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>
#include <QList>

class CoSliderBox;
class FilterAutocolorWorker;
class QAction;
class QButtonGroup;
class QCheckBox;

// The "Auto Color" page: one threshold for how strongly the colour cast goes, the worker's three
// strengths under the presets button; in testing mode also the white-balance method and the two
// automatic stretches. Every change previews the whole source at once.
class EditorPropertyAutoColor : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyAutoColor(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyAutoColor() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    FilterAutocolorWorker* worker() const { return m_worker; }
    CoSliderBox* thresholdBox() const { return m_threshold; }
    // Null outside the testing mode.
    QButtonGroup* modeGroup() const { return m_modeGroup; }
    QCheckBox* levelBox() const { return m_levelBox; }
    QCheckBox* contrastBox() const { return m_contrastBox; }
    int modeIndex() const { return m_modeIndex; }
    // The worker's levels as menu entries, the one at the slider's value checked.
    QList<QAction*> presetMenuActions(QObject* parent);
    void choosePreset(const QAction* action);

public slots:
    void onSliderBoxValueChanged();
    void onButtonClicked();
    void onModeButtonClicked(int id);

private:
    void processNow();

    FilterAutocolorWorker* m_worker = nullptr;
    CoSliderBox* m_threshold = nullptr;
    QButtonGroup* m_modeGroup = nullptr;
    QCheckBox* m_levelBox = nullptr;
    QCheckBox* m_contrastBox = nullptr;
    int m_modeIndex = 0;
    QImage m_result;
};
