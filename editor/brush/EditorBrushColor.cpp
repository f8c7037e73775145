/*
 * Recolours the area under a brush, either through a 256-entry table per channel or through a
 * colour filter worker. The options page sets a mode and a strength, parameters() copies both into
 * a map, and process() reads them from that map instead of from the members. Named modes keep
 * their own strength under a key such as "Dodge.strength", so switching modes brings back the
 * value last set there. The split between table modes (0 to 5) and worker modes is relied on by
 * tables(), lut() and process() alike.
 */
#include "editor/brush/EditorBrushColor.h"

#include "common/widgets/CoSliderBox.h"
#include "editor/filter/ColorUtil.h"
#include "editor/workers/FilterColorWorker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// colorFilter is null for the tonal modes and also for 10 and 12, which process() tells apart by
// number. titleKey is only for the button text, whereas name forms the settings key, so renaming a
// mode leaves the strength stored under the old name unread.
struct ModeRow {
    int mode;
    const char* titleKey;
    const char* name;
    int defaultStrength;
    int blend;              // self-blend of the tonal modes
    const char* colorFilter; // look of the colour modes
};

// Mode 11 is not used.
const ModeRow kModes[] = {
    {0, "filter/brighten", "Brighten", 100, 1, nullptr},
    {1, "filter/darken", "Darken", 100, 2, nullptr},
    {2, "filter/deepen", "Deepen", 100, 3, nullptr},
    {3, "brush/dodge", "Dodge", 50, 13, nullptr},
    {4, "brush/burn", "Burn", 50, 12, nullptr},
    {5, "brush/vivid", "Vivid", 100, 18, nullptr},
    {6, "filter/grayscale", "Grayscale", 100, 0, "GrayScale"},
    {7, "filter/sepia", "Sepia", 100, 0, "Sepia"},
    {8, "filter/bandicoot", "Bandicoot", 100, 0, "Bandicoot"},
    {9, "filter/bw", "BlackAndWhite", 100, 0, "BlackAndWhite"},
    {10, "filter/vibrance", "Vibrance", 100, 0, nullptr},
    {12, "color/saturation", "Saturation", 100, 0, nullptr},
};

// Searches by the mode field, not by position: mode 12 sits at index 11. The result is null for 11
// or any other number without a row.
const ModeRow* rowOf(int mode)
{
    for (const ModeRow& row : kModes) {
        if (row.mode == mode)
            return &row;
    }
    return nullptr;
}

QString strengthKey(const QString& name)
{
    return name + QStringLiteral(".strength");
}

// The six tables are built once and only read afterwards, so a stroke computed on the worker
// thread never sees a table the page is rebuilding for another mode.
const std::array<std::array<uchar, 256>, 6>& tables()
{
    // A local static is initialised once even when two threads arrive together; the later one
    // waits until the tables are complete.
    static const std::array<std::array<uchar, 256>, 6> all = [] {
        std::array<std::array<uchar, 256>, 6> t{};
        for (int m = 0; m < 6; ++m) {
            // Modes 0 to 5 must keep their rows, because the result is dereferenced without a
            // test.
            const int blend = rowOf(m)->blend;
            // The clamp has to come before the cast: a blend result of 256 cast straight to uchar
            // would wrap to 0.
            for (int i = 0; i < 256; ++i)
                t[size_t(m)][size_t(i)] = uchar(qBound(0, ColorUtil::blendSelf(i, blend, 100), 255));
        }
        return t;
    }();
    return all;
}

} // namespace

EditorBrushColor::EditorBrushColor()
    : m_worker(std::make_unique<FilterColorWorker>())
{
    setFlags(HardnessFlag | ModeFlag | UndoFlag | ShapeFlag);
    readSettings();
}

// Defined here, where FilterColorWorker is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
EditorBrushColor::~EditorBrushColor() = default;

QString EditorBrushColor::title() const
{
    return tr("brush/adjustcolor");
}

QString EditorBrushColor::iconName() const
{
    return QStringLiteral("editor_brighten");
}

QString EditorBrushColor::typeName() const
{
    return QStringLiteral("ColorBlends");
}

// The default is written even when the mode has no row, so mode 11 yields 100 together with a null
// name. The 50 for modes 3 and 4 has to agree with their rows in kModes.
QString EditorBrushColor::modeName(int mode, int* defaultStrength)
{
    if (defaultStrength)
        *defaultStrength = mode == 3 || mode == 4 ? 50 : 100;
    const ModeRow* row = rowOf(mode);
    return row ? QString::fromLatin1(row->name) : QString();
}

const std::array<uchar, 256>& EditorBrushColor::lut(int mode)
{
    // Any other number, a negative one too, takes the screen table.
    return tables()[size_t(mode >= 0 && mode <= 5 ? mode : 0)];
}

// A mode without a name has no settings key and takes the default at once. For mode 4 the key is
// "Burn.strength" and the fallback 50.
int EditorBrushColor::storedStrength(int mode) const
{
    int fallback = 100;
    const QString name = modeName(mode, &fallback);
    if (name.isEmpty())
        return fallback;
    return storedNumber(m_strengths.value(strengthKey(name)), 1, 100, fallback, true);
}

void EditorBrushColor::saveSettings(QVariantMap& map)
{
    for (auto it = m_strengths.cbegin(); it != m_strengths.cend(); ++it)
        map.insert(it.key(), it.value());
}

// Replaces all remembered strengths, then picks out the one of the current mode. The blocker keeps
// setValue from reaching onSliderChanged, which would write the settings while they are being
// loaded. The slider is null until the options page has been built.
void EditorBrushColor::loadSettings(const QVariantMap& map)
{
    m_strengths = map;
    m_strength = storedStrength(m_mode);
    if (m_slider) {
        QSignalBlocker block(m_slider);
        m_slider->setValue(m_strength);
    }
}

// Modes 10 and 12 hand their strength to the worker as an amount, so returning it here as well
// would apply it twice.
int EditorBrushColor::opacity() const
{
    return m_mode == 10 || m_mode == 12 ? 100 : m_strength;
}

QSize EditorBrushColor::blockSize(const QSize&) const
{
    return QSize(512, 512);
}

QWidget* EditorBrushColor::createOptionsWidget(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(8);
    auto* group = new QButtonGroup(parent);
    // Each inner list becomes one column of buttons. A number added here needs a row in kModes,
    // since the loop dereferences rowOf().
    const QList<QList<int>> order = {{0, 1, 2, 10, 12, 3, 4, 5}, {6, 7, 8, 9}};
    for (const QList<int>& modes : order) {
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        for (int mode : modes) {
            auto* button = new QRadioButton(tr(rowOf(mode)->titleKey), page);
            button->setChecked(mode == m_mode);
            // The button id is the mode number itself, which is what onButtonClicked receives.
            group->addButton(button, mode);
            column->addWidget(button);
        }
        column->addStretch();
        columns->addLayout(column);
    }
    layout->addLayout(columns);
    connect(group, &QButtonGroup::idClicked, this, &EditorBrushColor::onButtonClicked);

    m_slider = addOptionSlider(layout, tr("strength"), 1, 100, m_strength);
    connect(m_slider, &CoSliderBox::valueChanged, this, &EditorBrushColor::onSliderChanged);
    return page;
}

// Leaves the remembered strengths alone: the slider is moved with its signals blocked, so showing
// the new mode's value doesn't count as a change by the user. parameterChanged goes out once,
// after mode and strength agree.
void EditorBrushColor::onButtonClicked(int id)
{
    if (id == m_mode)
        return;
    m_mode = id;
    if (!modeName(id).isEmpty()) {
        m_strength = storedStrength(id);
        if (m_slider) {
            QSignalBlocker block(m_slider);
            m_slider->setValue(m_strength);
        }
    }
    emit parameterChanged();
}

void EditorBrushColor::onSliderChanged(double value)
{
    // Only the page's own slider gets through; a direct call has no sender and returns here.
    if (!m_slider || sender() != m_slider)
        return;
    // The cast drops the fraction, so 49.9 becomes 49, and the lower bound keeps 0 out.
    m_strength = qBound(1, int(value), 100);
    const QString name = modeName(m_mode);
    if (!name.isEmpty())
        m_strengths.insert(strengthKey(name), m_strength);
    writeSettings();
    emit parameterChanged();
}

QVariantMap EditorBrushColor::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("method"), m_mode);
    map.insert(QStringLiteral("strength"), m_strength);
    return map;
}

QImage EditorBrushColor::process(const QImage& source, const QRect& rect, const QVariantMap& parameters,
                                 int progressFrom, int progressTo)
{
    const int method = parameters.value(QStringLiteral("method")).toInt();
    const int strength = parameters.value(QStringLiteral("strength")).toInt();
    if (rect.isEmpty())
        return QImage();
    const QImage premultiplied = source.format() == QImage::Format_ARGB32_Premultiplied
                                         ? source
                                         : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    // Negative numbers come this way too and get table 0 from lut(). The strength isn't used in
    // this branch; it takes effect through opacity().
    if (method <= 5) {
        const std::array<uchar, 256>& table = lut(method);
        QImage result(rect.size(), QImage::Format_ARGB32_Premultiplied);
        if (result.isNull())
            return QImage();
        // The result has the size of rect, which may reach past the image; pixels outside the
        // image stay transparent.
        result.fill(0);
        const QRect inside = rect & premultiplied.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(result.scanLine(y - rect.top()));
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb p = in[x];
                const int a = qAlpha(p);
                // A premultiplied channel must not exceed its alpha, yet the tables know nothing
                // of alpha. With alpha 128 a table value of 200 is cut to 128.
                out[x - rect.left()] = qRgba(qMin(int(table[qRed(p)]), a), qMin(int(table[qGreen(p)]), a),
                                             qMin(int(table[qBlue(p)]), a), a);
            }
        }
        return result;
    }

    QVariantMap map{{QStringLiteral("mode"), QStringLiteral("Color")}};
    if (const ModeRow* row = rowOf(method)) {
        if (row->colorFilter)
            map.insert(QStringLiteral("colorFilter"), QString::fromLatin1(row->colorFilter));
        else if (method == 10)
            map.insert(QStringLiteral("vibrance"), strength);
        else if (method == 12)
            map.insert(QStringLiteral("saturation"), strength);
    }
    // The worker gets only the part of rect that lies on the image, and the image returned has
    // that clipped size.
    const QRect inside = rect & premultiplied.rect();
    if (inside.isEmpty())
        return QImage();
    m_worker->setController(controller());
    const QImage effect = m_worker->process(premultiplied.copy(inside), map, progressFrom, progressTo);
    if (effect.isNull())
        return QImage();
    return effect.copy(0, 0, inside.width(), inside.height());
}
