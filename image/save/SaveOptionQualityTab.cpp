/*
 * Puts a JPEG and a WebP quality frame on the pages of a tab widget and lets the output format
 * decide which page can be used. A change reported by either frame is passed on as the tab
 * widget's own valueChanged, while a quality set from code stays silent.
 */
#include "image/save/SaveOptionQualityTab.h"

#include "common/dialogs/ImageOptionStringDefine.h"
#include "common/dialogs/ImageQualityOptionFrame.h"

#include <QSignalBlocker>

SaveOptionQualityTab::SaveOptionQualityTab(QWidget* parent)
    : CoTabWidget(0, parent)
{
    m_jpegFrame = new ImageJpegQualityOptionFrame(new ImageJpegOptionStringDefine);
    m_webpFrame = new ImageWebpQualityOptionFrame(new ImageWebpOptionStringDefine);
    addTab(0, m_jpegFrame->title(), m_jpegFrame);
    addTab(1, m_webpFrame->title(), m_webpFrame);
    addStretch();
    setFramed(true);
    connect(m_jpegFrame, &ImageQualityOptionFrame::valueChanged, this, &CoTabWidget::valueChanged);
    connect(m_webpFrame, &ImageQualityOptionFrame::valueChanged, this, &CoTabWidget::valueChanged);
}

int SaveOptionQualityTab::jpegQuality() const
{
    return m_jpegFrame->quality();
}

int SaveOptionQualityTab::webpQuality() const
{
    return m_webpFrame->quality();
}

void SaveOptionQualityTab::setJpegQuality(int quality)
{
    // Blocks the frame until the function returns; otherwise loading a stored quality would be
    // forwarded as if the user had changed it.
    const QSignalBlocker block(m_jpegFrame);
    m_jpegFrame->setQuality(quality);
}

void SaveOptionQualityTab::setWebpQuality(int quality)
{
    const QSignalBlocker block(m_webpFrame);
    m_webpFrame->setQuality(quality);
}

void SaveOptionQualityTab::setImage(const QImage& image)
{
    m_jpegFrame->setImage(image);
    m_webpFrame->setImage(image);
}

void SaveOptionQualityTab::setFormat(const QString& format)
{
    // The names are compared exactly. "webp" leaves page 1 usable, "png" disables both pages, an
    // empty format enables both, and the last two show page 0.
    const bool webp = format == QLatin1String("webp");
    if (format.isEmpty()) {
        setPageEnabled(0, true);
        setPageEnabled(1, true);
    } else {
        setPageEnabled(0, format == QLatin1String("jpeg"));
        setPageEnabled(1, webp);
    }
    // A tab change reports valueChanged too, which reaches the owner's update and comes back
    // here: switch only when the page differs.
    const int id = webp ? 1 : 0;
    if (currentId() != id)
        setCurrentId(id);
}
