/*
 * Turns a list of light presets, two sliders, a tint and movable light points into the action that
 * gets rendered. User input arrives in the slots, which request a run and remember the values of
 * the active preset. composeActionProperty packs the current state into parameters, and enter
 * reads the same keys back from a stored action. m_presetSettings links the visits to a preset:
 * storePresetSettings writes it and restorePresetSettings reads it. enter, reset and
 * restorePresetSettings block the child signals while they set controls, so that half-set values
 * are not stored.
 */
#include "editor/film/EditorFilmLightsWidget.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorButton.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/render/LightPreset.h"
#include "editor/render/LightPresetList.h"
#include "editor/pagebase/EditorPointSelectItem.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString BrightnessKey = QStringLiteral("brightness");
const QString ScaleKey = QStringLiteral("scale");
const QString PointsKey = QStringLiteral("pointparameters");
const QString Mode = QStringLiteral("Lights");

} // namespace

EditorFilmLightsWidget::EditorFilmLightsWidget(GraphicsView* view, QWidget* parent)
    : EditorFilmLightPresetPage(view, parent, Mode, false)
{
    // The points stay over a leave: they are this preset's, remembered for the next entry.
    m_keepPointsOnLeave = true;
    QVBoxLayout* layout = pageLayout();
    // Centre and header points; the header's default lies at -45 degrees from the centre.
    connect(m_pointItem.data(), &EditorPointSelectItem::changed, this, &EditorFilmLightsWidget::onValueChanged);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(gridMargins());
    // The 0 and 100 that end these two rows are also the values that reset and
    // restorePresetSettings put back; change them together.
    m_brightness = addSliderRow(grid, 0, tr("color/bright"), -100, 0, 100, 0, this);
    m_scale = addSliderRow(grid, 1, tr("scale"), 50, 100, 300, 100, this);
    // Has to come before the lines that place and connect m_tintBox and m_colorButton.
    createTintControls();
    grid->addWidget(m_tintBox, 2, 0);
    grid->addWidget(m_colorButton, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    CoSliderBox::alignSpinBoxWidths({m_brightness, m_scale});
    layout->addLayout(grid);

    connect(m_brightness, &CoSliderBox::valueChanged, this, &EditorFilmLightsWidget::onValueChanged);
    connect(m_scale, &CoSliderBox::valueChanged, this, &EditorFilmLightsWidget::onValueChanged);
    // clicked comes from the user and not from setChecked, so ticking the box in code requests no
    // run through this connection.
    connect(m_tintBox, &QCheckBox::clicked, this, &EditorFilmLightsWidget::onValueChanged);
    connect(m_colorButton, &CoColorButton::colorChanged, this, &EditorFilmLightsWidget::onValueChanged);
    connect(m_colorButton, &CoColorButton::clicked, this, &EditorFilmLightsWidget::onColorChanged);
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorFilmLightsWidget::onFileSelected);
}

QString EditorFilmLightsWidget::filterTitle() const
{
    return tr("filter/lightleaks") + QStringLiteral(" \u2475");
}

ActionProperty EditorFilmLightsWidget::composeActionProperty()
{
    const QString title = m_list->activeItemName();
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), Mode);
    parameters.insert(QStringLiteral("name"), title);
    parameters.insert(QStringLiteral("pointparameters"), m_pointItem ? m_pointItem->pointMap() : QVariantMap());
    // The list works with thumbnail paths, while the action carries the path of the preset behind
    // the thumbnail; enter maps it back with lightThumbnailOfPreset.
    parameters.insert(QStringLiteral("path"), lightPresetOfThumbnail(m_list->activeFilePath()));
    parameters.insert(QStringLiteral("seed"), m_seed);
    parameters.insert(BrightnessKey, m_brightness->value());
    // The renderer reads a missing scale or aspect ratio as 0 and then draws nothing.
    parameters.insert(ScaleKey, m_scale->value());
    // The page has no controls for these three, so its actions all carry the same values.
    parameters.insert(QStringLiteral("angle"), 0);
    parameters.insert(QStringLiteral("edgeglare"), 100);
    parameters.insert(QStringLiteral("aspectratio"), 100);
    parameters.insert(QStringLiteral("tint"), m_tintBox->isChecked());
    // The or sets the alpha byte to 255, so the stored colour is opaque: 0x00ff8000 becomes
    // 0xffff8000. enter does the same when it reads the colour back.
    parameters.insert(QStringLiteral("tintcolor"), uint(m_colorButton->color().rgb() | 0xff000000u));
    ActionProperty property(Mode, parameters);
    property.stamp();
    property.setText(filterTitle() + QStringLiteral(" > ") + title);
    return property;
}

void EditorFilmLightsWidget::loadData()
{
    setPresetList(loadLightPresetList(QStringLiteral(":/res/filter/lightleak"), false));
}

void EditorFilmLightsWidget::enter(ActionProperty actionProperty, bool resetSelection)
{
    EditorFilmWidget::enter(actionProperty, resetSelection);
    blockChildSignals(this, true);
    // The point item is blocked apart from the child widgets, and at the end it gets back the
    // state it had before.
    const bool pointBlocked = m_pointItem ? m_pointItem->blockSignals(true) : false;
    if (resetSelection)
        m_list->setCurrentFilePath(QString());
    m_seed = newSeed(m_seed);
    // An action with parameters overrides what the page remembers; without them the active
    // preset's remembered values come back.
    if (!actionProperty.parameters().isEmpty()) {
        m_list->setCurrentFilePath(lightThumbnailOfPreset(actionProperty.value(QStringLiteral("path")).toString()));
        m_brightness->setValue(std::round(actionProperty.value(BrightnessKey).toDouble()));
        m_scale->setValue(std::round(actionProperty.value(ScaleKey).toDouble()));
        // Replaces the fresh seed drawn above, so that a stored action is rendered with the seed
        // it was made with.
        m_seed = actionProperty.value(QStringLiteral("seed")).toInt();
        if (m_pointItem) {
            m_pointItem->setPointMap(actionProperty.value(PointsKey).toMap());
            if (m_view)
                m_pointItem->setImageRect(m_view->sceneRect());
        }
        m_tintBox->setChecked(actionProperty.value(QStringLiteral("tint")).toBool());
        const uint rgb = actionProperty.value(QStringLiteral("tintcolor")).toUInt();
        m_colorButton->setColor(QColor::fromRgb(QRgb(rgb | 0xff000000u)));
        // Needs the list selection and the controls set above, since it files the values under the
        // active preset. The action's values thus replace the ones remembered before.
        storePresetSettings();
    } else {
        restorePresetSettings();
    }
    // Marks the preset as already seen, so that selecting it again in onFileSelected keeps the
    // seed.
    m_lastPresetPath = m_list->activeFilePath();
    updatePointVisible();

    attachToView(false);
    m_entered = true;
    blockChildSignals(this, false);
    if (m_pointItem)
        m_pointItem->blockSignals(pointBlocked);
    requestTask();
}

// The new preset's own values are restored before anything is requested or accepted, so the
// sliders never stay at those of the preset left behind.
void EditorFilmLightsWidget::onFileSelected(QString filePath, bool doubleClick)
{
    Q_UNUSED(filePath)
    restorePresetSettings();
    if (m_pointItem) {
        if (m_list->activeFilePath().isEmpty()) {
            m_pointItem->setVisible(false);
        } else {
            m_pointItem->setVisible(true);
            m_pointItem->showHandles();
        }
    }
    const QString active = m_list->activeFilePath();
    // A new seed is drawn when the preset really changes; a second click on the same one keeps the
    // seed and with it the look.
    if (active != m_lastPresetPath) {
        m_lastPresetPath = active;
        m_seed = newSeed(m_seed);
    }
    if (doubleClick) {
        emit accepted();
        return;
    }
    requestTask();
}

void EditorFilmLightsWidget::onValueChanged()
{
    // Without a preset the point is hidden; its drags render nothing.
    if (sender() == m_pointItem.data() && m_list->activeFilePath().isEmpty())
        return;
    requestTask();
    // Each accepted change is filed at once, so leaving a preset needs no saving step of its own.
    storePresetSettings();
}

// A click on the colour button switches the tint on and requests a run for that. If the tint is on
// already, no run is needed here: a newly picked colour arrives through colorChanged in
// onValueChanged.
void EditorFilmLightsWidget::onColorChanged()
{
    if (!m_tintBox->isChecked()) {
        const bool blocked = m_tintBox->blockSignals(true);
        m_tintBox->setChecked(true);
        m_tintBox->blockSignals(blocked);
        requestTask();
    }
    storePresetSettings();
}

void EditorFilmLightsWidget::reset()
{
    blockChildSignals(this, true);
    m_brightness->setValue(0);
    m_scale->setValue(100);
    applyAnchorDefault(m_list->activeFilePath());
    if (m_pointItem && m_view)
        m_pointItem->setImageRect(m_view->sceneRect());
    blockChildSignals(this, false);
    // Overwrites the remembered values too; otherwise the next selection of this preset would
    // bring back those from before the reset.
    storePresetSettings();
    requestTask();
}

void EditorFilmLightsWidget::applyAnchorDefault(const QString& thumbnailPath)
{
    if (!m_pointItem)
        return;
    const QPointF anchor = readLightAnchorPos(thumbnailPath);
    // A negative x means that there is no anchor to use; the point item then gets an empty map.
    if (anchor.x() < 0) {
        m_pointItem->setPointMap(QVariantMap());
        return;
    }
    // The anchor is scaled to a quarter while the centre is fixed at the middle: an anchor of
    // (0.4, 0.8) gives a header point of (0.1, 0.2).
    m_pointItem->setPointMap(QVariantMap{{QStringLiteral("headerpos"), anchor * 0.25},
                                         {QStringLiteral("centerpos"), QPointF(0.5, 0.5)}});
}

// Records are keyed by the position in the list and not by path, so the order of the presets must
// not change while records exist. The tint is not part of a record and therefore carries over from
// preset to preset.
void EditorFilmLightsWidget::storePresetSettings()
{
    const int index = m_list->indexOf(m_list->activeFilePath());
    // Nothing is kept for the first entry or for a path that is not found; restorePresetSettings
    // looks up indexes above 0 to match.
    if (index <= 0)
        return;
    m_presetSettings.insert(QString::number(index),
                            QVariantMap{{BrightnessKey, m_brightness->value()},
                                        {ScaleKey, m_scale->value()},
                                        {PointsKey, m_pointItem ? m_pointItem->pointMap() : QVariantMap()}});
}

void EditorFilmLightsWidget::restorePresetSettings()
{
    // A valueChanged in between would run onValueChanged and store a mixture. With 40 and 150 on
    // record, setting the brightness would file 40 with the default scale of 100, and the 150
    // would be lost.
    blockChildSignals(this, true);
    // Defaults first, so a preset without a record does not inherit the values of the one shown
    // before.
    m_brightness->setValue(0);
    m_scale->setValue(100);
    const QString active = m_list->activeFilePath();
    const int index = m_list->indexOf(active);
    const auto it = index > 0 ? m_presetSettings.constFind(QString::number(index)) : m_presetSettings.constEnd();
    if (it != m_presetSettings.constEnd()) {
        m_brightness->setValue(it->value(BrightnessKey).toDouble());
        m_scale->setValue(it->value(ScaleKey).toDouble());
        if (m_pointItem)
            m_pointItem->setPointMap(it->value(PointsKey).toMap());
    } else {
        applyAnchorDefault(active);
    }
    if (m_pointItem && m_view)
        m_pointItem->setImageRect(m_view->sceneRect());
    blockChildSignals(this, false);
}

void EditorFilmLightsWidget::sceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    onSceneMouseEvent(event);
}
