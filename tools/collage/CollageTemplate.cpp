/*
 * Holds a collage layout as nodes shared by lines and regions, and turns it into the outlines that
 * photos are clipped to. Nodes live in template coordinates; layoutNodes works out the canvas
 * rectangle and scales from size, margin and spacing, and hands both rectangles to each node so
 * that displayPos can convert. updateRegions then kinks, insets and rounds the region polygons, so
 * it must run after layoutNodes, as updateLayout does. Nodes, lines and regions belong to the
 * template, and lines and regions merely point at nodes.
 */
#include "tools/collage/CollageTemplate.h"

#include "tools/collage/CollageTemplateImageFilter.h"
#include "tools/collage/PathPercentPoints.h"

#include <QHash>
#include <QPainter>
#include <QPen>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace {

// The generator the application seeds once at start-up (qsrand), shared with the rest of the
// program so a seeded run repeats its kinks and jitter.
int collageRandom()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return qrand();
    QT_WARNING_POP
}

// u places the kink along the edge and v sets its sideways shift; both are drawn from -100 to 100.
// flag tells whether the edge gets a kink at all.
struct BreakEntry {
    bool flag = false;
    int u = 0;
    int v = 0;
};

// One table for the program, so a template keeps its kinks while it is edited.
QList<BreakEntry>& breakTable()
{
    // Empty until updateRegions first needs it with broken spacing on, and again after
    // clearBreakTable.
    static QList<BreakEntry> table;
    return table;
}

// The kink worked out for one edge, in canvas coordinates; point is meaningful only if flag is
// set.
struct EdgeBreak {
    bool flag = false;
    QPointF point;
};

quint64 edgeKey(int a, int b)
{
    // The smaller index goes into the high half, so nodes 3 and 7 give the same key in either
    // order. Neighbouring regions can walk their common edge in opposite directions and still find
    // the same kink.
    return (quint64(quint32(std::min(a, b))) << 32) | quint64(quint32(std::max(a, b)));
}

double length(const QPointF& p)
{
    return std::sqrt(p.x() * p.x() + p.y() * p.y());
}

bool intersectLines(const QPointF& p1, const QPointF& d1, const QPointF& p2, const QPointF& d2, QPointF* out)
{
    // Both lines are unbounded, each given as a point and a direction. With (0, 0) along (10, 0)
    // and (4, -5) along (0, 10), det is 100, t is 0.4 and the result is (4, 0). For parallel lines
    // out is left untouched.
    const double det = d1.x() * d2.y() - d1.y() * d2.x();
    if (std::fabs(det) <= 1e-5)
        return false;
    const double t = ((p2.x() - p1.x()) * d2.y() - (p2.y() - p1.y()) * d2.x()) / det;
    *out = p1 + d1 * t;
    return true;
}

double signedArea(const QList<QPointF>& points)
{
    // Shoelace sum. With y pointing down, a square walked clockwise on screen gives a positive
    // area; walking it the other way flips the sign. insetPolygon relies on that sign.
    double sum = 0;
    for (int k = 0; k < points.size(); ++k) {
        const QPointF& a = points[k];
        const QPointF& b = points[(k + 1) % points.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum * 0.5;
}

// Every edge moves d pixels inwards; parallel neighbours drop their shared vertex.
bool insetPolygon(const QList<QPointF>& points, double d, bool positive, QList<QPointF>* out)
{
    out->clear();
    const int n = points.size();
    if (n < 3)
        return false;
    // The winding decides which side of an edge is inside, so the sign turns the same normal
    // formula inwards for both directions.
    const double sigma = positive ? 1.0 : -1.0;
    // A list would hold each point in a block of its own.
    QVarLengthArray<QPointF, 16> starts;
    QVarLengthArray<QPointF, 16> dirs;
    for (int k = 0; k < n; ++k) {
        const QPointF p = points[k];
        const QPointF q = points[(k + 1) % n];
        const QPointF dv = q - p;
        const double len = length(dv);
        // An edge of zero length has no normal and stays unshifted, which avoids a division by
        // zero.
        const QPointF shift = len > 0 ? QPointF(dv.y() / len, -dv.x() / len) * (sigma * d) : QPointF();
        starts.append(p + shift);
        dirs.append(dv);
    }
    for (int j = 0; j < n; ++j) {
        // Vertex j is where edge j meets the edge before it, so the new corners keep the order of
        // the old ones.
        const int prev = (j + n - 1) % n;
        QPointF v;
        if (intersectLines(starts[j], dirs[j], starts[prev], dirs[prev], &v))
            out->append(v);
    }
    if (out->size() < 3) {
        out->clear();
        return false;
    }
    // An inset larger than the region turns the outline inside out.
    if (d > 0) {
        // A region 40 wide and 100 high with an inset of 25 ends up -10 by 50: the area goes from
        // 4000 to -500. The changed sign rejects it, and the region is left without an outline.
        const double before = signedArea(points);
        const double after = signedArea(*out);
        if (std::fabs(after) < 1.0 || (before > 0) != (after > 0)) {
            out->clear();
            return false;
        }
    }
    return true;
}

QPointF cornerPoint(const QPointF& v, const QPointF& m, double radius)
{
    const double dist = length(v - m);
    if (dist <= 0)
        return m;
    // Steps from the corner v towards the edge's middle m by the radius, but no further than m, so
    // two rounded corners on one edge cannot overlap. With v = (0, 0), m = (50, 0) and radius 10,
    // h is 0.8 and the result is (10, 0); radius 80 gives m.
    const double h = 1.0 - std::clamp(radius / dist, 0.0, 1.0);
    return m + (v - m) * h;
}

// Nearly parallel lines meet far off the canvas: such a corner keeps its place, since an int
// cannot hold it rounded, and at that distance the half pixel does not show.
double roundedCoordinate(double v)
{
    return std::fabs(v) < 1e9 ? double(qRound(v)) : v;
}

QPointF rounded(const QPointF& p)
{
    return QPointF(roundedCoordinate(p.x()), roundedCoordinate(p.y()));
}

} // namespace

// --- nodes and lines ---

CollageTemplateNode::CollageTemplateNode(double x, double y, bool movable)
    : pos(x, y), move(movable), dragStart(x, y), undoPos(x, y), templateRect(0, 0, 0, 0), canvasRect(0, 0, 0, 0)
{
}

CollageTemplateNode::~CollageTemplateNode() = default;

QPointF CollageTemplateNode::displayPos() const
{
    // Before the first layout, or with an empty template rectangle, the node is returned unscaled.
    // Otherwise the position maps linearly: x = 25 in a template from 0 to 100 lands at -100 on a
    // canvas from -200 to 200.
    if (templateRect.width() <= 0 || templateRect.height() <= 0)
        return pos;
    return QPointF(canvasRect.left() + canvasRect.width() / templateRect.width() * (pos.x() - templateRect.left()),
                   canvasRect.top() + canvasRect.height() / templateRect.height() * (pos.y() - templateRect.top()));
}

CollageTemplateLine::~CollageTemplateLine() = default;

void CollageTemplateLine::sortNodes()
{
    if (nodes.size() < 2)
        return;
    // Read before sorting, because isHorizontal looks at the first and last node, which the sort
    // moves around. The order is descending along the line's main axis, so afterwards first and
    // last are its two ends.
    const bool byX = isHorizontal();
    std::stable_sort(nodes.begin(), nodes.end(), [byX](const CollageTemplateNode* p, const CollageTemplateNode* q) {
        return byX ? p->pos.x() > q->pos.x() : p->pos.y() > q->pos.y();
    });
}

bool CollageTemplateLine::isInterior(const CollageTemplateNode* node) const
{
    // Goes by list position, so the nodes have to be sorted along the line for the answer to be
    // right; isEnd depends on the same order.
    for (int i = 1; i + 1 < nodes.size(); ++i)
        if (nodes[i] == node)
            return true;
    return false;
}

bool CollageTemplateLine::isEnd(const CollageTemplateNode* node) const
{
    return !nodes.isEmpty() && (nodes.first() == node || nodes.last() == node);
}

QPointF CollageTemplateLine::project(const QPointF& p) const
{
    if (nodes.size() < 2)
        return p;
    return foot(nodes.first()->pos, nodes.last()->pos, p);
}

QPointF CollageTemplateLine::foot(const QPointF& a, const QPointF& b, const QPointF& p)
{
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    // A line whose ends coincide is treated as vertical, in keeping with isHorizontal, which
    // returns false for it.
    if (len2 <= 0)
        return QPointF(a.x(), p.y());
    // t is the share of the way from a to b and is not limited to 0..1, so the foot may lie beyond
    // the ends. For a = (0, 0), b = (10, 0) and p = (4, 7), t is 0.4 and the foot is (4, 0).
    const double t = ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / len2;
    return a + d * t;
}

bool CollageTemplateLine::intersection(const CollageTemplateLine& other, QPointF* point) const
{
    if (nodes.size() < 2 || other.nodes.size() < 2)
        return false;
    // Both lines are extended past their end nodes, so the point may lie outside either of them.
    return intersectLines(nodes.first()->pos, nodes.last()->pos - nodes.first()->pos, other.nodes.first()->pos,
                          other.nodes.last()->pos - other.nodes.first()->pos, point);
}

bool CollageTemplateLine::intersection(const QPointF& a, const QPointF& b, QPointF* point) const
{
    if (nodes.size() < 2)
        return false;
    return intersectLines(nodes.first()->pos, nodes.last()->pos - nodes.first()->pos, a, b - a, point);
}

bool CollageTemplateLine::isHorizontal() const
{
    if (nodes.size() < 2)
        return false;
    const QPointF a = nodes.first()->pos;
    const QPointF b = nodes.last()->pos;
    // An exact diagonal counts as vertical.
    return std::fabs(a.x() - b.x()) > std::fabs(a.y() - b.y());
}

bool CollageTemplateLine::intersect(const QPointF& p1, const QPointF& d1, const QPointF& p2, const QPointF& d2,
                                    QPointF* out)
{
    return intersectLines(p1, d1, p2, d2, out);
}

// --- regions ---

CollageTemplateRegion::CollageTemplateRegion() = default;
CollageTemplateRegion::~CollageTemplateRegion() = default;

QPolygonF CollageTemplateRegion::nodePolygon(bool display) const
{
    QPolygonF poly;
    for (const CollageTemplateNode* n : nodes)
        poly.append(display ? n->displayPos() : n->pos);
    return poly;
}

QPointF CollageTemplateRegion::centroid(bool display) const
{
    // display picks canvas coordinates; otherwise the result is in template coordinates.
    const QPolygonF p = nodePolygon(display);
    if (p.isEmpty())
        return QPointF();
    double sumC = 0;
    QPointF sum;
    for (int k = 0; k < p.size(); ++k) {
        const QPointF& a = p[k];
        const QPointF& b = p[(k + 1) % p.size()];
        const double c = a.x() * b.y() - b.x() * a.y();
        sumC += c;
        sum += (a + b) * c;
    }
    // The weighted formula below divides by this sum, which is twice the signed area; the sign
    // cancels out, so the winding does not matter.
    if (std::fabs(sumC) < 1e-12) {
        // No area: the mean of the corners.
        QPointF mean;
        for (const QPointF& q : p)
            mean += q;
        return mean / p.size();
    }
    return sum / (3.0 * sumC);
}

bool CollageTemplateRegion::contains(const QPointF& p, bool display) const
{
    return nodePolygon(display).containsPoint(p, Qt::OddEvenFill);
}

bool CollageTemplateRegion::isPositive() const
{
    // Equals minus twice the signed area, so a region walked clockwise on screen is not positive.
    // It uses template positions, which is enough because the canvas scales are positive and keep
    // the winding.
    double sum = 0;
    for (int k = 0; k < nodes.size(); ++k) {
        const QPointF a = nodes[k]->pos;
        const QPointF b = nodes[(k + 1) % nodes.size()]->pos;
        sum += (b.y() + a.y()) * (b.x() - a.x());
    }
    return sum >= 0;
}

QPainterPath CollageTemplateRegion::outline() const
{
    // The full cell as its nodes span it, without the spacing, kinks and rounding that go into
    // path.
    QPainterPath p;
    p.addPolygon(nodePolygon(true));
    p.closeSubpath();
    return p;
}

QPointF CollageTemplateRegion::controlPosition(double w, double h)
{
    // The answer is cached for one size. buildPath resets controlSize to (-1, -1), so a changed
    // outline forces a new search.
    if (QSizeF(w, h) == controlSize)
        return controlPos;
    controlSize = QSizeF(w, h);
    const QPointF c = centroid(true);
    // The centroid serves if a w by h box around it has its four corners inside the region.
    if (contains(c + QPointF(-w / 2, -h / 2), true) && contains(c + QPointF(w / 2, -h / 2), true)
        && contains(c + QPointF(w / 2, h / 2), true) && contains(c + QPointF(-w / 2, h / 2), true)) {
        controlPos = c;
        return controlPos;
    }
    const QPolygonF poly = nodePolygon(true);
    if (poly.size() < 3) {
        controlPos = c;
        return controlPos;
    }
    // Otherwise the corner nearest the centroid is used, and the control goes where that corner's
    // two edges meet after moving inwards by w and h. A right-angled corner at (0, 0) opening
    // right and down with a 20 by 20 control gives (20, 20).
    int best = 0;
    double bestDist = length(poly[0] - c);
    for (int k = 1; k < poly.size(); ++k) {
        const double d = length(poly[k] - c);
        if (d < bestDist) {
            bestDist = d;
            best = k;
        }
    }
    const QPointF v = poly[best];
    const QPointF p = poly[(best + poly.size() - 1) % poly.size()];
    const QPointF n = poly[(best + 1) % poly.size()];
    const double sigma = isPositive() ? 1.0 : -1.0;
    auto shifted = [&](const QPointF& a, const QPointF& b) {
        const QPointF d = b - a;
        const double len = length(d);
        return len > 0 ? QPointF(sigma * w * d.y() / len, -sigma * h * d.x() / len) : QPointF();
    };
    QPointF result = v;
    QPointF x;
    // Edges that run parallel do not meet, and the control then stays on the corner itself.
    if (intersectLines(p + shifted(p, v), v - p, v + shifted(v, n), n - v, &x))
        result = x;
    controlPos = result;
    return controlPos;
}

void CollageTemplateRegion::buildPath(int width, int height, double radius, bool noisy)
{
    QPainterPath result;
    const int n = polygon.size();
    if (n >= 3) {
        // A corner is a line and a quadratic (three elements); growing one by one reallocates.
        result.reserve(4 * n + 2);
        for (int k = 0; k < n; ++k) {
            const QPointF v = polygon[k];
            const QPointF prev = polygon[(k + n - 1) % n];
            const QPointF next = polygon[(k + 1) % n];
            // a lies on the edge coming in and b on the edge going out; the quadratic between them
            // bends towards the corner, and lineTo joins one rounded corner to the next.
            const QPointF a = rounded(cornerPoint(v, (prev + v) / 2, radius));
            const QPointF b = rounded(cornerPoint(v, (v + next) / 2, radius));
            if (k == 0)
                result.moveTo(a);
            else
                result.lineTo(a);
            result.quadTo(rounded(v), b);
        }
        result.closeSubpath();
        if (noisy) {
            // Larger canvases get stronger jitter. At 1200 by 800, steps is 12 + 1 = 13 and half
            // is 6, so a shift runs from -6 / 1.8 to 6 / 1.8, about 3.3 pixels either way.
            const int steps = int(std::max(2, std::max(width, height) / 100) + 1);
            const double half = (steps - 1) * 0.5;
            QPainterPath jittered;
            // One moveTo, then 99 steps of two quadratics with three elements each, plus room for
            // closing the path.
            jittered.reserve(1 + 99 * 2 * 3 + 2);
            const PathPercentPoints points(result);
            QPointF q;
            auto jitter = [&]() { return ((collageRandom() % steps) - half) / 1.8; };
            for (int i = 0; i < 100; ++i) {
                // The sample points wander by up to 0.001 of the path length; without the clamp
                // the first could fall below 0.
                const double t = std::clamp(i / 100.0 + (collageRandom() % 101 - 50) * 0.001 / 50, 0.0, 1.0);
                const QPointF p = points.pointAt(t);
                if (i == 0) {
                    jittered.moveTo(p);
                } else {
                    // Each step bends twice through the unshifted midpoint. Only the control
                    // points are jittered, so the joints stay on the clean outline while the line
                    // between them wavers.
                    const QPointF m = (p + q) / 2;
                    QPointF c1 = m;
                    c1.rx() += jitter();
                    c1.ry() += jitter();
                    QPointF c2 = m;
                    c2.rx() += jitter();
                    c2.ry() += jitter();
                    jittered.quadTo(c1, m);
                    jittered.quadTo(c2, p);
                }
                q = p;
            }
            jittered.closeSubpath();
            result = jittered;
        }
    }
    // With fewer than three corners the path and its bounds are empty.
    path = result;
    bounds = path.boundingRect();
    controlSize = QSizeF(-1, -1);
    // Comes last, when the new path and bounds are in place for fitting the photo.
    fitHolder(holder);
}

// --- the template ---

CollageTemplate::CollageTemplate(QObject* parent)
    : QObject(parent)
{
    reset();
}

CollageTemplate::~CollageTemplate()
{
    deleteGeometry();
}

void CollageTemplate::deleteGeometry()
{
    // These point into the lists deleted below and must not outlive them.
    m_swapSource = nullptr;
    m_swapTarget = nullptr;
    m_blockedNode = nullptr;
    qDeleteAll(m_regions);
    qDeleteAll(m_lines);
    // Lines and regions share these nodes without owning them, so each node is deleted once, from
    // this list.
    qDeleteAll(m_nodes);
    m_regions.clear();
    m_lines.clear();
    m_nodes.clear();
    m_visitCounts.clear();
}

void CollageTemplate::reset()
{
    m_name.clear();
    deleteGeometry();
    m_snapDistance = 0;
    // Every setting but the size goes back to its default.
    const QSize size = m_look.size;
    m_look = CollageLook();
    m_look.size = size;
    m_scaleX = m_scaleY = 1.0;
    m_minDistX = m_minDistY = 30.0;
    m_spareHolders.clear();
    m_imageFilter = nullptr;
}

void CollageTemplate::copyFrom(const CollageTemplate* other)
{
    // Copying from itself would delete the geometry before it could be read.
    if (!other || other == this)
        return;
    copyGeometryFrom(other);
    updateLayout();
}

void CollageTemplate::copyFrom(const CollageTemplate* other, const CollageLook& look)
{
    // Unlike the overload above, a null or identical source still applies the new look to the
    // present geometry.
    if (other && other != this)
        copyGeometryFrom(other);
    setLook(look);
}

void CollageTemplate::copyGeometryFrom(const CollageTemplate* other)
{
    // Copies the state without laying it out; the caller follows with updateLayout, or with
    // layoutNodes when no outlines are needed. The spare holders and the image filter are dropped,
    // not copied.
    m_name = other->m_name;
    m_snapDistance = other->m_snapDistance;
    m_look = other->m_look;
    m_background = other->m_background;
    m_scaleX = other->m_scaleX;
    m_scaleY = other->m_scaleY;
    m_rect = other->m_rect;
    m_canvasRect = other->m_canvasRect;
    m_minDistX = other->m_minDistX;
    m_minDistY = other->m_minDistY;
    m_spareHolders.clear();
    m_imageFilter = nullptr;
    deleteGeometry();
    // Maps the old nodes to their copies so that lines and regions of the copy share nodes as in
    // the source. With separate copies, dragging a border would move the line and leave the
    // regions behind.
    QHash<const CollageTemplateNode*, CollageTemplateNode*> copies;
    for (const CollageTemplateNode* n : other->m_nodes) {
        auto* c = new CollageTemplateNode(*n);
        copies.insert(n, c);
        m_nodes.append(c);
    }
    for (const CollageTemplateLine* l : other->m_lines) {
        auto* c = new CollageTemplateLine;
        for (const CollageTemplateNode* n : l->nodes)
            c->nodes.append(copies.value(n));
        c->move = l->move;
        m_lines.append(c);
    }
    for (const CollageTemplateRegion* r : other->m_regions) {
        auto* c = new CollageTemplateRegion;
        for (const CollageTemplateNode* n : r->nodes)
            c->nodes.append(copies.value(n));
        c->polygon = r->polygon;
        c->path = r->path;
        c->bounds = r->bounds;
        // Marks the control position as unknown, so the copy works out its own.
        c->controlSize = QSizeF(-1, -1);
        c->holder = r->holder;
        c->regionData = r->regionData;
        m_regions.append(c);
    }
}

void CollageTemplate::setSize(const QSize& size)
{
    // Size, margin and spacing change the canvas rectangle, so the nodes must be laid out before
    // the outlines.
    m_look.size = size;
    updateLayout();
}

void CollageTemplate::setMargin(int margin, const QString& unit)
{
    m_look.margin = margin;
    m_look.marginUnit = unit;
    updateLayout();
}

void CollageTemplate::setSpacing(int spacing, const QString& unit)
{
    m_look.spacing = spacing;
    m_look.spacingUnit = unit;
    updateLayout();
}

void CollageTemplate::setRound(int round)
{
    // Rounding, kinks and noise leave the nodes where they are, so rebuilding the outlines is
    // enough.
    m_look.round = round;
    updateRegions();
}

void CollageTemplate::setBreakSpacing(bool on)
{
    m_look.breakSpacing = on;
    updateRegions();
}

void CollageTemplate::setNoisyPath(bool on)
{
    m_look.noisyPath = on;
    updateRegions();
}

void CollageTemplate::setLook(const CollageLook& look)
{
    m_look = look;
    updateLayout();
}

void CollageTemplate::setImageFilter(CollageTemplateImageFilter* filter)
{
    m_imageFilter = filter;
    // The link goes both ways: the filter is told which template it serves.
    if (filter)
        filter->setCollageTemplate(this);
}

CollageTemplateNode* CollageTemplate::node(int index) const
{
    return index >= 0 && index < m_nodes.size() ? m_nodes[index] : nullptr;
}

CollageTemplateLine* CollageTemplate::line(int index) const
{
    return index >= 0 && index < m_lines.size() ? m_lines[index] : nullptr;
}

CollageTemplateRegion* CollageTemplate::region(int index) const
{
    return index >= 0 && index < m_regions.size() ? m_regions[index] : nullptr;
}

QRectF CollageTemplate::boundingRect() const
{
    const int w = m_look.size.width();
    const int h = m_look.size.height();
    // Whole halves put an odd size off centre by half a pixel: a width of 801 runs from -400 to
    // 401.
    return QRectF(-(w / 2), -(h / 2), w, h);
}

int CollageTemplate::pxLimit(const QString& unit) const
{
    // In pixels the limit is 5% of the shorter side, but at least 1; any other unit counts as
    // percent and goes up to 100.
    if (unit == QLatin1String("px"))
        return std::max(1, qRound(std::min(m_look.size.width(), m_look.size.height()) * 0.05));
    return 100;
}

int CollageTemplate::px(int value, const QString& unit) const
{
    // 100 percent equals the pixel limit. On a 1000 by 800 canvas that is 40, so 50 percent gives
    // 20 pixels, while a value of 60 px is cut to 40 and a negative one becomes 0.
    const int limit = pxLimit(QStringLiteral("px"));
    if (unit == QLatin1String("px")) {
        const int v = std::min(value, limit);
        return v > 0 ? v : 0;
    }
    // Widened to 64 bits so the product cannot overflow before the division.
    return int(qint64(value) * limit / 100);
}

QPointF CollageTemplate::toTemplate(const QPointF& p) const
{
    // The inverse of displayPos for a laid-out template.
    return QPointF(m_rect.left() + (p.x() - m_canvasRect.left()) / m_scaleX,
                   m_rect.top() + (p.y() - m_canvasRect.top()) / m_scaleY);
}

void CollageTemplate::updateLayout()
{
    layoutNodes();
    updateRegions();
}

void CollageTemplate::layoutNodes()
{
    const int m = px(m_look.margin, m_look.marginUnit);
    const int s = px(m_look.spacing, m_look.spacingUnit);
    // Regions are inset by the spacing later, so neighbours end up 2 * s apart and the outer
    // border m + 2 * s from the edge. A width of 1000 with m = 10 and s = 5 gives w = 970, inner
    // gaps of 10 and outer gaps of 20. The minimum of 2 keeps the scales above zero.
    const double w = std::max(2, m_look.size.width() - 2 * (m + s));
    const double h = std::max(2, m_look.size.height() - 2 * (m + s));
    // A template without a size (or a broken one) keeps one unit per pixel instead of dividing by 0.
    m_scaleX = m_rect.width() > 0 ? w / m_rect.width() : 1.0;
    m_scaleY = m_rect.height() > 0 ? h / m_rect.height() : 1.0;
    m_canvasRect = QRectF(-w * 0.5, -h * 0.5, w, h);
    // The smallest distance is 30 canvas pixels, kept in template units: 15 at scale 2.
    m_minDistX = 30.0 / m_scaleX;
    m_minDistY = 30.0 / m_scaleY;
    for (CollageTemplateNode* n : m_nodes) {
        n->templateRect = m_rect;
        n->canvasRect = m_canvasRect;
    }
}

void CollageTemplate::clearBreakTable()
{
    // Affects all templates, as they share the table; the next rebuild with broken spacing draws
    // new kinks.
    breakTable().clear();
}

void CollageTemplate::updateRegions()
{
    const int w = m_look.size.width();
    const int h = m_look.size.height();
    const int s = px(m_look.spacing, m_look.spacingUnit);

    QHash<quint64, EdgeBreak> breaks;
    if (m_look.breakSpacing) {
        const int shorter = std::min(w, h);
        // Edges shorter than 20% of the canvas's shorter side get no kink.
        const double minLen = (shorter * 20) / 100;
        const double amp = (shorter * 10) / 100;
        QHash<const CollageTemplateNode*, int> index;
        for (int i = 0; i < m_nodes.size(); ++i)
            index.insert(m_nodes[i], i);
        int counter = 0;
        for (const CollageTemplateRegion* r : qAsConst(m_regions)) {
            for (int k = 0; k < r->nodes.size(); ++k) {
                const CollageTemplateNode* cur = r->nodes[k];
                const CollageTemplateNode* next = r->nodes[(k + 1) % r->nodes.size()];
                const quint64 key = edgeKey(index.value(cur), index.value(next));
                // A common edge is handled once, so both regions follow the same kink and no gap
                // opens between them. It also keeps the counter in step with the distinct edges,
                // so rebuilding the same geometry picks the same table entries.
                if (breaks.contains(key))
                    continue;
                EdgeBreak entry;
                QList<BreakEntry>& table = breakTable();
                if (table.isEmpty()) {
                    for (int i = 0; i < 100; ++i) {
                        BreakEntry b;
                        // About one entry in four carries a kink.
                        b.flag = collageRandom() % 4 == 0;
                        b.u = collageRandom() % 201 - 100;
                        b.v = collageRandom() % 201 - 100;
                        table.append(b);
                    }
                }
                // The table has 100 entries and repeats after that many edges.
                const BreakEntry e = table[counter % 100];
                ++counter;
                const QPointF a = cur->displayPos();
                const QPointF b = next->displayPos();
                if (e.flag && length(b - a) >= minLen) {
                    // c runs from 0.25 to 0.75, which keeps the kink in the middle half of the
                    // edge.
                    const double c = e.u / 400.0 + 0.5;
                    QPointF point = b * (1 - c) + a * c;
                    // At most 5% of the shorter side: with 800 pixels amp is 80, and v = 100 gives
                    // 40.
                    const double d = amp * (e.v / 200.0);
                    // A mostly horizontal edge is bent up or down, a mostly vertical one left or
                    // right.
                    if (std::fabs(b.x() - a.x()) > std::fabs(b.y() - a.y()))
                        point.ry() += d;
                    else
                        point.rx() += d;
                    entry.flag = true;
                    entry.point = point;
                }
                // Edges without a kink are stored too, so the second region that meets one skips
                // it.
                breaks.insert(key, entry);
            }
        }
        for (CollageTemplateRegion* r : qAsConst(m_regions)) {
            QList<QPointF> poly;
            for (int k = 0; k < r->nodes.size(); ++k) {
                poly.append(r->nodes[k]->displayPos());
                const quint64 key = edgeKey(index.value(r->nodes[k]), index.value(r->nodes[(k + 1) % r->nodes.size()]));
                const EdgeBreak e = breaks.value(key);
                // The kink is held inside the canvas rectangle, so an outer edge cannot bulge into
                // the margin.
                if (e.flag)
                    poly.append(QPointF(std::clamp(e.point.x(), m_canvasRect.left(), m_canvasRect.right()),
                                        std::clamp(e.point.y(), m_canvasRect.top(), m_canvasRect.bottom())));
            }
            r->polygon = poly;
        }
    } else {
        for (CollageTemplateRegion* r : qAsConst(m_regions)) {
            QList<QPointF> poly;
            for (const CollageTemplateNode* n : qAsConst(r->nodes))
                poly.append(n->displayPos());
            r->polygon = poly;
        }
    }

    for (CollageTemplateRegion* r : qAsConst(m_regions)) {
        // Collected in a separate list, because insetPolygon clears its output before reading the
        // input. If the inset leaves nothing usable, the region gets an empty polygon.
        QList<QPointF> inset;
        insetPolygon(r->polygon, s, r->isPositive(), &inset);
        r->polygon = inset;
    }

    double minEdge = std::max(w, h);
    double maxEdge = 0;
    for (const CollageTemplateRegion* r : qAsConst(m_regions)) {
        const int n = r->polygon.size();
        // Regions without an outline do not count towards the edge lengths.
        if (n < 3)
            continue;
        for (int k = 0; k < n; ++k) {
            const double len = length(r->polygon[(k + 1) % n] - r->polygon[k]);
            minEdge = std::min(minEdge, len);
            maxEdge = std::max(maxEdge, len);
        }
    }
    // One radius for the whole collage: a negative round is measured against the shortest edge, a
    // positive one against the longest. Round -50 with a shortest edge of 120 gives 30; round 50
    // with a longest edge of 400 gives 100. cornerPoint limits it on short edges.
    const double radius = (m_look.round < 0 ? -m_look.round * minEdge : m_look.round * maxEdge) / 200.0;
    for (CollageTemplateRegion* r : qAsConst(m_regions))
        r->buildPath(w, h, radius, m_look.noisyPath);
}

int CollageTemplate::hitRegion(const QPointF& p) const
{
    // Runs backwards, so the later region wins where two overlap. The test uses the node polygon
    // in template coordinates, so the spacing around a photo still belongs to its region.
    for (int i = m_regions.size() - 1; i >= 0; --i)
        if (m_regions[i]->contains(p, false))
            return i;
    return -1;
}

void CollageTemplate::rotate90(int dir)
{
    for (CollageTemplateNode* n : qAsConst(m_nodes)) {
        const QPointF p = n->pos;
        // For dir of 1 or more this is a clockwise quarter turn on screen: (1, 0) becomes (0, 1),
        // and y points down.
        n->pos = dir >= 1 ? QPointF(-p.y(), p.x()) : QPointF(p.y(), -p.x());
    }
    // The rectangle turns along with the nodes and swaps its sides: (0, 0, 300, 200) becomes
    // (-200, 0, 200, 300). The nodes would otherwise map outside the canvas.
    const QRectF r = m_rect;
    if (dir >= 1)
        m_rect = QRectF(int(-r.bottom()), int(r.left()), int(r.height()), int(r.width()));
    else
        m_rect = QRectF(int(r.top()), int(-r.right()), int(r.height()), int(r.width()));
    // The turn changes the nodes' order along a line, and the end and interior tests rely on that
    // order.
    for (CollageTemplateLine* l : qAsConst(m_lines))
        l->sortNodes();
    updateLayout();
}

void CollageTemplate::mirror(bool horizontal)
{
    // The nodes flip about the template's origin while m_rect stays as it is, which suits a
    // rectangle centred on 0.
    for (CollageTemplateNode* n : qAsConst(m_nodes)) {
        if (horizontal)
            n->pos.rx() = -n->pos.x();
        else
            n->pos.ry() = -n->pos.y();
    }
    for (CollageTemplateLine* l : qAsConst(m_lines))
        l->sortNodes();
    updateLayout();
}

QList<CollageTemplateLine*> CollageTemplate::linesAt(const CollageTemplateNode* node, LineKind kind) const
{
    QList<CollageTemplateLine*> result;
    for (CollageTemplateLine* l : m_lines) {
        if (!l->contains(node))
            continue;
        // A node on a line is either one of its ends or an interior node, so the two narrower
        // kinds split the result of AnyLines.
        const bool end = l->isEnd(node);
        if (kind == AnyLines || (kind == EndLines && end) || (kind == InteriorLines && !end))
            result.append(l);
    }
    return result;
}

QPainterPath CollageTemplate::edgePath(bool movableOnly) const
{
    QPainterPath path;
    if (movableOnly) {
        // A movable line is drawn in one stroke from end to end, across the nodes between.
        for (const CollageTemplateLine* l : m_lines) {
            if (!l->move || l->nodes.size() < 2)
                continue;
            path.moveTo(l->nodes.first()->displayPos());
            path.lineTo(l->nodes.last()->displayPos());
        }
        return path;
    }
    for (const CollageTemplateRegion* r : m_regions) {
        for (int k = 0; k < r->nodes.size(); ++k) {
            const CollageTemplateNode* a = r->nodes[k];
            const CollageTemplateNode* b = r->nodes[(k + 1) % r->nodes.size()];
            bool movable = false;
            // A side is movable if some movable line holds both its nodes. The remaining sides are
            // fixed; one shared by two regions is added once for each.
            for (const CollageTemplateLine* l : m_lines)
                if (l->move && l->contains(a) && l->contains(b)) {
                    movable = true;
                    break;
                }
            if (movable)
                continue;
            path.moveTo(a->displayPos());
            path.lineTo(b->displayPos());
        }
    }
    return path;
}

void CollageTemplate::paintThumbnail(QPainter* painter, const QRect& rect, const QColor& color) const
{
    // The thumbnail draws node lines only, so the copy lays out its nodes and builds no outlines
    // (noisy ones cost hundreds of path points and random draws a region).
    CollageTemplate temp;
    temp.copyGeometryFrom(this);
    // Shrinks the copy by one pixel on each side; the source template is not touched, and the
    // copy's geometry goes away with it.
    temp.m_look.size = rect.adjusted(1, 1, -1, -1).size();
    temp.m_look.marginUnit = QStringLiteral("%");
    temp.m_look.margin = 4;
    temp.m_look.spacingUnit = QStringLiteral("%");
    temp.m_look.spacing = 0;
    // Needed after the look has changed, since displayPos reads the canvas rectangle stored in
    // each node.
    temp.layoutNodes();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->translate(rect.left() + 0.5, rect.top() + 0.5);
    // Canvas coordinates have their origin in the middle, so this moves the copy's top left corner
    // onto that of the thumbnail.
    painter->translate(-temp.boundingRect().topLeft());
    QPen pen(color, 2);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The two calls complement each other: fixed sides first, then the movable lines over them.
    painter->drawPath(temp.edgePath(false));
    painter->drawPath(temp.edgePath(true));
    painter->restore();
}
