#include "tools/batch/BatchFormatDialog.h"

#include "common/shell/CoConfigStore.h"
#include "image/ImageFormat.h"
#include "image/save/SaveLocationWidget.h"
#include "image/save/SaveNameWidget.h"
#include "image/save/SaveOptionWidget.h"
#include "tools/batch/BatchFormatWorker.h"
#include "tools/batch/BatchProcessor.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

BatchFormatDialog::BatchFormatDialog(const QString& settingsKey, QWidget* parent)
    : CoDialog(parent), m_settingsKey(settingsKey)
{
    setWindowTitle(tr("format/convert"));
    auto* row = new QHBoxLayout;
    m_group = new QButtonGroup(this);
    const QStringList formats{QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"),
                              QStringLiteral("tiff"), QStringLiteral("bmp")};
    for (const QString& f : formats) {
        if (!IMG::canWriteFormat(f))
            continue;
        auto* button = new QRadioButton(f.toUpper(), this);
        button->setProperty("_format", f);
        m_group->addButton(button);
        row->addWidget(button);
        connect(button, &QRadioButton::clicked, this, &BatchFormatDialog::onRadioButtonClicked);
    }
    m_location = new SaveLocationWidget(this);
    m_name = new SaveNameWidget(this);
    m_option = new SaveOptionWidget(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &BatchFormatDialog::onAccepted);
    connect(buttons, &QDialogButtonBox::rejected, this, &BatchFormatDialog::reject);
    connect(this, &QDialog::finished, this, &BatchFormatDialog::onFinished);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_location);
    layout->addWidget(m_name);
    layout->addWidget(m_option);
    layout->addWidget(buttons);

    const QString stored = CoConfigStore::mapValue(m_settingsKey).value(QStringLiteral("format")).toString();
    for (QAbstractButton* b : m_group->buttons())
        if (b->property("_format").toString() == stored)
            b->click();
    if (!m_group->checkedButton() && !m_group->buttons().isEmpty())
        m_group->buttons().first()->click();
    m_location->loadConfig(m_settingsKey);
    m_name->loadConfig(m_settingsKey, QStringLiteral("format_"), QStringLiteral("_format"));
    m_option->loadConfig(m_settingsKey);
    onRadioButtonClicked();
}

QString BatchFormatDialog::format() const
{
    return m_group->checkedButton() ? m_group->checkedButton()->property("_format").toString() : QString();
}

void BatchFormatDialog::onRadioButtonClicked()
{
    if (!m_name)
        return;
    m_option->setFormat(format());
    m_name->setFormat(IMG::formatExtension(format()));
}

int BatchFormatDialog::exec(const QStringList& files)
{
    m_files = files;
    return QDialog::exec();
}

void BatchFormatDialog::onAccepted()
{
    if (!m_location->validate() || !m_name->validate())
        return;
    QVariantMap map;
    map.insert(QStringLiteral("title"), windowTitle());
    map.insert(QStringLiteral("format"), format());
    m_processor = new BatchProcessor;
    m_processor->setShowFolderButton(true);
    m_processor->setup(new BatchFormatWorker, m_files, QVariantList(), map, m_location->config(),
                       m_name->config(), m_option->config());
    accept();
}

void BatchFormatDialog::onFinished()
{
    QVariantMap map;
    map.insert(QStringLiteral("format"), format());
    CoConfigStore::setMapValue(m_settingsKey, map);
    m_location->config().save();
    m_name->config().save();
    m_option->config().save();
}
