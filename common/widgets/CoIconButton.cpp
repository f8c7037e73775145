/*
 * Draws a flat button from an icon with eight states and a caption of one or more lines. Setting
 * an icon chooses its sources and marks the states as pending; statePixmap() loads or tints a
 * state when it is first needed and keeps the result. contentSizes() measures icon and caption for
 * the size hints and for paintEvent(), so layout and painting work from the same numbers.
 * paintEvent() also records whether the caption was shortened, which event() uses for the tool
 * tip. A style change reloads a named icon if the theme has changed.
 */
#include "common/widgets/CoIconButton.h"

#include "common/graphics/PictureFile.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/IconTools.h"

#include <QEvent>
#include <QHelpEvent>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>

namespace {
// Theme icons are the program's own; an icon folder may lie anywhere (a preset folder), and its
// pictures go through the one picture reader.
QSize iconFileSize(const QString& path)
{
    return ResourcePicture::isResource(path) ? ResourcePicture::size(path) : PictureFile::size(path);
}

QImage iconFileImage(const QString& path)
{
    if (ResourcePicture::isResource(path))
        return ResourcePicture::image(path);
    // Qt's own reader takes a "@2x" file for two device pixels a point; so does a folder's.
    QImage image = PictureFile::read(path);
    static const QRegularExpression scale(QStringLiteral("@(\\d)x\\.[^./]+$"));
    const QRegularExpressionMatch m = scale.match(path);
    if (m.hasMatch() && !image.isNull())
        image.setDevicePixelRatio(m.captured(1).toInt());
    return image;
}

// The position is the state number that indexes m_pixmaps and m_pending. 0 to 3 are the unselected
// states and 4 to 7 the same four selected, which is why state - 4 and state % 4 find the plain
// counterpart.
const char* const StateSuffixes[8] = {"_nor", "_hov", "_pre", "_dis", "_sel", "_sel_hov", "_sel_pre", "_sel_dis"};

// A theme's icon files stay as they are while the program runs, and reading a header (an open
// and a format probe, also for each of the many names a theme lacks) was most of what making a
// button cost. Buttons live on the GUI thread only.
QSize readableSize(const QString& path)
{
    // Whatever the first read gave is kept, failures included, so a file added or replaced later
    // under the same path goes unnoticed.
    static QHash<QString, QSize> sizes;
    auto it = sizes.constFind(path);
    if (it == sizes.constEnd())
        it = sizes.insert(path, iconFileSize(path));
    return *it;
}

// The same files decoded once: every button of a name tints the same source.
QImage argbImage(const QString& path)
{
    // QImage shares its pixels between copies, so a returned image must be detached before it is
    // changed. A failed read is stored as a null image.
    static QHash<QString, QImage> images;
    auto it = images.constFind(path);
    if (it == images.constEnd())
        it = images.insert(path, iconFileImage(path).convertToFormat(QImage::Format_ARGB32));
    return *it;
}

// How much of the content length a button may give up along its icon-and-text axis: all of it
// when the whole content stretches, none without stretch; the mode `special` keeps
// `specialKept` of it, any other mode `otherKept`.
int shrinkableLength(CoIconButton::StretchMode stretch, CoIconButton::StretchMode special, int content,
                     int specialKept, int otherKept)
{
    // With a 36-pixel caption, a gap of 8 and a 16-pixel icon side by side, the content is 60.
    // stretchIcon keeps the caption and gives up 24; stretchText or stretchAuto keeps the icon and
    // gives up 44.
    switch (stretch) {
    case CoIconButton::stretchBoth:
    case CoIconButton::stretchIn:
    case CoIconButton::stretchOut: return content;
    case CoIconButton::stretchNone: return 0;
    default: return content - (stretch == special ? specialKept : otherKept);
    }
}
}

CoIconButton::CoIconButton(const QString& iconName, QWidget* parent)
    : QAbstractButton(parent)
{
    init();
    setIconName(iconName);
    // Remembered so that event() can tell a change of theme from any other style change.
    m_themeSignature = themeImagePath(QString());
}

CoIconButton::CoIconButton(QWidget* parent)
    : QAbstractButton(parent)
{
    init();
    m_iconSize = QSize(0, 0);
    m_themeSignature = themeImagePath(QString());
}

void CoIconButton::init()
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // The base class's icon is not used; the size that counts here is m_iconSize.
    QAbstractButton::setIconSize(QSize(0, 0));
}

// Drops finished and pending states together, so nothing of the previous icon can show up in a
// state the next one lacks.
void CoIconButton::clearImages()
{
    m_tintSource = QImage();
    m_selectedTintSource = QImage();
    for (int i = 0; i < 8; ++i) {
        m_pixmaps[i] = QPixmap();
        m_pending[i].clear();
    }
}

void CoIconButton::setIconName(const QString& name)
{
    m_iconName = name;
    clearImages();

    if (!m_iconFolder.isEmpty()) {
        const QString base = m_iconFolder + QLatin1Char('/') + name;
        const QString icoPath = base + QStringLiteral("_ico.png");
        const QSize size = readableSize(icoPath);
        // A readable "_ico.png" means one source tinted for the eight states; otherwise each state
        // has a file of its own. In both cases the layout size comes from the plain file, even if
        // the pixels are then taken from a high-resolution one.
        if (size.isValid()) {
            m_tintMode = true;
            m_iconSize = size;
            m_tintSource = argbImage(hiDpiImagePathIfExists(icoPath));
            m_selectedTintSource = argbImage(hiDpiImagePathIfExists(base + QStringLiteral("_sel.png")));
            // In tint mode the pending text is not a path and is not opened; being non-empty, it
            // just marks the state as not yet tinted.
            for (int i = 0; i < 8; ++i)
                m_pending[i] = QString::fromLatin1(StateSuffixes[i]);
        } else {
            m_tintMode = false;
            const QSize normal = readableSize(base + QStringLiteral("_nor.png"));
            m_iconSize = normal.isValid() ? normal : QSize(0, 0);
            for (int i = 0; i < 8; ++i)
                m_pending[i] = hiDpiImagePathIfExists(base + QString::fromLatin1(StateSuffixes[i]) + QStringLiteral(".png"));
        }
    } else {
        const QString icoName = name + QStringLiteral("_ico.png");
        const QSize size = readableSize(themeFilePath(icoName));
        if (size.isValid()) {
            m_tintMode = true;
            m_iconSize = size;
            // Filled in by the first look-up and used for the second, so both pictures are sought
            // in the same theme.
            QString theme;
            m_tintSource = argbImage(themeImagePath(icoName, &theme));
            m_selectedTintSource = argbImage(themePathFor(theme, name + QStringLiteral("_sel.png")));
            for (int i = 0; i < 8; ++i)
                m_pending[i] = QString::fromLatin1(StateSuffixes[i]);
        } else {
            m_tintMode = false;
            const QSize normal = readableSize(themeFilePath(name + QStringLiteral("_nor.png")));
            m_iconSize = normal.isValid() ? normal : QSize(0, 0);
            QString theme;
            // The normal state has to come first, because its look-up fills in the theme that the
            // loop uses for the other seven.
            m_pending[0] = themeImagePath(name + QStringLiteral("_nor.png"), &theme);
            for (int i = 1; i < 8; ++i)
                m_pending[i] = themePathFor(theme, name + QString::fromLatin1(StateSuffixes[i]) + QStringLiteral(".png"));
        }
    }
    refreshGeometry();
}

void CoIconButton::setIconFolder(const QString& folder)
{
    m_iconFolder = folder;
    // With a pixmap set directly the name is empty, and the folder just waits for the next
    // setIconName().
    if (!m_iconName.isEmpty())
        setIconName(m_iconName);
}

void CoIconButton::setIconPixmap(const QPixmap& pixmap, const QSize& size)
{
    clearImages();
    m_tintMode = true;
    m_tintSource = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    m_iconSize = size.isValid() ? size : pixmap.size();
    // Without a name, a later change of theme or folder leaves the given pixmap in place.
    m_iconName.clear();
    for (int i = 0; i < 8; ++i)
        m_pending[i] = QString::fromLatin1(StateSuffixes[i]);
    refreshGeometry();
}

void CoIconButton::setIconPixmaps(const QPixmap& normal, const QPixmap& disabled, const QSize& size)
{
    clearImages();
    m_tintMode = false;
    // The five states left null are covered by the fallback in paintState(): a checked button
    // under the mouse, for instance, ends at the normal pixmap.
    m_pixmaps[Normal] = normal;
    m_pixmaps[Disabled] = disabled;
    m_pixmaps[SelectedDisabled] = disabled;
    m_iconSize = size.isValid() ? size : normal.size();
    m_iconName.clear();
    refreshGeometry();
}

void CoIconButton::setIconPosition(IconPosition position)
{
    // A negative value selects the default, as it does in setStretch().
    m_iconPosition = int(position) < 0 ? iconLeft : position;
    refreshGeometry();
}

void CoIconButton::setSpacing(int spacing)
{
    m_spacing = spacing;
    refreshGeometry();
}

void CoIconButton::setTextMaxLines(int lines)
{
    m_textMaxLines = lines;
    refreshGeometry();
}

void CoIconButton::setStretch(StretchMode stretch)
{
    m_stretch = int(stretch) < 0 ? stretchAuto : stretch;
    refreshGeometry();
}

void CoIconButton::setTextElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    update();
}

void CoIconButton::setIconColorSet(const QString& name)
{
    // Ignored for icons with a file per state, so the icon has to be set first. The set is read
    // when a state is first tinted; states already tinted keep their colours.
    if (m_tintMode)
        m_colorSet = name;
}

void CoIconButton::useApplyColorSet()
{
    setIconColorSet(QStringLiteral("APPLY"));
}

void CoIconButton::useBoxColorSet()
{
    setIconColorSet(QStringLiteral("BOX"));
}

void CoIconButton::useTabColorSet()
{
    setIconColorSet(QStringLiteral("TAB"));
}

void CoIconButton::setStateColor(int state, const QColor& color)
{
    // The state must be a valid index of m_colors. statePixmap() looks at entries 0 to 4 and skips
    // invalid colours.
    m_colors[state] = color;
    m_explicitColors = true;
}

void CoIconButton::setStateOption(int option)
{
    // Options add up, and no value switches one off again. 0 gives selected states the unselected
    // colours, 1 gives unselected states the selected colours, and 2 stops hover and press from
    // changing the icon.
    switch (option) {
    case 0: m_foldSelected = true; break;
    case 1: m_alwaysSelectedColors = true; break;
    case 2: m_noHoverPressed = true; break;
    default: break;
    }
}

void CoIconButton::setText(const QString& text)
{
    // Set even for an empty caption: hasText() then holds, and contentSizes() still reserves the
    // height of a line.
    m_textSet = true;
    QAbstractButton::setText(text);
    refreshGeometry();
}

void CoIconButton::setToolTip(const QString& caption)
{
    QString tip = caption;
    // In a button caption "&&" stands for one ampersand, while a tool tip would show both.
    // QWidget::setToolTip() is not virtual, so a call through a QWidget pointer skips this step.
    tip.replace(QLatin1String("&&"), QLatin1String("&"));
    QWidget::setToolTip(tip);
}

void CoIconButton::refreshGeometry()
{
    // adjustSize() serves a button outside a layout, updateGeometry() one inside a layout.
    adjustSize();
    updateGeometry();
    update();
}

QPixmap CoIconButton::statePixmap(int state)
{
    if (state < 0 || state > 7)
        return QPixmap();
    if (!m_tintMode) {
        if (!m_pending[state].isEmpty()) {
            const QString path = m_pending[state];
            // Cleared before loading, so a file that cannot be read is tried once and not at every
            // paint.
            m_pending[state].clear();
            m_pixmaps[state] = QPixmap::fromImage(iconFileImage(path));
        }
    } else if (!m_pending[state].isEmpty()) {
        m_pending[state].clear();
        if (!m_tintSource.isNull()) {
            const QVector<QRgb> table = iconColorTable(m_colorSet);
            // Folding turns state 5 into colour 1; with the always-selected option as well, that 1
            // becomes 5 again.
            int k = m_foldSelected ? state % 4 : state;
            if (m_alwaysSelectedColors && k < 4)
                k += 4;
            QColor color;
            // A valid colour set by the caller comes before the table; an index beyond the table's
            // end gets the fallback colour.
            if (m_explicitColors && k < 5 && m_colors[k].isValid())
                color = m_colors[k];
            else
                color = QColor::fromRgba(table.value(k, 0xFFFF00FFu));
            // Chosen by the real state, not by k, so the options above alter the colour but not
            // the picture.
            QImage image = (state >= 4 && !m_selectedTintSource.isNull()) ? m_selectedTintSource : m_tintSource;
            // Gives this button its own pixels before tinting; the source is shared with the cache
            // and with other buttons of the same name.
            image.detach();
            tintImage(image, color);
            m_pixmaps[state] = QPixmap::fromImage(image);
        }
    }
    return m_pixmaps[state];
}

int CoIconButton::paintState()
{
    const bool c = isChecked();
    QStyleOptionButton option;
    initOption(&option);
    int state;
    // Disabled comes before pressed, and pressed before hover.
    if (!isEnabled())
        state = c ? SelectedDisabled : Disabled;
    else if (isDown())
        state = m_noHoverPressed ? (c ? Selected : Normal) : (c ? SelectedPressed : Pressed);
    else if ((option.state & QStyle::State_MouseOver) && !m_noHoverPressed)
        state = c ? SelectedHover : Hover;
    else
        state = c ? Selected : Normal;

    // A missing picture falls back step by step. For a checked button under the mouse the order is
    // selected, then plain hover, then normal; an unselected state goes straight to normal. Asking
    // for a pixmap here also loads it.
    if (statePixmap(state).isNull()) {
        if (state < 4)
            state = Normal;
        else if (!statePixmap(Selected).isNull())
            state = Selected;
        else if (!statePixmap(state - 4).isNull())
            state = state - 4;
        else
            state = Normal;
    }
    return state;
}

bool CoIconButton::hasText() const
{
    // A line limit of 0 or less hides the caption altogether.
    return m_textMaxLines > 0 && (m_textSet || !text().isNull());
}

void CoIconButton::contentSizes(QSize* content, QSize* textSize) const
{
    const QSize icon = m_iconSize.isValid() ? m_iconSize : QSize(0, 0);
    if (!hasText()) {
        *textSize = QSize(0, 0);
        *content = icon;
        return;
    }
    const QFontMetrics fm(font());
    const QString label = text();
    const int h = qMax(fm.boundingRect(label).height(), fm.height());
    const int a = fm.averageCharWidth();
    const int w = fm.horizontalAdvance(label);
    const int n = m_textMaxLines;
    const bool horizontal = m_iconPosition == iconLeft || m_iconPosition == iconRight;
    // Beside the icon, n lines share the one-line width, plus an average character for uneven
    // breaks: 100 pixels on 2 lines with an average of 7 gives 57. Above or below an icon the
    // caption gets the icon's width, so a long one wraps or is shortened instead of widening the
    // button. A negative spacing means an automatic gap: one average character sideways, half a
    // line height vertically.
    if (horizontal) {
        *textSize = QSize((n > 1 ? a : 0) + w / n, h * n);
        if (icon.isEmpty())
            *content = *textSize;
        else
            *content = QSize(textSize->width() + (m_spacing < 0 ? a : m_spacing) + icon.width(),
                             qMax(icon.height(), textSize->height()));
    } else if (icon.isEmpty()) {
        *textSize = QSize(w, h * n);
        *content = *textSize;
    } else {
        *textSize = QSize(icon.width(), h * n);
        *content = QSize(icon.width(), icon.height() + textSize->height() + (m_spacing < 0 ? h / 2 : m_spacing));
    }
}

void CoIconButton::initOption(QStyleOptionButton* option) const
{
    option->initFrom(this);
    option->features = QStyleOptionButton::Flat;
    option->icon = QIcon();
    option->iconSize = QSize(0, 0);
    option->text.clear();
    // paintState() reads the same option, so this also keeps the hover icon from being chosen.
    if (!m_hoverEffect)
        option->state &= ~QStyle::State_MouseOver;
    if (isDown())
        option->state |= QStyle::State_Sunken;
    if (isChecked())
        option->state |= QStyle::State_On;
}

QSize CoIconButton::sizeHint() const
{
    // The style sheet's font and padding must be applied before anything is measured.
    ensurePolished();
    QSize content, textSize;
    contentSizes(&content, &textSize);
    QStyleOptionButton option;
    initOption(&option);
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
}

QSize CoIconButton::minimumSizeHint() const
{
    // Starts from the full hint and takes off just the part of the content that may shrink, so the
    // padding added by the style remains.
    QSize hint = sizeHint();
    QSize content, textSize;
    contentSizes(&content, &textSize);
    const QSize icon = m_iconSize.isValid() ? m_iconSize : QSize(0, 0);
    if (m_iconPosition == iconLeft || m_iconPosition == iconRight)
        hint.rwidth() -= shrinkableLength(m_stretch, stretchIcon, content.width(), textSize.width(), icon.width());
    else
        hint.rheight() -= shrinkableLength(m_stretch, stretchText, content.height(), icon.height(), textSize.height());
    return hint.expandedTo(QSize(0, 0));
}

QString CoIconButton::elideMultiLineText(QPainter* painter, const QString& text, int width, int maxLines,
                                         Qt::TextElideMode mode, bool* elided)
{
    if (elided)
        *elided = false;
    QTextLayout layout(text, painter->font());
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    int lastStart = 0;
    bool ranOut = false;
    layout.beginLayout();
    // A line's text is known when the next line starts, so it is appended one turn late. lastStart
    // marks the line still open. With room for one word and two lines, "aaa bbb ccc" stores "aaa "
    // and leaves "bbb ccc" open.
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            ranOut = true;
            break;
        }
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        if (i > 0)
            lines.append(text.mid(lastStart, line.textStart() - lastStart));
        lastStart = line.textStart();
    }
    // Asks for one line more than allowed: if there is none, the whole text fitted. Otherwise the
    // rest is treated as a single line and shortened if it is too wide.
    if (!ranOut && !layout.createLine().isValid())
        ranOut = true;
    layout.endLayout();

    const QString rest = text.mid(lastStart);
    if (ranOut) {
        lines.append(rest);
    } else {
        const QFontMetrics fm(painter->font());
        if (fm.horizontalAdvance(rest) > width) {
            lines.append(fm.elidedText(rest, mode, width));
            if (elided)
                *elided = true;
        } else {
            lines.append(rest);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void CoIconButton::drawLabel(QPainter* painter, const QStyleOptionButton* option)
{
    style()->drawControl(QStyle::CE_PushButtonLabel, option, painter, this);
}

void CoIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionButton option;
    initOption(&option);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    const QRect r = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);

    const int state = paintState();
    const QPixmap pixmap = statePixmap(state);

    QSize content, textSize;
    contentSizes(&content, &textSize);
    const QSize icon = m_iconSize.isValid() ? m_iconSize : QSize(0, 0);
    const bool horizontal = m_iconPosition == iconLeft || m_iconPosition == iconRight;
    const bool iconFirst = m_iconPosition == iconLeft || m_iconPosition == iconTop;

    const int lead = horizontal ? r.left() : r.top();
    const int extent = horizontal ? r.width() : r.height();
    const int trail = lead + extent; // one past the end
    int p = horizontal ? icon.width() : icon.height();
    int q = horizontal ? textSize.width() : textSize.height();
    // Room left over beyond the wanted content, or a negative shortfall. The switch below decides
    // who gains or loses it.
    const int e = extent - (horizontal ? content.width() : content.height());
    int leadOffset = 0;
    int trailOffset = 0;

    StretchMode mode = m_stretch;
    // These two modes place spare room between or around the parts; when there is a shortfall,
    // both parts have to shrink instead.
    if (e < 0 && (mode == stretchIn || mode == stretchOut))
        mode = stretchBoth;
    switch (mode) {
    case stretchIcon: p += e; break;
    case stretchText: q += e; break;
    case stretchAuto:
        if (horizontal)
            q += e;
        else
            p += e;
        break;
    case stretchBoth:
        if (p > 0 && q > 0) {
            // Shared in proportion. With p = 16, q = 48 and e = -8, g is -2, giving 14 and 42.
            // Handing e - g to the caption leaves no pixel lost to rounding.
            const int g = p * e / (p + q);
            p += g;
            q += e - g;
        } else if (p > 0) {
            p += e;
        } else if (q > 0) {
            q += e;
        } else {
            p += e / 2;
            q += e / 2;
        }
        break;
    case stretchOut:
        // Spare room goes to the outside: with e = 21 the pair starts 10 in and ends 11 before the
        // far edge.
        leadOffset = e / 2;
        trailOffset = leadOffset - e;
        break;
    // The sizes stay as measured. Icon and caption sit at opposite ends, and the gap between them
    // takes up the difference.
    default:
        break;
    }
    // A shortfall larger than a part would leave a negative length.
    p = qMax(0, p);
    q = qMax(0, q);

    int iconStart, textStart, textExtent;
    if (iconFirst) {
        iconStart = lead + leadOffset;
        // When no icon length remains, the caption takes the whole extent.
        if (p > 0) {
            textStart = trail + trailOffset - q;
            textExtent = q;
        } else {
            textStart = lead;
            textExtent = extent;
        }
    } else {
        iconStart = trail + trailOffset - p;
        if (p > 0) {
            textStart = lead + leadOffset;
            textExtent = q;
        } else {
            textStart = lead;
            textExtent = extent;
        }
    }
    QRect iconSlot, textSlot;
    if (horizontal) {
        iconSlot = QRect(iconStart, r.top(), p, r.height());
        textSlot = QRect(textStart, r.top(), textExtent, r.height());
    } else {
        iconSlot = QRect(r.left(), iconStart, r.width(), p);
        textSlot = QRect(r.left(), textStart, r.width(), textExtent);
    }

    if (!icon.isEmpty() && !iconSlot.isEmpty()) {
        QRect target = iconSlot;
        // A picture is not enlarged but centred in its slot: 16 pixels in a slot of 40 start 12
        // in. A smaller slot squeezes it. setX() leaves the right edge where it is, so the width
        // has to be set afterwards.
        if (target.width() > icon.width()) {
            target.setX(target.x() + (target.width() - icon.width()) / 2);
            target.setWidth(icon.width());
        }
        if (target.height() > icon.height()) {
            target.setY(target.y() + (target.height() - icon.height()) / 2);
            target.setHeight(icon.height());
        }
        if (!pixmap.isNull())
            painter.drawPixmap(target, pixmap);
    }

    if (!textSize.isEmpty() && !textSlot.isEmpty()) {
        bool elided = false;
        // The option's text was empty while the frame was drawn; it is filled in now, with the
        // caption already broken into lines, for the style to draw in the slot.
        option.text = elideMultiLineText(&painter, text(), textSlot.width(), m_textMaxLines, m_elideMode, &elided);
        m_textElided = elided;
        option.rect = textSlot;
        drawLabel(&painter, &option);
    } else {
        m_textElided = false;
    }
}

bool CoIconButton::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        QString tip = toolTip();
        // A tip set by the caller wins; otherwise a shortened caption is shown in full. With
        // neither, the ignored event goes on to the parent.
        if (tip.isEmpty() && m_textElided) {
            tip = text();
            tip.replace(QLatin1String("&&"), QLatin1String("&"));
        }
        if (tip.isEmpty()) {
            event->ignore();
            return true;
        }
        showWidgetToolTip(this, QPoint(0, m_toolTipBelow ? 26 : -36), tip);
        event->accept();
        return true;
    }
    // The base class handles the event first, so the measuring below comes after its own response
    // to the new style.
    const bool result = QAbstractButton::event(event);
    if (event->type() == QEvent::StyleChange) {
        const QString signature = themeImagePath(QString());
        if (signature != m_themeSignature) {
            m_themeSignature = signature;
            if (!m_iconName.isEmpty()) {
                // Reloads the picture from the new theme and refreshes the geometry itself, hence
                // the early return. Other style changes need just the new measurements.
                setIconName(m_iconName);
                return result;
            }
        }
        refreshGeometry();
    }
    return result;
}
