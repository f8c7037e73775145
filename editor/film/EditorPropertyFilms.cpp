/*
 * Runs a filter page in two stages: a first run scales the source down to a thumbnail, and later
 * runs apply the layer of the current controls page. m_ready tells the stages apart:
 * loadActionProperty clears it, enterCurrentPage sets it, and refreshPreview, buildActionProperty
 * and startProcessing branch on it. processFinished knows the thumbnail run by its action name,
 * hands the images to the controls and requests the next preview. The class serves the film page
 * as kind 0 and the light page as kind 1.
 */
#include "editor/film/EditorPropertyFilms.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoIconButton.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/film/EditorFilmControls.h"
#include "editor/pageparts/EditorFilmWidget.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterScaleWorker.h"
#include "editor/area/EditorArea.h"

#include <QAbstractButton>
#include <QVBoxLayout>

namespace {

// The light pages place lights on the editor's view; a host without an area may hand one in.
GraphicsView* hostView(int kind, EditorArea* area, QWidget* parent)
{
    if (area)
        return area->view();
    if (kind == 1 && parent) {
        const QVariant stored = parent->property("graphicsview");
        // A void pointer carries no class, so the cast relies on the host having stored a
        // GraphicsView pointer as void*. A property of another type, or none, is passed over.
        if (stored.userType() == QMetaType::VoidStar)
            return static_cast<GraphicsView*>(stored.value<void*>());
    }
    return nullptr;
}

} // namespace

EditorPropertyFilms::EditorPropertyFilms(EditorArea* area, QWidget* parent)
    : EditorPropertyFilms(0, area, parent)
{
}

// Every kind other than 1 is treated as the film page.
EditorPropertyFilms::EditorPropertyFilms(int kind, EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_kind(kind == 1 ? 1 : 0)
{
    setActionName(m_kind == 1 ? QStringLiteral("Light") : QStringLiteral("Film"));
    contentLayout()->setContentsMargins(0, 0, 0, 0);
    m_controls = new EditorFilmControls(m_kind, hostView(m_kind, area, parent), contentFrame());
    contentLayout()->addWidget(m_controls, 1);
    connect(m_controls, &EditorFilmControls::accepted, this, &EditorPropertyFilms::onAccepted);
    connect(m_controls, &EditorFilmControls::waitingProgress, this, &EditorPropertyWidget::setWaitingProgress);
    connect(m_controls, &EditorFilmControls::showWaitingProgress, this,
            static_cast<void (EditorPropertyWidget::*)(bool)>(&EditorPropertyWidget::showWaiting));
    connect(m_controls, &EditorFilmControls::hideWaitingProgress, this, &EditorPropertyWidget::hideWaiting);

    addCompareButton(3, nullptr);
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyFilms::onButtonClicked);
    }
    m_scaleWorker = new FilterScaleWorker;
    m_filmWorker = new FilterFilmWorker;
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyFilms::~EditorPropertyFilms()
{
    // Both workers serve the page's runs until the last one has returned.
    stopRuns();
    delete m_scaleWorker;
    m_scaleWorker = nullptr;
    // The page is left after the runs have stopped but while the film worker still exists.
    if (EditorFilmWidget* page = m_controls->currentWidget())
        page->leave();
    delete m_filmWorker;
    m_filmWorker = nullptr;
}

void EditorPropertyFilms::activate()
{
    EditorPropertyWidget::activate();
    // Previews run on a screen-size copy; the source arrives through loadActionProperty.
    preparePreviewSource(true);
}

// Expanding makes the shorter side reach 100 logical pixels and lets the longer one overshoot: a
// 3000 x 2000 source at a device ratio of 2 gives 300 x 200.
QSize EditorPropertyFilms::thumbnailSize() const
{
    const double d = ::devicePixelRatio(const_cast<EditorPropertyFilms*>(this));
    const int side = qRound(100 * d);
    return sourceImageSize().scaled(QSize(side, side), Qt::KeepAspectRatioByExpanding);
}

// m_ready is set after enter, so a layer built while the page is still being entered comes out
// empty.
void EditorPropertyFilms::enterCurrentPage()
{
    if (EditorFilmWidget* page = m_controls->currentWidget())
        page->enter(m_pendingLayer, m_resetSelection);
    m_ready = true;
}

void EditorPropertyFilms::loadActionProperty()
{
    m_resetSelection = true;
    // Clearing the flag sends the next preview through the thumbnail stage again, as the images
    // held by the controls may belong to an earlier source.
    m_ready = false;
    m_pendingLayer = ActionProperty();
    blockChildSignals(this, true);
    if (m_kind == 0) {
        if (EditorFilmWidget* page = m_controls->currentWidget())
            page->reset();
    }
    const ActionProperty layer = actionProperty();
    // The stored layer becomes pending only if the controls have a page for it. Otherwise the
    // pending layer stays empty and the current page is entered with that.
    if (!layer.parameters().isEmpty() && m_controls->selectWidgetFor(layer))
        m_pendingLayer = layer;
    // The light page releases its child signals before the standalone set-up below and the film
    // page after it, so the film controls receive their images with signals blocked.
    if (m_kind == 1)
        blockChildSignals(this, false);
    if (isStandalone()) {
        // A standalone page scales the thumbnail right here and is ready without a ScaleThumbnail
        // run. Ignoring the aspect ratio does no harm, since thumbnailSize already keeps it.
        const QImage source = sourceImage();
        const QImage thumbnail = source.scaled(thumbnailSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        m_controls->setImages(source, thumbnail);
        enterCurrentPage();
    }
    if (m_kind == 0)
        blockChildSignals(this, false);
    requestPreview();
}

ActionProperty EditorPropertyFilms::buildActionProperty(bool)
{
    // Always under the page's own action name, so history and macros replay it with the film
    // worker; a page without a choice gives an empty layer, which leaves the photo as it is.
    ActionProperty layer;
    if (m_ready) {
        if (EditorFilmWidget* page = m_controls->currentWidget())
            layer = page->actionProperty(false);
    }
    if (layer.isNull())
        layer = ActionProperty(actionName(), QVariantMap());
    layer.setName(actionName());
    return layer;
}

void EditorPropertyFilms::refreshPreview()
{
    const QImage source = sourceImage();
    if (source.isNull()) {
        // With no source no run starts and processFinished will not follow, so an open task is
        // ended here.
        if (isProcessing())
            finishTask();
        return;
    }
    // Until the thumbnail source exists the first run makes it.
    if (!m_ready)
        processImage(source,
                     ActionProperty(QStringLiteral("ScaleThumbnail"), {{QStringLiteral("size"), thumbnailSize()}}));
    else
        processImage(source, buildActionProperty(false));
}

void EditorPropertyFilms::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    // Must agree with refreshPreview, which picks the property by the same flag: the scale worker
    // gets the thumbnail action and the film worker the page's layer. The cast gives both branches
    // a common type.
    FilterWorker* worker = m_ready ? static_cast<FilterWorker*>(m_filmWorker) : m_scaleWorker;
    processor()->process(worker, source, property, 0, 0, 100);
}

void EditorPropertyFilms::processFinished(const QImage& result, const ActionProperty& property, int)
{
    if (property.name() == QLatin1String("ScaleThumbnail")) {
        // The pages preview on the page's source, never on a result that does not exist yet.
        m_controls->setImages(sourceImage(), result);
        // The page is entered once the images are in place, and the thumbnail task is finished
        // before the first real preview is requested.
        enterCurrentPage();
        finishTask();
        requestPreview();
        return;
    }
    m_resultImage = result;
    setPreviewImage(m_resultImage);
    finishTask();
}

void EditorPropertyFilms::onSliderBoxValueChanged()
{
    requestPreview();
}

void EditorPropertyFilms::onButtonClicked()
{
    // Clicks during a run are dropped, so apply does not hand over m_resultImage while a newer
    // result is being made.
    if (isProcessing())
        return;
    QObject* button = sender();
    if (button == cancelButton())
        closePage();
    else if (button == applyButton())
        apply(m_resultImage);
}

// A standalone page only reports the acceptance to its host; inside the editor the last finished
// result is applied.
void EditorPropertyFilms::onAccepted()
{
    if (isStandalone())
        emit accepted();
    else
        apply(m_resultImage);
}

void EditorPropertyFilms::onUpdateReset()
{
    if (resetButton()) {
        EditorFilmWidget* page = m_controls->currentWidget();
        resetButton()->setVisible(page && page->canReset());
    }
}
