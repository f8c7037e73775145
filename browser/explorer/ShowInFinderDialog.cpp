/*
 * Runs a modal notice about a file, with one button to reveal it and one to close. exec() first
 * consults a stored setting and may return without showing anything; the check box writes that
 * same setting once the dialog has closed.
 */
#include "browser/explorer/ShowInFinderDialog.h"

#include "common/platform/FileManager.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

ShowInFinderDialog::ShowInFinderDialog(const QString& filePath, QWidget* parent)
    : CoDialog(parent)
    , m_filePath(filePath)
{
    setWindowTitle(tr("status/completed"));
    auto* box = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout();
    m_showButton = new CoIconButton(this);
    m_showButton->setText(tr("showinfinder"));
    connect(m_showButton, &CoIconButton::clicked, this, &ShowInFinderDialog::onClicked);
    m_closeButton = new CoIconButton(this);
    m_closeButton->setText(tr("close") + QStringLiteral(" (Esc)"));
    connect(m_closeButton, &CoIconButton::clicked, this, &QWidget::close);
    buttons->addWidget(m_showButton);
    buttons->addWidget(m_closeButton);
    box->addLayout(buttons);
    box->addSpacing(8);
    m_checkBox = new QCheckBox(tr("cmd/dontshowagain"), this);
    box->addWidget(m_checkBox);
}

QString ShowInFinderDialog::settingKey()
{
    return QStringLiteral("Common/DoNotShowAgain");
}

// Reads the live keyboard state, since no key event need have reached this dialog. With a modifier
// held, the setting is cleared before the dialog opens, so it stays cleared unless the box is
// ticked again.
int ShowInFinderDialog::exec()
{
    if (CoConfigStore::value(settingKey(), false).toBool()) {
        if (QGuiApplication::queryKeyboardModifiers() == Qt::NoModifier)
            return 1;
        CoConfigStore::setValue(settingKey(), false);
    }
    const int result = QDialog::exec();
    // Checked after either button or Esc, so the tick counts however the dialog was closed.
    if (m_checkBox->isChecked())
        CoConfigStore::setValue(settingKey(), true);
    return result != 0 ? 1 : 0;
}

void ShowInFinderDialog::onClicked()
{
    FS::revealInExplorer(FS::PathInfo::fromPath(m_filePath));
    close();
}
