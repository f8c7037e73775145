#include "tools/batch/BatchSplitDialog.h"

#include "image/Image.h"
#include "image/save/SaveConfig.h"
#include "image/save/SaveLocationWidget.h"
#include "image/save/SaveOptionWidget.h"
#include "tools/batch/BatchFilenameListModel.h"
#include "tools/batch/BatchProcessor.h"
#include "tools/batch/BatchSplitWorker.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
QSpinBox* spin(QWidget* parent, int max, int value)
{
    auto* box = new QSpinBox(parent);
    box->setRange(1, max);
    box->setValue(value);
    return box;
}
} // namespace

BatchSplitDialog::BatchSplitDialog(const QString& settingsKey, QWidget* parent)
    : CoDialog(parent), m_settingsKey(settingsKey)
{
    setWindowTitle(tr("split/split"));
    m_model = new BatchFilenameListModel(this);
    m_list = new QTreeView(this);
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_tabs = new QTabBar(this);
    m_tabs->addTab(tr("tile/cellsize"));
    m_tabs->addTab(tr("tile/tile"));
    m_cellWidth = spin(this, 9999, 300);
    m_cellHeight = spin(this, 9999, 300);
    m_columns = spin(this, 9999, 2);
    m_rows = spin(this, 9999, 2);
    auto* form = new QFormLayout;
    form->addRow(tr("width"), m_cellWidth);
    form->addRow(tr("height"), m_cellHeight);
    form->addRow(tr("tile/columns"), m_columns);
    form->addRow(tr("tile/rows"), m_rows);
    m_location = new SaveLocationWidget(this);
    m_option = new SaveOptionWidget(this);
    m_location->loadConfig(QStringLiteral("Split/Save"));
    m_option->loadConfig(QStringLiteral("Split/Save"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &BatchSplitDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &BatchSplitDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_tabs);
    layout->addLayout(form);
    layout->addWidget(m_location);
    layout->addWidget(m_option);
    layout->addWidget(buttons);
    m_tabs->setCurrentIndex(1);
}

void BatchSplitDialog::setMode(int mode)
{
    m_tabs->setCurrentIndex(mode == 0 ? 0 : 1);
}

void BatchSplitDialog::setGrid(int columns, int rows)
{
    m_columns->setValue(columns);
    m_rows->setValue(rows);
}

QVariantMap BatchSplitDialog::parameters() const
{
    QVariantMap map;
    map.insert(QStringLiteral("title"), windowTitle());
    map.insert(QStringLiteral("mode"), m_tabs->currentIndex());
    map.insert(QStringLiteral("width"), m_cellWidth->value());
    map.insert(QStringLiteral("height"), m_cellHeight->value());
    map.insert(QStringLiteral("rows"), m_rows->value());
    map.insert(QStringLiteral("columns"), m_columns->value());
    return map;
}

QStringList BatchSplitDialog::tileJobs(const QStringList& paths) const
{
    const QVariantMap map = parameters();
    QStringList jobs;
    for (const QString& path : paths) {
        const int count = BatchSplitWorker::tileRects(IMG::imageSize(path), map).size();
        for (int i = 0; i < qMax(1, count); ++i)
            jobs << path;
    }
    return jobs;
}

SaveNameConfig BatchSplitDialog::tileNameConfig()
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

int BatchSplitDialog::exec(const QStringList& files)
{
    m_model->insertFiles(files, -1, nullptr, nullptr);
    if (m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0, 0));
    return QDialog::exec();
}

void BatchSplitDialog::accept()
{
    if (m_model->rowCount() == 0 || !m_location->validate())
        return;
    m_location->config().save();
    m_option->config().save();
    m_processor = new BatchProcessor;
    m_processor->setShowFolderButton(true);
    m_processor->setup(new BatchSplitWorker, tileJobs(m_model->fileList()), QVariantList(), parameters(),
                       m_location->config(), tileNameConfig(), m_option->config());
    CoDialog::accept();
}
