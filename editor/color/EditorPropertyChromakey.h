#pragma once

#include "editor/color/EditorKeyColorPage.h"

class CoHueSlider;
class CoSliderBox;
class FilterChromakeyWorker;
class QButtonGroup;

// The "Chroma Key" page: a key colour picked on the photo or chosen among twelve hues, black
// and white becomes transparent, matched by a hue range or by a L*a*b* distance with one of
// four formulas. The keyed area can also become a mask selection.
class EditorPropertyChromakey : public EditorKeyColorPage {
    Q_OBJECT
public:
    explicit EditorPropertyChromakey(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyChromakey() override;

    void deactivate() override;
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;

    // The key colour (ARGB) of a swatch mode 1..14; 0 for the picker.
    static quint32 swatchColor(int mode);

    int type() const { return m_type; }
    // The key colour the next run uses.
    quint32 keyColor() const;
    FilterChromakeyWorker* worker() const { return m_worker; }
    QButtonGroup* typeGroup() const { return m_typeGroup; }
    QFrame* keyFrame() const { return m_keyFrame; }
    QFrame* optionsFrame() const { return m_optionsFrame; }
    CoHueSlider* hueSlider() const { return m_hueSlider; }
    CoSliderBox* rangeBox() const { return m_range; }
    CoSliderBox* featheringBox() const { return m_feathering; }

public slots:
    void onModeButtonClicked(int id);
    void onTypeButtonClicked(int id);
    void onParameterChanged();

protected:
    void colorPicked() override;
    void resetOptions() override;

private:
    void updateOptionVisibility();
    void centreHueRangeOnKey();

    FilterChromakeyWorker* m_worker;
    QButtonGroup* m_typeGroup = nullptr;
    QFrame* m_optionsFrame = nullptr;
    CoHueSlider* m_hueSlider = nullptr;
    CoSliderBox* m_range = nullptr;
    CoSliderBox* m_feathering = nullptr;
    int m_type = 1;
};
