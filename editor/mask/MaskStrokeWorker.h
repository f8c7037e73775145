#pragma once

#include "editor/filter/FilterWorker.h"

#include <QMetaType>
#include <QPainterPath>

// Stroke paths travel inside the request map.
Q_DECLARE_METATYPE(QPainterPath)

// Renders one stroke segment of a mask on the filter controller's thread: "_context" (the
// EditorMaskContext) and "_parameters" (the item's request map, whose "path" it reads and whose
// "rect" it writes) travel as addresses. The source image comes back unchanged.
class MaskStrokeWorker : public FilterWorker {
public:
    MaskStrokeWorker();
    QImage process(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
