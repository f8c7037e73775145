/*
 * Adds the flip and rotate buttons to a row and applies their commands to a transform; the "_cmd"
 * strings set in addButtons must match those apply compares with.
 */
#include "editor/film/FilmTransformCommands.h"

#include "common/widgets/CoIconButton.h"

#include <QHBoxLayout>
#include <QVariant>

namespace FilmTransformCommands {

bool apply(const QString& command, QTransform* transform)
{
    // The newest command acts on points first: after "rotate90" and then "flipX", the point (1, 0)
    // is mirrored to (-1, 0) and then turned to (0, -1).
    if (command == QLatin1String("flipX"))
        transform->scale(-1, 1);
    else if (command == QLatin1String("flipY"))
        transform->scale(1, -1);
    else if (command == QLatin1String("rotate270"))
        transform->rotate(270, Qt::ZAxis);
    else if (command == QLatin1String("rotate90"))
        transform->rotate(90, Qt::ZAxis);
    else
        return false;
    return true;
}

QList<CoIconButton*> addButtons(QHBoxLayout* row, QWidget* parent)
{
    static const struct {
        const char* icon;
        const char* command;
    } buttons[] = {{"common_fliph", "flipX"},
                   {"common_flipv", "flipY"},
                   {"common_rotate270", "rotate270"},
                   {"common_rotate90", "rotate90"}};
    QList<CoIconButton*> added;
    for (const auto& b : buttons) {
        auto* button = new CoIconButton(QString::fromLatin1(b.icon), parent);
        button->setProperty("_style", QStringLiteral("minIcon"));
        button->setProperty("_cmd", QString::fromLatin1(b.command));
        row->addWidget(button, 2);
        added.append(button);
    }
    return added;
}

QTransform stored(const QVariant& value)
{
    // An invalid variant, as a map gives for a missing key, cannot convert and so ends as the
    // identity.
    return value.canConvert<QTransform>() ? value.value<QTransform>() : QTransform();
}

} // namespace FilmTransformCommands
