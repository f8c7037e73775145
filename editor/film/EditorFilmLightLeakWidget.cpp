/*
 * Offers light leak pictures whose tiles are rendered from the photo itself, and previews the
 * selected one at full size. The thumbnails and the preview share one worker and run as a chain:
 * runTask() starts either the first thumbnail or the preview, and onProcessFinished() starts the
 * next step until the preview has been shown. m_selectedIndex is the entry to preview and
 * m_lastIndex the clicked one, which owns the flips and turns in m_pageTransform. Handlers mark
 * what has become stale before they ask for a run.
 */
#include "editor/film/EditorFilmLightLeakWidget.h"

#include "common/pickers/WheelEventEater.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/film/EditorFilmLightLeakItemDelegate.h"
#include "editor/film/FilmTransformCommands.h"
#include "editor/filter/StoredValue.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/render/LayerPicture.h"
#include "editor/pagebase/CompositionModeComboBox.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

EditorFilmLightLeakWidget::EditorFilmLightLeakWidget(QWidget* parent)
    : EditorFilmListPage(parent, new EditorFilmLightLeakItemDelegate, QSize(100, 100), true)
{
    QVBoxLayout* layout = pageLayout();

    auto* grid = new QGridLayout;
    grid->setContentsMargins(gridMargins());
    grid->setColumnStretch(1, 1);
    auto* commands = new QHBoxLayout;
    commands->setContentsMargins(0, 0, 0, 0);
    commands->addStretch(3);
    m_commandButtons = FilmTransformCommands::addButtons(commands, this);
    // The buttons share one slot, which tells them apart by their "_cmd" property.
    for (CoIconButton* button : qAsConst(m_commandButtons))
        connect(button, &CoIconButton::clicked, this, &EditorFilmLightLeakWidget::onCommandButtonClicked);
    commands->addStretch(3);
    grid->addLayout(commands, 0, 0, 1, 2);

    // The ranges and start values of the two sliders appear again in enter() and reset(), so they
    // have to be changed together.
    m_opacity = new CoSliderBox(false, this);
    m_opacity->setRange(20, 100);
    m_opacity->setValue(90);
    grid->addWidget(new QLabel(tr("amount"), this), 1, 0);
    grid->addWidget(m_opacity, 1, 1);
    m_scale = new CoSliderBox(false, this);
    m_scale->setRange(100, 200);
    m_scale->setValue(100);
    grid->addWidget(new QLabel(tr("scale"), this), 2, 0);
    grid->addWidget(m_scale, 2, 1);

    m_compositionLabel = new QLabel(tr("blendmode/blendmode.short"), this);
    m_compositionMode = new CompositionModeComboBox(this);
    // The mode goes into every property even where the box is hidden, so outside testing mode the
    // picture is blended with Screen. It is set before the signal is connected and so starts no
    // run.
    m_compositionMode->setCompositionMode(QPainter::CompositionMode_Screen);
    m_compositionMode->setTracking(true);
    m_compositionMode->setMaxVisibleItems(m_compositionMode->count());
    WheelEventEater::instance()->attachComboBox(m_compositionMode);
    grid->addWidget(m_compositionLabel, 3, 0);
    grid->addWidget(m_compositionMode, 3, 1);
    m_compositionLabel->setVisible(isTestingMode());
    m_compositionMode->setVisible(isTestingMode());
    layout->addLayout(grid);
    CoSliderBox::alignSpinBoxWidths({m_opacity, m_scale});


    connect(m_opacity, &CoSliderBox::valueChanged, this, &EditorFilmLightLeakWidget::onSliderChanged);
    connect(m_scale, &CoSliderBox::valueChanged, this, &EditorFilmLightLeakWidget::onSliderChanged);
    connect(m_compositionMode, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EditorFilmLightLeakWidget::onCompositionModeChanged);
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorFilmLightLeakWidget::onFileSelected);
}

EditorFilmLightLeakWidget::~EditorFilmLightLeakWidget()
{
    // The entries are in use until the run in flight has returned.
    stopRuns();
    qDeleteAll(m_entries);
    m_entries.clear();
}

QString EditorFilmLightLeakWidget::filterTitle() const
{
    return tr("filter/lightleaks") + QStringLiteral(" \u2474");
}

// Describes the clicked entry, not one that is merely previewed, and refers to the picture by its
// path instead of carrying the pixels. If forced without a selection it yields the title for
// "none" and an empty path.
ActionProperty EditorFilmLightLeakWidget::actionProperty(bool force)
{
    if (m_list->currentFilePath().isEmpty() && !force)
        return ActionProperty();
    return buildProperty(QStringLiteral("Film"), m_list->currentIndex(), true, false);
}

bool EditorFilmLightLeakWidget::acceptsProperty(const ActionProperty& property) const
{
    return property.value(QStringLiteral("mode")).toString() == QLatin1String("LightLeak");
}

void EditorFilmLightLeakWidget::reset()
{
    blockChildSignals(this, true);
    m_opacity->setValue(90);
    m_scale->setValue(100);
    m_pageTransform = QTransform();
    blockChildSignals(this, false);
    // Opacity and scale are part of the tiles too, so these are rendered again and not just the
    // preview.
    mark(RunThumbnails);
    requestTask();
}

// Derives the entry from the file name. "sun-flare-f" asks for "fill", loses its "-f", is named
// "sun-flare" and looks up its caption under "sunflare". "sun-flare" loses "-flare" and is both
// named and titled "sun". The caller takes over the new items.
QList<LightLeakItem*> EditorFilmLightLeakWidget::listLightLeakFolder(const QString& folder)
{
    QList<LightLeakItem*> items;
    const QFileInfoList files =
        QDir(folder).entryInfoList(QStringList{QStringLiteral("*.png")}, QDir::Files, QDir::NoSort);
    for (const QFileInfo& file : files) {
        auto* item = new LightLeakItem;
        QString base = file.completeBaseName();
        // A final hyphen part is always cut off; "-f" asks for the cover fit.
        const int j = base.lastIndexOf(QLatin1Char('-'));
        if (j >= 0) {
            if (base.mid(j) == QLatin1String("-f"))
                item->type = QStringLiteral("fill");
            base = base.left(j);
        }
        item->name = base;
        const int o = base.indexOf(QLatin1Char('-'));
        item->title = o < 0 ? base : base.left(o) + base.mid(o + 1);
        // The file's words are a key; the language table gives the caption a user reads.
        const QString caption = CoLanguage::lookup(QStringLiteral("lightleakpicture/") + item->title);
        // Without a caption in the table the joined words remain as the title.
        if (!caption.isEmpty())
            item->title = caption;
        item->path = file.filePath();
        items.append(item);
    }
    return items;
}

// Replaces the entries. The items in the list still point at the ones deleted here, so
// onDataLoaded() has to follow and hand over the new ones. Both folders are sorted together by
// name; for equal names the free one stays first.
void EditorFilmLightLeakWidget::loadData()
{
    qDeleteAll(m_entries);
    m_entries.clear();
    for (const QString& folder : {QStringLiteral(":/res/lightleaks/free"), QStringLiteral(":/res/lightleaks/zud")})
        m_entries.append(listLightLeakFolder(toResourceUrl(folder)));
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const LightLeakItem* a, const LightLeakItem* b) { return a->name < b->name; });
    auto* none = new LightLeakItem;
    none->title = tr("none");
    // Added after the sorting so that it stands at index 0, the index that enter() and
    // onFileSelected() fall back to.
    m_entries.prepend(none);
    for (LightLeakItem* entry : qAsConst(m_entries))
        entry->color = groupColor(entry == none ? 0 : 1);
}

// Passes the entries on in the order of m_entries and in a single category. The rest of the page
// uses a list index directly as an index into m_entries, so the two orders must not drift apart.
// The items hold plain pointers, and the page keeps ownership.
void EditorFilmLightLeakWidget::onDataLoaded()
{
    CoImageListCategory category;
    for (LightLeakItem* entry : qAsConst(m_entries)) {
        CoImageListItem item;
        item.name = entry->name;
        item.title = entry->title;
        item.filePath = entry->path;
        item.color = entry->color;
        item.data = QVariant::fromValue(static_cast<void*>(entry));
        category.items.append(item);
    }
    m_list->setItems({category});
}

void EditorFilmLightLeakWidget::enter(ActionProperty actionProperty, bool resetSelection)
{
    EditorFilmWidget::enter(actionProperty, resetSelection);
    blockChildSignals(this, true);
    if (resetSelection)
        m_list->setCurrentFilePath(QString());
    if (!actionProperty.parameters().isEmpty()) {
        const QString path = actionProperty.value(QStringLiteral("path")).toString();
        // A path that matches no entry clears the selection, and the index below then falls back
        // to 0.
        const bool known = std::any_of(m_entries.cbegin(), m_entries.cend(),
                                       [&path](const LightLeakItem* entry) { return entry->path == path; });
        m_list->setCurrentFilePath(known ? path : QString());
        m_pageTransform = FilmTransformCommands::stored(actionProperty.value(QStringLiteral("transform")));
        // A value missing from the stored layer leaves its slider where it was.
        if (actionProperty.contains(QStringLiteral("opacity")))
            m_opacity->setValue(StoredValue::rounded(actionProperty.value(QStringLiteral("opacity")), 20, 100));
        if (actionProperty.contains(QStringLiteral("scale")))
            m_scale->setValue(StoredValue::rounded(actionProperty.value(QStringLiteral("scale")), 100, 200));
    }
    // Clicked and previewed entry start out the same, so the first preview includes the stored
    // transform.
    m_lastIndex = m_selectedIndex = std::max(0, m_list->currentIndex());
    blockChildSignals(this, false);
    // The restored sliders, and perhaps the photo, differ from what the tiles were rendered with.
    mark(RunThumbnails);
    requestTask();
}

void EditorFilmLightLeakWidget::leave()
{
    EditorFilmWidget::leave();
}

// Handlers call this before requestTask(), so the flags know what to render again and whether a
// run was in flight when the change came.
void EditorFilmLightLeakWidget::mark(int bits)
{
    m_runFlags.mark(bits, isBusy());
}

void EditorFilmLightLeakWidget::onSliderChanged()
{
    mark(RunThumbnails);
    requestTask();
}

void EditorFilmLightLeakWidget::onCompositionModeChanged(int index)
{
    Q_UNUSED(index)
    mark(RunThumbnails);
    requestTask();
}

// A command that apply() does not accept changes nothing and starts no run. Only the preview is
// marked, because thumbnails are rendered without the transform.
void EditorFilmLightLeakWidget::onCommandButtonClicked()
{
    const QString command = sender() ? sender()->property("_cmd").toString() : QString();
    if (!FilmTransformCommands::apply(command, &m_pageTransform))
        return;
    mark(RunPreview);
    requestTask();
}

// The given path names the entry to preview, while the list's current index is the clicked one. If
// entry 2 is clicked and the path belongs to entry 5, entry 5 is previewed without the transform
// and entry 2 keeps its own. A path that is not found previews entry 0. A double click accepts the
// page before either index changes.
void EditorFilmLightLeakWidget::onFileSelected(QString filePath, bool doubleClick)
{
    if (doubleClick) {
        emit accepted();
        return;
    }
    m_selectedIndex = std::max(0, m_list->indexOf(filePath));
    // The flips and rotations belong to the clicked entry: another click drops them.
    const int current = m_list->currentIndex();
    if (current != m_lastIndex) {
        m_lastIndex = current;
        m_pageTransform = QTransform();
    }
    mark(RunPreview);
    requestTask();
}

// Describes the entry at an index for a thumbnail, a preview or the stored layer. The task name is
// what onProcessFinished() later uses to tell a thumbnail from a preview. An index outside the
// entries counts as no picture: a null image or an empty path, with the "stretch" type. Runs
// started here carry the image, while the stored layer carries only the path.
ActionProperty EditorFilmLightLeakWidget::buildProperty(const QString& taskName, int index, bool withTransform,
                                                        bool withImage)
{
    LightLeakItem* entry = index >= 0 && index < m_entries.size() ? m_entries.at(index) : nullptr;
    const QString title = entry ? entry->title : tr("none");
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), QStringLiteral("LightLeak"));
    parameters.insert(QStringLiteral("title"), title);
    parameters.insert(QStringLiteral("transform"), withTransform ? m_pageTransform : QTransform());
    if (withImage) {
        QImage picture;
        if (entry) {
            // The picture is read on first use and kept with its entry. The flag is set even if
            // the read gives a null image, so a file that fails is not read again for each run.
            if (!entry->imageLoaded) {
                // The worker's own guarded reader, so a preview shows what the stored layer gives.
                entry->image = readLayerPicture(entry->path);
                entry->imageLoaded = true;
            }
            picture = entry->image;
        }
        parameters.insert(QStringLiteral("image"), picture);
    } else {
        parameters.insert(QStringLiteral("path"), entry ? entry->path : QString());
    }
    parameters.insert(QStringLiteral("type"), entry ? entry->type : QStringLiteral("stretch"));
    parameters.insert(QStringLiteral("opacity"), m_opacity->value());
    parameters.insert(QStringLiteral("scale"), m_scale->value());
    parameters.insert(QStringLiteral("compositionMode"), m_compositionMode->compositionMode());
    ActionProperty property(taskName, parameters);
    property.stamp();
    property.setText(filterTitle() + QStringLiteral(" > ") + title);
    return property;
}

void EditorFilmLightLeakWidget::startThumbnail(int index)
{
    // onProcessFinished() stores the result under this index, so it has to match the run being
    // submitted.
    m_thumbnailIndex = index;
    submit(m_worker, thumbnailImage(), buildProperty(QStringLiteral("Thumbnail"), index, false, true));
}

void EditorFilmLightLeakWidget::startFilm()
{
    // No thumbnail is in flight from here on.
    m_thumbnailIndex = -1;
    // A hovered entry is previewed without the transform of the clicked one.
    submit(m_worker, sourceImage(),
           buildProperty(QStringLiteral("Film"), m_selectedIndex, m_selectedIndex == m_lastIndex, true));
}

// Thumbnails go first when they are stale. The preview is not lost by that, since the chain ends
// in startFilm(), which reads the selection and the sliders at that moment and so includes changes
// made in the meantime.
void EditorFilmLightLeakWidget::runTask()
{
    if (m_runFlags.has(RunThumbnails) && !m_entries.isEmpty())
        startThumbnail(0);
    else
        startFilm();
}

// Takes one result and decides what follows. With three entries the thumbnails 0, 1 and 2 are
// stored in turn, the index then reaches 3 and the preview is started. Only the preview's own
// result closes the task. If the page is about to be left, a thumbnail result is dropped and the
// chain stops there.
void EditorFilmLightLeakWidget::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult)
    if (actionProperty.name() != QLatin1String("Thumbnail")) {
        emitPreviewImage(image, actionProperty.value(QStringLiteral("title")).toString());
    } else if (!isLeavePending()) {
        // The entries can have been replaced while the run was under way, so the index is checked
        // again before it is used.
        if (m_thumbnailIndex >= 0 && m_thumbnailIndex < m_entries.size()) {
            m_entries[m_thumbnailIndex]->thumbnail = image;
            m_list->updateItem(m_thumbnailIndex);
        }
        ++m_thumbnailIndex;
        // An index of -1 has become 0 by now and fails the first test, so the chain goes on to the
        // preview and does not start over.
        if (m_thumbnailIndex > 0 && m_thumbnailIndex < m_entries.size())
            startThumbnail(m_thumbnailIndex);
        else
            startFilm();
        // The task stays open because another run has just been submitted; finishing it here would
        // end the chain early.
        return;
    }
    m_thumbnailIndex = -1;
    // The flags are settled before finishTask(), so that whatever it starts next sees their new
    // state.
    m_runFlags.runFinished();
    finishTask();
}
