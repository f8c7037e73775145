/*
 * Builds widgets that the picker popups have in common and hands them back for the caller to lay
 * out or wire further. What is created gets a Qt parent, which deletes it, so callers keep plain
 * pointers.
 */
#include "common/pickers/PickerPopupParts.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoSliderBox.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

namespace PickerPopupParts {

CoSliderBox* addSliderRow(QGridLayout* grid, int row, const QString& label, double min, double mid, double max,
                          QWidget* parent)
{
    grid->addWidget(new QLabel(label, parent), row, 0);
    auto* box = new CoSliderBox(false, parent);
    box->setRange(min, mid, max);
    grid->addWidget(box, row, 1);
    return box;
}

QDialogButtonBox* addOkCancelButtons(CoPopup* popup, QWidget* parent, CoIconButton** restoreButton)
{
    // The run-time class name, so each popup class with its own Q_OBJECT looks its texts up under
    // its own name.
    const char* context = popup->metaObject()->className();
    auto* buttonBox = new QDialogButtonBox(parent);
    buttonBox->setObjectName(QStringLiteral("bottom"));
    auto* ok = new CoIconButton(buttonBox);
    ok->setText(QCoreApplication::translate(context, "ok"));
    auto* cancel = new CoIconButton(buttonBox);
    cancel->setText(QCoreApplication::translate(context, "cancel"));
    CoIconButton* restore = nullptr;
    if (restoreButton) {
        // Hands the button to the caller, who has to connect its click: the reset role triggers
        // neither accepted nor rejected.
        restore = *restoreButton = new CoIconButton(buttonBox);
        restore->setText(QCoreApplication::translate(context, "restoredefaults.short"));
    }
    // The roles decide which signal of the box a click raises, and let Qt order the buttons as the
    // platform does.
    buttonBox->addButton(ok, QDialogButtonBox::AcceptRole);
    buttonBox->addButton(cancel, QDialogButtonBox::RejectRole);
    if (restore)
        buttonBox->addButton(restore, QDialogButtonBox::ResetRole);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, popup, &CoPopup::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, popup, &CoPopup::reject);
    return buttonBox;
}

} // namespace PickerPopupParts
