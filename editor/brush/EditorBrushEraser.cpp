/*
 * Answers each requested rectangle with an image of fully transparent pixels; the source, the
 * parameters and the progress range play no part.
 */
#include "editor/brush/EditorBrushEraser.h"

EditorBrushEraser::EditorBrushEraser()
{
    setFlags(HardnessFlag | ModeFlag | UndoFlag | ShapeFlag);
    readSettings();
}

QString EditorBrushEraser::title() const
{
    return tr("brush/eraser");
}

QString EditorBrushEraser::iconName() const
{
    return QStringLiteral("editor_eraser");
}

QString EditorBrushEraser::typeName() const
{
    return QStringLiteral("Eraser");
}

QSize EditorBrushEraser::blockSize(const QSize&) const
{
    return QSize(512, 512);
}

QImage EditorBrushEraser::process(const QImage&, const QRect& rect, const QVariantMap&, int, int)
{
    QImage result(rect.size(), QImage::Format_ARGB32_Premultiplied);
    // An empty rect or a failed allocation leaves a null image, which is returned as it is.
    if (!result.isNull())
        result.fill(0);
    return result;
}
