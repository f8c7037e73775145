/*
 * Builds collage templates from text files or from a project's variant map, and turns a template
 * back into such a map. Both readers reset the template, set its rectangle, then create nodes,
 * lines and regions in that order, because lines and regions refer to nodes by index. The file
 * reader also corrects the geometry it loads, while the map reader keeps the positions it is
 * given. Both return false when no region remains, and a refused template may be left partly
 * filled; scanTemplateFolder answers that by deleting it.
 */
#include "tools/collage/CollageTemplateFile.h"

#include "common/shell/Resources.h"
#include "tools/collage/CollageTemplate.h"
#include "common/fs/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace CollageTemplateLimits;

namespace {

// A missing "move", an empty value, "0" and "false" in any letter case mean fixed; other text,
// such as "1" or "yes", means movable.
bool movable(const QHash<QString, QVariant>& options)
{
    const auto it = options.constFind(QStringLiteral("move"));
    if (it == options.constEnd())
        return false;
    const QString v = it.value().toString();
    return !(v.isEmpty() || v == QLatin1String("0") || v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

// A decimal node index in [0, count), else -1.
int nodeIndex(const QString& text, int count)
{
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    return ok && n >= 0 && n < count ? n : -1;
}

// Converting a double outside the int range is undefined in C++, so the value is clamped first.
// NaN would pass through the clamp and becomes 0 here. The fraction is cut toward zero, so a cross
// product of 0.7 also gives 0.
int truncatedSide(double value)
{
    if (!(value == value))
        return 0;
    return int(std::clamp(value, double(-INT_MAX), double(INT_MAX)));
}

// The side of the line b through node on which the single line ending at node lies: T-junctions
// on opposite sides of b may slide past each other.
void setNodeSide(const CollageTemplate* t, CollageTemplateNode* node, const CollageTemplateLine* b)
{
    // Without exactly one line ending here there is no single side to name, and node->side keeps
    // the value it had.
    const QList<CollageTemplateLine*> ends = t->linesAt(node, CollageTemplate::EndLines);
    if (ends.size() != 1)
        return;
    const CollageTemplateLine* m = ends.first();
    // The far end of the ending line tells which side it comes from; the near end is the node
    // itself, which lies on b.
    const QPointF f = m->nodes.first() == node ? m->nodes.last()->pos : m->nodes.first()->pos;
    const QPointF bf = b->nodes.first()->pos;
    const QPointF bl = b->nodes.last()->pos;
    // The sign of this cross product is the side. With b from (0,0) to (10,0) and the node at
    // (5,0), a far end at (5,-8) gives 8 * -10 = -80, and one at (5,8) gives 80. Swapping the ends
    // of b flips the sign, so sides compare only along the same line direction.
    const double cross = (node->pos.y() - f.y()) * (bf.x() - bl.x()) - (node->pos.x() - f.x()) * (bf.y() - bl.y());
    node->side = truncatedSide(cross);
}

// "x,y:options" entries, offset by the template's corner; unusable ones are skipped.
void appendNodes(const QStringList& entries, const QPointF& offset, QList<CollageTemplateNode*>* nodes)
{
    const QLocale c = QLocale::c();
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        // The colon is required even without options: "10,20:" splits into two parts and gives a
        // fixed node, while "10,20" is skipped.
        if (parts.size() < 2)
            continue;
        const QStringList xy = parts[0].split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (xy.size() < 2)
            continue;
        bool okX = false, okY = false;
        const double x = c.toDouble(xy[0].trimmed(), &okX);
        const double y = c.toDouble(xy[1].trimmed(), &okY);
        // The cap applies to the coordinates as written, before the offset is added. The finite
        // test comes first because comparisons with NaN are false and would let it through.
        if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > MaxCoordinate
            || std::fabs(y) > MaxCoordinate)
            continue;
        // Node indices count the accepted entries, not the written ones, since a skipped entry
        // adds nothing to the list.
        nodes->append(new CollageTemplateNode(x + offset.x(), y + offset.y(), movable(parseTemplateOptions(parts[1]))));
    }
}

// "i,j,…:options" entries naming at least two known nodes.
void appendLines(const QStringList& entries, const QList<CollageTemplateNode*>& nodes,
                 QList<CollageTemplateLine*>* lines)
{
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        if (parts.size() < 2)
            continue;
        const QStringList indices = parts[0].split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (indices.size() < 2)
            continue;
        auto* line = new CollageTemplateLine;
        for (const QString& s : indices) {
            const int n = nodeIndex(s.trimmed(), nodes.size());
            // Unknown indices are dropped one by one: with five nodes, "0,99,3:" still makes a
            // line through nodes 0 and 3.
            if (n >= 0)
                line->nodes.append(nodes[n]);
        }
        if (line->nodes.size() < 2) {
            delete line;
            continue;
        }
        line->move = movable(parseTemplateOptions(parts[1]));
        // Sorting waits until the line has its full node list. Later code relies on the order: the
        // first and last nodes are taken as the line's ends, and index comparisons decide what
        // lies between two nodes.
        line->sortNodes();
        lines->append(line);
    }
}

} // namespace

// Reads "name=value" pairs separated by commas. A piece without "=" or with a blank name is
// ignored, a repeated name keeps its last value, and text after a second "=" is dropped, so
// "a=b=c" stores "b" under "a". Names keep their letter case.
QHash<QString, QVariant> parseTemplateOptions(const QString& text)
{
    QHash<QString, QVariant> options;
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString& part : parts) {
        const QStringList pieces = part.split(QLatin1Char('='), Qt::KeepEmptyParts);
        if (pieces.size() < 2)
            continue;
        const QString name = pieces[0].trimmed();
        if (name.isEmpty())
            continue;
        options.insert(name, pieces[1].trimmed());
    }
    return options;
}

bool readCollageTemplate(CollageTemplate* t, const QString& path)
{
    if (!t)
        return false;
    t->reset();
    QFile file;
    if (!RegularFile::open(file, path, MaxFileBytes))
        return false;
    t->setName(QFileInfo(path).completeBaseName());

    // Values are collected by key first and interpreted after the loop, so the keys may come in
    // any order in the file. Nodes need the final size for their offset, and lines and regions
    // need the nodes.
    QStringList sizes, nodeLines, lineLines, regionLines;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    qint64 readChars = 0;
    while (!in.atEnd()) {
        const QString raw = in.readLine(MaxFileBytes);
        // The extra 1 stands for the line break, so a stream of empty lines also reaches the
        // limit.
        readChars += raw.size() + 1;
        // Devices that grow while read (or report no size) still stop here.
        if (readChars > MaxFileBytes)
            return false;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        // Only the first "=" separates key from value, so "node=0,0:move=1" yields the key "node"
        // and the value "0,0:move=1". A line that starts with "=" has no key and is skipped.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key.isEmpty() || value.isEmpty())
            continue;
        if (key == QLatin1String("size"))
            sizes.append(value);
        else if (key == QLatin1String("node"))
            nodeLines.append(value);
        else if (key == QLatin1String("line"))
            lineLines.append(value);
        else if (key == QLatin1String("region"))
            regionLines.append(value);
    }
    if (nodeLines.size() > MaxNodes || lineLines.size() > MaxLines || regionLines.size() > MaxRegions)
        return false;

    // The last usable "size" wins; if there is none, the rectangle the template has after its
    // reset stays.
    QRectF rect = t->rect();
    for (const QString& value : qAsConst(sizes)) {
        const QStringList parts = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (parts.size() < 2)
            continue;
        const int w = parts[0].trimmed().toInt();
        const int h = parts[1].trimmed().toInt();
        // Oversized templates are refused like zero sizes.
        if (w > 0 && h > 0 && w <= MaxSide && h <= MaxSide)
            rect = QRectF(-w * 0.5, -h * 0.5, w, h);
    }
    t->setRect(rect);

    QList<CollageTemplateNode*>& nodes = t->nodes();
    appendNodes(nodeLines, rect.topLeft(), &nodes);
    appendLines(lineLines, nodes, &t->lines());

    for (CollageTemplateNode* node : qAsConst(nodes)) {
        // Lines that merely end at the node need no correction. Lines passing through it do,
        // because the written coordinates may lie slightly off them.
        const QList<CollageTemplateLine*> inside = t->linesAt(node, CollageTemplate::InteriorLines);
        if (inside.isEmpty())
            continue;
        if (inside.size() == 1) {
            const CollageTemplateLine* b = inside.first();
            // A T-junction is moved onto the line it sits on. Lines hold pointers to nodes, so
            // later nodes in this loop already see the corrected position.
            const QPointF foot = b->project(node->pos);
            if (foot != node->pos) {
                node->pos = foot;
                // The drag and undo positions move along with pos, so that they do not keep the
                // uncorrected point.
                node->dragStart = node->undoPos = foot;
            }
            setNodeSide(t, node, b);
            continue;
        }
        // A crossing of two lines must be a fixed node. A movable crossing, or a node inside three
        // or more lines, makes the whole template refused.
        if (inside.size() > 2 || node->move)
            return false;
        QPointF x;
        // If the two lines have no intersection to offer, the node stays where the file put it.
        if (inside[0]->intersection(*inside[1], &x))
            node->pos = node->dragStart = node->undoPos = x;
    }

    QList<CollageTemplateRegion*>& regions = t->regions();
    for (const QString& value : qAsConst(regionLines)) {
        const QStringList parts = value.split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (parts.size() > MaxRegionNodes)
            continue;
        QList<CollageTemplateNode*> list;
        for (const QString& s : parts) {
            const int n = nodeIndex(s.trimmed(), nodes.size());
            if (n >= 0)
                list.append(nodes[n]);
        }
        // Nodes in the middle of a straight edge are no corners and are left out of the outline.
        QList<CollageTemplateNode*> kept;
        const int count = list.size();
        for (int k = 0; k < count; ++k) {
            CollageTemplateNode* s = list[k];
            // The outline is closed, so neighbours wrap around: with four nodes, node 0 has 3
            // before it and 1 after it. They are taken from the full list, not from kept, so
            // several straight nodes in a row are all judged against their direct neighbours.
            const CollageTemplateNode* p = list[(k + count - 1) % count];
            const CollageTemplateNode* q = list[(k + 1) % count];
            bool straight = false;
            for (const CollageTemplateLine* l : t->linesAt(s, CollageTemplate::InteriorLines)) {
                const int is = l->indexOf(s), ip = l->indexOf(p), iq = l->indexOf(q);
                // The node is straight when both neighbours lie on the same line, one on each side
                // of it. Both directions are tested because the outline may run against the line's
                // order.
                if (ip >= 0 && iq >= 0 && ((ip < is && is < iq) || (iq < is && is < ip))) {
                    straight = true;
                    break;
                }
            }
            if (!straight)
                kept.append(s);
        }
        if (kept.size() < 3)
            continue;
        auto* region = new CollageTemplateRegion;
        region->nodes = kept;
        // An outline without area can show no photo.
        const QPolygonF poly = region->nodePolygon(false);
        double area = 0;
        // The shoelace sum gives twice the area, signed by the direction of the outline. The
        // triangle (0,0), (4,0), (0,3) sums to 12 for an area of 6.
        for (int k = 0; k < poly.size(); ++k)
            area += poly[k].x() * poly[(k + 1) % poly.size()].y() - poly[(k + 1) % poly.size()].x() * poly[k].y();
        // Written as a negated "greater than" so that a NaN area is rejected too.
        if (!(std::fabs(area) > 1e-9)) {
            delete region;
            continue;
        }
        regions.append(region);
    }
    if (regions.isEmpty())
        return false;
    t->setSizeOnly(QSize(qRound(rect.width()), qRound(rect.height())));
    t->setCanvasRect(rect);
    t->updateRegions();
    return true;
}

// Unlike the file reader, this one takes region outlines as they are stored, without removing
// straight nodes or testing the area, since the map holds a template's nodes by index rather than
// hand-written text.
bool readCollageTemplateMap(CollageTemplate* t, const QVariantMap& map)
{
    if (!t)
        return false;
    t->reset();
    t->setName(map.value(QStringLiteral("name")).toString());
    const QRectF rect = map.value(QStringLiteral("rect")).toRectF();
    // Project files are outside data: a rectangle beyond the template caps is no template.
    if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width())
        || !std::isfinite(rect.height()) || std::fabs(rect.x()) > MaxCoordinate || std::fabs(rect.y()) > MaxCoordinate
        || rect.width() > MaxSide || rect.height() > MaxSide)
        return false;
    t->setRect(rect);
    const QStringList nodeEntries = map.value(QStringLiteral("node")).toStringList();
    const QStringList lineEntries = map.value(QStringLiteral("line")).toStringList();
    const QStringList regionEntries = map.value(QStringLiteral("region")).toStringList();
    if (nodeEntries.size() > MaxNodes || lineEntries.size() > MaxLines || regionEntries.size() > MaxRegions)
        return false;

    QList<CollageTemplateNode*>& nodes = t->nodes();
    // No offset here: the map stores positions in the template's own centred coordinates.
    appendNodes(nodeEntries, QPointF(), &nodes);
    appendLines(lineEntries, nodes, &t->lines());
    // Sides as the template files give them, so T-junctions still slide past each other; the
    // nodes stay where the project put them.
    for (CollageTemplateNode* node : qAsConst(nodes)) {
        const QList<CollageTemplateLine*> inside = t->linesAt(node, CollageTemplate::InteriorLines);
        if (inside.size() == 1)
            setNodeSide(t, node, inside.first());
    }

    const QVariantList regionData = map.value(QStringLiteral("regionData")).toList();
    QList<CollageTemplateRegion*>& regions = t->regions();
    for (int i = 0; i < regionEntries.size(); ++i) {
        const QStringList parts = regionEntries[i].split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (parts.size() > MaxRegionNodes)
            continue;
        QList<CollageTemplateNode*> polygon;
        for (const QString& s : parts) {
            const int n = nodeIndex(s.trimmed(), nodes.size());
            if (n >= 0)
                polygon.append(nodes[n]);
        }
        if (polygon.size() < 3)
            continue;
        auto* region = new CollageTemplateRegion;
        region->nodes = polygon;
        // Picture data is matched by the entry's place in the map, not by the number of regions
        // built so far, so a skipped region does not shift the photos of those after it. A short
        // list leaves the remaining regions without data.
        if (i < regionData.size())
            region->regionData = regionData[i];
        regions.append(region);
    }
    if (regions.isEmpty())
        return false;
    t->setSizeOnly(QSize(qRound(rect.width()), qRound(rect.height())));
    t->setCanvasRect(rect);
    t->updateLayout();
    return true;
}

namespace {

// The C locale keeps the decimal separator a point; a comma would be taken for the separator
// between x and y when the entry is read back.
QString number(double value)
{
    // Shortest text that reads back to the same double.
    return QLocale::c().toString(value, 'g', 17);
}

// A node missing from the index is written as -1, which nodeIndex rejects on reading, so it simply
// drops out of the line or region.
QString indexList(const QList<CollageTemplateNode*>& list, const QHash<const CollageTemplateNode*, int>& index)
{
    QStringList parts;
    for (const CollageTemplateNode* n : list)
        parts.append(QString::number(index.value(n, -1)));
    return parts.join(QLatin1Char(','));
}

} // namespace

QVariantMap writeCollageTemplateMap(const CollageTemplate* t)
{
    QVariantMap map;
    if (!t)
        return map;
    // Maps each node pointer to its place in the list, which is the number lines and regions are
    // saved with. It has to be complete before either is written.
    QHash<const CollageTemplateNode*, int> index;
    QStringList nodes;
    for (int i = 0; i < t->nodes().size(); ++i) {
        const CollageTemplateNode* n = t->nodes()[i];
        index.insert(n, i);
        // The colon is written for fixed nodes as well, because the reader skips entries without
        // one. Lines follow the same rule.
        nodes.append(number(n->pos.x()) + QLatin1Char(',') + number(n->pos.y()) + QLatin1Char(':')
                     + (n->move ? QStringLiteral("move=1") : QString()));
    }
    QStringList lines;
    for (const CollageTemplateLine* l : t->lines())
        lines.append(indexList(l->nodes, index) + QLatin1Char(':') + (l->move ? QStringLiteral("move=1") : QString()));
    QStringList regions;
    QVariantList regionData;
    for (const CollageTemplateRegion* r : t->regions()) {
        regions.append(indexList(r->nodes, index));
        // An empty region keeps its place with an empty map: no picture entry for it.
        regionData.append(r->holder.hasPhoto() ? r->holder.toVariantMap() : QVariantMap());
    }
    map.insert(QStringLiteral("name"), t->name());
    map.insert(QStringLiteral("rect"), t->rect());
    map.insert(QStringLiteral("node"), nodes);
    map.insert(QStringLiteral("line"), lines);
    map.insert(QStringLiteral("region"), regions);
    map.insert(QStringLiteral("regionData"), regionData);
    return map;
}

// Appends to the list in file name order, ignoring case, and hands ownership of the new templates
// to its holder. Templates that fail to load are deleted here. The ".cgt" ending itself must be in
// lower case.
void scanTemplateFolder(const QString& folder, QList<CollageTemplate*>* list)
{
    if (!list)
        return;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        if (!name.endsWith(QLatin1String(".cgt"), Qt::CaseSensitive))
            continue;
        auto* t = new CollageTemplate;
        if (readCollageTemplate(t, dir.filePath(name)))
            list->append(t);
        else
            delete t;
    }
}

QList<CollageTemplate*> loadCollageTemplates()
{
    QList<CollageTemplate*> list;
    const QString base = toResourceUrl(QStringLiteral(":/res/collage"));
    // One folder per number of photos.
    for (int n = 2; n <= 10; ++n)
        scanTemplateFolder(base + QLatin1Char('/') + QString::number(n), &list);
    return list;
}
