#pragma once

#include "editor/core/ActionProperty.h"
#include "editor/core/HistoryAction.h"
#include "editor/shell/sidemenu/QuickMenuSection.h"
#include "common/graphics/GraphicsEvent.h"

#include <QCursor>
#include <QFrame>
#include <QKeySequence>
#include <QMargins>
#include <QVariant>

class EditorArea;
class EditorImageItem;
class GraphicsView;

// Base of the editor's modes (basic, object, brush). While current, a mode receives the view's
// and the scene's input; it reaches the work area's busy overlay, page box and history, and it
// owns the history entries it records.
class EditorModeFrame : public QFrame, public GraphicsEvent, public HistoryAction {
    Q_OBJECT
public:
    EditorModeFrame(EditorArea* area, QWidget* parent = nullptr);
    ~EditorModeFrame() override;

    virtual void setExtensionMode(bool /*on*/) {}
    virtual QWidget* topWidget() { return nullptr; }
    virtual QWidget* leftWidget() { return nullptr; }
    virtual QString modeName() const = 0;
    virtual void activate();
    virtual void deactivate();
    virtual void imageOpened() {}
    virtual void imageChanged() {}
    virtual bool isOverlayVisible() const { return false; }
    virtual bool handleShortcut(const QKeySequence& /*sequence*/) { return false; }
    virtual void pageVisibilityChanged(bool /*visible*/) {}
    virtual void windowMinimized() {}
    virtual void waitingVisibilityChanged(bool /*visible*/) {}
    virtual void waitingCancelRequested() {}
    virtual void processCommand(const QVariantMap& /*command*/) {}
    // The sections the side menu's quick menu offers; the basic mode has them.
    virtual QuickMenuSectionList quickMenuSections() { return {}; }

    EditorArea* area() const { return m_area; }
    GraphicsView* view() const;
    QString historyName() const { return m_historyName; }

    // ---- HistoryAction ----
    QImage currentImage() override;
    void showHistoryState(const QImage& image, const ActionProperty& property, const QVariantMap& properties,
                          int direction) override;
    void finishReplay(const QImage& result) override;

    // ---- GraphicsEvent ----
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

signals:
    void infoUpdated(QString type, QVariant value);
    void expandRequested();
    void collapseRequested();
    void contextMenuRequested(QPoint globalPos);

public slots:
    void showWaiting(bool useProgress = true, int delay = 500);
    void hideWaiting();
    void setWaitingProgress(int value);
    virtual bool compareImage(bool /*on*/, bool /*original*/) { return false; }
    virtual void setImageName(QString /*name*/) {}
    virtual void setSourceEnabled(bool /*enabled*/) {}

protected:
    EditorImageItem* imageItem() const;
    QSize imageSize() const;
    bool isActive() const { return m_active; }
    bool isPageWaiting() const;
    void setPanMode(bool on);
    void setImage(const QImage& image, int direction);
    void forceShadowUpdate();
    void setImageItemVisible(bool visible);
    // Returns the layer's former visibility.
    bool setObjectLayerVisible(bool visible);
    void hidePropertyWidget();
    void showPropertyWidget(const QString& id, ActionProperty defined);
    void togglePropertyWidget(const QString& id, ActionProperty defined);
    QWidget* panelHost(bool overPage) const;
    QMargins panelMargins(bool overPage) const;
    void addHistory(const QImage& image, const ActionProperty& action, int processingTime, bool notifyOwner);

private:
    EditorArea* m_area = nullptr;
    QString m_historyName;
    bool m_savedPanMode = true;
    QCursor m_savedCursor;
    bool m_active = false;
};
