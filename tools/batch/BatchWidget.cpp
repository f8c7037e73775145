/*
 * Runs the batch page: a strip of photos, a view of the current one with objects over it, a
 * settings panel and a bottom bar. A new current row in the strip goes to m_pipeline for loading,
 * and setResultImage puts a finished picture into the view, the navigator and the size label.
 * Saving passes the dialog's choices on to the pipeline. The batch settings are read in created
 * and, if changed, written in aboutToClose; the reader and writer work asynchronously and answer
 * through their finished signals.
 */
#include "tools/batch/BatchWidget.h"

#include "browser/strip/HIconListView.h"
#include "browser/strip/TnListItemDelegate.h"
#include "browser/strip/TnListModel.h"
#include "browser/viewer/ImageInfoDialog.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/CoSandbox.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/ZoomNavigation.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectWriter.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/strip/HIconListContextMenuHelper.h"
#include "image/ImageFormat.h"
#include "image/ImageInfo.h"
#include "tools/batch/BatchBottomFrame.h"
#include "tools/batch/BatchControlFrame.h"
#include "tools/batch/BatchSaveDialog.h"
#include "tools/batch/BatchWidgetPrivate.h"
#include "tools/batch/ToolTabPage.h"

#include <QDir>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QVBoxLayout>

#include <memory>

namespace {
// Data roles of the strip's model, above Qt::UserRole (256). They have to match the numbers the
// model answers to.
constexpr int SharePathRole = 258;
constexpr int RotationRole = 263;
// The entry inside a settings file that holds the batch settings. Reading and writing share it, so
// under another name the files saved so far would count as holding no settings.
const QString kSettingsEntry = QStringLiteral("dmxbat.json");
} // namespace

BatchWidget::BatchWidget(QWidget* parent) : CommWidget(parent)
{
    m_model = new TnListModel(this);
    m_model->setAcceptFolders(true);
    QStringList filters;
    // Turns each extension of each known format into a wildcard, so png becomes *.png.
    for (const IMG::ImageFormat& format : IMG::imageFormats())
        for (const QString& ext : format.extensions)
            filters << QStringLiteral("*.%1").arg(ext);
    m_model->setNameFilters(filters);

    m_strip = new HIconListView(this);
    m_strip->setItemDelegate(new TnListItemDelegate(m_strip, 0));
    m_strip->setSpacing(8);
    m_strip->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_strip->setDragDropMode(QAbstractItemView::DragDrop);
    m_strip->setToolTipsEnabled(true);
    m_strip->setRemoveButtonEnabled(true);
    m_strip->setRequestAccessOnDrop(true);
    m_strip->setModel(m_model);
    // Item views receive mouse events on their viewport, so the filter has to sit there to see the
    // presses.
    m_strip->viewport()->installEventFilter(this);
    m_strip->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menuHelper = new HIconListContextMenuHelper(m_strip, -1, -1, true);

    m_view = new GraphicsView(this);
    m_view->setObjectName(QStringLiteral("tabWorkArea"));
    m_view->setAcceptDrops(true);
    // Both are watched: eventFilter takes resizes from the view itself, and drags and drops from
    // its viewport.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_view->setPanMode(false);
    m_view->setDropHintText(tr("dropphotohere"));
    m_view->setSceneRectWithMargin(QRectF());

    m_imageItem = new EditorImageItem;
    m_view->scene()->addItem(m_imageItem);
    m_view->centerOn(m_imageItem);
    m_objects = new EditorObjectControlItem(m_view);
    m_objects->setImageHolder(EditorImageItem::createImageHolder(m_imageItem, m_objects));
    m_objects->setPos(0, 0);
    m_view->scene()->addItem(m_objects);

    m_panel = new BatchControlFrame(this, nullptr);
    m_panel->setEnabled(false);
    m_panel->setFixedWidth(280);
    m_bottom = new BatchBottomFrame(this, {m_strip}, nullptr);
    m_bottom->setView(m_view);
    m_bottom->setShareAction(this);
    m_bottom->setControlsEnabled(false);

    connect(m_panel, &BatchControlFrame::contextMenuRequested, m_bottom, &BatchBottomFrame::triggerMoreMenu);
    connect(menuHelper, &HIconListContextMenuHelper::menuRequested, m_bottom,
            &BatchBottomFrame::processListContextMenu);

    auto* left = new QVBoxLayout;
    left->addWidget(m_strip, 0);
    left->addWidget(m_view, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_panel, 1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addLayout(left, 1);
    row->addLayout(right, 0);
    auto* page = new QVBoxLayout(this);
    page->addLayout(row);
    page->addWidget(m_bottom);

    m_navigator = new ZoomNavigation(m_view);
    m_navigator->setNavigatorSize(QSize(130, 130));
    // The label and the damage mark are children of the view outside any layout, so they float
    // over the photo and have to be placed by hand whenever the view changes size.
    m_beforeLabel = new QLabel(m_view);
    m_beforeLabel->setStyleSheet(QStringLiteral(
        "border-radius: 3px; padding: 3px; background-color: rgba( 0, 0, 0, 64 ); color: #ffffff;"));
    m_beforeLabel->setText(tr("before"));
    m_beforeLabel->adjustSize();
    m_beforeLabel->hide();
    // The viewer's mark for a file that did not decode whole.
    m_damageMark = new CoIconButton(QStringLiteral("common_loading_failed"), m_view);
    m_damageMark->setObjectName(QStringLiteral("damageMark"));
    m_damageMark->setStyleSheet(QStringLiteral("border: none; padding: none; background: transparent;"));
    m_damageMark->hide();

    connect(m_imageItem, &EditorImageItem::marginsChanged, this, &BatchWidget::onImageItemMarginsChanged);
    connect(m_view, &GraphicsView::zoomChanged, this, &BatchWidget::onZoomChanged);
    connect(m_view, &GraphicsView::viewSizeChanged, this, &BatchWidget::onViewSizeChanged);
    // View and navigator follow each other: the view reports its visible part, and a drag in the
    // navigator sets it. Fast mode lasts as long as that drag, or as long as the zoom control in
    // the bar is pressed.
    connect(m_view, &GraphicsView::visualRectChanged, m_navigator, &ZoomNavigation::setClipRect);
    connect(m_view, &GraphicsView::fastModeChanged, m_objects, &EditorObjectControlItem::setFastMode);
    connect(m_navigator, &ZoomNavigation::dragStarted, m_view, &GraphicsView::enterFastMode);
    connect(m_navigator, &ZoomNavigation::dragFinished, m_view, &GraphicsView::leaveFastMode);
    connect(m_navigator, &ZoomNavigation::clipChanged, m_view, &GraphicsView::setVisualRect);
    connect(m_bottom, &BatchBottomFrame::zoomChanged, m_view, &GraphicsView::setZoom);
    connect(m_bottom, &BatchBottomFrame::zoomPressed, m_view, &GraphicsView::enterFastMode);
    connect(m_bottom, &BatchBottomFrame::zoomReleased, m_view, &GraphicsView::leaveFastMode);
    connect(m_bottom, &BatchBottomFrame::rotateRequested, this, &BatchWidget::rotateImage);
    connect(m_bottom, &BatchBottomFrame::saveRequested, this, &BatchWidget::onSaveRequested);
    connect(m_bottom, &BatchBottomFrame::loadFilesRequested, this,
            [this](QList<QString> files) { loadFiles(files); });
    connect(m_bottom, &BatchBottomFrame::loadSettingsRequested, this, &BatchWidget::loadSettings);
    connect(m_bottom, &BatchBottomFrame::saveSettingsRequested, this, &BatchWidget::saveSettings);
    connect(m_bottom, &BatchBottomFrame::showInfoRequested, this, &BatchWidget::showInfo);
    connect(m_bottom, &BatchBottomFrame::compareModeRequested, this, &BatchWidget::setCompareMode);
    connect(m_model, &HIconListModel::rowCountChanged, this, &BatchWidget::onRowCountChanged);
    connect(m_strip->selectionModel(), &QItemSelectionModel::currentChanged, this, &BatchWidget::onCurrentChanged);

    // The parent is the window at this moment, which need not be this page; the destructor has to
    // allow for that.
    m_infoDialog = new ImageInfoDialog(window());
    m_infoDialog->setDialogVisible(false);
    m_infoDialog->setDialogEnabled(false);

    m_objects->activate();
    m_objects->hide();
    // The page becomes the view's event receiver only now that m_objects exists, since the scene
    // event handlers pass everything on to it.
    m_view->setGraphicsEvent(this);

    m_pipeline = new BatchWidgetPrivate(this);
    connect(m_pipeline, &BatchWidgetPrivate::imageLoaded, this, &BatchWidget::onImageLoaded);
    // Puts the page into its empty state: the drop hint is shown, and the panel and the bar are
    // disabled.
    onRowCountChanged(0);
}

BatchWidget::~BatchWidget()
{
    // Deleted by hand while the page and its child widgets still exist, because Qt would remove it
    // only after this destructor. The pointer is cleared, as updateSizeLabel checks it.
    delete m_pipeline;
    m_pipeline = nullptr;
    // A dialog that belongs to another window would outlive the page; one that is the page's own
    // child is left to Qt.
    if (m_infoDialog && m_infoDialog->parent() != this)
        delete m_infoDialog;
}

QString BatchWidget::settingsFilePath() const
{
    return appDataPath() + QStringLiteral("/batch.dmxbat");
}

// ---- photos ----

void BatchWidget::selectInserted(int inserted, int first, int last)
{
    // When nothing was inserted, the selection and the current photo stay as they are.
    if (inserted <= 0)
        return;
    m_strip->setFocus(Qt::OtherFocusReason);
    QItemSelectionModel* selection = m_strip->selectionModel();
    selection->clearSelection();
    selection->select(QItemSelection(m_model->index(first), m_model->index(last)),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Moves the current row without touching the selection just made. When this changes the
    // current row, onCurrentChanged loads the first of the new photos.
    selection->setCurrentIndex(m_model->index(first), QItemSelectionModel::Current);
    m_strip->scrollTo(m_model->index(first), QAbstractItemView::EnsureVisible);
}

void BatchWidget::loadFiles(const QStringList& files)
{
    int first = -1;
    int last = -1;
    // The model reports the range of the new rows in first and last, which selectInserted turns
    // into the selection.
    const int inserted = m_model->insertFiles(files, -1, &first, &last);
    selectInserted(inserted, first, last);
}

void BatchWidget::explorerImageDoubleClicked(QString path)
{
    loadFiles(QStringList{path});
}

void BatchWidget::processMimeData(const QMimeData& mimeData, QString)
{
    // Access to the files is asked for before the model opens them; a refusal drops the whole
    // request.
    if (!CoSandbox::requestAccessForMimeData(&mimeData))
        return;
    int first = -1;
    int last = -1;
    const int inserted = m_model->insertMimeData(&mimeData, -1, &first, &last);
    selectInserted(inserted, first, last);
}

void BatchWidget::visibilityChanged(bool visible)
{
    m_panel->processVisibilityChange(visible);
    m_infoDialog->setDialogEnabled(visible);
}

void BatchWidget::windowMinimized()
{
    m_objects->clearSelection();
}

void BatchWidget::showInfo()
{
    m_infoDialog->setAnchor(m_panel, QPoint(m_panel->width(), 0));
    m_infoDialog->toggleDialog();
}

void BatchWidget::rotateImage(int angle)
{
    QItemSelectionModel* selection = m_strip->selectionModel();
    QModelIndexList rows = selection->selectedRows();
    // With nothing selected, the current photo is turned instead.
    if (rows.isEmpty() && selection->currentIndex().isValid())
        rows << selection->currentIndex();
    // The angle is added to the stored one and handed over as it is: 270 plus 90 gives the model
    // 360.
    for (const QModelIndex& index : rows)
        m_model->setData(index, index.data(RotationRole).toInt() + angle, RotationRole);
    // However many rows were turned, only the current photo is on view, so it alone is loaded
    // again.
    m_pipeline->loadPhoto(selection->currentIndex(), true, true);
}

void BatchWidget::onRowCountChanged(int count)
{
    const bool empty = count <= 0;
    if (empty)
        m_objects->clearSelection();
    m_view->setDropHintVisible(empty);
    m_panel->setEnabled(!empty);
    m_bottom->setControlsEnabled(!empty);
    m_bottom->hideSizeLabel();
}

void BatchWidget::onCurrentChanged(QModelIndex current, QModelIndex)
{
    m_objects->clearSelection();
    m_pipeline->loadPhoto(current, false, true);
}

void BatchWidget::onImageLoaded(QString path, IMG::Image image)
{
    m_infoDialog->setImageInfo(IMG::ImageInfo(path, image.size(), image.dpi(), image.duration(), image.exif()));
}

// ---- results and view ----

void BatchWidget::setResultImage(const QImage& image)
{
    // Compared before m_result is replaced. Zoom and position are reset only for a new size, so a
    // change of settings that keeps the size leaves the user's view where it was.
    const bool sizeChanged = image.size() != m_result.size();
    m_result = image;
    m_imageItem->forceShadowUpdate();
    // While comparing, the item goes on showing the earlier picture; setCompareMode puts in
    // m_result when the comparison ends.
    if (!m_comparing)
        m_imageItem->setImage(m_result);
    if (sizeChanged) {
        m_view->setSceneRectWithMargin(m_imageItem->boundingRect());
        // The limits are updated first, because the range and the fitting zoom below are read back
        // from the bar.
        m_bottom->updateZoomLimits(m_view);
        m_view->setZoomRange(m_bottom->minimumZoom(), m_bottom->maximumZoom());
        m_view->setZoom(m_bottom->fitZoom());
        m_view->centerOn(m_imageItem);
    }
    m_objects->setImageRect(m_imageItem->imageRect());
    {
        QGraphicsScene scene;
        scene.setSceneRect(m_view->scene()->sceneRect());
        // A clone is drawn because an item can belong to only one scene, and m_imageItem has to
        // stay in the view's. The temporary scene owns the clone and deletes it at the end of the
        // block.
        EditorImageItem* clone = m_imageItem->clone(false);
        scene.addItem(clone);
        m_navigator->renderScene(&scene, m_view->visualRect(), true);
    }
    updateNavigatorVisibility();
    updateSizeLabel();
    m_objects->setVisible(!m_result.isNull() && !m_comparing);
}

QImage BatchWidget::renderResult() const
{
    // The render scene takes the clone and deletes it with itself.
    EditorImageItem* clone = m_imageItem->clone(true);
    // The item may be showing the earlier picture during a comparison, so the clone is given the
    // result explicitly.
    clone->setImage(m_result);
    QImage out;
    return m_objects->renderObjects(&out, -1, clone, false, 1.0, 1.0, QList<int>());
}

void BatchWidget::updateNavigatorVisibility()
{
    // The navigator is of use only while part of the picture lies outside the view.
    m_navigator->setVisible(!m_result.isNull() && !m_result.size().isEmpty() && !m_view->isSceneFullyVisible());
}

void BatchWidget::setCompareMode(bool pressed)
{
    m_comparing = pressed;
    if (pressed) {
        // Only the displayed picture is swapped. m_result stays untouched, so ending the
        // comparison needs no new calculation.
        m_imageItem->setImage(m_pipeline->geometryImage());
        m_imageItem->setDecorationVisible(false);
        m_objects->hide();
        m_beforeLabel->show();
    } else {
        m_imageItem->setImage(m_result);
        m_imageItem->setDecorationVisible(true);
        m_objects->setVisible(!m_result.isNull());
        m_beforeLabel->hide();
    }
}

void BatchWidget::updateSizeLabel()
{
    // Measured on the item rather than on m_result, so that the margins around the picture count
    // towards the output size.
    const QSize output = m_imageItem->boundingRect().size().toSize();
    m_bottom->setSizeText(m_pipeline ? m_pipeline->sourceSize() : QSize(), m_result.isNull() ? QSize() : output);
    m_bottom->updateNarrowLayout();
}

QImage BatchWidget::filmInputImage() const
{
    // The film step works on the latest earlier result there is: curve, then filter, then
    // geometry. A null image stands for a step with no result, so with a filter but no curve the
    // filter image is used.
    if (!m_pipeline->curveImage().isNull())
        return m_pipeline->curveImage();
    if (!m_pipeline->filterImage().isNull())
        return m_pipeline->filterImage();
    return m_pipeline->geometryImage();
}

QImage BatchWidget::lightInputImage() const
{
    // Goes one step further back up the chain: the film result if there is one, or else what the
    // film step itself would have started from.
    if (!m_pipeline->filmImage().isNull())
        return m_pipeline->filmImage();
    return filmInputImage();
}

void BatchWidget::onImageItemMarginsChanged()
{
    // Asked before the scene rectangle changes, since new margins also change the fitting zoom. A
    // fitted view is fitted again; otherwise the zoom chosen in the bar is kept.
    const bool fitted = m_bottom->isViewAtFitZoom(m_view);
    m_view->setSceneRectWithMargin(m_imageItem->boundingRect());
    ToolTabPage::updateZoomRange(m_bottom, m_view);
    m_view->setZoom(fitted ? m_bottom->fitZoom() : m_bottom->zoom());
    updateSizeLabel();
}

void BatchWidget::onViewSizeChanged()
{
    ToolTabPage::followViewSize(m_bottom, m_view);
    updateNavigatorVisibility();
    placeDamageMark();
}

void BatchWidget::placeDamageMark()
{
    // The size has to be settled before centring: in a view 800 wide, a mark 40 wide goes to x =
    // 380.
    m_damageMark->adjustSize();
    m_damageMark->move((m_view->width() - m_damageMark->width()) / 2, (m_view->height() - m_damageMark->height()) / 2);
}

void BatchWidget::setSourceDamaged(const QString& reason)
{
    m_damageMark->setToolTip(reason);
    // An empty reason means an undamaged photo and hides the mark.
    m_damageMark->setVisible(!reason.isEmpty());
    if (!reason.isEmpty()) {
        placeDamageMark();
        // Brings the mark above the other widgets that float over the view.
        m_damageMark->raise();
    }
}

void BatchWidget::onZoomChanged(double zoom)
{
    m_view->setSceneRectWithMargin(m_imageItem->boundingRect());
    m_bottom->setZoom(zoom);
    updateNavigatorVisibility();
}

void BatchWidget::onViewZoomChanged(double zoom)
{
    m_objects->setZoom(zoom);
}

void BatchWidget::onSceneKeyEvent(QKeyEvent* event)
{
    ToolTabPage::sendKeyEvent(m_objects, event);
}

void BatchWidget::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    ToolTabPage::sendMouseEvent(m_objects, event);
}

bool BatchWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize) {
        m_navigator->moveTo(m_view->width(), m_view->height());
        // Centred at the top edge, one pixel down.
        m_beforeLabel->move((m_view->width() - m_beforeLabel->width()) / 2, 1);
    } else if (watched == m_view->viewport()) {
        // Returning true ends the event here, so the graphics view does not handle the drag
        // itself.
        if (ToolTabPage::acceptDrag(event))
            return true;
        if (QDropEvent* drop = ToolTabPage::acceptDrop(event)) {
            // A drop without data loads nothing but still counts as handled.
            if (drop->mimeData())
                processMimeData(*drop->mimeData(), QString());
            return true;
        }
    } else if (watched == m_strip->viewport() && event->type() == QEvent::MouseButtonPress) {
        // The press is only observed and passed on below, so the strip still selects the photo.
        m_objects->clearSelection();
    }
    return CommWidget::eventFilter(watched, event);
}

// ---- sharing and saving ----

IMG::Image BatchWidget::shareImage(QString* name)
{
    // Cleared first, so with an empty list the caller gets an empty name along with a null image.
    if (name)
        name->clear();
    IMG::Image image;
    if (m_model->rowCount() > 0) {
        if (name)
            *name = m_strip->currentIndex().data(SharePathRole).toString();
        image = IMG::Image(renderResult());
    }
    return image;
}

void BatchWidget::pasteMimeData(const QMimeData* mimeData)
{
    // Pasting is ignored while the page waits for a running job.
    if (!isWaiting() && mimeData)
        processMimeData(*mimeData, QString());
}

void BatchWidget::saveAll(const SaveLocationConfig& location, const SaveNameConfig& name,
                          const SaveOptionConfig& option)
{
    m_pipeline->saveAll(location, name, option);
}

void BatchWidget::onSaveRequested()
{
    auto* dialog = new BatchSaveDialog(true, window());
    dialog->resize(dialog->sizeHint());
    // exec returns once the dialog is closed, and its choices are read before it is released;
    // Cancel starts no saving.
    if (dialog->exec() == QDialog::Accepted)
        saveAll(dialog->locationConfig(), dialog->nameConfig(), dialog->optionConfig());
    dialog->deleteLater();
}

// ---- settings files ----

void BatchWidget::created()
{
    showWaiting(false, 500);
    auto* reader = new ProjectReader(this);
    // Marks the load at start-up. The property travels with the reader, and
    // onProjectReaderFinished reads it to tell this load from one the user asked for.
    reader->setProperty("_loadConfig", true);
    connect(reader, &ProjectReader::finished, this, &BatchWidget::onProjectReaderFinished);
    reader->readAsync(settingsFilePath());
}

void BatchWidget::loadSettings(const QString& path)
{
    // Ends any object selection before other settings come in.
    m_objects->clearSelection();
    showWaiting(false, 500);
    auto* reader = new ProjectReader(this);
    connect(reader, &ProjectReader::finished, this, &BatchWidget::onProjectReaderFinished);
    reader->readAsync(path);
}

void BatchWidget::onProjectReaderFinished(bool success, QString error)
{
    // Comes before the checks, so the waiting state ends even when the call turns out to have no
    // reader behind it.
    hideWaiting();
    auto* reader = ToolTabPage::takeFinishedJob<ProjectReader>(sender());
    if (!reader)
        return;
    const bool automatic = reader->property("_loadConfig").toBool();
    QVariantMap map;
    QByteArray bytes;
    // Only an object of batch settings is applied; anything else leaves the panel as it is.
    if (success && reader->readData(kSettingsEntry, bytes) && QJsonDocument::fromJson(bytes).isObject()
        && reader->readJson(kSettingsEntry, map) && isBatchSettingsMap(map)) {
        m_panel->readBatchSettings(map);
        // The panel now matches the page's own file, so aboutToClose has nothing to write until
        // something changes. After a load by the user the mark is left as it is.
        if (automatic)
            m_panel->clearModified();
        // Announces a geometry change only if there is a photo the new settings can be applied to.
        if (m_pipeline->hasImage())
            emit m_panel->geometryChanged();
        return;
    }
    // A file that opened but holds no batch settings has no error of the reader's.
    const QString why = error.isEmpty() ? tr("batch/nosettings") : error;
    // Whatever came of the automatic load, the panel starts as unmodified, so the file is not
    // rewritten unless the user changes a setting.
    if (automatic) {
        m_panel->clearModified();
        // The first start finds no file, which is no fault; a file that is there and cannot be
        // read is said, with where it is, so the settings do not vanish without a word.
        if (QFileInfo::exists(reader->filePath()))
            showMessage(ToolTabPage::failureText(
                tr("batch/autosettingsunreadable").arg(QDir::toNativeSeparators(reader->filePath())), why));
        return;
    }
    showMessage(ToolTabPage::failureText(tr("msg/failedtoload"), why));
}

void BatchWidget::saveSettings(const QString& path)
{
    m_objects->clearSelection();
    showWaiting(true, 500);
    auto* writer = new ProjectWriter(this);
    writer->setVerifyReopens(true);
    // Both signals are connected before the write starts, so neither progress nor result can be
    // missed.
    connect(writer, &ProjectWriter::finished, this, &BatchWidget::onProjectWriterFinished);
    connect(writer, &ProjectWriter::progressChanged, this, &BatchWidget::setWaitingProgress);
    writer->addJson(kSettingsEntry, m_panel->writeBatchSettings());
    writer->writeAsync(path);
}

void BatchWidget::onProjectWriterFinished(bool success, QString error)
{
    hideWaiting();
    auto* writer = ToolTabPage::takeFinishedJob<ProjectWriter>(sender());
    if (!writer)
        return;
    // A successful save ends without a message.
    if (success)
        return;
    showMessage(ToolTabPage::failureText(tr("msg/failedtosave"), error));
}

bool BatchWidget::confirmQuit(QWidget* widget)
{
    // An empty list has nothing to lose, so no question is asked.
    if (m_model->rowCount() == 0)
        return true;
    QMimeData empty;
    // Asks for the batch tab to be shown, with no data to load, so that the question appears next
    // to the list it is about.
    emit tabRequested(QStringLiteral("batch"), empty, QString());
    // Cancel is the default button and also the answer when the box is closed with Escape, so only
    // a deliberate Discard lets the program quit.
    return QMessageBox::warning(widget, tr("batch/title"), tr("save/querybatchlist"),
                                QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel)
           == QMessageBox::Discard;
}

void BatchWidget::aboutToClose()
{
    // Without changes the settings file is not touched.
    if (!m_panel->isModified())
        return;
    m_objects->clearSelection();
    showWaiting(true, 500);
    // The writer lives on the stack, and the lambda below refers to local variables, so the method
    // must not return before the write has finished.
    ProjectWriter writer;
    writer.setOption(4, false);
    connect(&writer, &ProjectWriter::progressChanged, this, &BatchWidget::setWaitingProgress);
    // Settings the next start could not read are not written over the ones it can.
    writer.setVerifyReopens(true);
    QEventLoop loop;
    bool written = false;
    QString why;
    // The result is kept in locals, because it is needed after the loop has ended.
    connect(&writer, &ProjectWriter::finished, &loop, [&](bool success, QString error) {
        written = success;
        why = error;
        loop.quit();
    });
    writer.addJson(kSettingsEntry, m_panel->writeBatchSettings());
    writer.writeAsync(settingsFilePath());
    // Waits for the writer but goes on handling events, so the progress display keeps moving.
    loop.exec();
    hideWaiting();
    // Settings that are not kept are said, with where and why, so they do not vanish unseen.
    if (!written)
        showMessage(ToolTabPage::failureText(
            tr("batch/autosettingsunsaved").arg(QDir::toNativeSeparators(settingsFilePath())), why));
}

// Returns only when the user has closed the box. The callers therefore end the waiting state
// first.
void BatchWidget::showMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, this,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.exec();
}
