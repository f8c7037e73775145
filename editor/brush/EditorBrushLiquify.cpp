/*
 * Connects the liquify tool to its BrushLiquifyEngine, which holds the mode, size, strength and
 * stroke history. The options page and the stored settings write into the engine, and command()
 * forwards pointer events, undo, redo and restore requests to it. activate() puts the engine and
 * the page's buttons into the same mode. parameters() exports the history under "data", and
 * RestoreCommand replays strokes from that same key.
 */
#include "editor/brush/EditorBrushLiquify.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/brush/engines/BrushLiquifyEngine.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace {

constexpr int kMoveMode = 2;
constexpr int kDefaultAmount = 30;

struct LiquifyMode {
    const char* textKey;
    int mode;
    const char* iconName;
};

// The page lists them in this order; the ids are the engine's mode numbers.
const LiquifyMode kModes[] = {
    {QT_TRANSLATE_NOOP("EditorBrushLiquify", "liquify/move"), 2, "editor_liquify_move"},
    {QT_TRANSLATE_NOOP("EditorBrushLiquify", "liquify/remove"), 3, "editor_liquify_remove"},
    {QT_TRANSLATE_NOOP("EditorBrushLiquify", "liquify/grow"), 0, "editor_liquify_grow"},
    {QT_TRANSLATE_NOOP("EditorBrushLiquify", "liquify/shrink"), 1, "editor_liquify_shrink"},
    {QT_TRANSLATE_NOOP("EditorBrushLiquify", "liquify/swirlcw"), 5, "editor_liquify_swirlcw"},
    {QT_TRANSLATE_NOOP("EditorBrushLiquify", "liquify/swirlccw"), 4, "editor_liquify_swirlccw"},
};

// Takes an image address out of a request map. The result is null when the key is absent or the
// value is not exactly a void pointer, so callers can treat both cases alike. The map does not own
// the image.
QImage* imageArgument(const QVariant& request, const char* key)
{
    const QVariant v = request.toMap().value(QLatin1String(key));
    return v.userType() == QMetaType::VoidStar ? static_cast<QImage*>(v.value<void*>()) : nullptr;
}

} // namespace

// Checks the button from code, which does not emit idClicked(), so onButtonClicked() is not run
// and the caller sets the engine's mode itself. A mode without a button leaves the selection as it
// was.
void showBrushMode(QButtonGroup* modeGroup, int mode)
{
    if (!modeGroup)
        return;
    if (QAbstractButton* button = modeGroup->button(mode))
        button->setChecked(true);
}

EditorBrushLiquify::EditorBrushLiquify()
    : m_engine(new BrushLiquifyEngine)
{
    setFlags(UndoFlag | OwnEngineFlag);
    // A direct connection runs emitProgressChanged() in the thread that emits the progress,
    // without waiting for an event loop. rectUpdated below uses the default type and is queued
    // when it comes from another thread.
    connect(m_engine, &BrushLiquifyEngine::progressChanged, this, &EditorBrush::emitProgressChanged,
            Qt::DirectConnection);
    connect(m_engine, &BrushLiquifyEngine::rectUpdated, this, &EditorBrush::rectUpdated);
    // Comes after the engine has been created, because loadSettings() writes the strength into it.
    readSettings();
}

EditorBrushLiquify::~EditorBrushLiquify()
{
    delete m_engine;
}

QString EditorBrushLiquify::title() const
{
    return tr("liquify/liquify");
}

QString EditorBrushLiquify::iconName() const
{
    return QStringLiteral("editor_liquify");
}

QString EditorBrushLiquify::typeName() const
{
    return QStringLiteral("Liquify");
}

QString EditorBrushLiquify::toolIconName() const
{
    return QStringLiteral("editor_tools_liquify");
}

void EditorBrushLiquify::saveSettings(QVariantMap& map)
{
    map.insert(QStringLiteral("amount"), m_engine->amountPercent());
}

void EditorBrushLiquify::loadSettings(const QVariantMap& map)
{
    m_engine->setAmountPercent(storedNumber(map.value(QStringLiteral("amount")), 1, 100, kDefaultAmount, true));
}

QWidget* EditorBrushLiquify::createOptionsWidget(QWidget* parent)
{
    auto* page = new QWidget(parent);
    // The group belongs to parent when there is one, otherwise to the page. Deleted buttons leave
    // their group by themselves, so a group that outlives the page holds no stale buttons.
    auto* group = new QButtonGroup(parent ? static_cast<QObject*>(parent) : page);
    group->setExclusive(true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    int row = 0;
    for (const LiquifyMode& m : kModes) {
        auto* radio = new QRadioButton(tr(m.textKey), page);
        radio->setChecked(true);
        // The button id is the engine's mode number, not the row: "move" sits in row 0 with id 2.
        // onButtonClicked() passes the id on unchanged.
        group->addButton(radio, m.mode);
        grid->addWidget(radio, row, 0);
        auto* icon = new CoIconButton(QString::fromLatin1(m.iconName), page);
        icon->setStateOption(2);
        icon->setProperty("_style", QStringLiteral("minIcon"));
        grid->addWidget(icon, row, 1, Qt::AlignLeft);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    connect(group, &QButtonGroup::idClicked, this, &EditorBrushLiquify::onButtonClicked);
    m_modeGroup = group;
    CoSliderBox* strength = addOptionSlider(layout, tr("strength"), 1, 100, m_engine->amountPercent());
    // Connected after the slider has received its starting value, so opening the page does not
    // write the settings.
    connect(strength, &CoSliderBox::valueChanged, this, &EditorBrushLiquify::onSliderChanged);
    return page;
}

// Each activation returns to move mode, whatever was chosen before. The engine is set first
// because checking the button does not reach it.
void EditorBrushLiquify::activate()
{
    m_engine->setMode(kMoveMode);
    showBrushMode(m_modeGroup, kMoveMode);
}

void EditorBrushLiquify::init(const QImage& source, QImage* result)
{
    m_engine->setImages(&source, result);
}

bool EditorBrushLiquify::setBrushSize(int size)
{
    m_engine->setSize(size);
    return true;
}

// Adds the engine's stroke history, which is what RestoreCommand needs to draw the strokes again.
QVariantMap EditorBrushLiquify::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("data"), m_engine->history());
    return map;
}

// The argument's type depends on the code: a point for press, move and release, a map of image
// pointers for undo, redo and restore. The result varies as well: a rectangle, a flag, a count, or
// an invalid QVariant for restore and unknown codes.
QVariant EditorBrushLiquify::command(int code, const QVariant& argument)
{
    switch (code) {
    case PressCommand:
        m_engine->press(argument.toPoint());
        // Press and release report an empty rectangle; only the move command returns an area from
        // the engine.
        return QRect();
    case MoveCommand:
        return m_engine->move(argument.toPoint());
    case ReleaseCommand:
        m_engine->release(argument.toPoint());
        return QRect();
    case ModifiedCommand:
        return m_engine->historyCount() > 0;
    case UndoCountCommand:
        return m_engine->historyCount();
    case RedoCountCommand:
        return m_engine->redoCount();
    case UndoAllCommand:
        return m_engine->undoAll();
    case UndoCommand: {
        QImage* result = imageArgument(argument, "resultImage");
        // Without a result image the engine is not called, so its history stays as it is and the
        // answer is false.
        return result ? m_engine->undo(result) : false;
    }
    case RedoCommand: {
        QImage* result = imageArgument(argument, "resultImage");
        return result ? m_engine->redo(result) : false;
    }
    case RestoreCommand: {
        const QVariantMap request = argument.toMap();
        BrushLiquifyEngine::renderStrokes(
            m_engine, imageArgument(argument, "sourceImage"), imageArgument(argument, "resultImage"),
            request.value(QStringLiteral("brushParameters")).toMap().value(QStringLiteral("data")));
        return QVariant();
    }
    default:
        return QVariant();
    }
}

void EditorBrushLiquify::onButtonClicked(int id)
{
    m_engine->setMode(id);
}

void EditorBrushLiquify::onSliderChanged(double value)
{
    // NaN would pass through std::clamp unchanged, and std::lround has no defined result for it.
    // Finite values are limited, then rounded: 42.5 becomes 43 and 150 becomes 100.
    if (!std::isfinite(value))
        return;
    m_engine->setAmountPercent(int(std::lround(std::clamp(value, 1.0, 100.0))));
    writeSettings();
}
