#include "editor/brush/EditorBrushTools.h"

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
