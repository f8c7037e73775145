#include "tools/batch/BatchRenameDialog.h"

#include "common/fs/FileOperations.h"
#include "image/Exif.h"
#include "image/save/SaveConfig.h"
#include "image/save/SaveNameWidget.h"
#include "tools/batch/BatchProcessor.h"
#include "tools/batch/BatchRenameWorker.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

BatchRenameDialog::BatchRenameDialog(const QString& settingsKey, QWidget* parent)
    : CoDialog(parent), m_settingsKey(settingsKey)
{
    setWindowTitle(tr("cmd/rename"));
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("#"), tr("original"), tr("file/newname")});
    m_name = new SaveNameWidget(this);
    m_name->setOriginalAllowed(false);
    m_name->loadConfig(m_settingsKey, QStringLiteral("rename_"), QStringLiteral("_rename"));
    connect(m_name, &SaveNameWidget::configChanged, this, &BatchRenameDialog::onConfigChanged);
    auto* convert = new QPushButton(tr("convert"), this);
    convert->setObjectName(QStringLiteral("convert"));
    convert->setDefault(true);
    connect(convert, &QPushButton::clicked, this, &BatchRenameDialog::onAccepted);
    connect(this, &QDialog::finished, this, &BatchRenameDialog::onFinished);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(m_list, 1);
    left->addWidget(m_name);
    auto* right = new QVBoxLayout;
    right->addWidget(convert);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
}

void BatchRenameDialog::addFiles(const QStringList& files)
{
    for (const QString& f : files) {
        const QString path = QFileInfo(f).absoluteFilePath();
        if (!m_files.contains(path))
            m_files << path;
    }
    refreshList();
}

int BatchRenameDialog::exec(const QStringList& files)
{
    addFiles(files);
    return QDialog::exec();
}

QList<QPair<QString, QString>> BatchRenameDialog::renamePairs() const
{
    SaveNameConfig name = m_name->config();
    name.serialCounter = name.serialNumber;
    QList<QPair<QString, QString>> pairs;
    for (const QString& path : m_files) {
        const QFileInfo info(path);
        qint64 creation = 0, modification = 0;
        FS::fileTime(path, &creation, &modification);
        const QDateTime taken = IMG::Exif(path).dateTaken();
        const QString newName =
            name.fileName(info.fileName(), QString(), creation, taken.isValid() ? taken.toSecsSinceEpoch() : 0);
        name.nextSerial();
        // A naming that yields no name leaves the file where it is (reported as skipped).
        pairs.append({path, info.absolutePath() + QLatin1Char('/') + (newName.isEmpty() ? info.fileName() : newName)});
    }
    return pairs;
}

void BatchRenameDialog::refreshList()
{
    m_list->clear();
    const auto pairs = renamePairs();
    for (int i = 0; i < pairs.size(); ++i) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setData(0, Qt::DisplayRole, i + 1);
        item->setText(1, QFileInfo(pairs.at(i).first).fileName());
        item->setText(2, QFileInfo(pairs.at(i).second).fileName());
    }
}

void BatchRenameDialog::onConfigChanged()
{
    refreshList();
}

void BatchRenameDialog::onAccepted()
{
    if (m_files.isEmpty() || !m_name->validate())
        return;
    QVariantMap map;
    map.insert(QStringLiteral("title"), tr("cmd/rename"));
    const auto pairs = renamePairs();
    if (isModal()) {
        m_processor = new BatchProcessor;
        m_processor->setupRename(new BatchRenameWorker, pairs, map, SaveOptionConfig());
        accept();
        return;
    }
    m_processor = new BatchProcessor(this);
    m_processor->setupRename(new BatchRenameWorker, pairs, map, SaveOptionConfig());
    connect(m_processor, &QObject::destroyed, this, &BatchRenameDialog::onBatchDestroyed);
    connect(m_processor, &BatchProcessor::success, this, &BatchRenameDialog::onBatchSuccess);
    connect(m_processor, &BatchProcessor::restored, this, &BatchRenameDialog::onBatchRestored);
    m_processor->start();
}

void BatchRenameDialog::onFinished()
{
    m_name->config().save();
}

void BatchRenameDialog::onBatchSuccess(QString src, QString)
{
    m_renamed << src;
}

void BatchRenameDialog::onBatchRestored(QString src, QString)
{
    m_renamed.removeAll(src);
}

void BatchRenameDialog::onBatchDestroyed()
{
    for (const QString& path : qAsConst(m_renamed))
        m_files.removeAll(path);
    m_renamed.clear();
    m_processor = nullptr;
    refreshList();
}
