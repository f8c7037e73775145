#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <array>

class CoSliderBox;
class FilterWorker;
class QAction;
class WidgetStateHolder;

// The "Bilateral" page: edge-preserving smoothing by the denoise worker's bilateral grid, its
// strength one radius slider, with that worker's levels under the presets button.
class EditorPropertyBilateral : public EditorPropertyWidget {
    Q_OBJECT
public:
    static constexpr int WorkerCount = 4;
    // The bilateral kind of the denoise worker; the others are built but never chosen here.
    static constexpr int BilateralIndex = 3;

    explicit EditorPropertyBilateral(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyBilateral() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoSliderBox* radiusBox() const { return m_radius; }
    FilterWorker* worker(int index) const;
    int currentIndex() const { return m_index; }
    WidgetStateHolder* stateHolder() const { return m_holder; }

    // The current worker's levels as checkable actions owned by parent, checked where the
    // slider matches to one decimal.
    QList<QAction*> presetMenuActions(QObject* parent);
    // Sets the slider from a chosen level and processes the source at once.
    void choosePreset(const QAction* action);

public slots:
    void onSliderBoxValueChanged();
    void onModeButtonClicked(int index);
    void onButtonClicked();

private:
    CoSliderBox* m_radius = nullptr;
    WidgetStateHolder* m_holder = nullptr;
    std::array<FilterWorker*, WorkerCount> m_workers{};
    int m_index = BilateralIndex;
    QImage m_result;
};
