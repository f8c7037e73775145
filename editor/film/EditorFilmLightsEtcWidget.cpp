#include "editor/film/EditorFilmLightsEtcWidget.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorButton.h"
#include "common/shell/AppLog.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/JsonUtil.h"
#include "editor/pageparts/LightControlBuilder.h"
#include "editor/pageparts/LightControlValues.h"
#include "editor/render/LightPreset.h"
#include "editor/render/LightPresetList.h"
#include "editor/pagebase/EditorPointSelectItem.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFrame>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString Mode = QStringLiteral("LightsEtc");
const QString BrightnessKey = QStringLiteral("brightness");
const QString ScaleKey = QStringLiteral("scale");
const QString AngleKey = QStringLiteral("angle");
const QString AspectKey = QStringLiteral("aspect");
const QString PointsKey = QStringLiteral("pointparameters");

} // namespace

EditorFilmLightsEtcWidget::EditorFilmLightsEtcWidget(GraphicsView* view, QWidget* parent)
    : EditorFilmLightPresetPage(view, parent, Mode, false)
{
    QVBoxLayout* layout = pageLayout();
    // Centre and header points; the header's default lies at -45 degrees from the centre.
    connect(m_pointItem.data(), &EditorPointSelectItem::changed, this, &EditorFilmLightsEtcWidget::onValueChanged);
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorFilmLightsEtcWidget::onFileSelected);

    m_controlGrid = new QGridLayout;
    m_controlGrid->setContentsMargins(gridMargins());
    layout->addLayout(m_controlGrid);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(gridMargins());
    m_separator = new QFrame(this);
    m_separator->setObjectName(QStringLiteral("separator"));
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->hide();
    grid->addWidget(m_separator, 0, 0, 1, 4);
    m_brightness = addSliderRow(grid, 1, tr("color/bright"), -100, 0, 100, 0, this, 3);
    m_scale = addSliderRow(grid, 2, tr("scale"), 10, 100, 300, 100, this, 3);
    m_angle = addSliderRow(grid, 3, tr("angle"), -180, 0, 180, 0, this, 3);
    m_aspect = addSliderRow(grid, 4, tr("filteroption/aspectratio"), 10, 100, 1000, 100, this, 3);
    for (CoSliderBox* box : {m_brightness, m_scale, m_angle, m_aspect})
        connect(box, &CoSliderBox::valueChanged, this, &EditorFilmLightsEtcWidget::onValueChanged);
    createTintControls();
    connect(m_tintBox, &QCheckBox::clicked, this, &EditorFilmLightsEtcWidget::onValueChanged);
    grid->addWidget(m_tintBox, 5, 0);
    connect(m_colorButton, &CoColorButton::colorChanged, this, &EditorFilmLightsEtcWidget::onValueChanged);
    connect(m_colorButton, &CoColorButton::clicked, this, &EditorFilmLightsEtcWidget::onColorClicked);
    grid->addWidget(m_colorButton, 5, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    CoSliderBox::alignSpinBoxWidths({m_brightness, m_scale, m_angle, m_aspect});
}

QString EditorFilmLightsEtcWidget::filterTitle() const
{
    return tr("filter/lights");
}

QVariantMap EditorFilmLightsEtcWidget::controlParameters() const
{
    QVariantMap values = collectLightControlValues(m_controls);
    if (values.isEmpty())
        return values;
    const auto number = values.constFind(QStringLiteral("ies_number"));
    if (number != values.constEnd()) {
        const int n = number.value().toInt();
        for (int i = 1; i <= 8; ++i)
            values.insert(QString::asprintf("grouptype%d", i),
                          i <= n ? QString::asprintf("pos_%d%d", i, n) : QStringLiteral("none"));
    }
    const auto shape = values.constFind(QStringLiteral("ies_shape"));
    if (shape != values.constEnd()) {
        const QString ies = shape.value().toString();
        const QString ini = ies.size() > 4 ? ies.left(ies.size() - 4) + QStringLiteral(".ini") : QString();
        if (!ini.isEmpty() && QFile::exists(ini)) {
            // The lamp's own values for the preset's constants.
            const QVariantMap lamp = readJsonFile(ini);
            for (const QVariant& item : m_controls) {
                const QVariantMap entry = item.toMap();
                if (entry.value(QStringLiteral("control")).toString() != QLatin1String("constant"))
                    continue;
                const QString name = entry.value(QStringLiteral("name")).toString();
                const auto value = lamp.constFind(name);
                if (value != lamp.constEnd())
                    values.insert(name, value.value());
            }
        }
        const auto offset = values.constFind(QStringLiteral("ies_offset"));
        if (offset != values.constEnd())
            values.insert(QStringLiteral("ies_center"), QString::asprintf("0, %f", offset.value().toDouble() - 0.5));
    }
    return values;
}

ActionProperty EditorFilmLightsEtcWidget::composeActionProperty()
{
    const QString title = m_list->activeItemName();
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), Mode);
    parameters.insert(QStringLiteral("name"), title);
    parameters.insert(PointsKey, m_pointItem ? m_pointItem->pointMap() : QVariantMap());
    parameters.insert(QStringLiteral("path"), lightPresetOfThumbnail(m_list->activeFilePath()));
    parameters.insert(QStringLiteral("seed"), m_seed);
    parameters.insert(BrightnessKey, m_brightness->value());
    parameters.insert(ScaleKey, m_scale->value());
    parameters.insert(AngleKey, m_angle->value());
    parameters.insert(QStringLiteral("aspectratio"), m_aspect->value());
    parameters.insert(QStringLiteral("edgeglare"), 100);
    parameters.insert(QStringLiteral("tint"), m_tintBox->isChecked());
    parameters.insert(QStringLiteral("tintcolor"), uint(m_colorButton->color().rgb() | 0xff000000u));
    const QVariantMap controls = controlParameters();
    if (!controls.isEmpty())
        parameters.insert(QStringLiteral("controlparameters"), controls);
    ActionProperty property(Mode, parameters);
    property.stamp();
    property.setText(filterTitle() + QStringLiteral(" > ") + title);
    return property;
}

void EditorFilmLightsEtcWidget::rebuildControls(const QVariantMap& overrides)
{
    const QString preset = lightPresetOfThumbnail(m_list->activeFilePath());
    if (preset != m_builtPreset || !overrides.isEmpty()) {
        clearLightControls(&m_controlWidgets);
        m_builtPreset = preset;
        m_controls = buildLightControlPanel(preset, m_controlGrid, &m_controlWidgets, this, SLOT(onValueChanged()),
                                            overrides);

        const bool tintBlocked = m_tintBox->blockSignals(true);
        const bool colourBlocked = m_colorButton->blockSignals(true);
        bool tint = false;
        for (const QVariant& item : qAsConst(m_controls)) {
            const QVariantMap entry = item.toMap();
            if (entry.value(QStringLiteral("name")).toString() != QLatin1String("$tint"))
                continue;
            tint = true;
            const QStringList parts = entry.value(QStringLiteral("default")).toString().split(QLatin1Char(','));
            if (parts.size() == 3)
                m_colorButton->setColor(QColor(qBound(0, parts.at(0).trimmed().toInt(), 255),
                                               qBound(0, parts.at(1).trimmed().toInt(), 255),
                                               qBound(0, parts.at(2).trimmed().toInt(), 255)));
            break;
        }
        m_tintBox->setChecked(tint);
        if (!tint)
            m_colorButton->setColor(Qt::white);
        m_tintBox->blockSignals(tintBlocked);
        m_colorButton->blockSignals(colourBlocked);

        if (!m_controlWidgets.empty()) {
            m_separator->show();
            QList<CoSliderBox*> boxes{m_brightness, m_scale, m_angle, m_aspect};
            for (QWidget* widget : m_controlWidgets)
                if (auto* box = qobject_cast<CoSliderBox*>(widget))
                    boxes.append(box);
            CoSliderBox::alignSpinBoxWidths(boxes);
        } else {
            m_separator->hide();
        }
    }
    m_list->ensureCurrentVisibleLater();
}

void EditorFilmLightsEtcWidget::loadData()
{
    const QString folder = QStringLiteral(":/res/filter/lightetc");
    QList<CoImageListCategory> categories = loadLightPresetList(folder, false);
    if (isTestingMode())
        categories << loadLightPresetList(folder, true);
    setPresetList(categories);
}

void EditorFilmLightsEtcWidget::enter(ActionProperty actionProperty, bool resetSelection)
{
    EditorFilmWidget::enter(actionProperty, resetSelection);
    blockChildSignals(this, true);
    const bool pointBlocked = m_pointItem ? m_pointItem->blockSignals(true) : false;
    if (resetSelection)
        m_list->setCurrentFilePath(QString());
    m_seed = newSeed(m_seed);
    if (!actionProperty.parameters().isEmpty()) {
        m_list->setCurrentFilePath(lightThumbnailOfPreset(actionProperty.value(QStringLiteral("path")).toString()));
        m_list->setSelectionCommitted(true);
        setSliders(std::round(actionProperty.value(BrightnessKey).toDouble()),
                   std::round(actionProperty.value(ScaleKey).toDouble()),
                   std::round(actionProperty.value(AngleKey).toDouble()),
                   std::round(actionProperty.value(QStringLiteral("aspectratio")).toDouble()));
        m_seed = actionProperty.value(QStringLiteral("seed")).toInt();
        if (m_pointItem) {
            m_pointItem->setPointMap(actionProperty.value(PointsKey).toMap());
            if (m_view)
                m_pointItem->setImageRect(m_view->sceneRect());
        }
        rebuildControls(actionProperty.value(QStringLiteral("controlparameters")).toMap());
        // The layer's own tint wins over the preset's "$tint".
        m_tintBox->setChecked(actionProperty.value(QStringLiteral("tint")).toBool());
        const uint rgb = actionProperty.value(QStringLiteral("tintcolor")).toUInt();
        m_colorButton->setColor(QColor::fromRgb(QRgb(rgb | 0xff000000u)));
        storePresetSettings();
    } else {
        restorePresetSettings();
    }
    m_lastPresetPath = m_list->activeFilePath();
    if (m_pointItem)
        m_pointItem->setVisible(!m_list->activeFilePath().isEmpty());

    attachToView(false);
    m_entered = true;
    if (m_pointItem)
        m_pointItem->blockSignals(pointBlocked);
    blockChildSignals(this, false);
    requestTask();
}

void EditorFilmLightsEtcWidget::onFileSelected(QString filePath, bool doubleClick)
{
    Q_UNUSED(filePath)
    rebuildControls(QVariantMap());
    restorePresetSettings();
    const QString active = m_list->activeFilePath();
    if (m_pointItem) {
        m_pointItem->setVisible(!active.isEmpty());
        if (!active.isEmpty())
            m_pointItem->showHandles();
    }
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

void EditorFilmLightsEtcWidget::onValueChanged()
{
    // Without a preset the point is hidden; its drags render nothing.
    if (sender() == m_pointItem.data() && m_list->activeFilePath().isEmpty())
        return;
    requestTask();
    storePresetSettings();
}

void EditorFilmLightsEtcWidget::onColorClicked()
{
    if (sender() == m_colorButton && !m_tintBox->isChecked()) {
        const bool blocked = m_tintBox->blockSignals(true);
        m_tintBox->setChecked(true);
        m_tintBox->blockSignals(blocked);
        requestTask();
    }
    storePresetSettings();
}

void EditorFilmLightsEtcWidget::setSliders(double brightness, double scale, double angle, double aspect)
{
    m_brightness->setValue(brightness);
    m_scale->setValue(scale);
    m_angle->setValue(angle);
    m_aspect->setValue(aspect);
}

void EditorFilmLightsEtcWidget::storePresetSettings()
{
    const int index = m_list->indexOf(m_list->activeFilePath());
    if (index <= 0)
        return;
    m_presetSettings.insert(QString::number(index),
                            QVariantMap{{BrightnessKey, m_brightness->value()},
                                        {ScaleKey, m_scale->value()},
                                        {AngleKey, m_angle->value()},
                                        {AspectKey, m_aspect->value()},
                                        {PointsKey, m_pointItem ? m_pointItem->pointMap() : QVariantMap()}});
}

void EditorFilmLightsEtcWidget::restorePresetSettings()
{
    blockChildSignals(this, true);
    const QString active = m_list->activeFilePath();
    const int index = m_list->indexOf(active);
    setSliders(0, 100, 0, 100);
    const auto it = index > 0 ? m_presetSettings.constFind(QString::number(index)) : m_presetSettings.constEnd();
    if (it != m_presetSettings.constEnd()) {
        setSliders(it->value(BrightnessKey).toDouble(), it->value(ScaleKey).toDouble(), it->value(AngleKey).toDouble(),
                   it->value(AspectKey).toDouble());
        if (m_pointItem)
            m_pointItem->setPointMap(it->value(PointsKey).toMap());
    } else {
        applyAnchorDefault(active);
    }
    if (m_pointItem && m_view)
        m_pointItem->setImageRect(m_view->sceneRect());
    blockChildSignals(this, false);
}

void EditorFilmLightsEtcWidget::applyAnchorDefault(const QString& thumbnailPath)
{
    if (!m_pointItem)
        return;
    const QPointF anchor = readLightAnchorPos(thumbnailPath);
    if (anchor.x() < 0) {
        m_pointItem->setPointMap(QVariantMap());
        return;
    }
    m_pointItem->setPointMap(QVariantMap{{QStringLiteral("headerpos"), anchor * 0.25},
                                         {QStringLiteral("centerpos"), QPointF(0.5, 0.5)}});
}

void EditorFilmLightsEtcWidget::reset()
{
    blockChildSignals(this, true);
    setSliders(0, 100, 0, 100);
    applyAnchorDefault(m_list->activeFilePath());
    if (m_pointItem && m_view)
        m_pointItem->setImageRect(m_view->sceneRect());
    // Rebuilt from scratch, the preset's controls and its "$tint" return to their defaults.
    m_builtPreset.clear();
    rebuildControls(QVariantMap());
    blockChildSignals(this, false);
    storePresetSettings();
    requestTask();
}

