/*
 * Supplies the string frame with two plain-text editors, one for editing and one for display,
 * which share a grid cell and are shown in turn by the base's modeChanged.
 */
#include "browser/viewer/MetaDataEditTextFrame.h"

#include <QGridLayout>
#include <QTextEdit>

MetaDataEditTextFrame::MetaDataEditTextFrame(const QString& title, QWidget* parent)
    : MetaDataEditStringFrame(title, parent)
{
    for (QTextEdit** edit : {&m_edit, &m_readOnly}) {
        *edit = new QTextEdit(this);
        (*edit)->setAcceptRichText(false);
        (*edit)->setMinimumHeight(80);
        editorGrid()->addWidget(*edit, 0, 0);
    }
    m_readOnly->setEnabled(false);
    m_edit->hide();
    alignEditorRowTop();
    // setPlainText fires textChanged too, so emitChanged also runs when setEditorText fills the
    // editor from code, not just when the user types.
    connect(m_edit, &QTextEdit::textChanged, this, &MetaDataEditBaseFrame::emitChanged);
}

QWidget* MetaDataEditTextFrame::editorWidget() const
{
    return m_edit;
}

QWidget* MetaDataEditTextFrame::readOnlyWidget() const
{
    return m_readOnly;
}

QString MetaDataEditTextFrame::editorText() const
{
    return m_edit->toPlainText();
}

void MetaDataEditTextFrame::setEditorText(const QString& text)
{
    m_edit->setPlainText(text);
}

void MetaDataEditTextFrame::setReadOnlyText(const QString& text)
{
    m_readOnly->setPlainText(text);
}

QString MetaDataEditTextFrame::joinPicked(const QString& text, const QString& picked) const
{
    // A picked text starts a new line: "A" with "B" added becomes "A\nB".
    return text + QLatin1Char('\n') + picked;
}
