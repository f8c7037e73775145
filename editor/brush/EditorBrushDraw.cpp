/*
 * Translates an option page and the chosen brush file into settings of a BrushDrawEngine, and
 * passes stroke commands on to that engine. createOptionsWidget() builds the controls from the
 * engine's values, activate() later fills the brush list, and applyActiveBrush() reads the
 * selected definition and pushes it to engine and controls. After that the slots write single
 * changes to the engine and refresh the preview. m_currentPath names the brush whose values the
 * page shows, and m_brushMemory keeps the values of brushes that were left. Pointer, undo and
 * restore work arrives through command(), which does not touch the page.
 */
#include "editor/brush/EditorBrushDraw.h"

#include "common/pickers/CoColorButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/brush/BrushDefinition.h"
#include "editor/brush/BrushPreviewWidget.h"
#include "editor/brush/engines/BrushDrawEngine.h"
#include "editor/filter/ColorUtil.h"
#include "editor/pagebase/CompositionModeComboBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDefaultAmount = 50;

// Images travel through command() as raw void pointers inside a variant map. A missing key or a
// value of another type gives nullptr, and the image stays owned by the sender, who must keep it
// alive during the call.
QImage* imageArgument(const QVariantMap& request, const char* key)
{
    const QVariant v = request.value(QLatin1String(key));
    return v.userType() == QMetaType::VoidStar ? static_cast<QImage*>(v.value<void*>()) : nullptr;
}

// Adding the box to the layout gives it the page as parent. With a null layout it stays without a
// parent and the caller has to place it.
CoSliderBox* barSlider(QBoxLayout* layout, const QString& title)
{
    auto* box = new CoSliderBox(false);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(title);
    if (layout)
        layout->addWidget(box);
    return box;
}

// Rounds to the nearest integer with halves away from zero, so 2.5 gives 3 and -2.5 gives -3. NaN
// and infinity give 0, because they have no integer to convert to.
int sliderInt(const CoSliderBox* box)
{
    const double v = box->value();
    return std::isfinite(v) ? int(std::lround(v)) : 0;
}

} // namespace

EditorBrushDrawItemDelegate::EditorBrushDrawItemDelegate(QObject* parent)
    : CoImageListFileItemDelegate({QStringLiteral("-t.png"), QStringLiteral("-t.jpg")}, parent)
{
    setAspectMode(0);
}

void EditorBrushDrawItemDelegate::paint(QPainter* painter, const QString&, const QVariant& data,
                                        const QSize& pixelSize, const QRect& target, bool selected)
{
    // The tile is located by the entry's "defpath" and not by the file path argument, which is
    // ignored here.
    const QString base = data.toMap().value(QStringLiteral("defpath")).toString();
    // Without a base the cut path would name "-t.png" in the working folder.
    if (base.isEmpty())
        return;
    // The added ".xxx" is a dummy extension for the base class to cut off before it appends a
    // thumbnail suffix: "a/b" becomes "a/b.xxx" and ends as "a/b-t.png".
    CoImageListFileItemDelegate::paint(painter, base + QStringLiteral(".xxx"), data, pixelSize, target, selected);
}

EditorBrushDraw::EditorBrushDraw(int kind)
    : m_engine(new BrushDrawEngine)
    , m_kind(kind)
{
    // OwnEngineFlag makes EditorBrushEngine send this tool commands in place of its shared mask
    // and effect chain, so command() has to answer the press, move, release, undo and count codes.
    setFlags(ModeFlag | UndoFlag | OwnEngineFlag | AlternatePageFlag);
    // A direct connection runs the slot in the thread that emits, so progress does not wait for an
    // event loop. The rectangle signal below uses the default connection, which is queued when it
    // comes from another thread.
    connect(m_engine, &BrushDrawEngine::progressChanged, this, &EditorBrush::emitProgressChanged,
            Qt::DirectConnection);
    connect(m_engine, &BrushDrawEngine::rectUpdated, this, &EditorBrush::rectUpdated);
    m_brushRadius = CoConfigStore::intValue(QStringLiteral("Editor/BrushRadius"), 30);
    // Comes after the engine is created, because loadSettings() writes into it.
    readSettings();
}

EditorBrushDraw::~EditorBrushDraw()
{
    // The engine was created without a parent object, so nothing else deletes it.
    delete m_engine;
}

QString EditorBrushDraw::title() const
{
    return isScatter() ? tr("brush/scatter") : tr("brush/draw");
}

QString EditorBrushDraw::iconName() const
{
    return isScatter() ? QStringLiteral("editor_scatter") : QStringLiteral("editor_draw");
}

QString EditorBrushDraw::typeName() const
{
    return isScatter() ? QStringLiteral("Scatter") : QStringLiteral("Draw");
}

QString EditorBrushDraw::brushFolder() const
{
    return isScatter() ? QStringLiteral(":/res/brushes/scatter") : QStringLiteral(":/res/brushes/draw");
}

// Just the strength and the brush path are stored. Angle, aspect, spacing and size live in
// m_brushMemory for the lifetime of the tool.
void EditorBrushDraw::saveSettings(QVariantMap& map)
{
    map.insert(QStringLiteral("amount"), m_engine->amount());
    map.insert(QStringLiteral("path"), m_currentPath);
}

void EditorBrushDraw::loadSettings(const QVariantMap& map)
{
    m_engine->setAmount(storedNumber(map.value(QStringLiteral("amount")), 1, 100, kDefaultAmount, true));
    m_currentPath = map.value(QStringLiteral("path")).toString();
    // Blend mode and opacity are not part of saveSettings(), so loading puts them at mode 0 and
    // full opacity.
    m_engine->setBlendMode(0);
    m_engine->setOpacity(100);
}

// Fills the controls from the engine before the value signals are connected, so that these first
// setValue() calls do not reach the slots and write settings while the page is half built.
QWidget* EditorBrushDraw::createOptionsWidget(QWidget* parent)
{
    auto* page = new QWidget(parent);
    m_page = page;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    m_brushList = new CoImageListWidget(page);
    m_brushList->setItemSize(QSize(40, 40));
    m_brushList->setColumnCount(5);
    m_brushList->setVisibleRows(2.5f);
    m_brushList->setHoverFreezeOnClick(false);
    m_brushList->setHoverPreview(false);
    m_brushList->setItemDelegate(new EditorBrushDrawItemDelegate);
    layout->addWidget(m_brushList, 1);

    m_preview = new BrushPreviewWidget;
    m_preview->setFixedHeight(70);
    connect(m_preview, &BrushPreviewWidget::busyChanged, this, &EditorBrush::waitingChanged);
    layout->addWidget(m_preview);

    m_strengthSlider = barSlider(layout, tr("strength"));
    m_strengthSlider->setRange(1, 50, 100);
    // Scatter starts at strength 100 whenever its page is built; a loaded amount of 40, for
    // example, is replaced before the slider reads it.
    if (isScatter())
        m_engine->setAmount(100);
    m_strengthSlider->setValue(m_engine->amount());

    m_aspectSlider = barSlider(layout, tr("filteroption/aspectratio"));
    m_aspectSlider->setRange(-100, {-50, 0, 50}, 100);
    m_aspectSlider->setValue(m_engine->aspect());

    m_angleSlider = barSlider(layout, tr("angle"));
    m_angleSlider->setRange(-90, 0, 90);
    m_angleSlider->setValue(m_engine->angle());
    m_angleSlider->setVisible(!isScatter());

    m_spacingCheck = new QCheckBox(tr("spacing"));
    m_spacingCheck->setChecked(m_engine->useSpacing());
    layout->addWidget(m_spacingCheck);
    // The clicked signal comes from the user's action and not from setChecked(), so code can set
    // the box without entering the slot.
    connect(m_spacingCheck, &QCheckBox::clicked, this, &EditorBrushDraw::onSpacingChanged);

    m_spacingSlider = barSlider(layout, tr("spacing"));
    m_spacingSlider->setRange(1, {10, 20, 50}, 100);
    m_spacingSlider->setValue(m_engine->spacing());
    m_spacingSlider->setEnabled(m_spacingCheck->isChecked());

    m_hueRangeSlider =
        barSlider(layout, tr("filteroption/colorrange") + QStringLiteral(" (") + tr("filteroption/hueangle") +
                              QStringLiteral(")"));
    m_hueRangeSlider->setRange(0, 30, 180);
    m_hueRangeSlider->setValue(0);
    m_hueRangeSlider->setVisible(isScatter());

    auto* colorRow = new QHBoxLayout;
    colorRow->setContentsMargins(0, 0, 0, 0);
    colorRow->addStretch(1);
    m_colorButton = new CoColorButton;
    m_colorButton->setAlphaEnabled(false);
    if (isScatter()) {
        m_colorButton->setColor(Qt::yellow);
        // colorChanged is not connected yet, so the engine has to be given the colour directly.
        m_engine->setColor(Qt::yellow);
    } else {
        m_colorButton->setColor(Qt::white);
    }
    colorRow->addWidget(m_colorButton);
    layout->addLayout(colorRow);
    connect(m_colorButton, &CoColorButton::colorChanged, this, &EditorBrushDraw::onColorChanged);

    addMoreButton(layout);

    m_morePanel = new QWidget;
    m_morePanel->setVisible(false);
    auto* grid = new QGridLayout(m_morePanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(tr("blendmode/blendmode.short")), 0, 0);
    m_blendCombo = new CompositionModeComboBox;
    // The engine's blend id is translated to a composition mode by way of its name.
    // onBlendChanged() goes the same way back, so a mode needs a name known to both sides.
    m_blendCombo->setCompositionMode(
        ColorUtil::compositionModeFromName(ColorUtil::blendModeName(m_engine->blendMode())));
    m_blendCombo->setMaxVisibleItems(m_blendCombo->count());
    WheelEventEater::instance()->attachComboBox(m_blendCombo);
    grid->addWidget(m_blendCombo, 0, 1);
    connect(m_blendCombo, QOverload<int>::of(&CompositionModeComboBox::currentIndexChanged), this,
            &EditorBrushDraw::onBlendChanged);
    m_opacitySlider = new CoSliderBox(false);
    m_opacitySlider->setSliderType(CoSlider::Bar);
    m_opacitySlider->setLabel(tr("opacity"));
    m_opacitySlider->setRange(0, 50, 100);
    m_opacitySlider->setValue(m_engine->opacity());
    m_opacitySlider->setTracking(true);
    grid->addWidget(m_opacitySlider, 1, 0, 1, 2);
    layout->addWidget(m_morePanel);

    // All six sliders share one slot, which tells them apart by sender(). A slider added to this
    // list also needs a branch in onSliderChanged().
    const QList<CoSliderBox*> sliders = {m_strengthSlider, m_opacitySlider, m_angleSlider,
                                         m_hueRangeSlider, m_aspectSlider,  m_spacingSlider};
    for (CoSliderBox* slider : sliders)
        connect(slider, &CoSliderBox::valueChanged, this, &EditorBrushDraw::onSliderChanged);
    CoSliderBox::alignSpinBoxWidths(sliders);
    // Read after the spin boxes were aligned, since that can change the width. A spin box of 52
    // pixels caps the button at 60.
    m_colorButton->setMaximumWidth(m_strengthSlider->spinBoxWidth() + 8);
    return page;
}

void EditorBrushDraw::activate()
{
    // The list is loaded once, and not before the page exists; later activations change nothing.
    if (m_listsLoaded || !m_page)
        return;
    m_listsLoaded = true;
    loadBrushList();
    // Connected after loadBrushList(), so choosing the stored path there does not count as a
    // selection by the user. The first brush is applied by the direct call below.
    connect(m_brushList, &CoImageListWidget::fileSelected, this, &EditorBrushDraw::onFileSelected);
    applyActiveBrush();
}

void EditorBrushDraw::loadBrushList()
{
    m_brushList->setItems(brushListCategories(brushFolder(), isTestingMode()));
    // The stored path is selected after the items are set, because it is looked up among them. An
    // empty path leaves the choice to the list.
    if (!m_currentPath.isEmpty())
        m_brushList->setCurrentFilePath(m_currentPath);
    m_brushList->updateItem(-1);
}

// Remembers the page's values under the outgoing brush, then reads the new definition and sets
// engine and controls from it. A value comes from the definition if the brush fixes it, otherwise
// from the memory, otherwise from a default.
void EditorBrushDraw::applyActiveBrush()
{
    if (!m_page)
        return;
    const QString path = m_brushList->activeFilePath();
    // The last four characters are taken to be the extension, so "a/b.xyz" becomes "a/b.png". The
    // max() keeps the length from going negative on a path shorter than that.
    const QString imagePath = path.left(std::max(0, path.size() - 4)) + QStringLiteral(".png");
    const QVariantMap saved = m_brushMemory.value(path).toMap();
    m_hueRangeSlider->hide();

    // An empty path means that no brush has been applied yet, so the controls hold nothing worth
    // remembering.
    if (!m_currentPath.isEmpty()) {
        QVariantMap state;
        if (m_brushRadius != 0)
            state.insert(QStringLiteral("brushSize"), m_brushRadius);
        state.insert(QStringLiteral("angle"), m_angleSlider->value());
        state.insert(QStringLiteral("aspect"), m_aspectSlider->value());
        state.insert(QStringLiteral("useSpacing"), m_spacingCheck->isChecked());
        state.insert(QStringLiteral("spacing"), m_spacingSlider->value());
        m_brushMemory.insert(m_currentPath, state);
    }

    // A file that cannot be read leaves the defaults: an image brush beside the file.
    QVariantMap keys;
    const BrushDefinition d = readBrushDefinition(path, keys) ? BrushDefinition::fromMap(keys) : BrushDefinition();
    m_engine->setMode(d.mode, d.internalParam);
    m_colorButton->setVisible(d.mode != 2);
    // A brush that defines its own spacing leaves the user no choice, so both spacing controls
    // disappear.
    m_spacingSlider->setVisible(!d.hasSpacing);
    m_spacingCheck->setVisible(!d.hasSpacing);
    if (d.usesUserHue()) {
        // Blocked because the engine gets the hue from the slider further down, together with the
        // other settings.
        const QSignalBlocker block(m_hueRangeSlider);
        m_hueRangeSlider->setValue(d.firstHue());
        m_hueRangeSlider->show();
    }
    // Comes after the hue block on purpose: a brush with absolute colours hides the hue slider
    // even if that block has just shown it.
    if (d.absoluteColour()) {
        m_colorButton->hide();
        m_hueRangeSlider->hide();
    }

    m_preview->setPreviewScale(d.previewScale);
    m_engine->setAmountRange(d.strengthMin, d.strengthMax);
    m_engine->setSpaceRange(d.spaceMin, d.spaceMax);
    m_engine->setAmount(sliderInt(m_strengthSlider));
    m_engine->setPath(imagePath);
    m_engine->setJitterParams(d.jitterParams);
    m_engine->setHueRange(sliderInt(m_hueRangeSlider));
    m_engine->setMaskType(d.maskType);

    // A brush without memory yields an empty map, whose missing entries convert to 0: no rotation
    // and a neutral aspect.
    const int angle = saved.value(QStringLiteral("angle")).toInt();
    const int aspect = saved.value(QStringLiteral("aspect")).toInt();
    bool useSpacing = true;
    int spacing = d.hasSpacing ? d.spacing : 1;
    if (!d.hasSpacing) {
        useSpacing = saved.value(QStringLiteral("useSpacing"), true).toBool();
        if (saved.contains(QStringLiteral("spacing"))) {
            const double s = saved.value(QStringLiteral("spacing")).toDouble();
            // The remembered value is cut to a whole number and held within 1 to 100: 12.7 gives
            // 12, 0.4 gives 1 and 250 gives 100.
            spacing = std::isfinite(s) ? int(std::clamp(std::trunc(s), 1.0, 100.0)) : 1;
        }
    }
    {
        // With signals on, each setValue() would enter onSliderChanged() and write settings while
        // m_currentPath still names the former brush. The engine therefore gets the four values
        // directly.
        const QSignalBlocker a(m_angleSlider), b(m_aspectSlider), c(m_spacingCheck), e(m_spacingSlider);
        m_angleSlider->setValue(angle);
        m_aspectSlider->setValue(aspect);
        m_spacingCheck->setChecked(useSpacing);
        m_spacingSlider->setValue(spacing);
        m_engine->setAngle(angle);
        m_engine->setAspect(aspect);
        m_engine->setUseSpacing(useSpacing);
        m_engine->setSpacing(spacing);
        m_spacingSlider->setEnabled(useSpacing);
    }

    if (d.hasBrushSize) {
        // A remembered size wins over the size in the definition and is held within 0 to 60. It
        // leaves as a signal, since the radius is not owned by this page.
        const int size = saved.contains(QStringLiteral("brushSize"))
                             ? std::clamp(saved.value(QStringLiteral("brushSize")).toInt(), 0, 60)
                             : d.brushSize;
        emit brushSizeChanged(size);
    }
    updatePreview();
    // Set last, because the block that fills m_brushMemory needs the former path.
    m_currentPath = path;
}

void EditorBrushDraw::updatePreview()
{
    // m_page turns null when the page is destroyed, while m_preview keeps its old address, so the
    // page has to be tested first.
    if (m_page && m_preview)
        m_preview->updateFromEngine(m_engine);
}

void EditorBrushDraw::init(const QImage& source, QImage* result)
{
    // The engine only reads the source.
    m_engine->init(const_cast<QImage*>(&source), result, false);
}

bool EditorBrushDraw::setBrushSize(int size)
{
    // The engine gets two sizes: the radius last stored by RadiusCommand and the size passed here.
    // A RadiusCommand that belongs to this size has to arrive before the call.
    m_engine->setOrgRadius(m_brushRadius);
    m_engine->setBrushSize(size);
    return true;
}

QVariantMap EditorBrushDraw::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    // The strokes travel as "data" inside the parameters, and RestoreCommand looks for them under
    // the same key.
    map.insert(QStringLiteral("data"), m_engine->strokes());
    return map;
}

// The type of the answer depends on the code: a rectangle, a count, a bool or an invalid variant.
// Callers convert it according to the code they sent.
QVariant EditorBrushDraw::command(int code, const QVariant& argument)
{
    switch (code) {
    case PressCommand:
        m_engine->press(argument.toPoint());
        return QRect();
    case MoveCommand:
        return m_engine->moveTo(argument.toPoint());
    case ReleaseCommand:
        m_engine->release(argument.toPoint());
        return QRect();
    case ModifiedCommand:
        return m_engine->strokeCount() > 0;
    case UndoCountCommand:
        return m_engine->strokeCount();
    case RedoCountCommand:
        return m_engine->redoCount();
    case UndoAllCommand:
        return m_engine->undoAll();
    case UndoCommand: {
        QImage* result = imageArgument(argument.toMap(), "resultImage");
        // Without a target image the engine is not called, so its stroke list stays as it was.
        return result ? m_engine->undo(result) : false;
    }
    case RedoCommand: {
        QImage* result = imageArgument(argument.toMap(), "resultImage");
        return result ? m_engine->redo(result) : false;
    }
    case RestoreCommand: {
        const QVariantMap request = argument.toMap();
        QImage* source = imageArgument(request, "sourceImage");
        QImage* result = imageArgument(request, "resultImage");
        // Both images are required; if one is missing the request ends without drawing.
        if (source && result) {
            m_engine->renderStrokes(
                source, result,
                request.value(QStringLiteral("brushParameters")).toMap().value(QStringLiteral("data")));
        }
        return QVariant();
    }
    case ModeCommand:
        // The engine knows two draw modes here, so any nonzero mode, 2 included, becomes 1.
        m_engine->setDrawMode(argument.toInt() != 0 ? 1 : 0);
        return QVariant();
    case RadiusCommand:
        // Just stored; the engine sees it at the next setBrushSize().
        m_brushRadius = argument.toInt();
        return QVariant();
    default:
        return QVariant();
    }
}

void EditorBrushDraw::moreOptionsToggled(int, bool open)
{
    if (m_page && m_morePanel)
        m_morePanel->setVisible(open);
}

void EditorBrushDraw::onSliderChanged(double value)
{
    if (!m_page || !std::isfinite(value))
        return;
    const int v = int(std::lround(value));
    // Called directly and not by a signal, the slot finds no sender: it changes no engine value
    // but still writes settings and refreshes the preview.
    QObject* from = sender();
    if (from == m_strengthSlider)
        m_engine->setAmount(std::clamp(v, 1, 100));
    else if (from == m_spacingSlider)
        m_engine->setSpacing(std::clamp(v, 1, 100));
    else if (from == m_angleSlider)
        m_engine->setAngle(v);
    else if (from == m_aspectSlider)
        m_engine->setAspect(v);
    else if (from == m_opacitySlider)
        m_engine->setOpacity(std::clamp(v, 0, 100));
    else if (from == m_hueRangeSlider)
        m_engine->setHueRange(std::clamp(v, 0, 180));
    writeSettings();
    updatePreview();
}

void EditorBrushDraw::onSpacingChanged()
{
    if (!m_page)
        return;
    const bool on = m_spacingCheck->isChecked();
    m_engine->setUseSpacing(on);
    m_spacingSlider->setEnabled(on);
    // No settings are written, because saveSettings() does not include this flag.
    updatePreview();
}

void EditorBrushDraw::onColorChanged(QColor color)
{
    m_engine->setColor(color);
    updatePreview();
}

void EditorBrushDraw::onFileSelected(QString, bool)
{
    // Both arguments are ignored, as the list is asked for its active file. Settings are written
    // afterwards, when m_currentPath already names the new brush.
    applyActiveBrush();
    writeSettings();
}

void EditorBrushDraw::onBlendChanged(int index)
{
    const int id = ColorUtil::blendModeFromName(ColorUtil::compositionModeName(ColorUtil::compositionModeAt(index)));
    // An index that maps to the blend id in use needs neither a write nor a new preview.
    if (id == m_engine->blendMode())
        return;
    m_engine->setBlendMode(id);
    writeSettings();
    updatePreview();
}
