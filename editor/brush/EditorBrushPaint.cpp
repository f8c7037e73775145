/*
 * Paints a fill, either a plain colour or a pattern, texture or gradient, over a rectangle of the
 * source and returns that block. The page's slots keep the fill and its opacity together in
 * m_paintBrush, save it and emit parameterChanged(). parameters() writes the fill as text along
 * with the blend mode. process() works from that map alone, never from the members, so later
 * changes on the page do not affect a block being computed. Both fill paths end in paintPixel(),
 * which expects premultiplied pixels.
 */
#include "editor/brush/EditorBrushPaint.h"

#include "common/pickers/CoBrushButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/BlendModeComboBox.h"
#include "editor/filter/ColorUtil.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kBrushKey = QStringLiteral("brush");
const QString kBlendKey = QStringLiteral("blend");

// CoBrush::fromString reads anything, so a damaged setting would silently become a black or
// invisible fill: accept only a text that names a fill type and has sane numbers.
bool readableBrushText(const QString& text)
{
    bool typed = false;
    const QStringList entries = text.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const QStringList kv = entry.split(QLatin1Char('='));
        if (kv.size() != 2)
            return false;
        const QString key = QUrl::fromPercentEncoding(kv.at(0).toLatin1());
        const QString value = QUrl::fromPercentEncoding(kv.at(1).toLatin1());
        bool ok = true;
        if (key == QLatin1String("type")) {
            typed = value == QLatin1String("color") || value == QLatin1String("pattern")
                || value == QLatin1String("texture") || value == QLatin1String("gradient")
                || value == QLatin1String("transparent");
            if (!typed)
                return false;
        } else if (key == QLatin1String("opacity")) {
            const int opacity = value.toInt(&ok);
            if (!ok || opacity < 0 || opacity > 255)
                return false;
        } else if (key == QLatin1String("color")) {
            // Only the conversion's success matters here: the colour must be a decimal number that
            // fits 32 bits without a sign.
            value.toUInt(&ok);
            if (!ok)
                return false;
        }
    }
    return typed;
}

inline int capped(int channel, int alpha)
{
    return channel > alpha ? alpha : channel;
}

// Each colour channel capped at the alpha, so the result stays valid premultiplied data.
inline QRgb cappedPixel(QRgb p)
{
    const int a = qAlpha(p);
    return qRgba(capped(qRed(p), a), capped(qGreen(p), a), capped(qBlue(p), a), a);
}

// X over S in integers: floor(S * (255 - Xa) / 255) + X per channel.
inline QRgb over(QRgb x, QRgb s)
{
    const int k = 255 - qAlpha(x);
    const int a = qAlpha(s) * k / 255 + qAlpha(x);
    const int r = qRed(s) * k / 255 + qRed(x);
    const int g = qGreen(s) * k / 255 + qGreen(x);
    const int b = qBlue(s) * k / 255 + qBlue(x);
    return cappedPixel(qRgba(capped(r, 255), capped(g, 255), capped(b, 255), capped(a, 255)));
}

// Mode 0 is plain painting; other modes go through ColorUtil and are capped, so the result fits
// the premultiplied format.
inline QRgb paintPixel(QRgb source, QRgb fill, int mode)
{
    if (mode != 0)
        return cappedPixel(ColorUtil::blendPixel(source, fill, mode, 100));
    // A shortcut with the same result as over(): with an opaque fill k is 0 and nothing of the
    // source remains.
    if (qAlpha(fill) == 255)
        return fill;
    return over(fill, source);
}

} // namespace

EditorBrushPaint::EditorBrushPaint()
    : m_paintBrush(defaultBrush())
{
    setFlags(HardnessFlag | ModeFlag | UndoFlag | ShapeFlag);
    // m_paintBrush already holds the default fill, which stays in place unless a stored one
    // replaces it.
    readSettings();
}

CoBrush EditorBrushPaint::defaultBrush()
{
    // Through the text form, as a stored fill is: parsing fills in the gradient's defaults.
    return CoBrush(CoBrush(QColor(255, 255, 255, 255), QString(), 255).toString());
}

QString EditorBrushPaint::title() const
{
    return tr("brush/paint");
}

QString EditorBrushPaint::iconName() const
{
    return QStringLiteral("editor_paintbrush");
}

QString EditorBrushPaint::typeName() const
{
    return QStringLiteral("Paint");
}

QString EditorBrushPaint::toolIconName() const
{
    return QStringLiteral("editor_tools_paint");
}

void EditorBrushPaint::saveFill(QVariantMap& map, const CoBrush& fill)
{
    map.insert(kBrushKey, fill.toString());
}

// Starts from the default fill and overwrites it only with text that passes the check. A missing
// key gives empty text, so a first start ends with opaque white.
CoBrush EditorBrushPaint::loadFill(const QVariantMap& map)
{
    CoBrush fill = defaultBrush();
    const QString text = map.value(kBrushKey).toString();
    if (readableBrushText(text))
        fill.fromString(text);
    return fill;
}

// Stores the fill with its opacity but not the blend mode, which lasts only as long as the page's
// session.
void EditorBrushPaint::saveSettings(QVariantMap& map)
{
    saveFill(map, m_paintBrush);
}

void EditorBrushPaint::loadSettings(const QVariantMap& map)
{
    m_paintBrush = loadFill(map);
}

// The size is fixed whatever the image measures. Since a picture may be painted in several blocks,
// process() must give pixels that do not depend on where a block begins.
QSize EditorBrushPaint::blockSize(const QSize&) const
{
    return QSize(512, 512);
}

QWidget* EditorBrushPaint::createOptionsWidget(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    column->addLayout(grid);

    auto* colorLabel = new QLabel(tr("color/color"), page);
    grid->addWidget(colorLabel, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto* brushButton = new CoBrushButton(page);
    // The page's own slider owns the opacity.
    brushButton->setOpacityEnabled(false, 2);
    // The button shows the fill fully opaque, on a copy; the real opacity stays in m_paintBrush
    // and is put back in onBrushChanged().
    CoBrush shown = m_paintBrush;
    shown.setOpacity(255);
    brushButton->setBrush(shown);
    grid->addWidget(brushButton, 0, 1, Qt::AlignVCenter);
    connect(brushButton, &CoBrushButton::brushChanged, this, &EditorBrushPaint::onBrushChanged);

    auto* blendLabel = new QLabel(tr("blendmode/blendmode.short"), page);
    grid->addWidget(blendLabel, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // The blend mode is a per-session choice: a new page starts from plain painting.
    m_blend = 0;
    auto* blendBox = new BlendModeComboBox(page);
    blendBox->setBlendMode(0);
    // The list opens at full length, without scrolling.
    blendBox->setMaxVisibleItems(blendBox->count());
    WheelEventEater::instance()->attachComboBox(blendBox);
    grid->addWidget(blendBox, 1, 1);
    connect(blendBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EditorBrushPaint::onBlendChanged);

    auto* opacityBox = addOptionSlider(column, tr("opacity"), 0, 100, m_paintBrush.opacity() * 100 / 255);
    connect(opacityBox, &CoSliderBox::valueChanged, this, &EditorBrushPaint::onSliderValueChanged);
    return page;
}

// The button's own opacity is replaced by the current one before comparing, so only a change of
// the fill itself counts. An unchanged fill is neither saved nor announced.
void EditorBrushPaint::onBrushChanged(CoBrush brush)
{
    brush.setOpacity(m_paintBrush.opacity());
    if (brush == m_paintBrush)
        return;
    m_paintBrush = brush;
    writeSettings();
    emit parameterChanged();
}

void EditorBrushPaint::onSliderValueChanged(double value)
{
    if (!std::isfinite(value))
        return;
    // Scales percent to 0..255 and rounds halves up: 50 gives 127.5 + 0.5 = 128, and 100 gives
    // 255.
    const int opacity = qBound(0, int(std::floor(value * 255.0 / 100.0 + 0.5)), 255);
    CoBrush brush = m_paintBrush;
    brush.setOpacity(opacity);
    if (brush == m_paintBrush)
        return;
    m_paintBrush = brush;
    writeSettings();
    emit parameterChanged();
}

void EditorBrushPaint::onBlendChanged(int index)
{
    // The row in the list is not the mode's id; ColorUtil translates it, and paintPixel() later
    // receives the id.
    const int id = ColorUtil::blendModeAt(index);
    if (id == m_blend)
        return;
    m_blend = id;
    writeSettings();
    emit parameterChanged();
}

QVariantMap EditorBrushPaint::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(kBrushKey, m_paintBrush.toString());
    map.insert(kBlendKey, m_blend);
    return map;
}

// Returns an image of rect's size whose pixel (0,0) corresponds to rect.topLeft() in the source.
// An empty rectangle, or one too large to allocate, gives a null image.
QImage EditorBrushPaint::process(const QImage& source, const QRect& rect, const QVariantMap& parameters, int, int)
{
    QImage result(rect.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    CoBrush fill;
    fill.fromString(parameters.value(kBrushKey).toString());
    // A map without a blend entry gives 0, which is plain painting.
    const int mode = parameters.value(kBlendKey).toInt();
    const int opacity = qBound(0, fill.opacity(), 255);
    // Pixels of rect outside the source read as transparent.
    QImage under = source.copy(rect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A null source leaves under without pixels. The row loops below index it like result, so both
    // must have the same size; a transparent image takes its place.
    if (under.size() != result.size()) {
        under = QImage(result.size(), QImage::Format_ARGB32_Premultiplied);
        under.fill(0);
    }

    const int w = result.width();
    if (fill.type() != CoBrush::Color) {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Source mode overwrites the new image's uninitialised memory. White at the fill's opacity
        // then serves as a mask: SourceIn multiplies the brush by the alpha already there, so an
        // opaque pattern pixel at opacity 128 ends with alpha 128.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(result.rect(), QColor(255, 255, 255, opacity));
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // Built for the size of the whole source, not of the block, so a gradient or texture has
        // the same scale in each block.
        QBrush brush = fill.toQBrush(QSizeF(source.size()));
        // Anchored to the image centre, so neighbouring blocks continue the same pattern.
        brush.setTransform(brush.transform()
                           * QTransform::fromTranslate(source.width() * 0.5 - rect.left(),
                                                       source.height() * 0.5 - rect.top()));
        painter.fillRect(result.rect(), brush);
        // Painting has to end before the rows are read and rewritten directly.
        painter.end();
        for (int y = 0; y < result.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
            const auto* src = reinterpret_cast<const QRgb*>(under.constScanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] = paintPixel(src[x], line[x], mode);
        }
        return result;
    }

    QColor color = fill.color();
    // The map's opacity replaces the colour's own alpha. One premultiplied value then serves the
    // whole block: white at 128 becomes (128,128,128,128).
    color.setAlpha(opacity);
    const QRgb c = qPremultiply(color.rgba());
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        const auto* src = reinterpret_cast<const QRgb*>(under.constScanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = paintPixel(src[x], c, mode);
    }
    return result;
}
