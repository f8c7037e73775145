/*
 * Cuts a photo into the cells of one of twenty designs and paints each cell with a patch of that
 * same photo. process copies the input onto a premultiplied canvas and drawCollage runs a Collage
 * on it, whose constructor turns the stored parameters into pixel measures and keeps an untouched
 * copy of the photo. run then calls one design method, which clips and paints its cells one after
 * another while gathering edges in a shared outline path. That outline is stroked last, over the
 * finished cells. Random cells draw from one seeded stream, so the order of paint calls is part of
 * the result.
 */
#include "editor/lines/FilterGeometricCollageWorker.h"

#include "common/math/Geometry.h"
#include "editor/lines/LineEffectTypes.h"
#include "editor/lines/LinePatternRender.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegion>
#include <QTransform>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

constexpr double Pi = 3.14159265358979323846;
const double Sqrt3 = std::sqrt(3.0);

// The values are the positions that LineEffectTypes::indexOf gives for the stored type names, so
// the order here has to match that list. FullTriangles is 19.
enum Type {
    Circle = 0,
    CircleInCircle,
    TriangleInCircle,
    TriangleInTriangleInCircle,
    CircleInTriangleInCircle,
    TriangleLine,
    TriangleInTriangleLine,
    Aperture,
    StarInCircle,
    SixCircles,
    EightCircles,
    CirclesAndTrianglesInCircle,
    StarInStarInCircle,
    ConvexBoxInBox,
    ConcaveBoxInBox,
    SixDirectionTriangles,
    BoxesInHexagon,
    FourBoxes,
    TrianglesInHexagon,
    FullTriangles
};

double radians(double degrees)
{
    return degrees * Pi / 180.0;
}

// The % operator keeps the sign of its left operand, so a plain remainder would give -1 for index
// -1. Here wrap(-1, 6) goes -1, 5, 5, which lets the designs write i - 1 and i + 1 freely.
int wrap(int i, int n)
{
    return ((i % n) + n) % n;
}

// Reals in [0, 1) from two successive 32-bit outputs, the first as the low half, so a seed gives
// the same arrangement on every platform.
class SeededReals {
public:
    explicit SeededReals(quint32 seed) { m_engine.seed(seed); }
    double unit()
    {
        // Two statements fix which output becomes the low half; within one expression the compiler
        // could call the engine in either order.
        const double a = m_engine();
        const double b = m_engine();
        // The sum needs up to 64 bits and a double holds 53. With both outputs at 4294967295 it
        // rounds up to 2^64, and the quotient is exactly 1.
        const double u = (a + b * 4294967296.0) / 18446744073709551616.0;
        // Rounding can reach 1; the range stays half-open.
        return u < 1.0 ? u : std::nextafter(1.0, 0.0);
    }

private:
    // The standard prescribes this engine's output sequence, whereas the results of its real
    // distributions may differ between libraries; that is why unit() does the scaling itself.
    std::mt19937 m_engine;
};

// A stored 32-bit value ("seed", "color"): negative whole numbers wrap as an unsigned read does;
// what no 32-bit number holds is kept at the nearest end, and NaN or text reads 0.
quint32 storedUnsigned(const QVariant& value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    // The step through qint64 is needed because converting a negative double straight to an
    // unsigned type is undefined. So -1 becomes 4294967295, and 5e9 is clamped to that same value.
    return quint32(qint64(std::clamp(v, -2147483648.0, 4294967295.0)));
}

// The point at distance rho from x in direction theta (degrees, counter-clockwise on screen).
QPointF around(const QPointF& x, double rho, double theta)
{
    const double a = radians(theta);
    // Image y grows downwards, so the sine is subtracted: theta 90 gives the point straight above
    // x.
    return QPointF(x.x() + rho * std::cos(a), x.y() - rho * std::sin(a));
}

// One closed region built step by step; the fill closes it.
class Piece {
public:
    explicit Piece(const QPointF& from) { m_path.moveTo(from); }
    // An arc of the circle (x, rho) from theta over sweep degrees; a straight line joins the
    // current point to its start first.
    Piece& arc(const QPointF& x, double rho, double theta, double sweep)
    {
        // arcTo measures angles as around() does, in degrees counter-clockwise from the right, so
        // the two can be mixed. A negative sweep runs clockwise. Cells are closed by making each
        // arc start where the last one ended; a wrong start angle shows up as a stray straight
        // edge.
        m_path.arcTo(QRectF(x.x() - rho, x.y() - rho, 2 * rho, 2 * rho), theta, sweep);
        return *this;
    }
    Piece& line(const QPointF& q)
    {
        m_path.lineTo(q);
        return *this;
    }
    const QPainterPath& path() const { return m_path; }

private:
    QPainterPath m_path;
};

// Holds the state of a single drawing: construct it on the picture, then call run once. The design
// methods only paint cells and add to m_outline; run owns the painter's begin and end and the
// final stroke.
class Collage {
public:
    Collage(QImage& image, const QVariantMap& parameters);
    void run();

private:
    QPointF pt(double rho, double theta) const { return around(m_c, rho, theta); }
    void paint(const QPainterPath& piece, bool random, double rotation);
    // Cells made with Piece add nothing to the outline, so a design using them must add their
    // edges itself with outlineSegment or outlineCircle.
    void paint(const Piece& piece) { paint(piece.path(), true, 0); }
    // A polygon piece: its points go into the outline as an open polyline, then it is painted
    // with a random patch.
    void polygon(const QVector<QPointF>& points);
    void outlineSegment(const QPointF& a, const QPointF& b);
    void outlineCircle(const QPointF& x, double rho) { m_outline.addEllipse(x, rho, rho); }

    void circles(bool ring);
    void triangleInCircle(int type);
    void triangleLine();
    void triangleInTriangleLine();
    void aperture();
    void starInCircle();
    void sixCircles();
    void eightCircles();
    void circlesAndTrianglesInCircle();
    void starInStarInCircle();
    void convexBoxInBox();
    void concaveBoxInBox();
    void sixDirectionTriangles();
    void boxesInHexagon();
    void fourBoxes();
    void trianglesInHexagon();
    void fullTriangles();

    // A reference, not a copy: the caller's picture is painted directly and must outlive this
    // object.
    QImage& m_image;
    // The photo as it was before the first cell. Patches are read from here, so a cell never shows
    // parts of cells painted earlier.
    const QImage m_source;
    SeededReals m_random;
    QPainter m_painter;
    // Edges in picture coordinates, gathered while the cells are painted and stroked once by run.
    QPainterPath m_outline;
    int m_type = FullTriangles;
    int m_w = 0;
    int m_h = 0;
    QPointF m_c;
    double m_R = 0;
    double m_penWidth = 0;
    // Degrees, used only by the two circle designs.
    int m_angle = 0;
    QColor m_color;
};

// Lengths scale with the shorter side, so a design keeps its proportions at different picture
// sizes. For 1000 x 600 with radius 80 and thickness 50, half is 300, m_R is 240 and the pen is
// 600 / 72 * 0.5, about 4.2 pixels.
Collage::Collage(QImage& image, const QVariantMap& parameters)
    : m_image(image)
    , m_source(image.copy())
    , m_random(storedUnsigned(parameters.value(QStringLiteral("seed"))))
{
    using LinePatternRender::wholeValue;
    m_w = image.width();
    m_h = image.height();
    m_type = LineEffectTypes::indexOf(LineEffectTypes::GeometricCollage,
                                      parameters.value(QStringLiteral("type")).toString());
    m_c = LinePatternRender::centre(parameters, m_w, m_h);
    const int m = std::min(m_w, m_h);
    // Integer halving: a shorter side of 101 gives 50, so the full radius never exceeds half that
    // side.
    const int half = m / 2;
    m_R = half * double(wholeValue(parameters, QStringLiteral("radius"), 0, 100)) / 100.0;
    m_penWidth = m / 72.0 * wholeValue(parameters, QStringLiteral("thickness"), 0, 100) / 100.0;
    m_angle = wholeValue(parameters, QStringLiteral("angle"), -180, 180);
    // Built from the RGB value alone: the stroke is always opaque.
    m_color = QColor(QRgb(storedUnsigned(parameters.value(QStringLiteral("color")))));
}

// Paints the cells first and the edges after them, because a later cell would otherwise cover half
// of the stroke it shares with its neighbour. If the painter cannot start, the picture stays as it
// was.
void Collage::run()
{
    if (!m_painter.begin(&m_image))
        return;
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    QPen pen(m_color, m_penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.save();

    switch (m_type) {
    case Circle:
        circles(false);
        break;
    case CircleInCircle:
        circles(true);
        break;
    case TriangleInCircle:
    case TriangleInTriangleInCircle:
    case CircleInTriangleInCircle:
        triangleInCircle(m_type);
        break;
    case TriangleLine:
        triangleLine();
        break;
    case TriangleInTriangleLine:
        triangleInTriangleLine();
        break;
    case Aperture:
        aperture();
        break;
    case StarInCircle:
        starInCircle();
        break;
    case SixCircles:
        sixCircles();
        break;
    case EightCircles:
        eightCircles();
        break;
    case CirclesAndTrianglesInCircle:
        circlesAndTrianglesInCircle();
        break;
    case StarInStarInCircle:
        starInStarInCircle();
        break;
    case ConvexBoxInBox:
        convexBoxInBox();
        break;
    case ConcaveBoxInBox:
        concaveBoxInBox();
        break;
    case SixDirectionTriangles:
        sixDirectionTriangles();
        break;
    case BoxesInHexagon:
        boxesInHexagon();
        break;
    case FourBoxes:
        fourBoxes();
        break;
    case TrianglesInHexagon:
        trianglesInHexagon();
        break;
    // Values without a case of their own, including a negative index, end up here as well as
    // FullTriangles.
    default:
        fullTriangles();
        break;
    }

    // Qt treats a pen of width 0 as a one-pixel cosmetic pen, so zero thickness has to skip the
    // stroke altogether.
    if (m_penWidth > 0) {
        // The strip designs have sharp corners.
        if (m_type == TriangleLine || m_type == TriangleInTriangleLine)
            pen.setJoinStyle(Qt::MiterJoin);
        // The painter keeps its own copy of the pen, so the changed join takes effect only once
        // the pen is set again. The brush is still empty, which keeps drawPath from filling the
        // cells.
        m_painter.setPen(pen);
        m_painter.drawPath(m_outline);
    }
    m_painter.restore();
    m_painter.end();
}

// Clips to the cell, then draws a rectangle of the photo as large as the cell's bounding box,
// centred on that box. With random false the rectangle comes from the same place in the photo, so
// only rotation changes what is seen. Clip and transform are put back before returning.
void Collage::paint(const QPainterPath& piece, bool random, double rotation)
{
    const bool clipping = m_painter.hasClipping();
    const QRegion region = m_painter.clipRegion();
    // The clip is set while the transform is still the identity. Set after the rotation, it would
    // turn the cell itself and not just the photo inside it.
    m_painter.setClipPath(piece, Qt::ReplaceClip);
    const QRectF b = piece.boundingRect();
    QRectF source = b;
    if (random) {
        // Each random cell takes exactly two numbers from the stream, x first. Adding, dropping or
        // reordering a paint call therefore changes the patches of the cells after it for the same
        // seed. For a photo 1000 wide and a box 200 wide, u1 = 0.5 puts the patch at x = 400.
        const double u1 = m_random.unit();
        const double u2 = m_random.unit();
        source = QRectF((m_w - b.width()) * u1, (m_h - b.height()) * u2, b.width(), b.height());
    }
    // Points are rotated first and moved second, so the turn is about the box centre. A positive
    // angle turns clockwise on screen, opposite to the angles used by pt().
    QTransform place;
    place.translate(b.center().x(), b.center().y());
    place.rotate(rotation);
    m_painter.setTransform(place);
    m_painter.drawImage(QRectF(-b.width() / 2, -b.height() / 2, b.width(), b.height()), m_source, source);
    m_painter.resetTransform();
    // The region is in picture coordinates, so the transform has to be reset first. setClipRegion
    // also switches clipping on, which is why the saved flag is restored after it.
    m_painter.setClipRegion(region, Qt::ReplaceClip);
    m_painter.setClipping(clipping);
}

// The closing edge is stroked only if the caller repeats the first point. Callers that leave it
// out rely on a neighbouring cell or chord to draw that edge; the fill is closed either way.
void Collage::polygon(const QVector<QPointF>& points)
{
    if (points.isEmpty())
        return;
    m_outline.moveTo(points.first());
    for (int i = 1; i < points.size(); ++i)
        m_outline.lineTo(points.at(i));
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    paint(path, true, 0);
}

void Collage::outlineSegment(const QPointF& a, const QPointF& b)
{
    m_outline.moveTo(a);
    m_outline.lineTo(b);
}

// Types 0 and 1: the photo under the disc (or the ring) turned about the centre.
void Collage::circles(bool ring)
{
    // The path's default odd-even fill turns the second ellipse into a hole, so the inner disc
    // keeps the unturned photo. The bounding box is a square around the circle, so it still covers
    // the disc at whatever angle it is turned.
    QPainterPath piece;
    outlineCircle(m_c, m_R);
    piece.addEllipse(m_c, m_R, m_R);
    if (ring) {
        outlineCircle(m_c, 0.7 * m_R);
        piece.addEllipse(m_c, 0.7 * m_R, 0.7 * m_R);
    }
    paint(piece, false, m_angle);
}

// Types 2 to 4: a triangle in the circle, its corners cut by the midpoint triangle (3) or by the
// inscribed circle (4).
void Collage::triangleInCircle(int type)
{
    const double R = m_R;
    // V(0), V(1) and V(2) lie lower right, top and lower left. M(i) is the midpoint of the side
    // from V(i) to V(i + 1): the sides of this triangle are R / 2 from the centre, which is also
    // the radius of the inscribed circle.
    const auto V = [&](int i) { return pt(R, 120 * wrap(i, 3) - 30); };
    const auto M = [&](int i) { return pt(R / 2, 120 * wrap(i, 3) + 30); };
    outlineCircle(m_c, R);
    // Type 4 paints its corners as Pieces, so the sides are added by hand here; types 2 and 3 get
    // theirs from polygon().
    if (type == CircleInTriangleInCircle) {
        for (int i = 0; i < 3; ++i)
            outlineSegment(V(i), V(i - 1));
        outlineCircle(m_c, R / 2);
    }
    for (int i = 0; i < 3; ++i)
        paint(Piece(V(i)).arc(m_c, R, 120 * i - 30, 120));
    if (type == TriangleInCircle) {
        polygon({V(0), V(1), V(2), V(0)});
    } else if (type == TriangleInTriangleInCircle) {
        for (int i = 0; i < 3; ++i)
            polygon({V(i), M(i), M(i - 1), V(i)});
        polygon({M(0), M(1), M(2), M(0)});
    } else {
        // Each corner runs from V(i) to the tangent point M(i), then clockwise along the inscribed
        // circle to M(i - 1). For i = 0 the arc goes from 30 to -90 degrees.
        for (int i = 0; i < 3; ++i)
            paint(Piece(V(i)).line(M(i)).arc(m_c, R / 2, 120 * i + 30, -120));
        QPainterPath disc;
        disc.addEllipse(m_c, R / 2, R / 2);
        paint(disc, true, 0);
    }
}

// Type 5: three strips along the sides of a triangle, with gaps between them.
void Collage::triangleLine()
{
    const double R = m_R;
    const auto A = [&](int i) { return pt(R, 120 * wrap(i, 3) - 30); };
    const auto B = [&](int i) { return pt(0.44 * R, 120 * wrap(i, 3) - 30); };
    // Measured along the strip, but the cut is slanted by 60 degrees, so only 0.866 of it
    // separates the edges. The 1.2 pen widths become about 1.04, just enough for the two half
    // strokes, and the R / 60 part stays visible. With R = 240 and a pen of 5 the gap is 10.
    const double gap = 1.2 * m_penWidth + R / 60;
    for (int i = 0; i < 3; ++i) {
        const QPointF x1 = lineIntersection(lineThroughPoints(A(i), A(i - 1)), lineThroughPoints(B(i), B(i + 1)));
        const QPointF x2 = B(i + 1);
        const QPointF x3 = lineIntersection(lineThroughPoints(A(i), A(i + 1)), lineThroughPoints(B(i + 1), B(i - 1)));
        // The direction from A(i + 1) back to A(i). Only the far end of the strip moves this way,
        // away from the next strip, whose near edge lies on the unshifted line.
        const double phi = radians(120 * i - 60);
        const QPointF shift(gap * std::cos(phi), -gap * std::sin(phi));
        polygon({A(i), x1, x2 + shift, x3 + shift, A(i)});
    }
}

// Type 6: two triangular frames, one inside the other.
void Collage::triangleInTriangleLine()
{
    const auto addTriangle = [&](QPainterPath& path, double rho) {
        path.moveTo(pt(rho, 90));
        path.lineTo(pt(rho, 210));
        path.lineTo(pt(rho, 330));
        path.lineTo(pt(rho, 90));
    };
    const double R = m_R;
    // Both bands come out R / 6 wide with R / 12 between them, since a triangle's sides lie at
    // half its corner radius: for R = 240, 40 and 20 pixels. Odd-even filling leaves the inner
    // triangle of each pair open.
    for (const auto& radii : {std::make_pair(R, 4 * R / 6), std::make_pair(3 * R / 6, R / 6)}) {
        QPainterPath frame;
        addTriangle(frame, radii.first);
        addTriangle(frame, radii.second);
        m_outline.addPath(frame);
        paint(frame, true, 0);
    }
}

// Type 7: six blades around a hexagonal opening.
void Collage::aperture()
{
    const double R = m_R;
    const auto Y = [&](int i) { return pt(R, 60 * wrap(i, 6) - 60); };
    const auto X = [&](int i) { return pt(R / Sqrt3, 60 * wrap(i, 6) - 90); };
    for (int i = 0; i < 6; ++i)
        paint(Piece(X(i)).line(Y(i)).arc(m_c, R, 60 * i - 60, 60).line(X(i)));
    QPainterPath hexagon;
    hexagon.moveTo(X(0));
    for (int i = 1; i <= 6; ++i)
        hexagon.lineTo(X(i));
    paint(hexagon, true, 0);
    outlineCircle(m_c, R);
    // One segment draws two edges: it follows the opening's side from X(i) to X(i + 1), its
    // midpoint, and continues along the blade edge to Y(i + 1).
    for (int i = 0; i < 6; ++i)
        outlineSegment(X(i), Y(i + 1));
}

// Type 8: a six-pointed star in the circle.
void Collage::starInCircle()
{
    const double R = m_R;
    const auto H = [&](int i) { return pt(R, 60 * wrap(i, 6) - 30); };
    // The points where neighbouring chords of the star cross, which are the corners of its inner
    // hexagon.
    const auto I = [&](int i) { return pt(R / Sqrt3, 60 * wrap(i, 6)); };
    for (int i = 0; i < 6; ++i)
        outlineSegment(H(i), H(i + 2));
    outlineCircle(m_c, R);
    for (int i = 0; i < 6; ++i)
        paint(Piece(H(i)).arc(m_c, R, 60 * i - 30, 60).line(I(i)));
    for (int i = 0; i < 6; ++i)
        paint(Piece(H(i)).line(I(i)).line(I(i - 1)));
    // The outline added here lies on chords already present, so the missing last side is stroked
    // anyway.
    polygon({I(0), I(1), I(2), I(3), I(4), I(5)});
}

// Type 9: six circles of half the radius through the centre.
void Collage::sixCircles()
{
    const double R = m_R;
    const double r = R / 2;
    const auto S = [&](int k) { return pt(r, 60 * wrap(k, 6) + 30); };
    // T(k) is where circles k and k + 1 cross away from the centre, at 2 * r * cos 30; O(k) is
    // where circle k touches the outer one.
    const auto T = [&](int k) { return pt(Sqrt3 * R / 2, 60 * wrap(k, 6) + 60); };
    const auto O = [&](int k) { return pt(R, 60 * wrap(k, 6) + 30); };
    for (int k = 0; k < 6; ++k)
        outlineCircle(S(k), r);
    outlineCircle(m_c, R);
    for (int k = 0; k < 6; ++k) {
        const double t = 60 * k + 30;
        // Four cells for each k, each a closed chain of arcs. This first one is the leaf shared by
        // circles k + 1 and k - 1: out from the centre to S(k) on one, back on the other.
        paint(Piece(m_c).arc(S(k + 1), r, t + 240, 60).arc(S(k - 1), r, t + 60, 60));
        paint(Piece(m_c)
                  .arc(S(k - 1), r, t + 120, -60)
                  .arc(S(k + 1), r, t - 60, 60)
                  .arc(S(k), r, t + 60, 60)
                  .arc(S(k + 2), r, t, -60));
        paint(Piece(T(k - 1)).arc(S(k), r, t - 60, 120).arc(S(k + 1), r, t, -60).arc(S(k - 1), r, t + 60, -60));
        paint(Piece(O(k)).arc(m_c, R, t, 60).arc(S(k + 1), r, t + 60, -60).arc(S(k), r, t + 60, -60));
    }
}

// Type 10: eight circles round a central one, each touching the outer circle.
void Collage::eightCircles()
{
    const double R = m_R;
    // This is (sqrt 2 - 1) * R, about 99.4 for R = 240, and d is then sqrt 2 times rho. Circles k
    // and k + 2 therefore just touch, at a point on the central circle, which gives the plain 45,
    // 135 and 225 degree angles below.
    const double rho = std::sqrt(8 * R * R) / 2 - R;
    const double d = R - rho;
    const auto E = [&](int k) { return pt(d, 45 * wrap(k, 8)); };
    // Where neighbouring circles meet, as seen from circle k's centre.
    const double beta = 0.964558 * 180.0 / Pi;
    // From E(k), the outer crossing with circle k + 1 lies beta, about 55.3 degrees, off the
    // outward direction. The inner crossing lies gamma, about 10.3 degrees, off the direction to
    // the centre.
    const double gamma = beta - 45;
    outlineCircle(m_c, rho);
    for (int k = 0; k < 8; ++k)
        outlineCircle(E(k), rho);
    for (int k = 0; k < 8; ++k) {
        const double phi = 45 * k;
        paint(Piece(around(E(k), rho, phi - beta))
                  .arc(E(k), rho, phi - beta, 2 * beta)
                  .arc(E(k + 1), rho, phi + 45 - beta, -(135 - beta))
                  .arc(E(k - 1), rho, phi - 45 + 135, -(135 - beta)));
        paint(Piece(around(E(k), rho, phi + 180 - gamma))
                  .arc(E(k), rho, phi + 180 - gamma, 2 * gamma)
                  .arc(E(k - 1), rho, phi - 45 + 180 - gamma, -(45 - gamma))
                  .arc(E(k + 1), rho, phi + 45 + 225, -(45 - gamma)));
        paint(Piece(pt(rho, phi + 45))
                  .arc(m_c, rho, phi + 45, -45)
                  .arc(E(k + 1), rho, phi + 45 + 225, -(45 - gamma))
                  .arc(E(k), rho, phi + 180 - gamma, -(45 - gamma)));
        paint(Piece(pt(rho, phi + 45))
                  .arc(m_c, rho, phi + 45, -45)
                  .arc(E(k + 1), rho, phi + 45 + 225, 135 - beta)
                  .arc(E(k), rho, phi + beta, 135 - beta));
    }
    // The central cell is one Piece of eight short arcs, each ending at the inner crossing where
    // the next circle takes over.
    Piece middle(around(E(0), rho, 180 + gamma));
    for (int k = 0; k < 8; ++k)
        middle.arc(E(k), rho, 45 * k + 180 + gamma, -2 * gamma);
    paint(middle);
}

// Type 11: the star's chords crossed by a small circle and four circles on its axes.
void Collage::circlesAndTrianglesInCircle()
{
    const double R = m_R;
    const double r = R / 2;
    const auto G = [&](int i) { return pt(R, 60 * wrap(i, 6) - 30); };
    const auto J = [&](int i) { return pt(R / Sqrt3, 60 * wrap(i, 6)); };
    const auto D = [&](int j) { return pt(r, 90 * wrap(j, 4)); };
    // Where the circles D meet the chords and the small circle, from their centres.
    const double lambda = 120 - 7.699547157067807;
    // From D(0), the circle meets the chord G(5)-G(1) at mu, about 52.3 degrees, the chord
    // G(0)-G(2) at lambda, about 112.3, and the small circle at 120. These hold for this design's
    // radii only, with r exactly half of R.
    const double mu = 104.60135231870458 / 2;

    for (int i = 0; i < 6; ++i)
        outlineSegment(G(i), G(i + 2));
    outlineCircle(m_c, R);
    outlineCircle(m_c, r);
    for (int j = 0; j < 4; ++j)
        outlineCircle(D(j), r);

    // These cells are bounded by circles alone, without chords, so they repeat every quarter turn.
    for (int j = 0; j < 4; ++j) {
        const double e = 90 * j;
        paint(Piece(pt(r, e - 30)).arc(m_c, r, e - 30, 60).arc(D(j + 1), r, e - 30, -60).arc(D(j - 1), r, e + 90, -60));
        paint(Piece(pt(r, e + 30)).arc(m_c, r, e + 30, 30).arc(D(j), r, e + 120, 60).arc(D(j + 1), r, e + 270, 60));
    }

    // The star repeats every 60 degrees and the axis circles every 90, so the two together repeat
    // only every 180. Most cells come in mirrored pairs: the second negates the angles and sweeps
    // and swaps dp and jp for dm and jm.
    for (int n = 0; n < 2; ++n) {
        const double a = 180 * n;
        const QPointF d = D(2 * n);
        const QPointF dp = D(2 * n + 1);
        const QPointF dm = D(2 * n - 1);
        const QPointF j0 = J(3 * n);
        const QPointF jp = J(3 * n + 1);
        const QPointF jm = J(3 * n - 1);
        const QPointF jpp = J(3 * n + 2);
        const QPointF gt = G(3 * n + 2);
        const auto onD = [&](double theta) { return around(d, r, theta); };

        paint(Piece(pt(r, a - 30)).arc(m_c, r, a - 30, 60).line(j0));
        paint(Piece(onD(a + lambda)).arc(d, r, a + lambda, 120 - lambda).arc(m_c, r, a + 60, -30));
        paint(Piece(onD(a - lambda)).arc(d, r, a - lambda, -(120 - lambda)).arc(m_c, r, a - 60, 30));
        paint(Piece(onD(a + lambda)).arc(d, r, a + lambda, 120 - lambda).arc(m_c, r, a + 60, 30).line(jp));
        paint(Piece(onD(a - lambda)).arc(d, r, a - lambda, -(120 - lambda)).arc(m_c, r, a - 60, -30).line(jm));
        paint(Piece(onD(a - mu)).arc(d, r, a - mu, 2 * mu).line(j0));
        paint(Piece(onD(a + mu)).arc(d, r, a + mu, -mu).arc(m_c, R, a, 30));
        paint(Piece(onD(a - mu)).arc(d, r, a - mu, mu).arc(m_c, R, a, -30));
        paint(Piece(onD(a + mu)).arc(d, r, a + mu, 90 - mu).line(pt(R, a + 30)));
        paint(Piece(onD(a - mu)).arc(d, r, a - mu, -(90 - mu)).line(pt(R, a - 30)));
        paint(Piece(onD(a + 90)).arc(d, r, a + 90, lambda - 90).line(jp));
        paint(Piece(onD(a - 90)).arc(d, r, a - 90, -(lambda - 90)).line(jm));
        paint(Piece(around(dp, r, a - 30)).arc(dp, r, a - 30, 30).arc(d, r, a + 90, -(90 - mu)).line(j0));
        paint(Piece(around(dm, r, a + 30)).arc(dm, r, a + 30, -30).arc(d, r, a - 90, 90 - mu).line(j0));
        paint(Piece(around(dp, r, a - 30)).arc(dp, r, a - 30, 30).arc(d, r, a + 90, lambda - 90));
        paint(Piece(around(dm, r, a + 30)).arc(dm, r, a + 30, -30).arc(d, r, a - 90, -(lambda - 90)));
        // The star tip on the axis between the two halves. It has no mirrored partner here because
        // the opposite tip is painted by the other pass.
        paint(Piece(gt).line(jp).line(jpp));
        paint(Piece(around(dp, r, a)).arc(dp, r, a, 90).line(jp));
        paint(Piece(around(dm, r, a)).arc(dm, r, a, -90).line(jm));
        paint(Piece(around(dp, r, a)).arc(dp, r, a, 90).arc(m_c, R, a + 90, -60));
        paint(Piece(around(dm, r, a)).arc(dm, r, a, -90).arc(m_c, R, a - 90, 60));
    }
}

// Type 12: a star inside a hexagon, and a smaller star inside the first.
void Collage::starInStarInCircle()
{
    const double R = m_R;
    const auto H = [&](int i) { return pt(R, 60 * wrap(i, 6) - 30); };
    const auto I = [&](int i) { return pt(R / Sqrt3, 60 * wrap(i, 6)); };
    // The small star's tips sit on the midpoints of the sides of the large star's inner hexagon,
    // so J(i) lies between I(i - 1) and I(i).
    const auto J = [&](int i) { return pt(R / 2, 60 * wrap(i, 6) - 30); };
    const auto K = [&](int i) { return pt(R / (2 * Sqrt3), 60 * wrap(i, 6)); };
    for (int i = 0; i < 6; ++i)
        outlineSegment(H(i), H(i + 2));
    m_outline.moveTo(H(0));
    for (int i = 1; i <= 6; ++i)
        m_outline.lineTo(H(i));
    for (int i = 0; i < 6; ++i)
        outlineSegment(J(i), J(i + 2));
    for (int i = 0; i < 6; ++i)
        paint(Piece(H(i)).line(H(i + 1)).line(I(i)));
    for (int i = 0; i < 6; ++i)
        paint(Piece(H(i)).line(I(i)).line(I(i - 1)));
    for (int i = 0; i < 6; ++i)
        paint(Piece(J(i)).line(I(i)).line(J(i + 1)).line(K(i)));
    for (int i = 0; i < 6; ++i)
        paint(Piece(J(i)).line(K(i)).line(K(i - 1)));
    polygon({K(0), K(1), K(2), K(3), K(4), K(5)});
}

// Type 13: a cube seen corner on, inside a hexagonal band.
void Collage::convexBoxInBox()
{
    const double R = m_R;
    const double Z = 2 * R / 3;
    // Three faces, a third of a turn each. Both polygons are left open: the inner one's last edge
    // is the first edge of the next face, and the band's last edge is already drawn by the inner
    // polygon.
    for (const double t : {30.0, 150.0, 270.0}) {
        polygon({m_c, pt(Z, t), pt(Z, t + 60), pt(Z, t + 120)});
        polygon({pt(Z, t), pt(R, t), pt(R, t + 60), pt(R, t + 120), pt(Z, t + 120), pt(Z, t + 60)});
    }
}

// Type 14: the cube seen from inside.
void Collage::concaveBoxInBox()
{
    const double R = m_R;
    const auto K = [&](int i) { return pt(R / 2, 60 * i - 90); };
    const auto L = [&](int i) { return pt(R, 60 * i - 90); };
    const QPointF c = m_c;
    // Left and right cells mirror each other, index i against 6 - i. The lower face is split along
    // the line from the centre to K(0), so it is painted as two cells with separate patches.
    polygon({c, K(0), K(1), c});
    polygon({c, K(0), K(5), c});
    polygon({c, K(1), K(2), K(3), c});
    polygon({c, K(5), K(4), K(3), c});
    polygon({K(0), L(0), L(1), K(1), K(0)});
    polygon({K(0), L(0), L(5), K(5), K(0)});
    polygon({K(1), L(1), L(2), L(3), K(3), K(2), K(1)});
    polygon({K(5), L(5), L(4), L(3), K(3), K(4), K(5)});
}

// Type 15: six triangles round the centre, each with a band outside it.
void Collage::sixDirectionTriangles()
{
    const double R = m_R;
    for (int a = 0; a < 6; ++a) {
        const double t = 60 * a;
        polygon({m_c, pt(R / 2, t - 30), pt(R / 2, t + 30), m_c});
        polygon({pt(R / 2, t - 30), pt(R / 2, t + 30), pt(R, t + 30), pt(R, t - 30), pt(R / 2, t - 30)});
    }
}

// Type 16: twelve rhombi filling a hexagon.
void Collage::boxesInHexagon()
{
    const double R = m_R;
    // The long diagonal of a rhombus with sides R / 2 and a 60 degree corner, about 207.8 for R =
    // 240. It is also the distance from the centre to the middle of the hexagon's sides.
    const double q = 2 * std::sin(radians(60)) * R / 2;
    for (int l = 0; l < 6; ++l) {
        const double t = 60 * l;
        polygon({m_c, pt(R / 2, t - 30), pt(q, t), pt(R / 2, t + 30)});
        polygon({pt(R / 2, t + 30), pt(q, t), pt(R, t + 30), pt(q, t + 60)});
    }
}

// Type 17: a square with a cube-like box on each of its sides.
void Collage::fourBoxes()
{
    const double R = m_R;
    // With this side the farthest corners lie on the circle of radius R.
    const double s = 0.5054494651 * R;
    const double b = s / 2;
    // Half the square's diagonal, so k1 and k2 are corners of the square. Its unstroked left side
    // is drawn by the box with g = 2.
    const double e = s * 0.7071067812;
    const double P = m_c.x();
    const double Q = m_c.y();
    polygon({QPointF(P - b, Q - b), QPointF(P + b, Q - b), QPointF(P + b, Q + b), QPointF(P - b, Q + b)});
    for (int g = 0; g < 4; ++g) {
        const double a1 = radians(90 * g + 45);
        const double a2 = radians(90 * g - 45);
        const QPointF u1(s * std::cos(a1), -s * std::sin(a1));
        const QPointF u2(s * std::cos(a2), -s * std::sin(a2));
        const QPointF k1 = pt(e, 90 * g + 45);
        const QPointF k2 = pt(e, 90 * g - 45);
        // The three faces of a box meet at k2 + u1. The corner k1 + u1 is shared with the next
        // box, and k1 + u1 + u2 is one of the farthest corners, about 1.978 * s from the centre.
        polygon({k1, k2, k2 + u1, k1 + u1, k1});
        polygon({k1 + u1, k2 + u1, k2 + u1 + u2, k1 + u1 + u2, k1 + u1});
        polygon({k2, k2 + u1, k2 + u1 + u2, k2 + u2, k2});
    }
}

// Type 18: a hexagon cut into triangles, four to a side.
void Collage::trianglesInHexagon()
{
    const double R = m_R;
    const double q = 2 * std::sin(radians(60)) * R / 2;
    for (int l = 0; l < 6; ++l) {
        const double t = 60 * l;
        const QPointF s1 = pt(R / 2, t);
        const QPointF s2 = pt(R / 2, t + 60);
        const QPointF s3 = pt(q, t + 30);
        // Equal triangles with sides R / 2; s3 is the middle of the hexagon's side.
        polygon({m_c, s1, s2, m_c});
        polygon({s1, s2, s3, s1});
        polygon({s1, pt(R, t), s3, s1});
        polygon({s2, pt(R, t + 60), s3, s2});
    }
}

// Type 19: equilateral triangles over the whole picture; centre and radius play no part.
void Collage::fullTriangles()
{
    // A row is 2 * h high and holds two layers of triangles of height h and side t, above and
    // below its middle line. The grid is centred and may hang over the picture's edges.
    const double W = m_w;
    const double H = m_h;
    const double sin60 = std::sin(radians(60));
    double h = 0;
    double t = 0;
    if (m_w < m_h) {
        const int n = qRound(2 * H / W);
        // A picture a few pixels wide would get triangles of no height, and with them endless
        // rows; one pixel is the least.
        h = std::max(1, m_h / (2 * n));
        t = h / sin60;
    } else {
        h = H / 4;
        t = h / sin60;
    }
    // The extra half inside the rounding keeps the count from falling short, so x0 and y0 are
    // never positive. For 1000 x 600, h is 150 and t about 173.2: 2.5 rounds to 3 rows with y0 =
    // -150, and 6.27 to 6 columns with x0 about -19.6.
    const int rows = qRound((h + H) / (2 * h));
    const int cols = qRound((t / 2 + W) / t);
    const double y0 = (H - rows * 2 * h) / 2;
    const double x0 = (W - cols * t) / 2;
    for (int i = 0; i < rows; ++i) {
        // One step more than cols, because the triangles of a step lean to both sides of M and the
        // right edge would otherwise have open corners.
        for (int j = 0; j <= cols; ++j) {
            const QPointF M(x0 + j * t, y0 + 2 * h * i + h);
            polygon({M, M + QPointF(-t / 2, -h), M + QPointF(t / 2, -h), M});
            polygon({M, M + QPointF(t / 2, -h), M + QPointF(t, 0), M});
            polygon({M, M + QPointF(t, 0), M + QPointF(t / 2, h), M});
            polygon({M, M + QPointF(t / 2, h), M + QPointF(-t / 2, h), M});
        }
    }
}

} // namespace

FilterGeometricCollageWorker::FilterGeometricCollageWorker() = default;

// Leaves the input untouched and returns a new picture; an empty input or a failed allocation
// gives back a plain copy. Progress is not reported.
QImage FilterGeometricCollageWorker::process(const QImage& image, const QVariantMap& parameters, int, int)
{
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0)
        return image.copy();
    QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return image.copy();
    // New image memory is uninitialised, and the photo is blended over it, so transparent parts of
    // the photo would let leftover data through.
    canvas.fill(0);
    {
        // The inner scope ends this painter before Collage starts its own, since an image can have
        // only one active painter.
        QPainter painter(&canvas);
        painter.drawImage(QRect(0, 0, w, h), image);
    }
    drawCollage(canvas, parameters);
    return canvas;
}

void FilterGeometricCollageWorker::drawCollage(QImage& image, const QVariantMap& parameters)
{
    if (image.isNull())
        return;
    // The constructor takes its copy of the photo here, so image must already hold the photo at
    // this point.
    Collage collage(image, parameters);
    collage.run();
}
