#pragma once

#include "image/Image.h"
#include "tools/batch/BatchWorker.h"

#include <QRect>

// Writes one tile of a photo per request; the photo is loaded once for all of its tiles.
class BatchSplitWorker : public BatchWorker {
    Q_OBJECT
public:
    BatchSplitWorker();

    // The cell size for a W x H photo: a side past the photo's, or not positive, becomes the
    // photo's side. Empty for an empty photo.
    static QSize cellSize(const QSize& size, const QVariantMap& parameters);
    // The tile rectangles of a W x H photo for the split parameters ("mode", "width", "height",
    // "rows", "columns"), left to right, then top to bottom.
    static QList<QRect> tileRects(const QSize& size, const QVariantMap& parameters);

public slots:
    void process(QString srcFilePath, QVariantMap parameters) override;

protected:
    int outputFormat(const QVariantMap& parameters, const QString& sourceFormat, QString& format,
                     QString& extension) override;

private:
    QImage cutTile(const QString& src, const QVariantMap& parameters, SaveNameConfig* name);

    QString m_path;
    IMG::Image m_photo;
    int m_tileIndex = 0;
};
