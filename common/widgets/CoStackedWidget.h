/*
 * Declares a page stack whose switches may run over time. setCurrentIndex starts a switch and the
 * private slot onAnimationFinished ends it, so currentIndex and currentWidget name the old page
 * until the slide is over, and currentChanged marks the moment they change.
 */
#pragma once

#include <QEasingCurve>
#include <QFrame>
#include <QList>
#include <QPointer>

class QParallelAnimationGroup;
class QPropertyAnimation;

// Stack of pages with one current page; a switch can slide the old page out and the new
// one in. A new switch during a slide first finishes the running one.
class CoStackedWidget : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentChanged)
    Q_PROPERTY(int count READ count)
public:
    enum Direction { NoAnimation = 0, Automatic, LeftToRight, RightToLeft, TopToBottom, BottomToTop };
    Q_ENUM(Direction)

    explicit CoStackedWidget(QWidget* parent = nullptr);
    ~CoStackedWidget() override;

    int addWidget(QWidget* widget);
    int currentIndex() const { return m_currentIndex; }
    int count() const { return m_pages.size(); }
    QWidget* widget(int index) const;
    QWidget* currentWidget() const { return widget(m_currentIndex); }
    int indexOf(QWidget* widget) const;
    int duration() const { return m_duration; }
    bool isAnimating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int index);
    void widgetRemoved(int index);

public slots:
    void setDuration(int duration);
    void setEasingCurve(QEasingCurve::Type easing);
    void setDirection(CoStackedWidget::Direction direction);
    bool setCurrentIndex(int index);
    void setCurrentWidget(QWidget* widget);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onAnimationFinished();

private:
    // Pages in order of adding; the position is the index. They are children of the stack, which
    // deletes them.
    QList<QWidget*> m_pages;
    int m_currentIndex = -1;
    // Target of the open switch, -1 when there is none.
    int m_nextIndex = -1;
    // Milliseconds; 0 or less switches without a slide.
    int m_duration = 500;
    Direction m_direction = Automatic;
    QPropertyAnimation* m_outAnimation = nullptr;
    QPropertyAnimation* m_inAnimation = nullptr;
    QParallelAnimationGroup* m_group = nullptr;
    // Page sliding out, null when no switch is open.
    QPointer<QWidget> m_oldPage;
};
