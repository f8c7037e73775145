#include "editor/film/EditorFilm3dlutWidget.h"

#include "common/shell/AppLog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/film/EditorFilm3dlutItemDelegate.h"
#include "editor/film/FilmResourceListing.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/pagebase/HistogramFrame.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>

EditorFilm3dlutWidget::EditorFilm3dlutWidget(QWidget* parent)
    : EditorFilmListPage(parent, new EditorFilm3dlutItemDelegate, QSize(100, 100), true)
{
    QVBoxLayout* layout = pageLayout();

    auto* grid = new QGridLayout;
    grid->setContentsMargins(gridMargins());
    m_histogramFrame = new HistogramFrame(this);
    if (m_histogramFrame->minimizeButton())
        m_histogramFrame->minimizeButton()->hide();
    m_histogramFrame->setChannelSelectorVisible(true);
    m_histogramFrame->setVisible(isTestingMode());
    grid->addWidget(m_histogramFrame, 0, 0, Qt::AlignHCenter);
    m_strength = new CoSliderBox(false, this);
    m_strength->setRange(50, 75, 100);
    m_strength->setLabel(tr("amount"));
    m_strength->setValue(100);
    grid->addWidget(m_strength, 1, 0);
    layout->addLayout(grid);


    connect(m_strength, &CoSliderBox::valueChanged, this, &EditorFilm3dlutWidget::onSliderChanged);
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorFilm3dlutWidget::onFileSelected);
}

EditorFilm3dlutWidget::~EditorFilm3dlutWidget()
{
    // The histograms are in use until the run in flight has returned.
    stopRuns();
    qDeleteAll(m_looks);
    m_looks.clear();
}

QString EditorFilm3dlutWidget::filterTitle() const
{
    return tr("filter/looks");
}

ActionProperty EditorFilm3dlutWidget::actionProperty(bool force)
{
    if (m_list->currentFilePath().isEmpty() && !force)
        return ActionProperty();
    return buildProperty(QStringLiteral("3dlut"), m_list->currentIndex(), false);
}

bool EditorFilm3dlutWidget::acceptsProperty(const ActionProperty& property) const
{
    return property.value(QStringLiteral("mode")).toString() == QLatin1String("3dlut");
}

void EditorFilm3dlutWidget::reset()
{
    blockChildSignals(this, true);
    m_strength->setValue(100);
    blockChildSignals(this, false);
    if (isDataLoaded()) {
        record(StrengthChanged);
        requestTask();
    }
}

void EditorFilm3dlutWidget::loadData()
{
    qDeleteAll(m_looks);
    m_looks.clear();
    auto* none = new FilmCurveItem;
    none->title = tr("none");
    none->color = groupColor(0);
    m_looks.append(none);

    const FilmResourceListing listing(QStringLiteral(":/res/3dlut"), {QStringLiteral("*.3dl")}, false);
    // The colour advances per group of files, not per category.
    int group = 1;
    for (const ResourceCategory& category : listing.categories()) {
        for (const QString& prefix : category.prefixes) {
            const QList<CoImageListItem> files = listing.items(prefix);
            if (files.isEmpty())
                continue;
            for (const CoImageListItem& file : files) {
                auto* look = new FilmCurveItem;
                look->group = prefix;
                look->name = file.name;
                look->title = file.title;
                look->path = file.filePath;
                look->color = groupColor(group);
                m_looks.append(look);
            }
            ++group;
        }
    }
}

void EditorFilm3dlutWidget::onDataLoaded()
{
    CoImageListCategory category;
    for (FilmCurveItem* look : qAsConst(m_looks)) {
        CoImageListItem item;
        item.name = look->name;
        item.title = look->title;
        item.filePath = look->path;
        item.color = look->color;
        item.data = QVariant::fromValue(static_cast<void*>(look));
        category.items.append(item);
    }
    m_list->setItems({category});
}

void EditorFilm3dlutWidget::enter(ActionProperty actionProperty, bool resetSelection)
{
    EditorFilmWidget::enter(actionProperty, resetSelection);
    blockChildSignals(this, true);
    if (resetSelection)
        m_list->setCurrentFilePath(QString());
    if (!actionProperty.parameters().isEmpty()) {
        m_list->setCurrentFilePath(actionProperty.value(QStringLiteral("path")).toString());
        if (actionProperty.contains(QStringLiteral("strength"))) {
            // Bounded as a double first: a macro file may hold any number here.
            const double value = actionProperty.value(QStringLiteral("strength")).toDouble() * 100;
            m_strength->setValue(value >= 100 ? 100 : value >= 50 ? int(value) : 50);
        }
    }
    m_selectedIndex = std::max(0, m_list->currentIndex());
    blockChildSignals(this, false);
    // Entering always renders the thumbnails again: the photo may have changed.
    record(StrengthChanged);
    requestTask();
}

void EditorFilm3dlutWidget::compareImage(bool comparing)
{
    m_histogramFrame->setShowOriginal(comparing);
}

void EditorFilm3dlutWidget::record(int change)
{
    m_runFlags.mark(change, isBusy());
}

void EditorFilm3dlutWidget::onSliderChanged()
{
    record(StrengthChanged);
    requestTask();
}

void EditorFilm3dlutWidget::onFileSelected(QString filePath, bool doubleClick)
{
    if (doubleClick) {
        emit accepted();
        return;
    }
    m_selectedIndex = std::max(0, m_list->indexOf(filePath));
    record(SelectionChanged);
    requestTask();
}

ActionProperty EditorFilm3dlutWidget::buildProperty(const QString& runName, int index, bool histograms)
{
    const FilmCurveItem* look = index >= 0 && index < m_looks.size() ? m_looks.at(index) : nullptr;
    const QString title = look ? look->title : tr("none");
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), QStringLiteral("3dlut"));
    parameters.insert(QStringLiteral("title"), title);
    parameters.insert(QStringLiteral("strength"), m_strength->intValue() / 100.0);
    parameters.insert(QStringLiteral("path"), look ? look->path : QString());
    if (histograms) {
        parameters.insert(QStringLiteral("histogram"), QVariant::fromValue(static_cast<void*>(&m_resultHistogram)));
        if (!m_sourceHistogramShown)
            parameters.insert(QStringLiteral("histogramOriginal"),
                              QVariant::fromValue(static_cast<void*>(&m_sourceHistogram)));
    }
    ActionProperty property(runName, parameters);
    property.stamp();
    property.setText(filterTitle() + QStringLiteral(" > ") + title);
    return property;
}

void EditorFilm3dlutWidget::startThumbnail(int index)
{
    m_thumbnailIndex = index;
    submit(m_worker, thumbnailImage(), buildProperty(QStringLiteral("Thumbnail"), index, false));
}

void EditorFilm3dlutWidget::startPreview()
{
    m_thumbnailIndex = -1;
    submit(m_worker, sourceImage(), buildProperty(QStringLiteral("3dlut"), m_selectedIndex, true));
}

void EditorFilm3dlutWidget::runTask()
{
    if (m_runFlags.has(StrengthChanged) && !m_looks.isEmpty())
        startThumbnail(0);
    else
        startPreview();
}

void EditorFilm3dlutWidget::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult)
    if (actionProperty.name() == QLatin1String("Thumbnail")) {
        if (!isLeavePending()) {
            if (m_thumbnailIndex >= 0 && m_thumbnailIndex < m_looks.size()) {
                m_looks[m_thumbnailIndex]->thumbnail = image;
                m_list->updateItem(m_thumbnailIndex);
            }
            ++m_thumbnailIndex;
            if (m_thumbnailIndex > 0 && m_thumbnailIndex < m_looks.size())
                startThumbnail(m_thumbnailIndex);
            else
                startPreview();
            return;
        }
    } else {
        emitPreviewImage(image, actionProperty.value(QStringLiteral("title")).toString());
        if (!m_sourceHistogramShown)
            m_histogramFrame->setHistogram(m_sourceHistogram, true);
        m_histogramFrame->setHistogram(m_resultHistogram, false);
        m_sourceHistogramShown = true;
    }
    m_thumbnailIndex = -1;
    m_runFlags.runFinished();
    finishTask();
}
