/*
 * Runs the mixer brush through a BrushMixerEngine that smears the result image during the stroke.
 * Strength lives in the engine, while m_size is kept here because each press hands it over again.
 * command() converts pointer positions and image pointers from QVariant before forwarding them.
 * parameters() stores the stroke history under "data", and RestoreCommand reads it back from there
 * to redraw the strokes.
 */
#include "editor/brush/EditorBrushMixer.h"

#include "common/widgets/CoSliderBox.h"
#include "editor/brush/EditorBrushLiquify.h"
#include "editor/brush/engines/BrushMixerEngine.h"

#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDefaultAmount = 25;
constexpr int kSmearMode = 2;

// Converts a position to whole pixels without overflowing int. NaN fails c == c and becomes 0, and
// values are limited to 1e8 either way before rounding: 12.6 gives 13, 1e12 gives 100000000.
QPoint pointArgument(const QVariant& v)
{
    const QPointF p = v.toPointF();
    auto limit = [](double c) { return c == c ? std::max(-1e8, std::min(1e8, c)) : 0.0; };
    return QPoint(int(std::lround(limit(p.x()))), int(std::lround(limit(p.y()))));
}

// Accepts only a value stored as a void pointer; other types, including an absent entry, give
// null.
QImage* imageArgument(const QVariant& v)
{
    return v.userType() == QMetaType::VoidStar ? static_cast<QImage*>(v.value<void*>()) : nullptr;
}

} // namespace

EditorBrushMixer::EditorBrushMixer()
    : m_engine(new BrushMixerEngine)
{
    setFlags(UndoFlag | ApplyPerStrokeFlag | OwnEngineFlag);
    connect(m_engine, &BrushMixerEngine::progressChanged, this, &EditorBrush::emitProgressChanged);
    connect(m_engine, &BrushMixerEngine::rectUpdated, this, &EditorBrush::rectUpdated);
    // The engine already exists here, as loadSettings() needs it to store the strength.
    readSettings();
}

EditorBrushMixer::~EditorBrushMixer()
{
    delete m_engine;
}

QString EditorBrushMixer::title() const
{
    return tr("brush/mixerbrush");
}

QString EditorBrushMixer::iconName() const
{
    return QStringLiteral("editor_mixerbrush");
}

QString EditorBrushMixer::typeName() const
{
    return QStringLiteral("Mixerbrush");
}

void EditorBrushMixer::saveSettings(QVariantMap& map)
{
    map.insert(QStringLiteral("amount"), m_engine->amountPercent());
}

void EditorBrushMixer::loadSettings(const QVariantMap& map)
{
    m_engine->setAmountPercent(storedNumber(map.value(QStringLiteral("amount")), 1, 100, kDefaultAmount, false));
}

QWidget* EditorBrushMixer::createOptionsWidget(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_strengthSlider = addOptionSlider(layout, tr("strength"), 1, 100, m_engine->amountPercent());
    // Connected after the starting value is set, so building the page does not save the settings.
    connect(m_strengthSlider, &CoSliderBox::valueChanged, this, &EditorBrushMixer::onSliderChanged);
    // The page may go before the tool does.
    connect(m_strengthSlider, &QObject::destroyed, this, [this] { m_strengthSlider = nullptr; });
    return page;
}

void EditorBrushMixer::activate()
{
    m_engine->setMode(kSmearMode);
    // No mode buttons of its own: the shared step has nothing to show.
    showBrushMode(nullptr, kSmearMode);
}

void EditorBrushMixer::init(const QImage& source, QImage* result)
{
    m_engine->setImages(&source, result);
}

// Keeps the limited size, not the requested one, so the later setSize() on press repeats a value
// within 1 to kMaxSize. A request of 0 becomes 1.
bool EditorBrushMixer::setBrushSize(int size)
{
    m_size = std::max(1, std::min(BrushMixerEngine::kMaxSize, size));
    m_engine->setSize(m_size);
    return true;
}

QVariantMap EditorBrushMixer::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("data"), m_engine->history());
    return map;
}

// Press, move and release take a point, and restore takes a map. Codes without a case here, undo
// and redo among them, return an invalid QVariant.
QVariant EditorBrushMixer::command(int code, const QVariant& argument)
{
    switch (code) {
    case PressCommand:
        // A new strength reaches the weights only through setSize.
        m_engine->setSize(m_size);
        m_engine->press(pointArgument(argument));
        return QRect();
    case MoveCommand:
        return m_engine->move(pointArgument(argument));
    case ReleaseCommand:
        m_engine->release(pointArgument(argument));
        return QRect();
    case ModifiedCommand:
        return m_engine->historyCount() > 0;
    case RestoreCommand: {
        const QVariantMap request = argument.toMap();
        const QImage* source = imageArgument(request.value(QStringLiteral("sourceImage")));
        QImage* result = imageArgument(request.value(QStringLiteral("resultImage")));
        // There is nothing to draw into without a result image, so the stored strokes are not even
        // read.
        if (!result)
            return QVariant();
        const QVariant strokes =
            request.value(QStringLiteral("brushParameters")).toMap().value(QStringLiteral("data"));
        BrushMixerEngine::renderStrokes(m_engine, source, result, strokes);
        return QVariant();
    }
    default:
        return QVariant();
    }
}

// The strength changes only when the signal comes from the page's own slider and the value is not
// NaN; a direct call has no sender and leaves it alone. Infinities are limited to 1 or 100 before
// rounding. The new strength takes effect at the next press, where command() calls setSize().
void EditorBrushMixer::onSliderChanged(double value)
{
    if (m_strengthSlider && sender() == m_strengthSlider && value == value)
        m_engine->setAmountPercent(int(std::lround(std::max(1.0, std::min(100.0, value)))));
    writeSettings();
}
