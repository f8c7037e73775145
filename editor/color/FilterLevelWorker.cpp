#include "editor/color/FilterLevelWorker.h"

#include "editor/workers/Level.h"

FilterLevelWorker::FilterLevelWorker()
{
    Level::registerMetaType();
}

Level FilterLevelWorker::levelFrom(const QVariant& value)
{
    return parameterValue<Level>(value);
}

QImage FilterLevelWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                  int progressTo)
{
    // The table lives on this stack for the whole run; the bands only read it.
    Lut lut = levelFrom(parameters.value(QStringLiteral("level"))).toLut();
    return applyLut(image, lut, progressFrom, progressTo);
}
