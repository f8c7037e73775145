/*
 * Collects a target format, folder, naming rule and save options for a list of files and turns
 * them into a prepared BatchProcessor. The constructor builds the panels and restores the last
 * choices; a click on a format button then updates the option and name panels. exec() fills the
 * file list, and OK validates the panels before it builds the run, which is not started here.
 * However the dialog ends, the choices are saved under the settings key.
 */
#include "tools/batch/BatchFormatDialog.h"

#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "image/ImageFormat.h"
#include "image/save/SaveLocationWidget.h"
#include "image/save/SaveNameWidget.h"
#include "image/save/SaveOptionWidget.h"
#include "tools/batch/BatchFilenameListModel.h"
#include "tools/batch/BatchFormatWorker.h"
#include "tools/batch/BatchProcessor.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Each pair is a button label and the format id used in the settings and the run. The first entry
// is also the fallback when no stored format matches.
const char* const kFormats[][2] = {{"JPEG", "jpeg"}, {"BMP", "bmp"},   {"GIF", "gif"},
                                   {"PNG", "png"},   {"TIFF", "tiff"}, {"WEBP", "webp"}};
} // namespace

BatchFormatDialog::BatchFormatDialog(const QString& settingsKey, QWidget* parent)
    : CoDialog(parent), m_settingsKey(settingsKey)
{
    setWindowTitle(tr("format/changeformat"));
    m_model = new BatchFilenameListModel(this);
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("fileList"));
    m_list->setModel(m_model);
    m_list->setUniformRowHeights(true);
    m_list->setIndentation(0);
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    // An explicit minimum overrides the view's own size hint, so the layout may shrink the list
    // when the panels need the height.
    m_list->setMinimumHeight(1);

    auto* formatBox = new QGroupBox(tr("format/imageformat"), this);
    formatBox->setMinimumWidth(160);
    auto* formatLayout = new QVBoxLayout(formatBox);
    formatLayout->setSpacing(4);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    for (const auto& format : kFormats) {
        auto* button = new QRadioButton(QString::fromLatin1(format[0]), formatBox);
        button->setObjectName(QString::fromLatin1(format[1]));
        // format() and loadSettings() read the id from this property, so the visible label can
        // change without touching stored settings.
        button->setProperty("_format", QString::fromLatin1(format[1]));
        m_group->addButton(button);
        formatLayout->addWidget(button);
    }

    m_location = new SaveLocationWidget(this);
    m_name = new SaveNameWidget(this);
    m_option = new SaveOptionWidget(this);
    // The format chooses the quality page; the user cannot switch pages.
    m_option->hideQualityTabBar();

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_list, 1);
    top->addWidget(formatBox);
    auto* panels = new QHBoxLayout;
    panels->setContentsMargins(0, 0, 0, 0);
    panels->addWidget(m_location);
    panels->addWidget(m_option);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addLayout(panels);
    bottom->addWidget(m_name);
    auto* column = new QVBoxLayout;
    column->addLayout(top);
    column->addLayout(bottom);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(column, 1);
    layout->addWidget(buttons);

    // buttonClicked follows a user's click or click(), but not setChecked(); loadSettings()
    // therefore uses click().
    connect(m_group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &BatchFormatDialog::onRadioButtonClicked);
    connect(buttons, &QDialogButtonBox::accepted, this, &BatchFormatDialog::onAccepted);
    connect(buttons, &QDialogButtonBox::rejected, this, &BatchFormatDialog::reject);
    // finished follows both OK and Cancel, so the choices of a cancelled dialog are saved too.
    connect(this, &QDialog::finished, this, &BatchFormatDialog::onFinished);
    loadSettings();
}

QString BatchFormatDialog::format() const
{
    return m_group->checkedButton() ? m_group->checkedButton()->property("_format").toString() : QString();
}

// The option panel takes the format id, while the name panel takes the file extension that belongs
// to it.
void BatchFormatDialog::onRadioButtonClicked(QAbstractButton* button)
{
    const QString format = button ? button->property("_format").toString() : QString();
    m_option->setFormat(format);
    m_name->setFormat(IMG::formatExtension(format));
}

// A stored "png" clicks the PNG button. An empty or unknown value matches none, so the first
// button, JPEG, is clicked and the exclusive group has a choice from then on.
void BatchFormatDialog::loadSettings()
{
    const QString stored = CoConfigStore::mapValue(m_settingsKey).value(QStringLiteral("format")).toString();
    for (QAbstractButton* button : m_group->buttons())
        if (button->property("_format").toString() == stored)
            button->click();
    if (!m_group->checkedButton())
        m_group->buttons().first()->click();
    m_location->loadConfig(m_settingsKey);
    m_name->loadConfig(m_settingsKey, QStringLiteral("format_"), QStringLiteral("_format"));
    m_option->loadConfig(m_settingsKey);
    // The loaded option panel shows its own format's page; the checked button decides it.
    onRadioButtonClicked(m_group->checkedButton());
    // Converted copies are new files: there is nothing to back up.
    m_option->setBackupVisible(false);
}

// Keeps the files for onAccepted() and blocks until the dialog closes.
int BatchFormatDialog::exec(const QStringList& files)
{
    m_files = files;
    m_model->insertFiles(files, -1, nullptr, nullptr);
    if (m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0, 0));
    return QDialog::exec();
}

void BatchFormatDialog::showEvent(QShowEvent* event)
{
    CoDialog::showEvent(event);
    m_list->header()->resizeSection(0, 26);
}

// When a panel does not validate, the dialog stays open and no processor is made. The name panel
// is not checked while the location fails.
void BatchFormatDialog::onAccepted()
{
    if (!m_location->validate() || !m_name->validate())
        return;
    QVariantMap map;
    map.insert(QStringLiteral("title"), tr("format/changeformat"));
    map.insert(QStringLiteral("format"), format());
    // Made without a parent, so it outlives this dialog; the caller fetches it through
    // batchProcessor().
    m_processor = new BatchProcessor;
    m_processor->setShowFolderButton(true);
    // The processor takes over the worker and keeps its own configs. The empty list means that no
    // file carries extra data.
    m_processor->setup(new BatchFormatWorker, m_files, QVariantList(), map, m_location->config(),
                       m_name->config(), m_option->config());
    // Comes last, because it ends exec() and the caller may then ask for the processor.
    accept();
}

void BatchFormatDialog::onFinished()
{
    saveSettings();
}

void BatchFormatDialog::saveSettings()
{
    // This map holds the format alone; the three panels save their own settings through their
    // configs.
    QVariantMap map;
    map.insert(QStringLiteral("format"), format());
    CoConfigStore::setMapValue(m_settingsKey, map);
    m_location->config().save();
    m_name->config().save();
    m_option->config().save();
}
