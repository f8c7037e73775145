#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

class QPainter;

// Draws the image of one list tile. The list adopts the delegate and repaints the tile whose
// file path comes with imageLoaded().
class CoImageListItemDelegate : public QObject {
    Q_OBJECT
public:
    explicit CoImageListItemDelegate(QObject* parent = nullptr);

    virtual void paint(QPainter* painter, const QString& filePath, const QVariant& data, const QSize& pixelSize,
                       const QRect& target, bool selected) = 0;

    QColor itemColor() const { return m_itemColor; }
    void setItemColor(const QColor& color) { m_itemColor = color; }
    QColor itemSelectedColor() const { return m_itemSelectedColor; }
    void setItemSelectedColor(const QColor& color) { m_itemSelectedColor = color; }
    QImage emptyItemImage() const { return m_emptyItemImage; }

signals:
    void imageLoaded(QString path);

protected:
    QImage m_emptyItemImage;

private:
    QColor m_itemColor = Qt::white;
    QColor m_itemSelectedColor = Qt::white;
};
