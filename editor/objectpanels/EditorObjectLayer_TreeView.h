#pragma once

#include <QModelIndex>
#include <QRect>
#include <QTreeView>
#include <QVariant>

class AutoScroller;
class EditorObjectLayer_ItemDelegate;

// The list view of the layer list: rows are dragged to restack their objects, and a press on a
// row's visibility box, dragged across further boxes, gives them all the same visibility.
class EditorObjectLayer_TreeView : public QTreeView {
    Q_OBJECT
public:
    enum Menu { VisibilityMenu = 1 };

    explicit EditorObjectLayer_TreeView(QWidget* parent = nullptr);

    AutoScroller* autoScroller() const { return m_autoScroller; }
    QRect dropIndicator() const { return m_dropIndicator; }
    int boxMode() const { return m_boxMode; }
    // Where a drop at pos lands relative to the row rectangle: 1 above, 2 below, 3 outside.
    static int dropIndicatorPosition(const QPoint& pos, const QRect& itemRect);

signals:
    void menuClicked(QModelIndex index, int menu, QVariant parameter);
    void moveRequested(QModelIndex index, int destinationRow);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    EditorObjectLayer_ItemDelegate* layerDelegate() const;
    // The row under pos whose box hit rectangle holds pos, else an invalid index.
    QModelIndex boxIndexAt(const QPoint& pos, QRect* boxRect = nullptr) const;
    void setCursorShape(Qt::CursorShape shape);

    AutoScroller* m_autoScroller = nullptr;
    QRect m_dropIndicator;
    int m_boxMode = 0;
    QVariant m_boxValue;
    int m_lastBoxRow = -1;
};
