/*
 * Gives three brush tools their names, icons and capability flags; no pixels are processed here.
 * Each constructor sets its flags before reading the settings, and the getters return constants.
 * Titles go through tr() and follow the language, while type and icon names are fixed text.
 */
#include "editor/brush/EditorBrushTools.h"

namespace {

QSize tiles()
{
    return QSize(512, 512);
}

} // namespace

EditorBrushPaintBucket::EditorBrushPaintBucket()
{
    // Alone among these three tools, the bucket sets OwnEngineFlag and the two mode flags, and has
    // neither ApplyPerStrokeFlag nor CancelableFlag.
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
    // The image size is ignored: a 100 x 100 picture gets the same 512 x 512 block as a large one.
    return tiles();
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
