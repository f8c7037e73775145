// The batch settings file's map: the panel written as version 2 and any version read back.
#include "tools/batch/BatchControlFrame.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/filter/FilterBatchParameter.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/scene/EditorImageItem.h"
#include "tools/batch/BatchControlFilmListFrame.h"
#include "tools/batch/BatchControlGroupFrame.h"
#include "tools/batch/BatchControlObjectListFrame.h"
#include "tools/batch/BatchWidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSize>
#include <QSpinBox>

namespace {

// The index is the size mode, the same one used for m_sizeRadios. Reading turns a stored axis name
// back into a mode by its position here, so the order must match the radio buttons.
const char* const kAxisNames[7] = {"original", "width", "height", "ratio", "longer", "shorter", "size"};
// Slot 0 is a placeholder, because mode 0 keeps the original size and has no length; the loops
// over these two tables start at 1.
const char* const kLengthKeys[6] = {"", "width", "height", "ratio", "longer", "shorter"};
const int kLengthDefaults[6] = {0, 1280, 800, 100, 640, 640};

QString key(const char* text)
{
    return QLatin1String(text);
}

// An out-of-range value is replaced by the fallback, not clamped: with limits 1 to 32767 and
// fallback 1280, a stored 40000 gives 1280. A missing key or text that is no number fails the
// conversion and ends the same way.
int boundedOr(const QVariant& value, int minimum, int maximum, int fallback)
{
    bool ok = false;
    const int v = value.toInt(&ok);
    return ok && v >= minimum && v <= maximum ? v : fallback;
}

// Here the number is clamped instead. Empty or non-numeric text converts to 0 and is stored as 1,
// while 99999 with maximum 32767 is stored as 32767.
int comboNumber(const QComboBox* combo, int maximum)
{
    return qBound(1, combo->currentText().toInt(), maximum);
}

} // namespace

QVariantMap BatchControlFrame::writeBatchSettings() const
{
    QVariantMap map;
    // Any number above 1 makes upgradeBatchSettings hand the map back untouched, so what is
    // written here is read without conversion.
    map.insert(key("version"), 2);

    QVariantMap crop;
    crop.insert(key("enabled"), m_cropSwitch->isChecked());
    crop.insert(key("left"), m_margins[0]->value());
    crop.insert(key("top"), m_margins[1]->value());
    crop.insert(key("right"), m_margins[2]->value());
    crop.insert(key("bottom"), m_margins[3]->value());
    map.insert(key("crop"), crop);

    QVariantMap resize;
    resize.insert(key("axis"), axisName());
    // All five lengths are stored, not just that of the selected mode, so the unselected boxes
    // come back too. Index 3 is the ratio, which stops at 100.
    for (int i = 1; i < 6; ++i)
        resize.insert(key(kLengthKeys[i]), comboNumber(m_lengthCombos[i], i == 3 ? 100 : 32767));
    resize.insert(key("size"), QSize(comboNumber(m_sizeWidthCombo, 32767), comboNumber(m_sizeHeightCombo, 32767)));
    resize.insert(key("noenlargement"), m_noEnlargement->isChecked());
    resize.insert(key("interpolation"), m_resample->currentData().toString());
    map.insert(key("resize"), resize);

    for (int category = 0; category < 2; ++category) {
        QVariantMap group;
        group.insert(key("enabled"), m_groupSwitches[category]->isChecked());
        for (const BatchFilterEntry& e : m_entries) {
            if (e.category != category)
                continue;
            QVariantMap stage;
            // The parameters of one filter share a single map, which is filed under the filter's
            // name. That name sits beside "enabled" in the group, so no filter may be called that.
            for (FilterBatchParameter* p : e.parameters)
                p->save(stage);
            group.insert(e.name, stage);
        }
        map.insert(category == 0 ? key("color") : key("filter"), group);
    }

    QVariantMap curve;
    curve.insert(key("enabled"), m_curveCheckBox->isChecked());
    curve.insert(key("parameters"), m_curveParameters);
    map.insert(key("curve"), curve);
    map.insert(key("film"), m_filmList->actionList());
    map.insert(key("light"), m_lightList->actionList());
    map.insert(key("object"), m_objectList->objectList());

    QVariantMap decoration;
    decoration.insert(key("enabled"), m_decorationCheckBox->isChecked());
    // The state is left out when it is invalid or converts to an empty map; reading then finds no
    // "state" key and gets an invalid QVariant.
    if (m_decorationState.isValid() && !m_decorationState.toMap().isEmpty())
        decoration.insert(key("state"), m_decorationState);
    map.insert(key("decoration"), decoration);
    return map;
}

// Works on a map of any version and falls back per value, so a partial map still sets the whole
// panel. Existing objects are removed first, and the stored ones are put in near the end.
void BatchControlFrame::readBatchSettings(const QVariantMap& input)
{
    EditorObjectControlItem* controller = objectController();
    if (controller)
        controller->removeAllObjects();
    // The flag stays up until every section is applied. An early return added in between would
    // leave the panel in its loading state.
    m_loading = true;
    const QVariantMap map = upgradeBatchSettings(input).toMap();

    // Crop.
    const QVariantMap crop = map.value(key("crop")).toMap();
    // A missing switch counts as on, so a map without "crop" gives an enabled crop, and its
    // missing margins read as 0.
    const bool cropOn = crop.contains(key("enabled")) ? crop.value(key("enabled")).toBool() : true;
    m_cropSwitch->setChecked(cropOn);
    const char* sides[4] = {"left", "top", "right", "bottom"};
    for (int i = 0; i < 4; ++i) {
        m_margins[i]->setValue(crop.value(key(sides[i])).toInt());
        m_margins[i]->setEnabled(cropOn);
        m_marginIcons[i]->setEnabled(cropOn);
    }
    updateCropMark();

    // Resize.
    const QVariantMap resize = map.value(key("resize")).toMap();
    const QString axis = resize.value(key("axis")).toString();
    // An unknown or missing axis name leaves mode 0, the original size.
    int mode = 0;
    for (int i = 0; i < 7; ++i)
        if (axis == QLatin1String(kAxisNames[i]))
            mode = i;
    m_sizeRadios[mode]->setChecked(true);
    for (int i = 1; i < 6; ++i) {
        const int v = boundedOr(resize.value(key(kLengthKeys[i])), 1, i == 3 ? 100 : 32767, kLengthDefaults[i]);
        m_lengthCombos[i]->setEditText(QString::number(v));
    }
    const QSize size = resize.value(key("size")).toSize();
    // Each side is checked by itself: a stored 0 by 900 becomes 1280 by 900. A missing size reads
    // as -1 by -1 and becomes 1280 by 800.
    m_sizeWidthCombo->setEditText(QString::number(size.width() >= 1 && size.width() <= 32767 ? size.width() : 1280));
    m_sizeHeightCombo->setEditText(
        QString::number(size.height() >= 1 && size.height() <= 32767 ? size.height() : 800));
    m_noEnlargement->setChecked(resize.value(key("noenlargement")).toBool());
    {
        // Setting the index would otherwise emit the combo's change signals; the block ends with
        // this scope. An interpolation that matches no item selects the first one.
        const QSignalBlocker block(m_resample);
        const QString interpolation = resize.value(key("interpolation")).toString();
        int index = 0;
        for (int i = 0; i < m_resample->count(); ++i)
            if (m_resample->itemData(i).toString() == interpolation)
                index = i;
        m_resample->setCurrentIndex(index);
    }
    // Only the mode decides the mark; stored lengths alone do not light it.
    m_resizeGroup->setModified(mode != 0);

    // Colour and filter groups.
    for (int category = 0; category < 2; ++category) {
        const QVariantMap group = map.value(category == 0 ? key("color") : key("filter")).toMap();
        const bool on = group.contains(key("enabled")) ? group.value(key("enabled")).toBool() : true;
        m_groupSwitches[category]->setChecked(on);
        m_contentFrames[category]->setEnabled(on);
        for (const BatchFilterEntry& e : qAsConst(m_entries)) {
            if (e.category != category)
                continue;
            const QVariantMap stage = group.value(e.name).toMap();
            // A filter absent from the map is not skipped: its parameters load from an empty
            // stage. The widgets are refreshed afterwards because they take their values from the
            // parameters.
            for (FilterBatchParameter* p : e.parameters)
                p->load(stage);
        }
        refreshWidgetsFromParameters(category);
        // The offset is dark minus bright, for example 30 and 10 give 20. It is taken after the
        // refresh, and the second pass repeats it once both groups are loaded.
        if (m_magicDark && m_magicBright)
            m_magicOffset = int(m_magicDark->value() - m_magicBright->value());
        updateFilterMark(0);
        updateFilterMark(1);
    }

    // Curve: the stored curve comes back with its switch.
    const QVariantMap curve = map.value(key("curve")).toMap();
    setCurveParameters(curve.value(key("parameters")).toMap());
    // The condition reads m_curveParameters, so the parameters must be set before it. A curve
    // stored as enabled but without parameters comes back switched off.
    m_curveCheckBox->setChecked(curve.value(key("enabled")).toBool() && !m_curveParameters.isEmpty());

    m_filmList->setActionList(map.value(key("film")));
    updateFilmMark();
    m_lightList->setActionList(map.value(key("light")));
    updateLightMark();

    // Decoration.
    const QVariantMap decoration = map.value(key("decoration")).toMap();
    m_decorationState = decoration.value(key("state"));
    EditorImageItem* item = pageImageItem();
    // With no image on the page the state and the check box are still restored; just the drawing
    // on the image is left out.
    if (decoration.value(key("enabled")).toBool()) {
        if (item)
            item->applyDecoration(m_decorationState, true);
        m_decorationCheckBox->setChecked(true);
    } else {
        if (item)
            item->clearDecoration();
        m_decorationCheckBox->setChecked(false);
    }
    updateDecorationButtons();

    m_objectList->setObjectList(map.value(key("object")));
    updateObjectMark();

    m_loading = false;
    if (controller)
        controller->clearSelection();
}

// A missing version reads as 0 and is converted like version 1. In the old form "color" is a list
// of effect names, and "filter" holds the numeric levels of both groups. The result keeps the old
// version entry, so a map should pass through only once.
QVariant upgradeBatchSettings(const QVariantMap& map)
{
    if (map.value(key("version")).toInt() > 1)
        return map;
    QVariantMap result = map;
    const QVariantMap f = map.value(key("filter")).toMap();
    const QStringList c = map.value(key("color")).toStringList();
    QString colorFilter;
    // Just one of these effects can be kept, and the order here decides: a list with both Sepia
    // and GrayScale yields GrayScale.
    for (const char* name : {"BlackAndWhite", "GrayScale", "Sepia", "Bandicoot"}) {
        if (c.contains(key(name))) {
            colorFilter = key(name);
            break;
        }
    }
    auto old = [&f](const char* name) { return f.value(key(name)).toInt(); };
    QVariantMap color;
    color.insert(key("autoLevel"), old("AutoLevel"));
    color.insert(key("autoContrast"), old("AutoContrast"));
    // Old levels are small steps that are scaled up to the new ranges: Brighten 3 becomes 60,
    // Vibrance 3 becomes 30, Shadow 2 becomes 50. An absent level reads as 0.
    color.insert(key("screen"), old("Brighten") * 20);
    color.insert(key("multiply"), old("Darken") * 20);
    color.insert(key("overlay"), old("Deepen") * 20);
    color.insert(key("vibrance"), old("Vibrance") * 10);
    color.insert(key("clarity"), old("Clarity") * 10);
    color.insert(key("shadow"), old("Shadow") * 25);
    color.insert(key("highlight"), old("Highlight") * 25);
    // The sign flips, since removing colour is negative saturation: 255 becomes -2000, and 128
    // becomes -1003 because the division truncates. The product is formed in 64 bits so that a
    // large stored value cannot overflow int.
    color.insert(key("saturation"), int(qint64(old("Decolor")) * -2000 / 255));
    color.insert(key("colorFilter"), colorFilter);
    color.insert(key("negative"), c.contains(key("Negative")));
    QVariantMap colorGroup;
    colorGroup.insert(key("Color"), color);
    // The old list has no place for a group switch, so the converted group is on.
    colorGroup.insert(key("enabled"), true);
    result.insert(key("color"), colorGroup);

    QVariantMap filter;
    for (const char* name : {"Sharpen", "Bloom", "Vignette", "FilmGrain"}) {
        // Only filters present in the old map get a stage, with the level taken over unscaled:
        // Sharpen 3 becomes an amount of 3.
        if (f.contains(key(name))) {
            QVariantMap stage;
            stage.insert(key("amount"), f.value(key(name)).toInt());
            filter.insert(key(name), stage);
        }
    }
    // The key is inserted even if the old map lacks it; the invalid value then reads as false.
    filter.insert(key("enabled"), f.value(key("enabled")));
    result.insert(key("filter"), filter);

    QVariantList film;
    QVariantList light;
    // Old light leaks lie among the film layers and are moved to their own list, each list keeping
    // its order. An entry without a mode stays with film.
    for (const QVariant& entry : map.value(key("film")).toList()) {
        const QVariantMap parameters = entry.toMap().value(key("parameters")).toMap();
        if (parameters.value(key("mode")).toString() == QLatin1String("LightLeak"))
            light.append(entry);
        else
            film.append(entry);
    }
    result.insert(key("film"), film);
    result.insert(key("light"), light);
    return result;
}

bool isBatchSettingsMap(const QVariantMap& map)
{
    // An absent group passes, so even an empty map is accepted; a present one must have exactly
    // this type, with no conversion.
    auto hasType = [&map](const char* name, int type) {
        const auto it = map.constFind(key(name));
        return it == map.constEnd() || int(it.value().userType()) == type;
    };
    if (map.contains(key("version"))) {
        bool ok = false;
        map.value(key("version")).toInt(&ok);
        if (!ok)
            return false;
    }
    // This boundary must agree with the one in upgradeBatchSettings, or a map would be checked as
    // one form and read as the other.
    const bool old = map.value(key("version")).toInt() <= 1;
    for (const char* name : {"crop", "resize", "curve", "decoration", "filter"})
        if (!hasType(name, QMetaType::QVariantMap))
            return false;
    for (const char* name : {"film", "light", "object"})
        if (!hasType(name, QMetaType::QVariantList))
            return false;
    if (old) {
        const auto it = map.constFind(key("color"));
        // Convertibility is enough here, because a decoded JSON array arrives as a QVariantList
        // and would fail an exact test for QStringList.
        return it == map.constEnd() || it.value().canConvert<QStringList>();
    }
    return hasType("color", QMetaType::QVariantMap);
}
