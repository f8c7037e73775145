/*
 * Fills a tree of three fixed groups from an ImageInfo or from the totals of a selection, and
 * reports button clicks as signals or copies the facts itself. Both ways of filling begin with
 * clear(), set the group titles and button states, add rows, and end by expanding the groups and
 * recomputing the wrap width. That width joins the frame to its delegate: it depends on the label
 * column and the tree's width, so a resize of the tree recomputes it as well. The current path and
 * info are kept for the edit and copy buttons.
 */
#include "browser/viewer/ImageInfoFrame.h"

#include "raw/exif/MakernoteReader.h"

#include "browser/viewer/ClipboardServices.h"
#include "browser/viewer/ImageInfoFrame_Delegate.h"
#include "browser/viewer/ImageInfoFrame_Model.h"
#include "browser/viewer/MetadataWriteFormats.h"

#include "common/shell/CoLanguage.h"
#include "common/text/FormatByteSize.h"
#include "common/widgets/CoIconButton.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QLocale>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

namespace {

// The maker's own values of the makernote that have a text of their own (Olympus), read from
// the MakerNote entry's bytes as the metadata layer gives them: decimal byte values. The older
// form's offsets count from the TIFF header: the metadata layer tells where the note lies there
// and the file's byte order.
QList<QPair<QString, QString>> makernoteRows(const IMG::Exif& exif)
{
    QList<QPair<QString, QString>> rows;
    const QString text = exif.keyText("Exif.Photo.MakerNote");
    // A byte takes at most four characters as decimal text, three digits and a space, so this
    // bounds the note's size before anything is allocated.
    if (text.isEmpty() || text.size() > int(MakernoteReader::MaxNoteSize) * 4)
        return rows;
    std::vector<uint8_t> bytes;
    // Only an estimate; the vector grows when the values are shorter.
    bytes.reserve(size_t(text.size() / 3));
    for (const QStringRef& part : text.splitRef(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint value = part.toUInt(&ok);
        // One token that is not a number from 0 to 255 discards the whole note, since a skipped
        // byte would shift those after it.
        if (!ok || value > 255)
            return rows;
        bytes.push_back(uint8_t(value));
    }
    bool placed = false;
    const qint64 offset = exif.keyText("Exif.MakerNote.Offset").toLongLong(&placed);
    const bool bigEndian = exif.keyText("Exif.MakerNote.ByteOrder") == QLatin1String("MM");
    MakernoteReader reader;
    // An offset of -1 stands for an unknown position. Zero could not serve, because it may be a
    // parsed offset.
    if (!reader.read(bytes.data(), bytes.size(), placed ? offset : -1, bigEndian))
        return rows;
    for (const auto& t : reader.interpretedTexts())
        rows << qMakePair(QString::fromStdString(t.first), QString::fromStdString(t.second));
    return rows;
}

} // namespace


ImageInfoFrame::ImageInfoFrame(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(0);
    setMinimumWidth(480);
    setMinimumHeight(600);

    // The three top-level rows are created once and stay for the frame's lifetime. group() relies
    // on their order: 0 file, 1 metadata, 2 colour profile.
    m_model = new ImageInfoFrame_Model(0, 2, this);
    for (int i = 0; i < 3; ++i)
        m_model->appendRow(new QStandardItem());
    group(0)->setText(tr("file/file"));

    // The view does not take ownership of its delegate, so the frame is its parent.
    m_delegate = new ImageInfoFrame_Delegate(this);
    m_tree = new QTreeView(this);
    m_tree->setItemDelegate(m_delegate);
    m_tree->setModel(m_model);
    m_tree->setAlternatingRowColors(true);
    m_tree->setTextElideMode(Qt::ElideNone);
    m_tree->setWordWrap(true);
    // Rows differ in height through wrapped values and thumbnails, so the view must ask the
    // delegate for each one.
    m_tree->setUniformRowHeights(false);
    m_tree->header()->hide();
    m_tree->header()->setStretchLastSection(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tree->setRootIsDecorated(false);
    m_tree->setStyleSheet(QStringLiteral("QTreeView::item { padding: 2px; }"));
    // Lets eventFilter() see the tree's resizes and wrap the values anew.
    m_tree->installEventFilter(this);
    m_tree->expandToDepth(0);

    m_back = new CoIconButton(QStringLiteral("nav_backward"), this);
    m_back->setProperty("_style", QStringLiteral("minIcon"));
    m_back->hide();
    m_forward = new CoIconButton(QStringLiteral("nav_forward"), this);
    m_forward->setProperty("_style", QStringLiteral("minIcon"));
    m_forward->hide();
    m_edit = new CoIconButton(this);
    m_edit->setText(tr("metadata/edit"));
    m_edit->hide();
    m_copy = new CoIconButton(this);
    m_copy->setText(tr("clipboard/copytoclipboard"));
    for (CoIconButton* b : {m_back, m_forward, m_edit, m_copy})
        connect(b, &QAbstractButton::clicked, this, &ImageInfoFrame::onButtonClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tree, 1);
    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_back);
    row->addWidget(m_forward);
    row->addStretch(1);
    row->addWidget(m_edit);
    row->addWidget(m_copy);
    layout->addWidget(bottom);
}

QStandardItem* ImageInfoFrame::group(int row) const
{
    return m_model->item(row, 0);
}

// Appends a label and value pair, whose items the group then owns. A non-null image goes into
// UserRole of the value item, where the delegate looks for a thumbnail.
void ImageInfoFrame::addRow(QStandardItem* group, const QString& label, const QVariant& value, const QVariant& image)
{
    auto* labelItem = new QStandardItem();
    labelItem->setData(label, Qt::DisplayRole);
    auto* valueItem = new QStandardItem();
    valueItem->setData(value, Qt::DisplayRole);
    if (!image.isNull())
        valueItem->setData(image, Qt::UserRole);
    group->appendRow({labelItem, valueItem});
}

void ImageInfoFrame::addEmptyRow(QStandardItem* group)
{
    addRow(group, QStringLiteral("(%1)").arg(tr("status/empty")), QString(), QVariant());
}

// Removes only the children, so the group items and their titles remain. The stored info is
// replaced by the two filling methods, not here.
void ImageInfoFrame::clear()
{
    for (int i = 0; i < 3; ++i) {
        QStandardItem* g = group(i);
        g->removeRows(0, g->rowCount());
    }
    m_path.clear();
}

void ImageInfoFrame::setImageInfo(const IMG::ImageInfo& info)
{
    clear();
    group(1)->setText(tr("metadata/metadata"));
    group(2)->setText(tr("iccprofile/iccprofile"));
    m_info = info;
    // The path stays empty unless both folder and name are known, and an empty path disables
    // editing below.
    if (!info.path().isEmpty() && !info.fileName().isEmpty())
        m_path = info.path() + QLatin1Char('/') + info.fileName();
    m_edit->setEnabled(!m_path.isEmpty() && metadataWriteSupported(3, metadataSuffixOfPath(m_path)));
    m_copy->setEnabled(true);

    const IMG::ImageInfo::Rows rows = info.rows(IMG::ImageInfo::WithThumbnail | IMG::ImageInfo::WithColorProfile);
    for (const auto& r : rows.fileRows)
        addRow(group(0), r.first, r.second, QVariant());
    if (rows.metadataRows.isEmpty()) {
        addEmptyRow(group(1));
    } else {
        for (const auto& r : rows.metadataRows)
            addRow(group(1), r.first, r.second, QVariant());
        // Maker rows follow the general metadata and appear only when there is some; otherwise the
        // group holds just the empty row.
        for (const auto& r : makernoteRows(info.exif()))
            addRow(group(1), r.first, r.second, QVariant());
        // The text gives the size reported for the thumbnail, such as "160 x 120", and the picture
        // is painted beneath it.
        if (!rows.thumbnail.isNull())
            addRow(group(1), tr("viewer/thumbnail"),
                   QStringLiteral("%1 x %2").arg(rows.thumbnailSize.width()).arg(rows.thumbnailSize.height()),
                   QVariant(rows.thumbnail));
    }
    if (rows.profileRows.isEmpty()) {
        addEmptyRow(group(2));
    } else {
        for (const auto& r : rows.profileRows)
            addRow(group(2), r.first, r.second, QVariant());
    }
    m_tree->expandToDepth(0);
    // Must come after the rows are added, because the label column is measured from them.
    updateWrapWidth(m_tree->width());
}

void ImageInfoFrame::setFiles(int count, quint64 totalBytes)
{
    clear();
    // The two unused groups get blank titles instead of being removed, which keeps the row numbers
    // valid for the next file.
    group(1)->setText(QString());
    group(2)->setText(QString());
    m_edit->setEnabled(false);
    m_copy->setEnabled(false);
    m_info = IMG::ImageInfo();
    // Zero is shown as a bare "0". Other totals show the rounded size and then the exact byte
    // count, grouped as the current language does it: 1536 bytes end in "(1,536)" in English.
    const QString size = totalBytes == 0
                             ? QStringLiteral("0")
                             : QStringLiteral("%1 (%2)").arg(formatByteSize(totalBytes),
                                                              QLocale(CoLanguage::currentLanguage()).toString(totalBytes));
    addRow(group(0), tr("file/numberoffiles"), count, QVariant());
    addRow(group(0), tr("file/totalsize"), size, QVariant());
    m_tree->expandToDepth(0);
    updateWrapWidth(m_tree->width());
}

void ImageInfoFrame::setNavigationVisible(bool visible)
{
    m_back->setVisible(visible);
    m_forward->setVisible(visible);
}

void ImageInfoFrame::setEditButtonVisible(bool visible)
{
    m_edit->setVisible(visible);
}

void ImageInfoFrame::updateWrapWidth(int treeWidth)
{
    // The label column is fitted first because its width is subtracted below. A tree of 480 with a
    // scroll bar of 16 and labels of 150 leaves 314 for the values.
    m_tree->resizeColumnToContents(0);
    int extent = 0;
    // Room for the scroll bar is set aside even while it is hidden, so its appearance does not
    // cover wrapped text.
    if (m_tree->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
        extent = m_tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_tree->verticalScrollBar());
    m_delegate->setWrapColumn(1);
    m_delegate->setWrapWidth(treeWidth - extent - m_tree->columnWidth(0));
    // Makes the view lay out again and ask for new row heights; a changed wrap width alone would
    // not be noticed.
    emit m_model->layoutChanged();
}

void ImageInfoFrame::onButtonClicked()
{
    // One slot serves the four buttons and tells them apart by the sender. Called directly,
    // outside a signal, it matches none and does nothing.
    QObject* s = sender();
    if (s == m_back)
        emit navigate(-1);
    else if (s == m_forward)
        emit navigate(1);
    else if (s == m_edit)
        emit editMetaRequested(m_path);
    else if (s == m_copy)
        copyInfoToClipboard(this, m_info);
}

bool ImageInfoFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The width comes from the event, and the base result lets the tree go on to handle its own
    // resize.
    if (watched == m_tree && event->type() == QEvent::Resize)
        updateWrapWidth(static_cast<QResizeEvent*>(event)->size().width());
    return QFrame::eventFilter(watched, event);
}
