/*
 * Builds the group box of save options and keeps a SaveOptionConfig in step with its controls. A
 * user's change runs through updateConfig() or the backup handler into storeControls(), which
 * reads the controls into m_config and emits configChanged(). The other way, updateFromConfig()
 * writes m_config into the controls with m_updating set, so that the signals they send meanwhile
 * are not stored. The quality pages follow the format combo while its row is shown, and otherwise
 * the format the owner passes to setFormat().
 */
#include "image/save/SaveOptionWidget.h"

#include "common/fs/PathInfo.h"
#include "common/pickers/WheelEventEater.h"
#include "common/platform/FileManager.h"
#include "common/shell/CoSandbox.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/CoIconButton.h"
#include "image/ImageFormat.h"
#include "image/save/SaveOptionQualityTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>


#include "common/widgets/DpiComboBox.h"

namespace {

QComboBox* makeDpiCombo()
{
    return new DpiComboBox(true);
}

// The cast is unchecked, so the combo has to be one made by makeDpiCombo().
void selectNearestDpi(QComboBox* combo, int dpi)
{
    static_cast<DpiComboBox*>(combo)->setDpi(dpi);
}

} // namespace

SaveOptionWidget::SaveOptionWidget(QWidget* parent)
    : QWidget(parent)
{
    WheelEventEater* eater = WheelEventEater::instance();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_group = new QGroupBox(tr("saveoption/title"));
    outer->addWidget(m_group);
    auto* box = new QVBoxLayout(m_group);
    box->setSpacing(4);

    m_formatRow = new QWidget;
    auto* formatLine = new QHBoxLayout(m_formatRow);
    formatLine->setContentsMargins(0, 0, 0, 0);
    formatLine->addWidget(new QLabel(tr("format/imageformat")));
    m_formatCombo = new QComboBox;
    // The empty string as item data stands for keeping the original format. It sits at index 0,
    // which updateFormatComboBox() falls back to.
    m_formatCombo->addItem(tr("format/originalformat"), QString());
    for (const QString& name : IMG::supportedFormats(true))
        m_formatCombo->addItem(name.toUpper(), name);
    eater->attachComboBox(m_formatCombo);
    formatLine->addWidget(m_formatCombo, 1, Qt::AlignLeft);
    box->addWidget(m_formatRow);
    // Hidden until setFormatVisible(true). While it is hidden, updateWidgets() leaves the quality
    // pages alone, so a format given through setFormat() persists.
    m_formatRow->hide();

    m_qualityTab = new SaveOptionQualityTab;
    box->addWidget(m_qualityTab);
    // Signals may arrive from here on, while the boxes below are still null. m_updating is true
    // from its initializer, so updateConfig() returns before it touches them.
    connect(m_qualityTab, &SaveOptionQualityTab::valueChanged, this, &SaveOptionWidget::updateConfig);
    updateFormatComboBox();
    connect(m_formatCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &SaveOptionWidget::updateConfig);

    auto* options = new QVBoxLayout;
    options->setSpacing(2);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(2, 1);
    m_backupCaption = new QLabel(tr("folder/backupfolder"));
    m_backupCaption->setAlignment(Qt::AlignCenter);
    m_backupCaption->setProperty("_fontSize", "small");
    m_backupCaption->setProperty("_shadow", "true");
    grid->addWidget(m_backupCaption, 0, 1);
    m_backupBox = new QCheckBox(tr("saveoption/backup"));
    grid->addWidget(m_backupBox, 1, 0);
    m_backupButton = new CoIconButton;
    m_backupButton->setText(userPicturesDisplayPath());
    m_backupButton->setEnabled(QFileInfo(userPicturesPath()).isDir());
    grid->addWidget(m_backupButton, 1, 1);
    options->addLayout(grid);
    // clicked is not emitted by setChecked(), so loading a config with backup on does not ask for
    // folder access.
    connect(m_backupBox, &QCheckBox::clicked, this, &SaveOptionWidget::onBackupCheckBoxClicked);
    connect(m_backupButton, &CoIconButton::clicked, this, &SaveOptionWidget::onBackupFolderButtonClicked);

    m_keepExifBox = new QCheckBox(tr("saveoption/keepmetadata"));
    m_keepFileTimeBox = new QCheckBox(tr("saveoption/keepfiletime"));
    options->addWidget(m_keepExifBox);
    options->addWidget(m_keepFileTimeBox);
    connect(m_keepExifBox, &QCheckBox::clicked, this, &SaveOptionWidget::updateConfig);
    connect(m_keepFileTimeBox, &QCheckBox::clicked, this, &SaveOptionWidget::updateConfig);

    auto* dpiLine = new QHBoxLayout;
    dpiLine->setContentsMargins(0, 0, 0, 0);
    m_dpiBox = new QCheckBox(tr("metadata/dpi"));
    dpiLine->addWidget(m_dpiBox, 0, Qt::AlignLeft);
    m_dpiCombo = makeDpiCombo();
    m_dpiCombo->setMaxVisibleItems(25);
    eater->attachComboBox(m_dpiCombo);
    dpiLine->addWidget(m_dpiCombo, 1, Qt::AlignLeft);
    options->addLayout(dpiLine);
    connect(m_dpiBox, &QCheckBox::clicked, this, &SaveOptionWidget::updateConfig);
    connect(m_dpiCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &SaveOptionWidget::updateConfig);
    box->addLayout(options);

    m_updating = false;
    updateFromConfig();
}

void SaveOptionWidget::setBackupVisible(bool visible)
{
    m_backupCaption->setVisible(visible);
    m_backupBox->setVisible(visible);
    m_backupButton->setVisible(visible);
}

// Does not emit configChanged(); a caller that depends on the loaded values reads config()
// afterwards.
void SaveOptionWidget::loadConfig(const QString& prefix)
{
    m_config.setPrefix(prefix);
    m_config.load();
    updateFromConfig();
}

// Yields 0 when the combo has no current item, because an invalid QVariant converts to 0.
int SaveOptionWidget::dpi() const
{
    return m_dpiCombo->currentData().toInt();
}

void SaveOptionWidget::setFormatVisible(bool visible)
{
    m_formatRow->setVisible(visible);
    // Goes back to the format held in m_config, replacing one set earlier through setFormat().
    m_qualityTab->setFormat(m_config.format);
}

// Affects the quality pages only. The combo and m_config.format stay as they are, so config() does
// not report this format.
void SaveOptionWidget::setFormat(const QString& format)
{
    m_qualityTab->setFormat(format);
}

void SaveOptionWidget::hideQualityTabBar()
{
    m_qualityTab->setTabVisible(0, false);
    m_qualityTab->setTabVisible(1, false);
    m_qualityTab->setFramed(false);
}

void SaveOptionWidget::setImage(const QImage& image)
{
    m_qualityTab->setImage(image);
}

void SaveOptionWidget::setDpi(int dpi)
{
    selectNearestDpi(m_dpiCombo, dpi);
}

void SaveOptionWidget::setTitle(const QString& title)
{
    m_group->setTitle(title);
    // An empty title also makes the group flat, which drops most of its frame.
    m_group->setFlat(title.isEmpty());
}

void SaveOptionWidget::updateFormatComboBox()
{
    // A format that is not in the list selects index 0, the original format. m_config.format
    // itself is kept until the next storeControls() overwrites it with the combo's data.
    int index = 0;
    for (int i = 0; i < m_formatCombo->count(); ++i) {
        if (m_formatCombo->itemData(i).toString() == m_config.format) {
            index = i;
            break;
        }
    }
    m_formatCombo->setCurrentIndex(index);
    m_qualityTab->setFormat(m_config.format);
}

void SaveOptionWidget::updateWidgets()
{
    const bool dpi = m_dpiBox->isChecked();
    m_dpiCombo->setEnabled(dpi);
    m_dpiCombo->setVisible(dpi);
    // isHidden() is true only after an explicit hide. isVisible() would also be false while the
    // parent window has not been shown yet, and the pages would then miss the format.
    if (!m_formatRow->isHidden())
        m_qualityTab->setFormat(m_formatCombo->currentData().toString());
}

void SaveOptionWidget::updateConfig()
{
    // During updateFromConfig() some controls still show old values; storing at that point would
    // overwrite loaded settings that have not reached their controls.
    if (m_updating)
        return;
    storeControls();
}

void SaveOptionWidget::storeControls()
{
    // Runs first because it can switch the quality page. That switch reports valueChanged and
    // enters updateConfig() again; the nested pass finds the right page and ends, so one format
    // change can emit configChanged() twice.
    updateWidgets();
    m_config.jpegQuality = m_qualityTab->jpegQuality();
    m_config.webpQuality = m_qualityTab->webpQuality();
    // Backup counts as on only while the pictures folder is readable, whatever the box shows.
    m_config.backup = m_backupBox->isChecked() && CoSandbox::instance()->isReadable(picturesPath());
    m_config.keepExif = m_keepExifBox->isChecked();
    m_config.keepFileTime = m_keepFileTimeBox->isChecked();
    m_config.dpiEnabled = m_dpiBox->isChecked();
    m_config.dpi = dpi();
    m_config.format = m_formatCombo->currentData().toString();
    emit configChanged();
}

void SaveOptionWidget::updateFromConfig()
{
    m_updating = true;
    m_qualityTab->setJpegQuality(m_config.jpegQuality);
    m_qualityTab->setWebpQuality(m_config.webpQuality);
    m_backupBox->setChecked(m_config.backup && CoSandbox::instance()->isReadable(picturesPath()));
    // Writes the result back: a stored backup setting of true with an unreadable folder becomes
    // false in m_config too, so config() agrees with the box.
    m_config.backup = m_backupBox->isChecked();
    m_keepExifBox->setChecked(m_config.keepExif);
    m_keepFileTimeBox->setChecked(m_config.keepFileTime);
    m_dpiBox->setChecked(m_config.dpiEnabled);
    setDpi(m_config.dpi);
    updateFormatComboBox();
    updateWidgets();
    m_updating = false;
}

void SaveOptionWidget::onBackupCheckBoxClicked()
{
    if (m_backupBox->isChecked()) {
        // Access comes before the folder is created. On refusal the box is cleared and nothing is
        // stored or emitted; setChecked() does not emit clicked, so this handler is not entered
        // again.
        if (!CoSandbox::instance()->requestAccess(picturesPath(), 0, nullptr, nullptr)) {
            m_backupBox->setChecked(false);
            return;
        }
        const QString folder = userPicturesPath();
        // mkpath() also creates missing parent folders.
        if (!QFileInfo(folder).isDir())
            QDir().mkpath(folder);
    }
    if (m_updating)
        return;
    storeControls();
}

void SaveOptionWidget::onBackupFolderButtonClicked()
{
    FS::revealInExplorer(FS::PathInfo::fromPath(userPicturesPath()));
}
