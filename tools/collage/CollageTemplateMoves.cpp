// The drag geometry of CollageTemplate: moving nodes and lines under the layout's constraints.
#include "tools/collage/CollageTemplate.h"

#include <algorithm>
#include <cmath>

namespace {

// How often one step may revisit a node while refitting: bounds chains of refits.
constexpr int kMaxVisits = 5;
// Slack of the template rectangle for end nodes sitting exactly on its border.
constexpr double kRectSlack = 1e-5;
// An interior node closer than its minimum distance may stay where it is by this much.
constexpr double kUnmoved = 0.01;
constexpr double kSettled = 1e-5;

double squared(double v)
{
    return v * v;
}

// The border counts as outside and a radius of 0 or less contains nothing. With radii 10 and 5, an
// offset of (6, 3) gives 0.36 + 0.36 and is inside; (8, 4) gives 1.28 and is not.
bool insideEllipse(const QPointF& c, const QPointF& p, double rx, double ry)
{
    return rx > 0 && ry > 0 && squared((c.y() - p.y()) / ry) + squared((c.x() - p.x()) / rx) < 1;
}

// A side of 0 counts as the same side as any other.
bool oppositeSides(int a, int b)
{
    return (a < 0 && b > 0) || (a > 0 && b < 0);
}

// The coordinate on the straight line through a and b at x (or at y); the fallback where the
// line has no extent along that axis.
double yOnLine(const QPointF& a, const QPointF& b, double x, double fallback)
{
    // Not limited to the stretch between a and b. Through (0, 0) and (10, 20), x = 5 gives 10 and
    // x = 20 gives 40.
    return b.x() != a.x() ? a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()) : fallback;
}

double xOnLine(const QPointF& a, const QPointF& b, double y, double fallback)
{
    return b.y() != a.y() ? a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()) : fallback;
}

bool samePoint(const QPointF& a, const QPointF& b)
{
    // QPointF's == is fuzzy; an unmoved node is told apart exactly.
    return a.x() == b.x() && a.y() == b.y();
}

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

// Has to run before the first step of a drag. The dx and dy of moveNode and moveLine count from
// these positions, not from the previous step, so the steps of a drag do not add up rounding or
// clamping errors.
void CollageTemplate::saveDragStart()
{
    for (CollageTemplateNode* n : qAsConst(m_nodes))
        n->dragStart = n->pos;
}

// Starts one step: each node's position is kept for restorePositions and the visit counts begin
// again, so the limit in validateNode applies per step. It must run before the step writes any
// position.
void CollageTemplate::savePositions()
{
    for (CollageTemplateNode* n : qAsConst(m_nodes))
        n->undoPos = n->pos;
    m_visitCounts.clear();
}

// Puts back every node, not just the dragged one, since a failed step may already have refitted
// others. The blocked node stays recorded.
void CollageTemplate::restorePositions()
{
    for (CollageTemplateNode* n : qAsConst(m_nodes))
        n->pos = n->undoPos;
}

// Gives the node that stopped the latest step, or -1. It need not be the dragged node: a refit
// further along can be what failed.
int CollageTemplate::blockedNodeIndex() const
{
    return m_blockedNode ? m_nodes.indexOf(m_blockedNode) : -1;
}

// The radius is in display units and is divided by the scale to match template positions: 8 at a
// scale of 2 reaches 4 template units. Where nodes overlap, the one later in the list wins.
int CollageTemplate::hitNode(const QPointF& p, double radius) const
{
    const double rx = radius / m_scaleX;
    const double ry = radius / m_scaleY;
    for (int i = m_nodes.size() - 1; i >= 0; --i) {
        const CollageTemplateNode* n = m_nodes[i];
        if (n->move && insideEllipse(n->pos, p, rx, ry))
            return i;
    }
    return -1;
}

int CollageTemplate::hitLine(const QPointF& p, double radius) const
{
    const double rx = radius / m_scaleX;
    const double ry = radius / m_scaleY;
    if (!(rx > 0 && ry > 0))
        return -1;
    for (int i = m_lines.size() - 1; i >= 0; --i) {
        const CollageTemplateLine* l = m_lines[i];
        if (!l->move || l->nodes.size() < 2)
            continue;
        double minX = l->nodes.first()->pos.x();
        double maxX = minX;
        double minY = l->nodes.first()->pos.y();
        double maxY = minY;
        for (const CollageTemplateNode* n : l->nodes) {
            minX = std::min(minX, n->pos.x());
            maxX = std::max(maxX, n->pos.x());
            minY = std::min(minY, n->pos.y());
            maxY = std::max(maxY, n->pos.y());
        }
        // The box around the nodes, grown by the reach, rejects distant points before the
        // projection and keeps points well past the ends from hitting the line.
        const QRectF box = QRectF(minX, minY, maxX - minX + 1, maxY - minY + 1).adjusted(-rx, -ry, rx, ry);
        if (box.contains(p) && insideEllipse(l->project(p), p, rx, ry))
            return i;
    }
    return -1;
}

// Gives the indices of the two nodes that bound the movement of node k. If k = 1 has side 1 and
// node 2 has side -1, the upper bound moves on to node 3; a node with side 0 or the same side
// stops the search. At an end of the line, one of the two indices is k itself.
void CollageTemplate::movementRange(const CollageTemplateLine* line, int k, int* j, int* i) const
{
    const int last = line->nodes.size() - 1;
    int lo = k - 1;
    int hi = k + 1;
    if (k > 0 && k < last) {
        const int side = line->nodes[k]->side;
        if (side != 0) {
            // A junction slides past those whose lines leave on the other side, not its own.
            while (lo > 0 && oppositeSides(line->nodes[lo]->side, side))
                --lo;
            while (hi < last && oppositeSides(line->nodes[hi]->side, side))
                ++hi;
        }
    }
    *j = std::max(lo, 0);
    *i = std::max(0, std::min(hi, last));
}

// Clamps along the axis on which p and n lie further apart and takes the other coordinate from the
// line through them, so the result stays on that line. Between x = 0 and x = 100 with a minimum
// distance of 10, a target of 110 becomes 90. Landing exactly on a limit also counts as blocked.
QPointF CollageTemplate::constrainOnLine(const QPointF& p, const QPointF& n, const QPointF& start, double dx,
                                         double dy, bool* blocked) const
{
    const double X = start.x() + dx;
    const double Y = start.y() + dy;
    if (std::fabs(p.x() - n.x()) > std::fabs(p.y() - n.y())) {
        const double lo = std::min(p.x(), n.x()) + m_minDistX;
        const double hi = std::max(p.x(), n.x()) - m_minDistX;
        *blocked = X <= lo || X >= hi;
        const double x = std::max(lo, std::min(X, hi));
        return QPointF(x, yOnLine(p, n, x, p.y()));
    }
    const double lo = std::min(p.y(), n.y()) + m_minDistY;
    const double hi = std::max(p.y(), n.y()) - m_minDistY;
    *blocked = Y <= lo || Y >= hi;
    const double y = std::max(lo, std::min(Y, hi));
    return QPointF(xOnLine(p, n, y, p.x()), y);
}

// Tests a candidate position without moving anything. A missing line, a line with fewer than two
// nodes or an index outside it fails.
bool CollageTemplate::checkNodePosition(const CollageTemplateLine* line, int k, const QPointF& q) const
{
    const int last = line ? line->nodes.size() - 1 : -1;
    if (last < 1 || k < 0 || k > last)
        return false;
    int j = 0;
    int i = 0;
    movementRange(line, k, &j, &i);
    const bool horizontal = line->isHorizontal();
    auto c = [horizontal](const QPointF& p) { return horizontal ? p.x() : p.y(); };
    const double d = horizontal ? m_minDistX : m_minDistY;
    const CollageTemplateNode* self = line->nodes[k];
    if (k > 0 && k < last) {
        const double a = c(line->nodes[j]->pos);
        const double b = c(line->nodes[i]->pos);
        const double lo = std::min(a, b);
        const double hi = std::max(a, b);
        const double v = c(q);
        if (lo + d <= v && v <= hi - d)
            return true;
        // Lets a node that is already too close to a neighbour stay put, so an existing tight
        // layout does not fail each step. With neighbours at 0 and 100 and a distance of 10, a
        // node at 5 passes near 5 but not at 7.
        return lo < v && v < hi && std::fabs(v - c(self->pos)) < kUnmoved;
    }
    const QRectF bounds = m_rect.adjusted(-kRectSlack, -kRectSlack, kRectSlack, kRectSlack);
    if (!bounds.contains(q))
        return false;
    // An end stays on its side of its neighbour, at least the minimum distance away.
    const CollageTemplateNode* neighbour = line->nodes[k == last ? j : i];
    // The sign tells on which side of the neighbour the end now lies. With the neighbour at 40,
    // the end at 100 and a distance of 10, positions from 50 up pass.
    const double sigma = c(neighbour->pos) < c(self->pos) ? 1.0 : -1.0;
    return d <= sigma * (c(q) - c(neighbour->pos));
}

// The number of lines the node lies inside decides: with none it moves freely, with one it slides
// along that line, with two or more it is refused. Returns true when the layout changed and the
// regions were updated; a false result leaves all positions as they were.
bool CollageTemplate::moveNode(int index, double dx, double dy)
{
    m_blockedNode = nullptr;
    CollageTemplateNode* moved = node(index);
    if (!moved || !moved->move || !std::isfinite(dx) || !std::isfinite(dy))
        return false;
    const QList<CollageTemplateLine*> inside = linesAt(moved, InteriorLines);
    const QList<CollageTemplateLine*> ends = linesAt(moved, EndLines);
    const CollageTemplateLine* base = nullptr;
    if (inside.isEmpty()) {
        // A free corner: anywhere in the rectangle, clear of every other node.
        const double x = std::max(m_rect.left(), std::min(moved->dragStart.x() + dx, m_rect.right()));
        const double y = std::max(m_rect.top(), std::min(moved->dragStart.y() + dy, m_rect.bottom()));
        if (m_minDistX > 0 && m_minDistY > 0) {
            for (const CollageTemplateNode* other : qAsConst(m_nodes)) {
                if (other != moved && insideEllipse(other->pos, QPointF(x, y), m_minDistX, m_minDistY)) {
                    m_blockedNode = moved;
                    return false;
                }
            }
        }
        savePositions();
        moved->pos = QPointF(x, y);
    } else if (inside.size() >= 2) {
        // Where two borders cross nothing can slide.
        return false;
    } else {
        CollageTemplateLine* line = inside.first();
        const int k = line->indexOf(moved);
        int j = 0;
        int i = 0;
        movementRange(line, k, &j, &i);
        const QPointF p = line->nodes[j]->pos;
        const QPointF n = line->nodes[i]->pos;
        bool blocked = false;
        const QPointF q = constrainOnLine(p, n, moved->dragStart, dx, dy, &blocked);
        // Nothing would change, so the refit is skipped. A node held at its limit is still
        // reported as blocked.
        if (samePoint(q, moved->pos)) {
            if (blocked)
                m_blockedNode = moved;
            return false;
        }
        // Neighbours closer than twice the minimum distance leave no room: the clamp would put
        // the node beyond one of them and fold the regions over, so it stays.
        const bool horizontal = std::fabs(p.x() - n.x()) > std::fabs(p.y() - n.y());
        const double c = horizontal ? q.x() : q.y();
        const double lo = horizontal ? std::min(p.x(), n.x()) : std::min(p.y(), n.y());
        const double hi = horizontal ? std::max(p.x(), n.x()) : std::max(p.y(), n.y());
        if (c < lo || c > hi) {
            m_blockedNode = moved;
            return false;
        }
        // The order matters: the old positions are saved before the node is written, and snapNode
        // then measures its reach from the new position.
        savePositions();
        moved->pos = q;
        snapNode(moved, line, ends, p, n);
        base = line;
    }
    if (validateNode(moved, base)) {
        updateRegions();
        return true;
    }
    restorePositions();
    return false;
}

// Pulls a node sliding on the base line to a spot where a line ending at it makes a right angle,
// either with the base or with another line at its far end. The first spot in reach wins, not the
// nearest.
void CollageTemplate::snapNode(CollageTemplateNode* node, const CollageTemplateLine* base,
                               const QList<CollageTemplateLine*>& ends, const QPointF& p, const QPointF& n)
{
    if (m_snapDistance < 1)
        return;
    const double sx = m_snapDistance / m_scaleX;
    const double sy = m_snapDistance / m_scaleY;
    if (!(sx > 0 && sy > 0))
        return;
    // Right angles are right angles on the canvas, so the search runs on display positions.
    const QPointF a = base->nodes.first()->displayPos();
    const QPointF b = base->nodes.last()->displayPos();
    QPointF found;
    bool taken = false;
    // Candidates come in display coordinates, but the reach is tested in template units, where the
    // snap distance differs per axis.
    auto consider = [&](const QPointF& displayPoint) {
        const QPointF c = toTemplate(displayPoint);
        if (insideEllipse(c, node->pos, sx, sy)) {
            found = c;
            taken = true;
        }
        return taken;
    };
    for (const CollageTemplateLine* m : ends) {
        // The foot of the far end on the base line makes this line perpendicular to the base. With
        // a base along y = 0, a far end at (40, 80) and a snap distance of 5 at scale 1, a node at
        // x = 43 snaps to 40.
        const CollageTemplateNode* far = m->nodes.first() == node ? m->nodes.last() : m->nodes.first();
        const QPointF f = far->displayPos();
        if (consider(CollageTemplateLine::foot(a, b, f)))
            break;
        for (const CollageTemplateLine* r : qAsConst(m_lines)) {
            if (r == m || !r->contains(far) || r->nodes.size() < 2)
                continue;
            // Turning this direction by 90 degrees and running it through the far end gives the
            // spot where the two lines meet there at a right angle.
            const QPointF rd = r->nodes.last()->displayPos() - r->nodes.first()->displayPos();
            QPointF x;
            if (CollageTemplateLine::intersect(a, b - a, f, QPointF(-rd.y(), rd.x()), &x) && consider(x))
                break;
        }
        if (taken)
            break;
    }
    if (!taken)
        return;
    // The snapped spot goes through the same clamp as the drag, so snapping cannot pull the node
    // past its limits. The clamp adds its delta to the drag start, hence the subtraction.
    bool blocked = false;
    node->pos = constrainOnLine(p, n, node->dragStart, found.x() - node->dragStart.x(),
                                found.y() - node->dragStart.y(), &blocked);
}

// Shifts the line parallel to its position at the drag start and puts its ends where it meets the
// lines they slide on. A line from (50, 0) to (50, 100) between horizontal guides, dragged by (10,
// 0), ends at (60, 0) and (60, 100). Both ends need another line to slide on, or the step is
// refused.
bool CollageTemplate::moveLine(int index, double dx, double dy)
{
    m_blockedNode = nullptr;
    CollageTemplateLine* moved = line(index);
    if (!moved || !moved->move || moved->nodes.size() < 2 || !std::isfinite(dx) || !std::isfinite(dy))
        return false;
    CollageTemplateNode* q = moved->nodes.first();
    CollageTemplateNode* r = moved->nodes.last();
    QList<CollageTemplateLine*> atQ;
    QList<CollageTemplateLine*> atR;
    for (CollageTemplateLine* l : qAsConst(m_lines)) {
        if (l == moved)
            continue;
        if (l->contains(q))
            atQ.append(l);
        else if (l->contains(r))
            atR.append(l);
    }
    if (atQ.isEmpty() || atR.isEmpty())
        return false;
    // Each end slides along the line it sits inside, else along the first line it ends on; an
    // end inside two lines is a crossing and cannot slide.
    auto guide = [](const QList<CollageTemplateLine*>& lines, const CollageTemplateNode* end) {
        CollageTemplateLine* found = nullptr;
        for (CollageTemplateLine* l : lines) {
            if (!l->isInterior(end))
                continue;
            if (found)
                return static_cast<CollageTemplateLine*>(nullptr);
            found = l;
        }
        return found ? found : lines.first();
    };
    CollageTemplateLine* s = guide(atQ, q);
    CollageTemplateLine* t = guide(atR, r);
    if (!s || !t)
        return false;
    const QPointF qTo = q->dragStart + QPointF(dx, dy);
    const QPointF rTo = r->dragStart + QPointF(dx, dy);
    QPointF p1;
    QPointF p2;
    if (!s->intersection(qTo, rTo, &p1) || !t->intersection(qTo, rTo, &p2))
        return false;
    if (!checkNodePosition(s, s->indexOf(q), p1)) {
        m_blockedNode = q;
        return false;
    }
    if (!checkNodePosition(t, t->indexOf(r), p2)) {
        m_blockedNode = r;
        return false;
    }
    // Both ends are checked before either is written, because checkNodePosition reads an end's
    // side of its neighbour from its current position.
    savePositions();
    q->pos = p1;
    r->pos = p2;
    // The junctions on the moved line are refitted first. The ends then pass the change on to the
    // other lines that end there; naming the moved line keeps it from being refitted again.
    if (refitLine(moved) && validateNode(q, moved) && validateNode(r, moved)) {
        updateRegions();
        return true;
    }
    restorePositions();
    return false;
}

// Carries a node's new position on to the lines that end at it, except the one the change came
// from. It and refitLine call each other, so a change spreads through the layout; a sixth visit to
// one node within a step fails and ends a chain that would not settle.
bool CollageTemplate::validateNode(CollageTemplateNode* node, const CollageTemplateLine* from)
{
    const int visits = m_visitCounts.value(node, 0);
    if (visits >= kMaxVisits)
        return false;
    m_visitCounts.insert(node, visits + 1);
    for (CollageTemplateLine* l : linesAt(node, EndLines)) {
        if (l != from && !refitLine(l))
            return false;
    }
    // A node inside two lines has no freedom of its own and is put where they cross. Both lines
    // must accept the spot first. More than two lines, or a node marked movable, fails the step,
    // and lines without an intersection leave the node in place.
    const QList<CollageTemplateLine*> crossing = linesAt(node, InteriorLines);
    if (crossing.size() >= 2) {
        if (crossing.size() > 2 || node->move)
            return false;
        QPointF x;
        if (crossing[0]->intersection(*crossing[1], &x)) {
            if (!checkNodePosition(crossing[0], crossing[0]->indexOf(node), x)
                || !checkNodePosition(crossing[1], crossing[1]->indexOf(node), x)) {
                m_blockedNode = node;
                return false;
            }
            node->pos = x;
        }
    }
    return true;
}

// Brings the inner nodes back onto the line after its ends have moved. A failure can leave some
// nodes already changed; the callers' false result leads moveNode or moveLine to restore them all.
bool CollageTemplate::refitLine(CollageTemplateLine* line)
{
    if (!line || line->nodes.size() < 2)
        return false;
    const int last = line->nodes.size() - 1;
    CollageTemplateNode* first = line->nodes.first();
    CollageTemplateNode* end = line->nodes.last();
    const QPointF p0 = first->pos;
    const QPointF p1 = end->pos;
    if (!checkNodePosition(line, 0, p0)) {
        m_blockedNode = first;
        return false;
    }
    if (!checkNodePosition(line, last, p1)) {
        m_blockedNode = end;
        return false;
    }
    const QPointF s0 = first->dragStart;
    const QPointF s1 = end->dragStart;
    // The axis comes from the drag start positions, so it stays the same for the whole drag even
    // if the line tilts past 45 degrees.
    const bool horizontal = std::fabs(s0.x() - s1.x()) > std::fabs(s0.y() - s1.y());
    for (int k = 1; k < last; ++k) {
        CollageTemplateNode* s = line->nodes[k];
        const QList<CollageTemplateLine*> ends = linesAt(s, EndLines);
        QList<CollageTemplateLine*> inside = linesAt(s, InteriorLines);
        // The line being refitted contains this node itself; what remains are the lines that cross
        // it here.
        inside.removeAll(line);
        // Keeps the node's coordinate along the line and corrects the other one. This is the
        // choice for crossings, which validateNode then puts on the intersection, and for nodes
        // where no line ends.
        const QPointF keep = horizontal ? QPointF(s->pos.x(), yOnLine(p0, p1, s->pos.x(), s->pos.y()))
                                        : QPointF(xOnLine(p0, p1, s->pos.y(), s->pos.x()), s->pos.y());
        QPointF x = keep;
        if (!inside.isEmpty() || ends.isEmpty()) {
            x = keep;
        } else if (ends.size() == 1) {
            // The one line ending here keeps its direction.
            if (!ends.first()->intersection(*line, &x))
                x = keep;
        } else if (horizontal) {
            // With several lines ending here, the node keeps its share of the length from the drag
            // start. At 25 on a line from 0 to 100 the share is 0.25, so with ends now at 0 and
            // 200 it goes to 50. The divisor cannot be 0, since a horizontal line has the larger
            // extent in x.
            const double f = (s->dragStart.x() - s0.x()) / (s1.x() - s0.x());
            const double px = p0.x() + (p1.x() - p0.x()) * f;
            x = QPointF(px, yOnLine(p0, p1, px, s->pos.y()));
        } else {
            const double span = s1.y() - s0.y();
            // This branch also takes a line whose ends coincided at the drag start, so the span
            // can be 0.
            const double f = span != 0 ? (s->dragStart.y() - s0.y()) / span : 0.0;
            const double py = p0.y() + (p1.y() - p0.y()) * f;
            x = QPointF(xOnLine(p0, p1, py, s->pos.x()), py);
        }
        if (!checkNodePosition(line, k, x)) {
            m_blockedNode = s;
            return false;
        }
        if (distance(s->pos, x) <= kSettled)
            return true;
        s->pos = x;
        // The node has moved, so the lines ending at it must follow before the next node is
        // handled.
        if (!validateNode(s, line))
            return false;
    }
    return true;
}
