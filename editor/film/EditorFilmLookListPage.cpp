/*
 * Renders the photo through each look of a list to fill the thumbnails, then renders the selected
 * look as the preview with its histograms. Slots mark what is due in m_runFlags and request a
 * task; runTask picks the first run, and onProcessFinished starts the next one until the preview
 * is done. m_thumbnailIndex tells which entry the run under way belongs to. The entries and
 * histograms are handed on as bare pointers into this page, so they must outlive the runs that use
 * them.
 */
#include "editor/film/EditorFilmLookListPage.h"

#include "common/shell/AppLog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/pagebase/HistogramFrame.h"
#include "editor/pagebase/WidgetChildUtil.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The variant holds the bare address as void*: it owns nothing, and whoever reads it must cast
// back to the exact type that was put in.
QVariant voidPointer(void* pointer)
{
    return QVariant::fromValue(pointer);
}

} // namespace

EditorFilmLookListPage::EditorFilmLookListPage(QWidget* parent, CoImageListItemDelegate* delegate,
                                               int strengthMiddle, int strengthMost)
    : EditorFilmListPage(parent, delegate, QSize(100, 100), true)
    , m_strengthMost(strengthMost)
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(gridMargins());
    m_histogramFrame = new HistogramFrame(this);
    if (m_histogramFrame->minimizeButton())
        m_histogramFrame->minimizeButton()->hide();
    m_histogramFrame->setChannelSelectorVisible(true);
    m_histogramFrame->setVisible(isTestingMode());
    grid->addWidget(m_histogramFrame, 0, 0, Qt::AlignHCenter);
    m_strength = new CoSliderBox(false, this);
    // The lower end of 50 is repeated as the lower bound in enter; keep the two equal.
    m_strength->setRange(50, strengthMiddle, strengthMost);
    m_strength->setLabel(tr("amount"));
    m_strength->setValue(100);
    grid->addWidget(m_strength, 1, 0);
    pageLayout()->addLayout(grid);

    connect(m_strength, &CoSliderBox::valueChanged, this, &EditorFilmLookListPage::onSliderChanged);
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorFilmLookListPage::onFileSelected);
}

EditorFilmLookListPage::~EditorFilmLookListPage()
{
    // The histograms are in use until the run in flight has returned.
    stopRuns();
    clearEntries();
}

// The list items made in onDataLoaded hold pointers to these entries, so the list must be filled
// again before their data is used.
void EditorFilmLookListPage::clearEntries()
{
    qDeleteAll(m_entries);
    m_entries.clear();
}

ActionProperty EditorFilmLookListPage::actionProperty(bool force)
{
    if (m_list->currentFilePath().isEmpty() && !force)
        return ActionProperty();
    // Takes the list's selection rather than m_currentIndex and leaves the histograms out, so that
    // no addresses of this page end up in an action that is kept.
    return buildProperty(taskName(), m_list->currentIndex(), false);
}

bool EditorFilmLookListPage::acceptsProperty(const ActionProperty& property) const
{
    return property.value(QStringLiteral("mode")).toString() == modeName();
}

// Resets the amount and keeps the selected look. As the slider's signal is blocked, the thumbnails
// are marked here by hand; before the data is loaded there is nothing to render.
void EditorFilmLookListPage::reset()
{
    blockChildSignals(this, true);
    m_strength->setValue(100);
    blockChildSignals(this, false);
    if (isDataLoaded()) {
        mark(RunThumbnails);
        requestTask();
    }
}

void EditorFilmLookListPage::onDataLoaded()
{
    CoImageListCategory category;
    for (FilmCurveItem* entry : qAsConst(m_entries)) {
        CoImageListItem item;
        item.name = entry->name;
        item.title = entry->title;
        item.filePath = entry->path;
        item.color = entry->color;
        item.data = voidPointer(entry);
        category.items.append(item);
    }
    // A single category in the order of m_entries, so a list index is also an entry index;
    // onProcessFinished and onFileSelected rely on that.
    m_list->setItems({category});
}

void EditorFilmLookListPage::enter(ActionProperty actionProperty, bool resetSelection)
{
    EditorFilmWidget::enter(actionProperty, resetSelection);
    blockChildSignals(this, true);
    if (resetSelection)
        m_list->setCurrentFilePath(QString());
    if (!actionProperty.parameters().isEmpty()) {
        m_list->setCurrentFilePath(storedSelection(actionProperty.value(QStringLiteral("path")).toString()));
        // An action without a strength leaves the slider as it stands.
        if (actionProperty.contains(QStringLiteral("strength"))) {
            // Bounded as a double first: a macro file may hold any number here.
            const double value = actionProperty.value(QStringLiteral("strength")).toDouble() * 100;
            // The action stores a fraction, the slider shows percent. With a most of 150, 1.2
            // gives 120, 0.2 gives 20 and is raised to 50, and 1e12 gives 150 without a cast that
            // int could not hold. A NaN fails both comparisons and ends at 50.
            m_strength->setValue(value >= m_strengthMost ? m_strengthMost : value >= 50 ? int(value) : 50);
        }
    }
    // A negative index, as with no selection, becomes 0, so the preview then uses the first entry.
    m_currentIndex = std::max(0, m_list->currentIndex());
    blockChildSignals(this, false);
    // Entering always renders the thumbnails again: the photo may have changed.
    mark(RunThumbnails);
    requestTask();
}

void EditorFilmLookListPage::compareImage(bool comparing)
{
    m_histogramFrame->setShowOriginal(comparing);
}

void EditorFilmLookListPage::mark(int bits)
{
    // Passes on whether a run is under way at the moment of marking, so all marks should go
    // through here.
    m_runFlags.mark(bits, isBusy());
}

void EditorFilmLookListPage::onSliderChanged()
{
    mark(RunThumbnails);
    requestTask();
}

void EditorFilmLookListPage::onFileSelected(QString filePath, bool doubleClick)
{
    if (doubleClick) {
        emit accepted();
        return;
    }
    m_currentIndex = std::max(0, m_list->indexOf(filePath));
    // The thumbnails do not depend on the selection, so the preview alone is due.
    mark(RunPreview);
    requestTask();
}

// An index outside the entries is allowed and gives the title "none" with an empty path. The
// strength goes out as a fraction, 120 as 1.2, which enter multiplies by 100 again. With
// histograms set, the run receives the addresses of the page's own counts to fill.
ActionProperty EditorFilmLookListPage::buildProperty(const QString& runName, int index, bool histograms)
{
    const FilmCurveItem* entry = index >= 0 && index < m_entries.size() ? m_entries.at(index) : nullptr;
    const QString title = entry ? entry->title : tr("none");
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), modeName());
    parameters.insert(QStringLiteral("title"), title);
    parameters.insert(QStringLiteral("strength"), m_strength->intValue() / 100.0);
    parameters.insert(QStringLiteral("path"), entry ? entry->path : QString());
    if (histograms) {
        parameters.insert(QStringLiteral("histogram"), voidPointer(&m_resultHistogram));
        if (!m_sourceHistogramShown)
            parameters.insert(QStringLiteral("histogramOriginal"), voidPointer(&m_sourceHistogram));
    }
    ActionProperty property(runName, parameters);
    property.stamp();
    property.setText(filterTitle() + QStringLiteral(" > ") + title);
    return property;
}

void EditorFilmLookListPage::startThumbnail(int index)
{
    // Set before the submit, because onProcessFinished uses it to find the entry that the finished
    // picture belongs to.
    m_thumbnailIndex = index;
    submit(m_worker, thumbnailImage(), buildProperty(QStringLiteral("Thumbnail"), index, false));
}

void EditorFilmLookListPage::startPreview()
{
    m_thumbnailIndex = -1;
    // No run of this page is under way, so nothing else reads or writes the counts now.
    m_resultHistogram.clear();
    if (!m_sourceHistogramShown)
        m_sourceHistogram.clear();
    submit(m_worker, sourceImage(), buildProperty(taskName(), m_currentIndex, true));
}

void EditorFilmLookListPage::runTask()
{
    // Thumbnails go first and one at a time, and the preview follows from onProcessFinished.
    // Without entries there is no thumbnail to start the chain, so the preview starts directly.
    if (m_runFlags.has(RunThumbnails) && !m_entries.isEmpty())
        startThumbnail(0);
    else
        startPreview();
}

// Tells the runs apart by name, so a subclass must not return "Thumbnail" from taskName. With
// three entries the calls finish 0, 1 and 2, the index reaches 3, and the preview starts; its
// result then ends the task.
void EditorFilmLookListPage::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult)
    if (actionProperty.name() != QLatin1String("Thumbnail")) {
        emitPreviewImage(image, actionProperty.value(QStringLiteral("title")).toString());
        if (!m_sourceHistogramShown)
            m_histogramFrame->setHistogram(m_sourceHistogram, true);
        m_histogramFrame->setHistogram(m_resultHistogram, false);
        m_sourceHistogramShown = true;
    } else if (!isLeavePending()) {
        if (m_thumbnailIndex >= 0 && m_thumbnailIndex < m_entries.size()) {
            m_entries[m_thumbnailIndex]->thumbnail = image;
            m_list->updateItem(m_thumbnailIndex);
        }
        ++m_thumbnailIndex;
        if (m_thumbnailIndex > 0 && m_thumbnailIndex < m_entries.size())
            startThumbnail(m_thumbnailIndex);
        else
            startPreview();
        // The chain goes on, so the flags and the task stay open until the preview has returned.
        return;
    }
    // Reached after the preview, or after a thumbnail when a leave is pending. In that case the
    // picture is dropped and no further run starts, so the page can be left without rendering the
    // rest.
    m_thumbnailIndex = -1;
    m_runFlags.runFinished();
    finishTask();
}
