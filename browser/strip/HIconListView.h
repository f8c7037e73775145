/*
 * Narrows QListView to one family of models and delegates, and holds the state its event handlers
 * share. Callers hand over an HIconListModel and an HIconListItemDelegate through setters typed
 * for them, then tune the cell size, brushes and switches. Scrolling, the hovered cell and a drag
 * in progress have members of their own, initialised to idle values: rows of -1, a null rectangle
 * and flags that are off.
 */
#pragma once

#include <QBrush>
#include <QList>
#include <QListView>
#include <QPersistentModelIndex>

class AutoScroller;
class CoIconButton;
class HIconListItemDelegate;
class HIconListModel;
class QTimer;

// Horizontal strip of picture cells in one row: cheap painting while it scrolls, reordering by drag
// and drop, drops of files from outside, a remove button over the hovered cell and a name tip.
class HIconListView : public QListView {
    Q_OBJECT
    Q_PROPERTY(QBrush itemBorder READ itemBorder WRITE setItemBorder)
    Q_PROPERTY(QBrush itemSelectionBorder READ itemSelectionBorder WRITE setItemSelectionBorder)
    Q_PROPERTY(QBrush itemMenuBackground READ itemMenuBackground WRITE setItemMenuBackground)
    Q_PROPERTY(QBrush itemMenuSelectionBackground READ itemMenuSelectionBackground WRITE setItemMenuSelectionBackground)
public:
    explicit HIconListView(QWidget* parent = nullptr);

    // QAbstractItemView::setItemDelegate is not virtual, so this method hides it instead of
    // overriding it: a call through a base class pointer goes past this one.
    void setItemDelegate(HIconListItemDelegate* delegate);
    // The override that takes a QAbstractItemModel is protected further down, so code holding an
    // HIconListView has to pass an HIconListModel here.
    void setModel(HIconListModel* model);
    void setCellSize(int width, int height);
    void setRemoveButtonEnabled(bool on);
    // Stores the switch and does nothing more, like the two setters below; the call itself
    // triggers no repaint.
    void setToolTipsEnabled(bool on) { m_toolTipsEnabled = on; }
    void setRequestAccessOnDrop(bool on) { m_requestAccessOnDrop = on; }
    void setPassThroughKeys(const QList<int>& keys) { m_passThroughKeys = keys; }

    QBrush itemBorder() const { return m_itemBorder; }
    void setItemBorder(const QBrush& brush);
    QBrush itemSelectionBorder() const { return m_itemSelectionBorder; }
    void setItemSelectionBorder(const QBrush& brush);
    QBrush itemMenuBackground() const { return m_itemMenuBackground; }
    void setItemMenuBackground(const QBrush& brush);
    QBrush itemMenuSelectionBackground() const { return m_itemMenuSelectionBackground; }
    void setItemMenuSelectionBackground(const QBrush& brush);

    CoIconButton* removeButton() const { return m_removeButton; }
    QRect dropIndicatorRect() const { return m_dropIndicatorRect; }
    bool isScrollingPhase() const;
    QSize sizeHint() const override;

signals:
    // The index is a plain QModelIndex, so a receiver that keeps it past a change of the model has
    // to turn it into a persistent one.
    void cellMenuClicked(QModelIndex index, QPoint point);

public slots:
    void removeAllFiles();
    void removeSelectedFiles();

private slots:
    void onCellSizeChanged(QSize cellSize, bool cellFill);
    void onHorizontalScrollChanged(int value);
    void onScrollTimerTimeout();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void setModel(QAbstractItemModel* model) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    HIconListItemDelegate* iconDelegate() const;
    HIconListModel* iconModel() const;
    void giveModelCellSize();
    QModelIndex cellNear(const QPoint& pos) const;
    void showRemoveButton(const QModelIndex& index);
    void hideRemoveButton();
    void updateToolTip(const QModelIndex& index);
    QList<int> sortedSelectedRows() const;

    QTimer* m_scrollTimer = nullptr;
    int m_lastScrollValue = 0;
    bool m_toolTipsEnabled = false;
    bool m_removeButtonEnabled = false;
    CoIconButton* m_removeButton = nullptr;
    // Persistent, so it follows its row when rows before it are inserted, moved or removed, and
    // turns invalid when the row itself goes. A plain QModelIndex would end up naming another
    // cell.
    QPersistentModelIndex m_removeButtonIndex;
    QSize m_cellSize{100, 100};
    QList<int> m_passThroughKeys;
    bool m_requestAccessOnDrop = false;
    bool m_internalDrag = false;
    // -1 is no valid row; TnListModel reports the same value in first and last when an insert
    // added nothing.
    int m_dragFirstRow = -1;
    int m_dragLastRow = -1;
    AutoScroller* m_autoScroller = nullptr;
    QRect m_dropIndicatorRect;
    // A NoBrush brush fills nothing. Being a Q_PROPERTY, each of the four can also be set from a
    // style sheet, for example with qproperty-itemBorder.
    QBrush m_itemBorder{Qt::NoBrush};
    QBrush m_itemSelectionBorder{Qt::NoBrush};
    QBrush m_itemMenuBackground{Qt::NoBrush};
    QBrush m_itemMenuSelectionBackground{Qt::NoBrush};
};
