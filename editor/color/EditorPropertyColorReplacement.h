/*
 * Declares an editor page that keeps a picked colour, the controls shaping its replacement and the
 * latest finished picture. The editor works with it through the overrides of EditorPropertyWidget,
 * while the two public slots take control changes and button clicks. Filtering belongs to a
 * separate worker class, which the page refers to only by pointer.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class CoSlider;
class CoSliderBox;
class FilterColorReplacementWorker;

// The "ColorReplacement" page: a click on the photo picks a colour, and every pixel within a
// L*a*b* distance of it gets the new hue and the saturation and lightness changes, fading out
// towards the edge of the tolerance.
class EditorPropertyColorReplacement : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyColorReplacement(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyColorReplacement() override;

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

    QImage resultImage() const { return m_result; }
    bool isPicked() const { return m_picked; }
    quint32 pickedColor() const { return m_pickedColor; }
    FilterColorReplacementWorker* worker() const { return m_worker; }
    QFrame* selectionFrame() const { return m_selectionFrame; }
    QFrame* replacementFrame() const { return m_replacementFrame; }
    CoSliderBox* toleranceBox() const { return m_tolerance; }
    CoSlider* hueSlider() const { return m_hue; }
    CoSliderBox* saturationBox() const { return m_saturation; }
    CoSliderBox* lightnessBox() const { return m_lightness; }

public slots:
    void onParameterChanged();
    void onButtonClicked();

private:
    void setIdleControls();
    void setPickedControls();

    // Has no initializer here, unlike the pointers below, so the constructor must set it before
    // anything reads it.
    FilterColorReplacementWorker* m_worker;
    QFrame* m_selectionFrame = nullptr;
    QFrame* m_replacementFrame = nullptr;
    CoSliderBox* m_tolerance = nullptr;
    CoSlider* m_hue = nullptr;
    CoSliderBox* m_saturation = nullptr;
    CoSliderBox* m_lightness = nullptr;
    bool m_picked = false;
    // Zero is itself a possible quint32 value, so m_picked, not this number, tells whether a
    // colour has been chosen.
    quint32 m_pickedColor = 0;
    // Null until a result is stored. QImage shares its pixels implicitly, so the getters returning
    // it by value copy no pixel data.
    QImage m_result;
};
