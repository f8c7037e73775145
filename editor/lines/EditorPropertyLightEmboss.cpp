/*
 * Runs the relief page: it builds the controls, turns their values into an action, has the worker
 * render it and keeps the finished image for preview and Apply. A changed control asks for a
 * preview, startProcessing() passes the source and the action to the processor, and
 * processFinished() stores the outcome in m_result. The two colours have a second home in the
 * settings, written on deactivate() and read back in loadActionProperty(). Code that sets several
 * controls blocks their signals first and then asks for one preview.
 */
#include "editor/lines/EditorPropertyLightEmboss.h"

#include "common/pickers/CoColorButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/ChildSignalBlocker.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/lines/FilterLightEmbossWorker.h"
#include "editor/lines/LinePageControls.h"
#include "editor/lines/LinePatternRender.h"
#include "editor/area/EditorArea.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <vector>

// Written by deactivate() and read by loadActionProperty(); both must use the same key, or the
// picked colours are lost between sessions.
const QString EditorPropertyLightEmboss::HighlightKey = QStringLiteral("Editor/Filter.LightEmbossHighColor");
const QString EditorPropertyLightEmboss::ShadowKey = QStringLiteral("Editor/Filter.LightEmbossShadowColor");

namespace {

constexpr double DefaultThickness = 25;
constexpr double DefaultSoftness = 0;
constexpr double DefaultAngle = 45;
constexpr double DefaultAltitude = 45;
constexpr double DefaultOpacity = 25;

// Drops the alpha of a packed colour, since the buttons offer none: 0x80FF0000, a half transparent
// red, becomes solid red.
QColor opaque(unsigned int argb)
{
    const QColor colour = QColor::fromRgba(argb);
    return QColor(colour.red(), colour.green(), colour.blue());
}

CoColorButton* makeColourButton(QWidget* parent)
{
    auto* button = new CoColorButton(parent);
    button->setAlphaEnabled(false);
    // With tracking on, a colour reports changes while it is still being picked, so the preview
    // can follow.
    button->setTracking(true);
    return button;
}

} // namespace

EditorPropertyLightEmboss::EditorPropertyLightEmboss(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterLightEmbossWorker)
{
    setActionName(QStringLiteral("LightEmboss"));
    QWidget* content = contentFrame();
    QVBoxLayout* layout = contentLayout();

    m_thickness = LinePageControls::addSlider(layout, content, tr("thickness"), 1, 50, 100);
    m_softness = new CoSliderBox(false, content);
    m_softness->setSliderType(CoSlider::Bar);
    m_softness->setLabel(tr("filteroption/softness"));
    m_softness->setTracking(true);
    m_softness->setRange(-100, std::vector<double>{-50, 0, 50}, 100);
    layout->addWidget(m_softness);
    m_angle = new CoSliderBox(false, content);
    m_angle->setSliderType(CoSlider::Bar);
    m_angle->setLabel(tr("angle"));
    m_angle->setTracking(true);
    // The seven inner stops cut the circle into eight equal parts of 45 degrees, so the slider
    // moves evenly over its whole length.
    m_angle->setRange(0, std::vector<double>{45, 90, 135, 180, 225, 270, 315}, 360);
    layout->addWidget(m_angle);
    m_altitude = LinePageControls::addSlider(layout, content, tr("altitude"), 0, 45, 90);

    auto* colours = new QHBoxLayout;
    colours->setContentsMargins(0, 0, 0, 0);
    m_highlight = makeColourButton(content);
    m_shadow = makeColourButton(content);
    colours->addWidget(m_highlight, 1);
    colours->addSpacing(4);
    colours->addWidget(m_shadow, 1);
    layout->addLayout(colours);

    m_opacity = LinePageControls::addSlider(layout, content, tr("opacity"), 0, 50, 100);

    for (CoSliderBox* box : {m_thickness, m_softness, m_angle, m_altitude, m_opacity})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyLightEmboss::onValueChanged);
    for (CoColorButton* button : {m_highlight, m_shadow})
        connect(button, &CoColorButton::colorChanged, this, &EditorPropertyLightEmboss::onValueChanged);

    // The signals are connected by now, but resetControls() blocks them, so filling in the first
    // values starts no preview. The stored colours come later, in loadActionProperty().
    resetControls();

    addCompareButton(1);
    addResetButton();
    addCancelButton();
    addApplyButton();
    // Each pointer is tested before connecting, so the page still builds if one of these buttons
    // is absent. They share one slot, which tells them apart by sender().
    for (CoIconButton* button : {resetButton(), cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyLightEmboss::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyLightEmboss::~EditorPropertyLightEmboss()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    // The page owns the worker and the processor only borrows it through process(), so this must
    // stay behind stopRuns().
    delete m_worker;
    m_result = QImage();
}

void EditorPropertyLightEmboss::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(true);
}

void EditorPropertyLightEmboss::deactivate()
{
    // Lets go of the full image while the page is inactive; resultImage() is null until another
    // run has been kept.
    m_result = QImage();
    // Saved as packed ARGB numbers, the form uintValue() reads back. Nothing here asks whether the
    // effect was applied, so the colours on the buttons are what the next load starts with.
    CoConfigStore::setValue(HighlightKey, uint(m_highlight->color().rgba()));
    CoConfigStore::setValue(ShadowKey, uint(m_shadow->color().rgba()));
    EditorPropertyWidget::deactivate();
}

// The flag is ignored: a preview and a final action carry the same values. The keys must match
// those in loadActionProperty(); note that the thickness travels as "length".
ActionProperty EditorPropertyLightEmboss::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("LightEmboss"), QVariantMap());
    property.setText(tr("filter/lightemboss"));
    property[QStringLiteral("length")] = m_thickness->value();
    property[QStringLiteral("softness")] = m_softness->value();
    property[QStringLiteral("angle")] = m_angle->value();
    property[QStringLiteral("altitude")] = m_altitude->value();
    property[QStringLiteral("highlightColor")] = uint(m_highlight->color().rgba());
    property[QStringLiteral("shadowColor")] = uint(m_shadow->color().rgba());
    property[QStringLiteral("opacity")] = m_opacity->value();
    return property;
}

void EditorPropertyLightEmboss::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyLightEmboss::loadActionProperty()
{
    {
        // The inner block ends the blocker's life before requestPreview(), so the many setters
        // below lead to one request instead of one each.
        ChildSignalBlocker blocker(this);
        // White and black are the fallbacks when the settings hold no colours yet. A saved action
        // overrides both further down.
        m_highlight->setColor(opaque(CoConfigStore::uintValue(HighlightKey, 0xFFFFFFFFu)));
        m_shadow->setColor(opaque(CoConfigStore::uintValue(ShadowKey, 0xFF000000u)));
        const QVariantMap saved = actionProperty().parameters();
        // Without saved parameters the sliders keep their current values and only the colours are
        // taken from the settings.
        if (!saved.isEmpty()) {
            using LinePatternRender::wholeValue;
            // The limits repeat the ranges given to the sliders in the constructor; change them
            // together, or a stored value may not fit its box.
            m_thickness->setValue(wholeValue(saved, QStringLiteral("length"), 1, 100));
            m_softness->setValue(wholeValue(saved, QStringLiteral("softness"), -100, 100));
            m_angle->setValue(wholeValue(saved, QStringLiteral("angle"), 0, 360));
            m_altitude->setValue(wholeValue(saved, QStringLiteral("altitude"), 0, 90));
            m_opacity->setValue(wholeValue(saved, QStringLiteral("opacity"), 0, 100));
            m_highlight->setColor(opaque(saved.value(QStringLiteral("highlightColor")).toUInt()));
            m_shadow->setColor(opaque(saved.value(QStringLiteral("shadowColor")).toUInt()));
        }
    }
    requestPreview();
}

void EditorPropertyLightEmboss::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyLightEmboss::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    // The status goes along with the image, so keepFinishedResult() can decide what reaches
    // m_result.
    keepFinishedResult(image, filterResult, m_result);
}

// Puts back the defaults, including plain white and black rather than the colours from the
// settings. The signals are blocked, so a caller that wants the picture to follow must request the
// preview itself, as onButtonClicked() does.
void EditorPropertyLightEmboss::resetControls()
{
    ChildSignalBlocker blocker(this);
    m_thickness->setValue(DefaultThickness);
    m_softness->setValue(DefaultSoftness);
    m_angle->setValue(DefaultAngle);
    m_altitude->setValue(DefaultAltitude);
    m_highlight->setColor(Qt::white);
    m_shadow->setColor(Qt::black);
    m_opacity->setValue(DefaultOpacity);
}

void EditorPropertyLightEmboss::onValueChanged()
{
    requestPreview();
}

void EditorPropertyLightEmboss::onButtonClicked()
{
    // sender() is only meaningful while a signal is being delivered, so this slot cannot be called
    // directly to imitate a button.
    QObject* from = sender();
    if (from == resetButton()) {
        resetControls();
        requestPreview();
    } else if (from == cancelButton()) {
        closePage();
    } else if (from == applyButton()) {
        // Hands over the image kept from the last finished run; this slot starts no run of its
        // own.
        apply(m_result);
    }
}
