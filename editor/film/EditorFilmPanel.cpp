/*
 * Shows the photo with a live preview beside the filter pages and hands on the chosen layer when
 * accepted. editLayer() records what is to be edited, then preparePanel() starts a chain: shrink
 * the photo to the screen, apply the earlier layers one by one, make a thumbnail. Results arrive
 * in onProcessFinished(), which picks the next step by name and enters the page after the last
 * one. From then on the pages send their results to onPreviewImage(), while the compare button
 * switches between m_sourcePreview and m_resultPreview.
 */
#include "editor/film/EditorFilmPanel.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CompareButtonHelper.h"
#include "editor/film/EditorFilmControls.h"
#include "editor/pageparts/EditorFilmWidget.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterScaleWorker.h"
#include "editor/scene/EditorImageItem.h"
#include "common/graphics/GraphicsImageItem.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

EditorFilmPanel::EditorFilmPanel(int kind, QWidget* host, const QMargins& margins, int type)
    : EditorPanel(host, margins, type)
    , m_kind(kind == Light ? Light : Film)
{
    setTitle(m_kind == Light ? tr("filter/light") : tr("filter/film"));

    m_view = new GraphicsView(contentFrame());
    m_view->setPanMode(false);
    m_view->setGraphicsEvent(this);
    m_view->installEventFilter(this);
    // Mouse and wheel events reach the viewport, whereas eventFilter() looks for the resize on the
    // view itself, so both are watched.
    m_view->viewport()->installEventFilter(this);
    m_view->setCursor(Qt::OpenHandCursor);
    leftLayout()->addWidget(m_view, 1);

    m_imageItem = new GraphicsImageItem;
    m_view->scene()->addItem(m_imageItem);

    m_controls = new EditorFilmControls(m_kind, m_view, contentFrame());
    controlLayout()->addWidget(m_controls, 1);

    m_filterLabel = new QLabel(m_view);
    m_filterLabel->setStyleSheet(QStringLiteral(
        "border-radius: 3px; padding: 3px; background-color: rgba( 0, 0, 0, 64 ); color: #ffffff;"));
    m_filterLabel->hide();

    // These two workers are given no parent and are deleted in the destructor.
    m_scaleWorker = new FilterScaleWorker;
    m_filmWorker = new FilterFilmWorker;

    addCompareButton(false);
    addResetButton(tr("defaults"));
    addCancelButton();
    addApplyButton();
    connect(resetButton(), &QAbstractButton::clicked, this, &EditorFilmPanel::onResetButtonClicked);
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorFilmPanel::onAccepted);

    addCompareHelpers(this, &EditorFilmPanel::onCompareButtonPressed, &EditorFilmPanel::onCompareButtonReleased,
                      m_compareHelper, m_pictureCompare);

    connect(m_controls, &EditorFilmControls::accepted, this, &EditorFilmPanel::onAccepted);
    connect(m_controls, &EditorFilmControls::finished, this, &EditorFilmPanel::onFinished);
    connect(m_controls, &EditorFilmControls::updateReset, this, &EditorFilmPanel::onUpdateReset);
    connect(m_controls, &EditorFilmControls::previewImage, this, &EditorFilmPanel::onPreviewImage);
    connect(m_controls, &EditorFilmControls::waitingProgress, this, &EditorPanel::setWaitingProgress);
    connect(m_controls, &EditorFilmControls::showWaitingProgress, this, &EditorPanel::showWaiting);
    connect(m_controls, &EditorFilmControls::hideWaitingProgress, this, &EditorPanel::hideWaiting);

    if (m_kind == Film)
        resetButton()->hide();
    // Sets the button's first state without waiting for an updateReset signal.
    onUpdateReset();
    if (m_kind == Film)
        setMaskEnabled(true, m_view, 0);
}

EditorFilmPanel::~EditorFilmPanel()
{
    // The pages drain their own runs as they go; the panel's steps use these two workers
    // until the step in flight has returned.
    processor()->cancelAndDrain(this, m_stepsInFlight);
    // The view is a child widget and outlives this destructor body, so it must stop sending events
    // to the panel here.
    if (m_view)
        m_view->setGraphicsEvent(nullptr);
    delete m_scaleWorker;
    m_scaleWorker = nullptr;
    delete m_filmWorker;
    m_filmWorker = nullptr;
}

void EditorFilmPanel::editLayer(const ActionProperty& layer, const QList<ActionProperty>& layersBefore)
{
    m_resetSelection = true;
    // continuePreprocessing() uses these up, so they must be set before preparePanel() runs.
    m_pendingLayers = layersBefore;
    // Stays empty when no page takes the layer; the page is then entered without stored values.
    m_layer = ActionProperty();
    if (m_controls->selectWidgetFor(layer))
        m_layer = layer;
}

void EditorFilmPanel::preparePanel()
{
    showWaiting(true);
    const QImage image = currentImage();
    m_imageItem->setImageSize(image.size());
    setMaskSourceImage(image);
    updateMaskRect();

    QWidget* parent = parentWidget() ? parentWidget() : this;
    QScreen* screen = parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const double dpr = std::max(1.0, ::devicePixelRatio(parent));
    const QSize geometry = screen ? screen->geometry().size() : QSize(1920, 1080);
    // Screen geometry is in device-independent pixels: 1920 by 1080 at a ratio of 1.5 gives room
    // for 2880 by 1620.
    const QSize room(int(geometry.width() * dpr), int(geometry.height() * dpr));

    m_progressOffset = 0;
    m_progressScale = 50;
    m_ready = false;
    if (image.width() <= room.width() && image.height() <= room.height()) {
        // A photo that already fits skips the worker, but onProcessFinished() lowers the count all
        // the same, so it is raised here.
        ++m_stepsInFlight;
        onProcessFinished(image, ActionProperty(QStringLiteral("Scale"), QVariantMap()), 0);
        return;
    }
    // A 6000 by 4000 photo in 2880 by 1620 of room becomes 2430 by 1620.
    const QSize size = image.size().scaled(room, Qt::KeepAspectRatio);
    submitStep(m_scaleWorker, image, ActionProperty(QStringLiteral("Scale"), {{QStringLiteral("size"), size}}));
}

void EditorFilmPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult)
    m_stepsInFlight = std::max(0, m_stepsInFlight - 1);
    const QString name = actionProperty.name();
    if (name == QLatin1String("Scale")) {
        // Scaling took the first half of the progress range; the steps that follow use the second
        // half.
        m_progressOffset = 50;
        m_progressScale = 50;
        continuePreprocessing(image);
    } else if (name == QLatin1String("Preprocessing")) {
        continuePreprocessing(image);
    } else if (name == QLatin1String("ScaleThumbnail")) {
        // Both pictures must be set before enter(), because entering a page asks for its first
        // preview.
        m_controls->setImages(m_sourcePreview, image);
        if (EditorFilmWidget* page = m_controls->currentWidget()) {
            page->enter(m_layer, m_resetSelection);
            page->setSelectionCommitted(!m_layer.name().isEmpty());
        }
        m_ready = true;
        hideWaiting();
    }
}

void EditorFilmPanel::continuePreprocessing(const QImage& image)
{
    if (!m_pendingLayers.isEmpty()) {
        // The layer keeps its parameters but takes the step's name, so its result returns to this
        // method and the next layer works on it. With two layers the method runs three times.
        ActionProperty layer = m_pendingLayers.takeFirst();
        layer.setName(QStringLiteral("Preprocessing"));
        submitStep(m_filmWorker, image, layer);
        return;
    }
    // No layers are left, so this is the photo as the edited layer finds it, and the image the
    // pages start from.
    m_sourcePreview = image;
    m_imageItem->setImageSize(image.size());
    m_imageItem->setImage(image);
    fitView();
    const double d = ::devicePixelRatio(this);
    const QSize t(qRound(100 * d), qRound(100 * d));
    // The thumbnail covers the square and its longer side reaches beyond it: 2430 by 1620 at a
    // ratio of 1.5 gives 225 by 150.
    const QSize size = image.size().scaled(t, Qt::KeepAspectRatioByExpanding);
    submitStep(m_scaleWorker, m_sourcePreview,
               ActionProperty(QStringLiteral("ScaleThumbnail"), {{QStringLiteral("size"), size}}));
}

void EditorFilmPanel::submitStep(FilterWorker* worker, const QImage& image, const ActionProperty& step)
{
    // Counted before the run starts, because the destructor gives this number to cancelAndDrain().
    ++m_stepsInFlight;
    processor()->process(worker, image, step, 0, 0, 100);
}

void EditorFilmPanel::onProgressChanged(int progress)
{
    // A step at 60 reads 30 during scaling (scale 50, offset 0) and 80 in the later steps (scale
    // 50, offset 50).
    EditorPanel::onProgressChanged(progress * m_progressScale / 100 + m_progressOffset);
}

bool EditorFilmPanel::isComparing() const
{
    return m_comparing;
}

void EditorFilmPanel::onPreviewImage(QImage image, QString filterName)
{
    // Stored even while comparing, so releasing the button shows the newest result.
    m_resultPreview = image;
    setMaskBitmap(image);
    // The pages title their none entry so; it names no look: the preview is the photo as it is.
    m_filterName = filterName == tr("none") ? QString() : filterName;
    if (!isComparing()) {
        m_imageItem->setImage(m_resultPreview);
        showFilterLabel();
    }
    updateMaskRect();
}

void EditorFilmPanel::showFilterLabel()
{
    // Only a chosen look is named over the preview; without one the label stays off.
    m_filterLabel->setText(m_filterName);
    m_filterLabel->setVisible(!m_filterName.isEmpty());
    if (m_filterName.isEmpty())
        return;
    // The label must be fitted to its text first, since its width decides where it is centred.
    m_filterLabel->adjustSize();
    placeFilterLabel();
}

void EditorFilmPanel::placeFilterLabel()
{
    m_filterLabel->move((m_view->width() - m_filterLabel->width()) / 2, 1);
}

void EditorFilmPanel::onCompareButtonPressed()
{
    // Set first, so a preview arriving while the button is held does not replace the source
    // picture.
    m_comparing = true;
    if (EditorFilmWidget* page = m_controls->currentWidget())
        page->compareImage(true);
    showCompared(true, m_view, m_imageItem, m_sourcePreview, m_resultPreview);
    m_filterLabel->hide();
}

void EditorFilmPanel::onCompareButtonReleased()
{
    m_comparing = false;
    if (EditorFilmWidget* page = m_controls->currentWidget())
        page->compareImage(false);
    // Before the first result there is nothing but the source to go back to.
    showCompared(false, m_view, m_imageItem, m_sourcePreview,
                 m_resultPreview.isNull() ? m_sourcePreview : m_resultPreview);
    if (!m_filterName.isEmpty() || !m_resultPreview.isNull())
        showFilterLabel();
}

void EditorFilmPanel::onViewMouseEvent(QMouseEvent* event, bool panning)
{
    Q_UNUSED(panning)
    if (!event)
        return;
    if (event->type() == QEvent::MouseButtonPress) {
        // A press counts only on the picture, but a release is passed on from anywhere, so a
        // comparison begun on the picture can end after the pointer has left it.
        const QPointF scene = m_view->mapToScene(event->pos());
        if (m_imageItem->sceneBoundingRect().contains(scene))
            m_pictureCompare->handleMouseEvent(event);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_pictureCompare->handleMouseEvent(event);
    }
}

void EditorFilmPanel::onAccepted()
{
    EditorFilmWidget* page = m_controls->currentWidget();
    // Without a page the layer is empty. It is set before accept(), so it is in place when the
    // panel closes.
    const ActionProperty layer = page ? page->actionProperty(historyFlag()) : ActionProperty();
    setActionProperty(layer);
    accept();
}

void EditorFilmPanel::onFinished()
{
}

void EditorFilmPanel::onResetButtonClicked()
{
    if (EditorFilmWidget* page = m_controls->currentWidget())
        page->reset();
}

void EditorFilmPanel::onUpdateReset()
{
    // Without a page (the light pages are not there yet) there is nothing to reset.
    if (EditorFilmWidget* page = m_controls->currentWidget())
        resetButton()->setVisible(page->canReset());
    else
        resetButton()->hide();
}

void EditorFilmPanel::panelFinished(bool accepted)
{
    Q_UNUSED(accepted)
    if (EditorFilmWidget* page = m_controls->currentWidget())
        page->leave();
    // Dropping the previews lets go of their pixels and keeps an old result from showing on the
    // next visit.
    m_sourcePreview = QImage();
    m_resultPreview = QImage();
    m_imageItem->setImage(QImage());
    m_filterLabel->hide();
    // The flag and the layer belong to one edit; editLayer() sets both anew.
    m_resetSelection = false;
    m_layer = ActionProperty();
    update();
}

void EditorFilmPanel::adjustContentSize(const QSize& maximum)
{
    // With 1200 by 800 available, 850 is left in width. A 2430 by 1620 photo scales to 850 by 566,
    // so the view becomes 850 wide but keeps the full height of 800.
    const int w = std::max(100, maximum.width() - 350);
    const QSize image = imageItem() ? imageItem()->image().size() : QSize();
    const QSize scaled = image.scaled(QSize(w, maximum.height()), Qt::KeepAspectRatio);
    m_view->setFixedSize(std::max(100, scaled.width()), std::max(0, maximum.height()));
    updateMaskRect();
}

void EditorFilmPanel::fitView()
{
    fitPreview(m_view, m_imageItem);
    // The mask follows the photo where the scene holds it.
    updateMaskRect();
}

void EditorFilmPanel::updateMaskRect()
{
    setMaskRect(m_imageItem->sceneBoundingRect());
}

bool EditorFilmPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A resize changes both the fit and the middle on which the label is centred; the event still
    // goes on to the base class.
    if (m_view && watched == m_view && event->type() == QEvent::Resize) {
        fitView();
        placeFilterLabel();
    } else if (m_view && keepPreviewFitted(watched, event, m_view, m_imageItem)) {
        // The preview is fitted: the wheel neither zooms nor scrolls it.
        return true;
    }
    return EditorPanel::eventFilter(watched, event);
}
