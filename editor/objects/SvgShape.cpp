/*
 * Turns the text of an SVG drawing into one filled outline, in two ways that share the element
 * builders, the number readers and the transform parser. The full way parses the bytes into a DOM,
 * walks it recursively and for each element joins fill area and stroke, applies opacity and
 * transform, and unites the result; it also returns the drawing's size. The scan way looks for
 * tags in the text itself, keeps its own stack of open groups and unites fill geometry alone.
 * Nothing is kept between calls: the element budget, the inherited fill rule and the font size
 * travel as arguments or locals. Numbers are made finite and paths are checked against a
 * coordinate limit before they are united, because the clipper cannot work with infinities.
 */
#include "editor/objects/SvgShape.h"

#include "common/fs/RegularFile.h"
#include "common/graphics/SvgGuard.h"
#include "common/widgets/DashPattern.h"

#include <QColor>
#include <QCoreApplication>
#include <QDomDocument>
#include <QDomNamedNodeMap>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPainterPathStroker>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Groups nested deeper than this add nothing: the walk is recursive.
constexpr int MaxGroupDepth = 64;
// Every element is united into the outline, which grows costly; files with more shape elements
// than this are read up to it (shape files hold a few dozen).
constexpr int MaxShapeElements = 2000;
// A dash pattern that would cut one element into more dashes than this strokes it solid, as Qt
// itself does beyond its own (much larger) repetition limit: the union of the pieces would
// otherwise take minutes.
constexpr qreal MaxDashesPerElement = 1000;

// Values that are not finite read as 0, so no infinity or NaN reaches the geometry.
double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// Qt's path clipper, which unites the elements, multiplies coordinates and fails on the infinities
// that coordinates near the double range give; an element reaching past this is left out.
constexpr qreal MaxCoordinate = 1e9;

// Judged by the control points, not the curve: a curve stays within the box of its control points,
// so the test is cheap and errs towards leaving an element out. An empty path passes, its box
// being all zeros.
bool withinReach(const QPainterPath& path)
{
    const QRectF box = path.controlPointRect();
    // Not finite compares false.
    return std::abs(box.left()) <= MaxCoordinate && std::abs(box.right()) <= MaxCoordinate
           && std::abs(box.top()) <= MaxCoordinate && std::abs(box.bottom()) <= MaxCoordinate;
}

// A whole decimal number (QString::toDouble); unreadable text reads as 0.
double wholeNumber(const QString& text)
{
    return finiteOrZero(text.toDouble());
}

// A number or a percentage of 1 ("50%" is 0.5), as opacities and stop offsets are written;
// unreadable text reads as 0.
double fraction(const QString& text)
{
    // The sign may stand apart from the number: "50 %" is 0.5 too.
    const QString trimmed = text.trimmed();
    if (trimmed.endsWith(QLatin1Char('%')))
        return finiteOrZero(trimmed.chopped(1).trimmed().toDouble() / 100);
    return wholeNumber(trimmed);
}

// A length in user units: a number with no unit or "px" is one; the absolute units at 96 to
// the inch; an em is the element's font size (16, the medium size, where the file gives none)
// and an ex half of it; a percentage of `hundredPercent` (the view box's normalised diagonal),
// unknown (NaN) without a view box. NaN for text that is no length, so the caller keeps its
// default.
double lengthValue(const QString& text, double hundredPercent, double fontSize = SvgShape::MediumFontSize)
{
    // An exponent needs digits after its "e", which keeps "2em" from being torn apart: the number
    // is "2" and the unit "em", while "2e3" is 2000 with no unit. The expression is static, so it
    // is built once.
    static const QRegularExpression form(
            QStringLiteral("^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)\\s*([a-zA-Z%]*)\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::numeric_limits<double>::quiet_NaN();
    const double number = QLocale::c().toDouble(match.captured(1));
    const QString unit = match.captured(2).toLower();
    // Starting from NaN makes an unknown unit, or a percentage with nothing to be a percentage of,
    // come out as NaN through the product. "3pt" is 3 * 96 / 72 = 4, and "50%" of 200 is 100.
    double scale = std::numeric_limits<double>::quiet_NaN();
    if (unit.isEmpty() || unit == QLatin1String("px"))
        scale = 1;
    else if (unit == QLatin1String("in"))
        scale = 96;
    else if (unit == QLatin1String("cm"))
        scale = 96 / 2.54;
    else if (unit == QLatin1String("mm"))
        scale = 96 / 25.4;
    else if (unit == QLatin1String("pt"))
        scale = 96.0 / 72;
    else if (unit == QLatin1String("pc"))
        scale = 16;
    else if (unit == QLatin1String("em"))
        scale = fontSize;
    else if (unit == QLatin1String("ex"))
        scale = fontSize / 2;
    else if (unit == QLatin1String("%") && hundredPercent > 0)
        scale = hundredPercent / 100;
    // A readable number can still overflow when scaled ("1e308in"), and then counts as no length.
    const double value = number * scale;
    return std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN();
}

// Containers SVG never draws where they stand.
bool neverDrawnInPlace(const QString& lowerName)
{
    // The names are held in lower case, so the argument must be lower-cased first. Only the text
    // scan asks here; the DOM walk has no branch for these elements and so takes no geometry from
    // them.
    static const QStringList names{QStringLiteral("defs"),   QStringLiteral("clippath"), QStringLiteral("mask"),
                                   QStringLiteral("symbol"), QStringLiteral("pattern"),  QStringLiteral("marker")};
    return names.contains(lowerName);
}

bool isSpace(QChar c)
{
    return c.isSpace();
}

// Moves the caller's pointer and stops at end, which is not read.
void skipSpaces(const QChar*& p, const QChar* end)
{
    while (p < end && isSpace(*p))
        ++p;
}

// ASCII digits only: toNumber narrows each character it takes to a char, so digits of other
// scripts must not pass.
bool isDigit(const QChar* p, const QChar* end)
{
    return p < end && p->unicode() >= '0' && p->unicode() <= '9';
}

// A missing attribute reads as 0, and what follows the number is passed over: "12px" is 12. The
// local pointer is there because toNumber moves the one it is given.
double numberAttribute(const SvgShape::Attributes& attributes, const QString& name)
{
    const QString value = attributes.value(name);
    const QChar* p = value.constData();
    return SvgShape::toNumber(p, p + value.size());
}

// Asked before a matrix is used for mapping: one infinite or NaN entry would spread into the
// coordinates of every path mapped with it.
bool finiteTransform(const QTransform& t)
{
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m13()) && std::isfinite(t.m21())
           && std::isfinite(t.m22()) && std::isfinite(t.m23()) && std::isfinite(t.m31())
           && std::isfinite(t.m32()) && std::isfinite(t.m33());
}

// Names are lower-cased here, so whoever looks something up in this map must ask in lower case.
// The map from scanAttributes differs: it keeps the case as written.
SvgShape::Attributes attributeMap(const QDomNode& node)
{
    SvgShape::Attributes map;
    const QDomNamedNodeMap attributes = node.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomNode a = attributes.item(i);
        map.insert(a.nodeName().toLower(), a.nodeValue());
    }
    return map;
}

// Colour text with an alpha below 1. Text that names no colour counts as opaque.
bool translucentColor(const QString& text)
{
    // An eight-digit colour has its alpha first, so "#80ff0000" has alpha 128 and is translucent;
    // "transparent" is a valid name with alpha 0. A gradient reference such as "url(#a)" names no
    // colour and so gives false.
    QColor color;
    color.setNamedColor(text);
    return color.isValid() && color.alpha() < 255;
}

// Splits dash lists and transform arguments. Empty parts are dropped, so "4, 2" gives two parts
// although two separators stand between the numbers.
QStringList splitList(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[ ,/|]"));
    return text.split(separators, Qt::SkipEmptyParts);
}

// Skips blanks, at most one comma and the blanks after it.
void skipSeparator(const QChar*& p, const QChar* end)
{
    skipSpaces(p, end);
    if (p < end && *p == QLatin1Char(','))
        ++p;
    skipSpaces(p, end);
}

// Says only that a number may begin here. A lone "-" passes as well; toNumber then steps over it
// and returns 0.
bool startsNumber(const QChar* p, const QChar* end)
{
    return p < end && (isDigit(p, end) || *p == QLatin1Char('-') || *p == QLatin1Char('+') || *p == QLatin1Char('.'));
}

} // namespace

// The element's own rule if it states a known one, otherwise the one handed down. Callers pass the
// result on to the children, which is how the rule reaches nested shapes.
Qt::FillRule SvgShape::fillRuleOf(const Attributes& attributes, Qt::FillRule inherited)
{
    QString value = attributes.value(QStringLiteral("fill-rule"));
    if (!attributes.contains(QStringLiteral("fill-rule")) && attributes.contains(QStringLiteral("style"))) {
        const QMap<QString, QString> style = parseStyle(attributes.value(QStringLiteral("style")));
        // parseStyle leaves blanks around names, so a direct lookup would miss the second entry of
        // "fill:red; fill-rule:evenodd", whose key is " fill-rule". The keys are therefore walked
        // and trimmed.
        for (auto it = style.constBegin(); it != style.constEnd(); ++it) {
            if (it.key().trimmed() == QLatin1String("fill-rule"))
                value = it.value();
        }
    }
    value = value.trimmed();
    if (value == QLatin1String("evenodd"))
        return Qt::OddEvenFill;
    if (value == QLatin1String("nonzero"))
        return Qt::WindingFill;
    // "inherit", nothing or anything else: the parent's.
    return inherited;
}

// Gives the size that ems and exes of this element count in. With 16 inherited, "2em" is 32 and
// "150%" is 24, and a child's "0.5em" is then taken of that result. The inherited size serves both
// as the em and as the hundred percent.
double SvgShape::fontSizeOf(const Attributes& attributes, double inherited)
{
    QString value = attributes.value(QStringLiteral("font-size"));
    if (!attributes.contains(QStringLiteral("font-size")) && attributes.contains(QStringLiteral("style"))) {
        const QMap<QString, QString> style = parseStyle(attributes.value(QStringLiteral("style")));
        for (auto it = style.constBegin(); it != style.constEnd(); ++it) {
            if (it.key().trimmed() == QLatin1String("font-size"))
                value = it.value();
        }
    }
    if (value.trimmed().isEmpty())
        return inherited;
    // Ems, exes and percentages are of the parent's size; a keyword or a negative size keeps it.
    const double size = lengthValue(value, inherited, inherited);
    // A keyword such as "large" comes back from lengthValue as NaN, which fails this comparison
    // just as a negative size does.
    return size >= 0 ? size : inherited;
}

// Both file entry points read through here, so the size limit is the same for them. A null array
// is what they take as failure.
QByteArray SvgShape::readBoundedFile(const QString& path)
{
    return RegularFile::read(path, MaxFileSize, false);
}

// Returns the size of the view box, or (-1, -1) if the file could not be read. The outline is
// replaced in either case, so nothing of an earlier drawing stays in it.
QSizeF SvgShape::readFile(const QString& path, QPainterPath& outline, QString* error)
{
    const QByteArray bytes = readBoundedFile(path);
    // Tested with isNull, not isEmpty: an empty array that is not null goes on to readData, which
    // judges it like any other content.
    if (bytes.isNull()) {
        outline = QPainterPath();
        if (error)
            *error = QCoreApplication::translate("SvgShape", "image/cannotopen");
        return QSizeF(-1, -1);
    }
    return readData(bytes, outline, error);
}

// The checks run from cheap to costly: byte count, guard, parser, root element, view box, and only
// then the walk. A size of (-1, -1) means failure, while a drawing that states no usable size
// still gives its outline, with the size (0, 0).
QSizeF SvgShape::readData(const QByteArray& data, QPainterPath& outline, QString* error)
{
    // Emptied first, so each early return below leaves an empty outline.
    outline = QPainterPath();
    // Sets the message and gives the failure size in one step. An empty reason becomes the general
    // decoding message; error may be null.
    const auto unreadable = [error](const QString& why) {
        if (error)
            *error = why.isEmpty() ? QCoreApplication::translate("SvgShape", "image/decodefailed") : why;
        return QSizeF(-1, -1);
    };
    if (data.size() > MaxFileSize)
        return unreadable(QCoreApplication::translate("SvgShape", "image/toolarge"));
    // The DOM parser descends once per nested element: the nesting is checked before it runs,
    // and the root's sides, as every reader of drawings checks them.
    const QString refusal = SvgGuard::refusal(data);
    if (!refusal.isEmpty())
        return unreadable(refusal);
    QDomDocument document;
    // Namespace processing is off, so elements are known by their names as written: one written
    // "svg:path" is not "path".
    if (!document.setContent(data, false))
        return unreadable(QString());
    const QDomElement root = document.firstChildElement(QStringLiteral("svg"));
    if (root.isNull())
        return unreadable(QString());
    QRectF viewBox;
    // Numbers apart by blanks, a comma, or both.
    static const QRegularExpression boxSeparators(QStringLiteral("[\\s,]+"));
    const QStringList parts = root.attribute(QStringLiteral("viewBox")).split(boxSeparators, Qt::SkipEmptyParts);
    // Fewer than four parts count as no view box, and the stated sides are tried instead. Parts
    // after the fourth are passed over.
    if (root.hasAttribute(QStringLiteral("viewBox")) && parts.size() >= 4) {
        double box[4];
        for (int i = 0; i < 4; ++i) {
            // Not finite or past the reach of the geometry ("nan", "1e308") is no size.
            box[i] = parts.at(i).toDouble();
            // Written as a negation so that NaN, which fails every comparison, is refused along
            // with values that are too large.
            if (!(std::abs(box[i]) <= MaxCoordinate))
                return unreadable(QString());
        }
        viewBox = QRectF(box[0], box[1], box[2], box[3]);
    } else {
        // Without a box the drawing's own sides are its size, as the picture reader draws it.
        const double w = SvgGuard::statedSide(root.attribute(QStringLiteral("width")));
        const double h = SvgGuard::statedSide(root.attribute(QStringLiteral("height")));
        // Both sides are needed. Otherwise the box stays empty, the returned size is (0, 0), and
        // percentages of lengths cannot be resolved, since lengthValue wants a diagonal above 0.
        if (w > 0 && h > 0)
            viewBox = QRectF(0, 0, w, h);
    }
    // Nothing after this point can fail, so a message from an earlier call is removed here.
    if (error)
        error->clear();
    // One count for the whole recursion, passed down by reference, so that deep nesting cannot
    // multiply it.
    int budget = MaxShapeElements;
    const Attributes rootAttributes = attributeMap(root);
    // Percentages of lengths are of the view box's diagonal over the square root of 2.
    const double hundredPercent = std::sqrt((viewBox.width() * viewBox.width() + viewBox.height() * viewBox.height()) / 2);
    // The root's own fill rule and font size start the inheritance. With a box of 300 by 400,
    // hundredPercent is the square root of 125000, about 353.6, so a stroke width of "1%" is about
    // 3.54 units.
    QPainterPath result =
            readElements(root.childNodes(), 0, budget, fillRuleOf(rootAttributes, Qt::WindingFill), hundredPercent,
                         fontSizeOf(rootAttributes, MediumFontSize));
    // Each element was united under its own fill rule; the union keeps the rule it came with.
    result.translate(-viewBox.x(), -viewBox.y());
    // The shift above brings the corner of the view box to the origin, so that the outline and the
    // returned size belong together: with the box "10 20 100 50", the point (10, 20) comes out as
    // (0, 0).
    outline = result;
    return viewBox.size();
}

// Unites the outlines of one list of siblings, in file order. A group is first read as a list of
// its own; its fill, stroke, opacity and transform are then applied to the union of its children
// as if that were one shape. Fill rule and font size are what children inherit. The order within
// an element matters: geometry, fill area, stroke, opacity, transform, union.
QPainterPath SvgShape::readElements(const QDomNodeList& nodes, int depth, int& budget, Qt::FillRule inherited,
                                    double hundredPercent, double inheritedFontSize)
{
    QPainterPath result;
    // The root's children are at depth 0, so depth 64 is still read and a group at depth 65 comes
    // back empty.
    if (depth > MaxGroupDepth)
        return result;
    // Local to one list of siblings and filled as the walk goes on, so a fill finds a gradient
    // that stands earlier in the same list.
    QMap<QString, QGradient> gradients;
    for (int n = 0; n < nodes.count(); ++n) {
        const QDomNode node = nodes.at(n);
        if (!node.isElement())
            continue;
        // Tested with <= rather than ==: a group is charged after its children, so it can take a
        // count they left at 0 to -1.
        if (budget <= 0)
            break;
        const Attributes attributes = attributeMap(node);
        const QString name = node.nodeName().toLower();
        const Qt::FillRule fillRule = fillRuleOf(attributes, inherited);
        const double fontSize = fontSizeOf(attributes, inheritedFontSize);
        QPainterPath geometry;
        if (name == QLatin1String("path"))
            geometry = pathElementPath(attributes);
        else if (name == QLatin1String("circle"))
            geometry = circlePath(attributes);
        else if (name == QLatin1String("ellipse"))
            geometry = ellipsePath(attributes);
        else if (name == QLatin1String("rect"))
            geometry = rectPath(attributes);
        else if (name == QLatin1String("line"))
            geometry = linePath(attributes);
        else if (name == QLatin1String("polygon") || name == QLatin1String("polyline"))
            geometry = polygonPath(attributes);
        else if (name == QLatin1String("g") || name == QLatin1String("switch"))
            geometry = readElements(node.childNodes(), depth + 1, budget, fillRule, hundredPercent, fontSize);
        else if (name == QLatin1String("lineargradient") || name == QLatin1String("radialgradient")) {
            // A gradient gives no geometry; it is only recorded, for the question of whether a
            // fill made from it is opaque.
            const QGradient gradient = name == QLatin1String("lineargradient") ? linearGradient(node)
                                                                                : radialGradient(node);
            if (attributes.contains(QStringLiteral("id")))
                gradients.insert(attributes.value(QStringLiteral("id")), gradient);
        }

        const QMap<QString, QString> style = attributes.contains(QStringLiteral("style"))
                                                     ? parseStyle(attributes.value(QStringLiteral("style")))
                                                     : QMap<QString, QString>();
        QString fill = attributes.value(QStringLiteral("fill"));
        if (!attributes.contains(QStringLiteral("fill")))
            fill = style.value(QStringLiteral("fill"));

        // Elements without geometry, such as gradients or text, have an empty path and pass this
        // test. They end as an empty element further down, which costs no budget.
        if (!withinReach(geometry))
            continue;
        // A group's outline is a union already, under the rule the union gave it.
        const bool group = name == QLatin1String("g") || name == QLatin1String("switch");
        if (!group)
            geometry.setFillRule(fillRule);
        geometry.closeSubpath();
        QPainterPath fillArea = geometry;
        // With no fill stated the area counts, as SVG then fills with black. It is taken away by
        // "none", a translucent colour or a gradient with a translucent stop; a reference whose id
        // is not in the table leaves it in place.
        if (!fill.isEmpty()) {
            if (fill.startsWith(QLatin1String("url(#"))) {
                // "url(#" is five characters and the closing bracket one more: for "url(#a1)",
                // with a size of 8, this takes 2 characters from position 5, which is "a1".
                const QString id = fill.mid(5, fill.size() - 6);
                const auto it = gradients.constFind(id);
                if (it != gradients.constEnd()) {
                    // A single translucent stop is enough to drop the whole fill area, since the
                    // outline has no way to hold a partly covered shape.
                    const QGradientStops stops = it->stops();
                    if (std::any_of(stops.begin(), stops.end(),
                                    [](const QGradientStop& s) { return s.second.alpha() < 255; }))
                        fillArea = QPainterPath();
                }
            } else if (fill == QLatin1String("none") || translucentColor(fill)) {
                fillArea = QPainterPath();
            }
        }
        QPainterPath stroke;
        if (hasVisibleStroke(attributes)) {
            stroke = strokeOutline(attributes, geometry, hundredPercent, fontSize);
            // A stroke's outline runs over itself at joins and tight bends. The winding rule keeps
            // those overlaps filled, where the odd-even rule would cut holes into them.
            stroke.setFillRule(Qt::WindingFill);
            // A stroke that reaches too far is dropped by itself; the fill area stays.
            if (!withinReach(stroke))
                stroke = QPainterPath();
        }
        // For QPainterPath, += is the same as united, not addPath: fill and stroke become one area
        // without inner edges. The same holds where the element is joined to the result.
        QPainterPath element = fillArea;
        if (!stroke.isEmpty())
            element += stroke;
        const QString opacity = attributes.contains(QStringLiteral("opacity"))
                                        ? attributes.value(QStringLiteral("opacity"))
                                        : style.value(QStringLiteral("opacity"), QStringLiteral("1"));
        // Opacity covers fill and stroke alike, so anything under full opacity, such as "0.9" or
        // "50%", removes the whole element.
        if (fraction(opacity) < 1)
            element = QPainterPath();
        if (!element.isEmpty()) {
            // Charged only for elements that leave an outline, as each of those costs a union.
            --budget;
            element.closeSubpath();
            // Mapped after stroking, so the stroke is transformed along with the shape: a width of
            // 2 under "scale(3)" becomes 6. The reach is then tested again, because a transform
            // can carry a small shape far out.
            if (attributes.contains(QStringLiteral("transform")))
                element = parseTransform(attributes.value(QStringLiteral("transform"))).map(element);
            if (withinReach(element))
                result += element;
        }
    }
    if (!result.isEmpty())
        result.closeSubpath();
    return result;
}

// Splits "name:value;name:value" into a map. Names are lower-cased but nothing is trimmed, a part
// without a colon is skipped, a later entry replaces an earlier one of the same name, and text
// after a second colon is dropped.
QMap<QString, QString> SvgShape::parseStyle(const QString& style)
{
    QMap<QString, QString> map;
    for (const QString& part : style.split(QLatin1Char(';'))) {
        const QStringList pieces = part.split(QLatin1Char(':'));
        if (pieces.size() >= 2)
            map.insert(pieces.at(0).toLower(), pieces.at(1));
    }
    return map;
}

// No stroke attribute means no stroke, which is SVG's default. A value that names no colour, such
// as a gradient reference, counts as opaque and therefore visible.
bool SvgShape::hasVisibleStroke(const Attributes& attributes)
{
    const QString stroke = attributes.value(QStringLiteral("stroke"));
    if (stroke.isEmpty() || stroke == QLatin1String("none"))
        return false;
    return !translucentColor(stroke);
}

// Gives the area the stroke covers, as a path to be filled. The width is settled first, because
// the dash lengths are later divided by it; the result is empty for a width of 0.
QPainterPath SvgShape::strokeOutline(const Attributes& attributes, const QPainterPath& path, double hundredPercent,
                                     double fontSize)
{
    QPainterPathStroker stroker;
    qreal width = lengthValue(attributes.value(QStringLiteral("stroke-width"), QStringLiteral("1")), hundredPercent,
                              fontSize);
    // A width that does not read, or a negative one, is an error: the stroke keeps its default.
    if (!(width >= 0))
        width = 1;
    // A stroke of width 0 paints nothing.
    if (width == 0)
        return QPainterPath();
    // The width is above 0 from here on, which the divisions further down rely on.
    stroker.setWidth(width);
    // Words that are not known fall to SVG's defaults, a butt cap and a miter join.
    const QString cap = attributes.value(QStringLiteral("stroke-linecap"), QStringLiteral("butt"));
    stroker.setCapStyle(cap == QLatin1String("round")    ? Qt::RoundCap
                        : cap == QLatin1String("square") ? Qt::SquareCap
                                                         : Qt::FlatCap);
    const QString join = attributes.value(QStringLiteral("stroke-linejoin"), QStringLiteral("miter"));
    // SvgMiterJoin is the Qt join that treats the miter limit as SVG defines it.
    stroker.setJoinStyle(join == QLatin1String("bevel")   ? Qt::BevelJoin
                         : join == QLatin1String("round") ? Qt::RoundJoin
                                                          : Qt::SvgMiterJoin);
    stroker.setMiterLimit(wholeNumber(attributes.value(QStringLiteral("stroke-miterlimit"), QStringLiteral("4"))));
    const QString dashes = attributes.value(QStringLiteral("stroke-dasharray"));
    if (!dashes.isEmpty() && width > 0) {
        // The lengths are user units; a list of odd count is repeated to an even one, and a
        // negative length or a zero total draws the stroke solid.
        QVector<qreal> pattern;
        // The value "none" needs no case of its own: it is no length, so this turns false and the
        // stroke stays solid.
        bool valid = true;
        for (const QString& part : splitList(dashes)) {
            const qreal length = lengthValue(part, hundredPercent, fontSize);
            // NaN (no length) compares false.
            valid = valid && length >= 0;
            pattern.append(length);
        }
        // "5 3 2" becomes 5 3 2 5 3 2 with a total of 20, so that dashes and gaps alternate
        // properly through the repeat. An offset of 23 is then brought to 3, and one of -4 to 16.
        if (pattern.size() % 2)
            pattern += pattern;
        qreal total = 0;
        for (qreal length : qAsConst(pattern))
            total += length;
        // The sum is tested as well, because lengths that are each finite can overflow when added.
        if (valid && total > 0 && std::isfinite(total)) {
            // Within the whole period as drawn, the odd list's repetition included.
            qreal offset = lengthValue(attributes.value(QStringLiteral("stroke-dashoffset"), QStringLiteral("0")),
                                       hundredPercent, fontSize);
            // std::fmod keeps the sign of the offset, so a negative one is lifted by a whole
            // period in the next step.
            offset = std::isfinite(offset) ? std::fmod(offset, total) : 0;
            if (offset < 0)
                offset += total;
            // The stroker counts dashes and offset in stroke widths.
            for (qreal& length : pattern)
                length /= width;
            if (dashRepetitions(path, pattern, width) <= MaxDashesPerElement) {
                // With a width of 2, the lengths 6 and 4 are handed over as 3 and 2, and an offset
                // of 5 as 2.5. If the repetition test fails, no pattern is set and the stroker
                // draws a solid line.
                stroker.setDashPattern(pattern);
                stroker.setDashOffset(offset / width);
            }
        }
    }
    return stroker.createStroke(path);
}

QGradientStops SvgShape::gradientStops(const QDomNodeList& nodes)
{
    QGradientStops stops;
    for (int i = 0; i < nodes.count(); ++i) {
        const QDomNode node = nodes.at(i);
        // Blank text, comments and other elements between the stops are passed over.
        if (node.nodeName().toLower() != QLatin1String("stop"))
            continue;
        const Attributes attributes = attributeMap(node);
        const QMap<QString, QString> style = parseStyle(attributes.value(QStringLiteral("style")));
        // QGradient takes positions from 0 to 1, so "150%" becomes 1.
        const double offset = std::clamp(fraction(attributes.value(QStringLiteral("offset"))), 0.0, 1.0);
        QColor color(Qt::black);
        if (style.contains(QStringLiteral("stop-color"))) {
            QColor named;
            named.setNamedColor(style.value(QStringLiteral("stop-color")));
            if (named.isValid())
                color = named;
        }
        // Set after the colour, because it replaces whatever alpha the colour brought with it.
        if (style.contains(QStringLiteral("stop-opacity")))
            color.setAlphaF(std::clamp(fraction(style.value(QStringLiteral("stop-opacity"))), 0.0, 1.0));
        stops.append({offset, color});
    }
    // setStops wants rising positions. The sort is stable, so two stops at the same offset keep
    // their file order, which decides the colours on each side of a hard edge.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    return stops;
}

// Only the stops are filled in; the gradient's coordinates stay at Qt's defaults, since the caller
// looks at nothing but the alpha of the stops.
QGradient SvgShape::linearGradient(const QDomNode& node)
{
    QLinearGradient gradient;
    gradient.setStops(gradientStops(node.childNodes()));
    return gradient;
}

// Read for its stops alone, like the linear one.
QGradient SvgShape::radialGradient(const QDomNode& node)
{
    QRadialGradient gradient;
    gradient.setStops(gradientStops(node.childNodes()));
    return gradient;
}

// Reads one number at position and moves position behind what was taken: sign, digits, point,
// digits, exponent. It stops at the first character that cannot continue the number, so numbers
// may touch: "10-5" gives 10 and then -5, and "1.5.5" gives 1.5 and then .5. What does not convert
// gives 0, with position moved all the same. Leading blanks are for the caller to skip.
double SvgShape::toNumber(const QChar*& position, const QChar* end)
{
    QByteArray text;
    const QChar* p = position;
    // Takes one character, or refuses without moving once 255 are collected. The refusal is what
    // ends the digit loops below; the rest of an overlong number stays in the input.
    auto take = [&](bool keep) {
        if (text.size() >= 255)
            return false;
        if (keep)
            text.append(char(p->unicode()));
        ++p;
        return true;
    };
    // A plus is stepped over but not kept.
    if (p < end && (*p == QLatin1Char('-') || *p == QLatin1Char('+')))
        take(*p == QLatin1Char('-'));
    // The loop has no body because take does the work in the condition.
    while (isDigit(p, end) && take(true)) {
    }
    if (p < end && *p == QLatin1Char('.') && text.size() < 255) {
        take(true);
        while (isDigit(p, end) && take(true)) {
        }
    }
    if (p < end && (*p == QLatin1Char('e') || *p == QLatin1Char('E')) && text.size() < 255) {
        take(true);
        if (p < end && (*p == QLatin1Char('-') || *p == QLatin1Char('+')) && text.size() < 255)
            take(true);
        while (isDigit(p, end) && take(true)) {
        }
    }
    // Set before the conversion, so a number that fails to convert still moves the caller on.
    position = p;
    bool ok = false;
    const double value = QLocale::c().toDouble(QString::fromLatin1(text), &ok);
    // A number past the double range, such as "1e999", ends up as 0 here.
    return ok ? finiteOrZero(value) : 0.0;
}

// Reads numbers until a character that cannot start one, and leaves position there. In path data
// that character is the next command: "10-5,3L" gives 10, -5 and 3 and stops at "L". At most one
// comma is passed between two numbers, so ",," ends the list.
QVector<double> SvgShape::toNumbers(const QChar*& position, const QChar* end)
{
    QVector<double> numbers;
    skipSpaces(position, end);
    while (position < end
           && (isDigit(position, end) || *position == QLatin1Char('-') || *position == QLatin1Char('+')
               || *position == QLatin1Char('.'))) {
        const QChar* before = position;
        numbers.append(toNumber(position, end));
        // A lone sign or point collects nothing but its own character; never stand still.
        if (position == before)
            ++position;
        skipSpaces(position, end);
        if (position < end && *position == QLatin1Char(','))
            ++position;
        skipSpaces(position, end);
    }
    return numbers;
}

// Adds an elliptical arc as cubic curves. The end points are mapped to a space where the ellipse
// is a circle of radius 1, centre and angles are found there, and the curve points are mapped
// back. The path's current point must be (currentX, currentY), because the first curve starts
// wherever the path stands.
void SvgShape::arcTo(QPainterPath& path, double rx, double ry, double xAxisRotation, int largeArcFlag, int sweepFlag,
                     double x, double y, double currentX, double currentY)
{
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0 || (x == currentX && y == currentY))
        return;
    const double phi = std::fmod(xAxisRotation, 360.0) * M_PI / 180.0;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    // Half the chord, turned into the ellipse's own axes by the next two steps.
    const double dx = (currentX - x) / 2;
    const double dy = (currentY - y) / 2;
    const double x1 = cosPhi * dx + sinPhi * dy;
    const double y1 = -sinPhi * dx + cosPhi * dy;
    // Above 1 the ellipse is too small to reach both points, and both radii grow until it just
    // does. For radii of 5 and a chord from (0, 0) to (20, 0), lambda is 100 / 25 = 4, so the
    // radii double to 10.
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    auto toUnit = [&](double px, double py) {
        return QPointF((cosPhi * px + sinPhi * py) / rx, (-sinPhi * px + cosPhi * py) / ry);
    };
    const QPointF p0 = toUnit(currentX, currentY);
    const QPointF p1 = toUnit(x, y);
    const double d = (p1.x() - p0.x()) * (p1.x() - p0.x()) + (p1.y() - p0.y()) * (p1.y() - p0.y());
    // d is the squared chord length on the unit circle. The root of this value, times the chord,
    // is the distance from the chord's middle to the centre. After radii were enlarged, rounding
    // can leave it just under 0, where the root would be NaN.
    double sfactorSq = 1.0 / d - 0.25;
    if (sfactorSq < 0)
        sfactorSq = 0;
    double sfactor = std::sqrt(sfactorSq);
    // Two circles of radius 1 pass through both points, with centres on opposite sides of the
    // chord. The two flags together choose the side.
    if (sweepFlag == largeArcFlag)
        sfactor = -sfactor;
    const double cx = 0.5 * (p0.x() + p1.x()) - sfactor * (p1.y() - p0.y());
    const double cy = 0.5 * (p0.y() + p1.y()) + sfactor * (p1.x() - p0.x());
    const double th0 = std::atan2(p0.y() - cy, p0.x() - cx);
    const double th1 = std::atan2(p1.y() - cy, p1.x() - cx);
    // atan2 gives angles within half a turn of zero, so the difference can go the wrong way round.
    // From 170 to -170 degrees it is -340; with the sweep flag set, a full turn is added and the
    // arc becomes 20 degrees.
    double thArc = th1 - th0;
    if (thArc < 0 && sweepFlag)
        thArc += 2 * M_PI;
    else if (thArc > 0 && !sweepFlag)
        thArc -= 2 * M_PI;
    // Huge radii or coordinates overflow into NaN here; such an arc adds nothing (and the
    // segment count below must never come from NaN).
    if (!std::isfinite(thArc) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx)
        || !std::isfinite(ry))
        return;
    // One curve for about each quarter turn. The added 0.001 keeps rounding from adding a curve: a
    // half turn gives 1.9987, which rounds up to 2, and a full turn gives 4.
    const int segments = int(std::ceil(std::abs(thArc / (M_PI * 0.5 + 0.001))));
    // The inverse of toUnit: scaled by the radii first, then turned back.
    auto fromUnit = [&](double u, double v) {
        return QPointF(cosPhi * rx * u - sinPhi * ry * v, sinPhi * rx * u + cosPhi * ry * v);
    };
    for (int i = 0; i < segments; ++i) {
        const double a = th0 + i * thArc / segments;
        const double b = th0 + (i + 1) * thArc / segments;
        const double h = 0.5 * (b - a);
        // Length of the control handles for a cubic that follows the circle from a to b. It equals
        // 4/3 times the tangent of h / 2, which is about 0.5523 for a quarter turn.
        const double t = (8.0 / 3.0) * std::sin(h * 0.5) * std::sin(h * 0.5) / std::sin(h);
        const double x1u = cx + std::cos(a) - t * std::sin(a);
        const double y1u = cy + std::sin(a) + t * std::cos(a);
        const double x3u = cx + std::cos(b);
        const double y3u = cy + std::sin(b);
        const double x2u = x3u + t * std::sin(b);
        const double y2u = y3u - t * std::cos(b);
        path.cubicTo(fromUnit(x1u, y1u), fromUnit(x2u, y2u), fromUnit(x3u, y3u));
    }
}

// Reads path data one command at a time and adds it to path. A command cut short is dropped
// without failing. The result is false only if numbers follow a letter that is no command, and
// path then holds what was read up to there.
bool SvgShape::parsePathData(const QStringRef& data, QPainterPath& path)
{
    const QChar* p = data.constData();
    const QChar* const end = p + data.size();
    // (x, y) is the current point and (x0, y0) the start of the subpath. The control point is
    // shared by cubic and quadratic curves; last tells which kind set it, so that a smooth curve
    // mirrors only one of its own kind.
    double x = 0, y = 0, x0 = 0, y0 = 0, controlX = 0, controlY = 0;
    char last = 0;
    while (p < end) {
        skipSpaces(p, end);
        if (p >= end)
            break;
        // Characters outside ASCII become '?', which no case below knows, so the narrowing cannot
        // turn one into a valid command letter.
        char command = p->unicode() < 128 ? char(p->unicode()) : '?';
        ++p;
        if (command == 'A' || command == 'a') {
            // Flags written 0 or 1 are one character each, so "10-25,25" is two flags and a
            // point; any other flag is read as a number and truncated. An arc cut short adds
            // nothing, as other commands cut short do.
            skipSpaces(p, end);
            bool complete = true;
            // One command letter may be followed by several arcs, each starting where the last one
            // ended.
            while (complete && startsNumber(p, end)) {
                double v[7];
                for (int k = 0; k < 7 && complete; ++k) {
                    if (k == 3 || k == 4) {
                        // Looks one character ahead, so that "0.7" is not split into the flag 0
                        // and the number .7 but read whole and truncated to 0.
                        const bool fractionOrExponent =
                                p + 1 < end
                                && (p[1] == QLatin1Char('.') || p[1] == QLatin1Char('e') || p[1] == QLatin1Char('E'));
                        if (p < end && (*p == QLatin1Char('0') || *p == QLatin1Char('1')) && !fractionOrExponent) {
                            v[k] = *p == QLatin1Char('1') ? 1 : 0;
                            ++p;
                        } else if (startsNumber(p, end)) {
                            // Kept within int so the truncation is defined; only zero or not and
                            // equal or not matter to the arc.
                            const double flag = toNumber(p, end);
                            v[k] = std::isnan(flag) ? 0 : std::trunc(std::clamp(flag, -1e9, 1e9));
                        } else {
                            complete = false;
                        }
                    } else if (startsNumber(p, end)) {
                        v[k] = toNumber(p, end);
                    } else {
                        complete = false;
                    }
                    if (complete)
                        skipSeparator(p, end);
                }
                if (!complete)
                    break;
                const bool relative = command == 'a';
                const double ex = v[5] + (relative ? x : 0);
                const double ey = v[6] + (relative ? y : 0);
                // x and y still hold the start of the arc here. They move afterwards, even if
                // arcTo added nothing, so that later relative commands count from the stated end.
                arcTo(path, v[0], v[1], v[2], int(v[3]), int(v[4]), ex, ey, x, y);
                x = ex;
                y = ey;
            }
            last = command;
            continue;
        }
        // Takes all numbers up to the next letter; the loop below deals them out in sets, which is
        // how a repeated command without its letter works.
        QVector<double> numbers = toNumbers(p, end);
        // Closing takes no numbers, so one is put in to make the loop run once.
        if (command == 'z' || command == 'Z')
            numbers.append(0);
        int i = 0;
        const int count = numbers.size();
        while (i < count) {
            const int left = count - i;
            const double* v = numbers.constData() + i;
            // Worked out anew for each set, because a relative set counts from the point where the
            // set before it ended.
            const bool relative = command >= 'a' && command <= 'z';
            const double ox = relative ? x : 0;
            const double oy = relative ? y : 0;
            switch (command) {
            case 'M':
            case 'm':
                if (left < 2) {
                    ++i;
                    continue;
                }
                x = x0 = v[0] + ox;
                y = y0 = v[1] + oy;
                path.moveTo(x, y);
                i += 2;
                // Further pairs after a move are lines: "M0 0 10 0 10 10" is one move and two
                // lines. A relative move turns into relative lines.
                command = command == 'm' ? 'l' : 'L';
                break;
            case 'L':
            case 'l':
                if (left < 2) {
                    ++i;
                    continue;
                }
                x = v[0] + ox;
                y = v[1] + oy;
                path.lineTo(x, y);
                i += 2;
                break;
            case 'H':
            case 'h':
                x = v[0] + ox;
                path.lineTo(x, y);
                i += 1;
                break;
            case 'V':
            case 'v':
                y = v[0] + oy;
                path.lineTo(x, y);
                i += 1;
                break;
            case 'C':
            case 'c':
                if (left < 6) {
                    i = count;
                    continue;
                }
                path.cubicTo(v[0] + ox, v[1] + oy, v[2] + ox, v[3] + oy, v[4] + ox, v[5] + oy);
                controlX = v[2] + ox;
                controlY = v[3] + oy;
                x = v[4] + ox;
                y = v[5] + oy;
                i += 6;
                break;
            case 'S':
            case 's': {
                if (left < 4) {
                    i = count;
                    continue;
                }
                // Mirrors the last control point in the current point: with the point at (10, 0)
                // and the control at (8, 5), the new one is (12, -5). After any other command the
                // current point itself serves.
                const bool reflect = last == 'C' || last == 'c' || last == 'S' || last == 's';
                const double c1x = reflect ? 2 * x - controlX : x;
                const double c1y = reflect ? 2 * y - controlY : y;
                path.cubicTo(c1x, c1y, v[0] + ox, v[1] + oy, v[2] + ox, v[3] + oy);
                controlX = v[0] + ox;
                controlY = v[1] + oy;
                x = v[2] + ox;
                y = v[3] + oy;
                i += 4;
                break;
            }
            case 'Q':
            case 'q':
                if (left < 4) {
                    i = count;
                    continue;
                }
                // Kept beyond this curve, as a following smooth one mirrors it.
                controlX = v[0] + ox;
                controlY = v[1] + oy;
                x = v[2] + ox;
                y = v[3] + oy;
                path.quadTo(controlX, controlY, x, y);
                i += 4;
                break;
            case 'T':
            case 't': {
                if (left < 2) {
                    i = count;
                    continue;
                }
                // The mirrored control is stored in its turn, so a chain of these curves continues
                // from one to the next. It must be worked out before x and y move to the new end.
                const bool reflect = last == 'Q' || last == 'q' || last == 'T' || last == 't';
                controlX = reflect ? 2 * x - controlX : x;
                controlY = reflect ? 2 * y - controlY : y;
                x = v[0] + ox;
                y = v[1] + oy;
                path.quadTo(controlX, controlY, x, y);
                i += 2;
                break;
            }
            case 'Z':
            case 'z':
                path.closeSubpath();
                // The next relative command counts from the start of the subpath that was just
                // closed.
                x = x0;
                y = y0;
                i += 1;
                break;
            default:
                return false;
            }
            last = command;
        }
    }
    return true;
}

// Data that fails gives an empty path, not the part read before the failure, so the element is
// left out whole.
QPainterPath SvgShape::pathElementPath(const Attributes& attributes)
{
    const QString d = attributes.value(QStringLiteral("d"));
    QPainterPath path;
    if (!parsePathData(QStringRef(&d), path))
        return QPainterPath();
    return path;
}

// A missing centre is (0, 0). A missing radius gives an empty path, which both readers pass over.
QPainterPath SvgShape::circlePath(const Attributes& attributes)
{
    const double cx = numberAttribute(attributes, QStringLiteral("cx"));
    const double cy = numberAttribute(attributes, QStringLiteral("cy"));
    const double r = numberAttribute(attributes, QStringLiteral("r"));
    QPainterPath path;
    if (r != 0)
        path.addEllipse(QRectF(cx - r, cy - r, 2 * r, 2 * r));
    return path;
}

QPainterPath SvgShape::ellipsePath(const Attributes& attributes)
{
    const double cx = numberAttribute(attributes, QStringLiteral("cx"));
    const double cy = numberAttribute(attributes, QStringLiteral("cy"));
    const double rx = numberAttribute(attributes, QStringLiteral("rx"));
    const double ry = numberAttribute(attributes, QStringLiteral("ry"));
    QPainterPath path;
    path.addEllipse(QRectF(cx - rx, cy - ry, 2 * rx, 2 * ry));
    return path;
}

QPainterPath SvgShape::rectPath(const Attributes& attributes)
{
    const double x = numberAttribute(attributes, QStringLiteral("x"));
    const double y = numberAttribute(attributes, QStringLiteral("y"));
    const double w = numberAttribute(attributes, QStringLiteral("width"));
    const double h = numberAttribute(attributes, QStringLiteral("height"));
    // Asked of the text, since the number alone cannot tell an absent radius from a stated 0.
    const bool hasRx = !attributes.value(QStringLiteral("rx")).isEmpty();
    const bool hasRy = !attributes.value(QStringLiteral("ry")).isEmpty();
    // Each radius is cut to half its side before it may stand in for the other: in a rect 10 wide
    // with an rx of 8 and no ry, both become 5.
    double rx = std::min(numberAttribute(attributes, QStringLiteral("rx")), w / 2);
    double ry = std::min(numberAttribute(attributes, QStringLiteral("ry")), h / 2);
    if (hasRx && !hasRy)
        ry = rx;
    else if (hasRy && !hasRx)
        rx = ry;
    else if (!hasRx && !hasRy)
        rx = ry = 0;
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), rx, ry, Qt::AbsoluteSize);
    return path;
}

QPainterPath SvgShape::polygonPath(const Attributes& attributes)
{
    const QString points = attributes.value(QStringLiteral("points"));
    const QChar* p = points.constData();
    const QVector<double> numbers = toNumbers(p, p + points.size());
    QPolygonF polygon;
    // Numbers are taken in pairs; an odd one at the end is dropped.
    for (int i = 0; i + 1 < numbers.size(); i += 2)
        polygon.append(QPointF(numbers.at(i), numbers.at(i + 1)));
    QPainterPath path;
    if (polygon.isEmpty())
        return path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

// A line encloses no area, so what shows of it is its stroke.
QPainterPath SvgShape::linePath(const Attributes& attributes)
{
    QPainterPath path(QPointF(numberAttribute(attributes, QStringLiteral("x1")),
                              numberAttribute(attributes, QStringLiteral("y1"))));
    path.lineTo(numberAttribute(attributes, QStringLiteral("x2")), numberAttribute(attributes, QStringLiteral("y2")));
    return path;
}

// In "translate(10,0) scale(2)" the scale acts first, so the point (1, 0) goes to (2, 0) and then
// to (12, 0). Anything that does not read, including an unknown function or too few arguments,
// gives the identity for the whole list, dropping functions that were read before it.
QTransform SvgShape::parseTransform(const QString& value)
{
    // A list of functions, blanks or commas between them, each applied to what the ones after it
    // give: QTransform's own operations, taken in the order written, compose that way.
    QTransform t;
    // Whole turns are taken off first, so 450 degrees is handled as 90.
    const auto angle = [](double degrees) { return std::fmod(degrees, 360.0); };
    int at = 0;
    const int size = value.size();
    while (true) {
        while (at < size && (value.at(at).isSpace() || value.at(at) == QLatin1Char(',')))
            ++at;
        if (at >= size)
            break;
        const int open = value.indexOf(QLatin1Char('('), at);
        const int close = open < 0 ? -1 : value.indexOf(QLatin1Char(')'), open + 1);
        // A list that does not read to its end maps nothing, as a single bad function did.
        if (close < 0)
            return QTransform();
        const QString name = value.mid(at, open - at).trimmed();
        QVector<double> a;
        for (const QString& part : splitList(value.mid(open + 1, close - open - 1)))
            a.append(wholeNumber(part));
        at = close + 1;
        const int n = a.size();
        // Arguments past the ones a function takes are passed over; a one-argument translate
        // or scale is read as SVG writes it.
        if (name == QLatin1String("matrix") && n >= 6)
            t = QTransform(a[0], a[1], a[2], a[3], a[4], a[5]) * t;
        else if (name == QLatin1String("translate") && n >= 1)
            t.translate(a[0], n >= 2 ? a[1] : 0.0);
        else if (name == QLatin1String("scale") && n >= 1)
            t.scale(a[0], n >= 2 ? a[1] : a[0]);
        else if (name == QLatin1String("rotate") && n == 1)
            t.rotate(angle(a[0]));
        else if (name == QLatin1String("rotate") && n >= 3) {
            // Turns about the given point. The steps act on a point from last to first: the centre
            // goes to the origin, the turn is made, and the centre goes back, so "rotate(90 10
            // 10)" leaves (10, 10) in place.
            t.translate(a[1], a[2]);
            t.rotate(angle(a[0]));
            t.translate(-a[1], -a[2]);
        } else if (name == QLatin1String("skewX") && n >= 1)
            t.shear(std::tan(angle(a[0]) * M_PI / 180.0), 0);
        else if (name == QLatin1String("skewY") && n >= 1)
            t.shear(0, std::tan(angle(a[0]) * M_PI / 180.0));
        else
            return QTransform();
        // Products of huge factors overflow; such a transform maps nothing.
        if (!finiteTransform(t))
            return QTransform();
    }
    return t;
}

namespace {

// Where a nested <svg> draws its content: its view box fitted into its width and height as its
// "preserveAspectRatio" says (centred and whole by default), moved to its x and y. A side
// without a number (absent, a percentage) is the view box's own. The numbers read are finite.
QTransform viewportTransform(const SvgShape::Attributes& attributes)
{
    const auto length = [&attributes](const QString& name, double fallback) {
        const QString value = attributes.value(name).trimmed();
        if (value.isEmpty() || value.endsWith(QLatin1Char('%')))
            return fallback;
        const QChar* p = value.constData();
        const double v = SvgShape::toNumber(p, p + value.size());
        return v >= 0 ? v : fallback;
    };
    const double x = length(QStringLiteral("x"), 0), y = length(QStringLiteral("y"), 0);
    QTransform placed = QTransform::fromTranslate(x, y);
    // Asked in mixed case, because these attributes come from scanAttributes, which keeps names as
    // written.
    const QString boxText = attributes.value(QStringLiteral("viewBox"));
    const QChar* p = boxText.constData();
    const QVector<double> box = SvgShape::toNumbers(p, p + boxText.size());
    // A box without a positive size cannot be fitted, as its sides are divided by below. The
    // drawing is then just moved to its place.
    if (box.size() < 4 || !(box[2] > 0) || !(box[3] > 0))
        return placed;
    const double width = length(QStringLiteral("width"), box[2]);
    const double height = length(QStringLiteral("height"), box[3]);
    double sx = width / box[2], sy = height / box[3];
    double dx = 0, dy = 0;
    const QString aspect = attributes.value(QStringLiteral("preserveAspectRatio")).trimmed();
    if (!aspect.startsWith(QLatin1String("none"))) {
        // The smaller scale shows the whole box, the larger one ("slice") fills the viewport. A
        // box of 10 by 10 in 40 by 20 gets scale 2 and 20 units to spare across, half of which go
        // to the left; with "slice" the scale is 4 and 10 units are cut off above and below.
        const double s = aspect.contains(QLatin1String("slice")) ? qMax(sx, sy) : qMin(sx, sy);
        // The part of the spare room that goes before the drawing: none, all or, by default, half.
        const auto share = [&aspect](const char* min, const char* max) {
            return aspect.contains(QLatin1String(min)) ? 0.0 : aspect.contains(QLatin1String(max)) ? 1.0 : 0.5;
        };
        dx = (width - box[2] * s) * share("xMin", "xMax");
        dy = (height - box[3] * s) * share("YMin", "YMax");
        sx = sy = s;
    }
    // QTransform applies the left factor first: the box corner goes to the origin, then come
    // scale, alignment and the move into place.
    const QTransform fitted = QTransform::fromTranslate(-box[0], -box[1]) * QTransform::fromScale(sx, sy)
                              * QTransform::fromTranslate(dx, dy) * placed;
    return finiteTransform(fitted) ? fitted : placed;
}

} // namespace

// Reads name="value" pairs from the text of a tag. A name is whatever stands before the equals
// sign, trimmed, and its case is kept. Text that breaks off ends the reading, and the pairs found
// so far are returned.
SvgShape::Attributes SvgShape::scanAttributes(const QString& text)
{
    Attributes map;
    if (text.trimmed().isEmpty())
        return map;
    const int size = text.size();
    int i = 0;
    while (i < size) {
        while (i < size && text.at(i).isSpace())
            ++i;
        if (i >= size)
            break;
        const int nameStart = i;
        while (i < size && text.at(i) != QLatin1Char('='))
            ++i;
        if (i >= size)
            break;
        const QString name = text.mid(nameStart, i - nameStart).trimmed();
        const int quote = text.indexOf(QLatin1Char('"'), i + 1);
        // A quote that is the last character opens no value.
        if (quote < 0 || quote == size - 1)
            break;
        const int close = text.indexOf(QLatin1Char('"'), quote + 1);
        if (close < 0)
            break;
        if (!name.isEmpty())
            map.insert(name, text.mid(quote + 1, close - quote - 1));
        i = close + 1;
    }
    return map;
}

// A file that cannot be read gives an empty path, the same as one without shapes; no message is
// passed on.
QPainterPath SvgShape::scanFile(const QString& path)
{
    const QByteArray bytes = readBoundedFile(path);
    if (bytes.isNull())
        return {};
    return scanData(bytes);
}

// Collects the filled shapes by walking from tag to tag, without a parser and without recursion.
// Strokes, fill colours and opacity are not looked at. The outline stays in the file's own
// coordinates, as the root's view box is not taken off as readData does. A file that breaks off
// gives the shapes found before the break.
QPainterPath SvgShape::scanData(const QByteArray& data)
{
    QPainterPath result;
    if (data.size() > MaxFileSize)
        return result;
    const QString text = QString::fromUtf8(data);
    // The open groups' transforms (each with its parents') and fill rules.
    struct Group {
        // Maps straight from the group's coordinates to those of the file, so a shape needs just
        // the innermost group's transform.
        QTransform transform;
        Qt::FillRule fillRule;
    };
    // The first entry stands for the file itself and is not removed by any end tag, so there is
    // always a last one to take.
    QVector<Group> groups{{QTransform(), Qt::WindingFill}};
    // Groups opened past MaxGroupDepth, which were not kept: their ends close nothing.
    int unkept = 0;
    // Open <svg> elements: the first is the file's own coordinates, each further one a viewport.
    int svgDepth = 0;
    int budget = MaxShapeElements;
    // The element whose content is being passed over, and how many of it are open.
    QString hidden;
    int hiddenDepth = 0;
    int i = 0;
    while (budget > 0) {
        const int open = text.indexOf(QLatin1Char('<'), i);
        if (open < 0)
            break;
        const int close = text.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0)
            break;
        int stop = close;
        // The length test keeps an empty "<>" from being looked into. The slash is cut off so it
        // does not end up in the name or the attributes.
        const bool selfClosing = stop > open + 1 && text.at(stop - 1) == QLatin1Char('/');
        if (selfClosing)
            --stop;
        const QString element = text.mid(open + 1, stop - open - 1);
        i = close + 1;
        int space = 0;
        // The name ends at the first blank. An end tag keeps its slash, so "</g>" gives the name
        // "/g".
        while (space < element.size() && !element.at(space).isSpace())
            ++space;
        const QString name = element.left(space).toLower();
        // What these hold is drawn only through a reference (which the scan does not follow),
        // never where it stands.
        if (!hidden.isEmpty()) {
            // Elements of the same name can nest, so they are counted, and reading resumes at the
            // end tag that brings the count to 0. The count is lowered only once the name has
            // matched in full, because && stops at the first test that fails.
            if (name == hidden && !selfClosing)
                ++hiddenDepth;
            else if (name.size() == hidden.size() + 1 && name.startsWith(QLatin1Char('/')) && name.endsWith(hidden)
                     && --hiddenDepth == 0)
                hidden.clear();
            continue;
        }
        // A self-closed container holds nothing and has no end tag, so there is nothing to pass
        // over.
        if (!selfClosing && neverDrawnInPlace(name)) {
            hidden = name;
            hiddenDepth = 1;
            continue;
        }
        if (name == QLatin1String("/g") || name == QLatin1String("/svg")) {
            if (name == QLatin1String("/svg"))
                svgDepth = qMax(0, svgDepth - 1);
            // Groups that were not kept are the innermost ones, so end tags use them up before the
            // stack is touched.
            if (unkept > 0)
                --unkept;
            else if (groups.size() > 1)
                groups.removeLast();
            continue;
        }
        const Attributes attributes = scanAttributes(element.mid(space + 1));
        // A reference into the vector, so it must not be used after the append further down, which
        // may move the entries. What is needed of it is copied before that.
        const Group& parent = groups.constLast();
        const Qt::FillRule fillRule = fillRuleOf(attributes, parent.fillRule);
        // The element's own transform is the left factor and so acts first, then that of the
        // groups around it.
        QTransform transform = attributes.contains(QStringLiteral("transform"))
                                       ? parseTransform(attributes.value(QStringLiteral("transform"))) *
                                                 parent.transform
                                       : parent.transform;
        if (name == QLatin1String("g") || name == QLatin1String("svg")) {
            if (name == QLatin1String("svg")) {
                // A nested drawing places its view box into its own x, y, width and height.
                if (svgDepth > 0)
                    transform = viewportTransform(attributes) * transform;
                if (!selfClosing)
                    ++svgDepth;
            }
            // It has no content and no end tag; on the stack it would wrongly apply to everything
            // after it.
            if (selfClosing)
                continue;
            // At most 64 groups are kept above the first entry. Shapes in deeper groups take the
            // transform and fill rule of the last group that was kept.
            if (groups.size() <= MaxGroupDepth)
                groups.append({transform, fillRule});
            else
                ++unkept;
            continue;
        }
        if (name != QLatin1String("circle") && name != QLatin1String("ellipse") && name != QLatin1String("rect")
            && name != QLatin1String("polygon") && name != QLatin1String("path"))
            continue;
        QPainterPath geometry;
        if (name == QLatin1String("circle"))
            geometry = circlePath(attributes);
        else if (name == QLatin1String("ellipse"))
            geometry = ellipsePath(attributes);
        else if (name == QLatin1String("rect"))
            geometry = rectPath(attributes);
        else if (name == QLatin1String("polygon"))
            geometry = polygonPath(attributes);
        else
            geometry = pathElementPath(attributes);
        if (geometry.isEmpty())
            continue;
        geometry.closeSubpath();
        geometry.setFillRule(fillRule);
        if (!transform.isIdentity())
            geometry = transform.map(geometry);
        // Tested after the mapping, which can carry a shape far out, and before the budget is
        // charged, so shapes left out cost nothing.
        if (!withinReach(geometry))
            continue;
        --budget;
        // United, so each element keeps its own fill rule and overlaps stay filled.
        result = result.isEmpty() ? geometry : result.united(geometry);
    }
    return result;
}
