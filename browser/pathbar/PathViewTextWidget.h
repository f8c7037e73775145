#pragma once

#include "common/fs/PathInfo.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QWidget>

// The breadcrumb of the path bar: the current folder level by level; a click on a level
// chooses the folder down to it. Long paths are cut at the left behind "...".
class PathViewTextWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor hoverTextColor READ hoverTextColor WRITE setHoverTextColor)
    Q_PROPERTY(QColor pressedTextColor READ pressedTextColor WRITE setPressedTextColor)
    Q_PROPERTY(QColor pressedBackgroundColor READ pressedBackgroundColor WRITE setPressedBackgroundColor)
public:
    struct Segment {
        QRect rect;
        QString text;
        bool visible = true;
    };

    explicit PathViewTextWidget(QWidget* parent = nullptr);

    QColor hoverTextColor() const { return m_hoverTextColor; }
    void setHoverTextColor(const QColor& color) { m_hoverTextColor = color; update(); }
    QColor pressedTextColor() const { return m_pressedTextColor; }
    void setPressedTextColor(const QColor& color) { m_pressedTextColor = color; update(); }
    QColor pressedBackgroundColor() const { return m_pressedBackgroundColor; }
    void setPressedBackgroundColor(const QColor& color) { m_pressedBackgroundColor = color; update(); }

    void setPath(const FS::PathInfo& path);
    FS::PathInfo path() const { return m_path; }
    void setSegmentsEnabled(bool enabled);
    const QList<Segment>& segments() const { return m_segments; }
    bool isElided() const { return m_elided; }
    int preferredWidth() const { return m_preferredWidth; }
    int ellipsisWidth() const { return m_ellipsisWidth; }
    int segmentAt(const QPoint& pos) const;

    QSize sizeHint() const override;

signals:
    void pathSelected(FS::PathInfo pathInfo);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateLayout();

    QColor m_hoverTextColor;
    QColor m_pressedTextColor;
    QColor m_pressedBackgroundColor;
    FS::PathInfo m_path;
    QString m_ellipsis = QStringLiteral("...");
    QList<Segment> m_segments;
    int m_preferredWidth = 0;
    int m_rowHeight = 0;
    int m_availableWidth = 0;
    int m_ellipsisWidth = 0;
    bool m_elided = false;
    int m_pressed = -1;
    int m_hovered = -1;
    bool m_segmentsEnabled = true;
};
