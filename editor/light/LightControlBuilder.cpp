/*
 * Turns the control entries of a light preset into Qt widgets and ties their change signals to one
 * slot of the caller. Each entry is passed on in the returned list, with a "widget" pointer added
 * where a control was made. The caller's vector gets the outermost widget of each control, which
 * clearLightControls() deletes later. After that the "widget" pointers in the returned list must
 * not be used.
 */
#include "editor/light/LightControlBuilder.h"

#include "common/pickers/CoColorButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/film/EditorFilmLightShapeButton.h"
#include "editor/light/LightControls.h"
#include "editor/light/LightPreset.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A preset's number as a finite real; anything else reads as fallback.
double finiteReal(const QVariant& value, double fallback)
{
    const double number = lightValueReal(value, fallback);
    // NaN has to be stopped here, since it would defeat the comparisons that bound the slider
    // values below.
    return std::isfinite(number) ? number : fallback;
}

QColor readColour(const QVariant& value)
{
    QColor colour(Qt::white);
    lightColorText(value.toString(), &colour);
    // Rebuilding the colour from rgb() drops any alpha, in keeping with the button, which has
    // alpha switched off.
    return QColor(colour.rgb());
}

QWidget* sliderControl(const QVariantMap& entry, const QString& title, QWidget* parent, QObject* receiver,
                       const char* slot)
{
    const bool real = entry.value(QStringLiteral("valuetype")).toString() == QLatin1String("real");
    auto* box = new CoSliderBox(real, parent);
    box->setSliderType(1);
    box->setTracking(true);
    box->setLabel(title);
    const QStringList range = entry.value(QStringLiteral("range")).toString().split(QLatin1Char(','));
    // Two numbers are minimum and maximum; with three, the middle one is a point between them, so
    // "0,20,100" gives 0, 20 and 100. With fewer than two the minimum is 0.
    double minimum = range.size() >= 2 ? finiteReal(range.at(0), 0) : 0;
    double maximum = finiteReal(range.value(range.size() >= 3 ? 2 : 1), 100);
    // qBound() needs its lower bound first, so a range such as "100,0" is turned round.
    if (maximum < minimum)
        std::swap(minimum, maximum);
    if (range.size() >= 3)
        box->setRange(minimum, qBound(minimum, finiteReal(range.at(1), minimum), maximum), maximum);
    else
        box->setRange(minimum, maximum);
    const bool reverse = lightValueBool(entry.value(QStringLiteral("reverse")));
    const double value = qBound(minimum, finiteReal(entry.value(QStringLiteral("default")), minimum), maximum);
    box->setValue(lightSliderValue(minimum, maximum, value, reverse));
    // Connected after the value is set, so that the default does not call the slot. The checkbox
    // and colour branches keep the same order.
    QObject::connect(box, SIGNAL(valueChanged(double)), receiver, slot);
    return box;
}

} // namespace

// Both layout and widgets may be null. Without a layout the widgets have no parent, so the vector
// is then the way to delete them. The slot is shared by signals carrying a double, a bool, a
// QColor and a QString, so it suits all of them only if it takes no argument.
QVariantList buildLightControls(const QString& presetPath, QVBoxLayout* layout, std::vector<QWidget*>* widgets,
                                QObject* receiver, const char* slot)
{
    const QVariantList controls = readLightPresetControls(presetPath);
    QWidget* parent = layout ? layout->parentWidget() : nullptr;
    QVariantList built;
    for (const QVariant& item : controls) {
        // The limit counts entries of every kind, including constants that get no widget.
        if (built.size() >= MaxLightControls)
            break;
        QVariantMap entry = item.toMap();
        const QString kind = entry.value(QStringLiteral("control")).toString();
        QString title = entry.value(QStringLiteral("title")).toString();
        if (title.isEmpty())
            title = entry.value(QStringLiteral("name")).toString();
        QWidget* widget = nullptr;
        if (kind == QLatin1String("sliderbox")) {
            widget = sliderControl(entry, title, parent, receiver, slot);
            if (layout)
                layout->addWidget(widget);
        } else if (kind == QLatin1String("checkbox")) {
            auto* box = new QCheckBox(title, parent);
            box->setChecked(lightValueBool(entry.value(QStringLiteral("default"))));
            QObject::connect(box, SIGNAL(toggled(bool)), receiver, slot);
            widget = box;
            if (layout)
                layout->addWidget(widget);
        } else if (kind == QLatin1String("color")) {
            // A titled row: the label and the colour button live in one holder widget.
            auto* row = new QWidget(parent);
            auto* grid = new QGridLayout(row);
            grid->setContentsMargins(0, 0, 0, 0);
            grid->addWidget(new QLabel(title, row), 0, 0);
            auto* button = new CoColorButton(row);
            button->setAlphaEnabled(false);
            button->setTracking(true);
            button->setColor(readColour(entry.value(QStringLiteral("default"))));
            grid->addWidget(button, 0, 1, Qt::AlignLeft);
            grid->setColumnStretch(1, 1);
            QObject::connect(button, SIGNAL(colorChanged(QColor)), receiver, slot);
            if (layout)
                layout->addWidget(row);
            // Only the holder is listed: deleting it also deletes the label and the button, and
            // listing the button too would delete it twice.
            if (widgets)
                widgets->push_back(row);
            // The entry carries the button, not the row, because the button holds the value. The
            // pointer is cast to QObject before void, so a reader must cast it back to QObject
            // first; QWidget has two base classes, and a direct cast to another type could give a
            // wrong address.
            entry.insert(QStringLiteral("widget"), QVariant::fromValue(static_cast<void*>(static_cast<QObject*>(button))));
            built.append(entry);
            // Skips the shared ending below, which would append the entry a second time.
            continue;
        } else if (kind == QLatin1String("lightshape")) {
            // As a colour row: the title and the shape button share a holder of their own.
            auto* row = new QWidget(parent);
            auto* grid = new QGridLayout(row);
            grid->setContentsMargins(0, 0, 0, 0);
            grid->addWidget(new QLabel(title, row), 0, 0);
            auto* button = new EditorFilmLightShapeButton(row);
            // Hovering a shape in the popup renders the preset with it at once.
            button->setLivePreview(true);
            grid->addWidget(button, 0, 1, 1, 3, Qt::AlignLeft);
            grid->setColumnStretch(1, 1);
            QObject::connect(button, SIGNAL(fileSelected(QString)), receiver, slot);
            if (layout)
                layout->addWidget(row);
            if (widgets)
                widgets->push_back(row);
            entry.insert(QStringLiteral("widget"), QVariant::fromValue(static_cast<void*>(static_cast<QObject*>(button))));
            built.append(entry);
            continue;
        }
        if (widget) {
            if (widgets)
                widgets->push_back(widget);
            entry.insert(QStringLiteral("widget"), QVariant::fromValue(static_cast<void*>(static_cast<QObject*>(widget))));
        }
        built.append(entry);
    }
    return built;
}

// Qt takes a deleted widget out of its parent and layout, so the same layout can be filled again.
// Do not call this from a slot that one of these widgets has just triggered, as it would delete
// the sender during its own signal.
void clearLightControls(std::vector<QWidget*>* widgets)
{
    if (!widgets)
        return;
    for (QWidget* widget : *widgets)
        delete widget;
    widgets->clear();
}
