/*
 * Owns the working picture and keeps the image item, the object layer and the undo history in step
 * with it. A history entry holds the pixels together with the map from currentState(), and
 * onHistoryChanged() puts the decoration and objects back from that map. Opening, closing and
 * loading first bring the scene into its new state and only then reset the history, because the
 * first entry is read from the scene. Saving to a picture goes through composedDocument(), which
 * paints decoration and objects into a copy, while a project save hands over the bare picture. The
 * history is marked saved only after a save has reported success or a project has been rebuilt.
 */
#include "editor/document/EditorDocument.h"

#include "image/ImageFormat.h"
#include "editor/area/EditorArea.h"
#include "editor/document/EditorSaveDialog.h"
#include "editor/core/HistoryManager.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "image/text/NameTemplateTags.h"
#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "editor/macro/MacroFile.h"
#include "editor/project/ProjectReader.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/scene/GraphicsImageCompareItem.h"
#include "common/shell/CoConfigStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTimer>

#include <memory>

EditorDocument::EditorDocument(EditorArea* area)
    : QObject(area)
    , m_area(area)
{
    area->setDocument(this);
    // Milliseconds, so two minutes unless configured; recentImages() uses it as the limit for a
    // replay.
    m_replayTimeout = CoConfigStore::intValue(QStringLiteral("Editor/ReplayTimeout"), 120000);
    HistoryManager* history = area->historyManager();
    connect(history, &HistoryManager::historyChanged, this, &EditorDocument::onHistoryChanged);
    connect(history, &HistoryManager::replayStarted, this, &EditorDocument::onHistoryReplayStarted);
    connect(history, &HistoryManager::replayed, this, &EditorDocument::onHistoryReplayed);
    connect(history, &HistoryManager::replayFinished, this, &EditorDocument::onHistoryReplayFinished);
}

void EditorDocument::onDocumentChanged(QObject* context, std::function<void()> slot)
{
    // The connection ends when the context object is destroyed, so the slot may safely capture
    // that object.
    connect(this, &EditorDocument::documentChanged, context, std::move(slot));
}

EditorDocument::~EditorDocument() = default;

void EditorDocument::setFileName(const QString& folder, const QString& fileName)
{
    m_folder = folder;
    m_fileName = fileName;
}

void EditorDocument::openImage(const QString& folder, const QString& fileName, const IMG::Image& image)
{
    m_area->view()->hideDropHint();
    setFileName(folder, fileName);
    m_area->clearStrokes();
    m_document = image;
    m_area->objectItem()->removeAllObjects();
    m_area->imageItem()->setDecorationMode(0);
    refreshImage(true, 0);
    // Text objects expand their tags with this photo's name, folder, dates and metadata.
    if (!folder.isEmpty() && !fileName.isEmpty()) {
        const QDateTime modified = QFileInfo(folder + QLatin1Char('/') + fileName).lastModified();
        m_area->objectItem()->setTagValues(nameTemplateTagValues(m_document.exif(), folder, fileName, modified));
    }
    // The reset has to follow the clearing above, since currentState() reads the image item and
    // the object layer as they are now. Called earlier, it would record the previous picture's
    // decoration and objects as the first state.
    m_area->historyManager()->reset(modeAction(), m_document.image(), currentState());
    emit documentChanged();
}

void EditorDocument::closeImage()
{
    m_area->view()->showDropHint();
    setFileName(QString(), QString());
    m_area->clearStrokes();
    m_document = IMG::Image();
    m_area->objectItem()->removeAllObjects();
    m_area->imageItem()->setDecorationMode(0);
    refreshImage(true, 0);
    // A null image becomes the first history entry, so no step of the closed picture can be undone
    // into the empty editor.
    m_area->historyManager()->reset(modeAction(), QImage(), currentState());
    emit documentChanged();
}

// The direction reaches the area only when the view is kept; with a reset it is replaced by 0.
void EditorDocument::refreshImage(bool resetView, int direction)
{
    if (resetView) {
        m_area->setImage(m_document.image(), 0);
        m_area->updateSceneRect(true, true);
    } else {
        m_area->setImage(m_document.image(), direction);
    }
    // Filter previews may hold fewer pixels than the photo; the compare item measures them
    // against the photo's own size.
    m_area->compareItem()->setImageSize(m_area->imageItem()->imageRect().size().toSize());
}

void EditorDocument::replaceImage(const QImage& image, int direction)
{
    // The sizes are compared before the document takes the new image. A change of colours keeps
    // the user's view, while a crop from 4000x3000 to 2000x3000 resets it and the scene rectangle.
    const bool sizeChanged = m_document.image().size() != image.size();
    m_document.setImage(image);
    refreshImage(sizeChanged, direction);
}

QVariantMap EditorDocument::currentState() const
{
    // Objects are recorded as an index into the layer's own list of states, not as a copy. An
    // entry is therefore only usable as long as the layer still keeps the state with that index.
    return {{QStringLiteral("imageItemState"), m_area->imageItem()->state(false)},
            {QStringLiteral("objectStateIndex"), m_area->objectItem()->stateIndex()}};
}

void EditorDocument::loadObjects(const QVariant& list)
{
    EditorObjectControlItem* layer = m_area->objectItem();
    m_loadingObjects = true;
    layer->loadObjectList(list, 1, 1);
    m_loadingObjects = false;
    layer->clearSelection();
    // With no objects loaded, the first entry made by openImage() is still right and stays.
    if (!layer->hasObjects())
        return;
    // The loaded objects are the layer's first state, so undoing to the opened image keeps them.
    layer->saveState();
    // The entry from openImage() points to the state before the objects existed, so the history is
    // started again with the index saved just now.
    m_area->historyManager()->reset(modeAction(), m_document.image(), currentState());
}

void EditorDocument::applyDecorationAndObjects(const QVariantMap& map, const QPointF& scale)
{
    const QVariant decoration = map.value(QStringLiteral("decoration"));
    // A missing key yields a null value, so a map may carry only a decoration, only objects, or
    // neither, and what it lacks is left as it is.
    if (!decoration.isNull()) {
        m_area->imageItem()->applyDecoration(decoration, false);
        // Applying a decoration can leave the item in mode 0, that is without one; an entry would
        // then be an undo step that changes nothing.
        if (m_area->imageItem()->decorationMode() != 0)
            m_area->historyManager()->add(modeAction(), ActionProperty(), m_document.image(), 0, false,
                                          currentState(), 0);
    }
    const QVariant objects = map.value(QStringLiteral("object"));
    if (!objects.isNull()) {
        m_area->objectItem()->loadObjectList(objects, scale.x(), scale.y());
        m_area->objectItem()->clearSelection();
    }
}

void EditorDocument::undo()
{
    // A pending object change is committed before the history moves, so that it is part of the
    // history and not left hanging over the restored state.
    m_area->objectItem()->commitChange();
    ActionProperty undone;
    m_area->historyManager()->undo(&undone);
    if (!undone.text().isEmpty())
        emit toastRequested(QStringLiteral("%1: %2").arg(tr("history/undo"), undone.text()));
}

void EditorDocument::redo()
{
    ActionProperty redone;
    m_area->historyManager()->redo(&redone);
    if (!redone.text().isEmpty())
        emit toastRequested(QStringLiteral("%1: %2").arg(tr("history/redo"), redone.text()));
}

void EditorDocument::revert()
{
    m_area->objectItem()->commitChange();
    m_area->historyManager()->revert();
}

bool EditorDocument::isNextRedoEditable() const
{
    HistoryManager* history = m_area->historyManager();
    const QList<ActionProperty> actions = history->actionList(false);
    const int next = history->currentIndex() + 1;
    // The bound matters at the newest entry: with 5 actions and the current index 4, next is 5 and
    // there is nothing to redo. An action without an id counts as not editable.
    return next < actions.size() && !actions.at(next).id().isEmpty();
}

// Not a pure query, despite the const: applying the strokes can add a history entry, so the answer
// and the history may both change with the call.
bool EditorDocument::isModified() const
{
    // Strokes not yet applied count as changes once they are in the history.
    m_area->applyStrokes();
    if (!m_area->historyManager()->isSaved())
        return true;
    // A picture that was never a file (a new one, a screen capture, a paste) is lost when the
    // page goes, as an edit would be.
    return !m_document.isNull() && (m_folder.isEmpty() || m_fileName.isEmpty());
}

void EditorDocument::compareImage(bool on, bool original)
{
    // Comparing changes only what the work area shows. m_document stays untouched, which is why
    // switching back can simply display it again.
    HistoryManager* history = m_area->historyManager();
    QVariantMap properties;
    if (on) {
        // The history also fills in the properties of the image it returns, so the decoration and
        // objects shown match that older picture and not the current one.
        const QImage image = original ? history->originalImage(&properties) : history->previousImage(&properties);
        m_area->setImage(image, 0);
        m_area->showCompareLabel(original);
        m_area->objectItem()->restoreState(properties.value(QStringLiteral("objectStateIndex")).toInt());
    } else {
        // Called for the properties alone; the pixels come from m_document.
        history->currentImage(&properties);
        m_area->setImage(m_document.image(), 0);
        m_area->hideCompareLabel();
        m_area->objectItem()->restoreState(properties.value(QStringLiteral("objectStateIndex")).toInt());
    }
    m_area->imageItem()->setState(properties.value(QStringLiteral("imageItemState")), false);
}

QList<QImage> EditorDocument::recentImages()
{
    HistoryManager* history = m_area->historyManager();
    // The history waits for its replay in a nested loop; a replay that never reports its end
    // must not keep the save (and the program) waiting for ever.
    QTimer timeout;
    timeout.setSingleShot(true);
    // The timer fires inside the history's nested loop and ends the wait by sending the signal in
    // the history's name. It is a local object, so a replay that finishes in time takes it away
    // unfired.
    connect(&timeout, &QTimer::timeout, history, [history] {
        if (history->isReplaying())
            emit history->replayFinished();
    });
    timeout.start(m_replayTimeout);
    return history->recentImages();
}

IMG::Image EditorDocument::composedDocument(bool expand) const
{
    EditorImageItem* item = m_area->imageItem();
    EditorObjectControlItem* layer = m_area->objectItem();
    const bool objects = !layer->objectItems(true).isEmpty();
    // Without decoration or objects the document is handed back as it is, which spares a full-size
    // repaint.
    if (m_document.image().isNull() || (item->decorationMode() == EditorImageItem::ModeNone && !objects))
        return m_document;
    // An object still being changed would otherwise be missing its latest state in the painted
    // picture.
    layer->commitChange();
    // A throw-away copy with its shadow made now, painted at scale 1 in a scene of its own,
    // which deletes it.
    const QImage canvas = layer->renderObjects(nullptr, -1, item->clone(true), expand, 1, 1, {});
    // Starting from a copy of the document keeps what it carries besides pixels, such as its
    // format.
    IMG::Image composed = m_document;
    // Without room for the picture the save gets nothing to write and fails, rather than writing
    // the bare photo as if it were what the work area shows.
    composed.setImage(canvas);
    return composed;
}

// False means only that the user cancelled. The choice itself comes back in expand, which is false
// also when no question was needed because the objects lie within the picture.
bool EditorDocument::askExpand(bool* expand)
{
    *expand = false;
    EditorObjectControlItem* layer = m_area->objectItem();
    if (!layer->hasObjects() || layer->objectsFitInside(m_area->imageItem()->sceneBoundingRect()))
        return true;
    QMessageBox box(QMessageBox::NoIcon, QString(), tr("save/queryexpand"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_area);
    box.setDefaultButton(QMessageBox::Yes);
    const int answer = box.exec();
    if (answer == QMessageBox::Cancel)
        return false;
    *expand = answer == QMessageBox::Yes;
    return true;
}

EditorSaveContent EditorDocument::saveContent() const
{
    EditorSaveContent content;
    content.edited = m_document;
    // Decoration and objects are handed over as data beside the bare picture, so they can be
    // edited again later. The flattened picture is added only when there are objects; a decoration
    // alone leaves it null.
    content.decoration = m_area->imageItem()->decoration(true);
    content.objects = m_area->objectItem()->saveObjectList().toList();
    if (!m_area->objectItem()->objectItems(true).isEmpty())
        content.composed = composedDocument().image();
    return content;
}

QVariantMap EditorDocument::readMacro(ProjectReader* reader)
{
    return readMacroMap(reader);
}

// Works in two phases: everything that can fail is read and checked first, then the open document
// is replaced and its history rebuilt one image at a time. A false result after collapseMode()
// leaves the open picture in place.
bool EditorDocument::loadProject(ProjectReader* reader)
{
    // The history is rebuilt in the basic mode, whose entries the steps become.
    m_area->collapseMode();
    QVariantMap project;
    // A picture refused for the cap would leave its object without it: the project is refused.
    if (!reader->readJson(QStringLiteral("dmxproject.json"), project) || reader->pastPixelCap())
        return false;
    // A missing version reads as 0 and is refused like any other number but 1.
    if (project.value(QStringLiteral("version")).toInt() != 1)
        return false;
    const QStringList imageList = project.value(QStringLiteral("imageList")).toStringList();
    if (imageList.isEmpty())
        return false;
    // Every listed image must decode before anything of the open document is replaced.
    QList<QImage> images;
    for (const QString& name : imageList) {
        QImage image;
        if (!reader->readImage(name, image) || image.isNull())
            return false;
        images.append(image);
    }
    IMG::Image first(images.first());
    // Remembered now because the metadata below and the later images may change it; it is set
    // again once the last step is in place.
    const QSize dpi = first.dpi();
    QByteArray meta;
    // Metadata is optional: a missing or unreadable entry does not stop the project from opening.
    if (reader->readData(QStringLiteral("meta.jpg"), meta) && !meta.isEmpty()) {
        IMG::Image metaImage;
        if (metaImage.loadFromData(meta, 0, 0))
            first.setExif(metaImage.exif());
    }
    const QFileInfo info(reader->filePath());
    // This resets the history, so it must come before any step is added. The project's own path
    // becomes the document's folder and name.
    openImage(info.absolutePath(), info.fileName(), first);
    loadObjects(project.value(QStringLiteral("object")));

    HistoryManager* history = m_area->historyManager();
    const QVariant decoration = project.value(QStringLiteral("decoration"));
    if (!decoration.isNull()) {
        m_area->imageItem()->applyDecoration(decoration, false);
        if (m_area->imageItem()->decorationMode() != 0)
            history->add(modeAction(), ActionProperty(), m_document.image(), 0, false, currentState(), 0);
    }
    for (int i = 1; i < imageList.size(); ++i) {
        // Two equal neighbours mean that the pixels did not change in that step. A list of a, a, b
        // opens a and adds one step for b, while a, b, a adds two.
        if (imageList.at(i) == imageList.at(i - 1))
            continue;
        replaceImage(images.at(i), 0);
        history->add(modeAction(), ActionProperty(), m_document.image(), 0, true, currentState(), 1);
    }
    m_document.setDpi(dpi.width(), dpi.height());
    // The steps just added would make a freshly opened project look modified.
    history->markSaved();
    // openImage() has already sent this signal once, but before the steps, the resolution and the
    // saved mark were in place.
    emit documentChanged();
    return true;
}

int EditorDocument::weightedProgress(int value) const
{
    if (!m_replaying)
        return value;
    // Maps the percentage of one step to that of the whole replay, weighted by the steps' times.
    // With times 300 and 700, the second step at 50 percent gives (50 * 700 + 300 * 100) / 1000 =
    // 65.
    return (value * m_replayStepTime + m_replayDone * 100) / m_replayTotal;
}

void EditorDocument::onImageSaved(bool isFileChanged, QString path)
{
    if (isFileChanged) {
        const QFileInfo info(path);
        setFileName(info.absolutePath(), info.fileName());
    }
    // Marked before the signal, so that a listener asking isModified() gets the new answer.
    m_area->historyManager()->markSaved();
    emit documentChanged();
}

void EditorDocument::onHistoryChanged(QImage image, ActionProperty actionProperty, QVariantMap properties,
                                      int direction)
{
    Q_UNUSED(actionProperty);
    Q_UNUSED(direction);
    m_area->imageItem()->setState(properties.value(QStringLiteral("imageItemState")), false);
    // The brush layer restarts on the new working image (only while it is shown).
    m_area->setStrokeImage(image);
    m_area->objectItem()->restoreState(properties.value(QStringLiteral("objectStateIndex")).toInt());
}

void EditorDocument::onHistoryReplayStarted(int timeSum, QList<int> timeList)
{
    // The start can be reported again while a replay runs. The counters then begin anew, but the
    // waiting overlay must not be raised a second time, since it is hidden only once.
    const bool wasReplaying = m_replaying;
    m_replaying = true;
    // Kept at 1 or more because weightedProgress() divides by it.
    m_replayTotal = timeSum <= 0 ? 1 : timeSum;
    m_replayTimes = timeList;
    m_replayDone = 0;
    m_replayStepTime = timeList.isEmpty() ? 0 : timeList.first();
    if (!wasReplaying)
        m_area->showWaiting(true, 500);
}

void EditorDocument::onHistoryReplayed()
{
    if (!m_replayTimes.isEmpty()) {
        // The finished step's time moves from the list to the done part. With times 300 and 700,
        // done goes to 300 and the current step to 700; after the second step they are 1000 and 0,
        // which weightedProgress() turns into 100 for any value.
        m_replayDone += m_replayTimes.takeFirst();
        m_replayStepTime = m_replayTimes.isEmpty() ? 0 : m_replayTimes.first();
    }
}

void EditorDocument::onHistoryReplayFinished()
{
    // A replay given up by the save's time-out reports its end twice; the overlay came up once.
    if (!m_replaying)
        return;
    m_replaying = false;
    m_area->hideWaiting();
}

QImage EditorDocument::currentImage()
{
    return m_document.image();
}

void EditorDocument::showHistoryState(const QImage& image, const ActionProperty&, const QVariantMap&, int direction)
{
    replaceImage(image, direction);
}

void EditorDocument::replay(const QImage& source, const ActionProperty&)
{
    HistoryManager* history = m_area->historyManager();
    // There is nothing to compute here, so the source is its own result. It is reported from the
    // event loop, so the history gets control back from this call before the step's end arrives.
    QTimer::singleShot(0, history, [history, source] { history->replayStepFinished(source); });
}

void EditorDocument::finishReplay(const QImage& result)
{
    m_area->historyManager()->replayStepFinished(result);
}

bool EditorDocument::save()
{
    bool expand = false;
    if (!askExpand(&expand))
        return false;
    auto* dialog = new EditorSaveDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The question about expanding comes before this, because its answer decides how the picture
    // is painted for the dialog.
    dialog->setSource(m_folder, m_fileName, composedDocument(expand), m_area->historyManager()->isSaved());
    connect(dialog, &EditorSaveDialog::saved, this, &EditorDocument::onImageSaved);
    return dialog->exec() == QDialog::Accepted;
}

void EditorDocument::saveDirect(bool saveAs)
{
    auto* dialog = new EditorSaveDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setSource(m_folder, m_fileName, composedDocument(false), m_area->historyManager()->isSaved());
    connect(dialog, &EditorSaveDialog::saved, this, &EditorDocument::onImageSaved);
    // Shared rather than a plain local variable, because the handler belongs to the dialog and can
    // outlive this call while the save is still running.
    auto started = std::make_shared<bool>(false);
    const QMetaObject::Connection onStarted =
        connect(dialog, &EditorSaveDialog::saveStarted, m_area, [this, started] {
            *started = true;
            m_area->showWaiting(false, 500);
        });
    const QMetaObject::Connection onFinished =
        connect(dialog, &EditorSaveDialog::saveFinished, dialog, [this, dialog] {
            m_area->hideWaiting();
            // The dialog deletes itself on close, so closing it is the last thing done here.
            dialog->close();
        });
    if (dialog->clickSave(saveAs)) {
        // A name chooser given up on starts no save: the hidden dialog has nothing more to do.
        if (!*started)
            dialog->deleteLater();
        return;
    }
    // The direct save was not possible and the dialog is now shown for normal use. The handlers
    // made for the hidden run are removed, or they would raise the overlay and close the dialog on
    // their own.
    disconnect(onStarted);
    disconnect(onFinished);
    dialog->exec();
}

void EditorDocument::saveProject()
{
    auto* dialog = new EditorSaveDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The bare picture is passed, not the composed one, so that decoration and objects are not
    // painted into the project's images.
    dialog->setSource(m_folder, m_fileName, m_document, m_area->historyManager()->isSaved());
    connect(dialog, &EditorSaveDialog::saved, this, &EditorDocument::onImageSaved);
    // A project of camera photos takes many seconds: the bar shows how far the writer is.
    connect(dialog, &EditorSaveDialog::saveStarted, m_area, [this] { m_area->showWaiting(true, 500); });
    connect(dialog, &EditorSaveDialog::saveProgress, m_area, [this](int percent) { m_area->setWaitingProgress(percent); });
    connect(dialog, &EditorSaveDialog::saveFinished, dialog, [this, dialog] {
        m_area->hideWaiting();
        dialog->close();
    });
    dialog->clickSaveProject();
}

bool EditorDocument::saveOnExtensionClose()
{
    // A moved object or an unapplied stroke is part of the edit going back.
    m_area->objectItem()->commitChange();
    m_area->applyStrokes();
    // An unchanged picture counts as success, and neither a new file is written nor the source
    // removed.
    if (m_area->historyManager()->isSaved())
        return true;
    QString path = m_folder + QLatin1Char('/') + m_fileName;
    QString format = QStringLiteral("jpeg");
    if (m_editInPlace) {
        if (IMG::canWriteFormat(m_document.format))
            format = m_document.format;
    } else {
        // The suffix is appended to the full name: shot.png becomes shot.png.jpg, so the source is
        // not overwritten while the new file is being written.
        path += QStringLiteral(".jpg");
    }
    const int quality = format == QLatin1String("jpeg") ? 95 : -1;
    EditorSaver saver;
    // The saver, the loop and the results live on the stack and are captured by reference, so the
    // function must stay here until finished arrives. The nested loop waits for that while events
    // are still handled.
    QEventLoop loop;
    bool success = false;
    connect(&saver, &EditorSaver::started, m_area, [this] { m_area->showWaiting(false, 500); });
    QString error;
    connect(&saver, &EditorSaver::finished, &loop, [&](QString, bool ok, QString why) {
        success = ok;
        error = why;
        loop.quit();
    });
    saver.saveImage(composedDocument(), path, format, quality);
    loop.exec();
    // The overlay goes before a possible error message, which the user has to be able to answer.
    m_area->hideWaiting();
    // Only a written file counts as saved; a failure keeps the source and the unsaved state.
    if (!success) {
        QMessageBox box(QMessageBox::NoIcon, QString(), tr("msg/failedtosave") + QLatin1Char(' ')
                            + QDir::toNativeSeparators(path) + (error.isEmpty() ? QString() : QLatin1Char(' ') + error),
                        QMessageBox::Ok, m_area);
        box.exec();
        return false;
    }
    m_area->historyManager()->markSaved();
    // When a separate JPEG was written, it replaces the source, which is removed only now that the
    // new file is known to be complete. In place, both are the same file and nothing may be
    // deleted.
    if (!m_editInPlace)
        QFile::remove(m_folder + QLatin1Char('/') + m_fileName);
    return true;
}
