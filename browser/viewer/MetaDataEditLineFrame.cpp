/*
 * Provides the one-line widgets that MetaDataEditStringFrame works with through the overrides
 * below: an editor and a disabled line for display, both in the same grid cell.
 */
#include "browser/viewer/MetaDataEditLineFrame.h"

#include <QGridLayout>
#include <QLineEdit>

MetaDataEditLineFrame::MetaDataEditLineFrame(const QString& title, QWidget* parent)
    : MetaDataEditStringFrame(title, parent)
{
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(tr("cmd/leaveblanktoclear"));
    m_readOnly = new QLineEdit(this);
    m_readOnly->setEnabled(false);
    editorGrid()->addWidget(m_edit, 0, 0);
    editorGrid()->addWidget(m_readOnly, 0, 0);
    // The display line is the visible one at first; showing both would stack them in one cell.
    m_edit->hide();
    // textChanged also fires for setText, so a text set through setEditorText is reported like
    // typing if it differs from the old one.
    connect(m_edit, &QLineEdit::textChanged, this, &MetaDataEditBaseFrame::emitChanged);
}

QWidget* MetaDataEditLineFrame::editorWidget() const
{
    return m_edit;
}

QWidget* MetaDataEditLineFrame::readOnlyWidget() const
{
    return m_readOnly;
}

QString MetaDataEditLineFrame::editorText() const
{
    return m_edit->text();
}

void MetaDataEditLineFrame::setEditorText(const QString& text)
{
    m_edit->setText(text);
}

void MetaDataEditLineFrame::setReadOnlyText(const QString& text)
{
    m_readOnly->setText(text);
}

QString MetaDataEditLineFrame::joinPicked(const QString& text, const QString& picked) const
{
    // A list of keywords: one comma between entries, whether or not the user typed it.
    if (text.endsWith(QLatin1Char(',')))
        return text + QLatin1Char(' ') + picked;
    return text + QStringLiteral(", ") + picked;
}
