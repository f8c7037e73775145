/*
 * Connects a curve editor, a row of channel boxes and an amount box to preview runs of a
 * FilterCurveWorker. Edits of the curve or the amount reach onCurveChanged, which asks for a
 * preview and refreshes the buttons; refreshPreview then packs the curve and amount for
 * processImage. Undo and redo counts arrive separately through onCurveStateChanged. Button states
 * are derived in updateButtons from the editor, the amount and the checked channel, so handlers
 * that change one of these call it afterwards.
 */
#include "editor/color/EditorPropertyCurve.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/ChannelCheckBoxes.h"
#include "editor/color/EditorCurveFrame.h"
#include "editor/color/FilterCurveWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pagebase/HistogramFrame.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

EditorPropertyCurve::EditorPropertyCurve(EditorArea* area, QWidget* parent)
    : EditorChannelHistoryPage(area, parent)
{
    // Done before a Curve is put into a QVariant, as buildActionProperty does for each run.
    Curve::registerMetaType();
    m_curveFrame = new EditorCurveFrame(contentFrame());
    contentLayout()->addWidget(m_curveFrame);

    m_channelGroup = ChannelCheckBoxes::addRow(contentLayout(), contentFrame(), this);

    connect(m_curveFrame, &EditorCurveFrame::curveChanged, this, &EditorPropertyCurve::onCurveChanged);
    connect(m_curveFrame, &EditorCurveFrame::curveStateChanged, this, &EditorPropertyCurve::onCurveStateChanged);
    connect(m_channelGroup, qOverload<QAbstractButton*>(&QButtonGroup::buttonClicked), this,
            &EditorPropertyCurve::onChannelButtonClicked);

    m_amount = new CoSliderBox(false, contentFrame());
    m_amount->setSliderType(CoSlider::Bar);
    m_amount->setLabel(tr("amount"));
    m_amount->setRange(0, 50, 100);
    m_amount->setTracking(true);
    // Set before valueChanged is connected: onCurveChanged leads to updateButtons, which uses
    // m_saveButton without a null check, and that button is created further down.
    m_amount->setValue(100);
    m_amount->setDefaultValue(100);
    contentLayout()->addWidget(m_amount);
    connect(m_amount, &CoSliderBox::valueChanged, this, &EditorPropertyCurve::onCurveChanged);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    createHistoryButtons(m_curveFrame);
    m_loadButton = new CoIconButton(bottomFrame());
    m_loadButton->setText(tr("save/load") + QStringLiteral("..."));
    m_saveButton = new CoIconButton(bottomFrame());
    m_saveButton->setText(tr("save/save") + QStringLiteral("..."));
    grid->addWidget(undoButton(), 0, 0);
    grid->addWidget(redoButton(), 0, 1);
    grid->addWidget(m_loadButton, 1, 0);
    grid->addWidget(m_saveButton, 1, 1);
    connect(m_loadButton, &QAbstractButton::clicked, m_curveFrame, &EditorCurveFrame::loadCurve);
    connect(m_saveButton, &QAbstractButton::clicked, m_curveFrame, &EditorCurveFrame::saveCurve);
    bottomGrid()->addLayout(grid, 0, 0, 1, 2);

    addPageButtons();

    m_worker = new FilterCurveWorker;
    setHistogramEnabled(true);
    setMaskEnabled(true);
    // Comes last because it needs the curve frame, the amount box, the channel group and the save
    // button to exist.
    updateButtons();
}

EditorPropertyCurve::~EditorPropertyCurve()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyCurve::activate()
{
    EditorPropertyWidget::activate();
    if (HistogramFrame* frame = histogramFrame())
        frame->setHiddenChannelAlpha(48);
    preparePreviewSource(false, QSize());
}

void EditorPropertyCurve::deactivate()
{
    m_result = QImage();
    m_curveFrame->reset();
    if (!isStandalone())
        showSourceHistogram();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyCurve::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Curve"), QVariantMap());
    property.setText(tr("curves/curves"));
    property[QStringLiteral("curve")] = QVariant::fromValue(m_curveFrame->curve());
    // Saved as a double although the box gives a whole number; loadActionProperty converts it
    // back, so 75 is stored as 75.0 and returns as 75.
    property[QStringLiteral("amount")] = double(m_amount->intValue());
    return property;
}

void EditorPropertyCurve::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

// Everything goes to its default first and stored values are laid over that, so without parameters
// the page opens with a reset curve at amount 100. The channel list may be empty: value(0) is then
// null and the click is skipped.
void EditorPropertyCurve::loadActionProperty()
{
    blockChildSignals(this, true);
    // The group is no widget, so it still reports the click and the master channel is chosen.
    if (QAbstractButton* rgb = m_channelGroup->buttons().value(0))
        rgb->click();
    m_amount->setValue(100);
    m_curveFrame->reset();
    if (!isStandalone())
        showSourceHistogram();
    const ActionProperty property = actionProperty();
    if (!property.parameters().isEmpty()) {
        m_curveFrame->setCurve(FilterCurveWorker::curveFrom(property.value(QStringLiteral("curve"))));
        // Parameters that hold a curve but no amount get 100, the same value the page starts with.
        m_amount->setValue(property.valueOr(QStringLiteral("amount"), 100).toInt());
    }
    updateButtons();
    blockChildSignals(this, false);
    // The editor's state signals were blocked while it was reset.
    onCurveStateChanged(m_curveFrame->channel(), m_curveFrame->undoCount(), m_curveFrame->redoCount(),
                        m_curveFrame->isChanged());
    // The one preview request for the whole load, made after the changes above were kept from
    // asking for their own.
    requestPreview();
}

void EditorPropertyCurve::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyCurve::processFinished(const QImage& result, const ActionProperty&, int)
{
    // This member is not declared in this class but inherited, and deactivate empties it again.
    m_result = result;
    setPreviewImage(result);
    finishTask();
}

void EditorPropertyCurve::showChannelHistogram(int channel)
{
    HistogramFrame* frame = histogramFrame();
    if (!frame)
        return;
    ChannelCheckBoxes::showChannel(frame, channel);
}

void EditorPropertyCurve::onChannelButtonClicked(QAbstractButton* button)
{
    if (!button)
        return;
    // The channel number travels as a dynamic property on the button. A button without it yields
    // an invalid QVariant, whose toInt gives 0, so it would act as channel 0.
    const int channel = button->property("_channel").toInt();
    m_curveFrame->setChannel(channel);
    showChannelHistogram(channel);
    updateButtons();
}

// Serves both the curve editor and the amount box; it ignores what the signals carry and reads the
// current state instead.
void EditorPropertyCurve::onCurveChanged()
{
    requestPreview();
    updateButtons();
}

// Only the two counts are used. Whether reset is possible is worked out in updateButtons, from the
// checked channel.
void EditorPropertyCurve::onCurveStateChanged(int, int undoCount, int redoCount, bool)
{
    showHistoryCounts(undoCount, redoCount);
    updateButtons();
}

void EditorPropertyCurve::updateButtons()
{
    // An amount of 0 counts as no change however far the curve is bent, so compare and save go
    // off. Apply can stay on even then, when historyFlag() is true.
    const bool changed = m_curveFrame->isChanged() && m_amount->intValue() > 0;
    if (compareButton())
        compareButton()->setEnabled(changed);
    if (applyButton())
        applyButton()->setEnabled(changed || historyFlag());
    m_saveButton->setEnabled(changed);
    if (resetButton()) {
        // Reset looks at the checked channel alone and ignores the amount: with channel 1 bent and
        // channel 0 checked and still at its default, the button is off. With no box checked,
        // channel 0 is taken.
        const QAbstractButton* checked = m_channelGroup->checkedButton();
        const int channel = checked ? checked->property("_channel").toInt() : 0;
        // Kept in a named local so that the channel pointer taken from it stays valid for the test
        // below; a temporary would already be gone.
        const Curve curve = m_curveFrame->curve();
        const Curve::Channel* c = curve.channel(channel);
        resetButton()->setEnabled(c && !c->isDefault());
    }
}
