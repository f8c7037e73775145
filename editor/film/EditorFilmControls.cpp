/*
 * Builds the pages of one kind, either film or light, and runs the change from one to the next.
 * Pages are kept in m_pages with their tab ids in the order they were added, and lookups walk that
 * list. m_currentId remembers the page last switched to, so a click can leave the old page before
 * entering the new one. The page signals are forwarded unchanged, which lets the owner listen to
 * this widget rather than to each page.
 */
#include "editor/film/EditorFilmControls.h"

#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/film/EditorFilmBokehWidget.h"
#include "editor/film/EditorFilm3dlutWidget.h"
#include "editor/film/EditorFilmCurveWidget.h"
#include "editor/film/EditorFilmDirtWidget.h"
#include "editor/film/EditorFilmLensflareWidget.h"
#include "editor/film/EditorFilmLightLeakWidget.h"
#include "editor/film/EditorFilmOldPhotoWidget.h"
#include "editor/film/EditorFilmOverlayWidget.h"
#include "editor/film/EditorFilmTextureWidget.h"
#include "editor/film/EditorFilmLightsEtcWidget.h"
#include "editor/film/EditorFilmLightsWidget.h"
#include "editor/film/EditorFilmMaskWidget.h"
#include "editor/film/EditorFilmNatureWidget.h"
#include "editor/pageparts/EditorFilmWidget.h"

#include <QGridLayout>
#include <QVBoxLayout>

// A kind other than Lights counts as Films. No page is entered here.
EditorFilmControls::EditorFilmControls(int kind, GraphicsView* view, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind == Lights ? Lights : Films)
    , m_view(view)
{
    setMinimumWidth(350);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(2);
    layout->addLayout(grid);
    m_tabs = new CoTabWidget(m_kind == Films ? 4 : 3, this);
    m_tabs->setMinimumWidth(350);
    layout->addWidget(m_tabs, 1);

    // In the order of their ids: the bar places its buttons as they are added.
    if (m_kind == Films) {
        // One class serves both this tab and the next, set apart by its flag.
        addPage(FilmLooks, new EditorFilmCurveWidget(false));
        addPage(Duotone, new EditorFilmCurveWidget(true));
        addPage(Looks3dlut, new EditorFilm3dlutWidget);
        addPage(Overlay, new EditorFilmOverlayWidget);
        addPage(OldPhoto, new EditorFilmOldPhotoWidget);
        addPage(Dirt, new EditorFilmDirtWidget);
        addPage(Texture, new EditorFilmTextureWidget);
        addPage(Mask, new EditorFilmMaskWidget);
    } else {
        addPage(LightLeak, new EditorFilmLightLeakWidget);
        addPage(LightsPage, new EditorFilmLightsWidget(view));
        addPage(Bokeh, new EditorFilmBokehWidget(view));
        addPage(Lensflare, new EditorFilmLensflareWidget(view));
        addPage(LightsEtc, new EditorFilmLightsEtcWidget(view));
        addPage(Nature, new EditorFilmNatureWidget);
    }
    for (const auto& entry : qAsConst(m_pages))
        m_tabs->setTabText(entry.first, entry.second->filterTitle());
    // Read before the connection below, so the first click is compared with the tab the bar
    // started on.
    m_currentId = m_tabs->currentId();

    connect(m_tabs, &CoTabWidget::valueChanged, this, &EditorFilmControls::onTabButtonClicked);
}

void EditorFilmControls::addPage(int id, EditorFilmWidget* page)
{
    m_tabs->addTab(id, QString(), page, 0);
    m_pages.append({id, page});
    connect(page, &EditorFilmWidget::accepted, this, &EditorFilmControls::accepted);
    connect(page, &EditorFilmWidget::finished, this, &EditorFilmControls::finished);
    connect(page, &EditorFilmWidget::previewImage, this, &EditorFilmControls::previewImage);
    connect(page, &EditorFilmWidget::waitingProgress, this, &EditorFilmControls::waitingProgress);
    connect(page, &EditorFilmWidget::showWaitingProgress, this, &EditorFilmControls::showWaitingProgress);
    connect(page, &EditorFilmWidget::hideWaitingProgress, this, &EditorFilmControls::hideWaitingProgress);
}

// Ids repeat between the kinds, 0 being FilmLooks or LightLeak, so an id has a meaning only among
// this widget's own pages. An unknown id gives null.
EditorFilmWidget* EditorFilmControls::widget(int id) const
{
    for (const auto& entry : m_pages) {
        if (entry.first == id)
            return entry.second;
    }
    return nullptr;
}

QList<EditorFilmWidget*> EditorFilmControls::widgets() const
{
    QList<EditorFilmWidget*> pages;
    for (const auto& entry : m_pages)
        pages.append(entry.second);
    return pages;
}

EditorFilmWidget* EditorFilmControls::currentWidget() const
{
    return widget(m_tabs->currentId());
}

// The first page in tab order that accepts the layer wins; with none, the shown tab stays. leave()
// and enter() are not called directly here, unlike in onTabButtonClicked().
bool EditorFilmControls::selectWidgetFor(const ActionProperty& layer)
{
    for (const auto& entry : qAsConst(m_pages)) {
        if (entry.second->acceptsProperty(layer)) {
            m_tabs->setCurrentId(entry.first, true);
            // Kept in step with the bar, so a later click on this tab counts as no change and a
            // click on another one leaves this page.
            m_currentId = entry.first;
            emit updateReset();
            return true;
        }
    }
    return false;
}

void EditorFilmControls::setImages(const QImage& preview, const QImage& thumbnail)
{
    for (const auto& entry : qAsConst(m_pages))
        entry.second->setImages(preview, thumbnail);
}

void EditorFilmControls::onTabButtonClicked(int id)
{
    if (id == m_currentId)
        return;
    // Must run while m_currentId still names the old page.
    if (EditorFilmWidget* previous = widget(m_currentId))
        previous->leave();
    m_currentId = id;
    emit updateReset();
    // The empty property stands for no stored layer, and false leaves the selection alone: the
    // bokeh page keeps its preset and takes a new seed.
    if (EditorFilmWidget* page = widget(id))
        page->enter(ActionProperty(), false);
}
