/*
 * Fills three centred labels with text drawn from an image's information and sizes itself to fit
 * them. setInfo builds the name and facts lines directly and takes the third from shootingText,
 * which joins whichever Exif values are present. It then resizes the caption and emits
 * geometryChanged, so that the owner can place it again.
 */
#include "browser/fullscreen/FullScreenInfoView.h"

#include "image/ImageInfo.h"
#include "common/shell/DateTimeFormat.h"

#include <QDateTime>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

// Metadata entry ids of the shooting line.
enum { ExifDateTimeOriginal = 5, ExifFStop = 12, ExifFocalLength = 15, ExifExposureTime = 19, ExifExposureBias = 25, ExifIso = 32 };

// Pads each part with a space on both sides, so neighbours end up two spaces apart: "A" and "B"
// give " A  B ". Empty parts add nothing, which lets callers pass missing values unchecked.
void append(QString& line, const QString& part)
{
    if (!part.isEmpty())
        line += QLatin1Char(' ') + part + QLatin1Char(' ');
}

} // namespace

FullScreenInfoView::FullScreenInfoView(QWidget* parent)
    : QFrame(parent)
{
    // Mouse events go through the caption to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(4);
    for (QLabel** label : {&m_name, &m_facts, &m_shooting}) {
        *label = new QLabel(this);
        (*label)->setAlignment(Qt::AlignHCenter);
        (*label)->setStyleSheet(QStringLiteral("color: white;"));
        // Each label needs its own effect, because Qt moves an effect to the last widget it is set
        // on. With no offset, the black blur surrounds the white text evenly and keeps it readable
        // on bright pictures.
        auto* shadow = new QGraphicsDropShadowEffect(*label);
        shadow->setBlurRadius(4);
        shadow->setOffset(0, 0);
        shadow->setColor(QColor(0, 0, 0, 255));
        (*label)->setGraphicsEffect(shadow);
        layout->addWidget(*label, 0, Qt::AlignHCenter);
    }
}

int FullScreenInfoView::lineHeight() const
{
    return QFontMetrics(m_name->font()).height() + 9;
}

QString FullScreenInfoView::nameLine() const
{
    return m_name->text();
}

QString FullScreenInfoView::factsLine() const
{
    return m_facts->text();
}

QString FullScreenInfoView::shootingLine() const
{
    return m_shooting->text();
}

QString FullScreenInfoView::shootingText(const IMG::ImageInfo& info)
{
    const IMG::Exif exif = info.exif();
    if (exif.isEmpty())
        return QString();
    QString line;
    append(line, exif.cameraName());
    append(line, exif.displayText(ExifExposureTime));
    append(line, exif.displayText(ExifFStop));
    // Read as an entry rather than through displayText(), so that the "ISO " prefix is added only
    // when there is a value to follow it.
    const IMG::ExifEntry iso = exif.entry(ExifIso);
    if (iso.valid && !iso.text.isEmpty())
        append(line, QStringLiteral("ISO ") + iso.text);
    append(line, exif.displayText(ExifFocalLength));
    append(line, exif.displayText(ExifExposureBias));
    const IMG::ExifEntry taken = exif.entry(ExifDateTimeOriginal);
    if (taken.valid && !taken.text.isEmpty()) {
        // Three attempts in order: the stored value as a date, then as text in the Exif form, such
        // as "2021:05:03 14:07:00", and last the entry's own text unformatted.
        QDateTime dt = taken.value.toDateTime();
        if (!dt.isValid())
            dt = QDateTime::fromString(taken.value.toString(), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
        append(line, dt.isValid() ? DateTimeFormat::format(dt) : taken.text);
    }
    return line;
}

void FullScreenInfoView::setInfo(const IMG::ImageInfo& info)
{
    const QSize d = info.dimensions();
    if (d.width() < 1 || d.height() < 1) {
        m_name->setText(info.exists() ? QString() : info.fileName());
        m_facts->clear();
    } else {
        m_name->setText(info.fileName());
        m_facts->setText(info.dimensionsText() + QStringLiteral("  ") + info.fileSizeText(false) + QStringLiteral("  ")
                         + info.modificationTimeText());
    }
    m_shooting->setText(shootingText(info));
    // The layout is recomputed at once so that sizeHint() covers the new texts before the resize.
    layout()->invalidate();
    layout()->activate();
    resize(sizeHint());
    emit geometryChanged();
}
