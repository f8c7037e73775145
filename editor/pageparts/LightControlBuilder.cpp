/*
 * Turns the control descriptions of a light preset into live widgets, in either a grid or a
 * vertical box layout. Each entry is matched by kind, built with its default or an override found
 * under its name, connected to the caller's slot, and then written back with a pointer to its
 * widget. The caller gets the entries as the return value and the widgets in its vector.
 * clearLightControls later deletes those widgets, so the pointers inside the returned entries are
 * dead from then on and the list must not be used for them any more.
 */
#include "editor/pageparts/LightControlBuilder.h"

#include "common/pickers/CoColorButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pageparts/EditorFilmLightShapeButton.h"
#include "editor/render/LightControls.h"
#include "editor/render/LightPreset.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A list of keys is translated piece by piece and joined without a separator; a single key is
// translated as it is. The context is empty in both cases.
QString panelTitle(const QVariant& title)
{
    if (title.type() == QVariant::List || title.type() == QVariant::StringList) {
        QString text;
        for (const QVariant& key : title.toList())
            text += QCoreApplication::translate("", key.toString().toUtf8().constData());
        return text;
    }
    return QCoreApplication::translate("", title.toString().toUtf8().constData());
}

// Text that is no number gives 0, and so do infinity and NaN, which would otherwise spread through
// the clamping and mirroring of slider values.
double panelNumber(const QVariant& value)
{
    const double number = value.toDouble();
    return std::isfinite(number) ? number : 0.0;
}

// Where a colour or shape picker goes: its row and the column of its title.
struct PickerPlace {
    QGridLayout* grid = nullptr;
    int row = 0;
    int column = 0;
    // A box-mode row of its own, which goes when its picker goes.
    bool own = false;
};

// In a grid, an entry marked "right" joins the row before it: with five rows present, its title
// goes to row 4, column 2, and a normal entry to row 5, column 0. In a box, each picker gets a
// small grid of its own and "pos" is not read.
PickerPlace pickerPlace(QGridLayout* grid, QVBoxLayout* box, int row, const QVariantMap& entry)
{
    PickerPlace place;
    if (grid) {
        place.grid = grid;
        const bool right = entry.value(QStringLiteral("pos")).toString() == QLatin1String("right");
        place.row = right ? qMax(0, row - 1) : row;
        place.column = right ? 2 : 0;
    } else {
        place.grid = new QGridLayout;
        place.grid->setContentsMargins(0, 0, 0, 0);
        place.own = true;
        if (box)
            box->addLayout(place.grid);
    }
    return place;
}

void placePicker(const PickerPlace& place, QWidget* picker)
{
    if (place.own) {
        // A rebuilt panel would otherwise leave an empty row behind for every picker.
        QGridLayout* row = place.grid;
        QObject::connect(picker, &QObject::destroyed, row, &QObject::deleteLater);
    }
    // A left picker follows its title in column 1 and spans to column 3; a right one has its title
    // in column 2 and sits in column 3 itself.
    if (place.column == 0)
        place.grid->addWidget(picker, place.row, 1, 1, 3, Qt::AlignLeft);
    else
        place.grid->addWidget(picker, place.row, 3, Qt::AlignLeft);
}

void attachWidget(QVariantMap* entry, QWidget* widget)
{
    // The pointer passes through QObject before it becomes void, so a reader must cast it back to
    // QObject first and only then to the widget class.
    entry->insert(QStringLiteral("widget"), QVariant::fromValue(static_cast<void*>(static_cast<QObject*>(widget))));
}

} // namespace

// The slot is a SLOT() string that is connected to signals carrying a double, a bool, a QColor or
// a QString, so a slot without arguments suits them all. Entries that are skipped or of an unknown
// kind stay in the returned list without a "widget" value, and readers have to allow for that.
QVariantList buildLightControlPanel(const QString& presetPath, QLayout* layout, std::vector<QWidget*>* widgets,
                                    QObject* receiver, const char* slot, const QVariantMap& overrides)
{
    QVariantList controls = readLightPresetControls(presetPath);
    if (controls.size() > MaxLightControls)
        controls = controls.mid(0, MaxLightControls);
    auto* grid = qobject_cast<QGridLayout*>(layout);
    auto* box = grid ? nullptr : qobject_cast<QVBoxLayout*>(layout);
    QWidget* parent = layout ? layout->parentWidget() : nullptr;
    QList<CoSliderBox*> sliders;
    // The vector is optional; without it the widgets are reachable only through their entries and
    // their parent.
    auto keep = [widgets](QWidget* widget) {
        if (widgets)
            widgets->push_back(widget);
    };

    for (QVariant& item : controls) {
        QVariantMap entry = item.toMap();
        const QString kind = entry.value(QStringLiteral("control")).toString();
        const QString name = entry.value(QStringLiteral("name")).toString();
        const QString title = panelTitle(entry.value(QStringLiteral("title")));
        // rowCount() is the first row past the current ones, and adding a widget there makes the
        // grid grow, so the next entry moves one row down.
        const int row = grid ? grid->rowCount() : 0;
        const auto override = overrides.constFind(name);
        // Entries without a name cannot be overridden, even if the map holds an empty key.
        const bool overridden = !name.isEmpty() && override != overrides.constEnd();

        if (kind == QLatin1String("sliderbox")) {
            const QStringList parts = entry.value(QStringLiteral("range")).toString().split(QLatin1Char(','));
            if (parts.size() < 2)
                continue;
            std::vector<double> numbers;
            for (const QString& part : parts)
                numbers.push_back(panelNumber(part.trimmed()));
            double minimum = numbers.front(), maximum = numbers.back();
            // A preset with its range backwards still gets a usable slider.
            if (maximum < minimum)
                std::swap(minimum, maximum);
            const bool reverse = lightValueBool(entry.value(QStringLiteral("reverse")));
            const bool real = entry.value(QStringLiteral("valuetype")).toString() == QLatin1String("real");
            auto* slider = new CoSliderBox(real, parent);
            if (grid) {
                auto* label = new QLabel(title, parent);
                grid->addWidget(label, row, 0);
                // The label is not kept in the vector; it goes when its slider goes. Picker titles
                // further down are kept in the vector instead.
                QObject::connect(slider, &QObject::destroyed, label, &QObject::deleteLater);
                slider->setSliderType(0);
            } else {
                slider->setSliderType(1);
                slider->setLabel(title);
            }
            if (numbers.size() == 2) {
                slider->setRange(minimum, maximum);
            } else if (numbers.size() == 3) {
                double mid = numbers[1];
                // A reversed slider is mirrored within its range, and its middle stop with it: for
                // 0,20,100 the stop moves to 80.
                if (reverse)
                    mid = minimum + maximum - mid;
                slider->setRange(minimum, qBound(minimum, mid, maximum), maximum);
            } else {
                std::vector<double> stops;
                for (size_t i = 1; i + 1 < numbers.size(); ++i)
                    stops.push_back(qBound(minimum, numbers[i], maximum));
                slider->setRange(minimum, stops, maximum);
            }
            slider->setTracking(true);
            double value = panelNumber(entry.value(QStringLiteral("default")));
            if (overridden)
                value = panelNumber(override.value());
            // Default and override are both on the preset's scale, so they are clamped first and
            // mirrored last. In a reversed range of 0 to 100, the value 30 puts the slider at 70,
            // and the same formula turns 70 back into 30.
            value = qBound(minimum, value, maximum);
            slider->setValue(reverse ? minimum + maximum - value : value);
            // Connected after setValue, so building the panel does not call the slot.
            QObject::connect(slider, SIGNAL(valueChanged(double)), receiver, slot);
            if (grid)
                grid->addWidget(slider, row, 1, 1, 3);
            else if (box)
                box->addWidget(slider);
            attachWidget(&entry, slider);
            keep(slider);
            sliders.append(slider);
        } else if (kind == QLatin1String("checkbox")) {
            auto* check = new QCheckBox(title, parent);
            check->setChecked(lightValueBool(overridden ? override.value() : entry.value(QStringLiteral("default"))));
            if (grid)
                grid->addWidget(check, row, 0);
            else if (box)
                box->addWidget(check);
            // clicked, unlike toggled, stays silent when code calls setChecked, so only real
            // clicks reach the receiver.
            QObject::connect(check, SIGNAL(clicked(bool)), receiver, slot);
            attachWidget(&entry, check);
            keep(check);
        } else if (kind == QLatin1String("color")) {
            // The default is text such as "255,128,0". Anything but three parts skips the entry,
            // even when there is an override.
            const QStringList parts = entry.value(QStringLiteral("default")).toString().split(QLatin1Char(','));
            if (parts.size() != 3)
                continue;
            int r = parts.at(0).trimmed().toInt(), g = parts.at(1).trimmed().toInt(), b = parts.at(2).trimmed().toInt();
            if (overridden) {
                // An override is one packed number instead: 0xffff8000 gives 255, 128 and 0, and
                // its top byte is ignored.
                const uint rgb = override.value().toUInt();
                r = int((rgb >> 16) & 0xff);
                g = int((rgb >> 8) & 0xff);
                b = int(rgb & 0xff);
            }
            const PickerPlace place = pickerPlace(grid, box, row, entry);
            auto* label = new QLabel(title, parent);
            place.grid->addWidget(label, place.row, place.column);
            keep(label);
            auto* button = new CoColorButton(parent);
            button->setAlphaEnabled(false);
            button->setColor(QColor(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255)));
            button->setTracking(true);
            placePicker(place, button);
            QObject::connect(button, SIGNAL(colorChanged(QColor)), receiver, slot);
            attachWidget(&entry, button);
            keep(button);
        } else if (kind == QLatin1String("lightshape")) {
            const PickerPlace place = pickerPlace(grid, box, row, entry);
            auto* label = new QLabel(title, parent);
            place.grid->addWidget(label, place.row, place.column);
            keep(label);
            auto* button = new EditorFilmLightShapeButton(parent);
            // Hovering a shape in the popup renders the preset with it at once.
            button->setLivePreview(true);
            const QString shape = overridden ? override.value().toString() : QString();
            // The last four characters are taken as the extension and replaced, so "star.abc"
            // looks for "star.png" and falls back to "star.jpg". The length check guarantees a
            // stem that is not empty; without an override no file is set.
            if (shape.size() > 4) {
                const QString stem = shape.left(shape.size() - 4);
                const QString png = stem + QStringLiteral(".png");
                button->setFilePath(QFile::exists(png) ? png : stem + QStringLiteral(".jpg"));
            }
            placePicker(place, button);
            QObject::connect(button, SIGNAL(fileSelected(QString)), receiver, slot);
            attachWidget(&entry, button);
            keep(button);
        }
        // entry is a copy of the map, so the widget pointer reaches the returned list only through
        // this assignment.
        item = entry;
    }
    if (!sliders.isEmpty())
        CoSliderBox::alignSpinBoxWidths(sliders);
    return controls;
}

// Deletes at once, so it must not run inside a signal sent by one of these widgets, and none of
// them may have been deleted elsewhere before. Slider labels and the pickers' own rows follow
// through deleteLater. The vector is emptied and can be filled again.
void clearLightControls(std::vector<QWidget*>* widgets)
{
    if (!widgets)
        return;
    for (QWidget* widget : *widgets)
        delete widget;
    widgets->clear();
}
