#pragma once

#include "common/widgets/CoTabWidget.h"

#include <QImage>

class ImageJpegQualityOptionFrame;
class ImageWebpQualityOptionFrame;

// The JPEG (tab 0) and WebP (tab 1) quality frames of the save options; only the pages that
// fit the output format are enabled.
class SaveOptionQualityTab : public CoTabWidget {
    Q_OBJECT
public:
    explicit SaveOptionQualityTab(QWidget* parent = nullptr);

    int jpegQuality() const;
    int webpQuality() const;
    // Silent: the frame emits nothing.
    void setJpegQuality(int quality);
    void setWebpQuality(int quality);
    void setImage(const QImage& image);
    void setFormat(const QString& format);

    ImageJpegQualityOptionFrame* jpegFrame() const { return m_jpegFrame; }
    ImageWebpQualityOptionFrame* webpFrame() const { return m_webpFrame; }

private:
    ImageJpegQualityOptionFrame* m_jpegFrame = nullptr;
    ImageWebpQualityOptionFrame* m_webpFrame = nullptr;
};
