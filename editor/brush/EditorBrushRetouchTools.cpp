/*
 * Computes three retouching effects: copying pixels from an offset, evening out dark pixels under
 * the stroke mask, and damping red. For the clone stamp and red eye, parameters() packs the
 * setting into a map and process() reads it back from there, not from the member, so an effect
 * keeps the value it had when the map was made. The spot remover instead reads the stroke mask, at
 * picture coordinates. Each process() returns a premultiplied block for rect and leaves the source
 * alone. The constructors set the flags first, then read the settings.
 */
#include "editor/brush/EditorBrushRetouchTools.h"

#include "common/shell/AppLog.h"
#include "common/widgets/CoSliderBox.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The strength key names a stored setting; the other two link parameters() to process(), so both
// sides must use the same constant.
const QString kStrengthKey = QStringLiteral("strength");
const QString kOffsetKey = QStringLiteral("offset");
const QString kMethodKey = QStringLiteral("method");

constexpr int kDefaultStrength = 100;

// rect of the source as premultiplied pixels; whatever lies outside the picture reads as 0.
QImage premultipliedBlock(const QImage& source, const QRect& rect)
{
    // copy() gives the block its own pixels, so the effects can overwrite it in place without
    // touching the source.
    QImage block = source.copy(rect);
    if (!block.isNull() && block.format() != QImage::Format_ARGB32_Premultiplied)
        block = block.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return block;
}

// The stroke mask bytes as the spot remover sees them: a missing mask, a mask of another depth
// or a position outside it counts as not painted.
class MaskReader {
public:
    // Other depths are refused because at() takes one byte per pixel; the mask is only pointed to,
    // so it must outlive the reader.
    explicit MaskReader(const QImage* mask)
        : m_mask(mask && !mask->isNull() && mask->depth() == 8 ? mask : nullptr)
    {
    }

    const uchar* row(int y) const
    {
        if (!m_mask || y < 0 || y >= m_mask->height())
            return nullptr;
        return m_mask->constScanLine(y);
    }

    // A non-null row implies a mask, since row() returns null without one; that is why width() can
    // be asked here without another check.
    uchar at(const uchar* row, int x) const { return row && x >= 0 && x < m_mask->width() ? row[x] : 0; }

private:
    const QImage* m_mask;
};

// The weights add up to 1000, so white gives 255 and the result fits a 256-entry histogram.
inline int luminance(QRgb p)
{
    return (587 * qGreen(p) + 299 * qRed(p) + 114 * qBlue(p)) / 1000;
}

inline QRgb redEyeA(QRgb p)
{
    const int a = qAlpha(p);
    const int r = qRed(p);
    const int g = qGreen(p);
    const int b = qBlue(p);
    const float lum = float(0.6 * g + 0.25 * r + 0.15 * b);
    const float bracket = float(1.3 * r - 0.5 * (g + b));
    const float red = float(std::max(2.0 * double(bracket) - double(lum), 0.1));
    if (!(red >= lum))
        return p;
    const int avg = (g + b) / 2;
    // Red is replaced by the mean of green and blue, which themselves move halfway towards it. The
    // bound by alpha keeps the pixel valid as premultiplied data.
    const int r2 = std::min(avg, a);
    const int g2 = std::min((g + avg) / 2, a);
    const int b2 = std::min((b + avg) / 2, a);
    return qRgba(r2, g2, b2, a);
}

// Scales red and blue down before comparing them with green, and changes only the red channel. An
// opaque (200, 60, 40) gives r1 = 102 and b1 = 7; 102 passes both tests, so red becomes int(67 /
// 1.0266666) = 65.
inline QRgb redEyeB(QRgb p)
{
    const int a = qAlpha(p);
    const int g = qGreen(p);
    const int b = qBlue(p);
    const int r1 = int(qRed(p) * 0.5133333);
    const int b1 = int(b * 0.1933333);
    if (r1 < g || r1 < b1)
        return p;
    const int r2 = std::min(int((b1 + g) / 1.0266666), a);
    return qRgba(r2, std::min(g, a), std::min(b, a), a);
}

} // namespace

EditorBrushCloneStamp::EditorBrushCloneStamp()
{
    setFlags(HardnessFlag | UndoFlag);
    readSettings();
}

QString EditorBrushCloneStamp::title() const
{
    return tr("brush/clonestamp");
}

QString EditorBrushCloneStamp::iconName() const
{
    return QStringLiteral("editor_clonestamp");
}

QString EditorBrushCloneStamp::typeName() const
{
    return QStringLiteral("CloneStamp");
}

QString EditorBrushCloneStamp::toolIconName() const
{
    return QStringLiteral("editor_tools_clonestamp");
}

void EditorBrushCloneStamp::saveSettings(QVariantMap& map)
{
    map.insert(kStrengthKey, m_strength);
}

void EditorBrushCloneStamp::loadSettings(const QVariantMap& map)
{
    m_strength = storedNumber(map.value(kStrengthKey), 1, 100, kDefaultStrength, true);
    // There is no slider until the options page has been created. With one, its signals are
    // blocked so that loading a value does not come back through onSliderChanged() and get written
    // out again.
    if (m_strengthSlider) {
        const QSignalBlocker blocker(m_strengthSlider);
        m_strengthSlider->setValue(m_strength);
    }
}

int EditorBrushCloneStamp::opacity() const
{
    // The strength takes effect through this value alone; process() copies pixels at full strength
    // and does not look at it.
    return m_strength;
}

bool EditorBrushCloneStamp::opacityAdaptive() const
{
    return true;
}

QWidget* EditorBrushCloneStamp::createOptionsWidget(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    m_strengthSlider = addOptionSlider(column, tr("strength"), 1, 100, m_strength);
    connect(m_strengthSlider, &CoSliderBox::valueChanged, this, &EditorBrushCloneStamp::onSliderChanged);
    return page;
}

void EditorBrushCloneStamp::onSliderChanged(double value)
{
    // Only the page's own slider is obeyed: in a direct call sender() is not that slider, so
    // nothing happens. NaN and infinity are dropped because converting them to int is undefined.
    if (!m_strengthSlider || sender() != m_strengthSlider || !std::isfinite(value))
        return;
    // The box keeps to its range; the bound only guards the stored value.
    m_strength = qBound(1, int(value), 100);
    writeSettings();
    emit parameterChanged();
}

QVariantMap EditorBrushCloneStamp::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(kOffsetKey, m_sourceOffset);
    return map;
}

void EditorBrushCloneStamp::setSourceOffset(const QPoint& offset)
{
    m_sourceOffset = offset;
}

QImage EditorBrushCloneStamp::process(const QImage& source, const QRect& rect, const QVariantMap& parameters, int,
                                      int)
{
    QImage result(rect.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    // A new QImage holds uninitialised pixels, and the drawing below may cover only part of the
    // block or be skipped.
    result.fill(0);
    if (source.isNull())
        return result;
    // A map without the key yields the point (0, 0), which copies each pixel onto itself.
    const QPoint offset = parameters.value(kOffsetKey).toPoint();
    QPainter painter(&result);
    // Source mode takes over the alpha of the copied pixels instead of blending them. With rect at
    // (10, 10) and an offset of (30, -5), copying starts at (40, 5) in the picture.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // drawImage clips the source rectangle to the picture: what lies outside stays transparent.
    painter.drawImage(QRect(QPoint(0, 0), rect.size()), source, rect.translated(offset));
    painter.end();
    return result;
}

EditorBrushSpotRemove::EditorBrushSpotRemove()
{
    setFlags(UndoFlag | ApplyPerStrokeFlag);
    readSettings();
}

QString EditorBrushSpotRemove::title() const
{
    return tr("brush/removemole");
}

QString EditorBrushSpotRemove::iconName() const
{
    return QStringLiteral("editor_moleremove");
}

QString EditorBrushSpotRemove::typeName() const
{
    return QStringLiteral("SpotRemove");
}

QString EditorBrushSpotRemove::toolIconName() const
{
    return QStringLiteral("editor_tools_mole");
}

QImage EditorBrushSpotRemove::process(const QImage& source, const QRect& rect, const QVariantMap&, int, int)
{
    QImage result = premultipliedBlock(source, rect);
    if (result.isNull())
        return result;
    const MaskReader mask(maskImage());
    const int w = result.width();
    const int h = result.height();

    // First pass: count the painted pixels by luminance, and n in total, to find the range of
    // brightness under the stroke.
    int histogram[256] = {};
    int n = 0;
    for (int y = 0; y < h; ++y) {
        // The block starts at rect's corner while the mask covers the picture, so rect's position
        // is added to reach the matching mask byte.
        const uchar* m = mask.row(rect.top() + y);
        if (!m)
            continue;
        const auto* line = reinterpret_cast<const QRgb*>(result.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (mask.at(m, rect.left() + x) != 0) {
                ++histogram[luminance(line[x])];
                ++n;
            }
        }
    }
    // Nothing painted inside this block: the copy goes back unchanged, and the means below are not
    // needed.
    if (n == 0)
        return result;

    int lo = 255;
    for (int i = 0; i < 256; ++i) {
        if (histogram[i] != 0) {
            lo = i;
            break;
        }
    }
    // The level below which about 97 % of the painted pixels lie: the brightest few are ignored.
    const int k = 3 * n / 100;
    int hi = 0;
    int sum = 0;
    // Walks down from the brightest level until more than k pixels have been passed. With n = 200,
    // k is 6 and hi is the level of the seventh brightest pixel; below 34 pixels k is 0 and hi is
    // the brightest level. As k is less than n, the loop stops at lo at the latest.
    for (int i = 255; i >= 0; --i) {
        sum += histogram[i];
        if (sum > k) {
            hi = i;
            break;
        }
    }
    // A single level leaves no darker part to tell from a brighter one.
    if (lo == hi)
        return result;

    // Splits the range in half, then takes the lower half of the bright part as the sample. With
    // lo = 40 and hi = 200 the threshold is 120 and the band runs from 120 up to, but not
    // including, 160.
    const int threshold = (lo + hi) / 2;
    const int bandEnd = (threshold + hi) / 2;
    qint64 sumR = 0;
    qint64 sumG = 0;
    qint64 sumB = 0;
    qint64 count = 0;
    for (int y = 0; y < h; ++y) {
        const uchar* m = mask.row(rect.top() + y);
        if (!m)
            continue;
        const auto* line = reinterpret_cast<const QRgb*>(result.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (mask.at(m, rect.left() + x) == 0)
                continue;
            const int lum = luminance(line[x]);
            if (lum >= threshold && lum < bandEnd) {
                sumR += qRed(line[x]);
                sumG += qGreen(line[x]);
                sumB += qBlue(line[x]);
                ++count;
            }
        }
    }
    // The band can be empty, which would mean a division by zero below. For lo = 40 and hi = 41,
    // threshold and bandEnd are both 40 and no level fits.
    if (count == 0)
        return result;

    const QRgb skin = qRgba(int(sumR / count), int(sumG / count), int(sumB / count), 255);
    for (int y = 0; y < h; ++y) {
        const uchar* m = mask.row(rect.top() + y);
        if (!m)
            continue;
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The pixels averaged above lie at or over the threshold, so the sample itself is not
            // overwritten, only the darker painted pixels.
            if (mask.at(m, rect.left() + x) != 0 && luminance(line[x]) < threshold)
                line[x] = skin;
        }
    }
    return result;
}

EditorBrushRedEye::EditorBrushRedEye()
{
    setFlags(HardnessFlag | UndoFlag | ApplyPerStrokeFlag);
    readSettings();
}

QString EditorBrushRedEye::title() const
{
    return tr("brush/redeye");
}

QString EditorBrushRedEye::iconName() const
{
    return QStringLiteral("editor_redeye");
}

QString EditorBrushRedEye::typeName() const
{
    return QStringLiteral("RedEye");
}

QString EditorBrushRedEye::toolIconName() const
{
    return QStringLiteral("editor_tools_redeye");
}

QWidget* EditorBrushRedEye::createOptionsWidget(QWidget* parent)
{
    // Method B is still being compared with A: only testing mode lets one choose.
    if (!isTestingMode())
        return nullptr;
    auto* page = new QWidget(parent);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(parent);
    auto* a = new QRadioButton(QStringLiteral("A"), page);
    auto* b = new QRadioButton(QStringLiteral("B"), page);
    // The button ids are the values of m_method, so idClicked can be stored as it comes.
    group->addButton(a, 0);
    group->addButton(b, 1);
    (m_method == 0 ? a : b)->setChecked(true);
    row->addWidget(a);
    row->addWidget(b);
    connect(group, &QButtonGroup::idClicked, this, &EditorBrushRedEye::onButtonClicked);
    return page;
}

void EditorBrushRedEye::onButtonClicked(int id)
{
    // A click on the button already checked also reports its id; returning here avoids announcing
    // a change that did not happen.
    if (id == m_method)
        return;
    // The choice is not written to the settings here, unlike the clone stamp's strength.
    m_method = id;
    emit parameterChanged();
}

QVariantMap EditorBrushRedEye::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(kMethodKey, m_method);
    return map;
}

QImage EditorBrushRedEye::process(const QImage& source, const QRect& rect, const QVariantMap& parameters, int, int)
{
    QImage result = premultipliedBlock(source, rect);
    if (result.isNull())
        return result;
    // A missing key reads as 0 and so selects A; any other number selects B.
    const bool methodA = parameters.value(kMethodKey).toInt() == 0;
    const int w = result.width();
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        // Every pixel of the block goes through the method, painted or not, as no mask is
        // consulted here.
        for (int x = 0; x < w; ++x)
            line[x] = methodA ? redEyeA(line[x]) : redEyeB(line[x]);
    }
    return result;
}
