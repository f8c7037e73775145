/*
 * Builds the save dialog and turns each button press into one request to EditorSaver. setSource
 * must run first: it stores the picture and its folder and name, which the button handler reads
 * later. Image saves all pass through startImageSave, while a project save goes straight to the
 * saver, and both set the flags that onSaveStarted and onSaveFinished read. The dialog is disabled
 * from started until finished; success closes it, failure shows a message and leaves it open for
 * another try. Panel options and the save-to folder are stored when the dialog closes, whether by
 * a save or a cancel.
 */
#include "editor/document/EditorSaveDialog.h"

#include "image/ImageFormat.h"
#include "editor/area/EditorArea.h"
#include "editor/area/EditorKeys.h"
#include "common/pickers/CoColorButton.h"
#include "common/dialogs/SaveImageFileDialog.h"
#include "editor/document/EditorDocument.h"
#include "editor/document/EditorSaver.h"
#include "image/encode/FileBackup.h"
#include "image/encode/ImageEncoder.h"
#include "common/platform/FileTimes.h"
#include "common/shell/CoConfigStore.h"
#include "image/save/SaveConfig.h"
#include "image/save/SaveOptionWidget.h"
#include "common/shell/WritableLocations.h"
#include "common/sorting/ShortcutText.h"
#include "browser/thumbnails/ThumbnailDatabase.h"
#include "common/widgets/CoElidedLabel.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoWaitingWidget.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

// One config key serves two readers: the option panel loads its values from it, and the folder of
// the save-to button is kept there under "folderPath".
const QString SaveKey = QStringLiteral("Editor/Save");
const QString MatteKey = QStringLiteral("Image/BackgroundForNTF");

QFrame* separator()
{
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

// A box for a folder or file name. Text too long for 400 pixels loses its middle, so the start of
// the path and its last part stay readable.
CoElidedLabel* pathLabel()
{
    auto* label = new CoElidedLabel;
    label->setProperty("box", true);
    label->setElideMode(Qt::ElideMiddle);
    label->setMinimumWidth(350);
    label->setMaximumWidth(400);
    return label;
}

// The text is set here, before the caller's setShortcut. The order matters, because Qt's
// QAbstractButton::setText resets a shortcut given earlier.
CoIconButton* commandButton(const QString& text)
{
    auto* button = new CoIconButton;
    button->setText(text);
    button->setStyleSheet(QStringLiteral("text-align: left;"));
    return button;
}

QLabel* smallText(const QString& text)
{
    auto* label = new QLabel(text);
    label->setProperty("_fontSize", "small");
    label->setWordWrap(true);
    return label;
}

} // namespace

EditorSaveDialog::EditorSaveDialog(EditorDocument* document)
    : CoDialog(document->area())
    , m_document(document)
{
    setWindowTitle(tr("save"));
    setMinimumWidth(600);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 12, 0, 12);
    // SetFixedSize ties the dialog to its layout's size hint, so it grows or shrinks by itself
    // when the matte frame is shown or hidden, and the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // Columns 0 and 4 are 12-pixel side margins; the content sits in columns 1 to 3, which is why
    // the separators span three columns.
    grid->addItem(new QSpacerItem(12, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0);
    grid->addItem(new QSpacerItem(12, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 4);

    // The editor's own keys, so each button names the key that runs it there too.
    const QKeySequence saveKey = EditorKeys::key(EditorKeys::Save);
    const QKeySequence saveAsKey = EditorKeys::key(EditorKeys::SaveAs);
    const QKeySequence projectKey = EditorKeys::key(EditorKeys::SaveProject);

    m_saveButton = commandButton(tr("save/save") + QStringLiteral("  ") + shortcutText(saveKey));
    m_saveButton->setShortcut(saveKey);
    m_folderLabel = pathLabel();
    m_nameLabel = pathLabel();
    grid->addWidget(m_saveButton, 1, 1);
    grid->addWidget(m_folderLabel, 1, 2, 1, 2);
    grid->addWidget(m_nameLabel, 2, 2, 1, 2);
    grid->addWidget(separator(), 3, 1, 1, 3);

    m_saveToButton = commandButton(tr("save/saveto"));
    m_saveToFolderLabel = pathLabel();
    m_saveToNameLabel = pathLabel();
    m_browseButton = new QPushButton(QString(QChar(0x2026)));
    grid->addWidget(m_saveToButton, 4, 1);
    grid->addWidget(m_saveToFolderLabel, 4, 2);
    grid->addWidget(m_browseButton, 4, 3);
    grid->addWidget(m_saveToNameLabel, 5, 2, 1, 2);
    grid->addWidget(separator(), 6, 1, 1, 3);

    m_saveAsButton = commandButton(tr("save/saveas") + QStringLiteral("...  ") + shortcutText(saveAsKey));
    m_saveAsButton->setShortcut(saveAsKey);
    auto* saveAsText = new QLabel(tr("save/saveas.desc"));
    saveAsText->setWordWrap(true);
    grid->addWidget(m_saveAsButton, 7, 1);
    grid->addWidget(saveAsText, 7, 2, 1, 2);
    grid->addWidget(separator(), 8, 1, 1, 3);

    m_saveProjectButton = commandButton(tr("save/saveproject") + QStringLiteral("...  ") + shortcutText(projectKey));
    m_saveProjectButton->setShortcut(projectKey);
    auto* projectText = new QLabel(tr("save/saveproject.desc"));
    projectText->setWordWrap(true);
    grid->addWidget(m_saveProjectButton, 9, 1);
    grid->addWidget(projectText, 9, 2, 1, 2);
    grid->addWidget(separator(), 10, 1, 1, 3);

    m_optionWidget = new SaveOptionWidget;
    m_optionWidget->setTitle(QString());
    m_optionWidget->loadConfig(SaveKey);
    grid->addWidget(m_optionWidget, 11, 1, 1, 3);

    m_matteFrame = new QFrame;
    auto* matteLayout = new QVBoxLayout(m_matteFrame);
    matteLayout->setContentsMargins(0, 0, 0, 0);
    matteLayout->addWidget(smallText(tr("jpegoptions/transparency.desc")));
    auto* row = new QHBoxLayout;
    m_colorButton = new CoColorButton;
    m_colorButton->setCompact();
    m_colorButton->setColor(IMG::backgroundColor());
    row->addWidget(m_colorButton);
    row->addWidget(smallText(QStringLiteral("<b>") + tr("jpegoptions/mattecolor") + QStringLiteral("</b>: ")
                             + tr("jpegoptions/mattecolor.desc")), 1);
    matteLayout->addLayout(row);
    grid->addWidget(m_matteFrame, 12, 1, 1, 3);

    m_waiting = new CoWaitingWidget(this);

    // With no folder stored yet, as on a first run, the save-to button starts from the pictures
    // folder.
    m_saveToFolder = CoConfigStore::mapValue(SaveKey).value(QStringLiteral("folderPath")).toString();
    if (m_saveToFolder.isEmpty())
        m_saveToFolder = picturesPath();

    m_saver = new EditorSaver(this);
    connect(m_saver, &EditorSaver::started, this, &EditorSaveDialog::onSaveStarted);
    connect(m_saver, &EditorSaver::finished, this, &EditorSaveDialog::onSaveFinished);
    connect(m_saver, &EditorSaver::progressChanged, this, [this](int percent) {
        m_waiting->setProgress(percent);
        emit saveProgress(percent);
    });
    // QDialog emits finished for accept and reject alike, so options changed before a cancel are
    // stored too.
    connect(this, &QDialog::finished, this, &EditorSaveDialog::onFinished);
    // All five buttons share one slot, which tells them apart by sender(); a button added to the
    // dialog needs an entry here and a branch there.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_saveButton), static_cast<QAbstractButton*>(m_saveToButton),
                                    static_cast<QAbstractButton*>(m_browseButton), static_cast<QAbstractButton*>(m_saveAsButton),
                                    static_cast<QAbstractButton*>(m_saveProjectButton)})
        connect(button, &QAbstractButton::clicked, this, &EditorSaveDialog::onButtonClicked);
    connect(m_colorButton, &CoColorButton::colorChanged, this, &EditorSaveDialog::onColorChanged);
}

EditorSaveDialog::~EditorSaveDialog() = default;

// Collects the panel's current values at the moment of the call, so startImageSave sees changes
// the user made after the dialog opened.
EditorSaveDialog::Options EditorSaveDialog::options() const
{
    // As the option panel shows them: the qualities are the program-wide ones, the rest is
    // this dialog's own.
    const SaveOptionConfig config = m_optionWidget->config();
    Options o;
    o.jpegQuality = config.jpegQuality;
    o.webpQuality = config.webpQuality;
    o.backup = config.backup;
    o.keepExif = config.keepExif;
    o.keepFileTime = config.keepFileTime;
    o.dpiChanged = config.dpiEnabled;
    o.dpi = config.dpi;
    o.format = config.format;
    return o;
}

// Takes the picture to save and decides which buttons can work on it. unchanged means there is
// nothing new to write over the source file.
void EditorSaveDialog::setSource(const QString& folder, const QString& fileName, const IMG::Image& image,
                                 bool unchanged)
{
    m_folder = folder;
    m_fileName = fileName;
    m_image = image;
    const bool named = !folder.isEmpty() && !fileName.isEmpty();
    const QString path = folder + QLatin1Char('/') + fileName;
    // The times are read now because saving over the file replaces them; onSaveFinished needs the
    // old last-write time to put it back.
    m_fileTimesRead = named && FS::Platform::readFileTimes(path, &m_creationTime, &m_lastWriteTime);
    const QString format = IMG::formatOfFile(fileName);
    const bool missing = named && !QFileInfo::exists(path);
    const bool writable = IMG::canWriteFormat(format);
    // An unchanged picture can still be saved when its file has gone from disk. For example, an
    // unedited a.png that exists leaves the button disabled, but once a.png is deleted the button
    // is enabled, provided the format can be written.
    m_saveButton->setEnabled((missing || !unchanged) && named && writable);
    // Saving to another folder needs just a name and a writable format; neither a source folder
    // nor an edit is required.
    m_saveToButton->setEnabled(!fileName.isEmpty() && writable);
    m_folderLabel->setText(QDir::toNativeSeparators(folder));
    m_saveToFolderLabel->setText(QDir::toNativeSeparators(m_saveToFolder));
    m_nameLabel->setText(fileName);
    m_saveToNameLabel->setText(fileName);

    const QImage pixels = image.image();
    m_optionWidget->setImage(pixels);
    if (image.dpi().width() > 0)
        m_optionWidget->setDpi(image.dpi().width());
    // Both formats keep alpha in the top byte of a 32-bit pixel, so qAlpha reads either one. The
    // scan stops at the first pixel below 255, so an opaque picture is the slowest case, with each
    // pixel visited.
    if (pixels.format() == QImage::Format_ARGB32 || pixels.format() == QImage::Format_ARGB32_Premultiplied) {
        bool transparent = false;
        for (int y = 0; y < pixels.height() && !transparent; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                if (qAlpha(line[x]) < 255) {
                    transparent = true;
                    break;
                }
            }
        }
        m_matteFrame->setVisible(transparent);
    }
}

// Lets the editor run a save without the user pressing the button. click() runs onButtonClicked
// before it returns, so a save-as has its file chooser open and closed inside this call. True
// means the button was pressed, not that a file was written; false tells the caller that the save
// button is disabled.
bool EditorSaveDialog::clickSave(bool saveAs)
{
    if (saveAs) {
        m_saveAsButton->click();
        return true;
    }
    if (!m_saveButton->isEnabled())
        return false;
    m_saveButton->click();
    return true;
}

void EditorSaveDialog::clickSaveProject()
{
    m_saveProjectButton->click();
}

QString EditorSaveDialog::startFolder() const
{
    return m_folder.isEmpty() ? picturesPath() : m_folder;
}

// Cuts at the last dot only: "trip.day1.jpg" gives "trip.day1.dmxprj", and "photo" gives
// "photo.dmxprj". A name such as ".png" leaves nothing before the dot and takes the fallback name,
// as an empty name does.
QString EditorSaveDialog::proposedProjectName(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    QString name = dot < 0 ? fileName : fileName.left(dot);
    if (name.isEmpty())
        name = QStringLiteral("noname;");
    return name + QStringLiteral(".dmxprj");
}

void EditorSaveDialog::onButtonClicked()
{
    // sender() is valid only while a signal is calling this slot, so calling the slot directly
    // matches no button and does nothing.
    QObject* button = sender();
    if (button == m_saveButton) {
        QString path, format;
        composeSaveImagePath(m_folder, m_fileName, path, format);
        startImageSave(false, path, format);
    } else if (button == m_saveToButton) {
        QDir dir(m_saveToFolder);
        // mkdir creates just the last folder of the path; if its parent is missing too, the save
        // ends here with a message.
        if (!dir.exists() && !QDir().mkdir(m_saveToFolder)) {
            showMessage(tr("msg/failedtosave"));
            return;
        }
        QString path, format;
        composeSaveImagePath(m_saveToFolder, m_fileName, path, format);
        startImageSave(true, path, format);
    } else if (button == m_browseButton) {
        // The start folder goes to the dialog; the process's current folder stays where the
        // saver thread may rely on it.
        const QString chosen = QFileDialog::getExistingDirectory(this, QString(), m_saveToFolder,
                                                                 QFileDialog::ShowDirsOnly);
        if (!chosen.isEmpty()) {
            m_saveToFolder = chosen;
            m_saveToFolderLabel->setText(QDir::toNativeSeparators(chosen));
        }
    } else if (button == m_saveAsButton) {
        QString path, format;
        if (getSaveImageFileName(this, tr("save/saveas"), startFolder(), m_fileName, QString(), path, format))
            startImageSave(true, path, format);
    } else if (button == m_saveProjectButton) {
        const QString filter = QStringLiteral("Project File (*.dmxprj)");
        QString selected = filter;
        const QString path = QFileDialog::getSaveFileName(
            this, tr("save/saveproject"), startFolder() + QLatin1Char('/') + proposedProjectName(m_fileName),
            filter, &selected);
        if (!path.isEmpty()) {
            // These flags are set before saveProject because the saver emits started inside that
            // call, and onSaveStarted reads m_projectSave at once. Clearing m_keepFileTime keeps
            // the source picture's time from being written onto the project file.
            m_isFileChanged = true;
            m_keepFileTime = false;
            m_projectSave = true;
            m_saver->saveProject(m_document, path);
        }
    }
}

// Checks, backs up, then hands a prepared copy to the saver. A refusal or a failed backup returns
// before the saver is called, so the dialog stays enabled and the target is not written.
void EditorSaveDialog::startImageSave(bool isFileChanged, const QString& path, const QString& format)
{
    const Options o = options();
    // What the format cannot hold is said before anything is backed up or written.
    const QString refused = IMG::encodingRefusal(m_image, format);
    if (!refused.isEmpty()) {
        showMessage(tr("msg/failedtosave") + QLatin1Char(' ') + refused);
        return;
    }
    if (o.backup && !IMG::backupFile(path)) {
        showMessage(tr("error/backup"));
        return;
    }
    // Starts from the pixels alone, and metadata is added by choice: EXIF when the option is on,
    // and the DPI either from the panel or from the source.
    IMG::Image value(m_image.image());
    if (o.keepExif)
        value.setExif(m_image.exif());
    if (o.dpiChanged)
        value.setDpi(o.dpi, o.dpi);
    else
        value.setDpi(m_image.dpi().width(), m_image.dpi().height());
    // Only JPEG and WebP have a quality setting in the panel; another format, such as "png", is
    // passed -1.
    const int quality = format == QLatin1String("jpeg") ? o.jpegQuality
        : format == QLatin1String("webp")               ? o.webpQuality
                                                        : -1;
    m_isFileChanged = isFileChanged;
    m_keepFileTime = o.keepFileTime;
    m_projectSave = false;
    m_saver->saveImage(value, path, format, quality);
}

void EditorSaveDialog::showMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, this);
    box.exec();
}

void EditorSaveDialog::onSaveStarted()
{
    emit saveStarted();
    m_waiting->showWaiting(m_projectSave, 500);
    // Blocks a second request while the worker writes, and also makes closeEvent refuse to close
    // the dialog.
    setEnabled(false);
}

// Runs on the dialog's thread once the worker is done. On success, saved goes out before accept(),
// and accept() runs onFinished, so the options are stored by the time saveFinished is emitted. On
// failure, saveFinished follows after the user has dismissed the message.
void EditorSaveDialog::onSaveFinished(QString filePath, bool success, QString error)
{
    m_waiting->hideWaiting();
    setEnabled(true);
    if (success) {
        // Only the last-write time can be set on Linux; the birth time stays as the file has it.
        if (m_fileTimesRead && m_keepFileTime)
            FS::Platform::writeModificationTime(filePath, m_lastWriteTime);
        if (ThumbnailDatabase* db = ThumbnailDatabase::instance())
            db->invalidateThumbnail(filePath);
        if (EditorArea* area = m_document->area())
            area->showToast(tr("msg/saved"));
        emit saved(m_isFileChanged, filePath);
        accept();
    } else {
        showMessage(error.isEmpty() ? tr("msg/failedtosave") : tr("msg/failedtosave") + QLatin1Char(' ') + error);
    }
    emit saveFinished();
}

// The matte colour applies program-wide and is stored at once, so cancelling the dialog does not
// bring the old one back.
void EditorSaveDialog::onColorChanged(QColor color)
{
    IMG::setBackgroundColor(color);
    m_colorButton->setColor(color);
    CoConfigStore::setValue(MatteKey, uint(color.rgba()));
}

void EditorSaveDialog::onFinished()
{
    m_optionWidget->config().save();
    CoConfigStore::setMapValue(SaveKey, {{QStringLiteral("folderPath"), m_saveToFolder}});
}

// A disabled dialog means a save is running, so closing is refused until onSaveFinished enables it
// again.
void EditorSaveDialog::closeEvent(QCloseEvent* event)
{
    if (isEnabled()) {
        reject();
        event->accept();
    } else {
        event->ignore();
    }
}
