#include "editor/film/EditorFilmCurveWidget.h"

#include "common/shell/AppLog.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/film/EditorFilmCurveItemDelegate.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/pagebase/HistogramFrame.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

FilmCurveItem* namedLook(const QString& name, const QString& title, const QString& path)
{
    auto* item = new FilmCurveItem;
    item->group = QStringLiteral("_main");
    item->name = name;
    item->title = title;
    item->path = path;
    return item;
}

QVariant voidPointer(void* pointer)
{
    return QVariant::fromValue(pointer);
}

} // namespace

EditorFilmCurveWidget::EditorFilmCurveWidget(bool duotone, QWidget* parent)
    : EditorFilmListPage(parent, new EditorFilmCurveItemDelegate, QSize(100, 100), true)
    , m_duotone(duotone)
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
    m_strength->setRange(50, 100, 150);
    m_strength->setLabel(tr("amount"));
    m_strength->setValue(100);
    grid->addWidget(m_strength, 1, 0);
    layout->addLayout(grid);


    connect(m_strength, &CoSliderBox::valueChanged, this, &EditorFilmCurveWidget::onSliderChanged);
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorFilmCurveWidget::onFileSelected);
}

EditorFilmCurveWidget::~EditorFilmCurveWidget()
{
    // The two histograms are in use until the run in flight has returned.
    stopRuns();
    qDeleteAll(m_entries);
    m_entries.clear();
}

QString EditorFilmCurveWidget::filterTitle() const
{
    return m_duotone ? tr("filter/duotone") : tr("filter/film");
}

ActionProperty EditorFilmCurveWidget::actionProperty(bool force)
{
    if (m_list->currentFilePath().isEmpty() && !force)
        return ActionProperty();
    return buildProperty(QStringLiteral("Film"), m_list->currentIndex(), false);
}

bool EditorFilmCurveWidget::acceptsProperty(const ActionProperty& property) const
{
    const QString mode = property.value(QStringLiteral("mode")).toString();
    return mode == (m_duotone ? QLatin1String("Duotone") : QLatin1String("Film"));
}

void EditorFilmCurveWidget::reset()
{
    blockChildSignals(this, true);
    m_strength->setValue(100);
    blockChildSignals(this, false);
    if (isDataLoaded()) {
        mark(RunThumbnails);
        requestTask();
    }
}

QList<FilmCurveItem*> EditorFilmCurveWidget::listCurveFolder(const QString& folder)
{
    QList<FilmCurveItem*> items;
    const QFileInfoList files =
        QDir(folder).entryInfoList(QStringList{QStringLiteral("*.acv")}, QDir::Files, QDir::NoSort);
    for (const QFileInfo& file : files) {
        auto* item = new FilmCurveItem;
        item->name = file.completeBaseName();
        const int i = item->name.indexOf(QLatin1Char('-'));
        if (i < 0) {
            item->group = item->name;
            item->title = item->name;
        } else if (i == 1) {
            item->group = item->name.left(1);
            item->title = item->name.left(1) + item->name.mid(2);
        } else {
            item->group = item->name.left(i);
            item->title = item->name.mid(i + 1);
        }
        item->path = file.filePath();
        items.append(item);
    }
    return items;
}

void EditorFilmCurveWidget::loadData()
{
    qDeleteAll(m_entries);
    m_entries.clear();
    auto* none = new FilmCurveItem;
    none->title = tr("none");
    m_entries.append(none);

    const QString basic = toResourceUrl(QStringLiteral(":/res/curves/basic/"));
    m_entries.append(namedLook(QStringLiteral("@Cinema"), tr("filter/filmcinema"), QStringLiteral("@Cinema")));
    const struct {
        const char* file;
        const char* key;
    } named[] = {{"crossprocess.acv", QT_TR_NOOP("filter/filmcrossprocess")},
                 {"velvia.acv", QT_TR_NOOP("filter/filmvelvia")},
                 {"provia.acv", QT_TR_NOOP("filter/filmprovia")},
                 {"portra.acv", QT_TR_NOOP("filter/filmportra")},
                 {"agfa.acv", QT_TR_NOOP("filter/filmagfa")},
                 {"Kinsfolk.acv", nullptr},
                 {"Primavera.acv", nullptr}};
    for (const auto& look : named) {
        const QString file = QString::fromLatin1(look.file);
        QString title = look.key ? tr(look.key) : file;
        if (!look.key && title.endsWith(QLatin1String(".acv"), Qt::CaseInsensitive))
            title.chop(4);
        m_entries.append(namedLook(file, title, basic + file));
    }

    for (const QString& folder : {QStringLiteral(":/res/curves/free"), QStringLiteral(":/res/curves/zud")}) {
        QList<FilmCurveItem*> listed = listCurveFolder(toResourceUrl(folder));
        std::stable_sort(listed.begin(), listed.end(),
                         [](const FilmCurveItem* a, const FilmCurveItem* b) { return a->name < b->name; });
        m_entries.append(listed);
    }

    QColor color = groupColor(0);
    QString group;
    int counter = 1;
    for (FilmCurveItem* entry : qAsConst(m_entries)) {
        if (entry->group != group) {
            group = entry->group;
            color = groupColor(counter);
            ++counter;
        }
        entry->color = color;
    }
}

void EditorFilmCurveWidget::onDataLoaded()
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
    m_list->setItems({category});
}

void EditorFilmCurveWidget::enter(ActionProperty actionProperty, bool resetSelection)
{
    EditorFilmWidget::enter(actionProperty, resetSelection);
    blockChildSignals(this, true);
    if (resetSelection)
        m_list->setCurrentFilePath(QString());
    if (!actionProperty.parameters().isEmpty()) {
        const QString path = actionProperty.value(QStringLiteral("path")).toString();
        const bool known = std::any_of(m_entries.cbegin(), m_entries.cend(),
                                       [&path](const FilmCurveItem* entry) { return entry->path == path; });
        m_list->setCurrentFilePath(known ? path : QString());
        if (actionProperty.contains(QStringLiteral("strength"))) {
            // Bounded as a double: a macro file may hold any number here.
            const double value = actionProperty.value(QStringLiteral("strength")).toDouble() * 100;
            m_strength->setValue(value >= 150 ? 150 : value >= 50 ? int(value) : 50);
        }
    }
    m_currentIndex = std::max(0, m_list->currentIndex());
    blockChildSignals(this, false);
    mark(RunThumbnails);
    requestTask();
}

void EditorFilmCurveWidget::leave()
{
    EditorFilmWidget::leave();
}

void EditorFilmCurveWidget::compareImage(bool comparing)
{
    m_histogramFrame->setShowOriginal(comparing);
}

void EditorFilmCurveWidget::mark(int bits)
{
    m_runFlags.mark(bits, isBusy());
}

void EditorFilmCurveWidget::onSliderChanged()
{
    mark(RunThumbnails);
    requestTask();
}

void EditorFilmCurveWidget::onFileSelected(QString filePath, bool doubleClick)
{
    if (doubleClick) {
        emit accepted();
        return;
    }
    m_currentIndex = std::max(0, m_list->indexOf(filePath));
    mark(RunPreview);
    requestTask();
}

ActionProperty EditorFilmCurveWidget::buildProperty(const QString& taskName, int index, bool histogramSlots)
{
    const FilmCurveItem* entry = index >= 0 && index < m_entries.size() ? m_entries.at(index) : nullptr;
    const QString title = entry ? entry->title : tr("none");
    const QString path = entry ? entry->path : QString();
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), m_duotone ? QStringLiteral("Duotone") : QStringLiteral("Film"));
    parameters.insert(QStringLiteral("title"), title);
    parameters.insert(QStringLiteral("strength"), m_strength->intValue() / 100.0);
    parameters.insert(QStringLiteral("path"), path);
    if (histogramSlots) {
        parameters.insert(QStringLiteral("histogram"), voidPointer(&m_resultHistogram));
        if (!m_sourceHistogramShown)
            parameters.insert(QStringLiteral("histogramOriginal"), voidPointer(&m_sourceHistogram));
    }
    ActionProperty property(taskName, parameters);
    property.stamp();
    property.setText(filterTitle() + QStringLiteral(" > ") + title);
    return property;
}

void EditorFilmCurveWidget::startThumbnail(int index)
{
    m_thumbnailIndex = index;
    submit(m_worker, thumbnailImage(), buildProperty(QStringLiteral("Thumbnail"), index, false));
}

void EditorFilmCurveWidget::startFilm()
{
    m_thumbnailIndex = -1;
    // No run of this page is under way, so nothing else reads or writes the counts now.
    m_resultHistogram.clear();
    if (!m_sourceHistogramShown)
        m_sourceHistogram.clear();
    submit(m_worker, sourceImage(), buildProperty(QStringLiteral("Film"), m_currentIndex, true));
}

void EditorFilmCurveWidget::runTask()
{
    if (m_runFlags.has(RunThumbnails) && !m_entries.isEmpty())
        startThumbnail(0);
    else
        startFilm();
}

void EditorFilmCurveWidget::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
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
            startFilm();
        return;
    }
    m_thumbnailIndex = -1;
    m_runFlags.runFinished();
    finishTask();
}
