/*
 * Declares a page that keeps two sets of values side by side: the controls with the current
 * choice, and m_detected with what the photo's metadata gave. The change slots rebuild the
 * controls that depend on the changed one and end in onValueChanged, which refreshes the reset
 * button and starts a run.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QVariantMap>

class CoSliderBox;
class FilterLensfunWorker;
class QCheckBox;
class QComboBox;
class QLabel;

namespace IMG {
// A forward declaration is enough even though photoExif returns it by value; only the definition
// and its callers need the full type.
class Exif;
}

// The "Lens Profile Correction" page: camera maker, model and lens from the lens database
// (preselected from the photo's metadata), aperture and focal length, and the corrections to
// apply. Reset goes back to what the metadata gave.
class EditorPropertyLensfun : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLensfun(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLensfun() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    // Returns a deep copy, so the caller's image shares no pixels with m_result.
    QImage resultImage() const { return m_result.copy(); }
    FilterLensfunWorker* worker() const { return m_worker; }
    QLabel* noMatchLabel() const { return m_noMatch; }
    QComboBox* makerCombo() const { return m_maker; }
    QComboBox* modelCombo() const { return m_model; }
    QComboBox* lensCombo() const { return m_lens; }
    QComboBox* apertureCombo() const { return m_aperture; }
    CoSliderBox* focalLengthBox() const { return m_focalLength; }
    CoSliderBox* distanceBox() const { return m_distance; }
    QCheckBox* vignettingBox() const { return m_vignetting; }
    QCheckBox* chromaticBox() const { return m_chromatic; }
    QCheckBox* distortionBox() const { return m_distortion; }
    QCheckBox* scaleBox() const { return m_scale; }
    QVariantMap detectedValues() const { return m_detected; }

public slots:
    void onCameraMakersChanged();
    void onCameraModelsChanged();
    void onLensChanged();
    void onValueChanged();
    void onButtonClicked();

private:
    void fillCameraMakers();
    void fillCameraModels();
    void fillLenses();
    void detectProfile(bool showLabel);
    // With record true, aperture and focal length are also entered in m_detected.
    void refreshLensControls(bool record);
    void updateResetButton();
    IMG::Exif photoExif() const;
    int photoSourceType() const;

    // Owned by the page and deleted in the destructor after the runs have stopped.
    FilterLensfunWorker* m_worker;
    QLabel* m_noMatch = nullptr;
    QComboBox* m_maker = nullptr;
    QComboBox* m_model = nullptr;
    QComboBox* m_lens = nullptr;
    QComboBox* m_aperture = nullptr;
    CoSliderBox* m_focalLength = nullptr;
    CoSliderBox* m_distance = nullptr;
    QCheckBox* m_vignetting = nullptr;
    QCheckBox* m_chromatic = nullptr;
    QCheckBox* m_distortion = nullptr;
    QCheckBox* m_scale = nullptr;
    QImage m_result;
    // Keys are maker, model, lens, aperture and focallength. A key is absent when the metadata
    // gave nothing for it, and such a value does not count towards enabling Reset.
    QVariantMap m_detected;
    // These three flags tell which corrections the chosen lens has data for; they are all false
    // without a lens.
    bool m_hasVignetting = false;
    bool m_hasTca = false;
    bool m_hasDistortion = false;
};
