/*
 * Builds the context menu of an item view and carries out the chosen command on the selected rows.
 * With a selection the menu offers commands for those rows, without one it offers commands for the
 * whole list. A quick edit works as a chain: runCommand collects the rows, processNextRow hands
 * one to the filter processor, and onProcessFinished stores the picture and starts the next, until
 * finishRun ends it. The pending rows, the counters and m_running are shared by these steps, so a
 * second edit is refused while one runs.
 */
#include "editor/strip/HIconListContextMenuHelper.h"

#include "browser/strip/HIconListModel.h"
#include "browser/strip/HIconListView.h"
#include "browser/viewer/ClipboardServices.h"
#include "editor/workers/FilterColorWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterRotateWorker.h"
#include "editor/filter/FilterWorkerSet.h"

#include <QAbstractItemView>
#include <QAction>
#include <QColor>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>

namespace {

// Marks the built-in entries. An action that comes from addMenuItem without this property yields
// an empty command and is reported through customActionTriggered.
const char* const CmdProperty = "_cmd";

// A new edit has to be added here, in the table in showMenu and in processNextRow. If it were
// absent here, runCommand would start it without collecting its rows.
bool isQuickEdit(const QString& command)
{
    static const QStringList edits = {"rotate90", "rotate270", "grayscale", "sepia", "bandicoot",
                                      "bw", "negative", "brighten", "darken", "deepen"};
    return edits.contains(command);
}

} // namespace

// The helper becomes a child of the view and is deleted with it. A negative image role leaves out
// the entries that need pictures, such as duplicate, restore and the edits.
HIconListContextMenuHelper::HIconListContextMenuHelper(QAbstractItemView* view, int imageRole, int sourceRole,
                                                       bool filesOnly)
    : QObject(view)
    , m_view(view)
    , m_imageRole(imageRole)
    , m_sourceRole(sourceRole)
    , m_filesOnly(filesOnly)
{
    ActionProperty::registerMetaType();
    // Qt emits this signal only while the view's context menu policy is Qt::CustomContextMenu.
    // That policy is not set here, so the view has to bring it along.
    connect(m_view, &QWidget::customContextMenuRequested, this, &HIconListContextMenuHelper::onCustomContextMenuRequested);
    m_processor = new FilterProcessor(this);
    connect(m_processor, &FilterProcessor::progressChanged, this, &HIconListContextMenuHelper::onProgressChanged);
    connect(m_processor, &FilterProcessor::processFinished, this, &HIconListContextMenuHelper::onProcessFinished);

    // The names are the lookup keys that processNextRow puts into the action's property. The
    // number given to setColorType separates the tone workers, which otherwise have the same
    // class.
    m_workers = new FilterWorkerSet();
    m_workers->insert(QStringLiteral("Rotate"), new FilterRotateWorker());
    auto* color = new FilterColorWorker();
    color->setColorType(0);
    m_workers->insert(QStringLiteral("Color"), color);
    const QPair<QString, int> tones[3] = {{QStringLiteral("Brighten"), 4}, {QStringLiteral("Darken"), 5},
                                          {QStringLiteral("Deepen"), 6}};
    for (const auto& tone : tones) {
        auto* worker = new FilterColorWorker();
        worker->setColorType(tone.second);
        m_workers->insert(tone.first, worker);
    }
}

HIconListContextMenuHelper::~HIconListContextMenuHelper()
{
    // The set was created without a parent, so it is freed by hand, unlike the processor, which is
    // a child of this object.
    delete m_workers;
}

// Takes a QMenu or a QAction, with null standing for a separator. The items are not owned here and
// must still exist whenever the menu opens. They appear only in the menu for a selection.
void HIconListContextMenuHelper::addMenuItem(QObject* item, bool atFront)
{
    (atFront ? m_leadingItems : m_trailingItems).append(item);
}

void HIconListContextMenuHelper::addMenuSeparator(bool atFront)
{
    addMenuItem(nullptr, atFront);
}

void HIconListContextMenuHelper::setEmptyCellEnabled()
{
    m_emptyCellEnabled = true;
}

void HIconListContextMenuHelper::onCustomContextMenuRequested(QPoint point)
{
    if (m_view->indexAt(point).isValid()) {
        showMenu(point);
        return;
    }
    // A click on empty space clears the selection, so that showMenu builds the menu for the whole
    // list. The current index is kept as a persistent one, since rows can move while the menu is
    // open.
    const QPersistentModelIndex current = m_view->currentIndex();
    if (QItemSelectionModel* selection = m_view->selectionModel()) {
        selection->clearSelection();
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    // If nothing was chosen, the current index returns to its place. NoUpdate leaves the selection
    // as it is, so that remains cleared.
    if (!showMenu(point) && m_view->selectionModel())
        m_view->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

// Returns true when an entry was chosen and false when the menu was dismissed or could not be
// shown. The selection decides which menu appears, not the cell under the pointer.
bool HIconListContextMenuHelper::showMenu(QPoint point)
{
    QAbstractItemModel* model = m_view->model();
    if (!model)
        return false;
    const QModelIndexList selected = m_view->selectionModel() ? m_view->selectionModel()->selectedRows(0) : QModelIndexList();

    QMenu menu(m_view);
    auto addEntry = [&menu](const QString& command, const QString& text, bool enabled) {
        QAction* action = menu.addAction(text);
        action->setProperty(CmdProperty, command);
        action->setEnabled(enabled);
        return action;
    };
    // Neither addMenu nor addAction takes ownership of an existing item, so the caller's items
    // outlive this temporary menu. Objects of other types are passed over.
    auto addItems = [&menu](const QList<QObject*>& items) {
        for (QObject* item : items) {
            if (!item)
                menu.addSeparator();
            else if (auto* sub = qobject_cast<QMenu*>(item))
                menu.addMenu(sub);
            else if (auto* action = qobject_cast<QAction*>(item))
                menu.addAction(action);
        }
    };

    if (!selected.isEmpty()) {
        const bool images = m_imageRole >= 0;
        addItems(m_leadingItems);
        addEntry(QStringLiteral("remove"), tr("remove"), true);
        if (images)
            addEntry(QStringLiteral("duplicate"), tr("filecopy/duplicate"), true);
        addEntry(QStringLiteral("clipboard"), tr("clipboard/copytoclipboard"), selected.size() == 1);
        if (images) {
            menu.addSeparator();
            // A null picture under the image role means that a row is unedited, so one row with a
            // picture is enough to offer restore.
            bool edited = false;
            for (const QModelIndex& index : selected)
                edited = edited || !index.data(m_imageRole).value<QImage>().isNull();
            // Image entries wait while a quick edit runs: its rows and counters belong to it.
            const bool idle = !m_running;
            addEntry(QStringLiteral("restore"), tr("cmd/restore"), edited && idle);
            const QPair<const char*, const char*> edits[] = {
                {"rotate90", "rotate/right"}, {"rotate270", "rotate/left"}, {"grayscale", "filter/grayscale"},
                {"sepia", "filter/sepia"}, {"bandicoot", "filter/bandicoot"}, {"bw", "filter/bw"},
                {"negative", "filter/negative"}, {"brighten", "filter/brighten"}, {"darken", "filter/darken"},
                {"deepen", "filter/deepen"}};
            for (const auto& e : edits)
                addEntry(QString::fromLatin1(e.first), tr(e.second), idle);
        }
        addItems(m_trailingItems);
    } else {
        addEntry(QStringLiteral("removeall"), tr("removeall"), model->rowCount() > 0);
        addEntry(QStringLiteral("open"), tr("editor/openphotos") + QStringLiteral("..."), true);
        addEntry(QStringLiteral("paste"), tr("editor/openfromclipboard"), clipboardHasImage(m_filesOnly));
        if (m_emptyCellEnabled)
            addEntry(QStringLiteral("empty"), tr("editor/addemptycell"), true);
    }

    // exec() runs an event loop of its own, in which the view can be destroyed. A local guarded
    // pointer notices that, and nothing is carried out then.
    QPointer<QAbstractItemView> view(m_view);
    const QPoint global = m_view->viewport()->mapToGlobal(point);
    // The menu opens 4 pixels to the right of the click, while customActionTriggered gets the
    // unshifted position.
    QAction* chosen = menu.exec(global + QPoint(4, 0));
    if (!chosen || !view)
        return false;
    const QString command = chosen->property(CmdProperty).toString();
    // Opening, pasting and adding an empty cell are left to the listeners of menuRequested;
    // removing all files is done here, and only if the view is a HIconListView.
    if (selected.isEmpty()) {
        if (command == QLatin1String("removeall")) {
            if (auto* strip = qobject_cast<HIconListView*>(m_view))
                strip->removeAllFiles();
        } else if (!command.isEmpty()) {
            emit menuRequested(command);
        } else {
            emit customActionTriggered(chosen, global);
        }
        return true;
    }
    runCommand(command, chosen, global);
    return true;
}

void HIconListContextMenuHelper::runCommand(const QString& command, QAction* chosen, const QPoint& global)
{
    // Holds the cells of all selected columns, which is why the loop below keeps column 0 alone.
    // Otherwise a row could be edited and counted more than once.
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    const bool edits = command == QLatin1String("restore") || isQuickEdit(command);
    if (edits && m_running)
        return; // refused: the running edit keeps its rows and counters
    if (edits || command.isEmpty() || command == QLatin1String("remove") || command == QLatin1String("duplicate")
        || command == QLatin1String("clipboard")) {
        // While an edit runs, its rows and counters stay untouched even if another command, such
        // as remove, is carried out. The persistent indexes follow rows that move and turn invalid
        // for rows that are removed.
        if (!m_running) {
            m_pendingRows.clear();
            for (const QModelIndex& index : selected) {
                if (index.column() == 0)
                    m_pendingRows.append(QPersistentModelIndex(index));
            }
            m_total = m_pendingRows.size();
            m_done = 0;
        }
    }
    QAbstractItemModel* model = m_view->model();
    if (command == QLatin1String("remove")) {
        if (auto* strip = qobject_cast<HIconListView*>(m_view))
            strip->removeSelectedFiles();
    } else if (command == QLatin1String("duplicate")) {
        auto* strip = qobject_cast<HIconListModel*>(model);
        int first = -1;
        int last = -1;
        if (strip && strip->duplicateItems(selected, &first, &last) > 0 && first >= 0) {
            QItemSelectionModel* selection = m_view->selectionModel();
            selection->clearSelection();
            // Selects the copies in place of the originals. With first = 5 and last = 7 the rows 5
            // to 7 become selected and row 5 becomes current.
            selection->select(QItemSelection(model->index(first, 0), model->index(last, 0)),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
            selection->setCurrentIndex(model->index(first, 0), QItemSelectionModel::NoUpdate);
            m_view->scrollTo(model->index(first, 0));
        }
    } else if (command == QLatin1String("clipboard")) {
        if (selected.isEmpty())
            return;
        const QModelIndex index = selected.first();
        const QVariant payload = index.data(Qt::UserRole + 6);
        // The type of the value decides: text is treated as a file and a picture is copied as
        // such. With another type nothing happens.
        if (payload.type() == QVariant::String)
            copyFileToClipboard(m_view->window(), payload.toString());
        else if (payload.canConvert<QImage>() && payload.type() == QVariant::Image)
            copyImageToClipboard(m_view->window(), payload.value<QImage>(), index.data(Qt::UserRole + 2).toString(), QString());
    } else if (command == QLatin1String("restore")) {
        emit filterStarted();
        // Writing a null picture marks the row as unedited again. No worker is needed, so this
        // finishes at once and m_running is not set.
        for (const QModelIndex& index : selected)
            model->setData(index, QVariant::fromValue(QImage()), m_imageRole);
        m_pendingRows.clear();
        emit filterFinished();
    } else if (!command.isEmpty()) {
        // Set before the signal, so a slot that reacts to filterStarted already finds the edit
        // running.
        m_running = true;
        emit filterStarted();
        processNextRow(command);
    } else {
        emit customActionTriggered(chosen, global);
    }
}

void HIconListContextMenuHelper::finishRun()
{
    // The state is reset before the signal goes out, so a slot that starts another edit from
    // filterFinished is not refused.
    m_pendingRows.clear();
    m_currentRow = QPersistentModelIndex();
    m_running = false;
    emit filterFinished();
}

void HIconListContextMenuHelper::processNextRow(const QString& command)
{
    // Ends the chain after the last row. An edit that begins without rows also ends here, so
    // filterStarted is still followed by filterFinished.
    if (m_pendingRows.isEmpty()) {
        finishRun();
        return;
    }
    const QPersistentModelIndex index = m_pendingRows.takeFirst();
    ActionProperty property;
    if (command == QLatin1String("rotate90") || command == QLatin1String("rotate270")) {
        property.setName(QStringLiteral("Rotate"));
        property[QStringLiteral("mode")] = QStringLiteral("Rotate");
        property[QStringLiteral("angle")] = command == QLatin1String("rotate90") ? 90 : 270;
        property[QStringLiteral("keepOriginalSize")] = false;
        property[QStringLiteral("backgroundColor")] = QColor(Qt::transparent);
    } else if (command == QLatin1String("grayscale") || command == QLatin1String("sepia")
               || command == QLatin1String("bandicoot") || command == QLatin1String("negative")) {
        static const QMap<QString, QString> modes = {{"grayscale", "GrayScale"}, {"sepia", "Sepia"},
                                                     {"bandicoot", "Bandicoot"}, {"negative", "Negative"}};
        property.setName(QStringLiteral("Color"));
        property[QStringLiteral("mode")] = modes.value(command);
    } else if (command == QLatin1String("bw")) {
        property.setName(QStringLiteral("Color"));
        property[QStringLiteral("mode")] = QStringLiteral("BlackAndWhite");
        property[QStringLiteral("contrast")] = 80;
    } else if (command == QLatin1String("brighten") || command == QLatin1String("darken")
               || command == QLatin1String("deepen")) {
        // Capitalises the command to get the worker's key: brighten becomes B plus righten, which
        // is Brighten.
        const QString name = command.left(1).toUpper() + command.mid(1);
        FilterWorker* worker = m_workers->worker(name);
        if (worker)
            property = worker->presetProperty();
        // Set after the preset, because that assignment replaces the whole property. The worker is
        // looked up by this name further down.
        property.setName(name);
    } else {
        finishRun();
        return;
    }
    // The command travels through the processor and comes back with the result, where
    // onProcessFinished needs it to continue with the next row.
    property[QStringLiteral("_cmd")] = command;
    // A row removed in the meantime gives -1 and a null source. It is still handed over, so the
    // chain relies on processFinished being emitted for it as well.
    property[QStringLiteral("_row")] = index.isValid() ? index.row() : -1;
    m_currentRow = index;
    const QImage source = index.isValid() ? index.data(m_sourceRole).value<QImage>() : QImage();
    m_processor->process(m_workers->worker(property.name()), source, property, 0, 0, 100);
}

void HIconListContextMenuHelper::onProgressChanged(int value)
{
    if (!m_running || m_total <= 0)
        return;
    // Spreads the progress of one picture over the whole run: with 3 rows, 1 done and the second
    // at 50, the result is (50 + 100) / 3 = 50. The check above also rules out a division by zero.
    emit filterProgressChanged((value + m_done * 100) / m_total);
}

void HIconListContextMenuHelper::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    // A result that arrives when no run is active has no row to go to and must not start the chain
    // again.
    if (!m_running)
        return;
    const QString command = actionProperty.value(QStringLiteral("_cmd")).toString();
    // The result code is not examined: a worker that reports a failure still hands back the
    // picture it made. Only no picture at all leaves the cell as it was.
    Q_UNUSED(filterResult);
    if (m_currentRow.isValid() && !image.isNull())
        m_view->model()->setData(m_currentRow, QVariant::fromValue(image), m_imageRole);
    m_currentRow = QPersistentModelIndex();
    // Counted before the next row starts, so its progress begins at the right base, and counted
    // even if no picture was stored.
    ++m_done;
    processNextRow(command);
}
