#include "common/graphics/DropHintLabel.h"

#include <QEvent>

DropHintLabel::DropHintLabel(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("dropHintLabel"));
    setStyleSheet(QStringLiteral("padding: 16px;"));
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
}

void DropHintLabel::setHintText(const QString& text)
{
    m_hint = text;
    rebuild();
}

bool DropHintLabel::event(QEvent* event)
{
    const bool result = QLabel::event(event);
    // The style sheet may just have set the anchor colour or a font: the size follows the text.
    switch (event->type()) {
    case QEvent::StyleChange:
        rebuild();
        break;
    case QEvent::FontChange:
    case QEvent::Polish:
    case QEvent::Show:
        resizeToText();
        break;
    default:
        break;
    }
    return result;
}

void DropHintLabel::rebuild()
{
    if (m_hint.isEmpty())
        setText(QString());
    else
        setText(QStringLiteral("<style>a { color: #%1; }</style>")
                    .arg(m_anchorColor.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                + m_hint);
    resizeToText();
}

void DropHintLabel::resizeToText()
{
    const QSize before = size();
    adjustSize();
    // Kept centred in its view when the text grew or shrank.
    if (size() != before && parentWidget())
        move((parentWidget()->width() - width()) / 2, (parentWidget()->height() - height()) / 2);
}
