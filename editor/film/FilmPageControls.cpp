/*
 * Makes the flip and rotate buttons, turns their command strings into steps on one QTransform, and
 * reads transforms and bounded numbers back out of variants. The "_cmd" strings written in
 * createButtons must match the ones apply compares with, since it refuses others.
 */
#include "editor/film/FilmPageControls.h"

#include "common/widgets/CoIconButton.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace FilmPageControls {

QList<CoIconButton*> createButtons(QWidget* parent)
{
    static const struct {
        const char* icon;
        const char* command;
    } rows[] = {{"common_fliph", "flipX"},
                {"common_flipv", "flipY"},
                {"common_rotate270", "rotate270"},
                {"common_rotate90", "rotate90"}};
    QList<CoIconButton*> buttons;
    for (const auto& row : rows) {
        auto* button = new CoIconButton(QString::fromLatin1(row.icon), parent);
        button->setProperty("_style", QStringLiteral("minIcon"));
        button->setProperty("_cmd", QString::fromLatin1(row.command));
        buttons.append(button);
    }
    return buttons;
}

bool apply(QTransform* transform, const QString& command)
{
    if (command == QLatin1String("flipX"))
        transform->scale(-1, 1);
    else if (command == QLatin1String("flipY"))
        transform->scale(1, -1);
    else if (command == QLatin1String("rotate270"))
        transform->rotate(270);
    else if (command == QLatin1String("rotate90"))
        transform->rotate(90);
    else
        return false;
    return true;
}

QTransform fromLayer(const QVariant& value)
{
    return value.canConvert<QTransform>() ? value.value<QTransform>() : QTransform();
}

int boundedInt(const QVariant& value, int lo, int hi)
{
    double v = value.toDouble();
    if (!std::isfinite(v))
        v = 0;
    // With 100..200, a stored 1e12 becomes 200 before lround, whose result would otherwise not fit
    // an int. The zero put in for NaN is bounded too, so it ends as 100 there.
    v = std::max(double(lo), std::min(v, double(hi)));
    return int(std::lround(v));
}

} // namespace FilmPageControls
