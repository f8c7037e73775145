#pragma once

#include "common/pickers/CoBrush.h"
#include "editor/shell/pages/EditorCropRubberBand.h"
#include "editor/pagebase/EditorPropertyWidget.h"

#include <QList>
#include <QListView>
#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

class CoBrushButton;
class CoIconButton;
class CropRatioDialog;
class FilterCropWorker;
class FilterTrimWorker;
class QButtonGroup;
class QCheckBox;
class QStandardItemModel;

// The ratio list of the crop page: a plain list whose height the page sets so that it never
// scrolls.
class EditorPropertyCrop_ListView : public QListView {
    Q_OBJECT
public:
    explicit EditorPropertyCrop_ListView(QWidget* parent = nullptr);
    QSize sizeHint() const override;
};

// The crop page. Its crop frame over the photo takes the view's zoom, visible area and cursor
// through it. Besides cropping the photo it saves or copies the cropped part and trims
// transparent borders.
class EditorPropertyCrop : public EditorPropertyWidget {
    Q_OBJECT
public:
    // The item data role of a ratio row's QSize.
    static const int RatioRole = Qt::UserRole + 1;

    explicit EditorPropertyCrop(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyCrop() override;

    void activate() override;
    void deactivate() override;
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    void onViewZoomChanged(double zoom) override;
    void onSceneKeyEvent(QKeyEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

    // True when the current shape can be applied: a convex quadrilateral or a non-empty rectangle.
    bool isCropUsable() const;

    EditorCropRubberBand* rubberBand() const { return m_band; }
    QCheckBox* perspectiveBox() const { return m_perspectiveBox; }
    QCheckBox* circularBox() const { return m_circularBox; }
    QWidget* optionPanel() const { return m_optionPanel; }
    QWidget* brushRow() const { return m_brushRow; }
    CoBrushButton* brushButton() const { return m_brushButton; }
    QStandardItemModel* ratioModel() const { return m_model; }
    EditorPropertyCrop_ListView* ratioList() const { return m_list; }
    QButtonGroup* gridGroup() const { return m_gridGroup; }
    CoIconButton* saveButton() const { return m_saveButton; }
    CoIconButton* copyButton() const { return m_copyButton; }
    CoIconButton* trimButton() const { return m_trimButton; }
    CropRatioDialog* ratioDialog() const { return m_ratioDialog; }

public slots:
    void onRubberBandChanged();
    void onCheckBoxClicked(bool checked);
    void onBrushChanged(CoBrush brush);
    void onButtonClicked();
    void onButtonGroupClicked(int id);
    void onListItemClicked(const QModelIndex& index);

private:
    void fillRatioList();
    void rememberCrop();
    void restoreCrop();
    void updateButtons();
    void moveObjects(const QPoint& offset);
    void processOnSource(const ActionProperty& property);

    FilterCropWorker* m_cropWorker = nullptr;
    FilterTrimWorker* m_trimWorker = nullptr;
    // The scene may go first and take the band with it.
    QPointer<EditorCropRubberBand> m_band;
    QCheckBox* m_perspectiveBox = nullptr;
    QWidget* m_optionPanel = nullptr;
    QCheckBox* m_circularBox = nullptr;
    QWidget* m_brushRow = nullptr;
    CoBrushButton* m_brushButton = nullptr;
    QStandardItemModel* m_model = nullptr;
    EditorPropertyCrop_ListView* m_list = nullptr;
    QButtonGroup* m_gridGroup = nullptr;
    CoIconButton* m_saveButton = nullptr;
    CoIconButton* m_copyButton = nullptr;
    CoIconButton* m_trimButton = nullptr;
    CropRatioDialog* m_ratioDialog = nullptr;
    bool m_attached = false;

    bool m_remembered = false;
    int m_rememberedMode = 0;
    int m_rememberedRow = 0;
    QRect m_rememberedRect;
    QSize m_rememberedRatio;
    QList<QPoint> m_rememberedPoints;
};
