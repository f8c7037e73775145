#include "editor/brush/EditorBrushTools.h"

namespace {

QSize tiles()
{
    return QSize(512, 512);
}

} // namespace

EditorBrushDraw::EditorBrushDraw(int variant)
    : m_variant(variant == 1 ? 1 : 0)
{
    setFlags(ModeFlag | UndoFlag | OwnEngineFlag | AlternatePageFlag);
    readSettings();
}

QString EditorBrushDraw::title() const
{
    return m_variant == 1 ? tr("brush/scatter") : tr("brush/draw");
}

QString EditorBrushDraw::iconName() const
{
    return m_variant == 1 ? QStringLiteral("editor_scatter") : QStringLiteral("editor_draw");
}

QString EditorBrushDraw::typeName() const
{
    return m_variant == 1 ? QStringLiteral("Scatter") : QStringLiteral("Draw");
}

EditorBrushPaintBucket::EditorBrushPaintBucket()
{
    setFlags(ModeFlag | ExtraModeFlag | UndoFlag | OwnEngineFlag);
    readSettings();
}

QString EditorBrushPaintBucket::title() const
{
    return tr("brush/paintbucket");
}

QString EditorBrushPaintBucket::iconName() const
{
    return QStringLiteral("editor_bucket");
}

QString EditorBrushPaintBucket::typeName() const
{
    return QStringLiteral("PaintBucket");
}

int EditorBrushPaintBucket::initialMode() const
{
    return 2;
}

QSize EditorBrushPaintBucket::blockSize(const QSize&) const
{
    return tiles();
}
