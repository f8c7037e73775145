#pragma once

#include "editor/objectpanels/EditorObjectPropFrame.h"
#include "editor/objectpanels/ObjectItemGuards.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QVariantMap>

class EditorObjectControlItem;
class EditorObjectImageItem;
class EditorObjectItem;
class EditorObjectStickerListPopup;
class QEventLoop;
class CoIconButton;
class EditorPanel;
class EditorShapeListWidget;
class QCheckBox;
class QLabel;

// The property frame of image objects (one, or several with the multi flag) and the ways new
// image objects come in: files, a picture, the clipboard.
class EditorObjectImagePropFrame : public EditorObjectPropFrame {
    Q_OBJECT
public:
    EditorObjectImagePropFrame(const QString& groupName, void* hostContext, QWidget* parent, bool multi);
    ~EditorObjectImagePropFrame() override;

    EditorObjectImageItem* addImageObject(EditorObjectControlItem* control);
    QList<EditorObjectImageItem*> addImageObjects(QList<EditorObjectImageItem*>& out, EditorObjectControlItem* control);
    EditorObjectImageItem* addImageObjectFromFile(EditorObjectControlItem* control, const QString& path);
    EditorObjectImageItem* addImageObjectFromImage(EditorObjectControlItem* control, const QImage& image);
    EditorObjectImageItem* addClipboardObject(EditorObjectControlItem* control);
    // Runs the sticker picker at the anchor and adds the chosen sticker; null when none was chosen.
    EditorObjectImageItem* addStickerObject(EditorObjectControlItem* control, QWidget* anchor, int anchorAlignment,
                                            int popupAlignment);

    void setItems(const QList<EditorObjectItem*>& items);
    QList<EditorObjectItem*> items() const;
    void saveLastState();
    bool isMulti() const { return m_multi; }
    // The decoration shapes (single-object frame only; null in the multi-object frame).
    EditorShapeListWidget* shapeList() const { return m_shapeList; }
    // Created on the first sticker request and kept.
    EditorObjectStickerListPopup* stickerPopup() const { return m_stickerPopup; }
    QEventLoop* stickerLoop() const { return m_stickerLoop; }
    // The colour filter and mask rows (single-object frame only; null in the multi-object frame).
    QCheckBox* filterColorBox() const { return m_filterColorBox; }
    CoIconButton* filterColorButton() const { return m_filterColorButton; }
    QCheckBox* maskBox() const { return m_maskBox; }
    CoIconButton* maskButton() const { return m_maskButton; }
    // The widget the colour and mask panels open over; null without a host context.
    QWidget* panelHost() const;
    static QString lastStateKey(const QString& groupName);
    static QString fileFilter();

public slots:
    void updateState();
    void onAngleChanged(qreal angle);
    void onShapeFileSelected(QString shapeFile, bool doubleClick);
    void onFilterColorButtonClicked();
    void onFilterColorUse();
    void onMaskButtonClicked();
    void onMaskUse();
    void onPanelFinished(bool accepted);

private:
    EditorObjectImageItem* place(EditorObjectControlItem* control, EditorObjectImageItem* item);
    QString startFolder() const;
    EditorObjectImageItem* currentImageItem() const;
    void openPanel(EditorPanel* panel, const QVariantMap& stored, const QImage& picture);
    // The property dialog around the frame, hidden while a panel is open.
    QWidget* dialogWindow() const;
    void updateFilterRows();
    void storeFolder(const QString& filePath);

    QString m_groupName;
    void* m_hostContext = nullptr;
    bool m_multi = false;
    ObjectItemGuards m_items;
    QVariantMap m_lastState;
    QLabel* m_info = nullptr;
    EditorShapeListWidget* m_shapeList = nullptr;
    qreal m_angle = 0;
    EditorObjectStickerListPopup* m_stickerPopup = nullptr;
    QEventLoop* m_stickerLoop = nullptr;
    QCheckBox* m_filterColorBox = nullptr;
    CoIconButton* m_filterColorButton = nullptr;
    QCheckBox* m_maskBox = nullptr;
    CoIconButton* m_maskButton = nullptr;
};
