/*
 * Collects where and in which format the tiles of a split are saved. The constructor fills the
 * widgets from the stored settings and connects the signals afterwards; from then on updateConfig
 * copies each format or quality change into m_option, while the location is read from its widget
 * on request. OK closes the dialog only with a valid location, and onFinished stores location and
 * options.
 */
#include "tools/batch/BatchSplitSaveDialog.h"

#include "common/pickers/WheelEventEater.h"
#include "image/ImageFormat.h"
#include "image/save/SaveLocationWidget.h"
#include "image/save/SaveOptionQualityTab.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QString kSettingsKey = QStringLiteral("Split/Save");
}

BatchSplitSaveDialog::BatchSplitSaveDialog(int locationMode, QWidget* parent) : CoDialog(parent)
{
    setWindowTitle(tr("save"));
    m_location = new SaveLocationWidget(this);
    m_location->setOriginalAllowed(locationMode != 0);

    auto* optionBox = new QGroupBox(tr("saveoption/title"), this);
    auto* optionLayout = new QVBoxLayout(optionBox);
    auto* formatRow = new QHBoxLayout;
    formatRow->setContentsMargins(0, 0, 0, 0);
    formatRow->addWidget(new QLabel(tr("format/imageformat"), optionBox));
    m_format = new QComboBox(optionBox);
    m_format->setObjectName(QStringLiteral("format"));
    // The entry for the original format carries no format name; BatchSplitWorker::outputFormat
    // puts the photo's own format in its place.
    m_format->addItem(tr("format/originalformat"), QString());
    for (const QString& name : IMG::supportedFormats(true))
        m_format->addItem(name.toUpper(), name);
    WheelEventEater::instance()->attachComboBox(m_format);
    formatRow->addWidget(m_format, 1, Qt::AlignLeft);
    optionLayout->addLayout(formatRow);
    m_quality = new SaveOptionQualityTab(optionBox);
    optionLayout->addWidget(m_quality);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_location);
    column->addWidget(optionBox);
    column->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(column, 1);
    layout->addWidget(buttons);

    m_location->loadConfig(kSettingsKey);
    m_option.setPrefix(kSettingsKey);
    m_option.load();
    m_name = tileNameConfig();
    m_updating = true;
    // The stored values go in before the connections below are made, so restoring them does not
    // count as a change by the user.
    m_quality->setJpegQuality(m_option.jpegQuality);
    m_quality->setWebpQuality(m_option.webpQuality);
    selectFormat(m_option.format);
    m_updating = false;

    connect(m_format, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &BatchSplitSaveDialog::updateConfig);
    connect(m_quality, &CoTabWidget::valueChanged, this, &BatchSplitSaveDialog::updateConfig);
    connect(m_location, &SaveLocationWidget::configChanged, this, &BatchSplitSaveDialog::onLocationChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, &BatchSplitSaveDialog::onAccepted);
    connect(buttons, &QDialogButtonBox::rejected, this, &BatchSplitSaveDialog::reject);
    // QDialog emits finished for accept and reject alike, so the choices of a cancelled dialog are
    // stored as well.
    connect(this, &QDialog::finished, this, &BatchSplitSaveDialog::onFinished);
}

// Needs no dialog, so the naming can be asked for on its own. A photo called beach gives
// beach-001, then beach-002. The counter starts at serialNumber, the value
// BatchSplitWorker::cutTile returns it to for every newly loaded photo.
SaveNameConfig BatchSplitSaveDialog::tileNameConfig()
{
    SaveNameConfig name;
    name.mode = 1;
    name.nameFormat = QStringLiteral("NS");
    name.separator = QStringLiteral("-");
    name.serialDigit = 3;
    name.serialNumber = 1;
    name.serialCounter = 1;
    name.prefix.clear();
    name.suffix.clear();
    return name;
}

SaveLocationConfig BatchSplitSaveDialog::locationConfig() const
{
    return m_location->config();
}

void BatchSplitSaveDialog::selectFormat(const QString& format)
{
    // findData gives -1 for a stored format that is not in the list; the first entry, the original
    // format, is chosen then.
    const int index = m_format->findData(format);
    m_format->setCurrentIndex(index < 0 ? 0 : index);
    // The quality tab is told directly, because the combo box is not connected yet when the
    // constructor calls this and sends no signal when the index stays the same.
    m_quality->setFormat(m_format->currentData().toString());
}

void BatchSplitSaveDialog::updateConfig()
{
    if (m_updating)
        return;
    // Setting the format on the quality tab below can make it report a change, which leads back
    // here; the flag ends such a nested call at once.
    m_updating = true;
    m_option.jpegQuality = m_quality->jpegQuality();
    m_option.webpQuality = m_quality->webpQuality();
    m_option.format = m_format->currentData().toString();
    m_quality->setFormat(m_option.format);
    m_updating = false;
}

void BatchSplitSaveDialog::onAccepted()
{
    // With a location that does not validate the dialog stays open, so the user can correct it.
    if (m_location->validate())
        accept();
}

void BatchSplitSaveDialog::onFinished()
{
    m_location->config().save();
    m_option.save();
}

void BatchSplitSaveDialog::onLocationChanged() {}
