/*
 * Shows pictures through page objects, one current and one possibly incoming, beside a ring of
 * three page slots. A change of picture carries a direction, which stays non-zero for as long as
 * the view counts as being in transition. Four animations, for the transition, the scale, the
 * over-scroll and the scroll, work through Qt properties, and each has its own slot for the end of
 * its run. Decoded pictures come in as loader records passed by value, while changes of image,
 * scale, clip and fit mode go out as signals.
 */
#pragma once

#include "browser/zoomview/ImageZoomViewLoader.h"
#include "browser/zoomview/ImageZoomViewPage.h"

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QVariant>
#include <QWidget>

class CoIconButton;
class QLabel;
class QMovie;
class QPropertyAnimation;
class QTimer;

// Shows one picture at a time, zoomed and panned, with an animated change to the next one. The
// pictures come from a loader; several views may share one.
class ImageZoomView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double transition READ transition WRITE setTransition)
    Q_PROPERTY(int animationScale READ animationScale WRITE setAnimationScale)
    Q_PROPERTY(QPointF overScroll READ overScroll WRITE setOverScroll)
    Q_PROPERTY(QPointF animationScroll READ animationScroll WRITE setAnimationScroll)
public:
    static constexpr int OverScrollLimit = 64;
    // Has to stay below OverScrollLimit: a pull held at 64 has passed 62, but a threshold above
    // the limit could not be reached by a pull that stops there.
    static constexpr int TurnThreshold = 62;

    explicit ImageZoomView(QWidget* parent = nullptr);
    ~ImageZoomView() override;

    // Virtual, so a subclass can change how a picture is brought in. A call made while the base
    // constructor runs would still reach this version, not the override.
    virtual void showImage(const QString& path, int direction);

    void load(const QString& path);
    void setPreloadPaths(const QStringList& paths);
    void invalidate(const QString& path);
    // A loader keeps a single list of paths for all its users. Its setPaths() replaces that list,
    // cancelling and deleting records left out of it, so views that share a loader also affect
    // each other's pictures.
    void setLoader(ImageZoomViewLoader* loader);
    // Null until a loader has been set, so callers have to check it.
    ImageZoomViewLoader* loader() const { return m_loader; }

    QString currentPath() const;
    int imageWidth() const;
    int imageHeight() const;
    int scale() const;
    int minScale() const;
    int maxScale() const;
    int screenScale() const;
    int fitMode() const { return m_fitMode; }
    int currentFitMode() const;
    QRectF clipRect() const;
    QImage thumbnail(int width, int height) const;
    bool processKey(int key);
    void setOverScrollModes(int horizontal, int vertical);
    void setMargin(int margin);
    void setTransitionDuration(int ms);
    int transitionDuration() const { return m_transitionDuration; }
    bool setTransitionEffect(const QString& effect);
    QString transitionEffect() const { return m_transitionEffect; }
    bool toggleTransitionEffect();
    static QStringList transitionEffects();
    // Static, so a name can be normalized before any view exists.
    static QString normalizedTransitionEffect(const QString& effect);
    void setZoomFitLimit(bool on);

    bool isSelected() const { return m_selected; }
    bool isFastMode() const { return m_fastMode; }
    // Zero is reserved for "no change running". A direction of 0 stored during a change would make
    // the view report itself as idle.
    bool isInTransition() const { return m_direction != 0; }
    bool isSpinnerVisible() const;
    bool isFailureIconVisible() const;
    // Why the picture shown could not be read (or was read only in part), under the failure
    // mark; empty when no reason is shown.
    QString shownFailureText() const;

    // This pair and the three below back the Q_PROPERTY declarations. QPropertyAnimation finds a
    // property by its name at run time, so a rename that misses the animation's string still
    // compiles but stops the movement.
    double transition() const { return m_transition; }
    void setTransition(double value);
    int animationScale() const { return m_animationScale; }
    void setAnimationScale(int value);
    QPointF overScroll() const { return m_overScroll; }
    void setOverScroll(const QPointF& value);
    QPointF animationScroll() const { return m_animationScroll; }
    void setAnimationScroll(const QPointF& value);
    QPropertyAnimation* transitionAnimation() const { return m_transitionAnimation; }
    QPropertyAnimation* scaleAnimation() const { return m_scaleAnimation; }
    QPropertyAnimation* overScrollAnimation() const { return m_overScrollAnimation; }

signals:
    // Passing the image over a queued connection needs IMG::Image registered as a metatype; the
    // constructor of ImageZoomViewLoader does that.
    void currentImageChanged(QString path, IMG::Image image);
    void contentChanged(int width, int height);
    void scaleChanged(int value);
    void scaleUnderMouseChanged(int value);
    void scaleRangeChanged(int minScale, int maxScale, int scale);
    void clipChanged(QRectF rect);
    void fitModeChanged(int fitMode);
    void horizontalTurned(int dir);
    void verticalTurned(int dir);
    void tap(Qt::MouseButton button);

public slots:
    void setScale(int value);
    void setScaleUnderMouse(int value);
    void setScaleToFit(int fitMode, bool animated = true);
    void setScaleAnimated(int scale);
    void setScrollAnimated(double dx, double dy);
    void setClipRect(QRectF rect);
    void configChanged(QString key, QVariant value);
    void enterFastMode();
    void leaveFastMode();
    void setFastMode(bool isFastMode);
    void scrollView(double dx, double dy);
    void setSelected(bool selected);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Both this and incomingPage() hand out the raw pointer, which starts as null, so a subclass
    // must allow for a missing page.
    ImageZoomViewPage* currentPage() const { return m_current; }
    ImageZoomViewPage* incomingPage() const { return m_incoming; }
    // Indexes the ring without a bounds check: m_ringIndex must stay within 0 to 2, and the slot
    // itself starts as null.
    ImageZoomViewPage* lastFilledPage() const { return m_pages[m_ringIndex]; }
    void startTransition(ImageZoomViewPage* page, int direction);
    void fitPage(ImageZoomViewPage* page);
    void followPage(ImageZoomViewPage* page);
    void paintPage(QPainter* painter, ImageZoomViewPage* page, bool withOverScroll);

private slots:
    // The loader's signal goes to every view connected to it, so a record can be for a path this
    // view did not ask for; its path field tells which picture it belongs to.
    void onImageLoaded(ImageZoomViewImageData imageData);
    // QObject emits destroyed() from its own destructor, when the loader part of the object is
    // already gone. The pointer is then good for comparing addresses, not for calling loader
    // methods.
    void onLoaderDestroyed(QObject* object);
    void onLoadingTimerTimeout();
    void onTransitionAnimationFinished();
    void onScaleAnimationFinished();
    void onOverScrollAnimationFinished();
    void onScrollAnimationFinished();

private:
    // Takes the page as an argument and is const, so a scale can be worked out for a page other
    // than the current one without changing the view.
    int fitScale(ImageZoomViewPage* page, int mode) const;
    void applyScale(int value, int ax, int ay);
    void setFitModeAnimated(int mode, bool panorama);
    void startOverScroll();
    // Both distances are passed by reference, so the caller must go on with the values left in
    // them, not with those it passed in.
    void stepOverScroll(double& dx, double& dy);
    void endOverScroll();
    void renderSnapshot(QImage& target, ImageZoomViewPage* page, bool styleBackground);
    void placeFailure();

    QMovie* m_spinnerMovie = nullptr;
    QLabel* m_spinnerLabel = nullptr;
    QTimer* m_loadingTimer = nullptr;
    CoIconButton* m_failureIcon = nullptr;
    QLabel* m_failureText = nullptr;
    ImageZoomViewLoader* m_loader = nullptr;
    int m_ringIndex = 0;
    ImageZoomViewPage* m_pages[3] = {nullptr, nullptr, nullptr};
    ImageZoomViewPage* m_current = nullptr;
    ImageZoomViewPage* m_incoming = nullptr;
    int m_fitMode = ImageZoomViewPage::FitSmart;
    double m_transition = 0;
    // Source of isInTransition(); has to return to 0 when a change ends, or the view keeps
    // reporting a transition.
    int m_direction = 0;
    int m_animationScale = 0;
    QString m_transitionEffect = QStringLiteral("fade");
    // Starts equal to m_transitionEffect, so the two agree until one of them is changed.
    QString m_savedTransitionEffect = QStringLiteral("fade");
    int m_transitionDuration = 350;
    bool m_snapshotOnce = false;
    bool m_selected = false;
    bool m_leftButtonDown = false;
    QPoint m_lastMousePos;
    bool m_tapPending = false;
    QPoint m_pressPos;
    int m_hOverScrollMode = 0;
    int m_vOverScrollMode = 0;
    bool m_overScrollDrag = false;
    int m_edgeFlags = 0;
    bool m_overScrollDirectionFixed = false;
    int m_hOverScrollDirection = 0;
    int m_vOverScrollDirection = 0;
    QPointF m_overScroll;
    // A default QSize is -1 by -1 and therefore invalid, which sets "not determined yet" apart
    // from a real size.
    QSize m_arrowSize;
    QPixmap m_prevArrow;
    QPixmap m_nextArrow;
    float m_wheelRemainderX = 0;
    float m_wheelRemainderY = 0;
    QPointF m_animationScroll;
    bool m_pinching = false;
    double m_pinchStartScale = 0;
    QPropertyAnimation* m_transitionAnimation = nullptr;
    QPropertyAnimation* m_scaleAnimation = nullptr;
    QPropertyAnimation* m_overScrollAnimation = nullptr;
    QPropertyAnimation* m_scrollAnimation = nullptr;
    // Kept apart from the images because a non-null QImage does not tell whether its content still
    // matches the page. Both flags start false, as the images start null.
    bool m_currentSnapshotValid = false;
    bool m_incomingSnapshotValid = false;
    QImage m_currentSnapshot;
    QImage m_incomingSnapshot;
    bool m_fastMode = false;
    bool m_actualPixelScale = false;
    bool m_zoomFitLimit = false;
};
