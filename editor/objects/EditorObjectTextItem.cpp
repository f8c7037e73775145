/*
 * Turns text into vector outlines at a fixed pixel size and fits them to the item's rectangle for
 * painting, hit shapes and shadows. Changes of text, font, spacing or distortion go through
 * relayout: layoutText builds the outlines and their natural size, computeTextSize scales that to
 * the font size, and the rectangle is then adjusted. The other way round, a changed rectangle
 * reaches onRectChanged, which derives the font size from its height. Outline width, background
 * margins and effect lengths depend on that font size. paintContent draws letters, outline and
 * effects; paintAfter adds the background, relying on what is already painted.
 */
#include "editor/objects/EditorObjectTextItem.h"

#include "common/math/Geometry.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"
#include "editor/filter/ImageUtil.h"
#include "editor/render/EmbossLighting.h"
#include "editor/render/LongShadowExtrusion.h"
#include "editor/objects/ObjectMapValues.h"
#include "editor/objects/PathOutline.h"
#include "image/Exif.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The outline is laid out at this pixel size and scaled into the box when painted.
constexpr double kReferencePixelSize = 100.0;

// Used by loadProperties for a map that holds neither a whole font nor a family name.
const QString kDefaultFamily = QStringLiteral("Impact");

CoBrush whiteBrush()
{
    return CoBrush(QColor(255, 255, 255), QString(), 255);
}

int clampSpacing(int value)
{
    return std::clamp(value, int(EditorObjectTextItem::MinSpacing), int(EditorObjectTextItem::MaxSpacing));
}

// Spacing from a map is held to the setters' range.
int readSpacing(const QVariantMap& map, const QString& key)
{
    return clampSpacing(ObjectMapValues::toInt(map, key, 0));
}

} // namespace

EditorObjectTextItem::EditorObjectTextItem(QGraphicsItem* parent)
    : EditorObjectItem(parent)
    , m_textBrush(whiteBrush())
{
    setKind(1);
    setOffScreenBufferEnabled(true);
    // Single-shot and restarted by enterFastMode, so fast mode is left 500 ms after the last edit
    // and not in the middle of typing.
    m_fastModeTimer.setSingleShot(true);
    m_fastModeTimer.setInterval(500);
    connect(&m_fastModeTimer, &QTimer::timeout, this, &EditorObjectTextItem::onTimeout);
    // The lines have to exist before relayout measures them; with this order a new item has valid
    // outlines and sizes even before text is set or loaded.
    expandLines();
    updateTitleText();
    relayout(false, false, 1.0);
}

EditorObjectTextItem::HAlign EditorObjectTextItem::horizontalAlignment() const
{
    // The centre flag is tested first and is also the fallback, so a value without a horizontal
    // flag, such as a purely vertical one, counts as centred.
    if (m_alignment & Qt::AlignHCenter)
        return Centre;
    if (m_alignment & Qt::AlignLeft)
        return Left;
    if (m_alignment & Qt::AlignRight)
        return Right;
    return Centre;
}

QStringList EditorObjectTextItem::expandTags(const QString& text) const
{
    return expandNameTemplateLines(text, m_tagValues);
}

void EditorObjectTextItem::expandLines()
{
    m_lines = expandTags(m_text);
    // layoutText relies on at least one line: without it the natural width would be computed from
    // the starting values of the minimum searches.
    if (m_lines.isEmpty())
        m_lines.append(QString());
}

// Works on the typed text, not on the expanded lines, so tags appear in the title as written. "  a
// \n b" becomes "a b". The signal is sent only if the result differs.
void EditorObjectTextItem::updateTitleText()
{
    // White-space runs become one space; a run at the very start is dropped.
    QString title;
    bool inSpace = false;
    for (const QChar c : qAsConst(m_text)) {
        if (title.size() >= TitleLength)
            break;
        if (c.isSpace()) {
            if (!inSpace && !title.isEmpty())
                title += QLatin1Char(' ');
            inSpace = true;
            continue;
        }
        inSpace = false;
        title += c;
    }
    if (title != m_titleText) {
        m_titleText = title;
        emit titleTextChanged();
    }
}

void EditorObjectTextItem::setText(const QString& text)
{
    m_text = text;
    expandLines();
    updateTitleText();
    // A warped box keeps its size: the warp fits the text into it.
    relayout(!distortion().isWarpActive(), false, 1.0);
    enterFastMode();
    update();
}

// Unlike setText this passes no keepScale: with the aspect lock off the box stays as it is and the
// new text is stretched into it.
void EditorObjectTextItem::setTagValues(const NameTemplateTagMap& values)
{
    m_tagValues = values;
    expandLines();
    updateTitleText();
    relayout(false, false, 1.0);
    enterFastMode();
    update();
}

void EditorObjectTextItem::setFontFamily(const QString& family)
{
    m_fontFamily = family;
    relayout(false, false, 1.0);
    update();
}

// The flag is a reference to one of the font members, so the layout that follows already sees the
// new value.
void EditorObjectTextItem::setFontFlag(bool& flag, bool on)
{
    if (on == flag)
        return;
    flag = on;
    relayout(false, false, 1.0);
    update();
}

void EditorObjectTextItem::setBold(bool bold)
{
    setFontFlag(m_bold, bold);
}

void EditorObjectTextItem::setItalic(bool italic)
{
    setFontFlag(m_italic, italic);
}

void EditorObjectTextItem::setUnderline(bool underline)
{
    setFontFlag(m_underline, underline);
}

void EditorObjectTextItem::setStrikeThrough(bool strikeThrough)
{
    setFontFlag(m_strikeThrough, strikeThrough);
}

void EditorObjectTextItem::setLetterSpacing(int spacing)
{
    // Clamped before the layout: the setter and the loader share the same range, so a saved
    // spacing reads back unchanged.
    m_letterSpacing = clampSpacing(spacing);
    relayout(true, false, 1.0);
    enterFastMode();
    update();
}

void EditorObjectTextItem::setLineSpacing(int spacing)
{
    m_lineSpacing = clampSpacing(spacing);
    relayout(true, false, 1.0);
    enterFastMode();
    update();
}

void EditorObjectTextItem::setAlignment(int alignment)
{
    m_alignment = alignment;
    relayout(false, false, 1.0);
    update();
}

void EditorObjectTextItem::setFontSize(double size)
{
    // A size that is no number would spread into the box and every style length.
    if (!std::isfinite(size))
        return;
    size = std::max(1.0, size);
    // From size 20 to 30 the factor is 1.5. relayout uses it to scale an unlocked box; a locked
    // box gets its size from m_fontSize, which is therefore set first.
    const double factor = size / std::max(m_fontSize, 1.0);
    m_fontSize = size;
    relayout(true, false, factor);
    update();
}

void EditorObjectTextItem::setTextBrush(const CoBrush& brush)
{
    m_textBrush = brush;
    // A new brush leaves the outlines and the box as they are, so the shadow picture is the one
    // cache marked here.
    markDirty(ShadowImage);
    update();
}

void EditorObjectTextItem::setKeepAspectRatio(bool keep)
{
    if (keep == m_keepAspectRatio)
        return;
    m_keepAspectRatio = keep;
    // Switching the lock on brings the box to the text's proportions at once; under distortion
    // this is put off until distortion ends.
    if (keep && !isDistortionEnabled())
        relayout(false, false, 1.0);
    update();
}

void EditorObjectTextItem::setTransparentText(bool transparent)
{
    m_transparentText = transparent;
}

void EditorObjectTextItem::enterFastMode()
{
    m_fastModeTimer.start();
    emit requestEnterFastMode();
}

void EditorObjectTextItem::onTimeout()
{
    emit requestLeaveFastMode();
}

// The font size is not used here: outlines are built at the reference pixel size and scaled later.
// Underline and strike-through are left off the font because layoutText draws them as rectangles
// of its own.
QFont EditorObjectTextItem::layoutFont() const
{
    QFont font(m_fontFamily);
    // 75 and 50 are QFont's Bold and Normal on its scale of 0 to 99.
    font.setWeight(m_bold ? 75 : 50);
    font.setItalic(m_italic);
    font.setPixelSize(int(kReferencePixelSize));
    // Percentage spacing is relative to the normal advance: a setting of 0 gives 100 and changes
    // nothing, 20 gives 120.
    font.setLetterSpacing(QFont::PercentageSpacing, 100 + m_letterSpacing);
    return font;
}

// Measures the lines in a first pass and places them in a second, because the horizontal position
// of a line depends on the widest extent and the smallest bearings of the whole text.
void EditorObjectTextItem::layoutText()
{
    const QFont font = layoutFont();
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.ascent() + metrics.descent();
    const double ascent = metrics.ascent();
    // Distance between baselines: with a line height of 120 a spacing of -25 gives 90, and a
    // spacing of -100 puts the lines on top of each other.
    const double advance = lineHeight + lineHeight * m_lineSpacing / 100.0;
    m_lineHeight = lineHeight;
    const HAlign align = horizontalAlignment();

    struct Line {
        QPainterPath glyphs;
        QPainterPath decoration;
        double extent = 0.0;
        double leftBearing = 0.0;
    };
    QVector<Line> laid;
    laid.reserve(m_lines.size());
    // Starts with the first line's ascent; the loop adds an advance for lines that have a
    // successor and the ink below the baseline for the last one.
    double height = ascent;
    double above = 0.0;
    double minLeft = std::numeric_limits<double>::max();
    double minRight = std::numeric_limits<double>::max();
    double maxExtent = 0.0;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString& text = m_lines.at(i);
        const bool blank = text.trimmed().isEmpty();
        // A blank line is measured as the letter "A", so it still has a height.
        const QString measured = blank ? QStringLiteral("A") : text;
        QPainterPath measurePath;
        measurePath.addText(0, 0, font, measured);
        const double width = metrics.horizontalAdvance(measured);
        Line line;
        QRectF ink = measurePath.boundingRect();
        if (!blank) {
            // A blank line gets no outlines: the "A" serves for measuring and is not drawn.
            line.glyphs = measurePath;
            if (m_underline)
                line.decoration.addRect(QRectF(0, metrics.underlinePos() + 0.5, width, metrics.lineWidth()));
            if (m_strikeThrough)
                line.decoration.addRect(QRectF(0, -metrics.strikeOutPos(), width, metrics.lineWidth()));
            // The decoration can reach beyond the ink of the letters, so it counts towards the
            // line's extent and bearings.
            if (!line.decoration.isEmpty())
                ink = ink.united(line.decoration.boundingRect());
        }
        // The gap between the last ink and the end of the advance. It is negative if a glyph, such
        // as a slanted one, leans out past its advance.
        const double rightBearing = width - ink.right();
        line.leftBearing = ink.left();
        line.extent = ink.width();
        // Left-aligned lines are measured from the pen origin and right-aligned ones to the end of
        // the advance, so their bearings count; centred lines use the ink alone.
        if (align == Left)
            line.extent += line.leftBearing;
        else if (align == Right)
            line.extent += rightBearing;
        // Moves the top of the text to the first line's ink: with an ascent of 100 and ink up to
        // 72 above the baseline this is -28, which puts the first baseline at 72.
        if (i == 0)
            above = -ink.top() - ascent;
        // With an ascent of 100, above at -28, an advance of 120 and ink 20 below the last
        // baseline, two lines give 100 + 120 + 20 - 28 = 212, from ink top to ink bottom.
        height += i + 1 < m_lines.size() ? advance : ink.bottom();
        minLeft = std::min(minLeft, line.leftBearing);
        minRight = std::min(minRight, rightBearing);
        maxExtent = std::max(maxExtent, line.extent);
        laid.append(line);
    }
    // Taking off the smallest bearing makes the natural width end where the ink does, without an
    // empty strip at the aligned side.
    double width = maxExtent;
    if (align == Left)
        width -= minLeft;
    else if (align == Right)
        width -= minRight;
    m_naturalSize = QSizeF(width, height + above);

    QPainterPath glyphs;
    // With winding fill, letters that overlap at tight spacing stay solid; odd-even fill would cut
    // holes where they cross.
    glyphs.setFillRule(Qt::WindingFill);
    QPainterPath decoration;
    decoration.setFillRule(Qt::WindingFill);
    double baseline = ascent + above;
    for (const Line& line : qAsConst(laid)) {
        double x;
        // On the left the line with the smallest left bearing touches 0, on the right the one with
        // the smallest right bearing touches the width; other lines keep their own bearings
        // relative to it. Centred lines have their ink centred.
        if (align == Left)
            x = -minLeft;
        else if (align == Right)
            x = minRight + width - line.extent - line.leftBearing;
        else
            x = (width - line.extent) / 2.0 - line.leftBearing;
        glyphs.addPath(line.glyphs.translated(x, baseline));
        decoration.addPath(line.decoration.translated(x, baseline));
        // Blank lines move the baseline as well, which keeps the empty row between paragraphs.
        baseline += advance;
    }

    const QRectF natural(QPointF(0, 0), m_naturalSize);
    // The warp changes the extent of the outlines. Fitting both paths by their common bounds, not
    // each by its own, keeps the underline in place relative to the letters.
    if (distortion().isWarpActive()) {
        glyphs = distortion().warpPath(glyphs, natural, 100);
        decoration = distortion().warpPath(decoration, natural, 100);
        // Both paths fill the natural rectangle again together.
        const QRectF bounds = glyphs.boundingRect().united(decoration.boundingRect());
        glyphs = EditorObjectDistortion::fitPath(glyphs, bounds, natural);
        decoration = EditorObjectDistortion::fitPath(decoration, bounds, natural);
    }
    // Applied after the warp, so the distortion acts on outlines that fill the natural rectangle
    // again.
    if (isDistorted()) {
        const QTransform transform = distortionTransform(natural);
        glyphs = transform.map(glyphs);
        decoration = transform.map(decoration);
    }
    glyphs.setFillRule(Qt::WindingFill);
    decoration.setFillRule(Qt::WindingFill);
    m_glyphPath = glyphs;
    m_decorationPath = decoration;
    // The effect pictures and shadow paths are made from these outlines, so a new layout makes
    // them stale.
    markDirty(AllCaches);
}

// The font size is the height of one line in the box. With size 40, a line height of 120 and a
// natural size of 600 x 240 the text takes 40 * 240 / 120 = 80 in height and 200 in width.
void EditorObjectTextItem::computeTextSize()
{
    const double naturalHeight = m_naturalSize.height();
    if (m_lineHeight > 0.0 && naturalHeight > 0.0) {
        m_textHeight = m_fontSize * naturalHeight / m_lineHeight;
        m_textWidth = m_naturalSize.width() * m_textHeight / naturalHeight;
        return;
    }
    // Fallback without measurable text: three lines at spacing 50 and size 10 give (3 + 2 * 0.5) *
    // 10 = 40. The width of 0 tells relayout to skip the aspect check.
    const double n = std::max(1, int(m_lines.size()));
    m_textHeight = (n + (n - 1) * m_lineSpacing / 100.0) * m_fontSize;
    m_textWidth = 0.0;
}

// The inverse of the height formula in computeTextSize: a box of height 80 with a line height of
// 120 and a natural height of 240 gives size 40 again. The height is taken as absolute because a
// flipped box has a negative one.
void EditorObjectTextItem::fontSizeFromBox()
{
    const double naturalHeight = m_naturalSize.height();
    if (naturalHeight <= 0.0)
        return;
    const double size = std::abs(rect().height()) * m_lineHeight / naturalHeight;
    // A box of no number keeps the font size it had.
    if (!std::isfinite(size))
        return;
    m_fontSize = size;
    emit textHeightChanged(m_fontSize);
}

// Lays the text out again and adapts the box. With the aspect lock in force the box takes the
// text's size; otherwise it is scaled if keepScale is set. checkAspect lets a box far off the
// text's proportions drop the lock first, and factor is the change of font size.
void EditorObjectTextItem::relayout(bool keepScale, bool checkAspect, double factor)
{
    // Kept before layoutText overwrites it, since the scaling further down needs the ratio of new
    // to old.
    const QSizeF previous = m_naturalSize;
    layoutText();
    computeTextSize();
    const QRectF box = rect();
    // A negative side marks a flipped box; the signs are carried over so that a new layout does
    // not undo the flip.
    const double sx = box.width() < 0 ? -1.0 : 1.0;
    const double sy = box.height() < 0 ? -1.0 : 1.0;
    if (m_keepAspectRatio && !isDistortionEnabled()) {
        if (checkAspect && box.height() != 0.0 && m_textWidth > 0.0 && m_textHeight > 0.0) {
            const double boxRatio = std::abs(box.width() / box.height());
            const double textRatio = m_textWidth / m_textHeight;
            // A box of 250 x 100 around text of ratio 2 deviates by 0.25 and drops the lock; one
            // of 210 x 100 deviates by 0.05 and is snapped to the text.
            if (std::abs(1.0 - boxRatio / textRatio) >= 0.1) {
                // The user's proportions win over the text's.
                m_keepAspectRatio = false;
                return;
            }
        }
        const double w = sx * m_textWidth;
        const double h = sy * m_textHeight;
        double left;
        // The aligned edge stays where it is while the text grows: the left edge for left, the
        // right edge for right. Centred text grows about x = 0, and the height is spread about y =
        // 0 for the three alignments.
        switch (horizontalAlignment()) {
        case Left:
            left = box.left();
            break;
        case Right:
            left = box.right() - w;
            break;
        default:
            left = -w / 2.0;
            break;
        }
        // Measuring the font size from this height gives m_fontSize back, because computeTextSize
        // and fontSizeFromBox are inverse to each other.
        setRectAnchored(QRectF(left, -h / 2.0, w, h));
        return;
    }
    // The box stays and the new outlines are stretched into it when painted.
    if (!keepScale)
        return;
    const bool sameSize = qFuzzyCompare(previous.width(), m_naturalSize.width())
                          && qFuzzyCompare(previous.height(), m_naturalSize.height());
    if (sameSize && factor == 1.0)
        return;
    // Scaling by the natural sizes keeps the stretch of the letters: a second line that takes the
    // natural height from 120 to 240 doubles the box height, and the font size stays. A previous
    // side of 0 has no ratio and counts as 1.
    const double rw = previous.width() > 0.0 ? m_naturalSize.width() / previous.width() : 1.0;
    const double rh = previous.height() > 0.0 ? m_naturalSize.height() / previous.height() : 1.0;
    const double w = box.width() * factor * rw;
    const double h = box.height() * factor * rh;
    setRectAnchored(QRectF(-w / 2.0, -h / 2.0, w, h));
}

void EditorObjectTextItem::onRectChanged(const QRectF& rect)
{
    // A box that only moved keeps the font size (the layer centres a box on its origin when it
    // takes an object), and so do the boxes of a load that read a size: a box that stayed put
    // while the font changed under a transform measures another size than the one saved.
    const double height = std::abs(rect.height());
    // A negative m_measuredHeight counts as no earlier height. The tolerance grows with the box:
    // 2e-7 for a height of 200, enough to absorb rounding when the box is moved.
    const bool moved = m_measuredHeight >= 0.0 && std::abs(height - m_measuredHeight) <= 1e-9 * std::max(1.0, height);
    if (!moved && !(isLoading() && m_keepStoredSize))
        fontSizeFromBox();
    m_measuredHeight = height;
    // Follows the font size, as the text size and the effect lengths are derived from it.
    computeTextSize();
    updateEffectGeometry();
    markDirty(LongShadowCaches);
}

void EditorObjectTextItem::onRotationChanged(int degrees)
{
    Q_UNUSED(degrees)
    // The drop shadow keeps its direction on the canvas.
    if (shadowMode() == DropShadow)
        updateEffectGeometry();
}

void EditorObjectTextItem::onDistortionChanged(bool enabledSwitched)
{
    // Distortion is built into the outlines, so a change needs a new layout and not just a
    // repaint. The aspect is checked only when distortion has just been switched off.
    relayout(false, enabledSwitched && !isDistortionEnabled(), 1.0);
}

void EditorObjectTextItem::outlineChanged(int code)
{
    if (code == 1)
        relayout(false, false, 1.0);
    EditorObjectItem::outlineChanged(code);
}

void EditorObjectTextItem::updateEffectGeometry()
{
    // Lengths refer to the font size, not to the box, so adding lines of text does not make the
    // shadow longer.
    updateEffectGeometryFor(m_fontSize, 0.0);
}

QString EditorObjectTextItem::title() const
{
    return tr("object/text");
}

QImage EditorObjectTextItem::titleImage(const QSize& size) const
{
    QImage image = ResourcePicture::image(themeImagePath(QStringLiteral("batch_thumbnail_text_nor.png")));
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(1);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool EditorObjectTextItem::allowsFreeAspect() const
{
    return !m_keepAspectRatio || isDistortionEnabled();
}

bool EditorObjectTextItem::setRefSize(const QSizeF& size)
{
    const bool changed = EditorObjectItem::setRefSize(size);
    // The canvas reference size sets the scale of pattern brushes, see patternReference, so a
    // change of it shows even though the box stays the same.
    if (changed)
        update();
    return changed;
}

// The proportions come from the last computeTextSize, or from the file while an object is being
// loaded.
void EditorObjectTextItem::setRect(const QRectF& rect, Qt::Alignment fixedSides)
{
    QRectF box = rect;
    if (m_keepAspectRatio && !isDistortionEnabled())
        box = fitAspectRatio(rect, fixedSides, m_textWidth, m_textHeight);
    EditorObjectItem::setRect(box, fixedSides);
}

// A box with a negative side is a flipped one. The mirror runs through the box centre: for a box
// from x = 100 to x = 0 the point 20 goes to 80.
QTransform EditorObjectTextItem::mirroring(const QRectF& box) const
{
    const double mx = box.width() < 0 ? -1.0 : 1.0;
    const double my = box.height() < 0 ? -1.0 : 1.0;
    if (mx > 0 && my > 0)
        return QTransform();
    const QPointF c = box.normalized().center();
    return QTransform::fromTranslate(-c.x(), -c.y()) * QTransform::fromScale(mx, my)
           * QTransform::fromTranslate(c.x(), c.y());
}

// Maps the natural rectangle onto the box, flip included; used for hit shapes and scene bounds.
// The left factor of a QTransform product acts first: centre on the origin, scale, move to the box
// centre, mirror.
QTransform EditorObjectTextItem::placement(const QRectF& box) const
{
    const QRectF n = box.normalized();
    const double naturalWidth = m_naturalSize.width();
    const double naturalHeight = m_naturalSize.height();
    // A collapsed box still gives a finite, non-zero scale.
    const double sy = naturalHeight > 0.0 ? std::max(n.height(), 1.0) / naturalHeight : 1.0;
    double sx = naturalWidth > 0.0 ? std::max(n.width(), 1.0) / naturalWidth : sy;
    // With the lock in force the height decides both scales, so a small mismatch in the width
    // cannot distort the letters.
    if (m_keepAspectRatio && !isDistortionEnabled())
        sx = sy;
    const QTransform place = QTransform::fromTranslate(-naturalWidth / 2.0, -naturalHeight / 2.0)
                             * QTransform::fromScale(sx, sy)
                             * QTransform::fromTranslate(n.center().x(), n.center().y());
    return place * mirroring(box);
}

double EditorObjectTextItem::outlineWidth() const
{
    return hasOutline() ? outline().effectiveWidth(m_fontSize) : 0.0;
}

double EditorObjectTextItem::outlineExtent() const
{
    // The pen is centred on the letter edge, so half its width lies outside.
    return outlineWidth() / 2.0;
}

// Returns top, bottom, left and right in percent of half the font size. Without a background the
// margins are 0, and callers can use the result unchecked.
QVector<double> EditorObjectTextItem::backgroundMargins(const QRectF& rect) const
{
    QVector<double> margins{0.0, 0.0, 0.0, 0.0};
    if (!useBackground())
        return margins;
    margins = {double(marginTop()), double(marginBottom()), double(marginLeft()), double(marginRight())};
    double height = std::abs(rect.height());
    double width = std::abs(rect.width());
    if (isDistorted()) {
        const QTransform t = distortionTransform(rect);
        const QPointF tl = t.map(rect.topLeft()), tr = t.map(rect.topRight());
        const QPointF br = t.map(rect.bottomRight()), bl = t.map(rect.bottomLeft());
        // In a distorted box the smallest distance between a side and the opposite corners is what
        // a negative margin may use up.
        height = std::min(pointLineDistance(bl, br, tl), pointLineDistance(bl, br, tr));
        width = std::min(pointLineDistance(tl, bl, tr), pointLineDistance(tl, bl, br));
    }
    // At font size 40 one percent is 0.2 pixels, so a margin of 50 adds 10 pixels.
    const double pixelsPerPercent = m_fontSize / 200.0;
    if (pixelsPerPercent <= 0.0)
        return margins;
    // A negative margin shrinks the box by at most 0.49 of its size.
    auto limit = [pixelsPerPercent](double& margin, double size) {
        if (margin * pixelsPerPercent < -0.49 * size)
            margin = -0.49 * size / pixelsPerPercent;
    };
    // Two opposite margins at the limit leave 2 % of the size, so the quad does not turn inside
    // out. At 0.2 pixels per percent and a height of 100 the lower limit is -245.
    limit(margins[0], height);
    limit(margins[1], height);
    limit(margins[2], width);
    limit(margins[3], width);
    return margins;
}

QPolygonF EditorObjectTextItem::backgroundPolygon(const QRectF& box, const QVector<double>& margins) const
{
    const QRectF n = box.normalized();
    const QPolygonF quad = expandedQuadPercent(n, margins[0], margins[1], margins[2], margins[3], m_fontSize / 2.0,
                                               outlineWidth() / 2.0);
    // Margins are laid on the normalized box and mirrored afterwards, so after a horizontal flip
    // the left margin lies on the right.
    return mirroring(box).map(quad);
}

// The outlines of the letters themselves, without the pen or the background, in item coordinates.
QPainterPath EditorObjectTextItem::shape(const QSizeF& minimumSize) const
{
    Q_UNUSED(minimumSize)
    QPainterPath path = m_glyphPath;
    if (m_underline || m_strikeThrough)
        path.addPath(m_decorationPath);
    path = placement(rect()).map(path);
    path.setFillRule(Qt::WindingFill);
    return path;
}

QPainterPath EditorObjectTextItem::backgroundShape(const QSizeF& minimumSize) const
{
    Q_UNUSED(minimumSize)
    QPainterPath path;
    if (!useBackground())
        return path;
    path.addPolygon(backgroundPolygon(rect(), backgroundMargins(rect().normalized())));
    path.closeSubpath();
    return path;
}

// Tests the quad of the background and not the letters, so a click between two letters hits the
// text. With the background off the margins are 0 and the quad still covers the box.
bool EditorObjectTextItem::contains(const QPointF& point, const QSizeF& minimumSize) const
{
    Q_UNUSED(minimumSize)
    return backgroundPolygon(rect(), backgroundMargins(rect().normalized())).containsPoint(point, Qt::WindingFill);
}

QRectF EditorObjectTextItem::contentBounds(const QRectF& box, int mode) const
{
    QRectF bounds;
    // Bit 2 asks for the area with the background margins, bit 1 for room for the outline. Without
    // bit 2 the distorted box alone counts.
    if (mode & 2) {
        const QVector<double> m = backgroundMargins(box);
        bounds = expandedQuadUniform(box, m[0], m[1], m[2], m[3], m_fontSize / 2.0, outlineWidth() / 2.0)
                     .boundingRect();
    } else {
        QPolygonF quad(box);
        if (isDistorted())
            quad = distortionTransform(box).map(quad);
        bounds = quad.boundingRect();
    }
    // Symmetric about the box centre: effects are drawn about it.
    const QPointF c = box.center();
    // The larger distance is used on both sides: with the centre at 50 and bounds from -10 to 100,
    // dx is 60 and the result runs from -10 to 110.
    const double dx = std::max(c.x() - bounds.left(), bounds.right() - c.x());
    const double dy = std::max(c.y() - bounds.top(), bounds.bottom() - c.y());
    bounds = QRectF(c.x() - dx, c.y() - dy, 2 * dx, 2 * dy);
    if ((mode & 1) && hasOutline()) {
        const double w = outlineWidth();
        bounds.adjust(-w, -w, w, w);
    }
    return bounds;
}

// Measured on the mapped outlines, so the result can be tighter than the mapped box.
QRectF EditorObjectTextItem::sceneBoundsOf(const QRectF& box) const
{
    const QTransform place = placement(box);
    QRectF bounds = mapToScene(place.map(m_glyphPath)).boundingRect();
    if (m_underline || m_strikeThrough)
        bounds = bounds.united(mapToScene(place.map(m_decorationPath)).boundingRect());
    if (hasOutline()) {
        const double half = outlineWidth() / 2.0;
        // Added before the background is united, because backgroundPolygon already allows for the
        // outline.
        bounds.adjust(-half, -half, half, half);
    }
    if (useBackground())
        bounds = bounds.united(mapToScene(backgroundPolygon(box, backgroundMargins(box.normalized()))).boundingRect());
    return bounds;
}

void EditorObjectTextItem::flip(bool horizontal)
{
    const QRectF b = rect();
    // Swapping two opposite edges makes the side negative, which is how a flip is stored; a second
    // flip swaps them back.
    const QRectF flipped = horizontal ? QRectF(QPointF(b.right(), b.top()), QPointF(b.left(), b.bottom()))
                                      : QRectF(QPointF(b.left(), b.bottom()), QPointF(b.right(), b.top()));
    setRect(flipped, Qt::Alignment(m_alignment));
    markDirty(LongShadowCaches);
    update();
}

void EditorObjectTextItem::resetFlip()
{
    // Normalizing makes both sides positive again and so removes a horizontal and a vertical flip
    // together.
    setRect(rect().normalized(), Qt::Alignment(m_alignment));
    markDirty(LongShadowCaches);
    update();
}

void EditorObjectTextItem::saveProperties(QVariantMap& map, int mode) const
{
    map.insert(QStringLiteral("text"), m_text);
    map.insert(QStringLiteral("fontFamily"), m_fontFamily);
    map.insert(QStringLiteral("bold"), m_bold);
    map.insert(QStringLiteral("italic"), m_italic);
    map.insert(QStringLiteral("underline"), m_underline);
    map.insert(QStringLiteral("strikeThrough"), m_strikeThrough);
    map.insert(QStringLiteral("letterSpacing"), m_letterSpacing);
    map.insert(QStringLiteral("lineSpacing"), m_lineSpacing);
    const HAlign align = horizontalAlignment();
    // The alignment is written as a word derived from the same test as the layout, so flags
    // without a horizontal part are saved as "center".
    map.insert(QStringLiteral("alignment"), align == Centre  ? QStringLiteral("center")
                                            : align == Right ? QStringLiteral("right")
                                                             : QStringLiteral("left"));
    map.insert(QStringLiteral("textBrush"), m_textBrush.toString());
    saveVariables(map);
    map.insert(QStringLiteral("keepAspectRatio"), m_keepAspectRatio);
    map.insert(QStringLiteral("transparentText"), m_transparentText);
    map.insert(QStringLiteral("textWidth"), m_textWidth);
    map.insert(QStringLiteral("textHeight"), m_textHeight);
    // Stored besides the box because the two need not agree; loadProperties then takes the size as
    // it is instead of measuring it.
    map.insert(QStringLiteral("fontSize"), m_fontSize);
    if (mode == 1) {
        // A remembered style carries no text, spacing, aspect lock or background switch.
        for (const char* key : {"text", "letterSpacing", "lineSpacing", "keepAspectRatio", "useBackground"})
            map.remove(QLatin1String(key));
    }
}

void EditorObjectTextItem::loadProperties(const QVariantMap& map, int mode)
{
    Q_UNUSED(mode)
    m_text = map.value(QStringLiteral("text")).toString();

    if (map.contains(QStringLiteral("font"))) {
        // Older files keep the whole font.
        const QFont font = qvariant_cast<QFont>(map.value(QStringLiteral("font")));
        m_fontFamily = font.family();
        // Medium is 57 and DemiBold 63 on QFont's scale, so bold begins above medium.
        m_bold = font.weight() > 57;
        m_italic = font.style() != QFont::StyleNormal;
        m_underline = font.underline();
        m_strikeThrough = false;
    } else {
        m_fontFamily = map.value(QStringLiteral("fontFamily"), kDefaultFamily).toString();
        m_bold = map.value(QStringLiteral("bold"), false).toBool();
        m_italic = map.value(QStringLiteral("italic"), false).toBool();
        m_underline = map.value(QStringLiteral("underline"), false).toBool();
        m_strikeThrough = map.value(QStringLiteral("strikeThrough"), false).toBool();
    }

    // Spacing from a file is held to the setters' range: a line spacing far below -100 would
    // give the text a negative height and the font size derived from it no bound.
    m_letterSpacing = readSpacing(map, QStringLiteral("letterSpacing"));
    m_lineSpacing = readSpacing(map, QStringLiteral("lineSpacing"));

    const QString alignment = map.value(QStringLiteral("alignment")).toString();
    // A missing or unknown word means left, unlike horizontalAlignment, whose fallback is centre.
    m_alignment = alignment == QLatin1String("center")  ? int(Qt::AlignHCenter)
                  : alignment == QLatin1String("right") ? int(Qt::AlignRight)
                                                        : int(Qt::AlignLeft);

    if (map.contains(QStringLiteral("textColor"))) {
        QColor color = ObjectMapValues::toColor(map, QStringLiteral("textColor"), QColor(255, 255, 255));
        // A plain text colour is made opaque; transparency is the matter of the brush form read in
        // the other branch.
        color.setAlpha(255);
        m_textBrush = CoBrush(color, QString(), 255);
    } else {
        m_textBrush = CoBrush(map.value(QStringLiteral("textBrush"), whiteBrush().toString()).toString());
    }

    CoGradientData gradient;
    // The separate keys win over a single "textGradient" value, which may be text or a variant.
    if (map.contains(QStringLiteral("textGradientColor0"))) {
        gradient.setType(0);
        gradient.setDuoColor0(ObjectMapValues::toColor(map, QStringLiteral("textGradientColor0"), QColor(255, 0, 102)));
        gradient.setDuoColor1(ObjectMapValues::toColor(map, QStringLiteral("textGradientColor1"), QColor(255, 153, 0)));
        gradient.setEnabled(map.value(QStringLiteral("textGradientEnabled"), false).toBool());
        gradient.setAngle(ObjectMapValues::toInt(map, QStringLiteral("textGradientAngle"), 0));
        gradient.setDuoCurve(map.value(QStringLiteral("textGradientCurve")).toString());
    } else if (map.contains(QStringLiteral("textGradient"))) {
        const QVariant value = map.value(QStringLiteral("textGradient"));
        if (value.type() == QVariant::String)
            gradient.fromString(value.toString());
        else
            gradient.fromVariant(value);
    }
    // An enabled gradient turns the brush read above into a gradient brush; a disabled one leaves
    // that brush untouched.
    if (gradient.isEnabled()) {
        m_textBrush.setType(CoBrush::Gradient);
        m_textBrush.setGradient(gradient);
    }

    loadVariables(map);

    m_keepAspectRatio = map.value(QStringLiteral("keepAspectRatio"), true).toBool();
    m_transparentText = map.value(QStringLiteral("transparentText"), false).toBool();

    // The layouts below work on the expanded lines, so these must follow the text just read.
    expandLines();
    updateTitleText();

    // Until computeTextSize runs again, these values give setRect its proportions.
    m_textWidth = ObjectMapValues::toReal(map, QStringLiteral("textWidth"), 0.0);
    m_textHeight = ObjectMapValues::toReal(map, QStringLiteral("textHeight"), 0.0);

    // A stored size that is no number counts as absent: the box gives it.
    m_keepStoredSize = false;
    // NaN as the default makes a missing key and a stored value that is no number look the same to
    // the finite test.
    const double storedSize = ObjectMapValues::toReal(map, QStringLiteral("fontSize"), std::numeric_limits<double>::quiet_NaN());
    if (std::isfinite(storedSize)) {
        // layoutText is called directly and not by way of relayout, so the outlines are renewed
        // without touching the box from the file.
        layoutText();
        m_fontSize = std::max(1.0, storedSize);
        // The box read with it is not measured again: a box that stayed put while the font
        // changed under a transform holds another size, and the file's size is the one saved.
        m_keepStoredSize = true;
        updateEffectGeometry();
        return;
    }
    // Without tags the lines are the ones the box was made for, so its height gives the font size
    // directly.
    if (!containsNameTemplateTag(m_text)) {
        layoutText();
        fontSizeFromBox();
        updateEffectGeometry();
        return;
    }
    // Older files without a font size: measure the stored box on the placeholder text.
    const NameTemplateTagMap keptValues = m_tagValues;
    const QStringList keptLines = m_lines;
    // The placeholder values stand in just long enough to derive the size from the box; m_lines is
    // rebuilt from them and put back afterwards.
    m_tagValues = nameTemplateTagValues(IMG::Exif(), QStringLiteral("ROOT/ABSOLUTE-PATH"),
                                        QStringLiteral("FILENAME"), QDateTime());
    expandLines();
    layoutText();
    fontSizeFromBox();
    m_tagValues = keptValues;
    m_lines = keptLines;
    // The second layout brings back the outlines of the real lines; the font size found with the
    // placeholders stays.
    layoutText();
    updateEffectGeometry();
}

EditorObjectTextItem* EditorObjectTextItem::clone() const
{
    auto* copy = new EditorObjectTextItem;
    // Set before loading, because loadProperties expands the lines with these values.
    copy->m_tagValues = m_tagValues;
    copy->loadBaseProperties(saveBaseProperties(0), 0);
    return copy;
}

// Painting

QSizeF EditorObjectTextItem::stretchScale(const QRectF& box) const
{
    const QRectF n = box.normalized();
    // Empty text has no width; dividing by 1 keeps the scale finite. The box side is likewise
    // raised to at least 1, so the scale is not 0 and can be inverted.
    const double w = m_naturalSize.width() > 0.0 ? m_naturalSize.width() : 1.0;
    const double h = m_naturalSize.height() > 0.0 ? m_naturalSize.height() : 1.0;
    return QSizeF(std::max(n.width(), 1.0) / w, std::max(n.height(), 1.0) / h);
}

QSizeF EditorObjectTextItem::outlineScale(const QRectF& box) const
{
    const QSizeF s = stretchScale(box);
    // The same rule as in placement: with the lock in force the height decides both scales.
    if (m_keepAspectRatio && !isDistortionEnabled())
        return QSizeF(s.height(), s.height());
    return s;
}

// Like placement but with a given scale and without the mirror; the painting code works in the
// normalized box.
QTransform EditorObjectTextItem::placeWith(const QRectF& box, const QSizeF& scale) const
{
    const QPointF c = box.normalized().center();
    return QTransform::fromTranslate(-m_naturalSize.width() / 2.0, -m_naturalSize.height() / 2.0)
           * QTransform::fromScale(scale.width(), scale.height()) * QTransform::fromTranslate(c.x(), c.y());
}

// The decoration is kept apart from the glyphs and joined here only if a flag asks for it.
QPainterPath EditorObjectTextItem::letters() const
{
    QPainterPath path = m_glyphPath;
    if (m_underline || m_strikeThrough)
        path.addPath(m_decorationPath);
    path.setFillRule(Qt::WindingFill);
    return path;
}

QSizeF EditorObjectTextItem::patternReference(const QSizeF& box) const
{
    // An object not yet placed on a canvas has no reference size: its box stands in.
    const QSizeF reference = refSize();
    return reference.width() > 0.0 && reference.height() > 0.0 ? reference : box;
}

QBrush EditorObjectTextItem::boxBrush(const CoBrush& brush, const QSizeF& size, const QRectF& box,
                                      const QColor* silhouette) const
{
    CoBrush b = brush;
    // Patterns are sized by the canvas, so squeezing the box never rescales them; textures and
    // gradients cover the box.
    const QSizeF reference = patternReference(size);
    // With a silhouette colour the brush is made in its one-colour form, as the shadows need it;
    // otherwise with its own colours.
    QBrush q = silhouette ? b.toQBrush(*silhouette, reference, size) : b.toQBrush(reference, size);
    if (!silhouette && b.type() != CoBrush::Transparent && b.opacity() < 255) {
        // Opacity multiplies the colour's own alpha: 200 with an opacity of 128 gives 100.
        QColor c = q.color();
        c.setAlpha(c.alpha() * b.opacity() / 255);
        if (q.style() == Qt::SolidPattern)
            q.setColor(c);
    }
    const QPointF c = box.normalized().center();
    // The translation goes on the right of the product and so acts last, after the brush's own
    // scaling or rotation.
    q.setTransform(q.transform() * QTransform::fromTranslate(c.x(), c.y()));
    return q;
}

// The placement of an effect image of size at 1/divisor: the outlines stretched by scale and
// centred in it.
QTransform EditorObjectTextItem::effectPlace(const QSize& size, const QSizeF& scale, int divisor) const
{
    // The member functions of QTransform put the new step in front, so the last call acts first:
    // centre the outlines on the origin, scale them, then move them to the middle of the image.
    QTransform place;
    place.translate(size.width() / 2.0, size.height() / 2.0);
    place.scale(scale.width() / divisor, scale.height() / divisor);
    place.translate(-m_naturalSize.width() / 2.0, -m_naturalSize.height() / 2.0);
    return place;
}

static const QPainter::RenderHints kTextHints = QPainter::Antialiasing | QPainter::TextAntialiasing
                                                | QPainter::SmoothPixmapTransform
                                                | QPainter::HighQualityAntialiasing;

void EditorObjectTextItem::paintFill(QPainter* painter, const QRectF& box, bool forEffect)
{
    if (m_naturalSize.isEmpty())
        return;
    const QSizeF s = stretchScale(box);
    painter->save();
    // Source mode replaces the pixels under the letters, alpha included, so a translucent fill
    // does not mix with an outline painted before it.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->setRenderHints(kTextHints);
    painter->setPen(Qt::NoPen);
    if (forEffect) {
        // Effects need the form alone, hence plain white without the text brush.
        painter->setTransform(placeWith(box, s), true);
        painter->setBrush(Qt::white);
    } else {
        // The pattern is laid out in box pixels: undo the stretch for the brush only.
        QBrush brush = boxBrush(m_textBrush, box.normalized().size(), box, nullptr);
        // The painter's transform also acts on the brush; multiplying by its inverse cancels that,
        // so the pattern keeps its pixel size while the letters are stretched.
        const QTransform unstretch = placeWith(box, s).inverted();
        brush.setTransform(brush.transform() * unstretch);
        painter->setTransform(placeWith(box, s), true);
        painter->setBrush(brush);
    }
    painter->drawPath(letters());
    painter->restore();
}

void EditorObjectTextItem::paintOutline(QPainter* painter, const QRectF& box, bool forEffect)
{
    if (!hasOutline() || m_naturalSize.isEmpty())
        return;
    const double w = outlineWidth();
    // The path is mapped to box pixels before stroking. With a stretched painter instead, the pen
    // would be thicker in one direction than in the other.
    const QPainterPath path = placeWith(box, outlineScale(box)).map(letters());
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->setRenderHints(kTextHints);
    QBrush brush(Qt::white);
    if (!forEffect) {
        // The brush has to cover the stroke as well, so its area is the letters' bounds plus the
        // pen width on each side.
        const QRectF area = path.boundingRect().adjusted(-w, -w, w, w);
        brush = boxBrush(outline().brush, area.size(), box, nullptr);
    }
    const QPen pen(brush, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const int type = outline().type;
    // Painting transparent in Source mode erases. Type 1 clears the letters first and strokes
    // afterwards, so the whole stroke stays, its inner half included.
    if (type == 1 && !forEffect) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::transparent);
        painter->drawPath(path);
    }
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    // Type 2 clears after stroking, which leaves the outer half of the stroke around an empty
    // interior.
    if (type == 2) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::transparent);
        painter->drawPath(path);
    }
    painter->restore();
}

void EditorObjectTextItem::paintOverlayMask(QPainter* painter, const QRectF& box)
{
    paintFill(painter, box, true);
}

void EditorObjectTextItem::paintContent(QPainter* painter, const QRectF& box, const QRectF& exposed)
{
    Q_UNUSED(exposed)
    if (m_naturalSize.width() <= 0.0 || m_naturalSize.height() <= 0.0)
        return;
    const bool longShadowOn = shadowMode() == LongShadow;
    // Without an outline the fill goes first and an effect is painted after it. Emboss, inner glow
    // and inner shadow exclude one another, in this order of preference.
    if (!hasOutline()) {
        paintFill(painter, box, false);
        if (isFastMode())
            return;
        if (emboss().enabled)
            paintEmboss(painter, box);
        else if (innerGlow().enabled)
            paintInnerGlow(painter, box);
        else if (innerShadow().enabled)
            paintInnerShadow(painter, box);
        if (longShadowOn)
            paintLongShadow(painter, box);
        return;
    }
    const int type = outline().type;
    // While the user is editing, the effects and the long shadow are skipped to keep repaints
    // quick.
    if (isFastMode()) {
        paintOutline(painter, box, false);
        if (type == 0)
            paintFill(painter, box, false);
        return;
    }
    bool outlined = false;
    // For type 0 the outline lies below, so that the fill painted next covers its inner half.
    if (type == 0) {
        paintOutline(painter, box, false);
        outlined = true;
    }
    if (emboss().enabled)
        paintEmboss(painter, box);
    else if (innerGlow().enabled)
        paintInnerGlow(painter, box);
    else if (innerShadow().enabled)
        paintInnerShadow(painter, box);
    else if (type == 0)
        paintFill(painter, box, false);
    if (longShadowOn) {
        // Types 1 and 2 get their outline before an image-based long shadow but after an extruded
        // one; the flag keeps it from being drawn twice.
        if (!outlined && longShadow().type != 0) {
            paintOutline(painter, box, false);
            outlined = true;
        }
        paintLongShadow(painter, box);
    }
    if (!outlined)
        paintOutline(painter, box, false);
}

EditorObjectItem::EmbossRelief EditorObjectTextItem::embossRelief(const QRectF& box)
{
    const QRectF n = box.normalized();
    EmbossRelief relief;
    // A pattern brush is rendered at full size, where its small details survive; other brushes may
    // use the coarser image.
    relief.divisor = m_textBrush.type() == CoBrush::Pattern ? 1 : std::max(1, emboss().renderDivisor(n));
    const int d = relief.divisor;
    relief.size = QSize(std::max(1, int(std::ceil(n.width() / d))), std::max(1, int(std::ceil(n.height() / d))));
    const QSizeF s = stretchScale(n);
    // The path ends up centred on the origin in image pixels, with the stretch and the divisor in
    // one scaling.
    relief.path = QTransform::fromTranslate(-m_naturalSize.width() / 2.0, -m_naturalSize.height() / 2.0).map(letters()) *
                  QTransform::fromScale(s.width() / d, s.height() / d);
    // At font size 100, length 40 and divisor 2 this is 0.075 * 100 * 0.4 / 2 = 1.5 image pixels;
    // dividing by d keeps the relief equally deep on screen.
    relief.depth = 0.075 * m_fontSize * emboss().length / 100.0 / d;
    return relief;
}

void EditorObjectTextItem::paintEmboss(QPainter* painter, const QRectF& box)
{
    const QRectF n = box.normalized();
    const EmbossRelief relief = embossRelief(n);
    const int d = relief.divisor;
    const QSize size = relief.size;
    const QImage& light = embossLightMap(relief);
    QImage fill(size, QImage::Format_ARGB32_Premultiplied);
    fill.fill(Qt::transparent);
    {
        QPainter p(&fill);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setPen(Qt::NoPen);
        CoBrush b = m_textBrush;
        // Both sizes are divided by d, so gradients and textures look the same once the image is
        // drawn enlarged; the translation then moves the brush to the image centre.
        QBrush q = b.toQBrush(patternReference(n.size()) / d, n.size() / d);
        q.setTransform(q.transform() * QTransform::fromTranslate(size.width() / 2.0, size.height() / 2.0));
        p.setBrush(q);
        p.drawRect(QRect(QPoint(0, 0), size));
    }
    const QImage result = applyEmbossLight(fill, light, emboss().brightness);
    paintEffectImage(painter, n, result, QPointF(0, 0), emboss().opacity, d);
}

void EditorObjectTextItem::paintInnerGlow(QPainter* painter, const QRectF& box)
{
    const QRectF n = box.normalized();
    const int d = std::max(1, innerGlow().renderDivisor(n));
    const QSizeF st = stretchScale(n);
    // The image has one blur width for both directions, so the larger stretch is used and the
    // margin is wide enough in each.
    const double s = std::max(st.width(), st.height()) / d;
    // In layout units, so it still needs the scale s; b on the next line is already in image
    // pixels.
    const double g = 0.2 * innerGlow().length;
    const double b = 0.2 * innerGlow().radius * s;
    // The larger of the two reaches counts on both sides: length 50, radius 20 and s = 0.5 give g
    // * s = 5 and b = 2, so the image grows by 10 plus the 4 spare pixels.
    const double grow = 2.0 * std::max(g * s, b);
    const QSize size(qRound(n.width() / d + grow) + 4, qRound(n.height() / d + grow) + 4);
    const QImage& image = innerEffectImage(innerGlow().image, size, innerGlow().color, effectPlace(size, st, d),
                                           [this] { return letters(); }, g, kTextHints, innerGlow().radius, b);
    paintEffectImage(painter, n, image, QPointF(0, 0), 100, d);
}

void EditorObjectTextItem::paintInnerShadow(QPainter* painter, const QRectF& box)
{
    const QRectF n = box.normalized();
    const int d = std::max(1, innerShadow().renderDivisor(n));
    const QSizeF st = stretchScale(n);
    const double s = std::max(st.width(), st.height()) / d;
    // Blur reach in image pixels; the image grows by it on each side, and the same value sets the
    // shadow's offset.
    const double h = 0.2 * innerShadow().radius * s;
    const QSize size(qRound(n.width() / d + 2 * h) + 4, qRound(n.height() / d + 2 * h) + 4);
    const QImage& image = innerEffectImage(innerShadow().image, size, innerShadow().color, effectPlace(size, st, d),
                                           [this] { return letters(); }, 0.0, kTextHints, innerShadow().radius, h);
    paintEffectImage(painter, n, image, innerShadowOffset(h), 100, d);
}

void EditorObjectTextItem::paintLongShadow(QPainter* painter, const QRectF& box)
{
    if (shadowMode() != LongShadow)
        return;
    if (longShadow().type == 0) {
        const auto extrude = [this, &box](QPainter* p) { paintExtrudedLongShadow(p, box); };
        // The shadow is put on a layer behind the letters if one can be had; on false it is
        // painted straight onto the given painter.
        if (!paintLayerBehind(painter, QImage::Format_Invalid, QPainter::SmoothPixmapTransform, extrude))
            paintExtrudedLongShadow(painter, box);
        return;
    }
    paintImageLongShadow(painter, box);
}

void EditorObjectTextItem::paintImageLongShadow(QPainter* painter, const QRectF& box)
{
    const QRectF n = box.normalized();
    // The silhouette is taken as it lies on screen, rotation included, so that the extrusion
    // direction is the canvas's and does not turn with the object.
    const QRectF bounds = transformedBounds(n, painter->transform(), hasOutline() ? outlineWidth() / 2.0 : 0.0);
    paintSilhouetteLongShadow(painter, n, bounds);
}

void EditorObjectTextItem::buildLongShadowPaths(const QRectF& box)
{
    QVector<QPainterPath> nears{m_glyphPath};
    if (m_underline || m_strikeThrough)
        nears.append(m_decorationPath);
    QRectF rect;
    for (const QPainterPath& p : nears)
        rect |= p.boundingRect();
    const double reference = m_fontSize;
    // The offset is brought up to date for this box before it is read two lines on.
    longShadow().updateOffset(reference, box.normalized());
    const QSizeF st = stretchScale(box);
    // The paths are kept in layout units and stretched while painting, so the offset is divided by
    // the stretch: 30 pixels at 1.5 become 20 units.
    const QPointF offset(longShadow().offset.x() / st.width(), longShadow().offset.y() / st.height());
    QVector<QPainterPath> faces;
    QVector<QPainterPath> fars;
    for (const QPainterPath& near : nears) {
        const QPainterPath far = longShadowFar(near, offset, longShadow().perspective);
        rect |= far.boundingRect();
        fars.append(far);
        for (const QPainterPath& face : extrudePath(near, far))
            faces.append(face);
    }
    // The side faces come first and the far copies after them; that is also the order in which
    // they are painted. The rectangle covers near and far outlines.
    longShadow().paths.store(faces + fars, rect);
}

void EditorObjectTextItem::paintExtrudedLongShadow(QPainter* painter, const QRectF& box)
{
    const QRectF n = box.normalized();
    EffectPathCache& cache = longShadow().paths;
    // The cached paths are in layout units but hold an offset made for one stretch, so a box that
    // differs needs new ones.
    if (cache.needsUpdate(n))
        buildLongShadowPaths(n);
    const QSizeF st = stretchScale(n);
    const QTransform place = placeWith(n, st);
    QBrush brush = longShadowBrush(n, QSize(), QSizeF(0, 0), 0.0);
    const int bt = longShadow().brush.type();
    // Gradient and texture brushes stay in the coordinates of the paths; the others are moved to
    // the box centre and freed from the stretch, as in paintFill.
    if (bt != CoBrush::Gradient && bt != CoBrush::Texture) {
        const QPointF c = n.center();
        brush.setTransform(brush.transform() * QTransform::fromTranslate(c.x(), c.y()) * place.inverted());
    }
    const double w = outlineWidth();
    painter->save();
    painter->setBrush(brush);
    if (hasOutline())
        painter->setPen(QPen(brush, w / st.height(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        painter->setPen(Qt::NoPen);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->setRenderHints(kTextHints);
    painter->setTransform(place, true);
    for (const QPainterPath& path : cache.paths)
        painter->drawPath(path);
    const int o = longShadow().brush.opacity();
    // The faces overlap, so the opacity is applied once to the finished shadow; painted
    // translucent one by one, they could show seams.
    if (o < 255) {
        QRectF r = cache.rect;
        if (hasOutline())
            r.adjust(-w, -w, w, w);
        painter->setPen(Qt::NoPen);
        painter->setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // DestinationIn multiplies what is there by the source's alpha, so the grey has no effect:
        // an opacity of 128 keeps about half.
        painter->fillRect(r, QColor(128, 128, 128, o));
    }
    painter->restore();
}

void EditorObjectTextItem::paintShadowShape(QPainter* painter, const QRectF& box)
{
    QColor colour;
    double spread = 0.0;
    if (shadowMode() == DropShadow) {
        colour = shadow().dropColor;
    } else if (shadowMode() == OuterShadow) {
        colour = shadow().outerColor;
        // Doubled because a centred pen puts half its width outside: an outer length of 6 widens
        // the pen by 12 and the shadow by 6.
        spread = 2.0 * std::max(0.0, shadow().outerLengthEffective);
    } else {
        return;
    }
    // With transparent text the letters are holes in the background, so they cast no shadow of
    // their own.
    if (useBackground() && m_transparentText)
        return;
    if (m_naturalSize.isEmpty())
        return;
    const QRectF n = box.normalized();
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->setRenderHints(kTextHints);
    if (hasOutline()) {
        const double w = outlineWidth();
        const QPainterPath path = placeWith(n, outlineScale(n)).map(letters());
        painter->setPen(QPen(boxBrush(outline().brush, n.size(), n, &colour), w + spread, Qt::SolidLine, Qt::RoundCap,
                             Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
        const int type = outline().type;
        // The shadow follows the outline type: type 0 fills the interior, type 2 clears it, type 1
        // keeps the bare stroke.
        if (type == 0) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(boxBrush(m_textBrush, n.size(), n, &colour));
            painter->drawPath(path);
        } else if (type == 2) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(Qt::transparent);
            painter->drawPath(path);
            painter->setPen(QPen(boxBrush(outline().brush, contentBounds(n, 255).size(), n, &colour), spread,
                                 Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(path);
        }
    } else {
        const QSizeF st = stretchScale(n);
        const QTransform place = placeWith(n, st);
        const QTransform unstretch = place.inverted();
        painter->setTransform(place, true);
        if (shadowMode() == OuterShadow && spread > 0.0) {
            QBrush b = boxBrush(m_textBrush, boundingRect().size(), n, &colour);
            b.setTransform(b.transform() * unstretch);
            // The pen is drawn through the stretch, so its width is divided by the larger scale;
            // the spread then does not exceed the wanted one in either direction.
            painter->setPen(QPen(b, spread / std::max(st.width(), st.height()), Qt::SolidLine, Qt::RoundCap,
                                 Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(letters());
        }
        QBrush b = boxBrush(m_textBrush, n.size(), n, &colour);
        b.setTransform(b.transform() * unstretch);
        painter->setPen(Qt::NoPen);
        painter->setBrush(b);
        painter->drawPath(letters());
    }
    painter->restore();
    // After restore the caller's mode would be back; SourceOver is set explicitly for whatever is
    // painted next.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void EditorObjectTextItem::paintAfter(QPainter* painter, const QRectF& box)
{
    if (!useBackground())
        return;
    const QRectF n = box.normalized();
    const QVector<double> m = backgroundMargins(n);
    const double e = hasOutline() ? outlineWidth() / 2.0 : 0.0;
    const QRectF u = expandedQuadUniform(n, m[0], m[1], m[2], m[3], m_fontSize / 2.0, e).boundingRect();
    const QPointF c = n.center();
    // Twice the larger distance from the centre: 60 to the left and 50 to the right give 110 + 10
    // = 120. The brush is centred on the box, so a smaller size would leave one side uncovered.
    const QSizeF size(u.width() + std::abs(std::abs(u.left() - c.x()) - std::abs(u.right() - c.x())),
                      u.height() + std::abs(std::abs(u.top() - c.y()) - std::abs(u.bottom() - c.y())));
    CoBrush background = backgroundBrush();
    QBrush brush = background.toQBrush(patternReference(size), size);
    brush.setTransform(brush.transform() * QTransform::fromTranslate(c.x(), c.y()));
    const QPolygonF polygon = expandedQuadPercent(n, m[0], m[1], m[2], m[3], m_fontSize / 2.0, e);
    QPainterPath area;
    area.setFillRule(Qt::OddEvenFill);
    area.addPolygon(polygon);
    area.closeSubpath();
    // A brush of the transparent type counts as opacity 0, whatever opacity it stores.
    const int opacity = background.type() == CoBrush::Transparent ? 0 : background.opacity();
    painter->save();
    painter->setRenderHints(kTextHints);
    painter->setPen(Qt::NoPen);
    if (!m_transparentText) {
        // Paints behind the pixels already present, which is why the letters have to be on the
        // layer before this runs.
        painter->setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter->setOpacity(opacity / 255.0);
        painter->fillPath(area, brush);
    } else {
        // Whatever is painted inside the box becomes a hole through which the photo shows.
        painter->setCompositionMode(QPainter::CompositionMode_SourceOut);
        // SourceOut keeps the background where the layer is empty and clears it where the letters
        // are opaque; a half-transparent letter leaves half of it.
        painter->fillPath(area, brush);
        painter->setCompositionMode(QPainter::CompositionMode_DestinationOut);
        // The opacity is applied by taking away the rest: 200 removes 55 / 255 and leaves 200 /
        // 255. The colour plays no part in DestinationOut.
        painter->fillPath(area, QColor(192, 192, 192, 255 - opacity));
    }
    painter->restore();
}
