/*
 * Declares a mode widget that answers three callers: the shell that switches modes, the history
 * that shows or replays its steps, and the graphics view that hands it mouse events. A menu choice
 * reaches one of three onMenuSelected overloads, as an action name, a parameter map or a ready
 * ActionProperty. Filter results return through onProcessFinished with the image and its action
 * attached. The end of an animation brings no data with it, so whatever that step needs has to
 * wait in members between the two calls.
 */
#pragma once

#include "editor/shell/modes/EditorModeFrame.h"

#include <QImage>
#include <QPoint>
#include <QPointer>

class CoIconButton;
class EditorDecorationPanel;
class EditorPanel;
class FilterMaskWorker;
class FilterProcessor;
class FilterWorkerSet;
class QAction;
class QLabel;
class QPropertyAnimation;
class QWidget;

// The editor's first mode: the bar with the navigation, the file name and the EDIT, COLOR,
// FILM, LIGHT and FRAME buttons, and the road by which every filter choice of the side menu,
// its quick menu and the mode's own shortcuts is carried out: at once through the mode's own
// workers, in a panel, or in the page box. Quarter turns and flips are shown turning.
class EditorBasicMode : public EditorModeFrame {
    Q_OBJECT
    Q_PROPERTY(double factor READ factor WRITE setFactor)
public:
    EditorBasicMode(EditorArea* area, QWidget* parent = nullptr);
    ~EditorBasicMode() override;

    // A fixed, untranslated name. It is separate from the history name, which the base takes from
    // the class name in activate().
    QString modeName() const override { return QStringLiteral("Basic"); }
    void setExtensionMode(bool on) override;
    bool extensionMode() const { return m_extensionMode; }
    // The base saves the view's cursor and pan mode here and puts them back in deactivate(), so an
    // override has to call the base in both or the pair breaks.
    void activate() override;
    void deactivate() override;
    void imageOpened() override;
    void imageChanged() override;
    void processCommand(const QVariantMap& command) override;
    QuickMenuSectionList quickMenuSections() override;

    // ---- HistoryAction ----
    void showHistoryState(const QImage& image, const ActionProperty& property, const QVariantMap& properties,
                          int direction) override;
    // A replay step ends when its result is passed to finishReplay(), which reports it to the
    // history manager. The result may therefore come later than the return of this call.
    void replay(const QImage& source, const ActionProperty& property) override;

    // ---- GraphicsEvent ----
    void onViewMouseEvent(QMouseEvent* event, bool panning) override;
    // The base version publishes the pointer position under "pos". An override that does not call
    // it stops those updates while this mode receives the scene's events.
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

    void dispatchAction(const QString& id, const QString& actionName, const ActionProperty& defined);
    void runAction(const QImage& image, const ActionProperty& action);

    double factor() const { return m_factor; }
    // The setter behind the factor property. A QPropertyAnimation writes through the property by
    // name, so the Q_PROPERTY line and this signature have to stay in step.
    void setFactor(double factor);

    FilterWorkerSet* workerSet() const { return m_workers; }
    FilterProcessor* processor() const { return m_processor; }
    QPropertyAnimation* animation() const { return m_animation; }
    QString imageName() const { return m_imageName; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QWidget* navWidget() const { return m_navWidget; }
    CoIconButton* closeButton() const { return m_closeButton; }
    CoIconButton* previousButton() const { return m_previousButton; }
    CoIconButton* nextButton() const { return m_nextButton; }
    CoIconButton* editButton() const { return m_editButton; }
    CoIconButton* colorButton() const { return m_colorButton; }
    CoIconButton* filmButton() const { return m_filmButton; }
    CoIconButton* lightButton() const { return m_lightButton; }
    CoIconButton* frameButton() const { return m_frameButton; }
    bool isColorPageOpen() const { return m_colorPageOpen; }

    void showSideMenu(bool show);
    void showSideMenuIfNoPanel();
    void navigate(int direction);

signals:
    // The point is in scene coordinates, not photo pixels. The two differ whenever the photo's top
    // left corner is not at the scene's origin.
    void mouseClicked(QPointF scenePos);

public slots:
    void setImageName(QString name) override;
    void setSourceEnabled(bool enabled) override;

private slots:
    void onNavShortcutActivated();
    void onNavButtonClicked();
    void onButtonClicked();
    void onShortcutActivated();
    void onPanelFinished(bool accepted);
    void onPanelVisibilityChanged(bool visible);
    void onPropertyWidgetVisibilityChanged(QString id, bool visible);
    // The overloads share one name, so a connect by member pointer must pick one with qOverload or
    // a cast.
    void onMenuSelected(QString id, QString actionName);
    void onMenuSelected(QString id, QVariantMap params);
    void onMenuSelected(QString id, ActionProperty actionProperty, bool keepRedoHistory);
    void onQuickMenuSelected(QAction* action);
    // ActionProperty travels by value. The base constructor registers it as a meta type, which a
    // queued connection needs to copy the argument.
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);
    void onAnimationFinished();

protected:
    // Returning true keeps the event from the watched object, so events that are merely observed
    // have to go on to the base class.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void finishAction(const QImage& result, const ActionProperty& action);
    void presentResult(const QImage& image, const ActionProperty& action, int direction);
    void showImageName();
    void showMessage(const QString& text);
    void applyDecoration(EditorDecorationPanel* panel);
    void openPanel(const QString& id, const QString& actionName, const ActionProperty& defined);
    void openTestImage(const QString& id);
    bool isAnyOverlayUp() const;
    bool isPropertyBoxVisible() const;
    CoIconButton* makeMenuButton(const QString& icon, const QString& text);

    bool m_extensionMode = false;
    QWidget* m_navWidget = nullptr;
    CoIconButton* m_closeButton = nullptr;
    CoIconButton* m_previousButton = nullptr;
    CoIconButton* m_nextButton = nullptr;
    QWidget* m_nameWidget = nullptr;
    QLabel* m_nameLabel = nullptr;
    CoIconButton* m_editButton = nullptr;
    CoIconButton* m_colorButton = nullptr;
    CoIconButton* m_filmButton = nullptr;
    CoIconButton* m_lightButton = nullptr;
    CoIconButton* m_frameButton = nullptr;
    QString m_imageName;
    FilterProcessor* m_processor = nullptr;
    FilterWorkerSet* m_workers = nullptr;
    FilterMaskWorker* m_maskWorker = nullptr;
    QPropertyAnimation* m_animation = nullptr;
    double m_factor = 0.0;
    // QPropertyAnimation::finished has no arguments, so the action has to be held here for as long
    // as the animation runs.
    ActionProperty m_animatedAction;
    QImage m_pendingImage;
    QImage m_maskSource;
    // QPointer turns null by itself when the panel is deleted elsewhere, so test these three
    // before each use instead of keeping a raw copy.
    QPointer<EditorPanel> m_decorationPanel;
    QPointer<EditorPanel> m_filmPanel;
    QPointer<EditorPanel> m_lightPanel;
    bool m_colorPageOpen = false;
    bool m_pressed = false;
    QPoint m_pressPos;
};
