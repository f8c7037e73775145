#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QPainter;
class QScrollBar;
class QTimer;
class QWidget;
class TutorialImageButton;

// One tutorial card of the card column: title, a frame area that plays the tutorial's
// animation while the pointer is over it, image buttons and a text line. Not a widget: the
// column routes pointer and paint to it, in card coordinates.
class TutorialContentItem : public QObject {
    Q_OBJECT
public:
    enum Part { AnimatedPart, StaticPart };

    explicit TutorialContentItem(QWidget* frame);

    virtual void enter(const QPoint& p);
    virtual void leave();
    virtual int height() const = 0;
    virtual void createButtons() = 0;
    virtual void paint(QPainter* painter, const QRect& rect) = 0;
    virtual void startHover();
    virtual void stopHover();

    void load(const QVariantMap& tutorial, int top);
    void setScrollBar(QScrollBar* scrollBar) { m_scrollBar = scrollBar; }
    void setColors(const QVariantMap& colors) { m_colors = colors; }
    QRect rect() const { return m_rect; }
    int top() const { return m_top; }
    QRect frameRect() const { return QRect(4, 52, m_size.width(), m_size.height()); }
    QSize contentSize() const { return m_size; }
    QString name() const { return m_name; }
    QString location() const { return m_location; }
    QString locationName() const { return m_locationName; }
    QString helpId() const { return m_helpId; }
    QList<QVariantMap> frames() const { return m_frames; }
    int current() const { return m_current; }
    bool isAnimating() const { return m_animating; }
    bool isHovered() const { return m_hovered; }
    int steps() const { return m_steps; }
    int count() const { return m_count; }
    int aniInterval() const;
    QList<TutorialImageButton*> buttons() const { return m_buttons; }
    TutorialImageButton* button(const QString& name) const;

    void mouseMove(const QPoint& p, Qt::MouseButton button);
    void mousePress(const QPoint& p, Qt::MouseButton button);
    void mouseRelease(const QPoint& p, Qt::MouseButton button);

    void startFrame(int index);
    void paintTitle(QPainter* painter);
    void paintFrame(QPainter* painter, int index, const QPoint& offset, Part part);
    void paintTransition(QPainter* painter);

    // The frames with "#key" references to "defines" replaced.
    static QList<QVariantMap> expandFrames(const QVariantList& frames, const QVariantMap& defines);
    // The displayed frame area for a "contentSize" text: 0.75 of it, 586 x 228 without one.
    static QSize displaySize(const QString& contentSize);
    // Draws the images of one part of a frame in frame space (origin of the frame at (4, 52)).
    static void drawFrameImages(QPainter* painter, const QVariantMap& frame, const QSize& frameSpace,
                                const QPoint& offset, Part part);

signals:
    void update(QRect r);

public slots:
    void onAniTimeout();
    void onTimeout();
    void onClicked();
    void updateContent(QRect r);

protected:
    QColor color(const QString& key) const;
    void paintButtons(QPainter* painter, const QRect& rect);
    void paintCommon(QPainter* painter, const QRect& rect);
    void emitFrameUpdate();
    void setCursorShape(Qt::CursorShape shape);
    QSize frameSpace() const;

    QWidget* m_frame = nullptr;
    int m_top = 0;
    QRect m_rect;
    QString m_name;
    QString m_location;
    QString m_locationName;
    QString m_helpId;
    QList<QVariantMap> m_frames;
    int m_current = 0;
    QTimer* m_aniTimer = nullptr;
    QTimer* m_waitTimer = nullptr;
    bool m_animating = false;
    int m_steps = 0;
    int m_count = 0;
    bool m_pressedInFrame = false;
    // Set when a button opened the help page during the current release.
    bool m_helpOpenedByButton = false;
    QPoint m_pressPoint;
    int m_pressScroll = 0;
    bool m_hovered = false;
    QList<TutorialImageButton*> m_buttons;
    QScrollBar* m_scrollBar = nullptr;
    QSize m_size = QSize(586, 228);
    QVariantMap m_colors;
};
