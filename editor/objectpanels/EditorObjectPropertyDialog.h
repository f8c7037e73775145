#pragma once

#include "editor/docking/EditorCommonPropertyDialog.h"
#include "editor/docking/EditorDockFrame.h"
#include "editor/objects/EditorObjectControlItem.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QVariant>

class CoIconButton;
class EditorObjectAnchorPropFrame;
class EditorObjectFilterPropFrame;
class EditorObjectGlassPropFrame;
class EditorObjectImagePropFrame;
class EditorObjectItem;
class EditorObjectShapePropFrame;
class EditorObjectSmartPropFrame;
class EditorObjectTextItem;
class EditorObjectTextPropFrame;
class GraphicsView;
class QAction;
class QMenu;
class UserSetListPopup;

// The floating tool dialog of one object layer: command buttons for the selection, the anchor
// frame and the property frame that fits the selection, plus the entry points through which the
// hosts add objects. The context menu, image export and text templates live in
// EditorObjectPropertyDialogCommands.cpp.
class EditorObjectPropertyDialog : public EditorCommonPropertyDialog {
    Q_OBJECT
public:
    EditorObjectPropertyDialog(EditorObjectControlItem* controlItem, const QString& groupName, void* hostContext,
                               QWidget* parent = nullptr);
    ~EditorObjectPropertyDialog() override;

    void setAnchoringEnabled(bool enabled);
    bool isAnchoringEnabled() const { return m_anchoringEnabled; }
    void setBasicFiguresInPicker(bool enabled);
    bool basicFiguresInPicker() const { return m_basicFiguresInPicker; }
    void setTextTagsEnabled(bool enabled);
    bool textTagsEnabled() const { return m_textTagsEnabled; }
    void setMergeCommandsEnabled(bool enabled) { m_mergeCommandsEnabled = enabled; }
    bool mergeCommandsEnabled() const { return m_mergeCommandsEnabled; }
    void setMaxObjectCount(int count) { m_maxObjectCount = count; }
    int maxObjectCount() const { return m_maxObjectCount; }
    void setCreationTool(const QString& tool) { m_creationTool = tool; }
    QString creationTool() const { return m_creationTool; }
    QString groupName() const { return m_groupName; }
    EditorObjectControlItem* controlItem() const { return m_control; }

    virtual void saveLastState();
    bool updateContent() override;
    void updateCommandButtons(const QList<EditorObjectItem*>& selection);

    // Add-object entry points: each switches the layer to select-and-move first; null (or an
    // empty list) when nothing was made.
    EditorObjectItem* addTextObject();
    QList<EditorObjectItem*> addImageObjects();
    EditorObjectItem* addImageObject();
    EditorObjectItem* addImageObjectFromFile(const QString& filePath);
    EditorObjectItem* addImageObjectFromImage(const QImage& image);
    EditorObjectItem* addClipboardObject();
    EditorObjectItem* addStickerObject(QWidget* anchor, int dx, int dy);
    EditorObjectItem* addFigureObject(QWidget* anchor, int dx, int dy);
    EditorObjectItem* addSmartObject(QWidget* anchor, int anchorAlignment, int popupAlignment);
    EditorObjectItem* addFilterObject(QWidget* anchor, int anchorAlignment, int popupAlignment);
    EditorObjectItem* addMagnifierObject();

    // Context commands.
    void showContextMenu(const QPoint& globalPos, const QList<EditorObjectItem*>& items, bool enabled);
    void showContextMenuForSelection(const QPoint& globalPos);
    // The menu showContextMenu runs, owned by the caller; and the effect of one of its actions.
    QMenu* buildContextMenu(const QList<EditorObjectItem*>& items, bool enabled);
    void runContextCommand(QAction* action, const QList<EditorObjectItem*>& items);
    void saveObjectImage(const QImage& image);
    // Text templates: the object saved under a name the user types, and the list of saved ones
    // whose choice is applied to the object (the popup closes itself).
    void saveTextTemplate(EditorObjectTextItem* item);
    UserSetListPopup* showTextTemplates(EditorObjectTextItem* item);

    // The frames, created on first need and kept.
    EditorObjectTextPropFrame* textFrame();
    EditorObjectImagePropFrame* imageFrame();
    EditorObjectShapePropFrame* shapeFrame();
    EditorObjectGlassPropFrame* glassFrame();
    EditorObjectFilterPropFrame* filterFrame();
    EditorObjectSmartPropFrame* smartFrame();
    EditorObjectTextPropFrame* multiTextFrame();
    EditorObjectShapePropFrame* multiShapeFrame();
    EditorObjectImagePropFrame* multiImageFrame();
    // The frame shown now, null when none is.
    QWidget* visibleFrame() const;
    QList<QWidget*> existingFrames() const;
    EditorObjectAnchorPropFrame* anchorFrame() const { return m_anchorFrame; }
    CoIconButton* deleteButton() const { return m_deleteButton; }
    CoIconButton* duplicateButton() const { return m_duplicateButton; }
    CoIconButton* forwardButton() const { return m_forwardButton; }
    CoIconButton* backwardButton() const { return m_backwardButton; }
    CoIconButton* rotate270Button() const { return m_rotate270Button; }
    CoIconButton* rotate90Button() const { return m_rotate90Button; }
    CoIconButton* moreButton() const { return m_moreButton; }

signals:
    void mergeRequested();
    void mergeSelectedRequested();

protected:
    bool event(QEvent* event) override;

private slots:
    void onAnchorChanged();
    void onAngleChanged(qreal angle);
    void onObjectContextMenuRequested(QPoint globalPos);
    void onCommandButtonClicked();
    void onChangeAngleRequested(double angle);
    void onCommitStateChangeRequested();
    void onTextTemplateSelected(QString value, QVariant options);

private:
    template <typename Frame>
    Frame* prepareFrame(Frame* frame);
    EditorObjectShapePropFrame* newShapeFrame(bool multi);
    // Calls f on each single-object frame made so far.
    template <typename F>
    void forSingleFrames(F f);
    bool duplicateFits(int count) const;
    // Activates the canvas's window and gives the canvas the keys.
    void returnKeysToCanvas();
    void keepPanelWidth();
    EditorObjectItem* itemFromVariant(const QVariant& value) const;

    QString m_groupName;
    int m_panelWidth = 0;
    bool m_anchoringEnabled = false;
    bool m_basicFiguresInPicker = false;
    bool m_textTagsEnabled = true;
    bool m_mergeCommandsEnabled = true;
    int m_maxObjectCount = 0;
    void* m_hostContext = nullptr;
    GraphicsView* m_view = nullptr;
    // The host owns the layer; it may go first.
    QPointer<EditorObjectControlItem> m_control;
    EditorObjectAnchorPropFrame* m_anchorFrame = nullptr;
    QFrame* m_buttonRow = nullptr;
    CoIconButton* m_deleteButton = nullptr;
    CoIconButton* m_duplicateButton = nullptr;
    CoIconButton* m_forwardButton = nullptr;
    CoIconButton* m_backwardButton = nullptr;
    CoIconButton* m_rotate270Button = nullptr;
    CoIconButton* m_rotate90Button = nullptr;
    CoIconButton* m_moreButton = nullptr;
    EditorObjectTextPropFrame* m_textFrame = nullptr;
    EditorObjectImagePropFrame* m_imageFrame = nullptr;
    EditorObjectShapePropFrame* m_shapeFrame = nullptr;
    EditorObjectGlassPropFrame* m_glassFrame = nullptr;
    EditorObjectFilterPropFrame* m_filterFrame = nullptr;
    EditorObjectSmartPropFrame* m_smartFrame = nullptr;
    EditorObjectTextPropFrame* m_multiTextFrame = nullptr;
    EditorObjectShapePropFrame* m_multiShapeFrame = nullptr;
    EditorObjectImagePropFrame* m_multiImageFrame = nullptr;
    QString m_creationTool;
    QPointer<UserSetListPopup> m_templatePopup;
};
