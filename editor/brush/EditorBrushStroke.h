#pragma once

#include "editor/brush/EditorBrushStrokePathList.h"

#include <QMetaType>
#include <QString>

// One finished stroke, kept so the masks can be rebuilt for undo, redo and restore.
struct EditorBrushStroke {
    EditorBrushStrokePathList paths;
    bool isPlusBrush = true;
    double size = 1.0;
    int hardness = 100;
    QString shape;
    int shapeAngle = 0;
};

Q_DECLARE_METATYPE(EditorBrushStroke)
