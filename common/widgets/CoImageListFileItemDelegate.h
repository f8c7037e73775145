#pragma once

#include "common/widgets/CoImageListItemDelegate.h"

#include <QStringList>

class CoImageLoader;
class CoImageLoaderDelegate;

// Draws image files loaded in the background. With suffixes, a tile shows the first existing
// companion file (stem + suffix, e.g. "name-t.png" for "name.png") instead of the file itself.
class CoImageListFileItemDelegate : public CoImageListItemDelegate {
    Q_OBJECT
public:
    explicit CoImageListFileItemDelegate(const QStringList& suffixes = QStringList(), QObject* parent = nullptr);

    // 0 ignore, 1 keep, 2 keep by expanding the aspect ratio.
    void setAspectMode(int mode) { m_aspectMode = mode; }
    int aspectMode() const { return m_aspectMode; }
    void setEmptyItemImage(const QString& path);
    QImage loadImage(const QString& path, const QSize& size);
    void setLoaderDelegate(CoImageLoaderDelegate* delegate);
    CoImageLoader* loader() const { return m_loader; }

    void paint(QPainter* painter, const QString& filePath, const QVariant& data, const QSize& pixelSize,
               const QRect& target, bool selected) override;

private slots:
    void onImageLoaded(QString filePath);

private:
    QStringList m_suffixes;
    int m_aspectMode = 0;
    CoImageLoader* m_loader = nullptr;
};
