#pragma once

#include <QFrame>
#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QVariant>

class CoIconButton;
class EditorObjectControlItem;
class EditorObjectItem;
class EditorObjectLayer_Model;
class EditorObjectLayer_TreeView;

// The layer list beside the view: the layer's objects, top-most first, with thumbnails and
// visibility boxes, and the buttons that delete, duplicate and restack the current object or
// ask the host to merge every object into the photo.
class EditorObjectLayerFrame : public QFrame {
    Q_OBJECT
public:
    EditorObjectLayerFrame(EditorObjectControlItem* objectLayer, QWidget* parent = nullptr);

    EditorObjectLayer_TreeView* view() const { return m_view; }
    EditorObjectLayer_Model* model() const { return m_model; }
    CoIconButton* deleteButton() const { return m_deleteButton; }
    CoIconButton* duplicateButton() const { return m_duplicateButton; }
    CoIconButton* forwardButton() const { return m_forwardButton; }
    CoIconButton* backwardButton() const { return m_backwardButton; }
    CoIconButton* mergeButton() const { return m_mergeButton; }

    void updateButtons();

signals:
    void mergeRequested();
    void contextMenuRequested(QPoint globalPos, EditorObjectItem* item);

public slots:
    void onListClicked(const QModelIndex& index);
    void onListMenuClicked(const QModelIndex& index, int menu, const QVariant& parameter);
    void onListMoveRequested(const QModelIndex& index, int destinationRow);
    void onListContextMenuRequested(const QPoint& point);
    void onListCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onLayerChanged();
    void onSelectionChanged(QList<EditorObjectItem*> itemList);
    void onButtonClicked();

private:
    EditorObjectItem* itemOf(const QModelIndex& index) const;
    EditorObjectItem* currentItem() const;
    // Selects the object alone; a hidden one cannot be selected, so its row is made current.
    void selectObject(EditorObjectItem* item, const QModelIndex& index);
    void makeCurrent(EditorObjectItem* item);
    CoIconButton* makeButton(const QString& icon, const QString& toolTip);

    EditorObjectControlItem* m_layer = nullptr;
    EditorObjectLayer_Model* m_model = nullptr;
    EditorObjectLayer_TreeView* m_view = nullptr;
    CoIconButton* m_deleteButton = nullptr;
    CoIconButton* m_duplicateButton = nullptr;
    CoIconButton* m_forwardButton = nullptr;
    CoIconButton* m_backwardButton = nullptr;
    CoIconButton* m_mergeButton = nullptr;
};
