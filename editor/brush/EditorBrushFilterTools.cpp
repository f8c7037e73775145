/*
 * Implements the brushes that lay a filtered version of the picture under the stroke. The slots of
 * the option widgets end in parameterChanged(), parameters() packs the current state into a map,
 * and process() works from the map it is given. The brushes with a worker translate that map in a
 * static workerRun() and pass the result to runPadded(), which filters an enlarged crop and cuts
 * the block back out. The mosaic has no worker and averages grid squares itself. Strengths read
 * from the settings reach the sliders with signals blocked, so loading does not trigger a save.
 */
#include "editor/brush/EditorBrushFilterTools.h"

#include "common/widgets/CoSliderBox.h"
#include "editor/workers/FilterMultiBlursWorker.h"
#include "editor/workers/FilterSmartBlurWorker.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterBloomWorker.h"
#include "editor/filter/FilterSharpenWorker.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kFilterFlags = EditorBrush::HardnessFlag | EditorBrush::ModeFlag | EditorBrush::UndoFlag |
                             EditorBrush::ShapeFlag;

// The same key serves the settings and the parameter map, so renaming it loses stored strengths.
// The suffix builds the keys of the single blur methods, such as Median.strength.
const QString kStrengthKey = QStringLiteral("strength");
const QString kStrengthSuffix = QStringLiteral(".strength");
// Bloom's sliders start here on every page, and parameters() answers with it before one exists.
constexpr double kBloomStart = 50.0;

QSize blocks()
{
    return QSize(512, 512);
}

// An invalid QSize has sides of -1; the outer max turns that into 0.
int shorterSide(const QSize& size)
{
    return std::max(0, std::min(size.width(), size.height()));
}

// A reach in whole pixels. The crop is clipped to the picture anyway, so a reach beyond its
// longer side is cut there; that also keeps a wild strength from overflowing the int.
int marginOf(double reach, const QSize& picture)
{
    // Written as a negation so that NaN also gives 0. On a 40 by 20 picture a reach of 30.7
    // becomes 30 and a reach of 90 becomes 40.
    if (!(reach > 0.0))
        return 0;
    const int cap = std::max(0, std::max(picture.width(), picture.height()));
    return reach >= double(cap) ? cap : int(reach);
}

QImage transparentImage(const QSize& size)
{
    // A new QImage holds uninitialised pixels, so it has to be filled. An empty size or a failed
    // allocation gives a null image, which callers must expect.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull())
        image.fill(0);
    return image;
}

// Runs the worker on rect padded by the run's margin and cuts rect back out of the
// effect, so a block filters as if the whole picture had been filtered.
QImage runPadded(FilterWorker& worker, FilterWorkerController* controller, const QImage& source, const QRect& rect,
                 const EditorBrushFilterRun& run, int progressFrom, int progressTo)
{
    const QRect picture = source.rect();
    const QRect inside = rect & picture;
    // A rect wholly outside the picture never reaches the worker.
    if (inside.isEmpty())
        return transparentImage(rect.size());
    const int e = std::max(0, run.margin);
    QRect crop = inside.adjusted(-e, -e, e, e);
    // inner is rect's place within the crop. With a margin of 10 and inside starting at x = 4, the
    // crop starts at -6 and inner at 10; the shift by -6 moves inner to 4, which is right once the
    // crop has been clipped to start at 0. The shifts must come before the clipping, which would
    // set the negative edge to 0. Clipping at the right or bottom does not move inner.
    QRect inner(e, e, inside.width(), inside.height());
    if (crop.left() < 0)
        inner.translate(crop.left(), 0);
    if (crop.top() < 0)
        inner.translate(0, crop.top());
    crop &= picture;

    worker.setController(controller);
    const QImage effect = worker.process(source.copy(crop), run.parameters, progressFrom, progressTo);
    // A worker that delivers nothing yields a null image here, unlike the transparent one for a
    // rect outside the picture.
    if (effect.isNull())
        return QImage();
    QImage cut = effect.copy(inner);
    // The row copy below assumes four bytes per pixel in the same layout on both sides, and
    // callers get one format whatever the worker returns.
    if (cut.format() != QImage::Format_ARGB32_Premultiplied)
        cut = cut.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (inside == rect)
        return cut;
    // Only when rect reaches past the picture: the outside stays transparent.
    QImage result = transparentImage(rect.size());
    if (result.isNull())
        return result;
    // The offset of the visible part within rect. For a rect starting at x = -5 the picture's
    // first column lands in column 5 of the result.
    const QPoint at = inside.topLeft() - rect.topLeft();
    for (int y = 0; y < cut.height(); ++y)
        std::memcpy(result.scanLine(at.y() + y) + at.x() * 4, cut.constScanLine(y), size_t(cut.width()) * 4);
    return result;
}

// Squares of the grid anchored at the picture's origin, each the average of all of its pixels
// inside the picture, written where they meet rect.
QImage mosaic(const QImage& picture, const QRect& rect, int cell)
{
    QImage result = transparentImage(rect.size());
    const QImage source = picture.format() == QImage::Format_ARGB32_Premultiplied
                              ? picture
                              : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // After this clipping no coordinate is negative, so the integer divisions below round down to
    // the right grid index.
    const QRect inside = rect & source.rect();
    if (result.isNull() || inside.isEmpty() || cell < 1)
        return result;
    // With a cell of 16 and inside running from x = 40 to 100, gx goes from 2 to 6, that is from
    // the square at 32 to the one at 96. Squares that only touch rect are included.
    for (int gy = inside.top() / cell; gy <= inside.bottom() / cell; ++gy) {
        for (int gx = inside.left() / cell; gx <= inside.right() / cell; ++gx) {
            // Clipped to the picture and not to rect: the average must count the pixels outside
            // the block too, or two blocks sharing a square would paint it in different colours.
            const QRect square = QRect(gx * cell, gy * cell, cell, cell) & source.rect();
            // 64-bit: one square may hold many millions of pixels.
            qint64 sumA = 0, sumR = 0, sumG = 0, sumB = 0;
            for (int y = square.top(); y <= square.bottom(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
                for (int x = square.left(); x <= square.right(); ++x) {
                    const QRgb p = line[x];
                    sumA += qAlpha(p);
                    sumR += qRed(p);
                    sumG += qGreen(p);
                    sumB += qBlue(p);
                }
            }
            // At least 1, because each visited square shares a pixel with inside.
            const qint64 n = qint64(square.width()) * square.height();
            const int a = int(sumA / n);
            // In premultiplied data no colour may exceed alpha; the min keeps that true even if a
            // source pixel breaks the rule.
            const QRgb colour = qRgba(std::min(int(sumR / n), a), std::min(int(sumG / n), a),
                                      std::min(int(sumB / n), a), a);
            // Only the part within the block is written, moved from picture to block coordinates.
            const QRect target = (square & inside).translated(-rect.topLeft());
            for (int y = target.top(); y <= target.bottom(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
                // QRect::right() is the last column itself, while std::fill wants one past the
                // end.
                std::fill(line + target.left(), line + target.right() + 1, colour);
            }
        }
    }
    return result;
}

// Sets a slider from code without its valueChanged reaching the slot, which would store the value
// as if the user had chosen it. The box is null until the options page has been created.
void showBlocked(CoSliderBox* box, int value)
{
    if (!box)
        return;
    const QSignalBlocker blocker(box);
    box->setValue(value);
}

// The page belongs to parent and the layout to the page, so the caller frees neither.
QWidget* newPage(QWidget* parent, QVBoxLayout** layout)
{
    auto* page = new QWidget(parent);
    *layout = new QVBoxLayout(page);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    return page;
}

// The slider's committed value as a strength; the box is in integer mode.
bool sliderStrength(double value, int minimum, int maximum, int* strength)
{
    // NaN and infinity are refused and leave *strength untouched. Anything else is clamped before
    // the conversion, which drops the fraction: with limits 1 and 100, 55.9 gives 55 and 250 gives
    // 100.
    if (!std::isfinite(value))
        return false;
    *strength = int(std::clamp(value, double(minimum), double(maximum)));
    return true;
}

// The index is the method number used by the radio buttons and by workerRun(), and the names are
// part of the settings keys. Reordering or renaming them would attach stored strengths to the
// wrong method or lose them.
const char* const kBlurMethods[] = {"Blur", "LensBlur", "Median", "Bilateral"};

// An empty name stands for an unknown method; callers test for it before building a key.
QString blurMethodName(int method)
{
    return method >= 0 && method < 4 ? QString::fromLatin1(kBlurMethods[method]) : QString();
}

int defaultMethodStrength(const QString& name)
{
    return name == QLatin1String("Blur") ? 100 : 50;
}

} // namespace

// Bloom

EditorBrushBloom::EditorBrushBloom()
    : m_worker(std::make_unique<FilterBloomWorker>())
{
    // Called here and not in a base constructor, so that a virtual such as typeName() already
    // resolves to this class.
    setFlags(kFilterFlags);
    readSettings();
}

EditorBrushBloom::~EditorBrushBloom() = default;

QString EditorBrushBloom::title() const
{
    return tr("filter/bloom");
}

QString EditorBrushBloom::iconName() const
{
    return QStringLiteral("editor_bloom");
}

QString EditorBrushBloom::typeName() const
{
    return QStringLiteral("Bloom");
}

QWidget* EditorBrushBloom::createOptionsWidget(QWidget* parent)
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = newPage(parent, &layout);
    m_levelBox = addOptionSlider(layout, tr("level"), 0, 100, int(kBloomStart));
    m_blurBox = addOptionSlider(layout, tr("filter/blur"), 0, 100, int(kBloomStart));
    m_contrastBox = addOptionSlider(layout, tr("color/contrast"), 0, 100, int(kBloomStart));
    for (CoSliderBox* box : {m_levelBox, m_blurBox, m_contrastBox})
        connect(box, &CoSliderBox::valueChanged, this, &EditorBrushBloom::onSliderChanged);
    CoSliderBox::alignSpinBoxWidths({m_levelBox, m_blurBox, m_contrastBox});
    return page;
}

// The level slider travels as alpha and the blur slider as radius. The whole map, base entries
// included, later goes to the worker.
QVariantMap EditorBrushBloom::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("blendMode"), ColorUtil::blendModeName(ColorUtil::Screen));
    map.insert(QStringLiteral("alpha"), m_levelBox ? m_levelBox->value() : kBloomStart);
    map.insert(QStringLiteral("radius"), m_blurBox ? m_blurBox->value() : kBloomStart);
    map.insert(QStringLiteral("contrast"), m_contrastBox ? m_contrastBox->value() : kBloomStart);
    return map;
}

EditorBrushFilterRun EditorBrushBloom::workerRun(const QSize& pictureSize, const QVariantMap& parameters)
{
    const int radius = parameters.value(QStringLiteral("radius")).toInt();
    EditorBrushFilterRun run;
    run.parameters = parameters;
    // The slider's radius is relative, so the margin comes from bloomRadius(), which also takes
    // the picture's width and height into account.
    run.margin = marginOf(bloomRadius(pictureSize.width(), pictureSize.height(), radius), pictureSize);
    return run;
}

QImage EditorBrushBloom::process(const QImage& source, const QRect& rect, const QVariantMap& parameters,
                                 int progressFrom, int progressTo)
{
    return runPadded(*m_worker, controller(), source, rect, workerRun(source.size(), parameters), progressFrom,
                     progressTo);
}

// Shared by the three sliders. The value is ignored because parameters() reads the boxes directly.
void EditorBrushBloom::onSliderChanged(double)
{
    writeSettings();
    emit parameterChanged();
}

// Blur

EditorBrushBlur::EditorBrushBlur()
    : m_worker(std::make_unique<FilterMultiBlursWorker>())
{
    setFlags(kFilterFlags);
    readSettings();
}

EditorBrushBlur::~EditorBrushBlur() = default;

QString EditorBrushBlur::title() const
{
    return tr("filter/blur");
}

QString EditorBrushBlur::iconName() const
{
    return QStringLiteral("editor_blur");
}

QString EditorBrushBlur::typeName() const
{
    return QStringLiteral("Blur");
}

// Holds only methods whose strength was loaded or moved by the user; the others keep following
// their defaults. The chosen method itself is not stored.
void EditorBrushBlur::saveSettings(QVariantMap& map)
{
    for (auto it = m_methodStrengths.cbegin(); it != m_methodStrengths.cend(); ++it)
        map.insert(it.key(), it.value());
}

void EditorBrushBlur::loadSettings(const QVariantMap& map)
{
    // Only the four methods' readable entries are kept: the rest would read as defaults anyway.
    m_methodStrengths.clear();
    for (int method = 0; method < 4; ++method) {
        const QString key = blurMethodName(method) + kStrengthSuffix;
        // The fallback 0 lies outside 1 to 100 and so marks an entry that is missing or
        // unreadable.
        const int strength = storedNumber(map.value(key), 1, 100, 0, false);
        if (strength > 0)
            m_methodStrengths.insert(key, strength);
    }
    // The method in use has to pick up its loaded strength as well, both in the member and on a
    // slider that may already exist.
    const QString name = blurMethodName(m_method);
    if (!name.isEmpty())
        m_strength = methodStrength(name);
    showBlocked(m_strengthBox, m_strength);
}

int EditorBrushBlur::methodStrength(const QString& name) const
{
    // A method without an entry gets its default: 100 for plain blur, 50 for the other three.
    return storedNumber(m_methodStrengths.value(name + kStrengthSuffix), 1, 100, defaultMethodStrength(name), false);
}

QSize EditorBrushBlur::blockSize(const QSize&) const
{
    return blocks();
}

QWidget* EditorBrushBlur::createOptionsWidget(QWidget* parent)
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = newPage(parent, &layout);
    layout->setSpacing(8);
    auto* methods = new QVBoxLayout;
    methods->setContentsMargins(0, 0, 0, 0);
    methods->setSpacing(2);
    layout->addLayout(methods);
    // Owned by the page rather than by parent, so it goes with the buttons.
    auto* group = new QButtonGroup(page);
    // QT_TR_NOOP only marks the texts for the translation tools; tr() looks them up when the
    // buttons are made. The order must match kBlurMethods.
    const char* const titles[] = {QT_TR_NOOP("filter/blur"), QT_TR_NOOP("filter/lensblur"),
                                  QT_TR_NOOP("filter/median"), QT_TR_NOOP("filter/bilateral")};
    for (int id = 0; id < 4; ++id) {
        auto* button = new QRadioButton(tr(titles[id]), page);
        group->addButton(button, id);
        methods->addWidget(button);
    }
    // Every tool starts with plain blur.
    group->button(0)->setChecked(true);
    // idClicked reports clicks and not setChecked(), so the preselected button does not call the
    // slot.
    connect(group, &QButtonGroup::idClicked, this, &EditorBrushBlur::onButtonClicked);

    m_strengthBox = addOptionSlider(layout, tr("strength"), 1, 100, m_strength);
    connect(m_strengthBox, &CoSliderBox::valueChanged, this, &EditorBrushBlur::onSliderChanged);
    return page;
}

QVariantMap EditorBrushBlur::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("method"), m_method);
    map.insert(kStrengthKey, m_strength);
    return map;
}

EditorBrushFilterRun EditorBrushBlur::workerRun(const QSize& pictureSize, const QVariantMap& parameters)
{
    const int s = parameters.value(kStrengthKey).toInt();
    const int method = parameters.value(QStringLiteral("method")).toInt();
    // The integer division rounds a fiftieth of the shorter side to the nearest whole number. A
    // side of 1000 gives 1025 / 50 = 20, so strength 100 makes g 40 and strength 50 makes it 20. A
    // side below 25 gives 0, which the next line raises to the minimum of 1.
    const double g = ((shorterSide(pictureSize) + 25) / 50) * (s * 2 / 100.0);
    const double r = std::max(std::min(g, 250.0), 1.0);
    EditorBrushFilterRun run;
    run.margin = marginOf(std::ceil(r), pictureSize);
    run.parameters.insert(QStringLiteral("blurtype"), method);
    // The methods take their strength under different names and scales. With r = 40, methods 0 and
    // 1 get radius 40, method 2 gets amount 8 and method 3 gets amount 200. An unknown method
    // passes its number alone.
    switch (method) {
    case 0:
    case 1:
        run.parameters.insert(QStringLiteral("radius"), r);
        break;
    case 2:
        run.parameters.insert(QStringLiteral("amount"), r * 0.2);
        run.parameters.insert(QStringLiteral("type"), 6);
        break;
    case 3:
        run.parameters.insert(QStringLiteral("amount"), r * 5);
        run.parameters.insert(QStringLiteral("type"), 1);
        break;
    default:
        break;
    }
    return run;
}

QImage EditorBrushBlur::process(const QImage& source, const QRect& rect, const QVariantMap& parameters,
                                int progressFrom, int progressTo)
{
    return runPadded(*m_worker, controller(), source, rect, workerRun(source.size(), parameters), progressFrom,
                     progressTo);
}

void EditorBrushBlur::onButtonClicked(int id)
{
    // A click on the button already chosen changes nothing and must not announce a change.
    if (id == m_method)
        return;
    m_method = id;
    const QString name = blurMethodName(id);
    if (!name.isEmpty()) {
        // Brings back the strength last used with this method. Since the slider is set silently, a
        // mere switch of method records no strength and saves nothing.
        m_strength = methodStrength(name);
        showBlocked(m_strengthBox, m_strength);
    }
    emit parameterChanged();
}

void EditorBrushBlur::onSliderChanged(double value)
{
    // Accepts only the slider's own signal; a direct call has no sender and is dropped. The last
    // test also stores the clamped value in m_strength, so it must stay last.
    if (!m_strengthBox || sender() != m_strengthBox || !sliderStrength(value, 1, 100, &m_strength))
        return;
    const QString name = blurMethodName(m_method);
    // saveSettings() writes from m_methodStrengths and not from m_strength, so the entry has to be
    // updated before the settings are written.
    if (!name.isEmpty())
        m_methodStrengths.insert(name + kStrengthSuffix, m_strength);
    writeSettings();
    emit parameterChanged();
}

// One strength slider

EditorBrushStrengthFilter::EditorBrushStrengthFilter(int minimum)
    : m_minimum(minimum)
{
}

void EditorBrushStrengthFilter::saveSettings(QVariantMap& map)
{
    map.insert(kStrengthKey, m_strength);
}

void EditorBrushStrengthFilter::loadSettings(const QVariantMap& map)
{
    // The lower limit differs by brush: 20 for the mosaic, 1 for the other two. The derived
    // constructors call readSettings(), by which time m_minimum is set. The fallback is full
    // strength.
    m_strength = storedNumber(map.value(kStrengthKey), m_minimum, 100, 100, false);
    showBlocked(m_strengthBox, m_strength);
}

QSize EditorBrushStrengthFilter::blockSize(const QSize&) const
{
    return blocks();
}

QWidget* EditorBrushStrengthFilter::createOptionsWidget(QWidget* parent)
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = newPage(parent, &layout);
    m_strengthBox = addOptionSlider(layout, tr("strength"), m_minimum, 100, m_strength);
    connect(m_strengthBox, &CoSliderBox::valueChanged, this, &EditorBrushStrengthFilter::onSliderChanged);
    return page;
}

// The strength is copied into the map, so a run keeps the value it was started with even if the
// slider moves afterwards.
QVariantMap EditorBrushStrengthFilter::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(kStrengthKey, m_strength);
    return map;
}

void EditorBrushStrengthFilter::onSliderChanged(double value)
{
    // As in the blur brush, the final test writes m_strength, here limited to m_minimum and above.
    if (!m_strengthBox || sender() != m_strengthBox || !sliderStrength(value, m_minimum, 100, &m_strength))
        return;
    writeSettings();
    emit parameterChanged();
}

// Sharpen

EditorBrushSharpen::EditorBrushSharpen()
    : EditorBrushStrengthFilter(1)
    , m_worker(std::make_unique<FilterSharpenWorker>())
{
    setFlags(kFilterFlags);
    readSettings();
}

EditorBrushSharpen::~EditorBrushSharpen() = default;

QString EditorBrushSharpen::title() const
{
    return tr("filter/sharpen");
}

QString EditorBrushSharpen::iconName() const
{
    return QStringLiteral("editor_sharpen");
}

QString EditorBrushSharpen::typeName() const
{
    return QStringLiteral("Sharpen");
}

EditorBrushFilterRun EditorBrushSharpen::workerRun(const QSize& pictureSize, const QVariantMap& parameters)
{
    const int s = parameters.value(kStrengthKey).toInt();
    // The radius grows with the picture, so a strength looks alike at different sizes. A shorter
    // side of 1920 at strength 90 gives 1920 * 5.4 / 960 = 10.8, and the margin is rounded up to
    // 11.
    const double t = shorterSide(pictureSize) * (s * 6 / 100.0) / 960.0;
    const double r = std::max(std::min(t, 250.0), 1.0);
    EditorBrushFilterRun run;
    run.margin = marginOf(std::ceil(r), pictureSize);
    run.parameters.insert(QStringLiteral("radius"), r);
    // Stays 0 below strength 80 and then rises by one for every two steps: 90 gives 5 and 100
    // gives 10.
    run.parameters.insert(QStringLiteral("threshold"), s < 80 ? 0 : int((s - 80) * 0.5));
    run.parameters.insert(QStringLiteral("amount"), s);
    return run;
}

QImage EditorBrushSharpen::process(const QImage& source, const QRect& rect, const QVariantMap& parameters,
                                   int progressFrom, int progressTo)
{
    return runPadded(*m_worker, controller(), source, rect, workerRun(source.size(), parameters), progressFrom,
                     progressTo);
}

// Smart blur

EditorBrushSmartBlur::EditorBrushSmartBlur()
    : EditorBrushStrengthFilter(1)
    , m_worker(std::make_unique<FilterSmartBlurWorker>())
{
    setFlags(kFilterFlags);
    readSettings();
}

EditorBrushSmartBlur::~EditorBrushSmartBlur() = default;

QString EditorBrushSmartBlur::title() const
{
    return tr("filter/smartblur");
}

QString EditorBrushSmartBlur::iconName() const
{
    return QStringLiteral("editor_smartblur");
}

QString EditorBrushSmartBlur::typeName() const
{
    return QStringLiteral("SmartBlur");
}

EditorBrushFilterRun EditorBrushSmartBlur::workerRun(const QSize& pictureSize, const QVariantMap& parameters)
{
    // Unlike the other strengths this one ignores the picture's size: 35 means a radius of 3.5 and
    // a margin of 4, which the picture's longer side may still cut.
    const double r = parameters.value(kStrengthKey).toInt() / 10.0;
    EditorBrushFilterRun run;
    run.margin = marginOf(std::ceil(r), pictureSize);
    run.parameters.insert(QStringLiteral("radius"), r);
    run.parameters.insert(QStringLiteral("threshold"), 20);
    return run;
}

QImage EditorBrushSmartBlur::process(const QImage& source, const QRect& rect, const QVariantMap& parameters,
                                     int progressFrom, int progressTo)
{
    return runPadded(*m_worker, controller(), source, rect, workerRun(source.size(), parameters), progressFrom,
                     progressTo);
}

// Mosaic

EditorBrushMosaic::EditorBrushMosaic()
    : EditorBrushStrengthFilter(20)
{
    setFlags(kFilterFlags);
    readSettings();
}

EditorBrushMosaic::~EditorBrushMosaic() = default;

QString EditorBrushMosaic::title() const
{
    return tr("brush/mosaic");
}

QString EditorBrushMosaic::iconName() const
{
    return QStringLiteral("editor_mosaic");
}

QString EditorBrushMosaic::typeName() const
{
    return QStringLiteral("Mosaic");
}

int EditorBrushMosaic::cellSize(const QSize& pictureSize, int strength)
{
    // A shorter side of 1000 counts as 20, so strength 100 gives squares of 80 pixels and the
    // minimum strength 20 gives squares of 16.
    const double x = ((shorterSide(pictureSize) + 25) / 50) * (strength * 4 / 100.0);
    // A square larger than the picture covers the same pixels as one of the picture's size.
    const int cap = std::max(1, std::max(pictureSize.width(), pictureSize.height()));
    // marginOf() serves here to cut the fraction and cap the size. For an empty picture it returns
    // 0, and the outer max still yields 1, as mosaic() divides by the cell.
    return std::max(1, std::min(marginOf(std::max(1.0, x), pictureSize), cap));
}

QImage EditorBrushMosaic::process(const QImage& source, const QRect& rect, const QVariantMap& parameters, int, int)
{
    // The cell depends on the whole picture and not on rect, so every block of a stroke uses the
    // same grid. No padding is needed because mosaic() reads beyond rect by itself.
    return mosaic(source, rect, cellSize(source.size(), parameters.value(kStrengthKey).toInt()));
}

