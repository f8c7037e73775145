/*
 * Declares a frame that hands out its buttons, popups and sub-frames as plain pointers and keeps a
 * small amount of state beside them. Slots take in the values that change from outside: read-out
 * pairs, history counts and the state of a brush stroke. Signals carry zoom activity the other
 * way. The inline getters just read fields, so what they return is as current as the last slot or
 * setter that wrote the field.
 */
#pragma once

#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Pointers and references to these types are all the header needs, so their headers stay out of
// it. Code that calls a method on a returned button or menu has to include that class's header
// itself.
class BackgroundPatternButton;
class CoIconButton;
class CoPopup;
class EditorArea;
class GraphicsView;
class QAction;
class QLabel;
class QMenu;
class QShortcut;
class ShareHelper;
class ZoomSlider;
class ZoomSliderEventFilter;

// The strip along the bottom of the work area: grid and canvas-pattern buttons, zoom, the
// size and pointer read-out, the history and compare buttons, open, save and the file menu.
// It owns the editor's shortcuts for these commands and calls the work area for each of them.
class EditorBottomFrame : public QFrame {
    Q_OBJECT
public:
    EditorBottomFrame(EditorArea* area, QWidget* parent = nullptr);
    ~EditorBottomFrame() override;

    double fitZoom() const;
    double sliderZoom() const;
    double minimumZoom() const;
    double maximumZoom() const;
    bool isFitZoom(GraphicsView* view) const;
    void updateZoomRange(GraphicsView* view);
    void setZoom(double zoom);
    bool setMenuLocked(bool locked);
    void showMoreMenu();
    void setExtensionMode(bool on);
    bool extensionMode() const { return m_extensionMode; }
    void setSourceEnabled(bool enabled);
    bool isSourceEnabled() const { return m_sourceEnabled; }

    // The preview of a grid id as the chooser shows it (51 x 31 at the window's pixel ratio).
    QPixmap gridPreviewPixmap(const QString& id) const;

    CoIconButton* gridButton() const { return m_gridButton; }
    BackgroundPatternButton* backgroundButton() const { return m_backgroundButton; }
    ZoomSlider* zoomSlider() const { return m_zoomSlider; }
    QFrame* infoFrame() const { return m_infoFrame; }
    QLabel* infoLabel() const { return m_infoLabel; }
    QFrame* menuFrame() const { return m_menuFrame; }
    QFrame* historyFrame() const { return m_historyFrame; }
    CoIconButton* compareOriginalButton() const { return m_compareOriginalButton; }
    CoIconButton* compareBeforeButton() const { return m_compareBeforeButton; }
    CoIconButton* undoButton() const { return m_undoButton; }
    CoIconButton* redoButton() const { return m_redoButton; }
    CoIconButton* redoDifferentButton() const { return m_redoDifferentButton; }
    CoIconButton* revertButton() const { return m_revertButton; }
    CoIconButton* openButton() const { return m_openButton; }
    CoIconButton* saveButton() const { return m_saveButton; }
    CoIconButton* moreButton() const { return m_moreButton; }
    QMenu* moreMenu() const { return m_moreMenu; }
    CoPopup* gridPopup() const { return m_gridPopup; }
    // Returns a copy of the list: adding to or removing from it leaves the frame's own list as it
    // was, but the pointers lead to the same actions, so disabling one through the copy disables
    // the real one.
    QList<QAction*> menuActions() const { return m_menuActions; }
    ShareHelper* shareHelper() const { return m_shareHelper; }
    QString sizeText() const { return m_sizeText; }
    QString positionText() const { return m_positionText; }

signals:
    void zoomChanged(double zoom);
    void zoomPressed();
    void zoomReleased();

public slots:
    // The parameters match EditorTopFrame::infoUpdated, so the two can be connected directly; a
    // change to one signature has to be made to the other as well.
    void updateInfo(QString type, QVariant value);
    // Takes the same single point as EditorTopFrame::contextMenuRequested, in screen coordinates.
    void triggerMoreMenu(QPoint globalPos);
    void onMacroInfo(QVariantMap macroInfo);

protected:
    // Sees events only of objects on which this frame was installed as a filter. Returning true
    // stops the event there, before the watched object handles it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onButtonClicked();
    void onGridPopupButtonClicked();
    void onShortcutActivated();
    void onMoreActionTriggered();
    void onCompareButtonPressed();
    void onCompareButtonReleased();
    void onHistoryStateChanged(int undoCount, int redoCount);
    // Brings undo and redo counts just as onHistoryStateChanged does, plus a flag that the other
    // slot has no counterpart for.
    void onBrushStrokeChanged(bool isModified, int undoCount, int redoCount);

private:
    CoIconButton* makeButton(const QString& icon, const QString& textKey, QWidget* parent);
    QAction* makeAction(const QString& text, const QKeySequence& key, const QString& command);
    void updateHistoryButtons();
    void updateInfoLabel(int frameWidth);
    void runMoreMenu(const QPoint& globalPos, bool fromButton);
    void showGridPopup();
    QAction* action(const QString& command) const;

    bool m_extensionMode = false;
    // The pointers here start as null, so a getter used before its field has been assigned returns
    // null.
    EditorArea* m_area = nullptr;
    CoPopup* m_gridPopup = nullptr;
    CoIconButton* m_gridButton = nullptr;
    BackgroundPatternButton* m_backgroundButton = nullptr;
    ZoomSlider* m_zoomSlider = nullptr;
    ZoomSliderEventFilter* m_zoomFilter = nullptr;
    QFrame* m_infoFrame = nullptr;
    QLabel* m_infoLabel = nullptr;
    QFrame* m_menuFrame = nullptr;
    QFrame* m_historyFrame = nullptr;
    CoIconButton* m_compareOriginalButton = nullptr;
    CoIconButton* m_compareBeforeButton = nullptr;
    CoIconButton* m_undoButton = nullptr;
    CoIconButton* m_redoButton = nullptr;
    CoIconButton* m_redoDifferentButton = nullptr;
    CoIconButton* m_revertButton = nullptr;
    CoIconButton* m_openButton = nullptr;
    CoIconButton* m_saveButton = nullptr;
    CoIconButton* m_moreButton = nullptr;
    QMenu* m_moreMenu = nullptr;
    // Holds plain pointers: clearing the list does not delete the actions.
    QList<QAction*> m_menuActions;
    ShareHelper* m_shareHelper = nullptr;
    // Declared but not defined here, so other code can neither create nor look into it. Deleting
    // m_share needs the full definition in view.
    class Share;
    Share* m_share = nullptr;
    bool m_sourceEnabled = false;
    int m_undoCount = 0;
    int m_redoCount = 0;
    bool m_brushModified = false;
    QString m_sizeText;
    QString m_positionText;
};
