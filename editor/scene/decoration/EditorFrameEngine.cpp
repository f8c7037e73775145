#include "scene/decoration/EditorFrameEngine.h"

EditorFrameEngine* EditorFrameEngine::instance()
{
    static EditorFrameEngine* engine = new EditorFrameEngine;   // thread-safe static init
    return engine;
}

QImage EditorFrameEngine::generate(const QString&, const QRectF&, bool, QVariantMap* info)
{
    if (info) {
        info->insert(QStringLiteral("frameRect"), QRectF());
        info->insert(QStringLiteral("cropRect"), QRectF());
        info->insert(QStringLiteral("zOrder"), 1);
        info->insert(QStringLiteral("backgroundFile"), QString());
    }
    return QImage();
}
