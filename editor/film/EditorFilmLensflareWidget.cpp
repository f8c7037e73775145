/*
 * Runs the lens flare page: it gathers the chosen preset, the light point, two sliders and the
 * tint into a "Lensflare" property and asks for a new render when one of them changes. The list
 * works with thumbnail paths while the property holds preset paths, so composeActionProperty() and
 * enter() convert in opposite directions. Brightness and scale are also remembered for each preset
 * in m_presetSettings. A change of preset must therefore restore the values of the new one before
 * anything is stored, or it would inherit those of the old one.
 */
#include "editor/film/EditorFilmLensflareWidget.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorButton.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/film/FilterFilmWorker.h"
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

// The layer parameters and the remembered preset settings share these two keys. A renamed key
// would no longer find the value in a property stored under the old one.
const QString BrightnessKey = QStringLiteral("brightness");
const QString ScaleKey = QStringLiteral("scale");

} // namespace

EditorFilmLensflareWidget::EditorFilmLensflareWidget(GraphicsView* view, QWidget* parent)
    : EditorFilmLightPresetPage(view, parent, QStringLiteral("Lensflare"), false)
{
    QVBoxLayout* layout = pageLayout();
    // Centre and header points; the header's default lies at -45 degrees from the centre.
    connect(m_pointItem.data(), &EditorPointSelectItem::changed, this, &EditorFilmLensflareWidget::onValueChanged);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(gridMargins());
    m_brightness = addSliderRow(grid, 0, tr("color/bright"), -100, 0, 100, 0, this);
    m_scale = addSliderRow(grid, 1, tr("scale"), 10, 100, 300, 100, this);
    createTintControls();
    grid->addWidget(m_tintBox, 2, 0);
    grid->addWidget(m_colorButton, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    CoSliderBox::alignSpinBoxWidths({m_brightness, m_scale});
    layout->addLayout(grid);

    connect(m_brightness, &CoSliderBox::valueChanged, this, &EditorFilmLensflareWidget::onValueChanged);
    connect(m_scale, &CoSliderBox::valueChanged, this, &EditorFilmLensflareWidget::onValueChanged);
    connect(m_tintBox, &QCheckBox::clicked, this, &EditorFilmLensflareWidget::onValueChanged);
    connect(m_colorButton, &CoColorButton::colorChanged, this, &EditorFilmLensflareWidget::onValueChanged);
    // A click on the colour button has its own slot because it also switches the tint on; a
    // changed colour is handled like the other values.
    connect(m_colorButton, &CoColorButton::clicked, this, &EditorFilmLensflareWidget::onColorChanged);
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorFilmLensflareWidget::onFileSelected);
}

QString EditorFilmLensflareWidget::filterTitle() const
{
    return tr("filter/lensflares");
}

// Collects the current state into a new property. The angle, edge glare and aspect ratio have no
// control on this page and go out as fixed values. If the point item no longer exists, an empty
// map takes its place.
ActionProperty EditorFilmLensflareWidget::composeActionProperty()
{
    const QString title = m_list->activeItemName();
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), QStringLiteral("Lensflare"));
    parameters.insert(QStringLiteral("name"), title);
    parameters.insert(QStringLiteral("pointparameters"), m_pointItem ? m_pointItem->pointMap() : QVariantMap());
    parameters.insert(QStringLiteral("path"), lightPresetOfThumbnail(m_list->activeFilePath()));
    parameters.insert(QStringLiteral("seed"), m_seed);
    parameters.insert(BrightnessKey, m_brightness->value());
    // The renderer reads a missing scale or aspect ratio as 0 and then draws nothing.
    parameters.insert(ScaleKey, m_scale->value());
    parameters.insert(QStringLiteral("angle"), 0);
    parameters.insert(QStringLiteral("edgeglare"), 100);
    parameters.insert(QStringLiteral("aspectratio"), 100);
    parameters.insert(QStringLiteral("tint"), m_tintBox->isChecked());
    // The colour is stored as a plain number with the alpha byte forced to full, so red 16, green
    // 32, blue 48 becomes 0xff102030. enter() sets the same byte again when it reads the number
    // back.
    parameters.insert(QStringLiteral("tintcolor"), uint(m_colorButton->color().rgb() | 0xff000000u));
    ActionProperty property(QStringLiteral("Lensflare"), parameters);
    property.stamp();
    property.setText(filterTitle() + QStringLiteral(" > ") + title);
    return property;
}

void EditorFilmLensflareWidget::loadData()
{
    setPresetList(loadLightPresetList(QStringLiteral(":/res/filter/lensflare"), false));
}

void EditorFilmLensflareWidget::enter(ActionProperty actionProperty, bool resetSelection)
{
    EditorFilmWidget::enter(actionProperty, resetSelection);
    blockChildSignals(this, true);
    if (resetSelection)
        m_list->setCurrentFilePath(QString());
    // A new layer gets a fresh seed. For a stored layer the value is replaced below by the seed it
    // was made with, so that opening it does not change its random part.
    m_seed = newSeed(m_seed);
    if (!actionProperty.parameters().isEmpty()) {
        m_list->setCurrentFilePath(lightThumbnailOfPreset(actionProperty.value(QStringLiteral("path")).toString()));
        m_brightness->setValue(std::round(actionProperty.value(BrightnessKey).toDouble()));
        m_scale->setValue(std::round(actionProperty.value(ScaleKey).toDouble()));
        m_seed = actionProperty.value(QStringLiteral("seed")).toInt();
        if (m_pointItem)
            m_pointItem->setPointMap(actionProperty.value(QStringLiteral("pointparameters")).toMap());
        m_tintBox->setChecked(actionProperty.value(QStringLiteral("tint")).toBool());
        const uint rgb = actionProperty.value(QStringLiteral("tintcolor")).toUInt();
        m_colorButton->setColor(QColor::fromRgb(QRgb(rgb | 0xff000000u)));
        // Records the values of the layer as those of its preset, so that a later return to this
        // preset finds them.
        storePresetSettings();
    } else {
        // With no layer to read, the sliders take what was last used with the selected preset, or
        // the defaults.
        restorePresetSettings();
    }
    // Remembered so that onFileSelected() can tell a new preset from a repeated click, which must
    // keep the seed.
    m_lastPresetPath = m_list->activeFilePath();
    updatePointVisible();

    attachToView(true);
    m_entered = true;
    blockChildSignals(this, false);
    storePresetSettings();
    requestTask();
}

// By the time this runs the list already reports the new preset, while the sliders still show the
// values of the old one. They are restored first for that reason; storing first would write the
// old values under the new preset. A double click accepts the page and starts no further run,
// though the seed has been settled by then.
void EditorFilmLensflareWidget::onFileSelected(QString filePath, bool doubleClick)
{
    Q_UNUSED(filePath)
    restorePresetSettings();
    updatePointVisible();
    const QString active = m_list->activeFilePath();
    if (active != m_lastPresetPath) {
        m_lastPresetPath = active;
        m_seed = newSeed(m_seed);
    }
    if (doubleClick) {
        emit accepted();
        return;
    }
    storePresetSettings();
    requestTask();
}

void EditorFilmLensflareWidget::onValueChanged()
{
    // Without a preset the point is hidden; its drags render nothing.
    if (sender() == m_pointItem.data() && m_list->activeFilePath().isEmpty())
        return;
    // Storing at each change means that nothing has to be saved when the preset is switched, at
    // which point the old one is no longer the active one.
    storePresetSettings();
    requestTask();
}

// Switches the tint on when the colour button is clicked while it is off. With the tint already on
// there is nothing to do, as a changed colour arrives through onValueChanged().
void EditorFilmLensflareWidget::onColorChanged()
{
    if (m_tintBox->isChecked())
        return;
    // blockSignals() returns the earlier state, and that state is put back afterwards, so a block
    // set by a caller stays in force.
    const bool blocked = m_tintBox->blockSignals(true);
    m_tintBox->setChecked(true);
    m_tintBox->blockSignals(blocked);
    storePresetSettings();
    requestTask();
}

// Puts back brightness, scale and the point, and leaves the chosen preset, the tint, its colour
// and the seed alone. The defaults are also stored for the active preset, while the other presets
// keep what was remembered for them.
void EditorFilmLensflareWidget::reset()
{
    blockChildSignals(this, true);
    m_brightness->setValue(0);
    m_scale->setValue(100);
    if (m_pointItem && m_view)
        m_pointItem->setImageRect(m_view->sceneRect());
    blockChildSignals(this, false);
    storePresetSettings();
    requestTask();
}

// Keeps brightness and scale under the position of the active preset in the list: the entry at
// index 3 is stored as "3". The values hold only while the list keeps its order. The first entry
// and a path that is not found (index -1) are skipped.
void EditorFilmLensflareWidget::storePresetSettings()
{
    const int index = m_list->indexOf(m_list->activeFilePath());
    if (index <= 0)
        return;
    m_presetSettings.insert(QString::number(index),
                            QVariantMap{{BrightnessKey, m_brightness->value()}, {ScaleKey, m_scale->value()}});
}

void EditorFilmLensflareWidget::restorePresetSettings()
{
    blockChildSignals(this, true);
    // The defaults go in first, so a preset without remembered values starts from 0 and 100 and
    // not from those of the preset before it.
    m_brightness->setValue(0);
    m_scale->setValue(100);
    const int index = m_list->indexOf(m_list->activeFilePath());
    if (index > 0) {
        const auto it = m_presetSettings.constFind(QString::number(index));
        if (it != m_presetSettings.constEnd()) {
            m_brightness->setValue(it->value(BrightnessKey).toDouble());
            m_scale->setValue(it->value(ScaleKey).toDouble());
        }
    }
    blockChildSignals(this, false);
}

void EditorFilmLensflareWidget::sceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    onSceneMouseEvent(event);
}
