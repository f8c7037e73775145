#pragma once

#include "common/fs/PathInfo.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QWidget>

class QLineEdit;

// The breadcrumb of the path bar: the current folder level by level; a click on a level
// chooses the folder down to it. Long paths are cut at the left behind "...". A click beside
// the levels turns the bar into a text field, as file managers do: Enter opens the typed
// folder (a path that is no folder is refused with a message), Escape or leaving the field
// shows the levels again.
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

    // The text field in place of the levels, holding the current path selected.
    void startEditing();
    void stopEditing();
    bool isEditing() const { return m_editing; }
    QLineEdit* editor() const { return m_editor; }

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateLayout();
    void acceptTypedPath();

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
    QLineEdit* m_editor = nullptr;
    bool m_editing = false;
};
