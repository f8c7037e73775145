#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

class CoHueSlider;
class CoSliderBox;
class FilterChromakeyWorker;
class QButtonGroup;

// The "Chroma Key" page: a key colour picked on the photo or chosen among twelve hues, black
// and white becomes transparent, matched by a hue range or by a L*a*b* distance with one of
// four formulas. The keyed area can also become a mask selection.
class EditorPropertyChromakey : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyChromakey(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyChromakey() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;
    void maskStateChanged(bool activated) override;
    void onViewLeaveEvent(QEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

    // The key colour (ARGB) of a swatch mode 1..14; 0 for the picker.
    static quint32 swatchColor(int mode);

    QImage resultImage() const { return m_result; }
    int mode() const { return m_mode; }
    int type() const { return m_type; }
    bool isPicked() const { return m_picked; }
    quint32 pickedColor() const { return m_pickedColor; }
    // The key colour the next run uses.
    quint32 keyColor() const;
    FilterChromakeyWorker* worker() const { return m_worker; }
    QButtonGroup* modeGroup() const { return m_modeGroup; }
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
    void onButtonClicked();

private:
    void updateOptionVisibility();
    void centreHueRangeOnKey();
    void setIdleControls();

    FilterChromakeyWorker* m_worker;
    QButtonGroup* m_modeGroup = nullptr;
    QButtonGroup* m_typeGroup = nullptr;
    QFrame* m_keyFrame = nullptr;
    QFrame* m_optionsFrame = nullptr;
    CoHueSlider* m_hueSlider = nullptr;
    CoSliderBox* m_range = nullptr;
    CoSliderBox* m_feathering = nullptr;
    int m_mode = 0;
    int m_type = 1;
    bool m_picked = false;
    quint32 m_pickedColor = 0;
    QImage m_result;
};
