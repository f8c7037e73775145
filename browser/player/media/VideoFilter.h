#pragma once

#include <QBrush>
#include <QFont>
#include <QObject>
#include <QPen>
#include <QRect>

class QPainter;
class QImage;
struct MediaStatistics;

// What a video filter paints with: the renderer's painter over the painted video area.
class VideoFilterContext {
public:
    enum Type { QtPainter = 0, OpenGL = 1, Direct2D = 2, GdiPlus = 3, X11 = 4, None = 5 };

    QPainter* painter = nullptr;
    QRect rect;
    QPen pen;
    QBrush brush;
    QFont font;

    void drawPlainText(const QRect& area, int flags, const QString& text);
};

// Called by the renderer for every frame it paints.
class VideoFilter : public QObject {
    Q_OBJECT
public:
    explicit VideoFilter(QObject* parent = nullptr);

    VideoFilterContext* context() { return &m_context; }
    virtual bool isSupported(int contextType) const;
    virtual void process(const MediaStatistics* statistics, const QImage* frame) = 0;

private:
    VideoFilterContext m_context;
};
