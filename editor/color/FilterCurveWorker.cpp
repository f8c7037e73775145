#include "editor/color/FilterCurveWorker.h"

#include "common/pickers/Curve.h"

FilterCurveWorker::FilterCurveWorker()
{
    Curve::registerMetaType();
}

Curve FilterCurveWorker::curveFrom(const QVariant& value)
{
    return parameterValue<Curve>(value);
}

QImage FilterCurveWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                  int progressTo)
{
    const int amount = parameters.value(QStringLiteral("amount"), 100).toInt();
    const Curve curve = curveFrom(parameters.value(QStringLiteral("curve")));
    // The table lives on this stack for the whole run; the bands only read it.
    Lut lut = curve.toLut(amount / 100.0);
    return applyLut(image, lut, progressFrom, progressTo);
}
