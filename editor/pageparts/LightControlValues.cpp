/*
 * Turns the entries of a light preset's control panel into a map from control name to value. The
 * kind of an entry picks the widget class to read, while constants supply their own default. The
 * other two functions work on plain maps and lists: one expands a light count into group entries,
 * the other picks out a tint.
 */
#include "editor/pageparts/LightControlValues.h"

#include "common/pickers/CoColorButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pageparts/EditorFilmLightShapeButton.h"
#include "editor/render/LightControls.h"

#include <QCheckBox>
#include <QStringList>

namespace {

// An entry without a widget gives null, which the caller's qobject_cast turns into a skipped
// entry. The cast from void is unchecked, so the stored address must be that of a QObject still
// alive.
QObject* controlWidget(const QVariantMap& entry)
{
    const QVariant widget = entry.value(QStringLiteral("widget"));
    if (widget.userType() == QMetaType::VoidStar)
        return static_cast<QObject*>(widget.value<void*>());
    return widget.value<QObject*>();
}

} // namespace

QVariantMap collectLightControlValues(const QVariantList& controls)
{
    // Of two entries with the same name, the later value stays.
    QVariantMap values;
    for (const QVariant& item : controls) {
        const QVariantMap entry = item.toMap();
        const QString name = entry.value(QStringLiteral("name")).toString();
        const QString kind = entry.value(QStringLiteral("control")).toString();
        QObject* widget = controlWidget(entry);
        if (kind == QLatin1String("sliderbox")) {
            if (auto* box = qobject_cast<CoSliderBox*>(widget))
                values.insert(name, lightSliderValue(box->minimum(), box->maximum(), box->value(),
                                                     entry.value(QStringLiteral("reverse")).toBool()));
        } else if (kind == QLatin1String("checkbox")) {
            if (auto* box = qobject_cast<QCheckBox*>(widget))
                values.insert(name, box->isChecked());
        } else if (kind == QLatin1String("color")) {
            // The alpha byte is forced to opaque: pure red gives 0xffff0000.
            if (auto* button = qobject_cast<CoColorButton*>(widget))
                values.insert(name, uint(button->color().rgb() | 0xff000000u));
        } else if (kind == QLatin1String("lightshape")) {
            if (auto* button = qobject_cast<EditorFilmLightShapeButton*>(widget))
                values.insert(name, lightShapeIesPath(button->filePath()));
        } else if (kind == QLatin1String("constant") || kind == QLatin1String("value")) {
            // A constant without a default gets no entry, rather than an invalid value.
            if (entry.contains(QStringLiteral("default")))
                values.insert(name, entry.value(QStringLiteral("default")));
        }
    }
    return values;
}

QVariantMap addLightGroupTypes(const QVariantMap& values)
{
    if (!values.contains(QStringLiteral("ies_number")))
        return values;
    QVariantMap result = values;
    const int n = values.value(QStringLiteral("ies_number")).toInt();
    const QString suffix = values.value(QStringLiteral("ies_rotate")).toBool() ? QStringLiteral("1") : QString();
    for (int i = 1; i <= 8; ++i) {
        // With ies_number 3 and ies_rotate true, grouptype1 becomes pos_131, grouptype3 pos_331,
        // and grouptype4 onwards none: the suffix joins only the pos form.
        const QString value = n < i ? QStringLiteral("none") : QStringLiteral("pos_%1%2").arg(i).arg(n) + suffix;
        result.insert(QStringLiteral("grouptype%1").arg(i), value);
    }
    return result;
}

bool lightTintOfControls(const QVariantList& controls, QColor* colour)
{
    for (const QVariant& item : controls) {
        const QVariantMap entry = item.toMap();
        if (entry.value(QStringLiteral("name")).toString() != QLatin1String("$tint"))
            continue;
        const QStringList parts = entry.value(QStringLiteral("default")).toString().split(QLatin1Char(','));
        // Channels are clamped, so "300, 20,-5" gives 255, 20, 0.
        if (parts.size() == 3 && colour) {
            bool ok[3] = {false, false, false};
            const int r = parts[0].trimmed().toInt(&ok[0]);
            const int g = parts[1].trimmed().toInt(&ok[1]);
            const int b = parts[2].trimmed().toInt(&ok[2]);
            if (ok[0] && ok[1] && ok[2])
                *colour = QColor(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
        // The first $tint entry decides, and the answer is true even when its default gave no
        // colour.
        return true;
    }
    return false;
}
