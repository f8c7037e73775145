#pragma once

#include "common/graphics/GraphicsEvent.h"
#include "editor/core/ActionProperty.h"
#include "editor/core/HistoryAction.h"
#include "editor/filter/Histogram.h"
#include "editor/mask/MaskSource.h"

#include <QCursor>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSize>

#include <functional>

class EditorArea;
class CoColorMagnifier;
class CoIconButton;
class CoScrollArea;
class CompareButtonHelper;
class EditorMaskControlFrame;
class FilterHistogramWorker;
class FilterMaskWorker;
class FilterProcessor;
class FilterScaleWorker;
class FilterWorker;
class GraphicsScene;
class GraphicsView;
class HistogramFrame;
class QAbstractButton;
class QBoxLayout;
class QGraphicsItem;
class QGridLayout;
class QHBoxLayout;
class QKeySequence;
class QAction;
class QLayout;
class QLabel;
class QTimer;
class QVBoxLayout;

// Base of the editor's filter pages: the common frame (title bar, scrolling content, bottom
// row of buttons), preview runs on a 100 ms task timer through the page's own processor, a
// screen-sized preview source where the page asks for one, apply into the editor history and
// the replay of the page's own entries. Standalone (no area) a page only edits a property.
class EditorPropertyWidget : public QFrame, public GraphicsEvent, public HistoryAction {
    Q_OBJECT
public:
    enum ViewOption { ViewEventHandler = 1, ViewPressCompare = 2 };
    enum MaskFlag { MaskFollowsFilter = 1 };

    explicit EditorPropertyWidget(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyWidget() override;

    // ---- operations pages override ----
    virtual void activate();
    virtual void deactivate();
    virtual void reloadControls() {}
    virtual QImage previewResultImage() { return QImage(); }
    virtual bool compareButtonPressed(bool down);
    virtual bool keyPressed(const QKeySequence& sequence);
    virtual ActionProperty buildActionProperty(bool final) = 0;
    virtual void refreshPreview() {}
    virtual void loadActionProperty() = 0;
    virtual void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) = 0;
    virtual void processFinished(const QImage& result, const ActionProperty& property, int filterResult) = 0;
    virtual int passThrough(int progress) { return progress; }
    virtual void maskStateChanged(bool activated) { Q_UNUSED(activated) }
    virtual void moreButtonToggled(int index, bool on) { Q_UNUSED(index) Q_UNUSED(on) }

    // ---- HistoryAction ----
    QImage currentImage() override;
    void showHistoryState(const QImage& image, const ActionProperty& property, const QVariantMap& state,
                          int direction) override;
    void replay(const QImage& source, const ActionProperty& property) override;
    void finishReplay(const QImage& result) override;
    QString historyName() const { return m_historyName; }

    // ---- processing ----
    FilterProcessor* processor() const { return m_processor; }
    void requestPreview();
    void finishTask();
    bool isProcessing() const { return m_busy; }
    void setImmediatePreview(bool on) { m_immediatePreview = on; }
    void processImage(const QImage& source, ActionProperty property);
    // Runs the page's current settings over the whole source; with no source the task ends.
    void processCurrentSettings();
    void preparePreviewSource(bool scaled, const QSize& minimumSize = QSize());
    // The size a reduced preview source must fit: the screen in device pixels, raised to the
    // minimum turned to the screen's orientation.
    QSize previewTargetSize(const QSize& minimumSize) const;
    // Replaces the screen size (device pixels) that previews are reduced to; an invalid size
    // goes back to the page's screen. For headless runs and tests.
    static void setScreenSizeOverride(const QSize& size);
    void apply(const QImage& result);
    void closePage();
    QImage sourceImage() const;
    QSize sourceImageSize() const;
    ActionProperty actionProperty() const { return m_definedProperty; }
    void setDefinedProperty(const ActionProperty& property) { m_definedProperty = property; }
    ActionProperty lastProperty() const { return m_lastProperty; }
    void setPreviewImage(const QImage& image);
    // The usual end of a run: a non-empty result without error is kept and shown; the task ends
    // either way.
    void keepFinishedResult(const QImage& result, int filterResult, QImage& kept);
    // Cancel closes the page and Apply applies the result; false for any other sender.
    bool closeOrApply(const QObject* sender, const QImage& result);
    bool isPreviewScaled() const { return m_previewScaled; }
    double previewScaleX() const { return m_previewScaleX; }
    double previewScaleY() const { return m_previewScaleY; }
    bool isActive() const { return m_active; }
    bool isApplying() const { return m_applying; }
    bool isInternalTask() const { return m_internalTask; }
    // Runs submitted through the processor whose result has not arrived yet.
    int runsInFlight() const { return m_runsInFlight; }
    // Cancels and waits for every run in flight, dropping their results. For the destructors
    // of pages that own workers: a worker must outlive the runs it serves.
    void stopRuns();
    void setHistogramEnabled(bool on) { m_histogramEnabled = on; }
    bool isHistogramEnabled() const { return m_histogramEnabled; }
    void showSourceHistogram();
    HistogramFrame* histogramFrame() const;
    void setMaskEnabled(bool on, int flags = 0);
    void setMaskFrameEnabled(bool enabled);
    EditorMaskControlFrame* maskFrame() const { return m_maskFrame; }
    bool isMaskItemVisible() const;
    bool hasMask() const;
    bool historyFlag() const;
    void showStandalone(const ActionProperty& property, QImage* source);
    bool isMacroRecordable() const { return m_macroRecordable; }
    void setMacroRecordable(bool on) { m_macroRecordable = on; }
    // The action name under which the page host keeps the page (dynamic property "_actionName").
    QString actionName() const;
    void setActionName(const QString& name);
    // The mask source pair the next run is handed (for pages and tests).
    const MaskSource* maskSource() const { return m_maskPair; }

    // ---- controls ----
    void addApplyButton(const QString& text = QString());
    void addCancelButton();
    void addResetButton();
    void addPresetsButton();
    void addCompareButton(int mode, QWidget* extra = nullptr);
    int addMoreButton(QBoxLayout* layout);
    void addBottomLayout(QLayout* layout);
    void setTitle(const QString& title, const QString& helpId = QString());
    void setToggleButtonsChecked(bool checked, int index = -1);
    void setPageHeight(int height);
    int pageHeight() const { return m_pageHeight; }
    void setFixedHeightMode(bool on);
    bool isFixedHeightMode() const { return m_fixedHeight; }
    void setViewOption(int bits, bool on);
    int viewOptions() const { return m_viewOptions; }

    CoIconButton* applyButton() const { return m_applyButton; }
    CoIconButton* cancelButton() const { return m_cancelButton; }
    CoIconButton* compareButton() const { return m_compareButton; }
    CoIconButton* resetButton() const { return m_resetButton; }
    CoIconButton* presetsButton() const { return m_presetsButton; }
    CoIconButton* splitToggle() const { return m_splitToggle; }
    QList<CoIconButton*> moreToggles() const { return m_moreToggles; }
    QList<CoIconButton*> moreLabels() const { return m_moreLabels; }
    QFrame* titleBar() const { return m_titleBar; }
    CoIconButton* titleButton() const { return m_titleButton; }
    CoIconButton* helpButton() const { return m_helpButton; }
    CoIconButton* closeButton() const { return m_closeButton; }
    CoScrollArea* scrollArea() const { return m_scrollArea; }
    QFrame* scrollContent() const { return m_scrollContent; }
    QFrame* contentFrame() const { return m_contentFrame; }
    QVBoxLayout* contentLayout() const { return m_contentLayout; }
    QFrame* bottomFrame() const { return m_bottomFrame; }
    QGridLayout* bottomGrid() const { return m_bottomGrid; }
    QString helpId() const { return m_helpId; }

    // ---- view operations ----
    void setViewCursor(const QCursor& cursor);
    QCursor viewCursor() const;
    void setViewPanEnabled(bool on);
    QCursor pickerCursor() const { return QCursor(Qt::CrossCursor); }
    CoColorMagnifier* colorMagnifier() const;
    // The colour magnifier shows the source around this scene point; hidden again as the mouse
    // leaves the view.
    void magnifySourceAt(const QPointF& scenePos);
    void hideColorMagnifier();
    // A colour picker's mouse handling: a move over the view magnifies the source; a press on
    // the photo accepts the event, stores the pixel under it in *color and returns true.
    bool pickSourceColor(QGraphicsSceneMouseEvent* event, quint32* color);
    GraphicsView* graphicsView() const;
    GraphicsScene* graphicsScene() const;
    void addOverlayItem(QGraphicsItem* item);
    void removeOverlayItem(QGraphicsItem* item);
    QPoint mapSceneToImage(const QPointF& scenePos) const;
    bool setObjectLayerVisible(bool visible);
    void restoreObjectState();
    void refreshImageItem();
    QString imageName() const;
    QString imageFolder() const;
    QSize editorImageSize() const;
    void postMessage(const QString& text);
    // For a page whose filter runs a model of the resources: without the model file the page
    // says that it is not installed and where it is looked for, and offers no Apply; true then.
    // False (the note gone, Apply back) when the file is there.
    bool noteMissingModel(const QString& resource);
    QLabel* modelNote() const { return m_modelNote; }
    void selectMenu(const QString& id, const ActionProperty& property);
    void setTaskIndicatorEnabled(bool on);
    bool isStandalone() const;
    EditorArea* editorArea() const;

    // ---- GraphicsEvent ----
    void onViewMouseEvent(QMouseEvent* event, bool panning) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

signals:
    void visibilityChanged(bool visible);
    void taskChanged(bool running);
    void infoUpdated(QString type, QVariant value);
    void menuSelected(QString id, ActionProperty property, bool keepRedoHistory);
    void accepted();

public slots:
    void showWaiting(bool useProgress, int delay);
    void showWaiting(bool useProgress);
    void showWaiting();
    void hideWaiting();
    // The overlay without progress while the page waits on something of its own (a picture read).
    void setWaiting(bool waiting);
    void setWaitingProgress(int progress);
    void setWaitingCancelable(bool cancelable);
    void showCompareLabel();
    void hideCompareLabel();
    virtual void compareImage(bool on);
    virtual void cancelProcessing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void setSourceImage(const QImage& image);
    // Runs one of the base's own workers.
    void runInternal(FilterWorker* worker, const QImage& source, const ActionProperty& property, int options,
                     int from, int to);
    // Shows the entries made by actions under the presets button and hands the chosen one (or
    // null) to chosen while the menu still owns it.
    void execPresetsMenu(const std::function<QList<QAction*>(QObject*)>& actions,
                         const std::function<void(const QAction*)>& chosen);

private slots:
    void onButtonClicked();
    void onCompareButtonPressed();
    void onCompareButtonReleased();
    void onCompareSplitButtonToggled(bool checked);
    void onTaskTimerTimeout();
    void _onProgressChanged(int progress);
    void _onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);
    void _onMoreButtonToggled(bool checked);
    void _onMaskStateChanged(bool activated);
    void _onScrollToBottomRequested();

private:
    void deliver(const QImage& image, const ActionProperty& property, int filterResult);
    void commitWithMask(const QImage& image);
    void commit(const QImage& image);
    void setEditorImage(const QImage& image, int direction);
    void refitScrollArea();
    void fitScrollAreaWidth(bool scrolls);
    void runHistogram(const char* name, const QImage& image, const ActionProperty& original, int filterResult);
    // Buffers handed to a run by address are never changed under it: while runs are in flight
    // a fresh buffer replaces the one they hold, which is kept until they have all finished.
    MaskSource* writableMaskPair();
    Histogram* writableHistogram(Histogram** current, QList<Histogram*>* retired);
    MaskSource* ownMaskPair(const QVariant& address) const;
    Histogram* ownHistogram(const QVariant& address) const;
    void releaseRetiredBuffers();
    CoIconButton* makeButton(const QString& icon, const QString& text);

    QString m_historyName;
    CoIconButton* m_compareButton = nullptr;
    CoIconButton* m_resetButton = nullptr;
    CoIconButton* m_presetsButton = nullptr;
    CoIconButton* m_cancelButton = nullptr;
    CoIconButton* m_applyButton = nullptr;
    bool m_macroRecordable = true;
    QLabel* m_modelNote = nullptr;
    int m_pageHeight = 100;
    bool m_fixedHeight = false;
    QPointer<EditorArea> m_area;
    QFrame* m_titleBar = nullptr;
    CoIconButton* m_titleButton = nullptr;
    CoIconButton* m_helpButton = nullptr;
    CoIconButton* m_closeButton = nullptr;
    QFrame* m_propertyFrame = nullptr;
    QVBoxLayout* m_propertyLayout = nullptr;
    CoScrollArea* m_scrollArea = nullptr;
    QFrame* m_scrollContent = nullptr;
    QVBoxLayout* m_scrollLayout = nullptr;
    QFrame* m_contentFrame = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QList<CoIconButton*> m_moreToggles;
    QList<CoIconButton*> m_moreLabels;
    EditorMaskControlFrame* m_maskFrame = nullptr;
    QFrame* m_bottomFrame = nullptr;
    QGridLayout* m_bottomGrid = nullptr;
    QHBoxLayout* m_compareLayout = nullptr;
    int m_viewOptions = ViewEventHandler | ViewPressCompare;
    QString m_helpId;
    bool m_savedPanMode = true;
    bool m_savedDecorationVisible = true;
    QCursor m_savedCursor{Qt::ArrowCursor};
    GraphicsEvent* m_savedEventHandler = nullptr;
    bool m_savedEditLock = false;
    bool m_savedObjectLayerVisible = true;
    bool m_active = false;
    ActionProperty m_definedProperty;
    QImage* m_externalSource = nullptr;
    FilterProcessor* m_processor = nullptr;
    FilterScaleWorker* m_scaleWorker = nullptr;
    FilterHistogramWorker* m_histogramWorker = nullptr;
    FilterMaskWorker* m_maskWorker = nullptr;
    QImage m_sourceImage;
    bool m_histogramEnabled = false;
    Histogram* m_sourceHistogram = nullptr;
    Histogram* m_resultHistogram = nullptr;
    int m_maskFlags = 0;
    bool m_maskFrameEnabled = true;
    MaskSource* m_maskPair = nullptr;
    bool m_previewScaled = false;
    double m_previewScaleX = 1.0;
    double m_previewScaleY = 1.0;
    bool m_internalTask = false;
    bool m_applying = false;
    ActionProperty m_lastProperty;
    CompareButtonHelper* m_viewCompareHandler = nullptr;
    CoIconButton* m_splitToggle = nullptr;
    QTimer* m_taskTimer = nullptr;
    bool m_immediatePreview = false;
    bool m_busy = false;
    bool m_waitingShownByDeactivation = false;
    int m_runsInFlight = 0;
    QList<MaskSource*> m_retiredMaskPairs;
    QList<Histogram*> m_retiredSourceHistograms;
    QList<Histogram*> m_retiredResultHistograms;
};
