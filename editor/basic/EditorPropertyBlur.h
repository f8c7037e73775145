#pragma once

#include "editor/pagebase/EditorSliderPresetPage.h"

#include <array>

class CoSliderBox;
class FilterWorker;
class QButtonGroup;
class QLabel;
class QRadioButton;
class WidgetStateHolder;

// The "Blur" page: six blur types, each with its own worker and radius slider; only the
// slider of the current type shows.
class EditorPropertyBlur : public EditorSliderPresetPage {
    Q_OBJECT
public:
    static constexpr int TypeCount = 6;

    explicit EditorPropertyBlur(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyBlur() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QList<QAction*> presetMenuActions(QObject* parent) override;
    void choosePreset(const QAction* action) override;

    int currentType() const { return m_type; }
    QButtonGroup* typeGroup() const { return m_group; }
    QRadioButton* typeButton(int type) const;
    CoSliderBox* radiusBox(int type) const;
    FilterWorker* worker(int type) const;
    WidgetStateHolder* stateHolder() const { return m_holder; }

private slots:
    void onSliderBoxValueChanged();
    void onModeButtonClicked(int id);

private:
    // A stored index outside the table falls back to the first type.
    static int validType(int type);

    QLabel* m_typeLabel = nullptr;
    QButtonGroup* m_group = nullptr;
    std::array<QRadioButton*, TypeCount> m_buttons{};
    std::array<CoSliderBox*, TypeCount> m_sliders{};
    std::array<FilterWorker*, TypeCount> m_workers{};
    WidgetStateHolder* m_holder = nullptr;
    int m_type = -1;
};
