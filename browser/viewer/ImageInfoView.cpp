/*
 * Shows one file or a selection in two rows and keeps an information dialog in step with them. The
 * file, selection and reset paths each set m_busy, then fill the rows and pass the same data to
 * the dialog; m_busy decides whether a new caption may replace what is showing. The shown path and
 * a shared cancel flag tie a background answer about an unreadable picture to the file it was
 * asked for, so a late answer never lands on another file. Mouse presses on the value buttons are
 * passed up to the panel, which turns them into a menu request.
 */
#include "browser/viewer/ImageInfoView.h"

#include "browser/viewer/ImageInfoDialog.h"

#include "common/shell/CoLanguage.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"
#include "common/text/FormatByteSize.h"
#include "common/widgets/CoElidedLabel.h"
#include "common/widgets/CoIconButton.h"
#include "image/DecodeControl.h"
#include "image/Image.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent>
#include <QVBoxLayout>

namespace {

QFrame* vline(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("vline"));
    line->setFrameShape(QFrame::VLine);
    return line;
}

QLabel* plainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // File names and metadata are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

ImageInfoView::ImageInfoView(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("imageInfoView"));

    auto* first = new QFrame(this);
    first->setObjectName(QStringLiteral("rowFrame"));
    first->setProperty("_first", true);
    auto* second = new QFrame(this);
    second->setObjectName(QStringLiteral("rowFrame"));
    second->setProperty("_last", true);

    m_name = new CoElidedLabel(first);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setElideMode(Qt::ElideMiddle);
    m_name->setProperty("_minSize", true);
    // The ignored width lets a long name be elided in the middle instead of widening the panel;
    // the stretch of column 0 then gives it whatever room the facts leave.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_facts = new QFrame(first);
    auto* factsBox = new QHBoxLayout(m_facts);
    factsBox->setContentsMargins(0, 0, 0, 0);
    factsBox->setSpacing(0);
    m_rating = plainLabel(m_facts);
    m_dimensions = plainLabel(m_facts);
    m_duration = plainLabel(m_facts);
    m_size = plainLabel(m_facts);
    m_date = plainLabel(m_facts);
    // The order of this list fixes the indexes in m_lines: 0 stands before the rating, 1 before
    // the dimensions, 2 before the duration, 3 before the size and 4 before the date.
    // setImageInfo() relies on these numbers.
    for (QLabel* label : {m_rating, m_dimensions, m_duration, m_size, m_date}) {
        QFrame* line = vline(m_facts);
        m_lines << line;
        factsBox->addWidget(line);
        factsBox->addWidget(label);
    }

    auto* firstGrid = new QGridLayout(first);
    firstGrid->setContentsMargins(0, 0, 0, 0);
    firstGrid->setSpacing(0);
    firstGrid->setColumnStretch(0, 1);
    firstGrid->addWidget(m_name, 0, 0);
    firstGrid->addWidget(m_facts, 0, 1);

    m_summary = second;
    auto* secondGrid = new QGridLayout(second);
    secondGrid->setContentsMargins(0, 0, 0, 0);
    secondGrid->setSpacing(0);
    secondGrid->setColumnStretch(0, 1);
    const char* icons[] = {"viewer_exif_model", "viewer_exif_shutter_speed", "viewer_exif_aperture",
                           "viewer_exif_iso", "viewer_exif_focal_length", "viewer_exif_exposure"};
    // Button i shows value i of the list built in setImageInfo(), so the icons and that list must
    // keep the same order and length.
    for (int i = 0; i < 6; ++i) {
        auto* button = new CoIconButton(QString::fromLatin1(icons[i]), second);
        button->setStateOption(2);
        button->setProperty("_minSize", true);
        // A button would otherwise consume the press, and event() would not see it.
        button->installEventFilter(this);
        if (i == 0)
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_buttons << button;
        secondGrid->addWidget(button, 0, i);
    }
    m_refusal = plainLabel(second);
    m_refusal->setObjectName(QStringLiteral("refusalLabel"));
    m_refusal->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A reason ends in the figures that explain it: the row grows by lines rather than cut them off.
    m_refusal->setWordWrap(true);
    m_refusal->hide();
    // The refusal lies over the same six cells as the buttons; setRefusal() shows either the one
    // or the others, so they do not overlap.
    secondGrid->addWidget(m_refusal, 0, 0, 1, 6);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(first);
    box->addWidget(second);

    setRating(0);

    m_dialog = new ImageInfoDialog(parent ? parent->window() : nullptr);
    m_dialog->setEditButtonVisible(true);
    m_dialog->setDialogVisible(false);
    m_dialog->setDialogEnabled(false);
    connect(m_dialog, &ImageInfoDialog::navigate, this, &ImageInfoView::navigate);
    connect(m_dialog, &ImageInfoDialog::editMetaRequested, this, &ImageInfoView::editMetaRequested);
    // Without a parent window the dialog would outlive the panel.
    if (!parent)
        connect(this, &QObject::destroyed, m_dialog, &QObject::deleteLater);

    m_busy = false;
    clear();
    m_name->setText(m_caption);
    m_dialog->clear();
}

// Empties both rows but leaves the name, m_busy and the dialog alone; callers set those
// themselves. Forgetting the path and raising the cancel flag both keep a running explanation from
// writing into the emptied panel.
void ImageInfoView::clear()
{
    m_shownPath.clear();
    if (m_explaining)
        *m_explaining = true;
    // Setting a text also drops a label's pixmap, so the rating strip goes too until setRating()
    // draws it again.
    for (QLabel* label : {m_rating, m_dimensions, m_duration, m_size, m_date})
        label->setText(QString());
    m_facts->hide();
    for (CoIconButton* b : m_buttons)
        b->setText(QStringLiteral("-"));
    setRefusal(QString());
    m_summary->setEnabled(false);
}

void ImageInfoView::setImageInfo(const IMG::ImageInfo& info)
{
    m_busy = true;
    // The facts stay hidden while their labels change one by one, so no half-updated row is seen.
    m_facts->hide();
    m_name->setText(info.fileName());
    const QString path = info.filePath();
    // The comparison has to come before m_shownPath is overwritten. Refreshing the same file
    // leaves its running explanation alive; a different path cancels it.
    if (path != m_shownPath && m_explaining)
        *m_explaining = true;
    m_shownPath = path;

    // The line after a label is the one before the next label.
    const QString dims = info.dimensionsText();
    m_dimensions->setText(dims);
    m_dimensions->setVisible(!dims.isEmpty());
    m_lines.at(2)->setVisible(!dims.isEmpty());

    const bool hasDuration = info.duration() >= 1;
    m_duration->setText(hasDuration ? info.durationText() : QString());
    m_duration->setVisible(hasDuration);
    m_lines.at(3)->setVisible(hasDuration);

    // The test also keeps a zero or negative size away from the unsigned cast below, where a
    // negative one would become a huge number.
    const bool hasSize = info.fileSize() >= 1;
    m_size->setText(hasSize ? formatByteSize(quint64(info.fileSize())) : QString());
    m_size->setVisible(hasSize);
    m_lines.at(4)->setVisible(hasSize);

    m_date->setText(info.modificationTimeText());
    m_facts->show();

    const IMG::Exif exif = info.exif();
    const QStringList values{exif.cameraName(),      exif.displayText(19), exif.displayText(12),
                             exif.displayText(32),   exif.displayText(15), exif.displayText(25)};
    bool any = false;
    for (int i = 0; i < 6; ++i) {
        const QString& v = values.at(i);
        any = any || !v.isEmpty();
        m_buttons.at(i)->setText(v.isEmpty() ? QStringLiteral("-") : v);
    }
    // One value is enough to enable the whole row, and the empty ones show a dash. With no value
    // at all the buttons are disabled explicitly, so enabling m_summary afterwards does not enable
    // them again.
    for (CoIconButton* b : m_buttons)
        b->setEnabled(any);
    m_summary->setEnabled(true);

    setRating(exif.value(10).toInt());
    setRefusal(info.refusal());
    m_dialog->setImageInfo(info);
}

// Each request gets its own cancel flag, shared by the panel and the worker. The worker holds only
// copies and a guarded pointer, and the widget is touched only back on the thread of qApp.
void ImageInfoView::explainRefusal(const QString& path)
{
    if (path.isEmpty() || path != m_shownPath)
        return;
    if (m_explaining)
        *m_explaining = true;
    // A new flag is made rather than the old one lowered, because lowering it would revive the
    // request just cancelled.
    m_explaining = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> cancel = m_explaining;
    QPointer<ImageInfoView> self(this);
    // The reader answers for a refused file from its header at once; a damaged one it decodes
    // at a small size to tell what is wrong.
    QtConcurrent::run([self, path, cancel] {
        QString why;
        {
            // The inner block ends the scope and frees the image before the flag is read and the
            // answer posted. The flag itself stays alive through the captured shared pointer, even
            // if the panel has dropped its own.
            const IMG::DecodeControl::Scope scope(cancel.get());
            IMG::Image image;
            image.load(path, QSize(256, 256), 0);
            if (image.isNull() || image.loadStatus() == IMG::Image::LoadPartial)
                why = image.refusalText();
        }
        if (cancel->load())
            return;
        // The answer is posted to qApp, which outlives the panel. The checks are repeated there
        // because the panel may have been destroyed, cancelled the request or moved to another
        // file while the call was queued.
        QMetaObject::invokeMethod(qApp, [self, path, why, cancel] {
            if (self && !cancel->load() && self->m_shownPath == path)
                self->setRefusal(why);
        });
    });
}

void ImageInfoView::setRefusal(const QString& text)
{
    m_refusal->setText(text);
    m_refusal->setToolTip(text);
    m_refusal->setVisible(!text.isEmpty());
    for (CoIconButton* b : m_buttons)
        b->setVisible(text.isEmpty());
}

void ImageInfoView::setFiles(int count, quint64 totalBytes)
{
    // No files leaves the caption showing, so a new counter still reaches it.
    m_busy = count > 0;
    clear();
    if (count > 0) {
        // Both arguments are put in at once, the short form first and then the full byte count,
        // grouped in the way of the chosen language, in brackets.
        const QString size =
            totalBytes == 0 ? QStringLiteral("0")
                            : QStringLiteral("%1 (%2)").arg(formatByteSize(totalBytes),
                                                             QLocale(CoLanguage::currentLanguage()).toString(totalBytes));
        m_name->setText(tr("file/numberoffiles") + QStringLiteral(": %1   ").arg(count) + tr("file/totalsize")
                        + QStringLiteral(": %1").arg(size));
    }
    m_dialog->setFiles(count, totalBytes);
}

void ImageInfoView::reset()
{
    m_busy = false;
    clear();
    m_name->setText(m_caption);
    m_dialog->clear();
}

// The caption is always stored, but while a file or selection is showing it waits for the next
// reset().
void ImageInfoView::setCaption(const QString& caption)
{
    m_caption = caption;
    if (!m_busy)
        reset();
}

void ImageInfoView::setDialogAnchor(QWidget* anchor, const QPoint& offset)
{
    m_dialog->setAnchor(anchor, offset);
}

void ImageInfoView::setNavigationVisible(bool visible)
{
    m_dialog->setNavigationVisible(visible);
}

void ImageInfoView::setDialogEnabled(bool enabled)
{
    m_dialog->setDialogEnabled(enabled);
}

void ImageInfoView::setDialogVisible(bool visible)
{
    m_dialog->setDialogVisible(visible);
}

void ImageInfoView::toggleDialog()
{
    m_dialog->toggleDialog();
}

// Draws five stars side by side into one pixmap: with 3, indexes 0 to 2 are filled and 3 and 4
// empty. Zero or less gives five empty stars, more than five gives five filled ones, and a theme
// without the empty star leaves the label blank.
void ImageInfoView::setRating(int stars)
{
    const QPixmap filled = ResourcePicture::pixmap(themeImagePath(QStringLiteral("viewer_metadata_rating_sel.png")));
    const QPixmap empty = ResourcePicture::pixmap(themeImagePath(QStringLiteral("viewer_metadata_rating_nor.png")));
    const QSize star = empty.size();
    if (star.isEmpty()) {
        m_rating->setPixmap(QPixmap());
        return;
    }
    QImage strip(star.width() * 5, star.height(), QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished before the strip is turned
        // into a pixmap.
        QPainter p(&strip);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 0; i < 5; ++i)
            p.drawPixmap(i * star.width(), 0, i < stars ? filled : empty);
    }
    QPixmap pixmap = QPixmap::fromImage(strip);
    pixmap.setDevicePixelRatio(empty.devicePixelRatio());
    m_rating->setPixmap(pixmap);
}

bool ImageInfoView::eventFilter(QObject* watched, QEvent* event)
{
    // The cast serves only to compare pointers. Returning true keeps the press from the button,
    // while ignoring the event lets Qt offer it to the parents until it reaches event() of the
    // panel.
    if (event->type() == QEvent::MouseButtonPress && m_buttons.contains(static_cast<CoIconButton*>(watched))) {
        event->ignore();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

bool ImageInfoView::event(QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // The global position is mapped into each target, so the test does not depend on which
        // widget the press came from.
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPos();
        if (m_rating->rect().contains(m_rating->mapFromGlobal(global))
            || m_summary->rect().contains(m_summary->mapFromGlobal(global)))
            emit metaMenuRequested(global);
    }
    return QFrame::event(event);
}
