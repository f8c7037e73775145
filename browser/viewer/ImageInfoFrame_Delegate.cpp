/*
 * Measures and paints the tree's cells with its own font, breaking lines in one column and drawing
 * a picture under the text where UserRole holds one. sizeHint() and paint() must agree on font,
 * margins and wrap mode, or text would be cut off or leave gaps. The wrap column and width have to
 * be set from outside before long values wrap.
 */
#include "browser/viewer/ImageInfoFrame_Delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

ImageInfoFrame_Delegate::ImageInfoFrame_Delegate(QObject* parent) : QStyledItemDelegate(parent)
{
    m_font.setPixelSize(12);
}

QSize ImageInfoFrame_Delegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option)
    const QFontMetrics fm(m_font);
    const QString text = index.data(Qt::DisplayRole).toString();
    // Other columns stay on one line. The 6 is the 3 pixel margin that paint() leaves on each
    // side.
    if (index.column() != m_wrapColumn)
        return QSize(fm.horizontalAdvance(text) + 6, fm.height() + 6);
    const QVariant imageData = index.data(Qt::UserRole);
    if (imageData.canConvert<QImage>() && !imageData.value<QImage>().isNull()) {
        const QImage image = imageData.value<QImage>();
        // With a font height of 15 and a picture of 120 the row is 144 high. paint() takes off 6
        // for margins, then 15 and 3 for the text and gap, which leaves exactly 120.
        return QSize(fm.horizontalAdvance(text) + 6, fm.height() + 6 + image.height() + 3);
    }
    QTextOption textOption(Qt::AlignTop);
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The wrap width is 0 until it is set, so the lower limit keeps the line width positive.
    const qreal lineWidth = qMax(1, m_wrapWidth - 6);
    qreal height = 0;
    // A text layout does not break at newline characters, so each part is laid out alone and the
    // heights are added.
    for (const QString& part : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(part, m_font);
        layout.setTextOption(textOption);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(lineWidth);
            height += line.height();
        }
        layout.endLayout();
    }
    return QSize(m_wrapWidth, int(height) + 6);
}

void ImageInfoFrame_Delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
    const bool selected = opt.state & QStyle::State_Selected;
    // The active colours are used even when the window is inactive, so the selection looks the
    // same without focus.
    if (selected)
        painter->fillRect(opt.rect, opt.palette.color(QPalette::Active, QPalette::Highlight));

    const QRect r = opt.rect.adjusted(3, 3, -3, -3);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->save();
    painter->setFont(m_font);
    painter->setPen(opt.palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
    const QVariant imageData = index.data(Qt::UserRole);
    const QImage image = imageData.canConvert<QImage>() ? imageData.value<QImage>() : QImage();
    if (!image.isNull()) {
        const QFontMetrics fm(m_font);
        // This overload takes the baseline, hence the added ascent.
        painter->drawText(QPoint(r.left(), r.top() + fm.ascent()), text);
        const QRect area(r.left(), r.top() + fm.height() + 3, r.width(), r.height() - fm.height() - 3);
        // A narrow column shrinks the picture in proportion: 160 x 120 in an area 80 wide becomes
        // 80 x 60.
        const QSize size = image.size().scaled(area.size(), Qt::KeepAspectRatio);
        painter->drawImage(QRect(area.topLeft(), size), image);
    } else {
        QTextOption textOption(Qt::AlignTop);
        textOption.setWrapMode(index.column() == m_wrapColumn ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                              : QTextOption::NoWrap);
        painter->drawText(QRectF(r), text, textOption);
    }
    painter->restore();
}
