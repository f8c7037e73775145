#pragma once

#include <QSize>

#include <functional>
#include <memory>

class ActionProperty;
class CoIconButton;
class EditorArea;
class EditorBottomFrame;
class EditorBrushControlItem;
class EditorDocument;
class EditorImageItem;
class EditorPropertyBox;
class EditorSideFrame;
class EditorTopFrame;
class GraphicsView;
class HistogramFrame;
class QFrame;
class QImage;
class QKeySequence;
class QString;
class QVariant;
class QWidget;
class ZoomSlider;

// The frames a work area holds but that are made above it: the bars and side menu of the shell,
// the page box and histogram of the page base, the brush layer. The shell installs the one maker
// at start (EditorAreaShellParts), so the area includes none of their headers; each area asks
// for its own set when it is built and calls them through this.
class EditorAreaParts {
public:
    using Maker = std::function<std::unique_ptr<EditorAreaParts>(EditorArea* area)>;
    static void install(Maker maker);
    // The installed maker's parts for area; fails loudly when no shell installed one.
    static std::unique_ptr<EditorAreaParts> make(EditorArea* area);

    virtual ~EditorAreaParts() = default;

    // Built in this order by the area's constructor.
    virtual EditorBrushControlItem* makeBrushLayer(GraphicsView* view, EditorImageItem* image) = 0;
    virtual QFrame* makeBottomBar() = 0;
    virtual QWidget* makeSideMenu() = 0;
    virtual HistogramFrame* makeHistogram(GraphicsView* view) = 0;
    virtual EditorPropertyBox* makePageBox() = 0;
    virtual QWidget* makeModeBars(QFrame* row) = 0;
    // The modes go first (they hold on to the page box and the side menu), then the pages.
    virtual void destroyModeBars() = 0;
    virtual void destroyPageBox() = 0;

    virtual EditorBottomFrame* bottomBar() const = 0;
    virtual ZoomSlider* zoomSlider() const = 0;
    virtual CoIconButton* moreButton() const = 0;
    virtual EditorSideFrame* sideMenu() const = 0;
    virtual EditorPropertyBox* pageBox() const = 0;
    virtual EditorTopFrame* modeBars() const = 0;
    virtual EditorBrushControlItem* brushLayer() const = 0;
    // The histogram box as a plain widget, which the area places on its view.
    virtual QWidget* histogramBox() const = 0;
    // The page box as a plain widget, which the histogram box keeps clear of.
    virtual QWidget* pageBoxWidget() const = 0;

    // The brush layer.
    virtual void applyStrokes() = 0;
    virtual void clearStrokes() = 0;
    virtual void setStrokeImage(const QImage& image) = 0;
    // The bottom bar.
    virtual void setMenuLocked(bool locked) = 0;
    virtual void setSourceEnabled(bool enabled) = 0;
    virtual void updateInfo(const QString& key, const QVariant& value) = 0;
    virtual void setExtensionMode(bool on) = 0;
    virtual void showMoreMenu() = 0;
    // The side menu: opens a page as a choice in the menu would.
    virtual void selectMenu(const QString& id, const ActionProperty& action, bool fromHistory) = 0;
    // The page box.
    virtual bool hasOpenPage() const = 0;
    virtual bool pressCompare(bool press) = 0;
    virtual bool closeOnEscape() = 0;
    virtual bool pageShortcut(const QKeySequence& sequence) = 0;
    virtual void cancelProcessing() = 0;
    virtual void setPageMargins(int left, int top) = 0;
    virtual void setLeastPageSize(const QSize& size) = 0;
    // The floating panels.
    virtual bool panelShortcut(const QKeySequence& sequence) = 0;
    virtual void rejectPanels() = 0;
    // The mode bars.
    virtual void attachDocument(EditorDocument* document) = 0;
    virtual bool modeCompare(bool on, bool original) = 0;
    virtual void showBasicMode() = 0;
    virtual bool collapseMode() = 0;
    virtual bool modeShortcut(const QKeySequence& sequence) = 0;
    virtual void processVisibilityChange(bool visible) = 0;
    virtual void processWindowMinimized() = 0;
    virtual void processWaitingVisibilityChanged(bool visible) = 0;
    virtual void processWaitingCancelRequested() = 0;
};
