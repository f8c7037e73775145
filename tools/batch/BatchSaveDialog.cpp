/*
 * Lets the user choose location, names and format in three widgets that share one settings key,
 * and hands their configs to the caller. The location steers the name widget: each change of it
 * decides whether original names may be used. OK closes the dialog only when location and names
 * are valid.
 */
#include "tools/batch/BatchSaveDialog.h"

#include "common/widgets/CoIconButton.h"
#include "image/save/SaveLocationWidget.h"
#include "image/save/SaveNameWidget.h"
#include "image/save/SaveOptionWidget.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
const QString kSettingsKey = QStringLiteral("Batch/Save");
}

BatchSaveDialog::BatchSaveDialog(bool originalAllowed, QWidget* parent) : CoDialog(parent)
{
    setWindowTitle(tr("save"));
    m_location = new SaveLocationWidget(this);
    m_name = new SaveNameWidget(this);
    m_option = new SaveOptionWidget(this);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_location);
    top->addWidget(m_option);
    top->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(top);
    column->addWidget(m_name);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(column, 1);
    layout->addWidget(buttons);

    m_location->setOriginalAllowed(originalAllowed);
    m_location->loadConfig(kSettingsKey);
    m_option->setFormatVisible(true);
    m_option->loadConfig(kSettingsKey);
    // Batch results are new files: there is nothing to back up.
    m_option->setBackupVisible(false);
    m_name->loadConfig(kSettingsKey, QStringLiteral("batch_"), QStringLiteral("_batch"));
    // Called by hand because the connection below does not exist yet while the stored location is
    // loaded; without it the name widget would not follow that location until the first change.
    onLocationChanged();

    connect(m_location, &SaveLocationWidget::configChanged, this, &BatchSaveDialog::onLocationChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, &BatchSaveDialog::onAccepted);
    connect(buttons, &QDialogButtonBox::rejected, this, &BatchSaveDialog::reject);
    // QDialog emits finished() for accept and reject alike, so Cancel also reaches onFinished().
    connect(this, &QDialog::finished, this, &BatchSaveDialog::onFinished);
}

SaveLocationConfig BatchSaveDialog::locationConfig() const
{
    return m_location->config();
}

SaveNameConfig BatchSaveDialog::nameConfig() const
{
    return m_name->config();
}

SaveOptionConfig BatchSaveDialog::optionConfig() const
{
    return m_option->config();
}

// A refused location or name leaves the dialog open. The names are not checked until the location
// passes.
void BatchSaveDialog::onAccepted()
{
    if (!m_location->validate() || !m_name->validate())
        return;
    accept();
}

void BatchSaveDialog::onFinished()
{
    m_location->config().save();
    m_name->config().save();
    m_option->config().save();
}

void BatchSaveDialog::onLocationChanged()
{
    // Photos are never given their own names in their own folder.
    m_name->setOriginalAllowed(m_location->config().type != 0);
}
