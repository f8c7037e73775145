/*
 * Lets the user choose the interface language and the date format, and accepts a language file
 * dropped onto the dialog. Picking a language also proposes its date format, and OK is enabled
 * only while the selection differs from the one at opening. onOk() applies both choices, whereas a
 * dropped file is checked by isLanguageFile(), set as the override and closes the dialog without
 * going through onOk(). Export writes the current language text to a file and remembers the
 * folder.
 */
#include "common/dialogs/LangDialog.h"

#include "common/dialogs/LocaleDialog.h"
#include "common/fs/AtomicWrite.h"
#include "common/pickers/WheelEventEater.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/DateTimeFormat.h"
#include "common/shell/LangTable.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoToastHolder.h"
#include "common/fs/RegularFile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kExportPathKey = QStringLiteral("System/LanguageExportPath");
// Language files are a few hundred kilobytes; a larger drop is something else.
constexpr qint64 kMaxLanguageFileSize = 8 * 1024 * 1024;

} // namespace

LangDialog::LangDialog(QWidget* parent)
    : CoDialog(parent)
{
    setWindowTitle(tr("language/language"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(10);

    m_list = new QListWidget(this);
    m_list->setMinimumHeight(295);
    // The codes run parallel to the list rows, so both must be filled in the same order. Row 0 has
    // an empty code and stands for the system language.
    m_codes << QString();
    m_list->addItem(CoLanguage::languageDisplayName(QString()));
    for (const auto& entry : CoLanguage::languageList()) {
        m_codes << entry.first;
        m_list->addItem(entry.second);
    }
    // A stored code that is not in the list gives -1 and falls back to row 0, the system language.
    const int stored = m_codes.indexOf(CoLanguage::languageSetting());
    m_startRow = stored > 0 ? stored : 0;
    m_list->setCurrentRow(m_startRow);
    layout->addWidget(m_list);

    m_formatBox = new QComboBox(this);
    m_formatBox->addItems(DateTimeFormat::samples());
    m_formatBox->setMaxVisibleItems(20);
    WheelEventEater::instance()->attachComboBox(m_formatBox);
    m_startFormat = DateTimeFormat::currentIndex();
    m_formatBox->setCurrentIndex(m_startFormat);
    layout->addWidget(m_formatBox);

    if (isTestingMode()) {
        m_localeButton = new CoIconButton(this);
        m_localeButton->setText(tr("LOCALE"));
        connect(m_localeButton, &CoIconButton::clicked, this, &LangDialog::onLocaleButtonClicked);
        layout->addWidget(m_localeButton);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_okButton = buttons->button(QDialogButtonBox::Ok);
    m_okButton->setEnabled(false);
    m_exportButton = buttons->addButton(tr("language/export"), QDialogButtonBox::ActionRole);
    m_exportButton->hide();
    layout->addWidget(buttons);
    // OK is wired to onOk() rather than to accept(), because onOk() decides whether the dialog
    // ends as accepted or rejected.
    connect(m_okButton, &QPushButton::clicked, this, &LangDialog::onOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_exportButton, &QPushButton::clicked, this, &LangDialog::onExportButtonClicked);

    // The change signals are connected only after the stored selections are in place. Connected
    // earlier, selecting the start row would run onRowChanged() and could replace the stored date
    // format with the language's own.
    connect(m_list, &QListWidget::currentRowChanged, this, &LangDialog::onRowChanged);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &LangDialog::onDoubleClicked);
    connect(m_formatBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LangDialog::onComboBoxChanged);

    setAcceptDrops(true);
}

// Going back to both starting selections disables the button again. A row or format of -1, meaning
// nothing is selected, disables it too.
void LangDialog::updateOkButton()
{
    const int row = m_list->currentRow();
    const int format = m_formatBox->currentIndex();
    m_okButton->setEnabled(row >= 0 && format >= 0 && (row != m_startRow || format != m_startFormat));
}

void LangDialog::onRowChanged()
{
    const int row = m_list->currentRow();
    if (row >= 0 && row < m_codes.size()) {
        // The empty code of row 0 says nothing about a date format, so the actual system language
        // is looked up instead.
        const QString code = row == 0 ? CoLanguage::systemLanguage() : m_codes.at(row);
        m_formatBox->setCurrentIndex(DateTimeFormat::indexForLanguage(code));
    }
    // Needed even though the format box has its own handler: when the proposed format is already
    // selected, the box sends no change signal.
    updateOkButton();
}

void LangDialog::onComboBoxChanged(int)
{
    updateOkButton();
}

void LangDialog::onOk()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_codes.size())
        return;
    // Both calls run before the results are combined. Written as one condition with ||, a changed
    // language would skip storing the format.
    const bool languageChanged = CoLanguage::setLanguage(m_codes.at(row));
    const bool formatChanged = DateTimeFormat::select(m_formatBox->currentIndex());
    DateTimeFormat::clear();
    if (languageChanged || formatChanged)
        accept();
    else
        reject();
}

void LangDialog::onDoubleClicked()
{
    // A double click on the starting row with the format unchanged does nothing, just as the
    // disabled button would.
    if (m_okButton->isEnabled())
        onOk();
}

QString LangDialog::proposedExportPath()
{
    const QString folder = CoConfigStore::stringValue(kExportPathKey, QDir::homePath());
    QString version = QCoreApplication::applicationVersion();
    version.replace(QLatin1Char('.'), QLatin1Char('_'));
    return folder + QStringLiteral("/lang_") + version + QStringLiteral(".txt");
}

// The text starts with the UTF-8 byte order mark, which isLanguageFile() strips again when looking
// for its mark.
bool LangDialog::exportTo(const QString& path, QString* error)
{
    return FS::writeFileAtomically(path, QByteArray("\xEF\xBB\xBF") + CoLanguage::exportLanguageText().toUtf8(), error);
}

void LangDialog::onExportButtonClicked()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("language/export"), proposedExportPath(), QString());
    if (path.isEmpty())
        return;
    // The folder is remembered before writing, so a failed export still opens there next time.
    CoConfigStore::setValue(kExportPathKey, QFileInfo(path).absolutePath());
    QString why;
    const bool written = exportTo(path, &why);
    CoToastHolder::postMessage(CoToastHolder::anchorPoint(this),
                               written ? tr("done")
                                       : why.isEmpty() ? tr("language/export_failed")
                                                       : tr("language/export_failed") + QLatin1Char(' ') + why);
}

void LangDialog::onLocaleButtonClicked()
{
    LocaleDialog dialog(this);
    dialog.exec();
}

// Checks cheaply first and parses last. Only the first 4096 bytes are searched, and of those at
// most eight lines; a mark on the ninth line is not found. Empty files are refused.
bool LangDialog::isLanguageFile(const QString& path)
{
    // The mark stands in the first lines of every language file and of every exported table.
    QFile file;
    if (!RegularFile::open(file, path, kMaxLanguageFileSize) || file.size() <= 0)
        return false;
    const QByteArray head = file.read(4096);
    bool marked = false;
    for (const QByteArray& line : head.split('\n').mid(0, 8)) {
        // Trimming also removes the carriage return of Windows line ends, which would make the
        // exact comparison fail.
        QByteArray text = line.trimmed();
        if (text.startsWith("\xEF\xBB\xBF"))
            text = text.mid(3).trimmed();
        if (text == "#Language File") {
            marked = true;
            break;
        }
    }
    if (!marked)
        return false;
    // The mark alone is not enough: the file must also load with at least one key.
    CoLanguage::LangTable table;
    table.load(path, false);
    return !table.keys.isEmpty();
}

void LangDialog::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the presence of URLs is tested while dragging; the files are not opened until the drop.
    if (event->mimeData()->hasUrls()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void LangDialog::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        // The action is forced to copy, because a source that is told its data was moved may
        // remove the original file.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void LangDialog::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // Folders and remote URLs are passed over and do not use up the one attempt: dropping a
        // folder with two files tests the first file only.
        if (!QFileInfo(path).isFile())
            continue;
        // Only the first local file counts; anything that is not a language file is refused.
        if (!isLanguageFile(path))
            break;
        CoLanguage::setLanguageOverrideFile(path);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // The dialog closes at once as accepted, and the row and format selected in it are not
        // applied.
        accept();
        return;
    }
    event->ignore();
}
