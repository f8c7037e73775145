/*
 * Keeps the file list, the naming and the buttons of the rename dialog in step, and turns the list
 * into a run. A changed naming goes to the model, which works out the new names, and
 * updateButtons() follows. When modal, "convert" closes the dialog and leaves an unstarted
 * BatchProcessor for the caller; otherwise the run starts here and its signals mark rows as
 * renamed or restored. Marked rows leave the list only when a processor is destroyed, because
 * until then a restore can still clear the mark.
 */
#include "tools/batch/BatchRenameDialog.h"

#include "common/shell/WritableLocations.h"
#include "image/save/SaveConfig.h"
#include "image/save/SaveNameWidget.h"
#include "tools/batch/BatchDropFileList.h"
#include "tools/batch/BatchProcessor.h"
#include "tools/batch/BatchRenameListModel.h"
#include "tools/batch/BatchRenameWorker.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

BatchRenameDialog::BatchRenameDialog(const QString& settingsKey, QWidget* parent)
    : CoDialog(parent), m_settingsKey(settingsKey)
{
    setWindowTitle(tr("cmd/rename"));
    m_model = new BatchRenameListModel(this);
    m_list = BatchDropFileList::createView(m_model, this);
    // The view must already have its model here: setModel() gives a view a new selection model,
    // and a connection made to the earlier one would no longer report anything.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BatchRenameDialog::onSelectionChanged);

    m_name = new SaveNameWidget(this);
    auto* namePanel = new QWidget(this);
    auto* nameLayout = new QVBoxLayout(namePanel);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->addWidget(m_name);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(m_list);
    left->addWidget(namePanel);

    auto button = [this](const char* key, const char* name) {
        auto* b = new QPushButton(tr(key), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    m_add = button("add", "add");
    m_remove = button("remove", "remove");
    m_removeAll = button("removeall", "removeall");
    m_convert = button("convert", "convert");
    m_convert->setDefault(true);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_add);
    right->addWidget(m_remove);
    right->addWidget(m_removeAll);
    right->addSpacing(32);
    right->addWidget(m_convert);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    // Not put into a layout: eventFilter() centres it over the list on each resize of the list.
    m_dropHint = BatchDropFileList::createDropHint(tr("dropfileshere"), this);

    for (QPushButton* b : {m_add, m_remove, m_removeAll})
        connect(b, &QPushButton::clicked, this, &BatchRenameDialog::onButtonClicked);
    connect(m_convert, &QPushButton::clicked, this, &BatchRenameDialog::onAccepted);
    connect(m_name, &SaveNameWidget::configChanged, this, &BatchRenameDialog::onConfigChanged);
    connect(this, &QDialog::finished, this, &BatchRenameDialog::onFinished);

    // A rename always changes the name.
    m_name->setOriginalAllowed(false);
    m_name->loadConfig(m_settingsKey, QStringLiteral("rename_"), QStringLiteral("_rename"));
    // Passed on explicitly, so the model has the loaded naming whether or not loadConfig() emitted
    // configChanged.
    m_model->setSaveNameConfig(m_name->config());
    updateButtons();
    resize(sizeHint());
}

// Tries the naming on a sample file with both times 0. A naming that changes nothing is refused
// first; one that does but yields an empty string for "name.jpg" is refused as well.
bool BatchRenameDialog::isValidNaming(const SaveNameConfig& config)
{
    if (!config.changesName())
        return false;
    // A stored part that could lead out of the folder gives no name at all.
    return !config.fileName(QStringLiteral("name.jpg"), QString(), 0, 0).isEmpty();
}

// Hides QDialog::exec(): the list is filled before the modal loop starts, and the first row
// becomes current if there is one. The range of inserted rows is not needed, hence the two null
// pointers.
int BatchRenameDialog::exec(const QStringList& files)
{
    m_model->insertFiles(files, -1, nullptr, nullptr);
    if (m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0, 0));
    updateButtons();
    return QDialog::exec();
}

void BatchRenameDialog::addFiles(const QStringList& files)
{
    int first = -1, last = -1;
    // Zero means that each path was empty or already listed. first and last are then -1 and no
    // valid range, so the present selection stays.
    if (m_model->insertFiles(files, -1, &first, &last) > 0)
        selectRows(first, last);
    else
        updateButtons();
}

QList<QPair<QString, QString>> BatchRenameDialog::renamePairs() const
{
    return m_model->renamePairs();
}

void BatchRenameDialog::updateButtons()
{
    const bool any = m_model->rowCount() > 0;
    m_convert->setEnabled(any && isValidNaming(m_name->config()));
    m_remove->setEnabled(any && m_list->selectionModel()->hasSelection());
    m_removeAll->setEnabled(any);
    m_dropHint->setVisible(!any);
    m_add->setEnabled(true);
}

// Selects first to last, both included; both must be valid rows. The old selection is cleared
// first because the Select flag only adds to it.
void BatchRenameDialog::selectRows(int first, int last)
{
    QItemSelectionModel* selection = m_list->selectionModel();
    selection->clearSelection();
    selection->select(QItemSelection(m_model->index(first, 0), m_model->index(last, 0)),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current index without touching the selection. Setting it through the view
    // could shrink the selection to this one row.
    selection->setCurrentIndex(m_model->index(first, 0), QItemSelectionModel::NoUpdate);
    m_list->scrollTo(m_model->index(first, 0));
    m_list->viewport()->update();
    updateButtons();
}

void BatchRenameDialog::onSelectionChanged()
{
    updateButtons();
}

void BatchRenameDialog::onConfigChanged()
{
    m_model->setSaveNameConfig(m_name->config());
    // The model recomputes the new names without emitting dataChanged, so the repaint has to be
    // asked for here.
    m_list->viewport()->update();
    updateButtons();
}

void BatchRenameDialog::onButtonClicked()
{
    // sender() is set only while a signal is being delivered. Called directly, this slot would
    // match no button and do nothing.
    QObject* button = sender();
    if (button == m_add) {
        const QStringList files = QFileDialog::getOpenFileNames(this, QString(), homePath(), QString());
        // A cancelled file dialog returns an empty list, which adds nothing.
        addFiles(files);
    } else if (button == m_remove) {
        // Row numbers are copied first, since removals change the selection being read. They go
        // from highest to lowest: with rows 1 and 3 selected, removing 3 leaves 1 in place, while
        // removing 1 first would turn 3 into 2.
        QList<int> rows;
        for (const QModelIndex& index : m_list->selectionModel()->selectedRows(0))
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        for (int i = rows.size() - 1; i >= 0; --i)
            m_model->removeRow(rows.at(i));
        updateButtons();
    } else if (button == m_removeAll) {
        m_model->clear();
        updateButtons();
    }
}

void BatchRenameDialog::onAccepted()
{
    if (!m_name->validate())
        return;
    QVariantMap map;
    map.insert(QStringLiteral("title"), tr("cmd/rename"));
    // A snapshot: later changes to the list or the naming do not alter what this run renames.
    const QList<QPair<QString, QString>> pairs = m_model->renamePairs();
    // QDialog::exec() makes the dialog modal while it runs, so a dialog opened through exec()
    // takes this branch.
    if (isModal()) {
        // Created without a parent so that it outlives this dialog; the caller gets it from
        // batchProcessor() and has to start it.
        m_processor = new BatchProcessor;
        m_processor->setupRename(new BatchRenameWorker, pairs, map, SaveOptionConfig());
        accept();
        return;
    }
    m_processor = new BatchProcessor(this);
    m_processor->setupRename(new BatchRenameWorker, pairs, map, SaveOptionConfig());
    // All connections are made before start(), so that signals emitted during that call arrive
    // too.
    connect(m_processor, &BatchProcessor::started, this, &BatchRenameDialog::onBatchStarted);
    connect(m_processor, &BatchProcessor::finished, this, &BatchRenameDialog::onBatchFinished);
    connect(m_processor, &QObject::destroyed, this, &BatchRenameDialog::onBatchDestroyed);
    connect(m_processor, &BatchProcessor::success, this, &BatchRenameDialog::onBatchSuccess);
    connect(m_processor, &BatchProcessor::error, this, &BatchRenameDialog::onBatchError);
    connect(m_processor, &BatchProcessor::restored, this, &BatchRenameDialog::onBatchRestored);
    m_processor->start();
}

void BatchRenameDialog::onFinished()
{
    // QDialog emits finished on rejection as well as acceptance, so the naming is stored even
    // after a cancel.
    m_name->config().save();
}

void BatchRenameDialog::onBatchStarted() {}

void BatchRenameDialog::onBatchFinished() {}

void BatchRenameDialog::onBatchError(QString, QString) {}

void BatchRenameDialog::onBatchSuccess(QString srcFilePath, QString)
{
    // The row is only marked here. Removing it now would leave a later restored() nothing to find.
    m_model->setRenamed(srcFilePath, true);
}

void BatchRenameDialog::onBatchRestored(QString srcFilePath, QString)
{
    m_model->setRenamed(srcFilePath, false);
}

void BatchRenameDialog::onBatchDestroyed()
{
    // Only the addresses are compared, as the sender is already being destroyed. If a later run
    // has replaced m_processor, the end of the earlier one leaves that pointer alone.
    if (sender() == m_processor)
        m_processor = nullptr;
    m_model->removeRenamed();
    updateButtons();
}

// The number column gets 26 pixels, the original name half of the rest, and the last column
// stretches over what remains. At a header width of 426 that is 26, 200 and 200.
void BatchRenameDialog::adjustColumns()
{
    QHeaderView* header = m_list->header();
    header->resizeSection(0, 26);
    header->resizeSection(1, (header->width() - 26) / 2);
    header->setStretchLastSection(true);
}

bool BatchRenameDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_list && watched != m_list->viewport())
        return CoDialog::eventFilter(watched, event);
    // Drag events of a scroll area arrive at its viewport, so the viewport is accepted here along
    // with the list. An event taken here goes no further.
    if (BatchDropFileList::takeDragEvent(event, [this](const QMimeData* data) {
            int first = -1, last = -1;
            if (m_model->insertMimeData(data, -1, &first, &last) > 0)
                selectRows(first, last);
        }))
        return true;
    switch (event->type()) {
    case QEvent::Show:
        if (watched == m_list)
            adjustColumns();
        break;
    case QEvent::Resize: {
        // The viewport has resize events of its own; only the list's count, so the layout work is
        // not done twice.
        if (watched != m_list)
            break;
        BatchDropFileList::centreHint(m_dropHint, m_list, this);
        adjustColumns();
        break;
    }
    default:
        break;
    }
    return CoDialog::eventFilter(watched, event);
}
