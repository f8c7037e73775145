/*
 * Lays out the levels of a path as clickable pieces of text and swaps them for a line edit on
 * demand. updateLayout turns the path and the width into m_segments, which painting and hit
 * testing both read, so it has to run after either changes. A segment's index is also its level in
 * the path; m_pressed and m_hovered hold such indexes, with -1 for none. Clicks and typed paths
 * both end in pathSelected, and the widget shows a new folder only once setPath is called.
 */
#include "browser/pathbar/PathViewTextWidget.h"

#include "common/widgets/CoToastHolder.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

PathViewTextWidget::PathViewTextWidget(QWidget* parent)
    : QWidget(parent)
{
    const QFontMetrics fm(font());
    m_rowHeight = int(fm.height() * 1.5);
    m_ellipsisWidth = fm.horizontalAdvance(m_ellipsis);
    m_preferredWidth = 2 * m_rowHeight;
    // Without tracking, move events come only while a button is held, and hovering would not
    // colour a level.
    setMouseTracking(true);
}

void PathViewTextWidget::setPath(const FS::PathInfo& path)
{
    m_path = path;
    // Both are indexes into the old path's levels and could point at a wrong or missing one in the
    // new path.
    m_pressed = -1;
    m_hovered = -1;
    updateLayout();
}

void PathViewTextWidget::setSegmentsEnabled(bool enabled)
{
    m_segmentsEnabled = enabled;
    update();
}

QSize PathViewTextWidget::sizeHint() const
{
    return QSize(m_preferredWidth, m_rowHeight);
}

void PathViewTextWidget::updateLayout()
{
    m_preferredWidth = 0;
    m_elided = false;
    m_segments.clear();
    if (m_segmentsEnabled && m_path.levelCount() > 0) {
        const QFontMetrics fm(font());
        const int sepWidth = fm.horizontalAdvance(m_path.separator());
        const QStringList& names = m_path.names();
        int x = 0;
        // With widths of 5 for "/", 30 and 28 for two names and 5 for a separator, the pieces
        // start at 0, 5 and 40, and the whole is 68 wide.
        for (int i = 0; i < names.size(); ++i) {
            Segment segment;
            const int w = fm.horizontalAdvance(names.at(i));
            segment.rect = QRect(x, 0, w, m_rowHeight);
            segment.text = names.at(i);
            m_segments.append(segment);
            x += w;
            // The root "/" is its own separator.
            if (i + 1 < names.size() && !names.at(i).endsWith(m_path.separator()))
                x += sepWidth;
        }
        m_preferredWidth = x;

        // The path counts as too long once less than the width of the dots would stay free: with
        // 12 for the dots and 68 for the path, a width of 80 shows it whole and 79 cuts it.
        if (m_availableWidth - m_ellipsisWidth < x) {
            m_elided = true;
            // Moves the row so that its end meets the right edge, which pushes the upper levels
            // out at the left. Hidden segments stay in the list, so that index and level still
            // agree.
            const int shift = m_availableWidth - x;
            for (Segment& segment : m_segments) {
                segment.rect.translate(shift, 0);
                const int left = segment.rect.left();
                // QRect::right() is one less than left plus width, so the edge is worked out by
                // hand.
                const int right = left + segment.rect.width();
                if (right < m_ellipsisWidth) {
                    segment.visible = false;
                } else if (left < m_ellipsisWidth) {
                    // Drops whole characters until the rest starts beyond the dots. Six letters of
                    // 10 each from -20 to 40, with dots 12 wide, give -10, 0, 10, 20: four letters
                    // go and two remain from 20 to 40.
                    int pos = left;
                    int dropped = 0;
                    while (dropped < segment.text.size()) {
                        const int w = fm.horizontalAdvance(segment.text.at(dropped));
                        pos += w;
                        ++dropped;
                        if (pos > m_ellipsisWidth)
                            break;
                    }
                    const QString rest = segment.text.mid(dropped);
                    // Widths of single characters can add up to more than the width of the whole
                    // text, so the start may pass the right edge even with letters left.
                    if (rest.isEmpty() || pos >= right) {
                        segment.visible = false;
                    } else {
                        segment.text = rest;
                        segment.rect = QRect(pos, 0, right - pos, m_rowHeight);
                    }
                }
            }
        }
        int first = -1;
        for (int i = 0; i < m_segments.size(); ++i) {
            if (m_segments.at(i).visible) {
                first = i;
                break;
            }
        }
        // Dropping whole characters or levels leaves a gap after the dots. The visible rest moves
        // left to close it: a piece starting at 20 behind dots 12 wide shifts by -8, and so do
        // those after it.
        if (m_elided && first >= 0 && m_segments.at(first).rect.left() > m_ellipsisWidth) {
            const int dx = m_ellipsisWidth - m_segments.at(first).rect.left();
            for (int i = first; i < m_segments.size(); ++i)
                m_segments[i].rect.translate(dx, 0);
        }
    }
    // The size hint follows the full, uncut width, so the parent layout must ask for it again.
    updateGeometry();
    update();
}

int PathViewTextWidget::segmentAt(const QPoint& pos) const
{
    // Separators, the dots and the free space belong to no segment and give -1.
    for (int i = 0; i < m_segments.size(); ++i) {
        if (m_segments.at(i).visible && m_segments.at(i).rect.contains(pos))
            return i;
    }
    return -1;
}

void PathViewTextWidget::mousePressEvent(QMouseEvent* event)
{
    m_pressed = segmentAt(event->pos());
    m_hovered = m_pressed;
    update();
    QWidget::mousePressEvent(event);
}

void PathViewTextWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Both results are taken before the signal, since a slot may set a new path and rebuild the
    // segments. A press on a level released elsewhere, or the reverse, does nothing.
    const int at = segmentAt(event->pos());
    const bool besideLevels = at < 0 && m_pressed < 0 && event->button() == Qt::LeftButton && rect().contains(event->pos());
    if (m_path.levelCount() > 0 && at >= 0 && at == m_pressed) {
        const FS::PathInfo chosen = m_path.upToLevel(at);
        if (chosen.levelCount() > 0)
            emit pathSelected(chosen);
    }
    m_pressed = -1;
    update();
    QWidget::mouseReleaseEvent(event);
    if (besideLevels)
        startEditing();
}

void PathViewTextWidget::startEditing()
{
    // The field is made on first use and then kept, as a child of this widget.
    if (!m_editor) {
        m_editor = new QLineEdit(this);
        m_editor->setObjectName(QStringLiteral("pathEdit"));
        m_editor->setPlaceholderText(tr("folder/typepath"));
        m_editor->hide();
        m_editor->installEventFilter(this);
        connect(m_editor, &QLineEdit::returnPressed, this, &PathViewTextWidget::acceptTypedPath);
    }
    m_editing = true;
    m_pressed = -1;
    m_hovered = -1;
    m_editor->setGeometry(rect());
    m_editor->setText(m_path.levelCount() > 0 ? QDir::toNativeSeparators(m_path.filePath()) : QString());
    m_editor->selectAll();
    m_editor->show();
    m_editor->setFocus(Qt::MouseFocusReason);
    update();
}

void PathViewTextWidget::stopEditing()
{
    if (!m_editing)
        return;
    // Cleared first because hiding the field takes its focus, and the filter answers that with
    // another stopEditing, which then returns at once.
    m_editing = false;
    if (m_editor) {
        const bool hadFocus = m_editor->hasFocus();
        m_editor->hide();
        if (hadFocus)
            m_editor->clearFocus();
    }
    update();
}

void PathViewTextWidget::acceptTypedPath()
{
    if (!m_editor)
        return;
    // Only a lone "~" or a leading "~/" stands for the home folder; "~name" is read as a relative
    // path.
    QString typed = m_editor->text().trimmed();
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/")))
        typed = QDir::homePath() + typed.mid(1);
    // A relative path is read from the folder shown, as a shell would.
    if (!typed.isEmpty() && QDir::isRelativePath(typed) && m_path.levelCount() > 0)
        typed = m_path.filePath() + QLatin1Char('/') + typed;
    // With /a/b shown, "../c" becomes /a/b/../c and is cleaned to /a/c. Empty text, a file or a
    // missing folder gives an empty path.
    const QFileInfo info(typed);
    const FS::PathInfo chosen =
        typed.isEmpty() || !info.isDir() ? FS::PathInfo() : FS::PathInfo::fromPath(QDir::cleanPath(info.absoluteFilePath()));
    if (chosen.levelCount() == 0) {
        // Refused: the field stays with the text, so the user can mend it.
        // Below the field, so the text stays readable.
        CoToastHolder::postMessage(CoToastHolder::anchorPoint(this) + QPoint(0, height() + 6),
                                   tr("folder/nosuchfolder").arg(m_editor->text().trimmed()));
        m_editor->selectAll();
        return;
    }
    // Editing ends before the signal, so slots already find the bar showing levels.
    stopEditing();
    emit pathSelected(chosen);
}

bool PathViewTextWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor) {
        // The page's own Return and Escape shortcuts must not take these keys from the field.
        if (event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                // An accepted override makes Qt send the key on as a normal press: Return then
                // reaches returnPressed, and Escape the check below.
                event->accept();
                return true;
            }
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            stopEditing();
            return true;
        }
        // Leaving the field gives up the typing, as a click elsewhere does in file managers; a
        // message shown over it (a popup) does not count.
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason
            && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
            stopEditing();
    }
    return QWidget::eventFilter(watched, event);
}

void PathViewTextWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int at = segmentAt(event->pos());
    if (at != m_hovered) {
        m_hovered = at;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void PathViewTextWidget::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
}

void PathViewTextWidget::leaveEvent(QEvent* event)
{
    // No move event arrives once the mouse is outside, so the last level would stay coloured.
    m_hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

void PathViewTextWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_editor)
        m_editor->setGeometry(rect());
    // This is 0 until the first resize, so a path set earlier is laid out with its levels hidden
    // and gets its real layout here.
    m_availableWidth = width();
    updateLayout();
}

void PathViewTextWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QStyleOption option;
    option.initFrom(this);
    // A plain QWidget subclass has to draw this itself for a style sheet background to appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    if (m_path.levelCount() == 0 || m_editing)
        return;
    const QFontMetrics fm = painter.fontMetrics();
    const QColor normal = palette().color(foregroundRole());
    for (int i = 0; i < m_segments.size(); ++i) {
        const Segment& segment = m_segments.at(i);
        if (!segment.visible)
            continue;
        QColor pen = normal;
        // While a level is pressed no other one shows the hover colour. Colours left unset are
        // invalid and keep the normal look.
        if (i == m_pressed) {
            if (m_pressedBackgroundColor.isValid())
                painter.fillRect(segment.rect, m_pressedBackgroundColor);
            if (m_pressedTextColor.isValid())
                pen = m_pressedTextColor;
        } else if (m_pressed < 0 && i == m_hovered && m_hoverTextColor.isValid()) {
            pen = m_hoverTextColor;
        }
        painter.setPen(pen);
        // drawText takes the baseline here: in a row of 24, a font 16 high with an ascent of 12
        // gives 4 + 12 = 16.
        const int y = int(segment.rect.top() + (segment.rect.height() - fm.height()) * 0.5 + fm.ascent());
        painter.drawText(segment.rect.left(), y, segment.text);
        // The separator fills the gap up to the next segment. Hidden levels were skipped above
        // together with theirs, so none is drawn under the dots.
        if (i + 1 < m_segments.size() && !m_path.names().value(i).endsWith(m_path.separator())) {
            const QRect next = m_segments.at(i + 1).rect;
            const int left = segment.rect.left() + segment.rect.width();
            painter.setPen(normal);
            painter.drawText(QRect(left, 0, next.left() - left, m_rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             QString(m_path.separator()));
        }
    }
    if (m_elided) {
        painter.setPen(normal);
        painter.drawText(QRect(0, 0, m_ellipsisWidth, m_rowHeight), Qt::AlignLeft | Qt::AlignVCenter, m_ellipsis);
    }
}
