/*
 * Builds a lens correction action from dependent controls and previews it. A choice runs
 * downwards: the maker fills the models, the model fills the lenses, and the lens sets the
 * apertures, the focal range and the corrections on offer. detectProfile makes these choices from
 * the photo's metadata and records them in m_detected, which updateResetButton compares with the
 * controls. Signals are blocked while one control fills another, and onValueChanged then starts
 * one run for the whole change. Entry 0 of the maker, model and lens boxes is a placeholder, so a
 * real choice has an index above 0.
 */
#include "editor/color/EditorPropertyLensfun.h"

#include "editor/area/EditorArea.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterLensfunWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/document/EditorDocument.h"
#include "editor/filter/FilterProcessor.h"
#include "image/Image.h"
#include "image/LensText.h"
#include "imageworker/LensDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace LensProfiles;

namespace {

// Gives a value the form of an entry in the aperture list, with one decimal: 4 becomes the prefix
// followed by "4.0". setCurrentText on a combo box that is not editable needs an exact match and
// otherwise changes nothing.
QString apertureText(double value)
{
    return QString::asprintf("%s%.1f", apertureTextPrefix().toUtf8().constData(), value);
}

// Stored numbers are outside input: what is not a finite number reads as 0.
double finite(const QVariant& value)
{
    const double v = value.toDouble();
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

EditorPropertyLensfun::EditorPropertyLensfun(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterLensfunWorker)
{
    setActionName(QStringLiteral("Lensfun"));
    QWidget* frame = contentFrame();
    m_noMatch = new QLabel(QStringLiteral("<i>") + tr("msg/nomatchingprofile") + QStringLiteral("</i>"), frame);
    m_noMatch->setWordWrap(true);
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->hide();

    m_maker = new QComboBox(frame);
    m_model = new QComboBox(frame);
    m_lens = new QComboBox(frame);
    m_aperture = new QComboBox(frame);
    for (QComboBox* combo : {m_maker, m_model, m_lens, m_aperture})
        WheelEventEater::instance()->attachComboBox(combo);

    m_focalLength = new CoSliderBox(true, frame);
    m_focalLength->setSliderType(CoSlider::Bar);
    m_focalLength->setLabel(tr("metadata/focallength") + QStringLiteral(" (mm)"));
    m_focalLength->setRange(1, 50, 100);
    m_focalLength->setTracking(false);
    m_distance = new CoSliderBox(true, frame);
    m_distance->setSliderType(CoSlider::Bar);
    m_distance->setLabel(tr("metadata/subjectdistance") + QStringLiteral(" (m)"));
    m_distance->setRange(0, 50, 1000);
    m_distance->setTracking(false);
    // Stays hidden, but its value still goes into the action's lensinfo.
    m_distance->setVisible(false);
    CoSliderBox::alignSpinBoxWidths({m_focalLength, m_distance});

    m_vignetting = new QCheckBox(tr("filter/vignette"), frame);
    m_chromatic = new QCheckBox(tr("filter/chromaticaberration"), frame);
    m_distortion = new QCheckBox(tr("filteroption/distortion"), frame);
    m_scale = new QCheckBox(tr("scale"), frame);

    QVBoxLayout* layout = contentLayout();
    for (QWidget* w : std::initializer_list<QWidget*>{m_noMatch, m_maker, m_model, m_lens, m_aperture, m_focalLength,
                                                      m_distance, m_vignetting, m_chromatic, m_distortion, m_scale})
        layout->addWidget(w);

    connect(m_maker, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EditorPropertyLensfun::onCameraMakersChanged);
    connect(m_model, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EditorPropertyLensfun::onCameraModelsChanged);
    connect(m_lens, qOverload<int>(&QComboBox::currentIndexChanged), this, &EditorPropertyLensfun::onLensChanged);
    connect(m_aperture, qOverload<int>(&QComboBox::currentIndexChanged), this, &EditorPropertyLensfun::onValueChanged);
    connect(m_focalLength, &CoSliderBox::valueChanged, this, &EditorPropertyLensfun::onValueChanged);
    connect(m_distance, &CoSliderBox::valueChanged, this, &EditorPropertyLensfun::onValueChanged);
    // The clicked signal comes from a click and not from setChecked, so code that sets these boxes
    // starts no run through them.
    for (QCheckBox* box : {m_vignetting, m_chromatic, m_distortion, m_scale})
        connect(box, &QCheckBox::clicked, this, &EditorPropertyLensfun::onValueChanged);

    addCompareButton(0);
    addResetButton();
    addCancelButton();
    addApplyButton();
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(resetButton()),
                                    static_cast<QAbstractButton*>(cancelButton()),
                                    static_cast<QAbstractButton*>(applyButton())})
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyLensfun::onButtonClicked);
}

EditorPropertyLensfun::~EditorPropertyLensfun()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyLensfun::activate()
{
    EditorPropertyWidget::activate();
    // Previews work on the reduced copy; apply runs on the whole photo.
    preparePreviewSource(true);
}

void EditorPropertyLensfun::deactivate()
{
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

// Without an area or a document the result is an empty Exif, so detectProfile and
// refreshLensControls need no check of their own.
IMG::Exif EditorPropertyLensfun::photoExif() const
{
    EditorArea* area = editorArea();
    if (!area || !area->document())
        return IMG::Exif();
    return area->document()->document().exif();
}

int EditorPropertyLensfun::photoSourceType() const
{
    EditorArea* area = editorArea();
    if (!area || !area->document())
        return IMG::Image::SourceDecoder;
    return area->document()->document().sourceType();
}

ActionProperty EditorPropertyLensfun::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Lensfun"), QVariantMap());
    property.setText(tr("filter/lensprofilecorrection"));
    // The texts go in as shown, so an open choice is saved as its placeholder, which
    // loadActionProperty finds again as entry 0 while the interface language is the same.
    QVariantMap info{{QStringLiteral("make"), m_maker->currentText()},
                     {QStringLiteral("model"), m_model->currentText()},
                     {QStringLiteral("lensmodel"), m_lens->currentText()},
                     {QStringLiteral("focallength"), m_focalLength->value()},
                     {QStringLiteral("distance"), m_distance->value()}};
    const QString aperture = m_aperture->currentText();
    if (aperture.size() > apertureTextPrefix().size())
        info.insert(QStringLiteral("aperture"), double(aperture.mid(2).toFloat()));
    property[QStringLiteral("lensinfo")] = info;
    property[QStringLiteral("vignetting")] = m_vignetting->isChecked();
    property[QStringLiteral("chromatic")] = m_chromatic->isChecked();
    property[QStringLiteral("distortion")] = m_distortion->isChecked();
    property[QStringLiteral("scale")] = m_scale->isChecked();
    return property;
}

// Detection comes first even when there is a saved action, because it fills m_detected for Reset;
// the saved values then replace its choices. The change slots do not run while signals are
// blocked, so each list is filled by hand once the box above it is set.
void EditorPropertyLensfun::loadActionProperty()
{
    blockChildSignals(this, true);
    fillCameraMakers();
    detectProfile(true);
    const ActionProperty saved = actionProperty();
    if (!saved.parameters().isEmpty()) {
        const QVariantMap info = saved.value(QStringLiteral("lensinfo")).toMap();
        m_maker->setCurrentText(info.value(QStringLiteral("make")).toString());
        fillCameraModels();
        m_model->setCurrentText(info.value(QStringLiteral("model")).toString());
        fillLenses();
        m_lens->setCurrentText(info.value(QStringLiteral("lensmodel")).toString());
        // Has to come before the saved values below, since it resets the sliders and check boxes
        // for the lens. Passing false keeps m_detected at what the metadata gave.
        refreshLensControls(false);
        m_focalLength->setValue(finite(info.value(QStringLiteral("focallength"))));
        if (info.contains(QStringLiteral("aperture")))
            m_aperture->setCurrentText(apertureText(finite(info.value(QStringLiteral("aperture")))));
        m_distance->setValue(finite(info.value(QStringLiteral("distance"))));
        m_vignetting->setChecked(saved.value(QStringLiteral("vignetting")).toBool());
        m_chromatic->setChecked(saved.value(QStringLiteral("chromatic")).toBool());
        m_distortion->setChecked(saved.value(QStringLiteral("distortion")).toBool());
        m_scale->setChecked(saved.value(QStringLiteral("scale")).toBool());
    }
    blockChildSignals(this, false);
    onValueChanged();
}

void EditorPropertyLensfun::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyLensfun::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyLensfun::fillCameraMakers()
{
    if (m_maker->count() > 0)
        return;
    // QSignalBlocker restores the state it found, so the box stays blocked if the caller had
    // already blocked it.
    const QSignalBlocker blocker(m_maker);
    m_maker->addItems(lensCameraMakers());
    m_maker->insertItem(0, QStringLiteral("<") + tr("metadata/make") + QStringLiteral(">"), QVariant());
    // Adding the makers made the first of them current, and the inserted placeholder pushed it to
    // index 1, so the selection has to go back to 0.
    m_maker->setCurrentIndex(0);
    m_maker->setMaxVisibleItems(m_maker->count());
}

void EditorPropertyLensfun::fillCameraModels()
{
    const QSignalBlocker blocker(m_model);
    m_model->clear();
    QStringList models;
    if (m_maker->currentIndex() > 0)
        models = lensCameraModels(m_maker->currentText());
    m_model->addItem(QStringLiteral("<") + tr("metadata/model") + QStringLiteral(">"));
    m_model->addItems(models);
    // A single model is chosen at once, since there is nothing to decide.
    if (models.size() == 1)
        m_model->setCurrentIndex(1);
    m_model->setEnabled(!models.isEmpty());
    m_model->setMaxVisibleItems(m_model->count());
}

void EditorPropertyLensfun::fillLenses()
{
    const QSignalBlocker blocker(m_lens);
    m_lens->clear();
    QStringList lenses;
    if (m_maker->currentIndex() > 0 && m_model->currentIndex() > 0)
        lenses = lensesForCamera(m_maker->currentText(), m_model->currentText());
    m_lens->addItem(QStringLiteral("<") + tr("metadata/lensmodel") + QStringLiteral(">"));
    m_lens->addItems(lenses);
    // With one or two lenses the first is taken; with more, the placeholder stays and the choice
    // is left to the user.
    if (lenses.size() == 1 || lenses.size() == 2)
        m_lens->setCurrentIndex(1);
    m_lens->setEnabled(!lenses.isEmpty());
    m_lens->setMaxVisibleItems(m_lens->count());
}

// Selects maker, model and lens from the metadata and starts m_detected afresh. If the camera has
// no match, at most the maker is preselected and none of the three is recorded, so
// updateResetButton does not compare them. With showLabel false, as on Reset, the notice stays as
// it was.
void EditorPropertyLensfun::detectProfile(bool showLabel)
{
    const QSignalBlocker makerBlock(m_maker), modelBlock(m_model), lensBlock(m_lens);
    m_maker->setCurrentIndex(0);
    m_detected.clear();
    const IMG::Exif exif = photoExif();
    QString maker = makeFromExif(exif);
    QString model = modelFromExif(exif);
    const QString exifMaker = maker;
    bool matched = false;
    if (!maker.isEmpty() && !model.isEmpty() && matchCameraByModel(maker, model)) {
        m_maker->setCurrentText(maker);
        // Read back from the box, so m_detected holds what was really selected and the later
        // comparison with currentText() agrees.
        m_detected.insert(QStringLiteral("maker"), m_maker->currentText());
        fillCameraModels();
        m_model->setCurrentText(model);
        m_detected.insert(QStringLiteral("model"), m_model->currentText());
        fillLenses();
        QString lens = IMG::lensModelFromExif(exif);
        if (!lens.isEmpty() && matchLensByName(lens)) {
            m_lens->setCurrentText(lens);
            m_detected.insert(QStringLiteral("lens"), m_lens->currentText());
            matched = true;
        } else if (m_lens->count() == 2 || m_lens->count() == 3) {
            // Counts of 2 and 3 include the placeholder, so they mean one or two lenses. The first
            // one counts as a match but is not recorded in m_detected.
            m_lens->setCurrentIndex(1);
            matched = true;
        }
    } else {
        // An unknown maker makes findText return -1, which std::max turns into 0, the placeholder.
        // MatchFixedString ignores case, so metadata in capitals still finds its entry.
        int index = 0;
        if (!exifMaker.isEmpty() && !model.isEmpty())
            index = std::max(0, m_maker->findText(exifMaker, Qt::MatchFixedString));
        m_maker->setCurrentIndex(index);
        m_model->setCurrentIndex(0);
        fillCameraModels();
        fillLenses();
    }
    if (showLabel)
        m_noMatch->setVisible(!matched);
    refreshLensControls(true);
}

// Sets all controls below the lens box from the chosen lens and the metadata, which discards
// earlier edits to them. record is true only in the call from detectProfile, as a lens picked by
// hand must not change what Reset compares with.
void EditorPropertyLensfun::refreshLensControls(bool record)
{
    const QSignalBlocker apertureBlock(m_aperture), focalBlock(m_focalLength), distanceBlock(m_distance);
    const QSignalBlocker vignettingBlock(m_vignetting), chromaticBlock(m_chromatic);
    const QSignalBlocker distortionBlock(m_distortion), scaleBlock(m_scale);
    m_aperture->clear();
    m_focalLength->setEnabled(false);
    m_scale->setEnabled(false);
    m_scale->setChecked(false);
    m_hasVignetting = m_hasTca = m_hasDistortion = false;
    // This wide range stays when no lens is chosen. A lens sets its own range before the value is
    // set further down, and one with a fixed focal length, such as 50 to 50, leaves the slider
    // disabled.
    m_focalLength->setRange(0, 1000);
    double minAperture = 0, maxAperture = 0;

    if (m_lens->currentIndex() >= 1) {
        const QVariantMap info = lensOptions(m_lens->currentText());
        m_hasVignetting = info.value(QStringLiteral("useVignetting")).toBool();
        m_hasTca = info.value(QStringLiteral("useTCA")).toBool();
        m_hasDistortion = info.value(QStringLiteral("useDistortion")).toBool();
        minAperture = info.value(QStringLiteral("minAperture")).toDouble();
        maxAperture = info.value(QStringLiteral("maxAperture")).toDouble();
        m_aperture->addItems(info.value(QStringLiteral("apertureList")).toStringList());
        const double minFocal = info.value(QStringLiteral("minFocal")).toDouble();
        const double maxFocal = info.value(QStringLiteral("maxFocal")).toDouble();
        m_focalLength->setRange(minFocal, maxFocal);
        m_focalLength->setEnabled(minFocal != maxFocal);
    }

    const IMG::Exif exif = photoExif();
    if (m_aperture->count() > 0) {
        m_aperture->setEnabled(true);
        const QString text = apertureFromExif(exif);
        if (!text.isEmpty()) {
            // std::clamp needs its bounds in order, so the upper one is raised to at least the
            // lower. For a lens from 2.8 to 22 a recorded 1.8 becomes 2.8; with a missing maximum,
            // read as 0, both bounds are 2.8.
            const double value = std::clamp(parseRational(text), minAperture, std::max(minAperture, maxAperture));
            m_aperture->setCurrentText(apertureText(value));
        }
        if (record)
            m_detected.insert(QStringLiteral("aperture"), m_aperture->currentText());
    } else {
        m_aperture->addItem(QStringLiteral("<") + tr("metadata/aperture") + QStringLiteral(">"));
        m_aperture->setEnabled(false);
    }

    const QString focal = focalLengthFromExif(exif);
    if (!focal.isEmpty()) {
        const double value = parseRational(focal);
        // A value that is not finite becomes 0. What gets recorded is then read back from the box,
        // so a number the box has altered does not look like an edit to updateResetButton.
        m_focalLength->setValue(std::isfinite(value) ? value : 0.0);
        if (record)
            m_detected.insert(QStringLiteral("focallength"), m_focalLength->value());
    }

    m_distance->setValue(1);
    m_distance->setEnabled(m_hasVignetting);

    // The corrections start out as the lens profile offers them, and those it lacks are disabled.
    // For a photo from the raw engine, vignetting ends up unchecked but can still be switched on
    // if the profile has it.
    m_vignetting->setChecked(m_hasVignetting);
    m_vignetting->setEnabled(m_hasVignetting);
    // The raw engine's own development has already taken the vignetting out.
    if (photoSourceType() == IMG::Image::SourceRawEngine)
        m_vignetting->setChecked(false);
    m_chromatic->setChecked(m_hasTca);
    m_chromatic->setEnabled(m_hasTca);
    m_distortion->setChecked(m_hasDistortion);
    m_distortion->setEnabled(m_hasDistortion);
    m_scale->setEnabled(m_hasTca || m_hasDistortion);
    m_aperture->setMaxVisibleItems(m_aperture->count());
}

// Reset is enabled once a control differs from m_detected. Values that were not recorded are
// skipped, and the distance and the check boxes are not compared.
void EditorPropertyLensfun::updateResetButton()
{
    if (!resetButton())
        return;
    bool differs = false;
    auto textDiffers = [&](const char* key, const QComboBox* combo) {
        const QString k = QLatin1String(key);
        if (m_detected.contains(k) && m_detected.value(k).toString() != combo->currentText())
            differs = true;
    };
    textDiffers("maker", m_maker);
    textDiffers("model", m_model);
    textDiffers("lens", m_lens);
    textDiffers("aperture", m_aperture);
    const QString focal = QStringLiteral("focallength");
    // Comparing doubles exactly works here because both numbers were read from the same box.
    if (m_detected.contains(focal) && m_detected.value(focal).toDouble() != m_focalLength->value())
        differs = true;
    resetButton()->setEnabled(differs);
}

void EditorPropertyLensfun::onValueChanged()
{
    updateResetButton();
    processImage(sourceImage(), buildActionProperty(false));
}

// The fill functions block their boxes, so the model and lens slots do not run as well; otherwise
// one new maker could start several runs.
void EditorPropertyLensfun::onCameraMakersChanged()
{
    fillCameraModels();
    fillLenses();
    refreshLensControls(false);
    onValueChanged();
}

void EditorPropertyLensfun::onCameraModelsChanged()
{
    fillLenses();
    refreshLensControls(false);
    onValueChanged();
}

// Maker, model and lens list stay as they are; only the controls that depend on the lens are set
// again.
void EditorPropertyLensfun::onLensChanged()
{
    refreshLensControls(false);
    onValueChanged();
}

void EditorPropertyLensfun::onButtonClicked()
{
    QObject* from = sender();
    if (from == resetButton()) {
        // Detection runs again in full, because m_detected holds no check box states to restore
        // from. Blocking the children leaves a single run at the end.
        blockChildSignals(this, true);
        detectProfile(false);
        blockChildSignals(this, false);
        onValueChanged();
        return;
    }
    // A result still on its way would be passed over for the one before it.
    if (isProcessing())
        return;
    closeOrApply(from, m_result);
}
