#pragma once

#include "common/pickers/CoBrush.h"
#include "tools/collage/CollageLook.h"
#include "tools/collage/CollageTemplateImageHolder.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPolygonF>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QVariant>

class CollageTemplateImageFilter;
class QPainter;

// A corner of the template's regions, in template units; its display position maps the
// template rectangle onto the canvas area of the last layout.
class CollageTemplateNode {
public:
    CollageTemplateNode(double x, double y, bool move);
    virtual ~CollageTemplateNode();

    QPointF displayPos() const;

    QPointF pos;
    bool move = false;
    QPointF dragStart;
    QPointF undoPos;
    QRectF templateRect;
    QRectF canvasRect;
    // For a node inside one line where another line ends: the side that line leaves on.
    int side = 0;
};

// A straight border through two or more nodes, kept sorted along its dominant axis.
class CollageTemplateLine {
public:
    virtual ~CollageTemplateLine();

    void sortNodes();
    int indexOf(const CollageTemplateNode* node) const { return nodes.indexOf(const_cast<CollageTemplateNode*>(node)); }
    bool contains(const CollageTemplateNode* node) const { return indexOf(node) >= 0; }
    bool isInterior(const CollageTemplateNode* node) const;
    bool isEnd(const CollageTemplateNode* node) const;
    // The foot of the perpendicular from p on the line through the first and last node.
    QPointF project(const QPointF& p) const;
    // Of the straight lines through both lines' ends; false when they are parallel.
    bool intersection(const CollageTemplateLine& other, QPointF* point) const;
    // With the straight line through a and b.
    bool intersection(const QPointF& a, const QPointF& b, QPointF* point) const;
    // |first.x - last.x| > |first.y - last.y|: x is the line's dominant axis.
    bool isHorizontal() const;

    // The point where p1 + t d1 meets p2 + u d2; false when the directions are parallel.
    static bool intersect(const QPointF& p1, const QPointF& d1, const QPointF& p2, const QPointF& d2, QPointF* out);
    // The foot of the perpendicular from p on the straight line through a and b.
    static QPointF foot(const QPointF& a, const QPointF& b, const QPointF& p);

    QList<CollageTemplateNode*> nodes;
    bool move = false;
};

// One region: its outline corners, the laid-out polygon and path, and its photo.
class CollageTemplateRegion {
public:
    CollageTemplateRegion();
    virtual ~CollageTemplateRegion();

    QPolygonF nodePolygon(bool display) const;
    QPointF centroid(bool display) const;
    bool contains(const QPointF& p, bool display) const;
    bool isPositive() const;
    QPainterPath outline() const;
    QPointF controlPosition(double w, double h);

    void buildPath(int width, int height, double radius, bool noisy);

    // Photo framing (the holder is this region's holder or its incoming photo).
    void fitHolder(CollageTemplateImageHolder& target);
    bool setAngle(int angle);
    bool setZoom(int zoom);
    void drawHolder(QPainter* painter, CollageTemplateImageHolder& target) const;
    void drawPattern(QPainter* painter) const;
    QImage renderImage(QPointF* point);
    void paint(QPainter* painter, bool showPattern);
    void finishSwap();

    QList<CollageTemplateNode*> nodes;
    QList<QPointF> polygon;
    QPainterPath path;
    QRectF bounds;
    QPointF controlPos;
    QSizeF controlSize{-1, -1};
    CollageTemplateImageHolder holder;
    CollageTemplateImageHolder incoming;
    QVariant regionData;
};

// The collage's geometry in template units and canvas pixels (both centred on the origin), the
// canvas settings of the page and one photo per region.
class CollageTemplate : public QObject {
    Q_OBJECT
public:
    enum LineKind { AnyLines = 0, EndLines = 1, InteriorLines = 2 };

    explicit CollageTemplate(QObject* parent = nullptr);
    ~CollageTemplate() override;

    void reset();
    void copyFrom(const CollageTemplate* other);
    // The other template's geometry under this look, laid out once.
    void copyFrom(const CollageTemplate* other, const CollageLook& look);

    // The reader fills these directly, then lays out.
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QList<CollageTemplateNode*>& nodes() { return m_nodes; }
    QList<CollageTemplateLine*>& lines() { return m_lines; }
    QList<CollageTemplateRegion*>& regions() { return m_regions; }
    const QList<CollageTemplateNode*>& nodes() const { return m_nodes; }
    const QList<CollageTemplateLine*>& lines() const { return m_lines; }
    const QList<CollageTemplateRegion*>& regions() const { return m_regions; }
    QRectF rect() const { return m_rect; }
    void setRect(const QRectF& rect) { m_rect = rect; }
    QRectF canvasRect() const { return m_canvasRect; }
    void setCanvasRect(const QRectF& rect) { m_canvasRect = rect; }

    void setSize(const QSize& size);
    // The size alone, without a layout (the reader sets it before its first layout).
    void setSizeOnly(const QSize& size) { m_look.size = size; }
    void setMargin(int margin, const QString& unit);
    void setSpacing(int spacing, const QString& unit);
    void setRound(int round);
    void setBreakSpacing(bool on);
    void setNoisyPath(bool on);
    void setLook(const CollageLook& look);
    const CollageLook& look() const { return m_look; }
    void setSnapDistance(int distance) { m_snapDistance = distance; }
    void setBackground(const CoBrush& brush) { m_background = brush; }
    void setImageFilter(CollageTemplateImageFilter* filter);

    QSize size() const { return m_look.size; }
    int margin() const { return m_look.margin; }
    QString marginUnit() const { return m_look.marginUnit; }
    int spacing() const { return m_look.spacing; }
    QString spacingUnit() const { return m_look.spacingUnit; }
    int round() const { return m_look.round; }
    CoBrush background() const { return m_background; }
    bool breakSpacing() const { return m_look.breakSpacing; }
    bool noisyPath() const { return m_look.noisyPath; }
    int snapDistance() const { return m_snapDistance; }
    CollageTemplateImageFilter* imageFilter() const { return m_imageFilter; }
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    double minDistX() const { return m_minDistX; }
    double minDistY() const { return m_minDistY; }
    QList<CollageTemplateImageHolder> spareHolders() const { return m_spareHolders; }

    CollageTemplateNode* node(int index) const;
    CollageTemplateLine* line(int index) const;
    CollageTemplateRegion* region(int index) const;
    QRectF boundingRect() const;
    int pxLimit(const QString& unit) const;
    // Margin or spacing in canvas pixels.
    int px(int value, const QString& unit) const;
    QPointF toTemplate(const QPointF& canvasPoint) const;
    QPointF displayPos(const CollageTemplateNode* node) const { return node->displayPos(); }

    void updateLayout();
    void updateRegions();

    int hitRegion(const QPointF& templatePoint) const;
    void rotate90(int dir);
    void mirror(bool horizontal);

    QList<CollageTemplateLine*> linesAt(const CollageTemplateNode* node, LineKind kind) const;

    // Dragging borders: displacements in template units from the drag start; a refused step
    // leaves every node where it was and names the node that got stuck.
    void saveDragStart();
    bool moveNode(int index, double dx, double dy);
    bool moveLine(int index, double dx, double dy);
    int blockedNodeIndex() const;
    // Movable node or line within radius canvas pixels of a template point; -1 when none.
    int hitNode(const QPointF& templatePoint, double radius) const;
    int hitLine(const QPointF& templatePoint, double radius) const;

    void savePositions();
    void restorePositions();
    // The nodes (*j, *i) of the line between which its node k may slide.
    void movementRange(const CollageTemplateLine* line, int k, int* j, int* i) const;
    QPointF constrainOnLine(const QPointF& p, const QPointF& n, const QPointF& start, double dx, double dy,
                            bool* blocked) const;
    bool checkNodePosition(const CollageTemplateLine* line, int k, const QPointF& q) const;
    bool validateNode(CollageTemplateNode* node, const CollageTemplateLine* from);
    bool refitLine(CollageTemplateLine* line);

    // Photos.
    bool setRegionImage(int index, const QImage& image);
    bool clearImages();
    QList<CollageTemplateImageHolder> takeHolders() const;
    void distributeHolders(const QList<CollageTemplateImageHolder>& holders);
    void applyRegionData();
    bool pan(int index, double dx, double dy);

    // Photo swap.
    bool beginSwap(int index);
    bool dropSwap(int index);
    void setSwapFactor(double factor);
    void finishSwap();
    CollageTemplateRegion* swapSource() const { return m_swapSource; }
    CollageTemplateRegion* swapTarget() const { return m_swapTarget; }

    // Painting.
    void paint(QPainter* painter, bool showPattern);
    void paintRegion(QPainter* painter, int index, bool showPattern);
    void paintThumbnail(QPainter* painter, const QRect& rect, const QColor& color) const;
    QPainterPath edgePath(bool movableOnly) const;

    // The program-wide table of break kinks; the next layout with breaks draws a new one.
    static void clearBreakTable();

private:
    void deleteGeometry();
    // copyFrom without the layout at its end.
    void copyGeometryFrom(const CollageTemplate* other);
    // The node half of updateLayout: scales and the nodes' rectangles, no region outlines.
    void layoutNodes();
    // Pulls a T-junction just moved along its base line onto a right angle nearby.
    void snapNode(CollageTemplateNode* node, const CollageTemplateLine* base, const QList<CollageTemplateLine*>& ends,
                  const QPointF& p, const QPointF& n);

    QString m_name;
    QList<CollageTemplateNode*> m_nodes;
    QList<CollageTemplateLine*> m_lines;
    QList<CollageTemplateRegion*> m_regions;
    QHash<CollageTemplateNode*, int> m_visitCounts;
    CollageTemplateNode* m_blockedNode = nullptr;
    int m_snapDistance = 0;
    CollageLook m_look;
    CoBrush m_background;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    QRectF m_rect;
    QRectF m_canvasRect;
    double m_minDistX = 30.0;
    double m_minDistY = 30.0;
    CollageTemplateRegion* m_swapSource = nullptr;
    CollageTemplateRegion* m_swapTarget = nullptr;
    QList<CollageTemplateImageHolder> m_spareHolders;
    CollageTemplateImageFilter* m_imageFilter = nullptr;
};
