#pragma once

#include "common/widgets/CoDialog.h"

#include <QImage>
#include <QObject>
#include <QString>

class ImageQualityOptionFrame;

// A quality frame above OK and Cancel.
class ImageQualityOptionDialog : public CoDialog {
    Q_OBJECT
public:
    // The frame becomes the dialog's child.
    ImageQualityOptionDialog(ImageQualityOptionFrame* frame, QWidget* parent = nullptr);
    ImageQualityOptionFrame* frame() const { return m_frame; }

private:
    ImageQualityOptionFrame* m_frame;
};

class ImageJpegQualityOptionDialog : public ImageQualityOptionDialog {
    Q_OBJECT
public:
    using ImageQualityOptionDialog::ImageQualityOptionDialog;
};

class ImageWebpQualityOptionDialog : public ImageQualityOptionDialog {
    Q_OBJECT
public:
    using ImageQualityOptionDialog::ImageQualityOptionDialog;
};

// Asks for the quality of a "jpeg" or "webp" file about to be written: the chosen quality
// (also stored as the format's saved quality), -1 when cancelled, 0 at once for any other
// format. The category is not part of the stored key.
int showImageQualityOptionDialog(const QImage& image, const QString& format, const QString& category,
                                 QWidget* parent);

// The saved qualities: "System/Image/jpegQuality" (95) and "System/Image/webpQuality" (70);
// -1 for other formats.
int savedImageQuality(const QString& format);
void storeImageQuality(const QString& format, int quality);
