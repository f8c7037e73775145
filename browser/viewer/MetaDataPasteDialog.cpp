/*
 * Lets the user choose which metadata fields to take from the clipboard and compares them with
 * what each target file holds. exec starts a worker, decodes the clipboard block into m_source,
 * ticks the fields that have a text and then asks the worker to read the targets. onLoadFinished
 * keeps the entries, and showCurrentFile hands one of them at a time to the table model. Field
 * names are the shared key of the check boxes, the model's maps and pasteData. Row heights depend
 * on the column widths, which onTimeout passes to the delegate.
 */
#include "browser/viewer/MetaDataPasteDialog.h"

#include "browser/viewer/ClipboardServices.h"
#include "browser/viewer/MetaDataLoadWorker.h"
#include "common/widgets/CoElidedLabel.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoScrollArea.h"
#include "common/widgets/CoWaitingWidget.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The order here is the order of the check boxes and table rows, since offeredFields turns the ids
// into names one by one.
const int kOfferedIds[] = {0,  1,  2,  5,  6,  7,  3,  40, 4,  8,  9,  10, 11, 12, 13, 14, 15, 17, 20,
                           19, 25, 32, 26, 28, 21, 27, 29, 30, 31, 33, 34, 35, 36, 37, 39, 49, 44};

// Reads the offered fields' display texts of every target file.
class FieldTextLoadWorker : public MetaDataLoadWorker {
    Q_OBJECT
public slots:
    // Runs on the worker thread. Each file gives a map with "path" and "data", the latter from
    // field name to display text; showCurrentFile reads the same two keys. Names without a tag id
    // are left out.
    void load(QList<QString> pathList, QList<QString> exifIdList)
    {
        loadEach(pathList, [&exifIdList](const QString& path) {
            const IMG::Exif exif(path);
            QVariantMap data;
            for (const QString& name : qAsConst(exifIdList)) {
                const int id = IMG::Exif::tagId(name);
                if (id >= 0)
                    data.insert(name, exif.displayText(id));
            }
            return QVariant(QVariantMap{{QStringLiteral("path"), path}, {QStringLiteral("data"), data}});
        });
    }
};

// Wraps a cell's text as both the painting and the row heights do.
QTextOption cellTextOption()
{
    QTextOption option(Qt::AlignTop | Qt::AlignLeft);
    // A word wider than the cell is broken anywhere instead of running out of it.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

} // namespace

namespace MetaDataPaste {

// Field label, the shown file's present value, the value that would be pasted.
class Model : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit Model(QObject* parent) : QAbstractItemModel(parent) {}

    // The rows form a flat list, so a valid parent has no children and gives an invalid index. The
    // column limit of 2 has to agree with columnCount.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column > 2)
            return QModelIndex();
        return createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex&) const override { return QModelIndex(); }
    int rowCount(const QModelIndex& = QModelIndex()) const override { return m_rows.size(); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 3; }
    // Only the root has children. rowCount ignores its parent, so this answer is what tells the
    // tree view that the rows are leaves.
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override { return !parent.isValid(); }
    // Qt::DisplayRole gives the cell's text. Qt::UserRole tells whether the cell's value will be
    // in the file after pasting: for a checked field column 1 gives false and column 2 true, for
    // an unchecked one the reverse. The delegate dims by that answer.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return QVariant();
        const QString& name = m_rows.at(index.row()).first;
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
            case 0: return m_rows.at(index.row()).second;
            // A field missing from the map gives an invalid variant, which the delegate reads as
            // an empty text.
            case 1: return m_present.value(name);
            case 2: return m_pasted.value(name);
            default: return QVariant();
            }
        }
        if (role == Qt::UserRole) {
            const bool checked = m_checked.contains(name);
            switch (index.column()) {
            case 0: return true;
            case 1: return !checked;
            case 2: return checked;
            default: return QVariant();
            }
        }
        return QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation != Qt::Horizontal)
            return QAbstractItemModel::headerData(section, orientation, role);
        if (role != Qt::DisplayRole)
            return QVariant();
        switch (section) {
        case 0: return MetaDataPasteDialog::tr("file/name");
        case 1: return MetaDataPasteDialog::tr("original");
        case 2: return MetaDataPasteDialog::tr("filecopy/paste");
        default: return QVariant();
        }
    }
    bool insertRows(int, int, const QModelIndex& = QModelIndex()) override { return false; }
    bool removeRows(int, int, const QModelIndex& = QModelIndex()) override { return false; }

    void setRows(const QList<QPair<QString, QString>>& rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    // These three setters do not notify the view. The caller has to call emitDataChanged
    // afterwards, which lets it change several maps and refresh once.
    void setPresent(const QVariantMap& values) { m_present = values; }
    void setPasted(const QVariantMap& values) { m_pasted = values; }
    void setChecked(const QVariantMap& values) { m_checked = values; }

public slots:
    void emitDataChanged()
    {
        // Without rows the last index would be asked for row -1, so nothing is emitted.
        if (!m_rows.isEmpty())
            emit dataChanged(index(0, 0), index(m_rows.size() - 1, 2));
    }

private:
    // First the field name, which is the key into the maps below, then the translated label for
    // column 0.
    QList<QPair<QString, QString>> m_rows;
    QVariantMap m_present;
    QVariantMap m_pasted;
    // Only the presence of a name counts here; the stored value is not read.
    QVariantMap m_checked;
};

// Draws wrapped cell texts; the column that will not be in the file afterwards is dimmed.
class Delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit Delegate(QObject* parent) : QStyledItemDelegate(parent) {}

    // Section widths by column, filled by onTimeout. They have to be current before sizeHint is
    // asked, because the wrapping and so the height follow from them.
    QHash<int, int> columnWidths;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The 6 is the margin of 3 pixels on both sides that paint leaves. A column without a
        // stored width counts as 0, and qMax then keeps the line width at 1.
        const int w = qMax(1, columnWidths.value(index.column(), 0) - 6);
        const QString text = index.data(Qt::DisplayRole).toString();
        int sum = 0;
        // QTextLayout does not break at '\n', so each part gets a layout of its own and the
        // heights are added up. In a 200 pixel column the lines are 194 wide; a part that wraps
        // into two lines and a part of one, at 15 pixels a line, give 45 + 6 = 51.
        for (const QString& part : text.split(QLatin1Char('\n'))) {
            QTextLayout layout(part, option.font);
            layout.setTextOption(cellTextOption());
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // A line has to get its width before its height is read and the next line is made,
                // because the width decides where the text breaks.
                line.setLineWidth(w);
                sum = int(sum + line.height());
            }
            layout.endLayout();
        }
        return QSize(w, sum + 6);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        // The style draws just the cell's background panel; the text is painted below with the
        // same wrapping that sizeHint measured.
        opt.text.clear();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
        const bool selected = option.state & QStyle::State_Selected;
        // The Active colours are used whatever the window's state, so a selected row looks the
        // same when the table has no focus. The text colour below follows the same choice.
        if (selected)
            painter->fillRect(option.rect, option.palette.color(QPalette::Active, QPalette::Highlight));
        const QRect rect = option.rect.adjusted(3, 3, -3, -3);
        QString text = index.data(Qt::DisplayRole).toString();
        QFont font = option.font;
        if (text.isEmpty()) {
            text = QStringLiteral("(") + MetaDataPasteDialog::tr("status/empty") + QStringLiteral(")");
            font.setItalic(true);
        }
        QColor color = option.palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text);
        // The label column is not dimmed. Of the other two, the one whose value will not be in the
        // file is drawn at about half opacity (128 of 255).
        if (index.column() >= 1 && !index.data(Qt::UserRole).toBool())
            color.setAlpha(128);
        painter->save();
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(QRectF(rect), text, cellTextOption());
        painter->restore();
    }
};

} // namespace MetaDataPaste

QList<QString> MetaDataPasteDialog::offeredFields()
{
    QList<QString> names;
    for (int id : kOfferedIds)
        names.append(IMG::Exif::tagName(id));
    return names;
}

MetaDataPasteDialog::MetaDataPasteDialog(QWidget* parent)
    : MetaDataLoadDialog(parent)
{
    setWindowTitle(tr("metadata/paste"));
    setMinimumSize(960, 585);
    m_fields = offeredFields();
    m_rowTimer = new QTimer(this);
    m_rowTimer->setSingleShot(true);
    // Each start() begins the 300 ms anew, so dragging a column edge leads to one new row layout
    // after the last change instead of one for every step.
    m_rowTimer->setInterval(300);
    connect(m_rowTimer, &QTimer::timeout, this, &MetaDataPasteDialog::onTimeout);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top, 1);

    auto* scroll = new CoScrollArea(Qt::Vertical, this);
    auto* boxes = new QFrame(scroll);
    auto* boxLayout = new QVBoxLayout(boxes);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(1);
    QList<QPair<QString, QString>> rows;
    for (const QString& name : qAsConst(m_fields)) {
        // The label's translation key is built from the field name. The temporary byte array lives
        // until tr returns, so the pointer into it stays valid for the call.
        const QString label = tr(QStringLiteral("metadata/%1").arg(name).toUtf8().constData());
        auto* box = new QCheckBox(label, boxes);
        box->setObjectName(name);
        box->setChecked(true);
        // clicked is sent for user clicks but not for setChecked, so code that sets many boxes
        // calls onCheckBoxClicked itself, once, when it is done.
        connect(box, &QCheckBox::clicked, this, &MetaDataPasteDialog::onCheckBoxClicked);
        boxLayout->addWidget(box);
        m_checkBoxes.insert(name, box);
        rows.append({name, label});
    }
    boxLayout->addStretch();
    scroll->setWidget(boxes);
    scroll->setWidgetResizable(true);
    top->addWidget(scroll);

    auto* compare = new QGridLayout;
    compare->setContentsMargins(0, 0, 0, 0);
    compare->setVerticalSpacing(2);
    compare->setColumnStretch(1, 1);
    m_previous = new CoIconButton(this);
    m_previous->setText(QStringLiteral("\u25C0"));
    m_fileName = new CoElidedLabel(this);
    m_fileName->setElideMode(Qt::ElideMiddle);
    m_counter = new QLabel(this);
    m_counter->setAlignment(Qt::AlignCenter);
    m_next = new CoIconButton(this);
    m_next->setText(QStringLiteral("\u25B6"));
    for (CoIconButton* button : {m_previous, m_next})
        connect(button, &CoIconButton::clicked, this, &MetaDataPasteDialog::onButtonClicked);
    compare->addWidget(m_previous, 0, 0);
    compare->addWidget(m_fileName, 0, 1);
    compare->addWidget(m_counter, 0, 2);
    compare->addWidget(m_next, 0, 3);

    m_model = new MetaDataPaste::Model(this);
    m_model->setRows(rows);
    m_delegate = new MetaDataPaste::Delegate(this);
    m_table = new QTreeView(this);
    m_table->setIndentation(0);
    m_table->setAlternatingRowColors(true);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->header()->setStretchLastSection(true);
    m_table->header()->setSectionsMovable(false);
    m_table->setModel(m_model);
    m_table->setItemDelegate(m_delegate);
    // Lets eventFilter see the table's resize events, after which the rows have to be measured
    // again.
    m_table->installEventFilter(this);
    connect(m_table->header(), &QHeaderView::sectionResized, this, &MetaDataPasteDialog::onSectionResize);
    compare->addWidget(m_table, 1, 0, 1, 4);
    top->addLayout(compare, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    m_checkAll = new CoIconButton(this);
    m_checkAll->setText(tr("cmd/checkall"));
    m_checkNone = new CoIconButton(this);
    m_checkNone->setText(tr("cmd/checknone"));
    for (CoIconButton* button : {m_checkAll, m_checkNone}) {
        connect(button, &CoIconButton::clicked, this, &MetaDataPasteDialog::onButtonClicked);
        bottom->addWidget(button);
    }
    bottom->addStretch();
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &MetaDataPasteDialog::reject);
    bottom->addWidget(m_buttonBox);
    layout->addLayout(bottom);

    addWaitingWidget();
}

MetaDataPasteDialog::~MetaDataPasteDialog() = default;

// Shows the dialog for these target files and returns the QDialog result. State from an earlier
// call is replaced here or in onLoadFinished, so the same dialog can be run again; each run gets a
// new worker and thread.
int MetaDataPasteDialog::exec(const QList<QString>& files)
{
    m_results.clear();
    // Has to come before loadRequested is emitted, since it connects that signal to the new
    // worker.
    startLoadWorker<FieldTextLoadWorker>(this, &MetaDataPasteDialog::loadRequested, &MetaDataPasteDialog::onProgressChanged, &MetaDataPasteDialog::onLoadFinished,
                         &MetaDataPasteDialog::workerFinished);
    waitingWidget()->showWaiting(true, 500);

    m_buttonBox->button(QDialogButtonBox::Ok)->setText(files.size() < 2 ? tr("apply") : tr("applyall"));

    // An empty or unreadable block leaves the source empty: nothing is offered for pasting.
    m_source = IMG::Exif();
    const QByteArray block = clipboardExifData();
    if (!block.isEmpty())
        m_source.load(block);

    QVariantMap pasted;
    for (const QString& name : qAsConst(m_fields)) {
        // Names without a tag id get no entry, so they look empty in the table and their boxes end
        // up unchecked below.
        const int id = IMG::Exif::tagId(name);
        if (id >= 0)
            pasted.insert(name, m_source.displayText(id));
    }
    // Remembers whether the source has any text at all; onCheckBoxClicked keeps OK disabled
    // without one.
    m_hasPastedValue = false;
    for (const QVariant& text : qAsConst(pasted))
        m_hasPastedValue = m_hasPastedValue || !text.toString().isEmpty();
    m_model->setPasted(pasted);
    m_model->emitDataChanged();
    // A pending measurement would only repeat the one made right here.
    m_rowTimer->stop();
    onTimeout();

    // Only fields with a text to paste start checked. setChecked does not send clicked, so the
    // model learns of these ticks when onLoadFinished calls onCheckBoxClicked.
    for (auto it = m_checkBoxes.cbegin(); it != m_checkBoxes.cend(); ++it)
        it.value()->setChecked(!pasted.value(it.key()).toString().isEmpty());

    // The worker lives on another thread, so the request and its answer are queued; onLoadFinished
    // is called from the event loop that exec starts on the next line.
    emit loadRequested(files, m_fields);
    return QDialog::exec();
}

// Collects the raw source values of the checked fields by field name, not the display texts shown
// in the table. A checked field goes in even when its display text is empty.
QVariantMap MetaDataPasteDialog::pasteData() const
{
    QVariantMap data;
    for (auto it = m_checkBoxes.cbegin(); it != m_checkBoxes.cend(); ++it) {
        const int id = IMG::Exif::tagId(it.key());
        if (it.value()->isChecked() && id >= 0)
            data.insert(it.key(), m_source.value(id));
    }
    return data;
}

bool MetaDataPasteDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only noted here and still goes on to the table through the base class's filter.
    if (watched == m_table && event->type() == QEvent::Resize)
        m_rowTimer->start();
    return CoDialog::eventFilter(watched, event);
}

void MetaDataPasteDialog::onProgressChanged(int progress)
{
    waitingWidget()->setProgress(progress);
}

void MetaDataPasteDialog::onLoadFinished(QVariantList list)
{
    // Ends the worker's thread, which in turn deletes the worker and the thread object.
    emit workerFinished();
    m_results = list;
    waitingWidget()->hideWaiting();
    QHeaderView* header = m_table->header();
    // Measured before any section is resized, because the stretched last section changes its width
    // when another one does. The odd pixel goes to column 2: 601 is split into 300 and 301.
    const int shared = header->sectionSize(1) + header->sectionSize(2);
    header->resizeSection(0, 160);
    header->resizeSection(1, shared / 2);
    header->resizeSection(2, shared - shared / 2);
    m_index = 0;
    showCurrentFile();
    // Brings the model's checked set and the OK button in line with the boxes that exec ticked.
    onCheckBoxClicked();
}

// Shows the entry at m_index: file name, counter, arrow buttons and the column of present values.
// The range check also covers an empty result list. The counter starts at one, so index 0 of 3
// files reads "1/3".
void MetaDataPasteDialog::showCurrentFile()
{
    if (m_index < 0 || m_index >= m_results.size())
        return;
    const QVariantMap entry = m_results.at(m_index).toMap();
    m_fileName->setText(QFileInfo(entry.value(QStringLiteral("path")).toString()).fileName());
    m_counter->setText(QStringLiteral("%1/%2").arg(m_index + 1).arg(m_results.size()));
    m_previous->setEnabled(m_index > 0);
    m_next->setEnabled(m_index + 1 < m_results.size());
    m_model->setPresent(entry.value(QStringLiteral("data")).toMap());
    m_model->emitDataChanged();
    // The new texts can need other row heights, so the rows are measured at once instead of after
    // the timer.
    m_rowTimer->stop();
    onTimeout();
}

// One slot serves all four buttons and tells them apart by sender(), so it does something only
// when called through a button's signal.
void MetaDataPasteDialog::onButtonClicked()
{
    QObject* button = sender();
    if (button == m_previous) {
        if (m_index > 0) {
            --m_index;
            showCurrentFile();
        }
    } else if (button == m_next) {
        if (m_index + 1 < m_results.size()) {
            ++m_index;
            showCurrentFile();
        }
    } else if (button == m_checkAll) {
        // Only fields that have a copied value: checking the others would erase them in
        // every target.
        for (auto it = m_checkBoxes.cbegin(); it != m_checkBoxes.cend(); ++it) {
            const int id = IMG::Exif::tagId(it.key());
            it.value()->setChecked(id >= 0 && !m_source.displayText(id).isEmpty());
        }
        onCheckBoxClicked();
    } else if (button == m_checkNone) {
        for (QCheckBox* box : qAsConst(m_checkBoxes))
            box->setChecked(false);
        onCheckBoxClicked();
    }
}

// Rebuilds the set of checked fields from the boxes, passes it to the model, which changes the
// dimming, and updates OK. The condition on the tag id is the one pasteData uses, so a box that
// adds nothing to the result does not enable OK.
void MetaDataPasteDialog::onCheckBoxClicked()
{
    QVariantMap checked;
    for (auto it = m_checkBoxes.cbegin(); it != m_checkBoxes.cend(); ++it) {
        if (it.value()->isChecked() && IMG::Exif::tagId(it.key()) >= 0)
            checked.insert(it.key(), true);
    }
    m_model->setChecked(checked);
    m_model->emitDataChanged();
    // Nothing was copied: there is nothing to paste, whatever is checked.
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!checked.isEmpty() && m_hasPastedValue);
}

void MetaDataPasteDialog::onSectionResize(int, int, int)
{
    m_rowTimer->start();
}

// Gives the delegate the current section widths first and then reports each cell's size hint as
// changed, so that the view asks for new heights. In the other order the heights could be worked
// out from the old widths.
void MetaDataPasteDialog::onTimeout()
{
    QHeaderView* header = m_table->header();
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_delegate->columnWidths.insert(c, header->sectionSize(c));
    for (int r = 0; r < m_model->rowCount(); ++r) {
        for (int c = 0; c < m_model->columnCount(); ++c)
            emit m_delegate->sizeHintChanged(m_model->index(r, c));
    }
}

#include "MetaDataPasteDialog.moc"
