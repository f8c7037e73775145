#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

// An image button painted by its tutorial card; its images come from the theme's sub-folder
// of the tutorial folder, one per state when present.
class TutorialImageButton : public QObject {
    Q_OBJECT
public:
    TutorialImageButton(const QString& name, QObject* card);

    QString name() const { return m_name; }
    QRect rect() const { return m_rect; }
    QPoint pos() const { return m_pos; }
    int state() const { return m_state; }
    bool isHighlighted() const { return m_highlight; }

    void setPos(const QPoint& pos);
    void updateGeometry();
    QString imageName() const;
    void paint(QPainter* painter);

    void mouseMove(const QPoint& p);
    void mousePress(const QPoint& p, Qt::MouseButton button);
    void mouseRelease(const QPoint& p, Qt::MouseButton button);
    void reset();
    void setHighlight(bool on);

signals:
    void clicked();
    void update(QRect rect);

private:
    bool suffixPresent(const QString& suffix) const;
    QString normalName() const;
    QString hoverName() const;
    int restingState() const;
    void setState(int state);

    QString m_name;
    QPoint m_pos;
    QRect m_rect;
    bool m_enabled = true;
    bool m_hovered = false;
    bool m_pressed = false;
    int m_state = 0;
    bool m_highlight = false;
};
