#pragma once

#include "common/widgets/CompareButtonHelper.h"
#include "editor/core/ActionProperty.h"

#include <QFrame>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRectF>

class CoIconButton;
class CoWaitingWidget;
class EditorArea;
class EditorImageItem;
class EditorMaskControlFrame;
class EditorMaskItem;
class FilterMaskWorker;
class FilterProcessor;
class FilterWorkerSet;
class GraphicsImageItem;
class GraphicsView;
class QGraphicsItem;
class QGridLayout;
class QHBoxLayout;
class QKeySequence;
class QLabel;
class QLayout;
class QTimer;
class QVBoxLayout;

// Base of the editor's floating tool panels: a framed box over the host with its own preview,
// a throttled processing road through its own processor, and a close that waits for the
// running request so a result never arrives at a closed panel.
class EditorPanel : public QFrame {
    Q_OBJECT
public:
    enum PanelType { Float = 0, Widget = 1 };

    EditorPanel(QWidget* host, const QMargins& margins, int type);
    ~EditorPanel() override;

    // ---- for the creating mode ----
    void setInitialActionProperty(const ActionProperty& property) { m_initialProperty = property; }
    ActionProperty initialActionProperty() const { return m_initialProperty; }
    void setImageItem(EditorImageItem* item) { m_imageItem = item; }
    EditorImageItem* imageItem() const { return m_imageItem; }
    void setEditorArea(EditorArea* area) { m_area = area; }
    EditorArea* editorArea() const { return m_area; }
    ActionProperty actionProperty() const { return m_resultProperty; }
    int panelType() const { return m_type; }

    // ---- for subclasses ----
    void setTitle(const QString& title);
    QImage currentImage() const;
    FilterProcessor* processor() const { return m_processor; }
    FilterWorkerSet* workerSet() const { return m_workers; }
    FilterMaskWorker* maskWorker() const { return m_maskWorker; }
    void setContentMinimumWidth(int width);
    void setContentFixedWidth(int width);
    QVBoxLayout* leftLayout() const { return m_leftLayout; }
    QVBoxLayout* controlLayout() const { return m_controlLayout; }
    QGridLayout* buttonGrid() const { return m_buttonGrid; }
    QFrame* box() const { return m_box; }
    QFrame* contentFrame() const { return m_content; }
    QLabel* compareLabel() const { return m_compareLabel; }
    CoWaitingWidget* waitingWidget() const { return m_waiting; }
    void scheduleProcess();
    void finishProcess();
    bool isBusy() const { return m_busy; }
    bool isClosing() const { return m_closing || m_closeRequested; }
    void setActionProperty(const ActionProperty& property);
    bool historyFlag() const;
    void setMaskEnabled(bool enabled, GraphicsView* view, int flags);
    void setMaskSourceImage(const QImage& image);
    void setMaskBitmap(const QImage& image);
    void setMaskRect(const QRectF& rect);
    EditorMaskItem* maskItem() const { return m_maskItem; }

    CoIconButton* addCompareButton(bool wide);
    CoIconButton* addResetButton(const QString& text = QString());
    CoIconButton* addCancelButton();
    CoIconButton* addApplyButton(const QString& text = QString());
    void addButtonLayout(QLayout* layout);
    CoIconButton* compareButton() const { return m_compareButton; }
    CoIconButton* resetButton() const { return m_resetButton; }
    CoIconButton* cancelButton() const { return m_cancelButton; }
    EditorMaskControlFrame* maskControl() const;
    CoIconButton* applyButton() const { return m_applyButton; }

    void layoutBox(const QSize& size);

    // A shortcut for the panel's mask frame while it shows; true when it was used.
    bool keyPressed(const QKeySequence& sequence);

    static EditorPanel* visiblePanel();
    static void rejectVisiblePanels();
    static QList<EditorPanel*> panels();

signals:
    void visibilityChanged(bool visible);
    void finished(bool accepted);

public slots:
    virtual void showPanel();
    virtual void hidePanel();
    virtual void accept();
    virtual void reject();
    virtual void done(bool accepted);
    void showWaiting(bool useProgress);
    void hideWaiting();
    void setWaitingProgress(int progress);
    void showCompareLabel(QWidget* widget);
    void hideCompareLabel();
    virtual void onWaitingVisibilityChanged(bool visible);
    virtual void onProgressChanged(int progress);
    virtual void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) = 0;
    void onShortcutActivated();
    void onTaskTimerTimeout();

protected:
    // Cancels the processor's runs and waits until they are back, without ending the request:
    // a destructor calls it before deleting the workers those runs hold.
    void drainRuns();
    virtual void preparePanel() = 0;
    virtual void panelFinished(bool /*accepted*/) {}
    virtual void adjustContentSize(const QSize& /*maximum*/) {}
    virtual void process() {}

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Hands the photo to onProcessFinished as a "Scale" result, scaled down first by the Scale
    // worker when it is larger than the screen beside a column sideWidth pixels wide.
    void startScaledPreview(int sideWidth);
    // A preview shown whole at one fixed zoom, with the mask laid over it.
    void fitPreview(GraphicsView* view, QGraphicsItem* item);
    // Refits the preview when its view is resized and swallows the wheel on the viewport, so the
    // user neither zooms nor scrolls it; true when the event is taken.
    bool keepPreviewFitted(QObject* watched, QEvent* event, GraphicsView* view, QGraphicsItem* item);
    // The compare button's helper (Space on the panel presses it too) and a press-and-hold on the
    // preview without a button; both send pressed() and released() to the receiver's slots.
    template <class Panel>
    void addCompareHelpers(Panel* receiver, void (Panel::*onPressed)(), void (Panel::*onReleased)(),
                           CompareButtonHelper*& buttonHelper, CompareButtonHelper*& viewHelper)
    {
        makeCompareHelpers(buttonHelper, viewHelper);
        for (CompareButtonHelper* helper : {buttonHelper, viewHelper}) {
            connect(helper, &CompareButtonHelper::pressed, receiver, onPressed);
            connect(helper, &CompareButtonHelper::released, receiver, onReleased);
        }
    }
    void makeCompareHelpers(CompareButtonHelper*& buttonHelper, CompareButtonHelper*& viewHelper);
    // Shows the photo before the change while compare is held, the result again on release.
    void showCompared(bool held, GraphicsView* view, GraphicsImageItem* item, const QImage& source,
                      const QImage& result);
    // Gives the preview view the photo's shape within what is left beside a column sideWidth wide.
    void sizeViewBeside(GraphicsView* view, const QImage& source, const QSize& available, int sideWidth);
    // Lets go of the photo and result a finished panel held.
    void releasePreview(GraphicsImageItem* item, QImage* source, QImage* result);

private:
    void placeOverHost();
    void completeClose();
    void swapApplyAndCancel();
    CoIconButton* addButton(const QString& icon, const QString& text, bool applyColors, int row, int column,
                            int columnSpan);

    CoIconButton* m_compareButton = nullptr;
    CoIconButton* m_resetButton = nullptr;
    CoIconButton* m_cancelButton = nullptr;
    CoIconButton* m_applyButton = nullptr;
    EditorArea* m_area = nullptr;
    int m_type = Float;
    QMargins m_margins;
    QFrame* m_top = nullptr;
    QFrame* m_box = nullptr;
    CoIconButton* m_titleButton = nullptr;
    CoIconButton* m_closeButton = nullptr;
    QFrame* m_content = nullptr;
    QVBoxLayout* m_leftLayout = nullptr;
    QFrame* m_maskArea = nullptr;
    QVBoxLayout* m_maskLayout = nullptr;
    QFrame* m_controlFrame = nullptr;
    QVBoxLayout* m_controlLayout = nullptr;
    QFrame* m_buttonFrame = nullptr;
    QGridLayout* m_buttonGrid = nullptr;
    QLabel* m_compareLabel = nullptr;
    CoWaitingWidget* m_waiting = nullptr;
    QPointer<QWidget> m_savedFocus;
    FilterProcessor* m_processor = nullptr;
    FilterWorkerSet* m_workers = nullptr;
    ActionProperty m_resultProperty;
    ActionProperty m_initialProperty;
    EditorMaskItem* m_maskItem = nullptr;
    QPointer<EditorMaskControlFrame> m_maskControl;
    int m_maskFlags = 0;
    QImage m_maskSource;
    QImage m_maskBitmap;
    QRectF m_maskRect;
    FilterMaskWorker* m_maskWorker = nullptr;
    EditorImageItem* m_imageItem = nullptr;
    QTimer* m_taskTimer = nullptr;
    bool m_busy = false;
    // Processor runs of the current request that have not reported back yet, and whether it
    // submitted any: a request whose runs are all in but which was never ended ends on close.
    int m_runsInFlight = 0;
    bool m_requestSubmitted = false;
    bool m_closing = false;
    bool m_closeRequested = false;
    bool m_accepted = false;
};
