#pragma once

#include <QByteArray>
#include <QGradient>
#include <QMap>
#include <QPainterPath>
#include <QSizeF>
#include <QString>
#include <QStringRef>
#include <QTransform>
#include <QVector>

class QDomNode;
class QDomNodeList;

// SVG shape files as one outline: the united fill areas and stroke outlines of a subset of SVG
// 1.1, without colours. The full reader parses XML; the quick scan reads geometry only.
class SvgShape
{
public:
    using Attributes = QMap<QString, QString>;

    // Files larger than this, or that are no regular files, are not read.
    static constexpr qint64 MaxFileSize = 8 * 1024 * 1024;

    // The view-box size; (-1, -1) and an empty outline for an unreadable file, bytes that are
    // no XML, nest too deeply (SvgGuard) or have no "svg" root, with the error text in *error
    // when it is given; (0, 0) without a usable view box.
    static QSizeF readFile(const QString& path, QPainterPath& outline, QString* error = nullptr);
    static QSizeF readData(const QByteArray& data, QPainterPath& outline, QString* error = nullptr);
    // The quick scan: circle, ellipse, rect, polygon and path elements united, each under its
    // fill rule and transforms (its own and its groups').
    static QPainterPath scanFile(const QString& path);
    static QPainterPath scanData(const QByteArray& data);

    // The whole file when it is a regular file within MaxFileSize, else a null array.
    static QByteArray readBoundedFile(const QString& path);

    // Geometry.
    static double toNumber(const QChar*& position, const QChar* end);
    static QVector<double> toNumbers(const QChar*& position, const QChar* end);
    static bool parsePathData(const QStringRef& data, QPainterPath& path);
    static void arcTo(QPainterPath& path, double rx, double ry, double xAxisRotation, int largeArcFlag,
                      int sweepFlag, double x, double y, double currentX, double currentY);
    static QPainterPath pathElementPath(const Attributes& attributes);
    static QPainterPath circlePath(const Attributes& attributes);
    static QPainterPath ellipsePath(const Attributes& attributes);
    static QPainterPath rectPath(const Attributes& attributes);
    static QPainterPath polygonPath(const Attributes& attributes);
    static QPainterPath linePath(const Attributes& attributes);
    // A transform list ("scale(2) translate(40,20)"); the identity for one that does not read.
    static QTransform parseTransform(const QString& value);
    // The element's "fill-rule" (attribute or style), else the inherited one.
    static Qt::FillRule fillRuleOf(const Attributes& attributes, Qt::FillRule inherited);

    static QMap<QString, QString> parseStyle(const QString& style);
    static bool hasVisibleStroke(const Attributes& attributes);
    // The font size that ems and exes stand for where a file gives none.
    static constexpr double MediumFontSize = 16;
    // The element's "font-size" (attribute or style) in user units, else the inherited one.
    static double fontSizeOf(const Attributes& attributes, double inherited);
    // The stroke's outline; lengths in percent are of hundredPercent (0: unknown), ems of fontSize.
    static QPainterPath strokeOutline(const Attributes& attributes, const QPainterPath& path,
                                      double hundredPercent = 0, double fontSize = MediumFontSize);
    static Attributes scanAttributes(const QString& text);

private:
    static QPainterPath readElements(const QDomNodeList& nodes, int depth, int& budget, Qt::FillRule inherited,
                                     double hundredPercent, double inheritedFontSize);
    static QGradientStops gradientStops(const QDomNodeList& nodes);
    static QGradient linearGradient(const QDomNode& node);
    static QGradient radialGradient(const QDomNode& node);
};
