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
    // The style sheet may just have set the anchor colour.
    if (event->type() == QEvent::StyleChange)
        rebuild();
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
    adjustSize();
}
