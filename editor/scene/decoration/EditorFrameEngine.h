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
    // The template's picture at w x h; the last one drawn is kept while its template, its
    // picture files and its size stay the same (a frame is drawn again on every setting change).
    QImage framePicture(const FrameTemplate& t, int w, int h);

    struct PictureKey {
        QString templatePath;
        qint64 templateMs = 0;
        qint64 imageMs = 0;
        qint64 maskMs = 0;
        QSize size;
        bool operator==(const PictureKey& o) const
        {
            return templatePath == o.templatePath && templateMs == o.templateMs && imageMs == o.imageMs &&
                   maskMs == o.maskMs && size == o.size;
        }
    };

    QMutex m_mutex;
    QHash<QString, FrameTemplate> m_cache;
    PictureKey m_pictureKey;
    QImage m_picture;
};
