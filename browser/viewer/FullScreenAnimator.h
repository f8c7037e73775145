#pragma once

#include <QEasingCurve>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QPropertyAnimation;
class QWidget;

// Slides overlay panels in from and out to the edge of a view. It only moves the panels;
// showing and hiding them in the Qt sense stays with their owner.
class FullScreenAnimator : public QObject {
    Q_OBJECT
    Q_PROPERTY(double position READ position WRITE setPosition)
public:
    explicit FullScreenAnimator(QObject* parent = nullptr);

    // dx and dy (-1, 0 or 1) are the direction in which the panel leaves.
    void addWidget(QWidget* widget, int dx, int dy);
    void setTargetGeometry(QWidget* widget, const QRect& rect);
    QRect targetGeometry(QWidget* widget) const;
    void setEasingCurves(const QEasingCurve& show, const QEasingCurve& hide);
    bool isVisible() const { return m_visible; }

    // 0 = panels at their targets, 1 = fully off them.
    double position() const { return m_position; }
    void setPosition(double position);

    QPropertyAnimation* animation() const { return m_animation; }

signals:
    void targetGeometryChanged(QWidget* widget, QRect rect);
    void visibilityChanged(bool visible, bool isStart);

public slots:
    void setVisible(bool visible, bool animate = true);
    void toggleVisible();
    void onFinished();

private:
    struct Entry {
        QPointer<QWidget> widget;
        QRect target;
        int dx = 0;
        int dy = 0;
    };

    void run(bool animate);
    void layoutWidget(const Entry& entry);

    QList<Entry> m_entries;
    double m_position = 1.0;
    bool m_visible = false;
    QEasingCurve m_showEasing{QEasingCurve::OutCubic};
    QEasingCurve m_hideEasing{QEasingCurve::InCubic};
    QPropertyAnimation* m_animation = nullptr;
};
