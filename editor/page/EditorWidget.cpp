/*
 * Runs the editor page: browser clicks, drops, pastes, dialogs and new pictures become document
 * loads, while keys and waiting events go on to m_area. Roads that replace the picture pass
 * confirmSave first, then reach m_document directly or through loadImage, whose answer arrives in
 * onImageLoaded or onProjectReaderFinished. m_opening and m_openingPath describe the one picture
 * load in flight and change together. Macros go through loadMacro and end in the macroInfo signal.
 */
#include "editor/page/EditorWidget.h"
#include "editor/shell/dialogs/EditorCreateNewDialog.h"

#include "image/ImageFormat.h"
#include "image/Loader.h"
#include "editor/area/EditorArea.h"
#include "editor/document/EditorDocument.h"
#include "editor/shell/EditorAreaShellParts.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorModeFrame.h"
#include "editor/macro/MacroFile.h"
#include "editor/pagebase/EditorPanel.h"
#include "editor/project/ProjectReader.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "browser/viewer/ClipboardServices.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QShortcut>

namespace {

const QString ProjectSuffix = QStringLiteral(".dmxprj");
const QString MacroSuffix = QStringLiteral(".dmxmcr");

} // namespace

EditorWidget::EditorWidget(QWidget* parent)
    : CommWidget(parent)
{
    m_loader = new IMG::Loader(this);
    connect(m_loader, &IMG::Loader::loaded, this, &EditorWidget::onImageLoaded);

    installEditorAreaShellParts();
    m_area = new EditorArea(this, this);
    m_document = new EditorDocument(m_area);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_area);
    // processMimeData is overloaded; the cast picks the version that takes the data alone.
    connect(m_area, &EditorArea::fileDropped, this,
            static_cast<void (EditorWidget::*)(const QMimeData&)>(&EditorWidget::processMimeData));
    connect(m_document, &EditorDocument::toastRequested, m_area, &EditorArea::showToast);

    const QList<QKeySequence> keys = {
        QKeySequence(Qt::Key_BracketLeft), QKeySequence(Qt::Key_BracketRight),
        QKeySequence(Qt::SHIFT | Qt::Key_BracketLeft), QKeySequence(Qt::SHIFT | Qt::Key_BracketRight),
        QKeySequence(Qt::KeypadModifier | Qt::Key_Enter), QKeySequence(Qt::Key_Return),
        QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence(Qt::Key_Minus),
        QKeySequence(Qt::Key_Underscore), QKeySequence(Qt::Key_M), QKeySequence(Qt::Key_I),
        QKeySequence(Qt::Key_S), QKeySequence(Qt::Key_1), QKeySequence(Qt::Key_2), QKeySequence(Qt::Key_3),
        QKeySequence(Qt::Key_4)};
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, this);
        // The keys work only while this widget or one of its children has the focus, so plain
        // letters and digits stay free elsewhere in the window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // One slot serves all the keys and finds out which one fired from sender().
        connect(shortcut, &QShortcut::activated, this, &EditorWidget::onShortcutActivated);
    }
}

EditorWidget::~EditorWidget() = default;

void EditorWidget::setExtensionMode(bool on)
{
    // Kept here as well because loadImage passes a different last argument to the loader in this
    // mode.
    m_extensionMode = on;
    m_document->setExtensionMode(on);
    m_area->setExtensionMode(on);
}

void EditorWidget::setFromExternalEditFolder(bool on)
{
    m_document->setEditInPlace(on);
}

// True means the caller may go on: nothing was modified, the user chose No, or the save succeeded.
// Cancel and a failed save both return false, so callers must stop and leave the document as it
// is.
bool EditorWidget::confirmSave(bool bringToFront, QWidget* parent)
{
    if (!m_document->isModified())
        return true;
    // The editor tab is asked for before the question, so the user can see which picture it is
    // about.
    if (bringToFront) {
        QMimeData empty;
        emit tabRequested(QStringLiteral("editor"), empty, QString());
    }
    const auto answer = QMessageBox::warning(parent, tr("save"), tr("save/querysave"),
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                             QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return m_document->save();
    return answer == QMessageBox::No;
}

bool EditorWidget::confirmQuit(QWidget* widget)
{
    // An open floating panel is given up before the quit question, as on leaving the page.
    EditorPanel::rejectVisiblePanels();
    return confirmSave(true, widget);
}

void EditorWidget::explorerImageClicked(QString path)
{
    if (!confirmSave(false, nullptr))
        return;
    // Locked only after the save question, so a cancelled one leaves the browser as it was.
    // onImageLoaded, cancelOpen or a successful project load releases it.
    lockExplorerFloating(true);
    loadImage(path);
}

// Asks nothing about unsaved edits; callers go through confirmSave first.
void EditorWidget::loadImage(QString filePath)
{
    // The newer open takes the place of one still decoding.
    cancelOpen();
    showWaiting(false, 500);
    if (filePath.endsWith(ProjectSuffix, Qt::CaseInsensitive)) {
        // A project leaves m_opening false, so cancelOpen does not apply to it. The reader has no
        // parent and is deleted in onProjectReaderFinished.
        auto* reader = new ProjectReader;
        connect(reader, &ProjectReader::finished, this, &EditorWidget::onProjectReaderFinished);
        reader->readAsync(filePath);
        return;
    }
    // Set before load, because onImageLoaded drops a result that does not match this state.
    m_opening = true;
    m_openingPath = filePath;
    // A large picture can take long to decode: the user may give it up from the overlay.
    setWaitingCancelable(true);
    m_loader->load(filePath, QSize(), int(QImage::Format_ARGB32_Premultiplied), m_extensionMode ? 2 : 0);
}

void EditorWidget::cancelOpen()
{
    // Without a picture load in flight this must do nothing, or it would hide a waiting overlay
    // that belongs to other work.
    if (!m_opening)
        return;
    m_opening = false;
    m_openingPath.clear();
    m_loader->cancelAll();
    hideWaiting();
    lockExplorerFloating(false);
}

// The path check matters when one open replaces another: after a.jpg and then b.jpg, m_opening is
// true again, but a late a.jpg differs from m_openingPath and is dropped.
void EditorWidget::onImageLoaded(QString path, IMG::Image image, QSize size)
{
    Q_UNUSED(size);
    // A picture announced just before its open was given up opens nothing.
    if (!m_opening || path != m_openingPath)
        return;
    // The state is cleared before anything else, as showLoadFailure runs a modal event loop in
    // which another open could begin.
    m_opening = false;
    m_openingPath.clear();
    hideWaiting();
    setExplorerVisibilityMode(true);
    lockExplorerFloating(false);
    // A refused picture opens nothing and says why, as the viewer does.
    if (image.isNull()) {
        if (!path.isEmpty())
            showLoadFailure(image.refusalText());
        return;
    }
    const QFileInfo info(path);
    // Folder and file name are handed over apart; visibilityChanged joins the document's two
    // values again to mark the photo.
    m_document->openImage(info.absolutePath(), info.fileName(), image);
    // The browser beside the editor marks the photo open, whichever road opened it.
    selectExplorerImage(path);
}

void EditorWidget::onProjectReaderFinished(bool success, QString error)
{
    hideWaiting();
    auto* reader = qobject_cast<ProjectReader*>(sender());
    if (!reader)
        return;
    // Deleted later, not at once, because the reader is the sender of the signal being handled and
    // is still used below.
    reader->deleteLater();
    // loadProject is tried only after a successful read. If it refuses, error may be empty and the
    // message shows just the general text.
    if (success && m_document->loadProject(reader)) {
        setExplorerVisibilityMode(true);
        lockExplorerFloating(false);
        // The browser marks the project file, not the photo it was made from.
        selectExplorerImage(reader->filePath());
        return;
    }
    // A project that reads but cannot be rebuilt fails the same way as one that does not read.
    showLoadFailure(error);
}

void EditorWidget::showLoadFailure(const QString& error)
{
    QString text = tr("msg/failedtoload");
    if (!error.isEmpty())
        text += QLatin1Char(' ') + error;
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, this);
    box.exec();
}

// Sorts the data by what it holds: a bare image may become an object, a curve or lookup table
// becomes a mode command, and other files become objects or open as a document. While the page is
// waiting, all of it is ignored.
void EditorWidget::processMimeData(const QMimeData& mimeData, QString mode)
{
    if (isWaiting())
        return;
    // An open request always opens the document; only drops and pastes onto the canvas
    // become objects while the object mode is current.
    const bool open = mode == QLatin1String("open");
    QStringList files;
    QImage image;
    QString name;
    parseMimeData(&mimeData, files, image, name);
    // A null top switches off both object attempts below, which is how an open request gets past
    // them.
    EditorTopFrame* top = open ? nullptr : m_area->topFrame();
    if (top && files.isEmpty() && !image.isNull() && top->addObjectImage(image))
        return;
    if (!files.isEmpty()) {
        // A curve, a lookup table or a macro is never an object: it opens its page, or nothing.
        if (files.size() == 1) {
            const QString& file = files.first();
            if (file.endsWith(QLatin1String(".acv"))) {
                // The command goes to the current mode of the first tab; the file is not loaded as
                // a picture.
                runModeCommand({{QStringLiteral("cmd"), QStringLiteral("Curve")}, {QStringLiteral("curveFile"), file}});
                return;
            }
            for (const char* suffix : {".cube", ".3dl", ".dat", ".m3d", ".mga", ".look", ".csp"}) {
                if (file.endsWith(QLatin1String(suffix))) {
                    runModeCommand({{QStringLiteral("cmd"), QStringLiteral("3dlut")}, {QStringLiteral("3dlutFile"), file}});
                    return;
                }
            }
            if (file.endsWith(MacroSuffix))
                return;
        }
        if (top && top->addObjectFiles(files))
            return;
        // Only the first file of several is opened, since the page holds one document.
        if (confirmSave(false, nullptr))
            loadImage(files.first());
        // Data with files ends here, even if the save question was cancelled, so an image carried
        // along with them is not opened as well.
        return;
    }
    if (!image.isNull()) {
        if (!confirmSave(false, nullptr))
            return;
        // No file stands behind this picture, hence the empty folder. It is converted to the same
        // pixel format that loadImage requests from the loader.
        m_document->openImage(QString(), name.isEmpty() ? QStringLiteral("noname.png") : name,
                              IMG::Image(image.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
        setExplorerVisibilityMode(true);
    }
}

void EditorWidget::runModeCommand(const QVariantMap& command)
{
    // Curves and lookup tables act on the open photo; without one they are not for this page.
    if (m_document->document().image().isNull())
        return;
    EditorTopFrame* top = m_area->topFrame();
    if (!top)
        return;
    // Switch first: currentMode is read afterwards and must be the mode of the first tab.
    top->setCurrentIndex(0);
    if (EditorModeFrame* mode = top->currentMode())
        mode->processCommand(command);
}

void EditorWidget::createImage()
{
    // A new picture replaces the open one: unsaved edits are offered for saving first.
    if (!confirmSave(false, nullptr))
        return;
    auto* dialog = new EditorCreateNewDialog(this);
    dialog->setModal(true);
    // The dialog is shown without blocking, so the work continues here. The picture must be taken
    // from the dialog before deleteLater, and a cancelled dialog leaves the open document alone.
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        if (result == QDialog::Accepted) {
            setExplorerVisibilityMode(true);
            m_document->openImage(QString(), QStringLiteral("noname.png"), dialog->createImage());
        }
        dialog->deleteLater();
    });
    dialog->show();
}

void EditorWidget::createImageFromClipboard()
{
    // The new picture starts in the first mode, whatever mode the old one was in.
    if (EditorTopFrame* top = m_area->topFrame())
        top->setCurrentIndex(0);
    // Opens as a document, not as an object. The save question comes inside processMimeData, after
    // the mode has already changed.
    if (const QMimeData* data = QApplication::clipboard()->mimeData())
        processMimeData(*data, QStringLiteral("open"));
}

void EditorWidget::openImage()
{
    if (!confirmSave(false, nullptr))
        return;
    // The last used folder is offered, or the pictures folder when none is stored. It is updated
    // only once a file has been chosen.
    QString dir = CoConfigStore::stringValue(QStringLiteral("Common/OpenPath"));
    if (dir.isEmpty())
        dir = picturesPath();
    const QString filter = IMG::imageFileFilter(IMG::supportedFormats(false), QStringList());
    QString selected = filter;
    const QString file = QFileDialog::getOpenFileName(this, QString(), dir + QStringLiteral("/*.*"), filter, &selected);
    if (file.isEmpty())
        return;
    CoConfigStore::setValue(QStringLiteral("Common/OpenPath"), QFileInfo(file).absolutePath());
    loadImage(file);
}

void EditorWidget::closeImage()
{
    if (!confirmSave(false, nullptr))
        return;
    m_document->closeImage();
    setExplorerVisibilityMode(false);
}

bool EditorWidget::saveImageOnExtensionClose()
{
    return m_document->saveOnExtensionClose();
}

void EditorWidget::triggerExtensionClose()
{
    emit extensionCloseRequested();
}

bool EditorWidget::openMacro()
{
    const QString folder = macroFolderPath();
    // Create the folder first, so the dialog has a place to start in even before any macro was
    // saved.
    QDir().mkpath(folder);
    const QString file = QFileDialog::getOpenFileName(this, QString(), folder + QStringLiteral("/*.*"),
                                                      QStringLiteral("Macro File (*.dmxmcr)"));
    if (file.isEmpty())
        return false;
    return loadMacro(file);
}

// True means only that reading has started. The outcome comes later, as macroInfo or a failure
// message; false means the name lacks the macro suffix.
bool EditorWidget::loadMacro(QString filePath)
{
    if (!filePath.endsWith(MacroSuffix, Qt::CaseInsensitive))
        return false;
    showWaiting(false, 500);
    auto* reader = new ProjectReader;
    // Queued, so the slot runs from the event loop and never inside readAsync, before this
    // function has returned.
    connect(reader, &ProjectReader::finished, this, &EditorWidget::onMacroReaderFinished, Qt::QueuedConnection);
    reader->readAsync(filePath);
    return true;
}

void EditorWidget::onMacroReaderFinished(bool success, QString error)
{
    hideWaiting();
    auto* reader = qobject_cast<ProjectReader*>(sender());
    if (!reader)
        return;
    reader->deleteLater();
    const QVariantMap map = m_document->readMacro(reader);
    // An empty map counts as a failure even when the file was read.
    if (success && !map.isEmpty()) {
        setExplorerVisibilityMode(true);
        lockExplorerFloating(false);
        emit macroInfo(map);
        return;
    }
    showLoadFailure(error);
}

void EditorWidget::visibilityChanged(bool visible)
{
    // The area is told of both showing and hiding; the browser mark is renewed only on showing and
    // only for a document with a folder and a name.
    m_area->processVisibilityChange(visible);
    // The browser is shared with the other pages, which mark their own photos in it.
    if (visible && !m_document->folder().isEmpty() && !m_document->fileName().isEmpty())
        selectExplorerImage(m_document->folder() + QLatin1Char('/') + m_document->fileName());
}

void EditorWidget::windowMinimized()
{
    m_area->processWindowMinimized();
}

void EditorWidget::waitingVisibilityChanged(bool visible)
{
    m_area->processWaitingVisibilityChanged(visible);
}

void EditorWidget::waitingCancelRequested()
{
    // The page's own picture load comes first; a cancel at any other time concerns work of the
    // area.
    if (m_opening) {
        cancelOpen();
        return;
    }
    m_area->processWaitingCancelRequested();
}

void EditorWidget::onShortcutActivated()
{
    if (auto* shortcut = qobject_cast<QShortcut*>(sender()))
        m_area->handleShortcut(shortcut->key());
}

void EditorWidget::keyPressEvent(QKeyEvent* event)
{
    // Keys the area does not take go to the base class, so default handling still happens.
    if (m_area->handleKeyEvent(event))
        event->accept();
    else
        CommWidget::keyPressEvent(event);
}

void EditorWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (m_area->handleKeyEvent(event))
        event->accept();
    else
        CommWidget::keyReleaseEvent(event);
}
