#pragma once

#include "editor/scene/decoration/FrameTemplate.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QRectF>
#include <QVariantMap>

// Reads frame templates (cached per path and file time) and lays a frame around a photo
// rectangle: the geometry in four frame parameters and, on request, the frame picture.
// Used from the GUI thread and from worker threads at once.
class EditorFrameEngine : public QObject {
    Q_OBJECT
public:
    static EditorFrameEngine* instance();

    FrameTemplate frameTemplate(const QString& path);
    QImage render(const QString& frameFile, const QRectF& target, bool renderImage, QVariantMap* parameters);
    // The image item's name for render.
    QImage generate(const QString& frameFile, const QRectF& imageRect, bool renderImage, QVariantMap* info)
    {
        return render(frameFile, imageRect, renderImage, info);
    }
    bool hasBackground(const QString& frameFile);

private:
    EditorFrameEngine() = default;

    QMutex m_mutex;
    QHash<QString, FrameTemplate> m_cache;
};
