/*
 * Runs an editor page from source image to history entry: it prepares the area's photo as a
 * preview source, sends it through one FilterProcessor, shows results in the compare item and
 * commits the accepted one. Scaling, histogram, mask and filter runs share that processor, and
 * _onProcessFinished() tells them apart by the property that comes back and starts the next step.
 * m_busy marks a preview task, m_applying a run on the full photo and m_internalTask a scaling or
 * histogram step. Runs receive buffers by address, so a buffer is replaced, not reused, while
 * m_runsInFlight is above zero. activate() saves the view's state and deactivate() puts it back.
 */
#include "editor/pagebase/EditorPropertyWidget.h"

#include "editor/area/EditorArea.h"
#include "editor/pagebase/EditorPropertyBox.h"
#include "imageworker/ImagePointer.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorMagnifier.h"
#include "common/desktop/DevicePixelRatio.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoScrollArea.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/CompareButtonHelper.h"
#include "common/widgets/HelpPage.h"
#include "common/widgets/IconTools.h"
#include "editor/mask/EditorMaskControlFrame.h"
#include "editor/mask/EditorMaskItem.h"
#include "editor/filter/FilterHistogramWorker.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/mask/FilterMaskWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterScaleWorker.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/scene/GraphicsImageCompareItem.h"
#include "editor/pagebase/HistogramFrame.h"
#include "editor/objects/EditorObjectControlItem.h"

#include <QMenu>
#include <QEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Reserved names for the page's own helper runs. _onProcessFinished() matches on them, so a filter
// property bearing one of these names would be taken for a helper step.
const QString ScaleName = QStringLiteral("___SCALE___");
const QString HistogramSourceName = QStringLiteral("___HISTOGRAM_SOURCE___");
const QString HistogramResultName = QStringLiteral("___HISTOGRAM_RESULT___");
const QString MaskFinishName = QStringLiteral("___MASK_FINISH___");
const QString MaskHistoryName = QStringLiteral("___MASK_HISTORY___");
// Keys inside a filter's property: the first holds the mask map that is stored with a history
// entry, the second the address of the MaskSource given to the run.
const QString MaskKey = QStringLiteral("_mask");
const QString MaskSourcePtrKey = QStringLiteral("_maskSourcePtr");
const QString ApplyIcon = QStringLiteral("common_apply");

// Starts invalid, which makes previewTargetSize() measure the real screen. One value serves all
// pages of the process.
QSize g_screenSizeOverride;

// Halves move away from zero on both sides: 2.5 gives floor(3.0) = 3 and -2.5 gives ceil(-3.0) =
// -3.
int roundHalfAway(double v)
{
    return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// A square size is neither landscape nor portrait, so previewTargetSize() does not transpose for
// it.
bool isLandscape(const QSize& s)
{
    return s.width() > s.height();
}

bool isPortrait(const QSize& s)
{
    return s.height() > s.width();
}
} // namespace

// A null area makes the page standalone: methods that need the area check for it, and the source
// comes from showStandalone() instead.
EditorPropertyWidget::EditorPropertyWidget(EditorArea* area, QWidget* parent)
    : QFrame(parent ? parent : area)
    , m_area(area)
{
    // A queued signal can carry an ActionProperty only after the type is registered. The check
    // keeps later pages from registering it again.
    if (QMetaType::type("ActionProperty") == QMetaType::UnknownType)
        ActionProperty::registerMetaType();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_titleBar = new QFrame(this);
    m_titleBar->setObjectName(QStringLiteral("editorPropertyTitle"));
    auto* titleLayout = new QHBoxLayout(m_titleBar);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    m_titleButton = new CoIconButton(m_titleBar);
    m_titleButton->setObjectName(QStringLiteral("titleButton"));
    // Ignored drops the title's own width from the size calculation, so a long title cannot widen
    // the page; the stretch factor gives it the room the other buttons leave.
    m_titleButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleLayout->addWidget(m_titleButton, 1, Qt::AlignVCenter);
    m_helpButton = new CoIconButton(QStringLiteral("titlebar_help"), m_titleBar);
    m_helpButton->setObjectName(QStringLiteral("helpButton"));
    m_helpButton->hide();
    titleLayout->addWidget(m_helpButton);
    m_closeButton = new CoIconButton(QStringLiteral("titlebar_close"), m_titleBar);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setCheckable(true);
    titleLayout->addWidget(m_closeButton);
    connect(m_helpButton, &QAbstractButton::clicked, this, &EditorPropertyWidget::onButtonClicked);
    connect(m_closeButton, &QAbstractButton::clicked, this, &EditorPropertyWidget::onButtonClicked);
    m_titleBar->hide();
    layout->addWidget(m_titleBar);

    m_propertyFrame = new QFrame(this);
    m_propertyFrame->setObjectName(QStringLiteral("editorPropertyFrame"));
    m_propertyLayout = new QVBoxLayout(m_propertyFrame);
    m_propertyLayout->setContentsMargins(0, 0, 0, 0);
    m_propertyLayout->setSpacing(0);
    m_scrollArea = new CoScrollArea(Qt::Vertical, m_propertyFrame);
    m_scrollArea->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_scrollArea->setMinimumWidth(1);
    m_scrollContent = new QFrame;
    m_scrollLayout = new QVBoxLayout(m_scrollContent);
    m_scrollLayout->setContentsMargins(0, 0, 0, 0);
    m_scrollLayout->setSpacing(0);
    // Ties the content's size to its layout's size hint, so it grows and shrinks as controls or
    // the mask frame come and go, and the scroll area scrolls it rather than squeezing it.
    m_scrollLayout->setSizeConstraint(QLayout::SetFixedSize);
    QPalette palette = m_scrollContent->palette();
    palette.setBrush(QPalette::Window, Qt::transparent);
    m_scrollContent->setPalette(palette);
    m_scrollContent->setAutoFillBackground(true);
    m_contentFrame = new QFrame(m_scrollContent);
    m_contentFrame->setObjectName(QStringLiteral("editorPropertyContent"));
    m_contentLayout = new QVBoxLayout(m_contentFrame);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_scrollLayout->addWidget(m_contentFrame);
    m_scrollArea->setWidget(m_scrollContent);
    m_propertyLayout->addWidget(m_scrollArea);
    m_bottomFrame = new QFrame(m_propertyFrame);
    m_bottomFrame->setObjectName(QStringLiteral("editorPropertyBottom"));
    m_bottomGrid = new QGridLayout(m_bottomFrame);
    m_bottomGrid->setContentsMargins(0, 0, 0, 0);
    m_bottomGrid->setSpacing(4);
    m_propertyLayout->addWidget(m_bottomFrame);
    if (!m_area)
        m_bottomFrame->hide();
    layout->addWidget(m_propertyFrame);
    // Height granted beyond the content stays below the buttons.
    layout->addStretch(1);

    m_titleBar->installEventFilter(this);
    m_scrollContent->installEventFilter(this);
    m_bottomFrame->installEventFilter(this);

    // Collects quick changes into one run: each start() begins the 100 ms anew, so changes at 0,
    // 40 and 90 ms lead to a single timeout at 190 ms.
    m_taskTimer = new QTimer(this);
    m_taskTimer->setSingleShot(true);
    m_taskTimer->setInterval(100);
    connect(m_taskTimer, &QTimer::timeout, this, &EditorPropertyWidget::onTaskTimerTimeout);
    setCursor(Qt::ArrowCursor);

    m_processor = new FilterProcessor(this);
    // Counted on submission, so buffers handed by address are known to be in use.
    connect(m_processor, &FilterProcessor::processRequested, this, [this]() { ++m_runsInFlight; },
            Qt::DirectConnection);
    connect(m_processor, &FilterProcessor::progressChanged, this, &EditorPropertyWidget::_onProgressChanged);
    connect(m_processor, &FilterProcessor::processFinished, this, &EditorPropertyWidget::_onProcessFinished);
    // The workers and buffers below have no QObject parent; the destructor deletes them by hand.
    m_scaleWorker = new FilterScaleWorker;
    m_histogramWorker = new FilterHistogramWorker;
    m_maskWorker = new FilterMaskWorker;
    m_sourceHistogram = new Histogram;
    m_resultHistogram = new Histogram;
    m_maskPair = new MaskSource;

    m_viewCompareHandler = new CompareButtonHelper(nullptr);
    m_viewCompareHandler->setParent(this);
    m_viewCompareHandler->setTouchHoldEnabled(false);
    connect(m_viewCompareHandler, &CompareButtonHelper::pressed, this, &EditorPropertyWidget::onCompareButtonPressed);
    connect(m_viewCompareHandler, &CompareButtonHelper::released, this,
            &EditorPropertyWidget::onCompareButtonReleased);

    // The page box relays the current page's task to the area's preloader.
}

// Runs hold raw pointers to the workers and buffers, so they have to be stopped before anything
// here is deleted.
EditorPropertyWidget::~EditorPropertyWidget()
{
    stopRuns();
    delete m_scaleWorker;
    delete m_histogramWorker;
    delete m_maskWorker;
    delete m_sourceHistogram;
    delete m_resultHistogram;
    delete m_maskPair;
    qDeleteAll(m_retiredMaskPairs);
    qDeleteAll(m_retiredSourceHistograms);
    qDeleteAll(m_retiredResultHistograms);
}

void EditorPropertyWidget::stopRuns()
{
    m_processor->cancelAndDrain(this, m_runsInFlight);
}

// ---- buffers handed by address ----

MaskSource* EditorPropertyWidget::writableMaskPair()
{
    // A run in flight may still use the current pair through its address, so that pair is set
    // aside and an empty one takes its place. Images are not carried over: a caller that needs a
    // source must set it on the returned pair.
    if (m_runsInFlight > 0) {
        m_retiredMaskPairs.append(m_maskPair);
        m_maskPair = new MaskSource;
    }
    return m_maskPair;
}

// Same exchange as for the mask pair. The member is passed by its address because the replacement
// has to end up in the member itself, not just in the return value.
Histogram* EditorPropertyWidget::writableHistogram(Histogram** current, QList<Histogram*>* retired)
{
    if (m_runsInFlight > 0) {
        retired->append(*current);
        *current = new Histogram;
    }
    return *current;
}

// Turns the address in a finished property back into a pair of this page. The address is only
// compared, not followed, until it matches the current or a retired pair; an empty variant or an
// unknown address gives null, and callers must handle that.
MaskSource* EditorPropertyWidget::ownMaskPair(const QVariant& address) const
{
    void* p = qvariant_cast<void*>(address);
    if (!p)
        return nullptr;
    if (p == m_maskPair)
        return m_maskPair;
    for (MaskSource* pair : m_retiredMaskPairs)
        if (p == pair)
            return pair;
    return nullptr;
}

// Looks through the current and retired histograms of both kinds, since a run may return after its
// buffer was replaced.
Histogram* EditorPropertyWidget::ownHistogram(const QVariant& address) const
{
    void* p = qvariant_cast<void*>(address);
    if (!p)
        return nullptr;
    if (p == m_sourceHistogram)
        return m_sourceHistogram;
    if (p == m_resultHistogram)
        return m_resultHistogram;
    for (Histogram* h : m_retiredSourceHistograms + m_retiredResultHistograms)
        if (p == h)
            return h;
    return nullptr;
}

// Frees the retired buffers only when no run is left. If a scaling run ends and starts a histogram
// run, the count goes 1, 0, 1, so nothing is freed until the chain is over.
void EditorPropertyWidget::releaseRetiredBuffers()
{
    if (m_runsInFlight > 0)
        return;
    qDeleteAll(m_retiredMaskPairs);
    m_retiredMaskPairs.clear();
    qDeleteAll(m_retiredSourceHistograms);
    m_retiredSourceHistograms.clear();
    qDeleteAll(m_retiredResultHistograms);
    m_retiredResultHistograms.clear();
}

// ---- lifecycle ----

void EditorPropertyWidget::activate()
{
    // A page is activated many times but its buttons may be swapped only once; the dynamic
    // property remembers that it was done.
    if (!property("_buttonPositionAdjusted").toBool()) {
        setProperty("_buttonPositionAdjusted", true);
        const int applyIndex = m_applyButton ? m_bottomGrid->indexOf(m_applyButton) : -1;
        const int cancelIndex = m_cancelButton ? m_bottomGrid->indexOf(m_cancelButton) : -1;
        if (applyIndex >= 0 && cancelIndex >= 0) {
            int ar, ac, ars, acs, cr, cc, crs, ccs;
            m_bottomGrid->getItemPosition(applyIndex, &ar, &ac, &ars, &acs);
            m_bottomGrid->getItemPosition(cancelIndex, &cr, &cc, &crs, &ccs);
            // Only cancel in column 0 with apply in column 1 of the same row is turned round. Any
            // other arrangement stays as the page built it.
            if (ar == cr && ac == 1 && cc == 0) {
                m_bottomGrid->removeWidget(m_applyButton);
                m_bottomGrid->removeWidget(m_cancelButton);
                m_bottomGrid->addWidget(m_applyButton, ar, 0);
                m_bottomGrid->addWidget(m_cancelButton, cr, 1);
            }
        }
    }
    if (m_area) {
        // metaObject() is virtual, so this is the name of the concrete page class. A subclass
        // without Q_OBJECT would report its base's name here.
        m_historyName = QString::fromLatin1(metaObject()->className());
        // Each value is saved before the page changes it, because deactivate() writes these
        // members back into the view and the area.
        GraphicsView* view = m_area->view();
        m_savedCursor = view->viewport()->cursor();
        m_savedPanMode = view->isPanMode();
        m_savedDecorationVisible = m_area->imageItem()->setDecorationVisible(false);
        m_savedEventHandler = view->graphicsEvent();
        // deactivate() tests the same option before it restores the old handler, so the option
        // must not change while the page is active.
        if (m_viewOptions & ViewEventHandler) {
            view->setGraphicsEvent(this);
            view->setFocus(Qt::OtherFocusReason);
        }
        m_savedEditLock = m_area->setEditLocked(true);
        // Only noted: a layer the user hid stays hidden under the page.
        m_savedObjectLayerVisible = m_area->objectItem() && m_area->objectItem()->isVisible();
        if (HistogramFrame* frame = m_area->histogramFrame()) {
            frame->setVisible(m_histogramEnabled);
            if (m_histogramEnabled)
                frame->raise();
        }
    }
    // Set before the signal, so slots already see an active page and setPreviewImage() accepts
    // results.
    m_active = true;
    emit visibilityChanged(true);
}

// Undoes activate() and leaves a running preview to finish by itself. The page object stays usable
// and can be activated again.
void EditorPropertyWidget::deactivate()
{
    if (m_maskFrame)
        m_maskFrame->deactivate();
    // Drops a preview that was requested but not started, so none begins after the page has
    // closed.
    m_taskTimer->stop();
    // The preview run goes on without its page, so the waiting overlay stands in for it. The flag
    // makes finishTask() or deliver() take the overlay down, and keeps a second deactivate() from
    // showing it twice.
    if (m_busy && !m_waitingShownByDeactivation) {
        showWaiting(true, 500);
        m_waitingShownByDeactivation = true;
    }
    if (m_area) {
        GraphicsView* view = m_area->view();
        if (m_viewOptions & ViewEventHandler)
            view->setGraphicsEvent(m_savedEventHandler);
        m_area->setEditLocked(m_savedEditLock);
        setObjectLayerVisible(m_savedObjectLayerVisible);
        m_area->imageItem()->setDecorationVisible(m_savedDecorationVisible);
        view->setPanMode(m_savedPanMode);
        view->viewport()->setCursor(m_savedCursor);
        m_area->hideCompareLabel();
        m_area->showCompareItem(false, false);
        if (HistogramFrame* frame = m_area->histogramFrame()) {
            frame->setHistogram(Histogram(), true);
            frame->reset();
            frame->hide();
        }
        m_area->setTaskIndicatorEnabled(true);
        hideColorMagnifier();
    }
    // A run still in flight keeps the pair it was given; the page starts on a fresh one.
    m_sourceImage = QImage();
    MaskSource* pair = writableMaskPair();
    pair->clear();
    // Cleared before the signals, so slots find the page inactive. From here on deliver() drops
    // the result of a preview still running and only ends its task.
    m_active = false;
    emit infoUpdated(QStringLiteral("pos"), QVariant());
    emit visibilityChanged(false);
}

void EditorPropertyWidget::closePage()
{
    // The page host (the page box) hides the page through deactivate; without one the page
    // closes itself the same way.
    if (!m_area) {
        emit visibilityChanged(false);
        deactivate();
        hide();
        return;
    }
    // In the box the box closes it, so the box forgets it and the page shows again next time.
    EditorPropertyBox* box = m_area->propertyBox();
    if (box && box->currentPage() == this) {
        box->hidePropertyWidget();
        return;
    }
    // Outside the box only an active page is deactivated. A second call therefore just hides it
    // and does not write the saved view state back again.
    if (m_active)
        deactivate();
    hide();
}

// Only the pointer to the source is kept, and sourceImage() reads through it later, so the caller
// must keep the image alive while the page is in use.
void EditorPropertyWidget::showStandalone(const ActionProperty& property, QImage* source)
{
    show();
    m_definedProperty = property;
    m_externalSource = source;
    activate();
}

// Held as a dynamic property and empty until set. commit() writes it into the history entry as the
// id.
QString EditorPropertyWidget::actionName() const
{
    return property("_actionName").toString();
}

void EditorPropertyWidget::setActionName(const QString& name)
{
    setProperty("_actionName", name);
}

// ---- HistoryAction ----

QImage EditorPropertyWidget::currentImage()
{
    return m_area ? m_area->currentImage() : QImage();
}

// The step is shown by its image alone; the property and the state map are ignored.
void EditorPropertyWidget::showHistoryState(const QImage& image, const ActionProperty&, const QVariantMap&,
                                            int direction)
{
    if (!m_area)
        return;
    refreshImageItem();
    setEditorImage(image, direction);
}

// Runs a recorded step again on the given image. Working on a copy leaves the recorded property
// without the cache reset. A final property returns through the first branch of
// _onProcessFinished(), which hands the result to finishReplay() and not to the preview.
void EditorPropertyWidget::replay(const QImage& source, const ActionProperty& property)
{
    ActionProperty copy = property;
    copy.setResetCache(true);
    processImage(source, copy);
}

void EditorPropertyWidget::finishReplay(const QImage& result)
{
    if (m_area)
        m_area->historyManager()->replayStepFinished(result);
}

bool EditorPropertyWidget::historyFlag() const
{
    return m_area && m_area->historyManager()->keepRedoHistory();
}

// ---- processing ----

void EditorPropertyWidget::requestPreview()
{
    if (!m_area)
        return;
    // Immediate mode skips the delay only when no task is running. While one runs, the request
    // falls through to the timer, which waits for it.
    if (m_immediatePreview) {
        m_taskTimer->stop();
        if (!m_busy) {
            m_busy = true;
            emit taskChanged(true);
            refreshPreview();
            return;
        }
    }
    m_taskTimer->start();
}

// While a task is busy the timer starts over, so any number of changes ends in one later run with
// the newest settings. With a run from 0 to 250 ms and a change at 60, the timer looks at 160,
// finds the task busy, and starts the next run at 260.
void EditorPropertyWidget::onTaskTimerTimeout()
{
    if (m_busy) {
        m_taskTimer->start();
        return;
    }
    // Set before refreshPreview(), because a page may finish at once inside that call and
    // finishTask() must be the last to write the flag.
    m_busy = true;
    emit taskChanged(true);
    refreshPreview();
}

// Has to be reached once for each started preview task. As long as m_busy stays set,
// onTaskTimerTimeout() only postpones and no new preview begins.
void EditorPropertyWidget::finishTask()
{
    m_busy = false;
    emit taskChanged(false);
    if (m_waitingShownByDeactivation) {
        m_waitingShownByDeactivation = false;
        hideWaiting();
    }
}

void EditorPropertyWidget::processCurrentSettings()
{
    const QImage source = sourceImage();
    if (source.isNull()) {
        // Without a source no run is started that could end the task later, so it ends here;
        // otherwise m_busy would block all further previews.
        if (isProcessing())
            finishTask();
        return;
    }
    processImage(source, buildActionProperty(false));
}

// The common entry for previews, applied runs and history replays. They differ in the mask source,
// the waiting overlay and the last argument of startProcessing(), which is true for previews
// alone.
void EditorPropertyWidget::processImage(const QImage& source, ActionProperty property)
{
    if (!m_area)
        return;
    MaskSource* pair = writableMaskPair();
    // The mask source must match the size of the image being filtered: the given image for a
    // replay, the full photo when applying, and the possibly reduced preview source otherwise.
    if (property.isFinal())
        pair->setSource(source);
    else if (m_applying)
        pair->setSource(m_area->currentImage());
    else
        pair->setSource(m_sourceImage);
    property[MaskSourcePtrKey] = pointerVariant(pair);
    property.stamp();
    // A preview task is announced through taskChanged, so the overlay appears only for replays,
    // applied runs and runs outside a task.
    if (property.isFinal() || m_applying || !m_busy)
        showWaiting(true, 500);
    startProcessing(source, property, !property.isFinal() && !m_applying);
}

void EditorPropertyWidget::runInternal(FilterWorker* worker, const QImage& source, const ActionProperty& property,
                                       int options, int from, int to)
{
    m_processor->process(worker, source, property, options, from, to);
}

// Progress reaches the overlay only from applied runs, replays and mask runs. Helper steps and
// previews would make the bar jump or move without being shown.
void EditorPropertyWidget::_onProgressChanged(int progress)
{
    if (m_internalTask || m_busy)
        return;
    setWaitingProgress(passThrough(progress));
}

// Measures one image, with "source" selecting the source histogram and any other name the result.
// A result run also carries the filter's property and result code along, because the processor
// returns the histogram's property and deliver() needs the filter's own.
void EditorPropertyWidget::runHistogram(const char* name, const QImage& image, const ActionProperty& original,
                                        int filterResult)
{
    const bool source = qstrcmp(name, "source") == 0;
    Histogram* histogram = source ? writableHistogram(&m_sourceHistogram, &m_retiredSourceHistograms)
                                  : writableHistogram(&m_resultHistogram, &m_retiredResultHistograms);
    QVariantMap parameters{{QStringLiteral("histogram"), pointerVariant(histogram)}};
    if (!source) {
        parameters.insert(QStringLiteral("_originalActionProperty"), QVariant::fromValue(original));
        parameters.insert(QStringLiteral("_originalFilterResult"), filterResult);
    }
    m_internalTask = true;
    runInternal(m_histogramWorker, image, ActionProperty(source ? HistogramSourceName : HistogramResultName, parameters),
                0, 0, 100);
}

// The switchboard for all runs. Preparing a preview goes from scaling to the source histogram to
// setSourceImage(), a preview from filter to result histogram to deliver(), and an applied run
// from filter to deliver() to mask to commit(). Steps that are switched off are skipped. Final
// properties are tested first, so a replay never reaches the preview branches.
void EditorPropertyWidget::_onProcessFinished(QImage image, ActionProperty property, int filterResult)
{
    m_runsInFlight = qMax(0, m_runsInFlight - 1);
    const QString name = property.name();
    if (property.isFinal()) {
        if (property.contains(MaskKey)) {
            // Looked up by address because m_maskPair may have been replaced since the run began;
            // the current pair serves only when the address is not known.
            MaskSource* pair = ownMaskPair(property.value(MaskSourcePtrKey));
            QVariantMap parameters{{QStringLiteral("parameters"), property.value(MaskKey)},
                                   {QStringLiteral("sourceImagePtr"), maskSourceVariant(pair ? pair : m_maskPair)}};
            // The mask is merged in a second run. Its property is a new one named MaskHistoryName,
            // so the result arrives in that branch, which ends the replay.
            runInternal(m_maskWorker, image, ActionProperty(MaskHistoryName, parameters), 100, 100, 100);
        } else {
            hideWaiting();
            finishReplay(image);
        }
    } else if (name == ScaleName) {
        if (m_histogramEnabled) {
            runHistogram("source", image, ActionProperty(), 0);
        } else {
            hideWaiting();
            // Cleared before setSourceImage(), which calls loadActionProperty(), so a run started
            // from there is not mistaken for a helper step.
            m_internalTask = false;
            setSourceImage(image);
        }
    } else if (name == HistogramSourceName) {
        if (HistogramFrame* frame = histogramFrame()) {
            if (Histogram* histogram = ownHistogram(property.value(QStringLiteral("histogram"))))
                frame->setHistogram(*histogram, true);
        }
        hideWaiting();
        m_internalTask = false;
        setSourceImage(image);
    } else if (name == MaskFinishName) {
        hideWaiting();
        commit(image);
    } else if (name == MaskHistoryName) {
        hideWaiting();
        finishReplay(image);
    } else if (name == HistogramResultName) {
        m_internalTask = false;
        if (HistogramFrame* frame = histogramFrame()) {
            if (Histogram* histogram = ownHistogram(property.value(QStringLiteral("histogram"))))
                frame->setHistogram(*histogram, false);
        }
        // Unpacks what runHistogram() packed, so deliver() sees the filter's own property and
        // result code, as if no histogram run had come between.
        const QVariant original = property.value(QStringLiteral("_originalActionProperty"));
        const ActionProperty originalProperty =
                original.canConvert<ActionProperty>() ? original.value<ActionProperty>() : ActionProperty();
        deliver(image, originalProperty, property.value(QStringLiteral("_originalFilterResult")).toInt());
    } else if (m_histogramEnabled && !m_applying) {
        runHistogram("result", image, property, filterResult);
    } else {
        deliver(image, property, filterResult);
    }
    // Must stay last: the branches above may still read a retired buffer that belongs to the
    // finished run.
    releaseRetiredBuffers();
}

// Takes the filter's result, shown to the page for a preview or passed on to the commit when
// applying.
void EditorPropertyWidget::deliver(const QImage& image, const ActionProperty& property, int filterResult)
{
    const ActionProperty previous = m_lastProperty;
    m_lastProperty = property;
    m_lastProperty.setProcessingTime(property.elapsed());
    if (m_applying || !m_busy)
        hideWaiting();
    if (!m_applying) {
        // A busy page that was closed in the meantime does not get the result; its task is ended
        // here, because processFinished() will not do it.
        if (!m_busy || m_active) {
            processFinished(image, m_lastProperty, filterResult);
        } else {
            m_busy = false;
            emit taskChanged(false);
            if (m_waitingShownByDeactivation) {
                m_waitingShownByDeactivation = false;
                hideWaiting();
            }
        }
    }
    // With result code 1 the settings do not count as the last ones. They are put back only now,
    // so processFinished() could still read the new property.
    if (filterResult == 1)
        m_lastProperty = previous;
    if (m_maskFrame && (m_maskFlags & MaskFollowsFilter)) {
        // The filter filled the images of the pair its run was given.
        const MaskSource* pair = ownMaskPair(property.value(MaskSourcePtrKey));
        if (!pair)
            pair = m_maskPair;
        if (property.value(QStringLiteral("makeMaskSourceImage")).toBool())
            m_maskFrame->setSourceImage(pair->source);
        if (property.value(QStringLiteral("makeMaskBitmapImage")).toBool())
            m_maskFrame->setMaskBitmap(pair->mask);
    }
    // Comes after the mask frame has received its images, because commitWithMask() deactivates
    // that frame.
    if (m_applying)
        commitWithMask(image);
}

// The size in device pixels above which a preview source is reduced: a 1920 x 1080 screen at ratio
// 1.5 gives 2880 x 1620. A minimum is first turned to the target's orientation, so 1000 x 3000
// becomes 3000 x 1000 and the target grows to 3000 x 1620.
QSize EditorPropertyWidget::previewTargetSize(const QSize& minimumSize) const
{
    QSize target = g_screenSizeOverride;
    if (!target.isValid()) {
        QScreen* s = screen();
        if (!s)
            s = QGuiApplication::primaryScreen();
        const QSize screenSize = s ? s->size() : QSize(1920, 1080);
        const double ratio = ::devicePixelRatio(const_cast<EditorPropertyWidget*>(this));
        target = QSize(roundHalfAway(screenSize.width() * ratio), roundHalfAway(screenSize.height() * ratio));
    }
    if (minimumSize.isValid()) {
        QSize minimum = minimumSize;
        if ((isLandscape(minimum) && isPortrait(target)) || (isPortrait(minimum) && isLandscape(target)))
            minimum.transpose();
        target = target.expandedTo(minimum);
    }
    return target;
}

// Passing an invalid size returns previewTargetSize() to the measured screen.
void EditorPropertyWidget::setScreenSizeOverride(const QSize& size)
{
    g_screenSizeOverride = size;
}

// Gets the photo ready for previews. It ends in setSourceImage(), either within this call or after
// the scaling and histogram runs, so callers cannot count on sourceImage() being ready on return.
void EditorPropertyWidget::preparePreviewSource(bool scaled, const QSize& minimumSize)
{
    if (!m_area) {
        setSourceImage(QImage());
        return;
    }
    m_area->showCompareItem(true, scaled);
    const QImage image = m_area->currentImage();
    if (scaled) {
        const QSize target = previewTargetSize(minimumSize);
        if (image.width() > target.width() || image.height() > target.height()) {
            showWaiting(true, 500);
            m_previewScaled = true;
            // The photo is fitted into the target with its proportions kept: 6000 x 4000 in 2880 x
            // 1620 gives 2430 x 1620, a factor of 0.405 both ways. Very narrow photos could round
            // to a side of 0, so each side is held at 1 or more.
            const QSize reduced = image.size().scaled(target, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            m_previewScaleX = double(reduced.width()) / qMax(1, image.width());
            m_previewScaleY = double(reduced.height()) / qMax(1, image.height());
            m_internalTask = true;
            runInternal(m_scaleWorker, image, ActionProperty(ScaleName, {{QStringLiteral("size"), reduced}}), 0, 0,
                        100);
            return;
        }
    }
    // Reset on each unscaled preparation. A value left from an earlier, larger photo would make
    // apply() filter again although the preview is already full size.
    m_previewScaled = false;
    m_previewScaleX = 1.0;
    m_previewScaleY = 1.0;
    if (m_histogramEnabled) {
        showWaiting(true, 500);
        runHistogram("source", image, ActionProperty(), 0);
    } else {
        setSourceImage(image);
    }
}

// All ways of preparing a source meet here. The image, mask and compare item are set up first,
// because loadActionProperty() may then rely on them.
void EditorPropertyWidget::setSourceImage(const QImage& image)
{
    m_sourceImage = image;
    if (m_maskFrame) {
        const QVariantMap parameters = m_definedProperty.parameters();
        const QVariantMap mask = (m_area && !parameters.isEmpty()) ? parameters.value(MaskKey).toMap() : QVariantMap();
        // A page opened with a recorded property brings its mask back. The mask frame is activated
        // for the image size before the map is loaded into the item.
        if (!mask.isEmpty()) {
            m_maskFrame->activate(image.size(), true);
            m_area->maskItem()->loadMaskMap(mask);
        } else {
            m_maskFrame->activate(image.size(), false);
        }
        MaskSource* pair = writableMaskPair();
        pair->setSource(image);
        m_maskFrame->setSourceImage(pair->source);
        m_maskFrame->setMaskBitmap(pair->mask);
    }
    if (m_area)
        m_area->compareItem()->setImage(image);
    if (m_splitToggle)
        m_splitToggle->setChecked(false);
    loadActionProperty();
}

// In the area this may be the reduced preview source and not the photo itself; a standalone page
// reads the caller's image.
QImage EditorPropertyWidget::sourceImage() const
{
    if (!m_area)
        return m_externalSource ? *m_externalSource : QImage();
    return m_sourceImage;
}

QSize EditorPropertyWidget::sourceImageSize() const
{
    return sourceImage().size();
}

void EditorPropertyWidget::keepFinishedResult(const QImage& result, int filterResult, QImage& kept)
{
    // An empty result is a failed run: the preview and the kept result stay as they were.
    if (filterResult == 0 && !result.isNull()) {
        kept = result;
        setPreviewImage(result);
    }
    // Ends the task after a failed run too, or the page could not start another preview.
    if (isProcessing())
        finishTask();
}

// Lets a page's button slot hand over the common buttons first; true means the click was dealt
// with. The null check comes first because a button that was never made is also null and would
// match.
bool EditorPropertyWidget::closeOrApply(const QObject* sender, const QImage& result)
{
    if (!sender)
        return false;
    if (sender == m_cancelButton) {
        closePage();
        return true;
    }
    if (sender == m_applyButton) {
        apply(result);
        return true;
    }
    return false;
}

// The compare item belongs to the area, so a result that arrives after the page has closed must
// not be put there.
void EditorPropertyWidget::setPreviewImage(const QImage& image)
{
    if (m_active && m_area)
        m_area->compareItem()->setResult(image);
}

// ---- apply and history ----

void EditorPropertyWidget::apply(const QImage& result)
{
    if (!m_area) {
        emit visibilityChanged(false);
        deactivate();
        hide();
        return;
    }
    // A reduced preview cannot be committed: a result of 2430 x 1620 would replace a photo of 6000
    // x 4000. The filter runs again on the full photo and deliver() continues with
    // commitWithMask(). m_applying is set first because processImage() reads it.
    if (m_previewScaled || result.isNull()) {
        m_applying = true;
        processImage(m_area->currentImage(), buildActionProperty(true));
        return;
    }
    // The preview was made at full size, so its result is committed without another run.
    commitWithMask(result);
}

void EditorPropertyWidget::commitWithMask(const QImage& image)
{
    EditorMaskItem* item = m_area ? m_area->maskItem() : nullptr;
    if (!item || !item->isVisible()) {
        commit(image);
        return;
    }
    showWaiting(true, 500);
    // The map is read before editing is finished and is kept in the property, from which a replay
    // or a reopened page rebuilds the mask.
    const QVariantMap map = item->maskMap();
    m_lastProperty[MaskKey] = map;
    item->addToHistory();
    item->finishEditing();
    if (m_maskFrame)
        m_maskFrame->deactivate();
    m_area->showCompareItem(false, false);
    const QVariantMap parameters{{QStringLiteral("parameters"), map},
                                 {QStringLiteral("sourceImagePtr"), maskSourceVariant(m_maskPair)}};
    // The result returns under MaskFinishName, and that branch calls commit().
    runInternal(m_maskWorker, image, ActionProperty(MaskFinishName, parameters), 0, 0, 100);
}

void EditorPropertyWidget::commit(const QImage& image)
{
    // Cleared before the early return, so that after a failed run the next results are treated as
    // previews again.
    m_applying = false;
    // A failed run records nothing and leaves the photo as it was.
    if (!m_area || image.isNull())
        return;
    const QString name = actionName();
    m_lastProperty.setId(name);
    // An empty macro id marks the entry of a page that cannot be recorded.
    m_lastProperty.setMacroId(m_macroRecordable ? name : QString());
    // The entry is added, with the area's state map, before the new image is put into the editor
    // and the page is closed.
    m_area->historyManager()->add(this, m_lastProperty, image, m_lastProperty.processingTime(), true,
                                  m_area->stateMap(), 0);
    setEditorImage(image, 0);
    closePage();
}

void EditorPropertyWidget::setEditorImage(const QImage& image, int direction)
{
    // The document keeps the photo the history and the saver read; the area only shows it.
    if (EditorDocument* document = m_area->document())
        document->replaceImage(image, direction);
    else
        m_area->setImage(image, direction);
}

// ---- histogram and mask ----

HistogramFrame* EditorPropertyWidget::histogramFrame() const
{
    return m_area ? m_area->histogramFrame() : nullptr;
}

// Passing false puts the source's histogram in the place where the result's is otherwise drawn.
void EditorPropertyWidget::showSourceHistogram()
{
    if (HistogramFrame* frame = histogramFrame())
        frame->setHistogram(*m_sourceHistogram, false);
}

// The frame is made on the first call and reused while the mask stays enabled. A later call with
// other flags updates m_maskFlags, but the starting brush mode remains that of the first call.
void EditorPropertyWidget::setMaskEnabled(bool on, int flags)
{
    if (!m_area)
        return;
    if (on) {
        m_maskFlags = flags;
        if (!m_maskFrame) {
            m_maskFrame = new EditorMaskControlFrame(m_area->maskItem(), m_scrollContent);
            m_maskFrame->setEnabled(m_maskFrameEnabled);
            m_maskFrame->setStartInBrushMode(flags & MaskFollowsFilter);
            connect(m_maskFrame, &EditorMaskControlFrame::stateChanged, this,
                    &EditorPropertyWidget::_onMaskStateChanged);
            // The stroke's last segment is merged after the release; a filter run keeps its own overlay.
            EditorMaskItem* item = m_area->maskItem();
            // The mask item belongs to the area and can outlive the frame. With the frame as
            // context, both connections end when it is deleted, so enabling the mask again does
            // not double them.
            connect(item, &EditorMaskItem::showWaitingRequested, m_maskFrame, [this] {
                if (m_active && !m_busy)
                    showWaiting(false, 500);
            });
            connect(item, &EditorMaskItem::hideWaitingRequested, m_maskFrame, [this] {
                if (m_active && !m_busy)
                    hideWaiting();
            });
            m_scrollLayout->addWidget(m_maskFrame);
        }
        m_maskFrame->show();
    } else if (m_maskFrame) {
        m_maskFrame->deleteLater();
        // Deletion waits for the event loop, but the pointer is cleared now, so the page counts as
        // having no mask at once.
        m_maskFrame = nullptr;
    }
}

void EditorPropertyWidget::setMaskFrameEnabled(bool enabled)
{
    m_maskFrameEnabled = enabled;
    if (m_maskFrame)
        m_maskFrame->setEnabled(enabled);
}

bool EditorPropertyWidget::isMaskItemVisible() const
{
    return m_area && m_area->maskItem()->isVisible();
}

bool EditorPropertyWidget::hasMask() const
{
    return isMaskItemVisible() && m_area->maskItem()->hasMask();
}

// Split view and mask editing exclude each other: the toggle is switched off before it is
// disabled, and it stays off when it becomes available again.
void EditorPropertyWidget::_onMaskStateChanged(bool activated)
{
    if (m_splitToggle) {
        if (activated)
            m_splitToggle->setChecked(false);
        m_splitToggle->setEnabled(!activated);
    }
    maskStateChanged(activated);
    // The short delay gives the layout time to take in the mask controls; before that the scroll
    // bar's maximum would still be the old one.
    if (activated)
        QTimer::singleShot(100, this, &EditorPropertyWidget::_onScrollToBottomRequested);
}

void EditorPropertyWidget::_onScrollToBottomRequested()
{
    m_scrollArea->verticalScrollBar()->setValue(m_scrollArea->verticalScrollBar()->maximum());
}

// ---- waiting and compare slots ----

void EditorPropertyWidget::showWaiting(bool useProgress, int delay)
{
    if (m_area)
        m_area->showWaiting(useProgress, delay);
}

void EditorPropertyWidget::showWaiting(bool useProgress)
{
    showWaiting(useProgress, 500);
}

void EditorPropertyWidget::showWaiting()
{
    showWaiting(true, 500);
}

void EditorPropertyWidget::hideWaiting()
{
    if (m_area)
        m_area->hideWaiting();
}

void EditorPropertyWidget::setWaiting(bool waiting)
{
    if (waiting)
        showWaiting(false, 500);
    else
        hideWaiting();
}

void EditorPropertyWidget::setWaitingProgress(int progress)
{
    if (m_area)
        m_area->setWaitingProgress(progress);
}

void EditorPropertyWidget::setWaitingCancelable(bool cancelable)
{
    if (m_area)
        m_area->setWaitingCancelable(cancelable);
}

void EditorPropertyWidget::showCompareLabel()
{
    if (m_area)
        m_area->showCompareLabel(false);
}

void EditorPropertyWidget::hideCompareLabel()
{
    if (m_area)
        m_area->hideCompareLabel();
}

// Only passes the request to the processor; m_busy and m_applying are left as they are.
void EditorPropertyWidget::cancelProcessing()
{
    m_processor->cancel();
}

// Blocks in the menu's own event loop until a choice is made. A dismissed menu makes exec() return
// null, so the chosen callback must accept a null action.
void EditorPropertyWidget::execPresetsMenu(const std::function<QList<QAction*>(QObject*)>& actions,
                                           const std::function<void(const QAction*)>& chosen)
{
    CoIconButton* button = presetsButton();
    if (!button)
        return;
    clearHoverState(button);
    auto* menu = new QMenu(this);
    menu->addActions(actions(menu));
    // Centres the menu under the button: for a button 40 wide and a menu 160 wide, x is (40 - 160)
    // / 2 = -60, counted from the button's left edge.
    const QPoint at((button->width() - menu->sizeHint().width()) / 2, button->height());
    chosen(menu->exec(button->mapToGlobal(at)));
    // Actions created with the menu as parent die with it, so it is released only after the
    // callback has read the chosen one.
    menu->deleteLater();
}

bool EditorPropertyWidget::isStandalone() const
{
    return !m_area;
}

EditorArea* EditorPropertyWidget::editorArea() const
{
    return m_area;
}
