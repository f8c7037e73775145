/*
 * Collects the user's choice of preset, light point, sliders, shape, palette and tint, and turns
 * it into one ActionProperty for the film worker. Control changes end in requestTask(); runTask()
 * submits the source image with what composeActionProperty() reads from the controls at that
 * moment. enter() is the way back: it restores the controls from a stored property, so the keys of
 * the two methods must match. The seed and the last preset path are shared between enter() and
 * onFileSelected(), and the pending cache reset between onModeButtonClicked() and runTask().
 */
#include "editor/film/EditorFilmBokehWidget.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorButton.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/film/EditorFilmBokehShapeButton.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/render/LightPresetList.h"
#include "editor/pagebase/EditorPointSelectItem.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace {

// Serves as the mode given to the base class, as the "mode" parameter and as the name of the
// ActionProperty, so stored layers carry this string too.
const QString Mode = QStringLiteral("Bokeh");

// The palettes of colour modes 1 to 8, shown as the buttons' swatches.
const std::vector<std::vector<QRgb>>& modeSwatches()
{
    // Entry k belongs to mode k + 1, as mode 0 has no swatch. These colours paint the buttons; the
    // render gets palette names from controlParameters() instead.
    static const std::vector<std::vector<QRgb>> swatches = {
        {0x808080, 0xFFFFFF},
        {0xFF0000, 0xFF7F00},
        {0xFF7F00, 0xFFFF00, 0x80FF00},
        {0x00FF00, 0x00FF80, 0x00FFFF},
        {0x00FFFF, 0x0080FF, 0x0000FF},
        {0x0000FF, 0x8000FF, 0xFF00FF},
        {0xFF00FF, 0xFF007F, 0xFF0000},
        {0xFF0000, 0xFF7F00, 0xFFFF00, 0x80FF00, 0x00FF00, 0x00FF80, 0x00FFFF, 0x0080FF, 0x0000FF, 0x8000FF,
         0xFF00FF, 0xFF007F, 0xFF0000},
    };
    return swatches;
}

// Draws in raw pixels, 48 x 40 at ratio 2, and leaves the device pixel ratio for the caller to
// set. The disabled picture is a faint grey without the palette.
QPixmap swatchPixmap(const std::vector<QRgb>& colours, int ratio, bool disabled)
{
    QPixmap pixmap(24 * ratio, 20 * ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect rect = pixmap.rect();
    painter.setClipRect(rect);
    if (disabled) {
        QColor grey(Qt::gray);
        grey.setAlpha(64);
        painter.fillRect(rect, grey);
    } else {
        QLinearGradient gradient(rect.topLeft(), rect.topRight());
        // Spreads the colours evenly from left to right: three colours land at 0, 0.5 and 1. A
        // single colour goes to 0, which avoids a division by zero.
        const int n = int(colours.size());
        for (int k = 0; k < n; ++k)
            gradient.setColorAt(n > 1 ? double(k) / (n - 1) : 0.0, QColor::fromRgb(colours[size_t(k)]));
        painter.fillRect(rect, gradient);
    }
    return pixmap;
}

} // namespace

EditorFilmBokehWidget::EditorFilmBokehWidget(GraphicsView* view, QWidget* parent)
    : EditorFilmLightPresetPage(view, parent, Mode, true)
{
    QVBoxLayout* layout = pageLayout();
    connect(m_pointItem.data(), &EditorPointSelectItem::changed, this, &EditorFilmBokehWidget::onValueChanged);
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorFilmBokehWidget::onFileSelected);

    auto* modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(0);
    m_modeGroup = new QButtonGroup(this);
    m_modeGroup->setExclusive(true);
    // Swatches are drawn at a whole ratio of at least 1: a screen at 1.25 gives 1, one at 1.5
    // gives 2.
    const int ratio = qMax(1, qRound(window()->devicePixelRatioF()));
    for (int id = 0; id <= 8; ++id) {
        CoIconButton* button = id == 0 ? new CoIconButton(QStringLiteral("editor_light_bokeh_automode"), this)
                                       : new CoIconButton(this);
        if (id > 0) {
            const std::vector<QRgb>& colours = modeSwatches()[size_t(id - 1)];
            QPixmap normal = swatchPixmap(colours, ratio, false);
            QPixmap disabled = swatchPixmap(colours, ratio, true);
            normal.setDevicePixelRatio(ratio);
            disabled.setDevicePixelRatio(ratio);
            button->setIconPixmaps(normal, disabled, QSize(34, 20));
        }
        button->setStyleSheet(QStringLiteral("padding:1px 1px;"));
        button->setIconPosition(CoIconButton::iconTop);
        button->setCheckable(true);
        button->setChecked(id == m_mode);
        button->setProperty("_mode", id);
        m_modeGroup->addButton(button, id);
        modeRow->addWidget(button);
    }
    modeRow->addStretch();
    layout->addLayout(modeRow);
    // idClicked comes from a user's click, not from setChecked(), so restoring the mode in enter()
    // does not reset the cache.
    connect(m_modeGroup, &QButtonGroup::idClicked, this, &EditorFilmBokehWidget::onModeButtonClicked);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(gridMargins());
    m_brightness = addSliderRow(grid, 0, tr("color/bright"), -100, 0, 100, 0, this);
    m_scale = addSliderRow(grid, 1, tr("scale"), 10, 100, 300, 100, this);
    m_angle = addSliderRow(grid, 2, tr("angle"), -180, 0, 180, 0, this);
    m_aspect = addSliderRow(grid, 3, tr("filteroption/aspectratio"), 10, 100, 1000, 100, this);
    grid->setColumnStretch(1, 1);
    for (CoSliderBox* box : {m_brightness, m_scale, m_angle, m_aspect})
        connect(box, &CoSliderBox::valueChanged, this, &EditorFilmBokehWidget::onValueChanged);

    auto* shapeRow = new QHBoxLayout;
    shapeRow->addWidget(new QLabel(tr("decoration/shapes"), this));
    shapeRow->addSpacing(6);
    m_shapeButton = new EditorFilmBokehShapeButton(this);
    m_shapeButton->setLivePreview(true);
    connect(m_shapeButton, &EditorFilmBokehShapeButton::fileSelected, this, &EditorFilmBokehWidget::onValueChanged);
    shapeRow->addWidget(m_shapeButton);
    shapeRow->addStretch();
    createTintControls();
    connect(m_tintBox, &QCheckBox::clicked, this, &EditorFilmBokehWidget::onValueChanged);
    shapeRow->addWidget(m_tintBox);
    shapeRow->addSpacing(6);
    connect(m_colorButton, &CoColorButton::colorChanged, this, &EditorFilmBokehWidget::onValueChanged);
    connect(m_colorButton, &CoColorButton::clicked, this, &EditorFilmBokehWidget::onColorChanged);
    shapeRow->addWidget(m_colorButton);
    shapeRow->addStretch();
    grid->addLayout(shapeRow, 4, 0, 1, 2);
    layout->addLayout(grid);

    CoSliderBox::alignSpinBoxWidths({m_brightness, m_scale, m_angle, m_aspect});
}

QString EditorFilmBokehWidget::filterTitle() const
{
    return tr("filter/bokeh");
}

QVariantMap EditorFilmBokehWidget::controlParameters() const
{
    // Without a shape the palette is dropped as well, since both travel in this one map.
    if (m_shapeButton->filePath().isEmpty())
        return QVariantMap();
    QVariantMap values;
    const QStringList shapes = m_shapeButton->shapeSet();
    for (int i = 0; i < shapes.size(); ++i)
        values.insert(QString::asprintf("shape%03d", i), shapes.at(i));
    // Mode 3 gives "color003" for both "color" and "color0", "color103" for "color1" and
    // "color203" for "color2". enter() reads the mode back from the last three digits of "color".
    const QString colour = QString::asprintf("color%03d", m_mode);
    values.insert(QStringLiteral("color"), colour);
    values.insert(QStringLiteral("color0"), colour);
    values.insert(QStringLiteral("color1"), QString::asprintf("color1%02d", m_mode));
    values.insert(QStringLiteral("color2"), QString::asprintf("color2%02d", m_mode));
    return values;
}

ActionProperty EditorFilmBokehWidget::composeActionProperty()
{
    const QString title = m_list->activeItemName();
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), Mode);
    parameters.insert(QStringLiteral("name"), title);
    parameters.insert(QStringLiteral("pointparameters"), m_pointItem ? m_pointItem->pointMap() : QVariantMap());
    // The list works with thumbnails while the property stores the preset; enter() maps the path
    // back with lightThumbnailOfPreset().
    parameters.insert(QStringLiteral("path"), lightPresetOfThumbnail(m_list->activeFilePath()));
    parameters.insert(QStringLiteral("seed"), m_seed);
    parameters.insert(QStringLiteral("brightness"), m_brightness->value());
    parameters.insert(QStringLiteral("scale"), m_scale->value());
    parameters.insert(QStringLiteral("angle"), m_angle->value());
    parameters.insert(QStringLiteral("aspectratio"), m_aspect->value());
    parameters.insert(QStringLiteral("edgeglare"), 100);
    parameters.insert(QStringLiteral("tint"), m_tintBox->isChecked());
    parameters.insert(QStringLiteral("tintcolor"), uint(m_colorButton->color().rgb() | 0xff000000u));
    const QVariantMap controls = controlParameters();
    // With the key left out, enter() falls back to mode 0 and leaves the shape button as it was.
    if (!controls.isEmpty())
        parameters.insert(QStringLiteral("controlparameters"), controls);
    ActionProperty property(Mode, parameters);
    property.stamp();
    property.setText(filterTitle() + QStringLiteral(" > ") + title);
    return property;
}

void EditorFilmBokehWidget::loadData()
{
    setPresetList(loadLightPresetList(QStringLiteral(":/res/filter/bokeh"), false));
}

void EditorFilmBokehWidget::enter(ActionProperty actionProperty, bool resetSelection)
{
    EditorFilmWidget::enter(actionProperty, resetSelection);
    // Each setValue() below would otherwise run onValueChanged() and ask for a render of
    // half-restored settings; one request follows at the end.
    blockChildSignals(this, true);
    if (resetSelection)
        m_list->setCurrentFilePath(QString());
    // A new layer gets a fresh scatter of disks; a stored layer overwrites this below with its own
    // seed and so keeps its disks.
    m_seed = newSeed(m_seed);
    if (!actionProperty.parameters().isEmpty()) {
        m_list->setCurrentFilePath(lightThumbnailOfPreset(actionProperty.value(QStringLiteral("path")).toString()));
        m_list->setSelectionCommitted(true);
        m_brightness->setValue(std::round(actionProperty.value(QStringLiteral("brightness")).toDouble()));
        m_scale->setValue(std::round(actionProperty.value(QStringLiteral("scale")).toDouble()));
        m_angle->setValue(std::round(actionProperty.value(QStringLiteral("angle")).toDouble()));
        m_aspect->setValue(std::round(actionProperty.value(QStringLiteral("aspectratio")).toDouble()));
        m_seed = actionProperty.value(QStringLiteral("seed")).toInt();
        if (m_pointItem)
            m_pointItem->setPointMap(actionProperty.value(QStringLiteral("pointparameters")).toMap());
        m_tintBox->setChecked(actionProperty.value(QStringLiteral("tint")).toBool());
        const uint rgb = actionProperty.value(QStringLiteral("tintcolor")).toUInt();
        m_colorButton->setColor(QColor::fromRgb(QRgb(rgb | 0xff000000u)));
        const QVariantMap controls = actionProperty.value(QStringLiteral("controlparameters")).toMap();
        const QString shape = controls.value(QStringLiteral("shape000")).toString();
        if (!shape.isEmpty())
            m_shapeButton->setFilePath(shape);
        const QString colour = controls.value(QStringLiteral("color")).toString();
        // A stored mode outside the row reads as the automatic palette.
        const int mode = colour.isEmpty() ? 0 : colour.right(3).toInt();
        // For example "color005" selects mode 5, while "color012" gives 12 and falls back to 0.
        m_mode = mode >= 0 && mode <= 8 ? mode : 0;
        if (QAbstractButton* button = m_modeGroup->button(m_mode))
            button->setChecked(true);
    }
    // Remembered so that choosing the restored preset again counts as no change and keeps the
    // seed.
    m_lastPresetPath = m_list->activeFilePath();
    updatePointVisible();

    attachToView(true);
    m_entered = true;
    blockChildSignals(this, false);
    requestTask();
}

void EditorFilmBokehWidget::onFileSelected(QString filePath, bool doubleClick)
{
    Q_UNUSED(filePath)
    updatePointVisible();
    const QString active = m_list->activeFilePath();
    // Another preset gets a new seed; a second click on the same one keeps the disks in place.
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

void EditorFilmBokehWidget::onModeButtonClicked(int id)
{
    m_mode = id;
    // The palette is not part of the render key: the cached render must go. A run in flight
    // still reads the caches, so they go before the next run instead.
    m_cacheResetPending = true;
    // When idle, the caches go at once; otherwise the flag stays set and runTask() clears them
    // before a later submit.
    if (runsInFlight() == 0) {
        m_worker->resetCache(QVariant());
        m_cacheResetPending = false;
    }
    requestTask();
}

void EditorFilmBokehWidget::onValueChanged()
{
    // Without a preset the point is hidden; its drags render nothing.
    if (sender() == m_pointItem.data() && m_list->activeFilePath().isEmpty())
        return;
    requestTask();
}

void EditorFilmBokehWidget::onColorChanged()
{
    // With the box already ticked nothing is needed here: a changed colour renders through
    // onValueChanged().
    if (m_tintBox->isChecked())
        return;
    // Blocked so the tick brings no signal of its own, then set back to the earlier state rather
    // than to unblocked, in case a caller had blocked the box.
    const bool blocked = m_tintBox->blockSignals(true);
    m_tintBox->setChecked(true);
    m_tintBox->blockSignals(blocked);
    requestTask();
}

// Puts back the sliders and the light point; preset, shape, palette, tint and seed stay. Signals
// are held so the four slider changes end in one render.
void EditorFilmBokehWidget::reset()
{
    blockChildSignals(this, true);
    m_brightness->setValue(0);
    m_scale->setValue(100);
    m_angle->setValue(0);
    m_aspect->setValue(100);
    if (m_pointItem && m_view)
        m_pointItem->setImageRect(m_view->sceneRect());
    blockChildSignals(this, false);
    requestTask();
}

void EditorFilmBokehWidget::runTask()
{
    // Tested again because the run that held up the reset may still be going; the flag then waits
    // for the next call. The reset has to precede submit(), or the new run could take a render of
    // the old palette from the cache.
    if (m_cacheResetPending && runsInFlight() == 0) {
        m_worker->resetCache(QVariant());
        m_cacheResetPending = false;
    }
    submit(m_worker, sourceImage(), composeActionProperty());
}

