#pragma once

#include "editor/color/EditorHazeMapPage.h"

class CoSliderBox;
class FilterMagicColorWorker;
class QCheckBox;

// The "MagicColor" page: one strength slider and a brightening slider that follows it at the
// distance the user last set, skin-tone protection; in testing mode also map smoothing, the
// transmission floor and the map scale.
class EditorPropertyMagicColor : public EditorHazeMapPage {
    Q_OBJECT
public:
    explicit EditorPropertyMagicColor(EditorArea* area, QWidget* parent = nullptr);

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    // The property of the last result, as handed back to the page.
    ActionProperty resultProperty() const { return m_resultProperty; }
    FilterMagicColorWorker* worker() const;
    CoSliderBox* magicColorBox() const { return m_magic; }
    CoSliderBox* brightenBox() const { return m_brighten; }
    QCheckBox* skinTonesBox() const { return m_skinTones; }
    QCheckBox* sharpenBox() const { return m_sharpen; }
    int linkOffset() const { return m_linkOffset; }

public slots:
    void onValueChanged();
    void onDrkSliderChanged();

private:
    void followMagicColor();

    CoSliderBox* m_magic = nullptr;
    CoSliderBox* m_brighten = nullptr;
    QCheckBox* m_skinTones = nullptr;
    QCheckBox* m_sharpen = nullptr;
    ActionProperty m_resultProperty;
    // Magic colour minus brighten, as the user last set it; 0 after a reset.
    int m_linkOffset = 0;
};
