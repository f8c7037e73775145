/*
 * Builds a collapsible section from a title row and an optional content widget, and keeps two
 * independent states in the row's mark. The mark's enabled state is the modified flag itself,
 * while its checked state follows whether the section is open. Clicking the title shows or hides
 * the content, restyles the row and then emits clicked().
 */
#include "tools/batch/BatchControlGroupFrame.h"

#include "common/widgets/CoIconButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

BatchControlGroupFrame::BatchControlGroupFrame(const QString& title, QWidget* content, QWidget* parent)
    : QFrame(parent), m_content(content)
{
    setObjectName(QStringLiteral("groupFrame"));
    m_titleFrame = new QFrame(this);
    m_titleFrame->setObjectName(QStringLiteral("title"));
    auto* titleLayout = new QHBoxLayout(m_titleFrame);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    m_titleButton = new CoIconButton(QStringLiteral("editor_plus"), m_titleFrame);
    m_titleButton->setObjectName(QStringLiteral("titleButton"));
    m_titleButton->setCheckable(true);
    m_titleButton->setStateOption(0);
    m_titleButton->setText(title);
    // The title's own width is ignored, so a long text cannot widen the panel; the stretch gives
    // it the space left by the mark.
    m_titleButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleLayout->addWidget(m_titleButton, 1, Qt::AlignVCenter);
    m_mark = new CoIconButton(QStringLiteral("batch_check"), m_titleFrame);
    m_mark->setStateOption(1);
    m_mark->setStateOption(2);
    m_mark->setCheckable(true);
    m_mark->setEnabled(false);
    m_mark->installEventFilter(this);
    titleLayout->addWidget(m_mark);
    connect(m_titleButton, &CoIconButton::clicked, this, &BatchControlGroupFrame::onButtonClicked);
    connect(m_mark, &CoIconButton::clicked, this, &BatchControlGroupFrame::onButtonClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleFrame);
    if (m_content) {
        m_content->setObjectName(QStringLiteral("content"));
        m_content->setParent(this);
        layout->addWidget(m_content);
        // Starts hidden to match the unchecked title button.
        m_content->hide();
    }
}

bool BatchControlGroupFrame::isModified() const
{
    return m_mark->isEnabled();
}

void BatchControlGroupFrame::setModified(bool modified)
{
    m_mark->setEnabled(modified);
}

bool BatchControlGroupFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The mark is an indicator only: its clicks go to what lies underneath.
    if (watched == m_mark) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::MouseButtonDblClick:
            event->ignore();
            // Returning true keeps the event from the button, and having ignored it lets Qt pass
            // it on to the parent widget.
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void BatchControlGroupFrame::onButtonClicked()
{
    if (sender() != m_titleButton)
        return;
    // The button has already toggled when clicked arrives, so this is the new state.
    const bool open = m_titleButton->isChecked();
    if (m_content)
        m_content->setVisible(open);
    m_titleFrame->setProperty("_expanded", open);
    // Qt does not reapply style sheet rules when a dynamic property changes; unpolish and polish
    // force it.
    m_titleFrame->style()->unpolish(m_titleFrame);
    m_titleFrame->style()->polish(m_titleFrame);
    m_mark->setChecked(open);
    emit clicked();
}
