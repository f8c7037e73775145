#pragma once

#include "editor/docking/EditorCommonPropertyDialog.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

#include <memory>

class EditorObjectControlItem;
class EditorObjectItem;
class GraphicsView;

// The floating tool window of an object layer. Its hosts add objects through the add entry
// points; each puts a new object of its kind on the layer in select-and-move mode. This form
// makes plain default objects and shows no property frames yet.
class EditorObjectPropertyDialog : public EditorCommonPropertyDialog {
    Q_OBJECT
public:
    EditorObjectPropertyDialog(EditorObjectControlItem* controlItem, const QString& groupName, void* hostContext,
                               QWidget* parent = nullptr);
    ~EditorObjectPropertyDialog() override;

    EditorObjectControlItem* controlItem() const { return m_controlItem; }
    QString groupName() const { return m_groupName; }

    // The shape the host's tool strip chose for the next drag ("shape:rect"), empty for none.
    void setCreationTool(const QString& tool);
    QString creationTool() const { return m_creationTool; }

    EditorObjectItem* addTextObject();
    QList<EditorObjectItem*> addImageObjects();
    EditorObjectItem* addImageObject();
    EditorObjectItem* addImageObjectFromFile(const QString& path);
    EditorObjectItem* addImageObjectFromImage(const QImage& image);
    EditorObjectItem* addStickerObject(QWidget* anchor, int dx, int dy);
    EditorObjectItem* addFigureObject(QWidget* anchor, int dx, int dy);
    EditorObjectItem* addSmartObject(QWidget* anchor, int dx, int dy);
    EditorObjectItem* addFilterObject(QWidget* anchor, int dx, int dy);
    EditorObjectItem* addMagnifierObject();

    void showContextMenu(const QPoint& globalPos, const QList<EditorObjectItem*>& items, bool visible);
    void saveLastState();
    bool updateContent() override;

signals:
    void mergeRequested();
    void mergeSelectedRequested();

private:
    // Centres the object over the visible part of the photo at a third of its smaller side.
    EditorObjectItem* place(EditorObjectItem* item, const QSizeF& natural);
    QRectF visibleImageRect() const;

    QString m_groupName;
    void* m_hostContext = nullptr;
    EditorObjectControlItem* m_controlItem = nullptr;
    GraphicsView* m_view = nullptr;
    QString m_creationTool;
    // The prototype the layer copies when a drag draws the chosen shape.
    std::unique_ptr<EditorObjectItem> m_creationTemplate;
};
