/*
 * Runs the levels page in two stages: a first run measures the source image into a histogram, and
 * the runs after it apply the levels set in the frame. m_histogramPending decides which stage
 * refreshPreview starts, and the name of the ActionProperty decides which worker startProcessing
 * uses. When the measuring run ends, processFinished shows the histogram, clears the flag and
 * requests another preview, which then goes to the level worker. Loading or leaving the page sets
 * the flag again, so the histogram is measured afresh.
 */
#include "editor/color/EditorPropertyLevel.h"

#include "common/widgets/CoIconButton.h"
#include "editor/color/ChannelCheckBoxes.h"
#include "editor/color/EditorLevelFrame.h"
#include "editor/filter/FilterHistogramWorker.h"
#include "editor/color/FilterLevelWorker.h"
#include "editor/workers/Level.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pagebase/HistogramFrame.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Acts as the switch between the two kinds of run: startProcessing and processFinished both
// compare against it, so it must differ from the "Level" name given by buildActionProperty.
const QString HistogramRun = QStringLiteral("Histogram");

} // namespace

EditorPropertyLevel::EditorPropertyLevel(EditorArea* area, QWidget* parent)
    : EditorChannelHistoryPage(area, parent)
{
    Level::registerMetaType();
    m_levelFrame = new EditorLevelFrame(contentFrame());
    contentLayout()->addWidget(m_levelFrame, 0, Qt::AlignHCenter);

    m_channelGroup = ChannelCheckBoxes::addRow(contentLayout(), contentFrame(), this);

    connect(m_levelFrame, &EditorLevelFrame::levelChanged, this, &EditorPropertyLevel::onLevelChanged);
    connect(m_levelFrame, &EditorLevelFrame::levelStateChanged, this, &EditorPropertyLevel::onLevelStateChanged);
    connect(m_channelGroup, qOverload<QAbstractButton*>(&QButtonGroup::buttonClicked), this,
            &EditorPropertyLevel::onChannelButtonClicked);

    auto* history = new QHBoxLayout;
    history->setContentsMargins(0, 0, 0, 0);
    history->setSpacing(4);
    createHistoryButtons(m_levelFrame);
    history->addWidget(undoButton());
    history->addWidget(redoButton());
    bottomGrid()->addLayout(history, 0, 0, 1, 2);

    addPageButtons();

    m_levelWorker = new FilterLevelWorker;
    m_histogramWorker = new FilterHistogramWorker;
    setHistogramEnabled(true);
    setMaskEnabled(true);
}

EditorPropertyLevel::~EditorPropertyLevel()
{
    // The workers and the histogram must outlive the runs they serve.
    stopRuns();
    delete m_levelWorker;
    delete m_histogramWorker;
}

void EditorPropertyLevel::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false, QSize());
}

void EditorPropertyLevel::deactivate()
{
    m_result = QImage();
    m_levelFrame->reset();
    // The measured histogram belongs to the source just left, so the next preview has to measure
    // again before it applies levels.
    m_histogramPending = true;
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyLevel::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Level"), QVariantMap());
    property.setText(tr("levels/levels"));
    property[QStringLiteral("level")] = QVariant::fromValue(m_levelFrame->level());
    return property;
}

ActionProperty EditorPropertyLevel::histogramProperty()
{
    // The address of m_histogram travels as a void pointer, so the measurement arrives in the
    // member and not in the returned image. The page must therefore stay alive until the run ends,
    // which is why the destructor stops the runs first.
    return ActionProperty(HistogramRun,
                          {{QStringLiteral("histogram"), QVariant::fromValue(static_cast<void*>(&m_histogram))}});
}

void EditorPropertyLevel::refreshPreview()
{
    if (m_histogramPending)
        processImage(sourceImage(), histogramProperty());
    else
        processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyLevel::loadActionProperty()
{
    // Resetting first means that an action without parameters leaves the neutral levels in place,
    // with nothing kept from an earlier visit.
    m_levelFrame->reset();
    m_histogramPending = true;
    const ActionProperty property = actionProperty();
    if (!property.parameters().isEmpty()) {
        m_levelFrame->setLevel(FilterLevelWorker::levelFrom(property.value(QStringLiteral("level"))));
        if (m_levelFrame->isChanged() && resetButton())
            resetButton()->setEnabled(true);
    }
    const bool changed = m_levelFrame->isChanged();
    if (applyButton()) {
        if (compareButton())
            compareButton()->setEnabled(changed);
        // With historyFlag() set, Apply stays enabled even for neutral levels, while Compare
        // depends on a change alone.
        applyButton()->setEnabled(changed || historyFlag());
    }
    // A click, unlike a plain setChecked(), also emits buttonClicked, so onChannelButtonClicked
    // selects the channel in both the frame and the histogram. An empty group yields null here and
    // is skipped.
    if (QAbstractButton* rgb = m_channelGroup->buttons().value(0))
        rgb->click();
    if (!isStandalone())
        requestPreview();
    else
        startProcessing(sourceImage(), histogramProperty(), false);
}

void EditorPropertyLevel::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    // The casts give both branches the common base type that the conditional operator needs. Any
    // name other than the histogram one goes to the level worker.
    FilterWorker* worker = property.name() == HistogramRun ? static_cast<FilterWorker*>(m_histogramWorker)
                                                           : static_cast<FilterWorker*>(m_levelWorker);
    if (processor())
        processor()->process(worker, source, property, 0, 0, 100);
}

void EditorPropertyLevel::processFinished(const QImage& result, const ActionProperty& property, int)
{
    const bool histogramRun = property.name() == HistogramRun;
    if (histogramRun) {
        // The frame receives the flag as it stood during the run, so this call has to come before
        // the flag is cleared.
        m_levelFrame->histogramFrame()->setHistogram(m_histogram, m_histogramPending);
        // Must be cleared before requestPreview() below; left set, refreshPreview would choose the
        // histogram again and the page would keep measuring without reaching the levels.
        m_histogramPending = false;
    }
    m_result = result;
    setPreviewImage(result);
    finishTask();
    if (histogramRun)
        requestPreview();
}

void EditorPropertyLevel::onChannelButtonClicked(QAbstractButton* button)
{
    if (!button)
        return;
    // A button without this dynamic property gives an invalid QVariant, which reads as channel 0.
    const int channel = button->property("_channel").toInt();
    m_levelFrame->selectChannel(channel);
    ChannelCheckBoxes::showChannel(m_levelFrame->histogramFrame(), channel);
}

void EditorPropertyLevel::onLevelChanged()
{
    requestPreview();
    if (applyButton()) {
        const bool changed = m_levelFrame->isChanged();
        if (compareButton())
            compareButton()->setEnabled(changed);
        applyButton()->setEnabled(changed || historyFlag());
    }
}

void EditorPropertyLevel::onLevelStateChanged(int, int undoCount, int redoCount, bool canReset)
{
    showHistoryCounts(undoCount, redoCount);
    if (resetButton())
        resetButton()->setEnabled(canReset);
}
