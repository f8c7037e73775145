/*
 * Declares a page whose six controls hold the settings and whose result image holds the latest
 * outcome. The processing hooks fill that image, the preview reads it, and the cancel and apply
 * buttons pass it on when the page ends.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class FilterTinyPlanetWorker;
class QCheckBox;

// The "TinyPlanet" page: planet size, seam blending and inversion, and under "more" the
// rotation, swirl and mirrored wrapping. Every committed change previews at once on a
// screen-sized copy.
class EditorPropertyTinyPlanet : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyTinyPlanet(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyTinyPlanet() override;

    void activate() override;
    void deactivate() override;
    // Returns a null image before the first result and again after deactivate(). QImage shares its
    // pixels, so handing it out by value is cheap.
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;
    // Controls the visibility of angle, swirl and mirror; hidden controls keep their values and
    // still go into the property.
    void moreButtonToggled(int index, bool on) override;

    CoSliderBox* zoomBox() const { return m_zoom; }
    CoSliderBox* blendBox() const { return m_blend; }
    CoSliderBox* angleBox() const { return m_angle; }
    CoSliderBox* swirlBox() const { return m_swirl; }
    QCheckBox* invertBox() const { return m_invert; }
    QCheckBox* mirrorBox() const { return m_mirror; }
    FilterTinyPlanetWorker* worker() const { return m_worker; }

private slots:
    // Shared by the sliders and check boxes, and also called directly once at the end of loading.
    void onValueChanged();
    void onButtonClicked();

private:
    QImage m_resultImage;
    CoSliderBox* m_zoom = nullptr;
    CoSliderBox* m_blend = nullptr;
    CoSliderBox* m_angle = nullptr;
    CoSliderBox* m_swirl = nullptr;
    QCheckBox* m_invert = nullptr;
    QCheckBox* m_mirror = nullptr;
    // Owned by the page and deleted in its destructor after the runs have stopped.
    FilterTinyPlanetWorker* m_worker = nullptr;
};
