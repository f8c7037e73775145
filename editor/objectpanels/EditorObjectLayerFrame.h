#pragma once

#include <QFrame>
#include <QList>
#include <QPoint>

class EditorObjectControlItem;
class EditorObjectItem;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The list of the object layer's objects, topmost first, beside the view. Picking a row selects
// its object; the merge button asks the host to merge every object into the photo.
class EditorObjectLayerFrame : public QFrame {
    Q_OBJECT
public:
    EditorObjectLayerFrame(EditorObjectControlItem* layer, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    QPushButton* mergeButton() const { return m_mergeButton; }

signals:
    void mergeRequested();
    void contextMenuRequested(QPoint globalPos, EditorObjectItem* item);

public slots:
    void reload();

private slots:
    void onCurrentRowChanged(int row);
    void onSelectionChanged();

private:
    EditorObjectControlItem* m_layer = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_mergeButton = nullptr;
    QList<EditorObjectItem*> m_items;
    bool m_updating = false;
};
