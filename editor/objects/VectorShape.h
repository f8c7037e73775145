#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QVariantMap>

// An outline from a shape file: an SVG file (quick scan) or a ".csvg" left-right composite whose
// two ends keep their proportions while the gap between them grows with the rectangle.
class VectorShape
{
public:
    VectorShape() = default;

    void load(const QString& filePath);
    void restoreState(const QString& state);
    QString saveState() const;

    QSizeF size() const;
    QPainterPath pathInRect(const QRectF& rect) const;
    void applyTransform(const QTransform& transform);
    void resetTransform();
    bool isLeftRight() const { return leftRight; }

    // False for fill shapes, whose names end in "-f.svg" or "-f.csvg".
    static bool isOutlineFile(const QString& fileName);

    QString filePath;
    QPainterPath outline;
    QPainterPath transformedOutline;
    QTransform transform;
    bool leftRight = false;
    double spacing = 0;
    QPainterPath leftPart;
    QPainterPath rightPart;

private:
    static QPainterPath loadPart(const QVariantMap& part, const QString& folder);
};
