#include "app/CoResourcePathDialog.h"

#include "common/fs/AtomicFile.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoToastHolder.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

CoResourcePathDialog::CoResourcePathDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CoResourcePathDialog"));
    resize(404, 196);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    verticalLayout->addWidget(label);
    auto* groupBox = new QGroupBox(this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    groupBox->setFlat(true);
    groupBox->setTitle(QStringLiteral(" "));
    auto* verticalLayout2 = new QVBoxLayout(groupBox);
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    m_checkBox = new QCheckBox(groupBox);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    verticalLayout2->addWidget(m_checkBox);
    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_lineEdit = new QLineEdit(groupBox);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_lineEdit->setReadOnly(true);
    horizontalLayout->addWidget(m_lineEdit);
    m_pushButton = new QPushButton(groupBox);
    m_pushButton->setObjectName(QStringLiteral("pushButton"));
    horizontalLayout->addWidget(m_pushButton);
    verticalLayout2->addLayout(horizontalLayout);
    verticalLayout->addWidget(groupBox);
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_buttonBox = new QDialogButtonBox(this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setOrientation(Qt::Horizontal);
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &CoResourcePathDialog::onAccepted);

    setWindowTitle(QStringLiteral("외부 리소스 디렉토리 설정"));
    resourcePathSetting(&m_enabled, &m_path);
    label->setText(QStringLiteral("외부 리소스 디렉토리를 설정하세요(개발용)"));
    m_checkBox->setText(QStringLiteral("외부 리소스 디렉토리 사용"));
    m_pushButton->setText(QStringLiteral("디렉토리 선택"));
    m_checkBox->setChecked(m_enabled);
    m_lineEdit->setText(m_path);
    m_lineEdit->setEnabled(m_enabled);
    m_pushButton->setEnabled(m_enabled);
    connect(m_pushButton, &QPushButton::clicked, this, &CoResourcePathDialog::onButtonClicked);
    connect(m_checkBox, &QCheckBox::clicked, this, &CoResourcePathDialog::onCheckBoxClicked);

    m_exportButton = m_buttonBox->addButton(QStringLiteral("내보내기"), QDialogButtonBox::ActionRole);
    connect(m_exportButton, &QPushButton::clicked, this, &CoResourcePathDialog::onExportButtonClicked);
}

CoResourcePathDialog::~CoResourcePathDialog() = default;

void CoResourcePathDialog::onButtonClicked()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("외부 리소스 디렉토리"),
                                                             m_lineEdit->text(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        m_lineEdit->setText(folder);
    updateOkButton();
}

void CoResourcePathDialog::onCheckBoxClicked(bool checked)
{
    m_lineEdit->setEnabled(checked);
    m_pushButton->setEnabled(checked);
    updateOkButton();
}

void CoResourcePathDialog::updateOkButton()
{
    QPushButton* ok = m_buttonBox->button(QDialogButtonBox::Ok);
    if (!ok)
        return;
    if (!m_checkBox->isChecked()) {
        ok->setEnabled(true);
        return;
    }
    ok->setEnabled(QFileInfo::exists(m_lineEdit->text() + QStringLiteral("/res/themes/themes.ini")));
}

void CoResourcePathDialog::onAccepted()
{
    const bool enabled = m_checkBox->isChecked();
    const QString path = m_lineEdit->text().trimmed();
    if (enabled == m_enabled && path == m_path) {
        reject();
        return;
    }
    setExternalResourcePath(enabled ? path : QString());
    setResourcePathSetting(enabled, path);
    accept();
}

void CoResourcePathDialog::onExportButtonClicked()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("내보내기"), QString(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    exportTo(folder);
}

void CoResourcePathDialog::exportTo(const QString& folder)
{
    copyResourceTree(QStringLiteral(":/res"), folder + QDir::separator() + QStringLiteral("res"));
    CoToastHolder::postMessage(CoToastHolder::anchorPoint(this), QStringLiteral("내보내기를 완료했습니다."), true, 0);
}

void CoResourcePathDialog::copyResourceTree(const QString& source, const QString& target)
{
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        const QString to = target + QDir::separator() + entry.fileName();
        if (entry.isDir()) {
            QDir().mkpath(to);
            copyResourceTree(entry.filePath(), to);
        } else {
            QDir().mkpath(target);
            // Through the one road that replaces files: an old copy stays whole until the new one
            // is on the disk. The exported tree is meant to be edited, by the group too.
            QFile resource(entry.filePath());
            if (resource.open(QIODevice::ReadOnly)
                && FS::AtomicFile::writeWhole(to, resource.readAll(), QStringLiteral("export"), nullptr))
                QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                              QFileDevice::WriteUser | QFileDevice::ReadGroup |
                                              QFileDevice::WriteGroup | QFileDevice::ReadOther);
        }
    }
}
