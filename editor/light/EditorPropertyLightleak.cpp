/*
 * Fills the list of lights from preset files and turns the picked preset's control descriptions
 * into live widgets. The list knows a light by its thumbnail, so activePresetPath and
 * rebuildControls both derive the preset's path from that name. rebuildControls keeps the accepted
 * descriptions in m_controlList, together with a pointer to the widget, and controlValues later
 * walks that list to read what the widgets show. A change in one of the widgets ends in
 * onValueChanged.
 */
#include "editor/light/EditorPropertyLightleak.h"

#include "common/pickers/CoColorButton.h"
#include "common/pickers/ResourceCategory.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pageparts/LightControlBuilder.h"
#include "editor/pageparts/LightControlValues.h"
#include "editor/render/LightControls.h"
#include "editor/render/LightPreset.h"
#include "editor/area/EditorArea.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QColor ListColor(0xA5, 0xAC, 0xB2);
// The view keeps its own drag mode and cursor while the page places its points.
const int ViewTakeOver = 2;

// The numbers of a comma list; false when one of them is not a finite number.
bool finiteNumbers(const QString& text, QList<double>* numbers)
{
    // Empty parts are dropped: "10,,20" gives two numbers, and an empty text gives none yet still
    // returns true, so the caller has to check the count.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double number = part.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return false;
        numbers->append(number);
    }
    return true;
}

// The numbers of a slider's range: every comma-separated part, one that is not a number as 0.
QList<double> rangeNumbers(const QString& text)
{
    QList<double> numbers;
    // Empty parts are kept here, so positions hold: "0,,10" gives 0, 0, 10. An empty text gives a
    // single 0, which rebuildControls refuses as a range.
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const double number = part.trimmed().toDouble(&ok);
        numbers.append(ok && std::isfinite(number) ? number : 0.0);
    }
    return numbers;
}

// Passing through QObject* first matters: controlValues casts the void* back to QObject*, and a
// widget also has a second base class, so another pointer type could carry a different address.
void* widgetData(QObject* object)
{
    return static_cast<void*>(object);
}

} // namespace

// Static, because it runs as an argument of the base constructor, before this object's own part
// exists.
EditorPropertyFlarePage::Setup EditorPropertyLightleak::lightleakSetup()
{
    Setup setup;
    setup.actionName = QStringLiteral("Lightleak");
    setup.textKey = "filter/lightleak";
    setup.presets = loadPresets();
    return setup;
}

EditorPropertyLightleak::EditorPropertyLightleak(EditorArea* area, QWidget* parent)
    : EditorPropertyFlarePage(area, parent, lightleakSetup())
{
    setViewOption(ViewTakeOver, false);
    connect(tintBox(), &QCheckBox::clicked, this, &EditorPropertyLightleak::onValueChanged);
}

// "Warm-glow-2.len" becomes the name "warm-glow-2" with the title "Warm glow 2" and is filed under
// "warm", the part before the first dash; a name without a dash is its own key. Items are
// appended, so scans of several folders can share one hash.
void EditorPropertyLightleak::scanPresetFolder(const QString& folder, QHash<QString, QList<CoImageListItem>>* hash)
{
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.len")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString name = file.completeBaseName().toLower();
        QString title = name;
        title.replace(QLatin1Char('-'), QLatin1Char(' '));
        if (!title.isEmpty())
            title[0] = title.at(0).toUpper();
        const QString stem = file.filePath().left(file.filePath().size() - 4);
        const QString jpg = stem + QStringLiteral("-t.jpg");
        const int dash = name.indexOf(QLatin1Char('-'));
        CoImageListItem item;
        item.name = name;
        item.title = title;
        // Both suffixes are six characters long, which activePresetPath and rebuildControls count
        // on when they cut the thumbnail's name back.
        item.filePath = QFileInfo::exists(jpg) ? jpg : stem + QStringLiteral("-t.png");
        item.color = Qt::white;
        item.data = QVariantMap{{QStringLiteral("lenpath"), file.filePath()}};
        (*hash)[dash < 0 ? name : name.left(dash)].append(item);
    }
}

QList<CoImageListCategory> EditorPropertyLightleak::loadPresets()
{
    const QString folder = QStringLiteral(":/res/filter/lightleak");
    const QString root = toResourceUrl(folder);
    const QList<ResourceCategory> categories = loadResourceCategories(folder);
    QHash<QString, QList<CoImageListItem>> hash;
    scanPresetFolder(root + QStringLiteral("/test"), &hash);
    QList<CoImageListCategory> list;
    // Groups follow the category order and, within one, the prefix order; sorting happens per
    // prefix. A preset whose prefix no category names is left out, and a prefix without files adds
    // nothing.
    for (const ResourceCategory& category : categories) {
        CoImageListCategory group;
        for (const QString& prefix : category.prefixes) {
            QList<CoImageListItem> items = hash.value(prefix);
            std::stable_sort(items.begin(), items.end());
            group.items << items;
        }
        for (CoImageListItem& item : group.items)
            item.color = ListColor;
        list.append(group);
    }
    return list;
}

QString EditorPropertyLightleak::activePresetPath() const
{
    const QString active = presetListWidget()->activeFilePath();
    if (active.size() <= 4)
        return active;
    // "warm-1-t.png" loses "-t.png" and becomes "warm-1.len".
    return active.left(active.size() - 6) + QStringLiteral(".len");
}

void EditorPropertyLightleak::rebuildControls()
{
    const QString active = presetListWidget()->activeFilePath();
    if (active.size() <= 4)
        return;
    const QString path = active.left(active.size() - 6) + QStringLiteral(".len");
    // The same preset keeps its widgets, and with them the values set by the user; going on would
    // put the defaults back.
    if (path == m_controlsPath)
        return;
    // Deletion waits for the event loop, so a rebuild started from one of these widgets' signals
    // does not destroy the sender. m_controlList still points at them and has to be replaced
    // before the event loop runs again, which the assignment at the end does.
    for (QWidget* widget : m_controlWidgets)
        widget->deleteLater();
    m_controlWidgets.clear();
    m_controlsPath = path;
    const QVariantList controls = readLightPresetControls(path);
    separator()->setVisible(!controls.isEmpty());

    QWidget* content = contentFrame();
    QVBoxLayout* layout = contentLayout();
    QVariantList built;
    QList<CoSliderBox*> sliders;
    for (const QVariant& item : controls) {
        // Sliders and colours refused below do not count towards the limit. An entry of an unknown
        // kind does, and controlValues passes over it for want of a widget.
        if (built.size() >= MaxLightControls)
            break;
        QVariantMap entry = item.toMap();
        const QString kind = entry.value(QStringLiteral("control")).toString();
        const QString title = tr(entry.value(QStringLiteral("title")).toString().toUtf8().constData());
        if (kind == QLatin1String("sliderbox")) {
            const QList<double> range = rangeNumbers(entry.value(QStringLiteral("range")).toString());
            if (range.size() < 2)
                continue;
            const bool real = entry.value(QStringLiteral("valuetype")).toString() == QLatin1String("real");
            auto* box = new CoSliderBox(real, content);
            box->setSliderType(1);
            box->setTracking(true);
            box->setLabel(title);
            // The first number is the minimum and the last the maximum; any between shape the travel.
            double minimum = range.first();
            double maximum = range.last();
            // Reversed ends are accepted: "10,5,0" runs from 0 to 10 with 5 between.
            if (maximum < minimum)
                std::swap(minimum, maximum);
            if (range.size() == 2) {
                box->setRange(minimum, maximum);
            } else if (range.size() == 3) {
                box->setRange(minimum, qBound(minimum, range.at(1), maximum), maximum);
            } else {
                // "0,20,50,100" gives the stops 20 and 50; a stop outside the ends is moved to the
                // nearer one.
                std::vector<double> stops;
                for (int i = 1; i + 1 < range.size(); ++i)
                    stops.push_back(qBound(minimum, range.at(i), maximum));
                box->setRange(minimum, stops, maximum);
            }
            const double value = lightValueReal(entry.value(QStringLiteral("default")), minimum);
            box->setValue(std::isfinite(value) ? value : minimum);
            // Connected after the range and default are set, so that building the controls does
            // not itself report a change. The checkbox and the colour button follow the same
            // order.
            connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyLightleak::onValueChanged);
            layout->addWidget(box);
            m_controlWidgets.push_back(box);
            sliders << box;
            entry.insert(QStringLiteral("widget"), QVariant::fromValue(widgetData(box)));
        } else if (kind == QLatin1String("checkbox")) {
            auto* box = new QCheckBox(title, content);
            box->setChecked(lightValueBool(entry.value(QStringLiteral("default"))));
            connect(box, &QCheckBox::toggled, this, &EditorPropertyLightleak::onValueChanged);
            layout->addWidget(box);
            m_controlWidgets.push_back(box);
            entry.insert(QStringLiteral("widget"), QVariant::fromValue(widgetData(box)));
        } else if (kind == QLatin1String("color")) {
            QList<double> rgb;
            if (!finiteNumbers(entry.value(QStringLiteral("default")).toString(), &rgb) || rgb.size() != 3)
                continue;
            // Label and button share one holder, so the pair leaves the layout together.
            auto* row = new QWidget(content);
            auto* grid = new QGridLayout(row);
            grid->setContentsMargins(0, 0, 0, 0);
            grid->addWidget(new QLabel(title, row), 0, 0);
            auto* button = new CoColorButton(row);
            button->setAlphaEnabled(false);
            button->setTracking(true);
            // "300,-5,127.9" becomes 255, 0, 127.
            auto channel = [](double v) { return int(qBound(0.0, v, 255.0)); };
            button->setColor(QColor(channel(rgb.at(0)), channel(rgb.at(1)), channel(rgb.at(2))));
            grid->addWidget(button, 0, 1, 1, 2);
            connect(button, &CoColorButton::colorChanged, this, &EditorPropertyLightleak::onValueChanged);
            layout->addWidget(row);
            m_controlWidgets.push_back(row);
            // controlValues needs the button for its colour, while m_controlWidgets holds the row,
            // whose deletion takes label and button with it.
            entry.insert(QStringLiteral("widget"), QVariant::fromValue(widgetData(button)));
        }
        if (!sliders.isEmpty())
            CoSliderBox::alignSpinBoxWidths(sliders);
        built.append(entry);
    }
    m_controlList = built;
}

// When two controls share a name, the value of the later one stays.
QVariantMap EditorPropertyLightleak::controlValues() const
{
    // Only the controls shown, as they show: this page reads no "reverse" and sends no constants.
    QVariantMap values;
    for (const QVariant& item : m_controlList) {
        const QVariantMap entry = item.toMap();
        auto* widget = static_cast<QObject*>(entry.value(QStringLiteral("widget")).value<void*>());
        if (!widget)
            continue;
        const QString name = entry.value(QStringLiteral("name")).toString();
        const QString kind = entry.value(QStringLiteral("control")).toString();
        if (kind == QLatin1String("sliderbox")) {
            if (auto* box = qobject_cast<CoSliderBox*>(widget))
                values.insert(name, box->value());
        } else if (kind == QLatin1String("checkbox")) {
            if (auto* box = qobject_cast<QCheckBox*>(widget))
                values.insert(name, box->isChecked());
        } else if (kind == QLatin1String("color")) {
            // Stored as an opaque ARGB number: pure red gives 0xffff0000.
            if (auto* button = qobject_cast<CoColorButton*>(widget))
                values.insert(name, uint(button->color().rgb() | 0xff000000u));
        }
    }
    return values;
}
