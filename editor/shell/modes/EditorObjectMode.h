#pragma once

#include "image/Image.h"
#include "editor/shell/modes/EditorModeFrame.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class CoIconButton;
class EditorModeContentFrame;
class EditorObjectControlItem;
class EditorObjectImagePropFrame;
class EditorObjectItem;
class QMessageBox;
class EditorObjectLayerFrame;
class EditorObjectPropertyDialog;

// The mode for objects over the photo: the buttons that insert them, the shape tool strip, the
// layer list, the floating object dialog, and merging objects into the photo. Every change of
// the object layer becomes a history entry owned here; merges replay from here.
class EditorObjectMode : public EditorModeFrame {
    Q_OBJECT
public:
    EditorObjectMode(EditorArea* area, QWidget* parent = nullptr);
    ~EditorObjectMode() override;

    void addFiles(const QStringList& paths);
    void addImage(const QImage& image);

    QWidget* topWidget() override;
    QWidget* leftWidget() override;
    QString modeName() const override { return QStringLiteral("Object"); }
    void activate() override;
    void deactivate() override;
    void imageOpened() override;
    bool isOverlayVisible() const override;
    void pageVisibilityChanged(bool visible) override;
    void windowMinimized() override;

    // ---- GraphicsEvent ----
    void onViewZoomChanged(double zoom) override;
    void onSceneKeyEvent(QKeyEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

    // ---- HistoryAction ----
    void showHistoryState(const QImage& image, const ActionProperty& property, const QVariantMap& properties,
                          int direction) override;
    void replay(const QImage& source, const ActionProperty& property) override;

    CoIconButton* insertButton() const { return m_insertButton; }
    QList<CoIconButton*> expandedButtons() const;
    CoIconButton* figureSelectButton() const { return m_figureSelectButton; }
    QList<CoIconButton*> shapeButtons() const { return m_shapeButtons; }
    CoIconButton* layersButton() const { return m_layersButton; }
    CoIconButton* closeButton() const { return m_closeButton; }
    EditorObjectLayerFrame* layerFrame() const { return m_layerFrame; }
    EditorObjectPropertyDialog* propertyDialog() const { return m_propertyDialog; }
    // Made on first use.
    EditorObjectPropertyDialog* ensurePropertyDialog();

public slots:
    void setSourceEnabled(bool enabled) override;

private slots:
    void onTouchModeChanged(int touchMode);
    void onStateChanged();
    void onSelectionChanged(QList<EditorObjectItem*> itemList);
    void onLayerMergeRequested();
    void onLayerMergeSelectedRequested();
    void onLayerContextMenuRequested(QPoint globalPos, EditorObjectItem* item);
    void onLayerButtonToggled();
    void onButtonClicked();
    void onShapeButtonClicked();

private:
    CoIconButton* makeButton(const QString& icon, const QString& text, QWidget* parent);
    void placeDialog();
    void updateShapeButtons();
    void merge(bool selectedOnly);
    // Shows the busy overlay while the image frame reads files, as the open does.
    void waitForImageFiles();
    void sayFileRefused(const QString& path, const QString& why);

    EditorObjectControlItem* m_layer = nullptr;
    CoIconButton* m_insertButton = nullptr;
    EditorModeContentFrame* m_contentFrame = nullptr;
    CoIconButton* m_stickerButton = nullptr;
    CoIconButton* m_imageButton = nullptr;
    CoIconButton* m_figureButton = nullptr;
    CoIconButton* m_smartButton = nullptr;
    CoIconButton* m_textButton = nullptr;
    CoIconButton* m_magnifierButton = nullptr;
    CoIconButton* m_filterButton = nullptr;
    CoIconButton* m_figureSelectButton = nullptr;
    QList<CoIconButton*> m_shapeButtons;
    EditorObjectLayerFrame* m_layerFrame = nullptr;
    QFrame* m_toolStrip = nullptr;
    CoIconButton* m_layersButton = nullptr;
    CoIconButton* m_closeButton = nullptr;
    EditorObjectPropertyDialog* m_propertyDialog = nullptr;
    // The overlay is up for files the image frame reads.
    bool m_converting = false;
    QPointer<EditorObjectImagePropFrame> m_hookedImageFrame;
    // Says which given files gave no object and why; one box for files refused together.
    QPointer<QMessageBox> m_refusedBox;
};
