/*
 * Builds a page whose controls depend on a mode: the wavelet mode reads threshold and softness
 * sliders, the other modes one amount slider. A change of slider or mode ends in onValueChanged(),
 * which sets the Apply button and passes the map from buildActionProperty() to processImage().
 * When a run ends, processFinished() either keeps the image together with a capture of the sliders
 * or, after a cancel, restores them. loadActionProperty() reads back the keys that
 * buildActionProperty() writes, so the two must change together.
 */
#include "editor/basic/EditorPropertyDenoise.h"

#include "common/shell/AppLog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/workers/FilterDenoiseWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int WaveletMode = FilterDenoiseWorker::WaveletNoise;
constexpr int MedianMode = FilterDenoiseWorker::MedianNoise;

// Appends the new box to the layout, so the order of calls is the order on the page. With mark set
// the range also gets a middle value of 50, as in 0, 50, 100 for the thresholds.
CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label, double low, double high,
                    bool mark)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    if (mark)
        box->setRange(low, 50, high);
    else
        box->setRange(low, high);
    box->setTracking(false);
    layout->addWidget(box);
    return box;
}

// A stored number is outside input: one that is no finite number reads as 0, and it is held
// to a range an int takes before it is rounded to one (the slider then limits it to its own).
int storedInt(const QVariant& value, double scale = 1)
{
    // Scaling comes before the test, so a product that overflows to infinity also reads as 0. With
    // scale 10 a stored 2.56 becomes 25.6 and then 26, and 1e9 is held at 1000000.
    const double v = value.toDouble() * scale;
    return std::isfinite(v) ? int(std::lround(std::clamp(v, -1e6, 1e6))) : 0;
}

} // namespace

EditorPropertyDenoise::EditorPropertyDenoise(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_testing(isTestingMode())
    , m_holder(new WidgetStateHolder(this))
    , m_worker(new FilterDenoiseWorker(WaveletMode, 0))
{
    setActionName(QStringLiteral("Denoise"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();

    // The mode labels are developer words, not translated.
    m_modes = new QButtonGroup(this);
    // The ids are the worker's own noise constants, so a clicked id can go unchanged into m_mode
    // and into the stored type.
    auto addRow = [&](std::initializer_list<std::pair<const char*, int>> buttons) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        for (const auto& [label, id] : buttons) {
            auto* button = new QRadioButton(QString::fromLatin1(label), content);
            m_modes->addButton(button, id);
            row->addWidget(button);
        }
        row->addStretch(1);
        layout->addLayout(row);
    };
    if (m_testing) {
        addRow({{"w_ycc", WaveletMode}, {"w_med", FilterDenoiseWorker::WeightedMedianNoise},
                {"bilateral", FilterDenoiseWorker::BilateralNoise}});
        addRow({{"h_med", MedianMode}, {"h_bilateral", FilterDenoiseWorker::DiamondMedianNoise},
                {"nlm", FilterDenoiseWorker::NonLocalMeansNoise}});
    } else {
        // The wavelet button is made even though it is hidden: the constructor and
        // loadActionProperty() use button(WaveletMode) without a null check.
        addRow({{"w_ycc", WaveletMode}});
        m_modes->button(WaveletMode)->hide();
    }
    m_modes->button(WaveletMode)->setChecked(true);

    m_amount = addBox(layout, content, tr("amount"), 1, 100, false);
    // Start values are set before the signals are connected further down, so they start no run.
    m_amount->setValue(50);
    m_amount->hide();
    m_luminance = addBox(layout, content, tr("filteroption/luminancenoise"), 0, 100, true);
    m_colour = addBox(layout, content, tr("filteroption/colornoise"), 0, 100, true);

    m_softness = new QWidget(content);
    auto* softnessLayout = new QVBoxLayout(m_softness);
    softnessLayout->setContentsMargins(0, 0, 0, 0);
    addMoreButton(softnessLayout);
    m_luminanceSoftness =
        addBox(softnessLayout, m_softness, tr("filteroption/luminancenoisesoftness"), 0, 100, true);
    m_luminanceSoftness->setValue(70);
    m_colourSoftness = addBox(softnessLayout, m_softness,
                              tr("color/color") + QStringLiteral(" ") + tr("filteroption/softness"), 0, 100, true);
    m_colourSoftness->setValue(90);
    // Hidden until moreButtonToggled() shows them. The container around them has its own
    // visibility, which follows the mode and the testing flag.
    m_luminanceSoftness->hide();
    m_colourSoftness->hide();
    layout->addWidget(m_softness);
    m_softness->setVisible(m_testing);

    const QList<CoSliderBox*> boxes{m_amount, m_luminance, m_colour, m_luminanceSoftness, m_colourSoftness};
    for (CoSliderBox* box : boxes) {
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyDenoise::onValueChanged);
        // Hidden boxes are registered as well, so the holder knows the sliders of both the wavelet
        // and the amount modes.
        m_holder->addSliderBox(box);
    }
    CoSliderBox::alignSpinBoxWidths(boxes);
    // idClicked follows a click, not setChecked(), so checking a button during a load does not
    // reach this slot.
    connect(m_modes, &QButtonGroup::idClicked, this,
            &EditorPropertyDenoise::onNoiseTypeButtonClicked);

    addCompareButton(1);
    addCancelButton();
    addApplyButton();
    // The buttons exist only inside an editor.
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyDenoise::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyDenoise::onButtonClicked);
    }
    setMaskEnabled(true, 0);
    setToggleButtonsChecked(false);
}

EditorPropertyDenoise::~EditorPropertyDenoise()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

QRadioButton* EditorPropertyDenoise::modeButton(int id) const
{
    // Gives null for an id that has no button, as the cast passes null through.
    return qobject_cast<QRadioButton*>(m_modes->button(id));
}

void EditorPropertyDenoise::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyDenoise::deactivate()
{
    // Lets go of the page's image; previewResultImage() is null until another run delivers one.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyDenoise::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Denoise"), QVariantMap());
    property.setText(tr("filter/denoise"));
    // The type decides which keys follow: thresholds and softness for the wavelet mode, a single
    // amount for the others.
    property[QStringLiteral("type")] = m_mode;
    if (m_mode == WaveletMode) {
        property[QStringLiteral("lumThreshold")] = m_luminance->value();
        // Softness is written even when its sliders are hidden. Outside testing mode it is then
        // the value last loaded, or the defaults of 70 and 90.
        property[QStringLiteral("lumSoftness")] = m_luminanceSoftness->value();
        property[QStringLiteral("CbThreshold")] = m_colour->value();
        property[QStringLiteral("CrThreshold")] = m_colour->value();
        property[QStringLiteral("CbSoftness")] = m_colourSoftness->value();
        property[QStringLiteral("CrSoftness")] = m_colourSoftness->value();
    } else if (m_mode == MedianMode) {
        // The histogram median takes a radius in pixels: the slider counts tenths.
        property[QStringLiteral("amount")] = m_amount->value() / 10;
    } else {
        property[QStringLiteral("amount")] = m_amount->value();
    }
    return property;
}

void EditorPropertyDenoise::loadActionProperty()
{
    // Blocked so that the many setValue() calls below lead to one run at the end and not to
    // several with half-loaded values.
    blockChildSignals(this, true);
    m_mode = WaveletMode;
    m_modes->button(WaveletMode)->setChecked(true);
    m_amount->setValue(50);
    m_luminance->setValue(0);
    m_luminanceSoftness->setValue(70);
    m_colour->setValue(0);
    m_colourSoftness->setValue(90);
    // Runs while the sliders hold their defaults, before a stored value is applied.
    m_holder->commit();
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        m_mode = storedInt(stored.value(QStringLiteral("type")));
        // A stored type may have no button, such as the median outside testing mode. It still
        // becomes m_mode, so the map built afterwards keeps that type.
        if (QAbstractButton* button = m_modes->button(m_mode))
            button->setChecked(true);
        if (m_mode == WaveletMode) {
            // Cb speaks for both colour channels; the page writes one value to both.
            m_luminance->setValue(storedInt(stored.value(QStringLiteral("lumThreshold"))));
            m_luminanceSoftness->setValue(storedInt(stored.value(QStringLiteral("lumSoftness"))));
            m_colour->setValue(storedInt(stored.value(QStringLiteral("CbThreshold"))));
            m_colourSoftness->setValue(storedInt(stored.value(QStringLiteral("CbSoftness"))));
        } else if (m_mode == MedianMode) {
            // Undoes the division in buildActionProperty(): a stored radius of 2.5 puts the slider
            // at 25.
            m_amount->setValue(storedInt(stored.value(QStringLiteral("amount")), 10));
        } else {
            m_amount->setValue(storedInt(stored.value(QStringLiteral("amount"))));
        }
    }
    // No click took place, so the visible sliders have to be matched to m_mode here.
    updateControlVisibility();
    blockChildSignals(this, false);
    onValueChanged();
}

void EditorPropertyDenoise::startProcessing(const QImage& source, const ActionProperty& property, bool cancelable)
{
    if (cancelable)
        setWaitingCancelable(true);
    // The flag goes to the processor as 1 or 0. A run that was cancelled comes back to
    // processFinished() with the code 1.
    processor()->process(m_worker, source, property, cancelable ? 1 : 0, 0, 100);
}

void EditorPropertyDenoise::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    if (filterResult == 1) {
        // Cancelling before any run finished leaves nothing to show: the page goes.
        if (m_holder->captureCount() == 0)
            closePage();
        m_holder->restore();
    } else if (!result.isNull()) {
        // The capture and the image are taken together, so sliders restored after a cancel belong
        // to a finished result. A null image changes neither.
        m_holder->capture();
        m_result = result;
        setPreviewImage(result);
    }
    // Reached for a cancel, a kept image and a null image alike, so that a task in progress is
    // ended in each case.
    if (isProcessing())
        finishTask();
}

void EditorPropertyDenoise::moreButtonToggled(int, bool on)
{
    // The sliders appear only if their container is visible too, which updateControlVisibility()
    // decides.
    m_luminanceSoftness->setVisible(on);
    m_colourSoftness->setVisible(on);
}

void EditorPropertyDenoise::onValueChanged()
{
    if (applyButton()) {
        // A threshold counts only together with its softness: luminance 30 with softness 0 does
        // not enable the button by itself.
        const bool luminance = m_luminanceSoftness->value() != 0 && m_luminance->value() != 0;
        const bool colour = m_colour->value() != 0 && m_colourSoftness->value() != 0;
        applyButton()->setEnabled(historyFlag() || luminance || colour);
    }
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyDenoise::onButtonClicked()
{
    closeOrApply(sender(), m_result);
}

void EditorPropertyDenoise::onNoiseTypeButtonClicked(int id)
{
    // The mode must be set first, because both calls below read it.
    m_mode = id;
    updateControlVisibility();
    onValueChanged();
}

void EditorPropertyDenoise::updateControlVisibility()
{
    // Amount and the wavelet sliders exclude each other; the softness container needs testing mode
    // as well.
    const bool wavelet = m_mode == WaveletMode;
    m_amount->setVisible(!wavelet);
    m_luminance->setVisible(wavelet);
    m_colour->setVisible(wavelet);
    m_softness->setVisible(m_testing && wavelet);
}
