/*
 * Holds the editor's property pages and shows one at a time near the right edge of the area. Pages
 * are made by the factory on first request and kept by id; opening one releases the previous page,
 * sizes the box and only then activates the new one. Closing and switching both go through
 * releaseCurrentPage(), which keeps the running-task signal balanced. Resizes of the area and of
 * the pages arrive through the event filter and drive placement and height.
 */
#include "editor/pagebase/EditorPropertyBox.h"

#include "editor/area/EditorArea.h"
#include "editor/pagebase/EditorPropertyWidget.h"

#include <QEvent>
#include <QKeySequence>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
const char* const HeightProperty = "_propertyWidgetHeight";

// The height is kept on the page itself as a dynamic property, written on creation and on each
// resize. A page without one yields 0, raised to 1.
int wantedHeight(const QWidget* page)
{
    return qMax(1, page->property(HeightProperty).toInt());
}
} // namespace

EditorPropertyBox::EditorPropertyBox(EditorArea* area)
    : QFrame(area)
    , m_area(area)
{
    // The box's own layout stays empty: the inner frame is placed by hand so that it keeps
    // the size of the page it holds.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_innerFrame = new QFrame(this);
    m_innerLayout = new QVBoxLayout(m_innerFrame);
    m_innerLayout->setContentsMargins(0, 0, 0, 0);
    m_innerLayout->setSpacing(0);
    // Ties the inner frame to the size hint of its layout, which ignores hidden pages, so the
    // frame follows the page on show.
    m_innerLayout->setSizeConstraint(QLayout::SetFixedSize);
    hide();
    if (m_area)
        m_area->installEventFilter(this);
}

EditorPropertyBox::~EditorPropertyBox()
{
    if (m_area)
        m_area->removeEventFilter(this);
}

// Needed before the first request for a page: an id asked for without a factory is remembered as
// null as well.
void EditorPropertyBox::setPageFactory(PageFactory factory)
{
    m_factory = std::move(factory);
}

QSize EditorPropertyBox::sizeHint() const
{
    return m_innerFrame->sizeHint();
}

EditorPropertyWidget* EditorPropertyBox::page(const QString& id)
{
    auto it = m_pages.constFind(id);
    if (it != m_pages.constEnd())
        return it.value();
    EditorPropertyWidget* made = m_factory ? m_factory(id, m_area, nullptr) : nullptr;
    // An unknown name is remembered as null so the factory is not asked again.
    m_pages.insert(id, made);
    if (!made)
        return nullptr;
    // A page records its step under the name it was opened by unless it names its own, so the
    // step carries a macro id and the macro catalogue can replay it.
    if (made->actionName().isEmpty())
        made->setActionName(id);
    m_innerLayout->addWidget(made);
    // Hidden explicitly, as Qt would otherwise show the page together with the box.
    made->hide();
    made->installEventFilter(this);
    connect(made, &EditorPropertyWidget::visibilityChanged, this, &EditorPropertyBox::onVisibilityChanged);
    connect(made, &EditorPropertyWidget::taskChanged, this, &EditorPropertyBox::onTaskChanged);
    connect(made, &EditorPropertyWidget::infoUpdated, this, &EditorPropertyBox::infoUpdated);
    connect(made, &EditorPropertyWidget::menuSelected, this, &EditorPropertyBox::menuSelected);
    made->setMinimumSize(m_leastPageSize);
    // The larger of hint and least size counts: a hint of 240x300 with a least size of 260x200
    // gives a height of 300.
    made->setProperty(HeightProperty, made->sizeHint().expandedTo(m_leastPageSize).height());
    applyBoxHeight();
    layoutForAreaSize();
    return made;
}

// A linear search by pointer. An empty name means null or a page not held here, which callers use
// to ignore foreign senders.
QString EditorPropertyBox::pageName(EditorPropertyWidget* page) const
{
    if (!page)
        return QString();
    for (auto it = m_pages.constBegin(); it != m_pages.constEnd(); ++it) {
        if (it.value() == page)
            return it.key();
    }
    return QString();
}

void EditorPropertyBox::showPropertyWidget(QString id)
{
    showPropertyWidget(id, ActionProperty());
}

void EditorPropertyBox::showPropertyWidget(QString id, ActionProperty definedProperty)
{
    EditorPropertyWidget* shown = page(id);
    if (!shown) {
        // Closed as a whole: a page left current behind a hidden box would stay active and
        // could not be shown again.
        hidePropertyWidget();
        return;
    }
    if (shown == m_currentPage) {
        // Already open: the page keeps its state and the new property is not loaded.
        updateSize();
        return;
    }
    // The page it replaces is deactivated first; its running task no longer counts.
    if (m_currentPage)
        releaseCurrentPage();
    // Set before the page is shown and activated, because resize events and task signals that
    // arrive meanwhile are judged against m_currentPage.
    m_currentPage = shown;
    shown->setDefinedProperty(definedProperty);
    for (EditorPropertyWidget* other : qAsConst(m_pages)) {
        if (other)
            other->hide();
    }
    shown->show();
    updateSize();
    setFixedHeight(wantedHeight(shown));
    show();
    raise();
    // Last, so that the page starts work visible and at its final size.
    shown->activate();
}

void EditorPropertyBox::togglePropertyWidget(QString id)
{
    togglePropertyWidget(id, ActionProperty());
}

void EditorPropertyBox::togglePropertyWidget(QString id, ActionProperty definedProperty)
{
    EditorPropertyWidget* toggled = page(id);
    // An unknown id leaves the open page alone here, whereas showPropertyWidget() closes the box.
    if (!toggled)
        return;
    if (toggled == m_currentPage)
        hidePropertyWidget();
    else
        showPropertyWidget(id, definedProperty);
}

void EditorPropertyBox::hidePropertyWidget()
{
    releaseCurrentPage();
    hide();
}

// Returns false when no page was open, so the caller can tell that Escape had no effect here.
bool EditorPropertyBox::closeOnEscape()
{
    if (!m_currentPage)
        return false;
    // Escape leaves without applying the page's result.
    releaseCurrentPage();
    hide();
    return true;
}

void EditorPropertyBox::releaseCurrentPage()
{
    EditorPropertyWidget* previous = m_currentPage;
    const bool wasRunning = m_currentPageRunning;
    // Cleared before deactivate(): a task signal the page sends while closing is then ignored by
    // onTaskChanged(), and listeners get a single false from below.
    m_currentPage = nullptr;
    m_currentPageRunning = false;
    if (previous) {
        previous->deactivate();
        previous->hide();
    }
    if (wasRunning)
        emit propertyWidgetTaskChanged(false);
    // With no current page the box falls back to the full available height.
    applyBoxHeight();
}

void EditorPropertyBox::cancelProcessing()
{
    if (m_currentPage)
        m_currentPage->cancelProcessing();
}

bool EditorPropertyBox::pressCompare(bool down)
{
    return m_currentPage && m_currentPage->compareButtonPressed(down);
}

bool EditorPropertyBox::handleShortcut(const QKeySequence& sequence)
{
    return m_currentPage && m_currentPage->keyPressed(sequence);
}

void EditorPropertyBox::onVisibilityChanged(bool visible)
{
    auto* source = qobject_cast<EditorPropertyWidget*>(sender());
    const QString name = pageName(source);
    if (name.isEmpty())
        return;
    emit propertyWidgetVisibilityChanged(name, visible);
}

void EditorPropertyBox::onTaskChanged(bool running)
{
    // Unlike visibility, task state is passed on only for the current page, so a replaced page
    // cannot alter the running state.
    if (!m_currentPage || sender() != m_currentPage)
        return;
    m_currentPageRunning = running;
    emit propertyWidgetTaskChanged(running);
}

void EditorPropertyBox::setMargins(int right, int top)
{
    m_rightMargin = right;
    m_topMargin = top;
    layoutForAreaSize();
}

void EditorPropertyBox::setLeastPageSize(const QSize& size)
{
    // An invalid size removes the minimum. Pages made later pick up the stored value in page().
    const QSize least = size.isValid() ? size : QSize(0, 0);
    if (least == m_leastPageSize)
        return;
    m_leastPageSize = least;
    for (EditorPropertyWidget* each : qAsConst(m_pages)) {
        if (each)
            each->setMinimumSize(least);
    }
    if (m_currentPage)
        updateSize();
}

// An area 800 high with a top margin of 40 leaves 760 for the pages, and never less than 1. An
// open page keeps its recorded height here; if it resizes itself in response, the event filter
// updates the box.
void EditorPropertyBox::layoutForAreaSize()
{
    placeBox();
    const int areaHeight = m_area ? m_area->height() : height();
    m_availableHeight = qMax(1, areaHeight - m_topMargin);
    for (EditorPropertyWidget* each : qAsConst(m_pages)) {
        if (each)
            each->setPageHeight(m_availableHeight);
    }
    if (!m_currentPage)
        applyBoxHeight();
}

void EditorPropertyBox::placeBox()
{
    const int areaWidth = m_area ? m_area->width() : width();
    // Anchored on the right: an area 1000 wide, a margin of 20 and a box 280 wide give x = 700.
    move(areaWidth - m_rightMargin - width(), m_topMargin);
}

void EditorPropertyBox::applyBoxHeight()
{
    setFixedHeight(m_currentPage ? wantedHeight(m_currentPage) : qMax(1, m_availableHeight));
}

// Works from the inside out: the layout settles first, then the inner frame, whose hint is the
// box's own sizeHint(). The box is placed last because its position depends on its new width.
void EditorPropertyBox::updateSize()
{
    m_innerLayout->activate();
    m_innerFrame->adjustSize();
    updateGeometry();
    adjustSize();
    placeBox();
}

void EditorPropertyBox::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    placeBox();
}

bool EditorPropertyBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_area) {
            layoutForAreaSize();
        } else if (auto* resized = qobject_cast<EditorPropertyWidget*>(watched)) {
            if (pageName(resized).isEmpty())
                return QFrame::eventFilter(watched, event);
            // Recorded for hidden pages too, so the right height is ready when they are opened;
            // the box itself follows only the current page.
            resized->setProperty(HeightProperty, static_cast<QResizeEvent*>(event)->size().height());
            applyBoxHeight();
            if (resized == m_currentPage)
                updateSize();
        }
    }
    return QFrame::eventFilter(watched, event);
}
