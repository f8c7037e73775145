/*
 * Maps six controls to a planet projection and previews it on a reduced copy of the photo. A
 * control change goes to onValueChanged(), which builds the property and calls processImage()
 * directly; startProcessing() then hands the work to the worker. Zoom and blend are percentages on
 * the sliders but fractions in the property, so saving divides by 100 and loading multiplies.
 * Loading resets the controls to their defaults before laying stored values over them.
 */
#include "editor/basic/EditorPropertyTinyPlanet.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/basic/FilterTinyPlanetWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

CoSliderBox* makeSlider(const QString& label, double minimum, double maximum, double initial, QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(1);
    box->setLabel(label);
    box->setRange(minimum, maximum);
    // Without tracking, a drag doesn't start a run for each position passed; the preview follows
    // the committed value.
    box->setTracking(false);
    box->setValue(initial);
    box->setDefaultValue(initial);
    return box;
}

// Stored maps are outside input: a number that is not finite reads as 0.
double storedNumber(const QVariantMap& parameters, const char* key, double factor)
{
    // The factor is applied before the check, so a product that overflows is caught too: 1e308
    // times 100 is infinite and reads as 0. A stored zoom of 0.2 with factor 100 gives 20. A
    // missing key also gives 0, and the clamp keeps the later conversions to int within range.
    const double v = parameters.value(QLatin1String(key)).toDouble() * factor;
    return std::isfinite(v) ? std::clamp(v, -1.0e6, 1.0e6) : 0.0;
}

} // namespace

EditorPropertyTinyPlanet::EditorPropertyTinyPlanet(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterTinyPlanetWorker)
{
    setActionName(QStringLiteral("TinyPlanet"));
    QWidget* content = contentFrame();
    QVBoxLayout* layout = contentLayout();
    m_zoom = makeSlider(tr("zoom/zoom"), 10, 100, 20, content);
    m_blend = makeSlider(tr("filteroption/blend"), 0, 100, 20, content);
    m_invert = new QCheckBox(tr("filteroption/invert"), content);
    m_invert->setCheckable(true);
    layout->addWidget(m_zoom);
    layout->addWidget(m_blend);
    layout->addWidget(m_invert);
    // The controls added after this button are the ones that moreButtonToggled() shows and hides.
    addMoreButton(layout);
    m_angle = makeSlider(tr("angle"), 0, 360, 0, content);
    m_swirl = makeSlider(tr("filter/swirl"), 0, 360, 0, content);
    m_mirror = new QCheckBox(tr("filteroption/mirror"), content);
    m_mirror->setCheckable(true);
    layout->addWidget(m_angle);
    layout->addWidget(m_swirl);
    layout->addWidget(m_mirror);
    for (CoSliderBox* box : {m_zoom, m_blend, m_angle, m_swirl})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyTinyPlanet::onValueChanged);
    // clicked() comes from the user and not from setChecked(), so loading can set the boxes
    // without starting a run.
    for (QCheckBox* box : {m_invert, m_mirror})
        connect(box, &QCheckBox::clicked, this, &EditorPropertyTinyPlanet::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyTinyPlanet::onButtonClicked);
    }
    // Has to follow the creation of angle, swirl and mirror, because moreButtonToggled() uses all
    // three without a null check.
    setToggleButtonsChecked(false);
    setMaskEnabled(true);
}

EditorPropertyTinyPlanet::~EditorPropertyTinyPlanet()
{
    // A run still holding the worker pointer must be over before the worker goes.
    stopRuns();
    delete m_worker;
}

void EditorPropertyTinyPlanet::activate()
{
    EditorPropertyWidget::activate();
    // Every change previews at once, so previews run on a copy reduced to the screen.
    preparePreviewSource(true);
}

void EditorPropertyTinyPlanet::deactivate()
{
    m_resultImage = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyTinyPlanet::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("TinyPlanet"), QVariantMap());
    property.setText(tr("filter/tinyplanet"));
    // Two keys differ from the control names: "twist" holds the swirl slider and "flip" the invert
    // box. The slider values are doubles, so 20 / 100 gives 0.2 and not 0. Renaming a key here
    // means renaming it in loadActionProperty() as well.
    property.insert({{QStringLiteral("zoom"), m_zoom->value() / 100},
                     {QStringLiteral("blend"), m_blend->value() / 100},
                     {QStringLiteral("angle"), m_angle->value()},
                     {QStringLiteral("twist"), m_swirl->value()},
                     {QStringLiteral("mirror"), m_mirror->isChecked()},
                     {QStringLiteral("flip"), m_invert->isChecked()}});
    // Mirrored wrapping has no seam to blend.
    m_blend->setEnabled(!m_mirror->isChecked());
    return property;
}

void EditorPropertyTinyPlanet::loadActionProperty()
{
    blockChildSignals(this, true);
    m_zoom->setValue(20);
    m_blend->setValue(20);
    m_angle->setValue(0);
    m_swirl->setValue(0);
    m_mirror->setChecked(false);
    m_invert->setChecked(false);
    const QVariantMap stored = actionProperty().parameters();
    // A non-empty map replaces all six values: a key missing from it reads as 0 or false, not as
    // the default set above.
    if (!stored.isEmpty()) {
        m_zoom->setValue(storedNumber(stored, "zoom", 100));
        m_blend->setValue(storedNumber(stored, "blend", 100));
        // The fraction is dropped, so 45.9 loads as 45; the clamp in storedNumber() is what keeps
        // this conversion defined for huge input.
        m_angle->setValue(int(storedNumber(stored, "angle", 1)));
        m_swirl->setValue(int(storedNumber(stored, "twist", 1)));
        m_mirror->setChecked(stored.value(QStringLiteral("mirror")).toBool());
        m_invert->setChecked(stored.value(QStringLiteral("flip")).toBool());
    }
    blockChildSignals(this, false);
    // The extra controls are opened when one of them differs from its default, so a loaded angle
    // of 90, for example, is not hidden from the user.
    setToggleButtonsChecked(m_angle->value() != 0 || m_swirl->value() != 0 || m_mirror->isChecked());
    onValueChanged();
}

void EditorPropertyTinyPlanet::onValueChanged()
{
    // At once, without the base's delay.
    const QImage source = sourceImage();
    // Built even when there is no photo, because building also enables or disables the blend
    // slider to suit the mirror box.
    const ActionProperty property = buildActionProperty(false);
    if (!source.isNull())
        processImage(source, property);
}

void EditorPropertyTinyPlanet::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyTinyPlanet::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    keepFinishedResult(result, filterResult, m_resultImage);
}

void EditorPropertyTinyPlanet::moreButtonToggled(int, bool on)
{
    // The index is ignored, since this page adds a single "more" button.
    m_swirl->setVisible(on);
    m_angle->setVisible(on);
    m_mirror->setVisible(on);
}

void EditorPropertyTinyPlanet::onButtonClicked()
{
    // sender() is set while a signal is being delivered, so this slot can't be replaced by a plain
    // call.
    closeOrApply(sender(), m_resultImage);
}
