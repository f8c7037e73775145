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

EditorBrushInpaint::EditorBrushInpaint()
{
    setFlags(UndoFlag | ApplyPerStrokeFlag | CancelableFlag);
    readSettings();
}

QString EditorBrushInpaint::title() const
{
    return tr("brush/inpaint");
}

QString EditorBrushInpaint::iconName() const
{
    return QStringLiteral("editor_inpaint");
}

QString EditorBrushInpaint::typeName() const
{
    return QStringLiteral("Inpaint");
}

QString EditorBrushInpaint::toolIconName() const
{
    return QStringLiteral("editor_tools_spothealing");
}

EditorBrushFreckleRemoval::EditorBrushFreckleRemoval()
{
    setFlags(UndoFlag | ApplyPerStrokeFlag | CancelableFlag);
    readSettings();
}

QString EditorBrushFreckleRemoval::title() const
{
    return tr("brush/removefreckles");
}

QString EditorBrushFreckleRemoval::iconName() const
{
    return QStringLiteral("editor_fremoval");
}

QString EditorBrushFreckleRemoval::typeName() const
{
    return QStringLiteral("FreckleRemoval");
}

QString EditorBrushFreckleRemoval::toolIconName() const
{
    return QStringLiteral("editor_tools_freckleremoval");
}
