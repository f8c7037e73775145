/*
 * Runs the modal quality question for a lossy format and keeps the answer in the configuration
 * store. showImageQualityOptionDialog() builds the frame and dialog for the format, fills in the
 * saved quality, and stores the new one only after OK. Reading and storing both go through
 * qualityKey(), so they agree on which formats have a setting.
 */
#include "common/dialogs/ImageQualityDialog.h"

#include "common/dialogs/ImageOptionStringDefine.h"
#include "common/dialogs/ImageQualityOptionFrame.h"
#include "common/shell/CoConfigStore.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {

// An empty key marks a format without a saved quality: savedImageQuality() then returns -1 and
// storeImageQuality() does nothing.
QString qualityKey(const QString& format)
{
    if (format == QLatin1String("jpeg"))
        return QStringLiteral("System/Image") + QLatin1Char('/') + QStringLiteral("jpegQuality");
    if (format == QLatin1String("webp"))
        return QStringLiteral("System/Image") + QLatin1Char('/') + QStringLiteral("webpQuality");
    return QString();
}

} // namespace

int savedImageQuality(const QString& format)
{
    const QString key = qualityKey(format);
    if (key.isEmpty())
        return -1;
    return CoConfigStore::intValue(key, format == QLatin1String("jpeg") ? 95 : 70);
}

void storeImageQuality(const QString& format, int quality)
{
    const QString key = qualityKey(format);
    if (!key.isEmpty())
        CoConfigStore::setValue(key, quality);
}

ImageQualityOptionDialog::ImageQualityOptionDialog(ImageQualityOptionFrame* frame, QWidget* parent)
    : CoDialog(parent), m_frame(frame)
{
    frame->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int showImageQualityOptionDialog(const QImage& image, const QString& format, const QString& category,
                                 QWidget* parent)
{
    Q_UNUSED(category)
    ImageQualityOptionFrame* frame = nullptr;
    ImageQualityOptionDialog* dialog = nullptr;
    if (format == QLatin1String("jpeg")) {
        frame = new ImageJpegQualityOptionFrame(new ImageJpegOptionStringDefine);
        dialog = new ImageJpegQualityOptionDialog(frame, parent);
        dialog->setWindowTitle(QCoreApplication::translate("ImageJpegQualityOptionDialog", "jpegoptions/jpegoptions"));
    } else if (format == QLatin1String("webp")) {
        frame = new ImageWebpQualityOptionFrame(new ImageWebpOptionStringDefine);
        dialog = new ImageWebpQualityOptionDialog(frame, parent);
        dialog->setWindowTitle(QCoreApplication::translate("ImageWebpQualityOptionDialog", "jpegoptions/webpoptions"));
    } else {
        return 0;
    }
    // The quality is set before the image, since setImage() may start a measurement at once and
    // would otherwise measure the slider's earlier position first.
    frame->setQuality(savedImageQuality(format));
    frame->setImage(image);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    int result = -1;
    if (accepted) {
        // The frame is a child of the dialog, so its quality must be read before the dialog is
        // deleted. That deletion also ends the frame's worker thread.
        result = frame->quality();
        storeImageQuality(format, result);
    }
    delete dialog;
    return result;
}
