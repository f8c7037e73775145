/*
 * Connects the paint bucket's options page to its engine and answers the command codes sent to the
 * tool. Option slots store the new value in the engine and then ask for a refresh; that request,
 * like a fill click, leaves as a small map in workerProcessRequested and is decoded in the
 * WorkerProcessCommand case, which hands the engine its controller before any work. The current
 * fill is held both in m_fill and in the engine, so a slot that changes it updates both. Widgets
 * are reached through guarded pointers because the page can be gone while the tool lives on.
 */
#include "editor/brush/EditorBrushPaintBucket.h"

#include "common/pickers/CoBrushButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/brush/EditorBrushPaint.h"
#include "editor/brush/engines/BrushPaintBucketEngine.h"
#include "editor/pagebase/BlendModeComboBox.h"
#include "editor/filter/ColorUtil.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace {

// In this mode a release floods an area; in the other modes press, move and release paint by hand.
// It equals the id of the pick tab in the property dialog, which is passed on as the mode.
constexpr int kFillMode = 2;

QImage* imageArgument(const QVariant& request, const char* key)
{
    // The image travels as a plain void pointer, so the cast can't check what it points to: the
    // sender must have stored a QImage*. A missing key or another variant type gives null, which
    // callers have to test.
    const QVariant v = request.toMap().value(QLatin1String(key));
    return v.userType() == QMetaType::VoidStar ? static_cast<QImage*>(v.value<void*>()) : nullptr;
}

} // namespace

EditorBrushPaintBucket::EditorBrushPaintBucket()
    : m_engine(new BrushPaintBucketEngine)
{
    // The property dialog reads these flags to choose its rows. HardnessFlag is absent, so the
    // hardness row is hidden and the control item's hardness is set to 100.
    setFlags(ModeFlag | ExtraModeFlag | UndoFlag | OwnEngineFlag);
    // Fills run on the worker thread; the picture is repainted on the GUI thread.
    connect(m_engine, &BrushPaintBucketEngine::rectUpdated, this, &EditorBrush::rectUpdated);
    readSettings();
}

EditorBrushPaintBucket::~EditorBrushPaintBucket()
{
    // The engine is created without a parent, so it has to be deleted here.
    delete m_engine;
}

QString EditorBrushPaintBucket::title() const
{
    return tr("brush/paintbucket");
}

QString EditorBrushPaintBucket::iconName() const
{
    return QStringLiteral("editor_bucket");
}

QString EditorBrushPaintBucket::typeName() const
{
    return QStringLiteral("PaintBucket");
}

void EditorBrushPaintBucket::saveSettings(QVariantMap& map)
{
    EditorBrushPaint::saveFill(map, m_fill);
}

void EditorBrushPaintBucket::loadSettings(const QVariantMap& map)
{
    m_fill = EditorBrushPaint::loadFill(map);
}

int EditorBrushPaintBucket::initialMode() const
{
    return kFillMode;
}

QSize EditorBrushPaintBucket::blockSize(const QSize&) const
{
    return QSize(512, 512);
}

QWidget* EditorBrushPaintBucket::createOptionsWidget(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    // Below, each control gets its starting value before its signal is connected, so building the
    // page triggers no refresh.
    layout->setContentsMargins(0, 0, 0, 0);

    m_toleranceSlider = addOptionSlider(layout, tr("tolerance"), 1, 100, m_engine->tolerance());
    m_toleranceSlider->setRange(1, 50, 100);
    // Written again after the range is replaced, so the slider ends on the engine's tolerance
    // whatever the range change did to it.
    m_toleranceSlider->setValue(m_engine->tolerance());
    connect(m_toleranceSlider, &CoSliderBox::valueChanged, this, &EditorBrushPaintBucket::onToleranceChanged);

    m_contiguousCheck = new QCheckBox(tr("filteroption/contiguous"), page);
    m_contiguousCheck->setToolTip(tr("cutout/paintbucket.contiguoustooltip"));
    m_contiguousCheck->setChecked(m_engine->contiguous());
    layout->addWidget(m_contiguousCheck);
    // clicked() comes from user clicks and not from setChecked(), so showContiguous() can update
    // the box without starting a refresh.
    connect(m_contiguousCheck, &QCheckBox::clicked, this, &EditorBrushPaintBucket::onContiguousChanged);

    m_smoothEdgeCheck = new QCheckBox(
            tr("filteroption/antialias") + QStringLiteral(" (") + tr("filteroption/smoothedge") + QStringLiteral(")"),
            page);
    m_smoothEdgeCheck->setChecked(m_engine->blurMask());
    layout->addWidget(m_smoothEdgeCheck);
    connect(m_smoothEdgeCheck, &QCheckBox::clicked, this, &EditorBrushPaintBucket::onBlurMask);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid);
    grid->addWidget(new QLabel(tr("color/color"), page), 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto* brushButton = new CoBrushButton(page);
    // The page's own slider owns the opacity.
    brushButton->setOpacityEnabled(false, 2);
    // The button gets an opaque copy, while m_fill keeps the real opacity for the slider below.
    m_fill = m_engine->brush();
    CoBrush shown = m_fill;
    shown.setOpacity(255);
    brushButton->setBrush(shown);
    grid->addWidget(brushButton, 0, 1, Qt::AlignVCenter);
    connect(brushButton, &CoBrushButton::brushChanged, this, &EditorBrushPaintBucket::onBrushChanged);

    grid->addWidget(new QLabel(tr("blendmode/blendmode.short"), page), 1, 0);
    m_blendMode = 0;
    m_blendCombo = new BlendModeComboBox(page);
    m_blendCombo->setBlendMode(0);
    m_blendCombo->setMaxVisibleItems(m_blendCombo->count());
    WheelEventEater::instance()->attachComboBox(m_blendCombo);
    grid->addWidget(m_blendCombo, 1, 1);
    connect(m_blendCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorBrushPaintBucket::onBlendChanged);

    // Converts 0..255 to percent with integer division: 255 gives 100, 128 gives 12800 / 255 = 50.
    m_opacitySlider = addOptionSlider(layout, tr("opacity"), 0, 100, m_fill.opacity() * 100 / 255);
    connect(m_opacitySlider, &CoSliderBox::valueChanged, this, &EditorBrushPaintBucket::onOpacityChanged);

    // Tolerance and the connected-area option matter when flooding, not when painting by hand;
    // ModeCommand repeats this when the mode changes.
    const bool fillMode = m_engine->mode() == kFillMode;
    m_toleranceSlider->setEnabled(fillMode);
    m_contiguousCheck->setEnabled(fillMode);
    return page;
}

void EditorBrushPaintBucket::init(const QImage& source, QImage* result)
{
    // Passes addresses, not copies: the caller keeps ownership, and both images must live as long
    // as the engine uses them.
    m_engine->setImages(&source, result);
}

bool EditorBrushPaintBucket::setBrushSize(int size)
{
    m_engine->setRadius(size);
    return true;
}

QVariantMap EditorBrushPaintBucket::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    // RestoreCommand reads the history back from "brushParameters" under this same key, so the two
    // must change together.
    map.insert(QStringLiteral("data"), m_engine->history());
    return map;
}

QVariant EditorBrushPaintBucket::command(int code, const QVariant& argument)
{
    // The result type depends on the code: a rectangle for pointer events, a bool or a count for
    // state queries, an invalid variant for codes without an answer.
    switch (code) {
    case PressCommand:
        // Rendering needs the worker's controller: until the engine has one, the press goes there.
        if (m_engine->mode() != kFillMode && !m_engine->controller())
            emit workerProcessRequested({{QStringLiteral("cmd"), QStringLiteral("press")},
                                         {QStringLiteral("point"), argument.toPoint()}});
        else
            m_engine->press(argument.toPoint());
        return QRect();
    case MoveCommand:
        return m_engine->move(argument.toPoint());
    case ReleaseCommand:
        // A flood is sent to the worker as "mouseRelease", which ends in click(); a hand-painted
        // stroke is finished directly.
        if (m_engine->mode() == kFillMode)
            emit workerProcessRequested({{QStringLiteral("cmd"), QStringLiteral("mouseRelease")},
                                         {QStringLiteral("point"), argument.toPoint()}});
        else
            m_engine->release(argument.toPoint());
        return QRect();
    case ModifiedCommand:
        // Steps that can be redone don't count: with everything undone the picture is reported as
        // unmodified.
        return m_engine->undoCount() > 0;
    case UndoCountCommand:
        return m_engine->undoCount();
    case RedoCountCommand:
        return m_engine->redoCount();
    case UndoAllCommand:
        return m_engine->undoAll();
    case UndoCommand:
    case RedoCommand: {
        QImage* result = imageArgument(argument, "resultImage");
        if (!result)
            return false;
        // The engine gets the current controller before the step. The step may also change its
        // connected-area setting, so the check box is brought in line afterwards.
        m_engine->setController(controller());
        const bool done = code == UndoCommand ? m_engine->undo(result) : m_engine->redo(result);
        showContiguous();
        return done;
    }
    case RestoreCommand: {
        QImage* result = imageArgument(argument, "resultImage");
        if (!result)
            return QVariant();
        m_engine->setController(controller());
        m_engine->restoreHistory(
                result, argument.toMap().value(QStringLiteral("brushParameters")).toMap().value(QStringLiteral("data")));
        return QVariant();
    }
    case WorkerProcessCommand: {
        // Must come before the commands: a hand-painting press is sent here precisely because the
        // engine had no controller yet. A request without a point reads as (0, 0), which "refresh"
        // doesn't use.
        m_engine->setController(controller());
        const QVariantMap request = argument.toMap();
        const QString cmd = request.value(QStringLiteral("cmd")).toString();
        const QPoint point = request.value(QStringLiteral("point")).toPoint();
        if (cmd == QLatin1String("mouseRelease"))
            m_engine->click(point);
        else if (cmd == QLatin1String("refresh"))
            m_engine->refresh();
        else if (cmd == QLatin1String("press"))
            m_engine->press(point);
        return QVariant();
    }
    case ModeCommand: {
        const int mode = argument.toInt();
        // The widgets are null before the page is built and after it is destroyed; the engine
        // takes the mode either way.
        if (m_toleranceSlider)
            m_toleranceSlider->setEnabled(mode == kFillMode);
        if (m_contiguousCheck)
            m_contiguousCheck->setEnabled(mode == kFillMode);
        m_engine->setMode(mode);
        return QVariant();
    }
    default:
        return QVariant();
    }
}

void EditorBrushPaintBucket::showContiguous()
{
    // Undo and redo run on the worker thread; the box lives on the GUI thread.
    const bool on = m_engine->contiguous();
    // With this object as context the lambda runs in its thread: at once if already there,
    // otherwise queued. The state is captured by value beforehand, and the box is tested inside
    // the lambda because the page may go before it runs.
    QMetaObject::invokeMethod(
            this,
            [this, on] {
                if (!m_contiguousCheck)
                    return;
                const QSignalBlocker block(m_contiguousCheck.data());
                m_contiguousCheck->setChecked(on);
            },
            Qt::AutoConnection);
}

void EditorBrushPaintBucket::requestRefresh()
{
    // Without a fill there is nothing to restyle, and the new option simply applies to the next
    // click. Callers must store the option in the engine first.
    if (m_engine->undoCount() > 0)
        emit workerProcessRequested({{QStringLiteral("cmd"), QStringLiteral("refresh")}});
}

void EditorBrushPaintBucket::onToleranceChanged()
{
    if (!m_toleranceSlider)
        return;
    m_engine->setTolerance(int(m_toleranceSlider->value()));
    requestRefresh();
}

void EditorBrushPaintBucket::onContiguousChanged()
{
    if (!m_contiguousCheck)
        return;
    m_engine->setContiguous(m_contiguousCheck->isChecked());
    requestRefresh();
}

void EditorBrushPaintBucket::onBlurMask(bool on)
{
    m_engine->setBlurMask(on);
    requestRefresh();
}

void EditorBrushPaintBucket::onBlendChanged(int index)
{
    // The index is a row of the combo box, not a blend mode id. No selection (-1) or a row past
    // the end gives mode 0.
    const int id = index >= 0 && index < ColorUtil::blendModeRowCount() ? ColorUtil::blendModeAt(index) : 0;
    if (id == m_blendMode)
        return;
    m_blendMode = id;
    m_engine->setBlend(id);
    requestRefresh();
}

void EditorBrushPaintBucket::onBrushChanged(CoBrush brush)
{
    // The button works with an opaque copy, so the opacity is put back before comparing. With a
    // stored opacity of 127, a brush arriving with 255 would otherwise count as changed and reset
    // the slider's setting.
    brush.setOpacity(m_fill.opacity());
    if (brush == m_fill)
        return;
    m_fill = brush;
    m_engine->setTransparent(false);
    m_engine->setBrush(m_fill);
    requestRefresh();
}

void EditorBrushPaintBucket::onOpacityChanged(double value)
{
    if (!std::isfinite(value))
        return;
    // Percent to 0..255, cut rather than rounded: 100 gives 255, 50 gives 127.5 and so 127. Slider
    // values that land on the same step, such as 50 and 50.1, end at the comparison below without
    // a refresh.
    const int alpha = qBound(0, int(std::trunc(value * 255.0 / 100.0)), 255);
    if (alpha == m_fill.opacity())
        return;
    m_fill.setOpacity(alpha);
    m_engine->setTransparent(false);
    m_engine->setBrush(m_fill);
    requestRefresh();
}
