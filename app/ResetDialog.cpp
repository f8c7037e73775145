/*
 * Asks a single yes/no question and answers through the dialog's result code. The caller reads
 * option() afterwards to learn which reset was confirmed.
 */
#include "app/ResetDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

ResetDialog::ResetDialog(QWidget* parent)
    : CoDialog(parent)
    , m_option(0)
{
    setWindowTitle(tr("reset/resetsettings"));
    auto* layout = new QVBoxLayout(this);
    // Ties the window to its layout's size hint, so it cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(12);
    layout->addWidget(new QLabel(tr("reset/queryreset"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ResetDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ResetDialog::reject);
}

void ResetDialog::onButtonGroupClicked()
{
    // No choices are offered: the option stays 0, the full settings reset.
}
