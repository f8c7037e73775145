/*
 * Shows the facts of one media file as an HTML table in a borderless text browser above an Ok
 * button. setStatistics keeps a copy of the facts and renders it through the static tableHtml;
 * html() builds the table again from that copy instead of reading it back from the browser.
 * tableHtml uses no dialog state, so it also works on facts alone.
 */
#include "browser/player/VideoPlayInfoDialog.h"

#include "common/text/FormatByteSize.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QString tr(const char* key)
{
    return QCoreApplication::translate("VideoPlayInfoDialog", key);
}

// Both cells are inserted as raw HTML, so text that may hold markup characters must be escaped by
// the caller, as is done for the file name.
QString row(const QString& label, const QString& value)
{
    return QStringLiteral("<tr><td>") + label + QStringLiteral("</td><td style='padding-left: 20px;'>") + value
           + QStringLiteral("</td></tr>");
}

} // namespace

VideoPlayInfoDialog::VideoPlayInfoDialog(QWidget* parent)
    : CoDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setMinimumSize(480, 300);
    setWindowTitle(tr("viewer/showinfo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    m_browser = new QTextBrowser(this);
    m_browser->setReadOnly(true);
    m_browser->setStyleSheet(QStringLiteral("border:none;"));
    layout->addWidget(m_browser);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QCoreApplication::translate("QObject", "Ok"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
}

QString VideoPlayInfoDialog::tableHtml(const MediaStatistics& s)
{
    QString html = QStringLiteral("<table>");
    const QString& url = s.url;
    if (!url.contains(QLatin1String("://")) || url.contains(QLatin1String("file://"))) {
        QString local = url;
        if (local.startsWith(QLatin1String("file://")))
            local = local.mid(7);
        const QFileInfo info(local);
        html += row(tr("file/name"), info.fileName().toHtmlEscaped());
        // A negative size cast to quint64 would turn into a huge number, hence the floor at 0.
        html += row(tr("file/filesize"), formatByteSize(quint64(qMax<qint64>(0, info.size()))));
    }
    html += row(tr("av/duration"), s.duration.toString(QStringLiteral("HH:mm:ss")));
    if (s.video.available) {
        // The cast drops the fraction: 23.976 is shown as 23.
        html += row(tr("av/framerate") + QStringLiteral(" (fps)"), QString::asprintf("%d", int(s.videoFrameRate)));
        // A half turn keeps the frame's width and height; only quarter turns swap them.
        const bool quarter = s.videoOnly.rotate % 180 != 0;
        html += row(tr("file/dimensions"),
                    quarter ? QString::asprintf("%d x %d", s.videoOnly.height, s.videoOnly.width)
                            : QString::asprintf("%d x %d", s.videoOnly.width, s.videoOnly.height));
        html += row(tr("av/videocodec"), s.video.codec);
    }
    if (s.audio.available) {
        html += row(tr("av/audiocodec"), s.audio.codec);
        html += row(tr("av/samplerate") + QStringLiteral(" (Hz) "), QString::asprintf("%d", s.audioOnly.sampleRate));
        html += row(tr("av/audiochannels"), QString::asprintf("%d", s.audioOnly.channels));
    }
    html += QStringLiteral("</table>");
    return html;
}

void VideoPlayInfoDialog::setStatistics(const MediaStatistics& statistics)
{
    m_statistics = statistics;
    m_browser->setHtml(tableHtml(m_statistics));
}

QString VideoPlayInfoDialog::html() const
{
    return tableHtml(m_statistics);
}
