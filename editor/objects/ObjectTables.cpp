/*
 * Fixed data behind small lookup functions: a number or index is range-checked and then picks a
 * row, with an empty result when it is out of range. The overlay rows are handed out whole, by
 * reference to one shared table.
 */
#include "editor/objects/ObjectTables.h"

namespace ObjectTables {

QString anchorName(int number)
{
    // The numbers run row by row from 1, three to a row: 6 is the third of the second row,
    // "middle-right".
    static const char* const names[] = {"",            "top-left",    "top-center",   "top-right",     "middle-left",
                                        "middle-center", "middle-right", "bottom-left", "bottom-center", "bottom-right"};
    if (number < 0 || number > 9)
        return QString();
    return QLatin1String(names[number]);
}

QPolygonF distortionPreset(int index)
{
    // Each row holds four x, y pairs in corner order. Row 5 moves the top corners 0.45 of the
    // width towards each other, leaving a top edge a tenth as long. Row 0 gives four zero offsets,
    // which is not the empty polygon of a bad index.
    static const double offsets[DistortionPresetCount][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {0.67, 0, 0, 0, -0.67, 0, 0, 0},
        {0, 0, -0.67, 0, 0, 0, 0.67, 0},
        {0, 0.67, 0, 0, 0, -0.67, 0, 0},
        {0, 0, 0, 0.67, 0, 0, 0, -0.67},
        {0.45, 0, -0.45, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, -0.45, 0, 0.45, 0},
        {0, 0.45, 0, 0, 0, 0, 0, -0.45},
        {0, 0, 0, 0.45, 0, -0.45, 0, 0},
        {0.45, 0.45, 0, 0, -0.45, -0.45, 0, 0},
        {0, 0, -0.45, 0.45, 0, 0, 0.45, -0.45},
    };
    QPolygonF corners;
    if (index < 0 || index >= DistortionPresetCount)
        return corners;
    for (int i = 0; i < 4; ++i)
        corners << QPointF(offsets[index][2 * i], offsets[index][2 * i + 1]);
    return corners;
}

const QVector<OverlayCategory>& overlayCategories()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The values are matched to the struct's fields by position, so a field added or moved
    // there must be moved in each row too.
    static const QVector<OverlayCategory> rows = {
        {QStringLiteral("mask"), QStringLiteral("mask/masks"), QStringLiteral(":/res/overlay/mask"),
         QStringLiteral("objoverlay_mask"), 95, 3},
        {QStringLiteral("pattern"), QStringLiteral("color/patterns"), QStringLiteral(":/res/overlay/patternmask"),
         QStringLiteral("objoverlay_pattern"), 54, 5},
        {QStringLiteral("overlay"), QStringLiteral("filter/overlays"), QStringLiteral(":/res/overlay/overlay"),
         QStringLiteral("objoverlay_overlay"), 95, 3},
        {QStringLiteral("oldphoto"), QStringLiteral("filter/oldphotos"), QStringLiteral(":/res/overlay/oldphoto"),
         QStringLiteral("objoverlay_oldphoto"), 95, 3},
        {QStringLiteral("dirt"), QStringLiteral("filter/dirtscratches"), QStringLiteral(":/res/overlay/dirt"),
         QStringLiteral("objoverlay_dirtscratch"), 95, 3},
        {QStringLiteral("texture"), QStringLiteral("filter/textures"), QStringLiteral(":/res/overlay/texture"),
         QStringLiteral("objoverlay_texture"), 95, 3},
    };
    return rows;
}

} // namespace ObjectTables
