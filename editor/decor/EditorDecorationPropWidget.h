#pragma once

#include <QWidget>

class CoTabWidget;
class EditorBorderPropWidget;
class EditorFramePropWidget;
class EditorImageItem;
class EditorShapePropWidget;

// The decoration panel's tabs over its preview item: frames, shapes and borders. A tab's id is
// the decoration mode it gives the item (3 frame, 2 shape, 1 border).
class EditorDecorationPropWidget : public QWidget {
    Q_OBJECT
public:
    EditorDecorationPropWidget(EditorImageItem* item, QObject* view, QWidget* parent = nullptr);

    void buildLists();
    void syncFromItem();
    void resetSelection();

    CoTabWidget* tabs() const { return m_tabs; }
    EditorFramePropWidget* framePage() const { return m_framePage; }
    EditorShapePropWidget* shapePage() const { return m_shapePage; }
    EditorBorderPropWidget* borderPage() const { return m_borderPage; }

signals:
    void accepted();

public slots:
    void onTabChanged(int id);

private:
    EditorImageItem* m_item = nullptr;
    CoTabWidget* m_tabs = nullptr;
    EditorFramePropWidget* m_framePage = nullptr;
    EditorShapePropWidget* m_shapePage = nullptr;
    EditorBorderPropWidget* m_borderPage = nullptr;
    bool m_listsBuilt = false;
};
