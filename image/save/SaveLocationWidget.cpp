/*
 * Keeps three radio buttons, a sub-folder field and a folder label in step with one
 * SaveLocationConfig. Input runs through updateConfig() into the value; loadConfig() runs the
 * other way through updateFromConfig(), with m_updating blocking the echo. The chosen folder is
 * the exception: it goes into the value straight from the folder dialog or from validate().
 * Nothing is written to the store here, so the owner calls validate(), takes config() and saves
 * that.
 */
#include "image/save/SaveLocationWidget.h"

#include "common/shell/CoSandbox.h"
#include "common/widgets/CoElidedLabel.h"
#include "common/widgets/CoIconButton.h"
#include "image/save/SaveNameValidator.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Makes one choice's row and hands its layout back through the pointer. The widget has no parent
// yet and gets one when the caller adds it to a layout.
QWidget* row(QVBoxLayout** layout, int spacing)
{
    auto* widget = new QWidget;
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    // A negative spacing keeps the style's own.
    if (spacing >= 0)
        (*layout)->setSpacing(spacing);
    return widget;
}

} // namespace

SaveLocationWidget::SaveLocationWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(tr("savelocation/savelocation"));
    outer->addWidget(group);
    auto* box = new QVBoxLayout(group);
    box->setSpacing(6);
    // The radio buttons sit in different row widgets, and Qt makes them exclusive by themselves
    // only among siblings. The group joins them across the rows.
    auto* buttons = new QButtonGroup(this);
    buttons->setExclusive(true);

    QVBoxLayout* layout = nullptr;
    m_originalRow = row(&layout, -1);
    m_originalRadio = new QRadioButton(tr("savelocation/original"));
    layout->addWidget(m_originalRadio);
    box->addWidget(m_originalRow);

    m_subfolderRow = row(&layout, 2);
    m_subfolderRadio = new QRadioButton(tr("savelocation/subfolder"));
    m_subfolderEdit = new QLineEdit;
    // Dot names are off: this text is a whole folder name, where "." or ".." would point
    // elsewhere.
    m_subfolderEdit->setValidator(new SaveNameValidator(false, m_subfolderEdit));
    m_subfolderEdit->setStyleSheet(QStringLiteral("margin-left: 24px;"));
    layout->addWidget(m_subfolderRadio);
    layout->addWidget(m_subfolderEdit);
    box->addWidget(m_subfolderRow);

    QWidget* customRow = row(&layout, 2);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    m_customRadio = new QRadioButton(tr("savelocation/customfolder"));
    m_folderButton = new CoIconButton;
    m_folderButton->setText(QString(QChar(0x2026)));
    m_folderButton->setStyleSheet(QStringLiteral("padding-top: 0px; padding-bottom: 0px;"));
    line->addWidget(m_customRadio);
    line->addSpacing(8);
    line->addWidget(m_folderButton);
    line->addStretch();
    layout->addLayout(line);
    m_folderLabel = new CoElidedLabel;
    m_folderLabel->setElideMode(Qt::ElideMiddle);
    m_folderLabel->setElidedToolTip(true);
    // Ignoring the width hint lets a long path be elided instead of widening the dialog; the
    // tooltip shows it in full.
    m_folderLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_folderLabel->setProperty("box", true);
    m_folderLabel->setStyleSheet(QStringLiteral("margin-left: 24px; min-width: 240px; padding: 2px;"));
    layout->addWidget(m_folderLabel);
    box->addWidget(customRow);
    box->addStretch();

    buttons->addButton(m_originalRadio);
    buttons->addButton(m_subfolderRadio);
    buttons->addButton(m_customRadio);

    // clicked comes only from the user, not from setChecked(), whereas textChanged below also
    // fires on setText(). That is why filling the field needs the m_updating guard.
    connect(m_originalRadio, &QRadioButton::clicked, this, &SaveLocationWidget::updateConfig);
    connect(m_subfolderRadio, &QRadioButton::clicked, this, &SaveLocationWidget::updateConfig);
    connect(m_customRadio, &QRadioButton::clicked, this, &SaveLocationWidget::updateConfig);
    connect(m_subfolderEdit, &QLineEdit::textChanged, this, &SaveLocationWidget::updateConfig);
    connect(m_folderButton, &CoIconButton::clicked, this, &SaveLocationWidget::onCustomFolderButtonClicked);

    // Until here the flag kept signals from reaching updateConfig() while controls were still
    // being made.
    m_updating = false;
    updateFromConfig();
}

// The prefix has to be set first, because load() derives its key from it and does nothing without
// one.
void SaveLocationWidget::loadConfig(const QString& prefix)
{
    m_config.setPrefix(prefix);
    m_config.load();
    updateFromConfig();
}

void SaveLocationWidget::updateWidgets()
{
    m_subfolderEdit->setEnabled(m_subfolderRadio->isChecked());
    m_folderButton->setEnabled(m_customRadio->isChecked());
    m_folderLabel->setEnabled(m_customRadio->isChecked());
}

// Copies the controls into the value and then announces it, so a listener that calls config()
// already sees the new state.
void SaveLocationWidget::updateConfig()
{
    if (m_updating)
        return;
    updateWidgets();
    if (m_subfolderRadio->isChecked()) {
        m_config.type = 1;
        // The value gets the trimmed name while the field keeps the spaces as typed; trimming the
        // field would disturb the typing.
        m_config.subfolder = m_subfolderEdit->text().trimmed();
    } else if (m_customRadio->isChecked()) {
        // The folder itself is not read back from the label, whose text is in native form.
        m_config.type = 2;
    } else {
        m_config.type = 0;
    }
    emit configChanged();
}

// The flag covers the whole fill. Without it, setText() would call updateConfig() halfway and
// overwrite the value from half-filled controls.
void SaveLocationWidget::updateFromConfig()
{
    m_updating = true;
    if (m_config.type == 1)
        m_subfolderRadio->setChecked(true);
    else if (m_config.type == 2)
        m_customRadio->setChecked(true);
    else
        m_originalRadio->setChecked(true);
    m_subfolderEdit->setText(m_config.subfolder);
    m_folderLabel->setText(QDir::toNativeSeparators(m_config.customFolder));
    updateWidgets();
    m_updating = false;
}

void SaveLocationWidget::onCustomFolderButtonClicked()
{
    // The start folder goes to the dialog directly: changing the process's current folder
    // would move it under any worker thread resolving relative paths meanwhile.
    const QString chosen = QFileDialog::getExistingDirectory(this, QString(), m_config.customFolder,
                                                             QFileDialog::ShowDirsOnly);
    // An empty result means the dialog was cancelled, and the earlier folder stays.
    if (chosen.isEmpty())
        return;
    m_config.customFolder = chosen;
    m_folderLabel->setText(QDir::toNativeSeparators(chosen));
}

// The sub-folder row goes with the original row because a sub-folder also lies in the source
// folder.
void SaveLocationWidget::setOriginalAllowed(bool allowed)
{
    m_config.setOriginalAllowed(allowed);
    m_originalRow->setEnabled(allowed);
    m_subfolderRow->setEnabled(allowed);
    // setChecked() does not emit clicked, so updateConfig() does not run; m_config has already
    // made its own move to the custom folder above.
    if (!allowed && m_originalRadio->isChecked())
        m_customRadio->setChecked(true);
}

// On false the page should stay open. For a bad sub-folder the default is filled in and selected
// for the user to confirm or overtype, and setText() carries it into the value through
// updateConfig().
bool SaveLocationWidget::validate()
{
    if (m_subfolderRadio->isChecked()) {
        const QString text = m_subfolderEdit->text();
        // "." and ".." would write into the source folder or above it.
        if (text.trimmed().isEmpty() || SaveNameValidator::isDotName(text)) {
            m_subfolderEdit->setFocus(Qt::OtherFocusReason);
            m_subfolderEdit->setText(m_config.defaultSubfolder);
            m_subfolderEdit->selectAll();
            return false;
        }
    }
    if (m_customRadio->isChecked()) {
        QString granted;
        if (!CoSandbox::instance()->requestAccess(m_config.customFolder, 2, &granted, nullptr))
            return false;
        // The access request may answer with a different path. It replaces the chosen one, so
        // config() has to be read after this call and not before.
        if (!granted.isEmpty() && granted != m_config.customFolder) {
            m_config.customFolder = granted;
            m_folderLabel->setText(QDir::toNativeSeparators(granted));
        }
    }
    return true;
}
