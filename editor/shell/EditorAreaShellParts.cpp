/*
 * Builds the frames around the work area and relays the area's calls to them through the
 * EditorAreaParts interface. The make functions depend on each other: the page box connects to the
 * side menu, and makeModeBars connects both the mode bars and the page box to the bottom bar, so
 * the mode bars have to come last of these four. The page box and the mode bars can be destroyed
 * while the other frames live on, which is why calls to those two test for null and calls to the
 * others do not.
 */
#include "editor/shell/EditorAreaShellParts.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/CoConfigStore.h"
#include "editor/area/EditorArea.h"
#include "editor/area/EditorAreaParts.h"
#include "editor/brush/EditorBrushControlItem.h"
#include "editor/core/ActionProperty.h"
#include "editor/pagebase/EditorPanel.h"
#include "editor/pagebase/EditorPropertyBox.h"
#include "editor/pagebase/HistogramFrame.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/shell/bars/EditorBottomFrame.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/pages/EditorPropertyFactory.h"
#include "editor/shell/sidemenu/EditorSideFrame.h"

#include <QGraphicsScene>
#include <QLayout>

namespace {

const QString HistogramMinimizedKey = QStringLiteral("Editor/HistogramMinimized");

class EditorAreaShellParts final : public EditorAreaParts {
public:
    explicit EditorAreaShellParts(EditorArea* area) : m_area(area) {}

    EditorBrushControlItem* makeBrushLayer(GraphicsView* view, EditorImageItem* image) override
    {
        m_brush = new EditorBrushControlItem(m_area, view, image);
        m_brush->setPos(0, 0);
        // The view must have its scene by now. The scene takes ownership of the brush layer here.
        view->scene()->addItem(m_brush);
        // The lambda holds the area and not this object, and with the area as context the
        // connection ends when the area is destroyed.
        EditorArea* area = m_area;
        // The objects would hide the strokes being painted under them.
        QObject::connect(m_brush, &EditorBrushControlItem::stateChanged, area,
                         [area](bool active) { area->setObjectLayerVisible(!active); });
        return m_brush;
    }
    QFrame* makeBottomBar() override
    {
        // The area goes in twice, as the work area to serve and as the parent widget.
        m_bottom = new EditorBottomFrame(m_area, m_area);
        GraphicsView* view = m_area->view();
        // Slider zoom goes straight to the view, and the view's fast mode lasts from the press of
        // the slider to its release.
        QObject::connect(m_bottom, &EditorBottomFrame::zoomChanged, view, &GraphicsView::setZoom);
        QObject::connect(m_bottom, &EditorBottomFrame::zoomPressed, view, &GraphicsView::enterFastMode);
        QObject::connect(m_bottom, &EditorBottomFrame::zoomReleased, view, &GraphicsView::leaveFastMode);
        return m_bottom;
    }
    QWidget* makeSideMenu() override
    {
        // Has to exist before makePageBox, which connects the page box to it.
        m_side = new EditorSideFrame(m_area);
        return m_side;
    }
    HistogramFrame* makeHistogram(GraphicsView* view) override
    {
        auto* histogram = new HistogramFrame(view);
        histogram->setStyleSheet(
            QStringLiteral("HistogramFrame { background: rgba( 0, 0, 0, 64 ); margin-right: 8px; }"));
        // Restored before the connection below, so that applying the stored state does not write
        // it back. With nothing stored the histogram is not minimized.
        histogram->setMinimized(CoConfigStore::value(HistogramMinimizedKey, false).toBool());
        histogram->hide();
        QObject::connect(histogram, &HistogramFrame::stateChanged, m_area,
                         [](bool minimized) { CoConfigStore::setValue(HistogramMinimizedKey, minimized); });
        m_histogram = histogram;
        return histogram;
    }
    EditorPropertyBox* makePageBox() override
    {
        m_box = new EditorPropertyBox(m_area);
        // The page base knows no page: the shell's factory makes them.
        m_box->setPageFactory(&EditorPropertyFactory::create);
        QObject::connect(m_box, &EditorPropertyBox::propertyWidgetTaskChanged, m_area,
                         &EditorArea::onPropertyWidgetTaskChanged);
        // A page reopened from the history takes the side menu's road into the basic mode's dispatch.
        QObject::connect(m_box, &EditorPropertyBox::menuSelected, m_side,
                         QOverload<QString, ActionProperty, bool>::of(&EditorSideFrame::menuSelected));
        return m_box;
    }
    QWidget* makeModeBars(QFrame* row) override
    {
        // The basic mode takes the side menu's choices from here on.
        m_top = new EditorTopFrame(m_area, row);
        // The bars never call each other: the read-out and the context menu pass through here.
        QObject::connect(m_top, &EditorTopFrame::infoUpdated, m_bottom, &EditorBottomFrame::updateInfo);
        // Made here and not in makePageBox, next to the other read-out connection. Both ends must
        // exist: a connect on a null object only warns and leaves the read-out without updates.
        QObject::connect(m_box, &EditorPropertyBox::infoUpdated, m_bottom, &EditorBottomFrame::updateInfo);
        QObject::connect(m_top, &EditorTopFrame::contextMenuRequested, m_bottom, &EditorBottomFrame::triggerMoreMenu);
        return m_top;
    }
    void destroyModeBars() override
    {
        // Deleting null does nothing, so the call also works when no bars were made.
        delete m_top;
        m_top = nullptr;
    }
    void destroyPageBox() override
    {
        // The member is cleared before the delete, so a call that arrives while the box is being
        // destroyed finds no box and returns early.
        EditorPropertyBox* box = m_box;
        m_box = nullptr;
        delete box;
    }

    EditorBottomFrame* bottomBar() const override { return m_bottom; }
    // Valid only after makeBottomBar, like the other calls here that go through m_bottom untested.
    ZoomSlider* zoomSlider() const override { return m_bottom->zoomSlider(); }
    CoIconButton* moreButton() const override { return m_bottom->moreButton(); }
    EditorSideFrame* sideMenu() const override { return m_side; }
    EditorPropertyBox* pageBox() const override { return m_box; }
    EditorTopFrame* modeBars() const override { return m_top; }
    EditorBrushControlItem* brushLayer() const override { return m_brush; }
    QWidget* histogramBox() const override { return m_histogram; }
    QWidget* pageBoxWidget() const override { return m_box; }

    void applyStrokes() override { m_brush->apply(); }
    void clearStrokes() override { m_brush->clear(); }
    void setStrokeImage(const QImage& image) override { m_brush->setImage(image); }

    // The bar returns the previous lock state, which this interface does not pass on.
    void setMenuLocked(bool locked) override { m_bottom->setMenuLocked(locked); }
    void setSourceEnabled(bool enabled) override { m_bottom->setSourceEnabled(enabled); }
    void updateInfo(const QString& key, const QVariant& value) override { m_bottom->updateInfo(key, value); }
    void setExtensionMode(bool on) override
    {
        // The bottom bar is told in any case, the mode bars only while they exist.
        m_bottom->setExtensionMode(on);
        if (m_top)
            m_top->setExtensionMode(on);
    }
    void showMoreMenu() override { m_bottom->showMoreMenu(); }

    void selectMenu(const QString& id, const ActionProperty& action, bool fromHistory) override
    {
        // Emitting the side menu's own signal on its behalf reaches whatever is connected to it,
        // so the caller need not know who dispatches the choice.
        emit m_side->menuSelected(id, action, fromHistory);
    }

    // With no page box, this and the three calls after it return false without asking anyone.
    bool hasOpenPage() const override { return m_box && m_box->currentPage() != nullptr; }
    bool pressCompare(bool press) override { return m_box && m_box->pressCompare(press); }
    bool closeOnEscape() override { return m_box && m_box->closeOnEscape(); }
    bool pageShortcut(const QKeySequence& sequence) override { return m_box && m_box->handleShortcut(sequence); }
    void cancelProcessing() override
    {
        if (m_box)
            m_box->cancelProcessing();
    }
    void setPageMargins(int right, int top) override
    {
        if (m_box)
            m_box->setMargins(right, top);
    }
    void setLeastPageSize(const QSize& size) override
    {
        if (m_box)
            m_box->setLeastPageSize(size);
    }

    bool panelShortcut(const QKeySequence& sequence) override
    {
        // The panel comes from a static lookup and not from a member, so this also reaches panels
        // that no make function here created. With none visible the result is false.
        EditorPanel* panel = EditorPanel::visiblePanel();
        return panel && panel->keyPressed(sequence);
    }
    void rejectPanels() override { EditorPanel::rejectVisiblePanels(); }

    void attachDocument(EditorDocument* document) override
    {
        if (m_top)
            m_top->attachDocument(document);
    }
    bool modeCompare(bool on, bool original) override { return m_top && m_top->compareImage(on, original); }
    void showBasicMode() override
    {
        if (m_top)
            m_top->setCurrentIndex(0);
    }
    bool collapseMode() override { return m_top && m_top->collapse(); }
    bool modeShortcut(const QKeySequence& sequence) override { return m_top && m_top->processShortcut(sequence); }
    void processVisibilityChange(bool visible) override
    {
        if (m_top)
            m_top->processVisibilityChange(visible);
    }
    void processWindowMinimized() override
    {
        if (m_top)
            m_top->processWindowMinimized();
    }
    void processWaitingVisibilityChanged(bool visible) override
    {
        if (m_top)
            m_top->processWaitingVisibilityChanged(visible);
    }
    void processWaitingCancelRequested() override
    {
        if (m_top)
            m_top->processWaitingCancelRequested();
    }

private:
    // Plain pointers without ownership, apart from m_box and m_top, which the destroy functions
    // delete. The null defaults let the guarded calls run before the frames are made.
    EditorArea* m_area;
    EditorBrushControlItem* m_brush = nullptr;
    EditorBottomFrame* m_bottom = nullptr;
    EditorSideFrame* m_side = nullptr;
    EditorPropertyBox* m_box = nullptr;
    HistogramFrame* m_histogram = nullptr;
    EditorTopFrame* m_top = nullptr;
};

// Loading the library installs the maker, so every work area, the program's and a test's, gets
// its frames.
const bool installedAtLoad = (installEditorAreaShellParts(), true);

} // namespace

void installEditorAreaShellParts()
{
    // The lambda captures nothing, so installing twice, at load and by an explicit call, hands
    // over equal makers. Each call of it makes a new object bound to one area.
    EditorAreaParts::install(
        [](EditorArea* area) -> std::unique_ptr<EditorAreaParts> { return std::make_unique<EditorAreaShellParts>(area); });
}
