#pragma once

#include "editor/objectpanels/EditorObjectPropFrame.h"
#include "editor/objectpanels/ObjectItemGuards.h"
#include "editor/objects/EditorObjectImageVector.h"

#include "common/pickers/CoBrush.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace IMG {
class Image;
class Loader;
} // namespace IMG

class CoIconButton;
class CoSlider;
class CoTabWidget;
class CompositionModeComboBox;
class EditorObjectControlItem;
class EditorObjectImageItem;
class EditorObjectItem;
class EditorObjectParamFrame;
class EditorObjectStickerListPopup;
class EditorPanel;
class EditorShapeListWidget;
class QButtonGroup;
class QCheckBox;
class QEventLoop;
class QSpinBox;

// The property frame of image objects (one, or several with the multi flag: opacity, blend mode
// and the style groups only) and the ways new image objects come in: files, a picture, the
// clipboard, a sticker. New objects take the style of the object shown last. Metafile files are
// converted on a pool thread and their objects come later, in the order the files were given:
// a file given after one still converting waits for it.
class EditorObjectImagePropFrame : public EditorObjectPropFrame {
    Q_OBJECT
public:
    EditorObjectImagePropFrame(const QString& groupName, void* hostContext, QWidget* parent, bool multi);
    ~EditorObjectImagePropFrame() override;

    // The file adders return the objects added at once; a picked or dropped file is read off
    // the GUI thread, so gives null here and convertedFileDone later.
    EditorObjectImageItem* addImageObject(EditorObjectControlItem* control);
    QList<EditorObjectImageItem*> addImageObjects(QList<EditorObjectImageItem*>& out, EditorObjectControlItem* control);
    EditorObjectImageItem* addImageObjectFromFile(EditorObjectControlItem* control, const QString& path);
    // Files still being read or waiting for their turn.
    bool isConverting() const { return !m_waiting.isEmpty(); }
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
    // The rows of the single-object frame (null in the multi-object frame unless stated).
    QCheckBox* keepAspectBox() const { return m_keepAspectBox; }
    CoIconButton* scaleButton() const { return m_scaleButton; }
    QCheckBox* antiAliasBox() const { return m_antiAliasBox; }
    QCheckBox* backgroundBox() const { return m_backgroundBox; }
    CoIconButton* backgroundButton() const { return m_backgroundButton; }
    QCheckBox* fillBox() const { return m_fillBox; }
    CoIconButton* fillButton() const { return m_fillButton; }
    QSpinBox* angleBox() const { return m_angleBox; }
    // Both frames.
    QSpinBox* opacityBox() const { return m_opacityBox; }
    CoSlider* opacitySlider() const { return m_opacitySlider; }
    CompositionModeComboBox* blendBox() const { return m_blendBox; }
    EditorObjectParamFrame* paramFrame() const { return m_paramFrame; }
    // The decoration: tabs 0 clip, 1 shape; clip ids 0 rectangle, 1 round, 2 circle, 3 ellipse.
    QFrame* decorationFrame() const { return m_decorationFrame; }
    CoTabWidget* decorationTabs() const { return m_decorationTabs; }
    QButtonGroup* clipGroup() const { return m_clipGroup; }
    QSpinBox* roundBox() const { return m_roundBox; }
    QWidget* basicPage() const { return m_basicPage; }
    QWidget* shapesPage() const { return m_shapesPage; }
    QList<CoIconButton*> shapeButtons() const { return m_shapeButtons; }
    CoSlider* marginSlider() const { return m_marginSlider; }
    QVariantMap lastState() const { return m_lastState; }
    // Scales the current bitmap to its picture size times scale, as the scale menu does.
    void applyScale(double scale);
    // The size a new object of naturalSize gets in a view showing visible.
    static QSize initialObjectSize(const QSizeF& naturalSize, bool vector, const QRectF& visible);
    // The widget the colour and mask panels open over; null without a host context.
    QWidget* panelHost() const;
    static QString lastStateKey(const QString& groupName);
    static QString fileFilter();

signals:
    // A waiting file came through: its object, already on its layer, or null when the file
    // could not be read or the layer went meanwhile.
    void convertedFileDone(const QString& path, EditorObjectImageItem* item);
    // A given file gave no object: why, in words (empty when nothing says).
    void fileRefused(const QString& path, const QString& why);

public slots:
    void updateState();
    void updateBitmapOptionWidgets();
    void onAngleChanged(qreal angle);
    void onItemDestroyed();
    void onRectChanged();
    void onScaleButtonClicked();
    void onDecorationChanged(int tab);
    void onClipButtonClicked();
    void onSpinBoxValueChanged(int value);
    void onSliderValueChanged(int value);
    void onCheckBoxClicked();
    void onShapeButtonClicked();
    void onShapeFileSelected(QString shapeFile, bool doubleClick);
    void onCompositionModeChanged(int index);
    void onParameterChanged(int type, QVariant value);
    void onUpdateBackground();
    void onUpdateBackgroundBrushLive(const CoBrush& brush);
    void onBackgroundButtonClicked();
    void onUpdateFillBrush();
    void onUpdateFillBrushLive(const CoBrush& brush);
    void onFillBrushButtonClicked();
    void onFilterColorButtonClicked();
    void onFilterColorUse();
    void onMaskButtonClicked();
    void onMaskUse();
    void onPanelFinished(bool accepted);

private:
    // A picture not taken for what a project holds of image objects, told of through fileRefused
    // or, when nothing listens, in a toast over the control's view.
    void sayRefused(EditorObjectControlItem* control, const QString& path, const QString& why);
    struct WaitingFile {
        QString path;
        QPointer<EditorObjectControlItem> control;
        bool vector = false;
        bool ready = false;
        EditorObjectImageVector::Prepared prepared;
        QImage picture;
        QString refusal;
    };
    // The file's object now, or (queued set) the file waits for its conversion or its turn.
    EditorObjectImageItem* addFile(EditorObjectControlItem* control, const QString& path, bool* queued);
    // Adds the waiting files whose turn came, in order.
    void takeWaitingFiles();
    void onBitmapLoaded(const QString& path, const IMG::Image& image);
    void buildDecorationFrame();
    void loadFromItem(EditorObjectImageItem* item);
    void updateScaleButton();
    void redrawBrushButton(CoIconButton* button, const CoBrush& brush);
    EditorObjectImageItem* newImageItem(EditorObjectControlItem* control) const;
    EditorObjectImageItem* place(EditorObjectControlItem* control, EditorObjectImageItem* item);
    QString startFolder() const;
    // The item the controls show: the first live selected image object, else the template.
    EditorObjectImageItem* currentImageItem() const;
    // The selected image objects still in a scene; a deleted one waits detached for undo and
    // takes no more changes.
    QList<EditorObjectImageItem*> liveImages() const;
    void openPanel(EditorPanel* panel, const QVariantMap& stored, const QImage& picture);
    // The property dialog around the frame, hidden while a panel is open.
    QWidget* dialogWindow() const;
    void storeFolder(const QString& filePath);

    QString m_groupName;
    void* m_hostContext = nullptr;
    bool m_multi = false;
    ObjectItemGuards m_items;
    QList<std::shared_ptr<WaitingFile>> m_waiting;
    IMG::Loader* m_loader = nullptr;
    QVariantMap m_lastState;
    std::unique_ptr<EditorObjectImageItem> m_template;
    QPointer<EditorObjectImageItem> m_current;
    bool m_updating = false;
    // Set once the frame showed an object: a frame that never did keeps the stored style.
    bool m_showedObject = false;
    QCheckBox* m_keepAspectBox = nullptr;
    CoIconButton* m_scaleButton = nullptr;
    QCheckBox* m_antiAliasBox = nullptr;
    QCheckBox* m_backgroundBox = nullptr;
    CoIconButton* m_backgroundButton = nullptr;
    QCheckBox* m_fillBox = nullptr;
    CoIconButton* m_fillButton = nullptr;
    // Redraws the fill buttons once a user's fill tile they wait for comes.
    QMetaObject::Connection m_tileRedraw;
    CoSlider* m_angleSlider = nullptr;
    QSpinBox* m_angleBox = nullptr;
    CoSlider* m_opacitySlider = nullptr;
    QSpinBox* m_opacityBox = nullptr;
    CompositionModeComboBox* m_blendBox = nullptr;
    QFrame* m_decorationFrame = nullptr;
    CoTabWidget* m_decorationTabs = nullptr;
    QWidget* m_basicPage = nullptr;
    QWidget* m_shapesPage = nullptr;
    QButtonGroup* m_clipGroup = nullptr;
    CoSlider* m_roundSlider = nullptr;
    QSpinBox* m_roundBox = nullptr;
    QButtonGroup* m_stretchGroup = nullptr;
    QList<CoIconButton*> m_shapeButtons;
    CoSlider* m_marginSlider = nullptr;
    QSpinBox* m_marginBox = nullptr;
    EditorObjectParamFrame* m_paramFrame = nullptr;
    EditorShapeListWidget* m_shapeList = nullptr;
    EditorObjectStickerListPopup* m_stickerPopup = nullptr;
    QEventLoop* m_stickerLoop = nullptr;
    QCheckBox* m_filterColorBox = nullptr;
    CoIconButton* m_filterColorButton = nullptr;
    QCheckBox* m_maskBox = nullptr;
    CoIconButton* m_maskButton = nullptr;
};
