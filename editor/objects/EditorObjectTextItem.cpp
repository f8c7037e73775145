#include "editor/objects/EditorObjectTextItem.h"

#include "image/Exif.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The outline is laid out at this pixel size and scaled into the box when painted.
constexpr double kReferencePixelSize = 100.0;

QString alignmentName(int alignment)
{
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (alignment & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

int alignmentFromName(const QString& name)
{
    if (name == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (name == QLatin1String("right"))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

CoBrush whiteBrush()
{
    return CoBrush(QColor(255, 255, 255), QString(), 255);
}

} // namespace

EditorObjectTextItem::EditorObjectTextItem(QGraphicsItem* parent)
    : EditorObjectItem(parent)
    , m_textBrush(whiteBrush())
{
    setOffScreenBufferEnabled(true);
    m_fastModeTimer.setSingleShot(true);
    m_fastModeTimer.setInterval(500);
    connect(&m_fastModeTimer, &QTimer::timeout, this, &EditorObjectTextItem::onTimeout);
    expandLines();
    updateTitleText();
    relayout();
}

QStringList EditorObjectTextItem::expandTags(const QString& text) const
{
    return expandNameTemplateLines(text, m_tagValues);
}

void EditorObjectTextItem::expandLines()
{
    m_lines = expandTags(m_text);
}

void EditorObjectTextItem::updateTitleText()
{
    QString title;
    bool inSpace = false;
    for (const QChar c : m_text) {
        if (title.size() >= 30)
            break;
        if (c.isSpace()) {
            inSpace = true;
            continue;
        }
        if (inSpace && !title.isEmpty())
            title += QLatin1Char(' ');
        inSpace = false;
        title += c;
    }
    if (title.size() > 30)
        title.truncate(30);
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
    relayout();
    enterFastMode();
    update();
}

void EditorObjectTextItem::setTagValues(const NameTemplateTagMap& values)
{
    m_tagValues = values;
    expandLines();
    updateTitleText();
    relayout();
    enterFastMode();
    update();
}

void EditorObjectTextItem::setFontFamily(const QString& family)
{
    m_fontFamily = family;
    relayout();
    update();
}

void EditorObjectTextItem::setBold(bool bold)
{
    if (bold == m_bold)
        return;
    m_bold = bold;
    relayout();
    update();
}

void EditorObjectTextItem::setItalic(bool italic)
{
    if (italic == m_italic)
        return;
    m_italic = italic;
    relayout();
    update();
}

void EditorObjectTextItem::setAlignment(int alignment)
{
    m_alignment = alignment;
    relayout();
    update();
}

void EditorObjectTextItem::setFontSize(double size)
{
    m_fontSize = std::max(1.0, size);
    relayout();
    update();
}

void EditorObjectTextItem::setTextBrush(const CoBrush& brush)
{
    m_textBrush = brush;
    update();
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

void EditorObjectTextItem::layoutText()
{
    QFont font(m_fontFamily);
    font.setWeight(m_bold ? 75 : 50);
    font.setItalic(m_italic);
    font.setPixelSize(int(kReferencePixelSize));
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.ascent() + metrics.descent();
    const double ascent = metrics.ascent();
    m_lineHeight = lineHeight;

    struct Line {
        QPainterPath path;
        double extent = 0.0;
        double leftBearing = 0.0;
        double rightBearing = 0.0;
    };
    const QStringList lines = m_lines.isEmpty() ? QStringList{QString()} : m_lines;
    QVector<Line> laid;
    laid.reserve(lines.size());
    double height = ascent;
    double above = 0.0;
    double minLeft = std::numeric_limits<double>::max();
    double minRight = std::numeric_limits<double>::max();
    double maxExtent = 0.0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& text = lines.at(i);
        const bool blank = text.trimmed().isEmpty();
        // A blank line is measured as the letter "A", so it still has a height.
        const QString measured = blank ? QStringLiteral("A") : text;
        QPainterPath measurePath;
        measurePath.addText(0, 0, font, measured);
        const double advance = metrics.horizontalAdvance(measured);
        const QRectF ink = measurePath.boundingRect();
        Line line;
        if (!blank)
            line.path = measurePath;
        line.leftBearing = ink.left();
        line.rightBearing = advance - ink.right();
        line.extent = ink.width();
        if (m_alignment & Qt::AlignLeft)
            line.extent += line.leftBearing;
        else if (m_alignment & Qt::AlignRight)
            line.extent += line.rightBearing;
        if (i == 0)
            above = -ink.top() - ascent;
        height += i + 1 < lines.size() ? lineHeight : ink.bottom();
        minLeft = std::min(minLeft, line.leftBearing);
        minRight = std::min(minRight, line.rightBearing);
        maxExtent = std::max(maxExtent, line.extent);
        laid.append(line);
    }
    double width = maxExtent;
    if (m_alignment & Qt::AlignLeft)
        width -= minLeft;
    else if (m_alignment & Qt::AlignRight)
        width -= minRight;
    m_naturalSize = QSizeF(width, height + above);

    QPainterPath glyphs;
    glyphs.setFillRule(Qt::WindingFill);
    double baseline = ascent + above;
    for (const Line& line : qAsConst(laid)) {
        double x;
        if (m_alignment & Qt::AlignLeft)
            x = -minLeft;
        else if (m_alignment & Qt::AlignRight)
            x = minRight + width - line.extent - line.leftBearing;
        else
            x = (width - line.extent) / 2.0 - line.leftBearing;
        glyphs.addPath(line.path.translated(x, baseline));
        baseline += lineHeight;
    }
    m_glyphPath = glyphs;
}

void EditorObjectTextItem::relayout()
{
    layoutText();
    if (!m_keepAspectRatio || m_naturalSize.height() <= 0.0 || m_lineHeight <= 0.0)
        return;
    const double textHeight = m_fontSize * m_naturalSize.height() / m_lineHeight;
    const double textWidth = m_naturalSize.width() * textHeight / m_naturalSize.height();
    const QRectF box = rect();
    double left = -textWidth / 2.0;
    if ((m_alignment & Qt::AlignLeft) && box.isValid())
        left = box.left();
    else if ((m_alignment & Qt::AlignRight) && box.isValid())
        left = box.right() - textWidth;
    storeRect(QRectF(left, -textHeight / 2.0, textWidth, textHeight));
}

void EditorObjectTextItem::onRectChanged(const QRectF&)
{
    const double boxHeight = std::abs(rect().height());
    if (boxHeight <= 0.0 || m_naturalSize.height() <= 0.0)
        return;
    m_fontSize = boxHeight * m_lineHeight / m_naturalSize.height();
    emit textHeightChanged(m_fontSize);
}

void EditorObjectTextItem::saveProperties(QVariantMap& map, int mode) const
{
    if (mode != 1)
        map.insert(QStringLiteral("text"), m_text);
    map.insert(QStringLiteral("fontFamily"), m_fontFamily);
    map.insert(QStringLiteral("bold"), m_bold);
    map.insert(QStringLiteral("italic"), m_italic);
    map.insert(QStringLiteral("alignment"), alignmentName(m_alignment));
    map.insert(QStringLiteral("textBrush"), m_textBrush.toString());
    if (mode != 1)
        map.insert(QStringLiteral("keepAspectRatio"), m_keepAspectRatio);
    map.insert(QStringLiteral("fontSize"), m_fontSize);
}

void EditorObjectTextItem::loadProperties(const QVariantMap& map, int mode)
{
    Q_UNUSED(mode)
    m_text = map.value(QStringLiteral("text")).toString();
    m_fontFamily = map.value(QStringLiteral("fontFamily"), QStringLiteral("Impact")).toString();
    m_bold = map.value(QStringLiteral("bold"), false).toBool();
    m_italic = map.value(QStringLiteral("italic"), false).toBool();
    m_alignment = alignmentFromName(map.value(QStringLiteral("alignment")).toString());
    m_textBrush = map.contains(QStringLiteral("textBrush"))
                      ? CoBrush(map.value(QStringLiteral("textBrush")).toString())
                      : whiteBrush();
    m_keepAspectRatio = map.value(QStringLiteral("keepAspectRatio"), true).toBool();
    expandLines();
    updateTitleText();
    if (map.contains(QStringLiteral("fontSize"))) {
        layoutText();
        m_fontSize = std::max(1.0, map.value(QStringLiteral("fontSize")).toDouble());
        return;
    }
    if (!containsNameTemplateTag(m_text)) {
        layoutText();
        onRectChanged(rect());
        return;
    }
    // Older files without a font size: measure the stored box on the placeholder text.
    const NameTemplateTagMap keptValues = m_tagValues;
    const QStringList keptLines = m_lines;
    m_tagValues = nameTemplateTagValues(IMG::Exif(), QStringLiteral("ROOT/ABSOLUTE-PATH"),
                                        QStringLiteral("FILENAME"), QDateTime());
    expandLines();
    layoutText();
    onRectChanged(rect());
    m_tagValues = keptValues;
    m_lines = keptLines;
    layoutText();
}

void EditorObjectTextItem::afterLoad()
{
    relayout();
}

QString EditorObjectTextItem::title() const
{
    return tr("object/text");
}

QImage EditorObjectTextItem::titleImage(const QSize&) const
{
    return QImage();
}

QRectF EditorObjectTextItem::contentBounds(const QRectF& rect, int) const
{
    return rect;
}

EditorObjectItem* EditorObjectTextItem::clone() const
{
    auto* copy = new EditorObjectTextItem;
    copy->loadBaseProperties(saveBaseProperties(0), 0);
    return copy;
}

void EditorObjectTextItem::paintContent(QPainter* painter, const QRectF& rect, const QRectF&)
{
    const QRectF box = rect;
    if (m_naturalSize.width() <= 0.0 || m_naturalSize.height() <= 0.0)
        return;
    const double sy = std::max(box.height(), 1.0) / m_naturalSize.height();
    const double sx = m_keepAspectRatio ? sy : std::max(box.width(), 1.0) / m_naturalSize.width();
    QTransform place;
    place.translate(box.center().x(), box.center().y());
    place.scale(sx, sy);
    place.translate(-m_naturalSize.width() / 2.0, -m_naturalSize.height() / 2.0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_textBrush.toQBrush(box.size()));
    painter->drawPath(place.map(m_glyphPath));
    painter->restore();
}
