/*
 * Collects photos and a way to cut them, shows the cut over the first selected photo, and prepares
 * a batch from both. A new selection goes through loadPreview(), which reads the photo, fits the
 * spin box limits to it and calls updateGrid(); tab and spin box changes go to updateGrid()
 * directly. Accepting asks for the save settings, expands the files into one job per tile and sets
 * up a BatchProcessor. The processor is not started here but left for the caller to fetch.
 */
#include "tools/batch/BatchSplitDialog.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/CoTabWidget.h"
#include "image/Image.h"
#include "image/save/SaveConfig.h"
#include "tools/batch/BatchDropFileList.h"
#include "tools/batch/BatchFilenameListModel.h"
#include "tools/batch/BatchProcessor.h"
#include "tools/batch/BatchSplitGridItem.h"
#include "tools/batch/BatchSplitPreviewFrame.h"
#include "tools/batch/BatchSplitSaveDialog.h"
#include "tools/batch/BatchSplitWorker.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// The range holds until a photo is loaded, when loadPreview() sets limits from its size. The lower
// limit of 1 keeps the values usable as divisors.
QSpinBox* spin(QWidget* parent, const QString& name, int value)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(1, 9999);
    box->setValue(value);
    return box;
}

// Divides and rounds up: 1001 by 2 is 500 with a remainder, so 501. A divisor of zero or less
// gives 0.
int roundedUp(int value, int divisor)
{
    return divisor > 0 ? value / divisor + (value % divisor ? 1 : 0) : 0;
}

QString sizeText(int width, int height)
{
    return QString::asprintf("%d x %d", width, height);
}
} // namespace

BatchSplitDialog::BatchSplitDialog(const QString& settingsKey, QWidget* parent)
    : CoDialog(parent), m_settingsKey(settingsKey)
{
    setWindowTitle(tr("split/split"));
    m_model = new BatchFilenameListModel(this);
    m_list = BatchDropFileList::createView(m_model, this);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BatchSplitDialog::onSelectionChanged);

    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    m_add = button(tr("add"), "add");
    m_remove = button(tr("remove"), "remove");
    m_removeAll = button(tr("removeall"), "removeall");
    m_split = button(tr("split/split"), "split");
    m_split->setDefault(true);
    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addWidget(m_removeAll);
    buttons->addSpacing(32);
    buttons->addStretch();
    buttons->addWidget(m_split);

    m_tabs = new CoTabWidget(0, this);
    m_tabs->setObjectName(QStringLiteral("splitTabs"));
    auto* cellPage = new QWidget;
    auto* cellLayout = new QHBoxLayout(cellPage);
    m_cellWidth = spin(cellPage, QStringLiteral("cellWidth"), 300);
    m_cellHeight = spin(cellPage, QStringLiteral("cellHeight"), 300);
    m_cellLabel = new QLabel(sizeText(0, 0), cellPage);
    m_cellLabel->setObjectName(QStringLiteral("cellSizeValue"));
    cellLayout->addWidget(new QLabel(tr("width"), cellPage));
    cellLayout->addWidget(m_cellWidth);
    cellLayout->addWidget(new QLabel(tr("height"), cellPage));
    cellLayout->addWidget(m_cellHeight);
    cellLayout->addStretch();
    cellLayout->addWidget(new QLabel(tr("tile/cellsize"), cellPage));
    cellLayout->addWidget(m_cellLabel);
    auto* tilePage = new QWidget;
    auto* tileLayout = new QHBoxLayout(tilePage);
    m_columns = spin(tilePage, QStringLiteral("columns"), 2);
    m_rows = spin(tilePage, QStringLiteral("rows"), 2);
    m_tileCellLabel = new QLabel(sizeText(0, 0), tilePage);
    m_tileCellLabel->setObjectName(QStringLiteral("tileCellSizeValue"));
    tileLayout->addWidget(new QLabel(tr("tile/columns"), tilePage));
    tileLayout->addWidget(m_columns);
    tileLayout->addWidget(new QLabel(tr("tile/rows"), tilePage));
    tileLayout->addWidget(m_rows);
    tileLayout->addStretch();
    tileLayout->addWidget(new QLabel(tr("tile/cellsize"), tilePage));
    tileLayout->addWidget(m_tileCellLabel);
    m_tabs->addTab(0, tr("tile/cellsize"), cellPage);
    m_tabs->addTab(1, tr("tile/tile"), tilePage);
    m_tabs->addStretch();

    m_preview = new BatchSplitPreviewFrame(this);
    m_sizeLabel = new QLabel(sizeText(0, 0), this);
    m_sizeLabel->setObjectName(QStringLiteral("sizeLabel"));

    auto* layout = new QGridLayout(this);
    layout->setSpacing(12);
    layout->addWidget(m_list, 0, 0);
    layout->addLayout(buttons, 0, 1);
    layout->addWidget(m_tabs, 1, 0, 1, 2);
    layout->addWidget(m_preview, 2, 0, 1, 2);
    layout->addWidget(m_sizeLabel, 3, 0, 1, 2);
    layout->setRowStretch(2, 1);

    m_dropHint = BatchDropFileList::createDropHint(tr("dropfileshere"), this);

    for (QPushButton* b : {m_add, m_remove, m_removeAll})
        connect(b, &QPushButton::clicked, this, &BatchSplitDialog::onButtonClicked);
    connect(m_split, &QPushButton::clicked, this, &BatchSplitDialog::onAccepted);
    connect(m_tabs, &CoTabWidget::valueChanged, this, &BatchSplitDialog::onTabButtonClicked);
    for (QSpinBox* box : {m_cellWidth, m_cellHeight, m_columns, m_rows})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &BatchSplitDialog::onValueChanged);

    // The dialog opens on the page for columns and rows. updateButtons() then disables both pages,
    // as the list is still empty.
    m_tabs->setCurrentId(1);
    updateButtons();
}

SaveNameConfig BatchSplitDialog::tileNameConfig()
{
    return BatchSplitSaveDialog::tileNameConfig();
}

// Mode 0 picks the page for the cell size; any other value picks columns and rows.
void BatchSplitDialog::setMode(int mode)
{
    m_tabs->setCurrentId(mode == 0 ? 0 : 1);
}

// The spin boxes clamp the values to their current limits: with a photo 50 pixels wide loaded, 100
// columns become 25.
void BatchSplitDialog::setGrid(int columns, int rows)
{
    m_columns->setValue(columns);
    m_rows->setValue(rows);
}

// Carries the values of both pages; "mode" is the id of the open tab, 0 for cell size and 1 for
// columns and rows.
QVariantMap BatchSplitDialog::parameters() const
{
    QVariantMap map;
    map.insert(QStringLiteral("title"), tr("split/split"));
    map.insert(QStringLiteral("mode"), m_tabs->currentId());
    map.insert(QStringLiteral("width"), m_cellWidth->value());
    map.insert(QStringLiteral("height"), m_cellHeight->value());
    map.insert(QStringLiteral("rows"), m_rows->value());
    map.insert(QStringLiteral("columns"), m_columns->value());
    return map;
}

// Repeats each path once for every tile it yields, so a photo cut into 2 columns and 3 rows
// appears six times in a row. The size is read for each photo, because with a fixed cell size the
// number of tiles depends on it.
QStringList BatchSplitDialog::tileJobs(const QStringList& paths) const
{
    const QVariantMap map = parameters();
    QStringList jobs;
    for (const QString& path : paths) {
        const int count = BatchSplitWorker::tileRects(IMG::imageSize(path), map).size();
        // A photo that yields no tiles still gets one job, so it stays in the run instead of
        // dropping out unnoticed.
        for (int i = 0; i < qMax(1, count); ++i)
            jobs << path;
    }
    return jobs;
}

// The list is filled before the dialog opens. Making the first row current also selects it, which
// brings up its preview through onSelectionChanged().
int BatchSplitDialog::exec(const QStringList& files)
{
    m_model->insertFiles(files, -1, nullptr, nullptr);
    if (m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0, 0));
    updateButtons();
    return QDialog::exec();
}

// Replaces the selection with the whole rows from first to last, both included. It is used to show
// which files were just added.
void BatchSplitDialog::selectRows(int first, int last)
{
    QItemSelectionModel* selection = m_list->selectionModel();
    selection->clearSelection();
    selection->select(QItemSelection(m_model->index(first, 0), m_model->index(last, 0)),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current row without touching the selection made above; a plain change of
    // the current row could reduce it to one row.
    selection->setCurrentIndex(m_model->index(first, 0), QItemSelectionModel::NoUpdate);
    m_list->scrollTo(m_model->index(first, 0));
    m_list->viewport()->update();
    updateButtons();
}

// Must run after each change to the list or its selection. Splitting and emptying need at least
// one file, removing also needs a selection, and the drop hint shows only while the list is empty.
void BatchSplitDialog::updateButtons()
{
    const bool any = m_model->rowCount() > 0;
    m_split->setEnabled(any);
    m_removeAll->setEnabled(any);
    m_remove->setEnabled(any && m_list->selectionModel()->hasSelection());
    m_dropHint->setVisible(!any);
    m_tabs->setPageEnabled(0, any);
    m_tabs->setPageEnabled(1, any);
}

void BatchSplitDialog::onSelectionChanged()
{
    loadPreview();
    updateButtons();
}

void BatchSplitDialog::loadPreview()
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows(0);
    // With several rows selected, only the first one returned is previewed. The model gives the
    // path under Qt::UserRole.
    const QString path = rows.isEmpty() ? QString() : rows.first().data(Qt::UserRole).toString();
    if (path.isEmpty()) {
        m_preview->setImage(QImage());
        updateGrid();
        return;
    }
    IMG::Image photo(path);
    const QImage image = photo.image();
    // An image that could not be read has size 0 x 0, and the limits below then all become 1 to 1.
    m_photoSize = image.size();
    const int w = m_photoSize.width(), h = m_photoSize.height();
    // A photo of one pixel still leaves one column and one row.
    m_columns->setRange(1, qMax(1, w / 2));
    m_rows->setRange(1, qMax(1, h / 2));
    // A cell may be as large as the photo. Narrowing a range can change a spin box's value and so
    // run updateGrid() early, while the old image is still shown; the call at the end settles the
    // grid with everything in place.
    m_cellWidth->setRange(1, qMax(1, w));
    m_cellHeight->setRange(1, qMax(1, h));
    m_sizeLabel->setText(sizeText(w, h));
    m_preview->setImage(image);
    updateGrid();
}

// Brings the grid item and the labels in line with the open tab and its spin boxes. It reads
// m_photoSize, so loadPreview() stores the new size before calling it.
void BatchSplitDialog::updateGrid()
{
    BatchSplitGridItem* grid = m_preview->gridItem();
    if (m_model->rowCount() == 0) {
        // With an empty list neither way of cutting applies, so the grid gets mode -1 and the
        // labels go back to zero.
        grid->setMode(-1);
        m_sizeLabel->setText(sizeText(0, 0));
        m_cellLabel->setText(sizeText(0, 0));
        m_tileCellLabel->setText(sizeText(0, 0));
        return;
    }
    if (m_tabs->currentId() == 1) {
        const int columns = qMax(1, m_columns->value());
        const int rows = qMax(1, m_rows->value());
        // The grid item takes rows first, while this dialog's own setGrid() takes columns first.
        grid->setGrid(rows, columns);
        grid->setMode(1);
        // The cell size is rounded up: a photo of 1001 x 600 with 2 columns and 3 rows shows 501 x
        // 200.
        m_tileCellLabel->setText(
            sizeText(roundedUp(m_photoSize.width(), columns), roundedUp(m_photoSize.height(), rows)));
    } else {
        const int width = qMax(1, m_cellWidth->value());
        const int height = qMax(1, m_cellHeight->value());
        grid->setCellSize(width, height);
        grid->setMode(0);
        m_cellLabel->setText(sizeText(m_cellWidth->value(), m_cellHeight->value()));
    }
}

void BatchSplitDialog::onTabButtonClicked(int)
{
    updateGrid();
    m_preview->view()->viewport()->update();
}

void BatchSplitDialog::onValueChanged()
{
    updateGrid();
    m_preview->view()->viewport()->update();
}

// Serves the add, remove and remove all buttons, told apart by the sender.
void BatchSplitDialog::onButtonClicked()
{
    QObject* button = sender();
    if (button == m_add) {
        const QStringList files = QFileDialog::getOpenFileNames(this, QString(), homePath(), QString());
        int first = -1, last = -1;
        // The first and last row are used only when something was inserted; otherwise the old
        // selection stays.
        if (m_model->insertFiles(files, -1, &first, &last) > 0)
            selectRows(first, last);
        return;
    }
    if (button == m_remove) {
        QList<int> rows;
        for (const QModelIndex& index : m_list->selectionModel()->selectedRows(0))
            rows << index.row();
        // The rows are removed from the highest down, because each removal moves the later rows
        // up. Taking out 1 and then 3 would remove the row that used to be 4.
        std::sort(rows.begin(), rows.end());
        {
            const QSignalBlocker block(m_list);
            for (int i = rows.size() - 1; i >= 0; --i)
                m_model->removeRow(rows.at(i));
        }
    } else if (button == m_removeAll) {
        m_model->clear();
    } else {
        return;
    }
    // Called directly so that buttons and preview are right whether or not the removal changed the
    // selection.
    updateButtons();
    loadPreview();
}

// Cancelling the save dialog returns here with nothing created, and the file list stays open for
// another try.
void BatchSplitDialog::onAccepted()
{
    auto* save = new BatchSplitSaveDialog(1, this);
    save->resize(save->sizeHint());
    if (save->exec() != QDialog::Accepted) {
        save->deleteLater();
        return;
    }
    // The settings are copied out while the save dialog still exists, since the batch goes on
    // after it is deleted.
    const SaveLocationConfig location = save->locationConfig();
    const SaveNameConfig name = save->nameConfig();
    const SaveOptionConfig option = save->optionConfig();
    // One entry per tile, so the batch counts tiles and not photos.
    const QStringList jobs = tileJobs(m_model->fileList());
    const QVariantMap map = parameters();
    // Created without a parent, so that it outlives this dialog, which may be deleted as soon as
    // its caller has fetched the processor.
    m_processor = new BatchProcessor;
    m_processor->setShowFolderButton(true);
    m_processor->setup(new BatchSplitWorker, jobs, QVariantList(), map, location, name, option);
    save->deleteLater();
    accept();
}

// Watches both the list and its viewport, because drops on a scrolling view arrive at the
// viewport. Events of other objects go straight to the base class.
bool BatchSplitDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_list && watched != m_list->viewport())
        return CoDialog::eventFilter(watched, event);
    // Returning true keeps a drag event that was handled here from reaching the view as well.
    // Dropped files are added at the end and selected, as with the add button.
    if (BatchDropFileList::takeDragEvent(event, [this](const QMimeData* data) {
            int first = -1, last = -1;
            if (m_model->insertFiles(BatchFilenameListModel::filesFromMimeData(data), -1, &first, &last) > 0)
                selectRows(first, last);
        }))
        return true;
    switch (event->type()) {
    case QEvent::Show:
        if (watched == m_list)
            m_list->header()->resizeSection(0, 26);
        break;
    case QEvent::Resize:
        if (watched == m_list) {
            // The hint is not part of the layout, so it has to be centred again whenever the list
            // changes size.
            BatchDropFileList::centreHint(m_dropHint, m_list, this);
        }
        break;
    default:
        break;
    }
    // Show and resize events are passed on too, so the view still handles them itself.
    return CoDialog::eventFilter(watched, event);
}
