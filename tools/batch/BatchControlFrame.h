#pragma once

#include "editor/core/ActionProperty.h"
#include "tools/batch/BatchFilterStep.h"

#include <QFrame>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>

class BatchControlFilmListFrame;
class BatchControlGroupFrame;
class BatchControlObjectListFrame;
class BatchCurvePanel;
class BatchWidget;
class CoIconButton;
class CoSliderBox;
class EditorDecorationPanel;
class EditorFilmPanel;
class EditorImageItem;
class EditorObjectControlItem;
class EditorObjectImagePropFrame;
class EditorObjectItem;
class EditorObjectPropertyDialog;
class FilterBatchParameter;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTimer;

// One filter of the colour or filter section: where it shows, which pipeline group runs it, its
// sort key there, and the parameter objects with the controls built for them.
struct BatchFilterEntry {
    int category = 0;
    int groupId = 0;
    int order = 0;
    QString name;
    QList<FilterBatchParameter*> parameters;
    QList<QWidget*> widgets;
};

// The settings column of the batch page and the single source of the pipeline's settings: crop
// margins, the resize rule, the colour and filter groups generated from the filters' batch
// parameters, a curve, film and light layers, a decoration and objects. Each change is reported
// by the signal naming the stage the preview is recomputed from.
class BatchControlFrame : public QFrame {
    Q_OBJECT
public:
    explicit BatchControlFrame(BatchWidget* page, QWidget* parent = nullptr);
    ~BatchControlFrame() override;

    QRect cropRect(const QRect& source) const;
    QSize resizeTarget(const QSize& sourceSize, QVariantMap& parameters) const;
    QList<QVariantMap> curveList() const;
    QList<ActionProperty> filmActions() const;
    QList<ActionProperty> lightActions() const;

    void addFilter(int category, int groupId, int order, const QString& name,
                   const QList<FilterBatchParameter*>& parameters);
    QList<FilterBatchParameter*> buildParameterControls(int category, int groupId, const QString& name,
                                                        const QList<FilterBatchParameter*>& parameters,
                                                        QGridLayout* grid, QList<QWidget*>& widgets);
    void finishFilters();
    QList<BatchFilterStep> filterList(int groupId) const;
    void updateFilterMark(int category);
    void updateCropMark();
    void updateFilmMark();
    void updateLightMark();
    void updateObjectMark();

    bool isModified() const;
    void clearModified();

    // The batch settings file (".dmxbat"): the panel as a version-2 map, and a map of any
    // version applied to the panel without change signals.
    QVariantMap writeBatchSettings() const;
    void readBatchSettings(const QVariantMap& map);

    // For the page, the settings file and tests.
    BatchControlGroupFrame* cropGroup() const { return m_cropGroup; }
    BatchControlGroupFrame* resizeGroup() const { return m_resizeGroup; }
    BatchControlGroupFrame* colorGroup() const { return m_colorGroup; }
    BatchControlGroupFrame* filterGroup() const { return m_filterGroup; }
    BatchControlGroupFrame* filmGroup() const { return m_filmGroup; }
    BatchControlGroupFrame* lightGroup() const { return m_lightGroup; }
    BatchControlGroupFrame* insertGroup() const { return m_insertGroup; }
    BatchControlFilmListFrame* filmList() const { return m_filmList; }
    BatchControlFilmListFrame* lightList() const { return m_lightList; }
    BatchControlObjectListFrame* objectList() const { return m_objectList; }
    QSpinBox* marginBox(int side) const { return m_margins[side]; }
    CoIconButton* cropSwitch() const { return m_cropSwitch; }
    QRadioButton* sizeRadio(int mode) const { return m_sizeRadios[mode]; }
    QComboBox* lengthCombo(int mode) const { return m_lengthCombos[mode]; }
    QComboBox* sizeWidthCombo() const { return m_sizeWidthCombo; }
    QComboBox* sizeHeightCombo() const { return m_sizeHeightCombo; }
    QCheckBox* noEnlargementCheckBox() const { return m_noEnlargement; }
    QCheckBox* stretchCheckBox() const { return m_stretch; }
    QComboBox* resampleCombo() const { return m_resample; }
    CoIconButton* filterSwitch(int category) const { return m_groupSwitches[category]; }
    CoIconButton* filterResetButton(int category) const { return m_resetButtons[category]; }
    QCheckBox* curveCheckBox() const { return m_curveCheckBox; }
    CoIconButton* curveTitleButton() const { return m_curveTitle; }
    BatchCurvePanel* curvePanel() const;
    QCheckBox* decorationCheckBox() const { return m_decorationCheckBox; }
    const QList<BatchFilterEntry>& filterEntries() const { return m_entries; }
    QWidget* filterWidget(const QString& filter, const QString& key) const;
    QCheckBox* skinTonesCheckBox() const { return m_skinTones; }
    QTimer* delayTimer() const { return m_timer; }
    QVariantMap curveParameters() const { return m_curveParameters; }
    void setCurveParameters(const QVariantMap& parameters);

signals:
    void geometryChanged();
    void filterChanged(int group);
    void filterRefreshed();
    void curveChanged();
    void filmChanged();
    void lightChanged();
    void contextMenuRequested(QPoint globalPos);

public slots:
    void processVisibilityChange(bool visible);
    void hidePanel();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private slots:
    void onCropChanged();
    void onCropOnOffChanged(bool checked);
    void onSizeChanged();
    void onSizeComboBoxTextChanged(QString text);
    void onTimeout();
    void onFilterResetClicked();
    void onFilterOnOffChanged(bool checked);
    void onFilterCheckBoxChanged();
    void onFilterComboBoxChanged();
    void onFilterSliderBoxChanged();
    void onFilterManualCheckBoxToggled();
    void onFilmAddOrEditRequested(int index);
    void onLightAddOrEditRequested(int index);
    void onCurveCheckBoxClicked(bool checked);
    void onCurveButtonClicked();
    void onDecorationCheckBoxClicked(bool checked);
    void onDecorationButtonClicked();
    void onPanelFinished(bool accepted);
    void onObjectChanged();
    void onObjectAddRequested(CoIconButton* button, int index);
    void onObjectAddButtonClicked();
    void onObjectSelectionChanged(QList<EditorObjectItem*> itemList);
    void emitFilmChanged();
    void emitLightChanged();

private:
    void buildCropSection(QLayout* column);
    void buildResizeSection(QLayout* column);
    QFrame* buildFilterSection(int category, const QString& title, QLayout* column);
    QComboBox* makeLengthCombo(const QStringList& items, int maximum, const QString& text);
    void setResizeMark();
    void restartDelay();
    void refreshWidgetsFromParameters(int category);
    void updateDecorationButtons();
    void openDecorationPanel();
    // Opens the film or light panel (by kind) on one slot of its list.
    void editFilmLayer(int kind, int index);
    void openCurvePanel(bool fromCheckBox);
    void showObjectPropertyDialog();
    // The new object goes into the slot at index of the object list.
    void fillObjectSlot(int index, EditorObjectItem* object);
    EditorObjectPropertyDialog* objectPropertyDialog();
    EditorObjectControlItem* objectController() const;
    EditorImageItem* pageImageItem() const;
    QWidget* panelHost() const;
    int readLength(const QComboBox* combo, int maximum) const;
    QString axisName() const;

    BatchWidget* m_page = nullptr;
    BatchControlGroupFrame* m_cropGroup = nullptr;
    BatchControlGroupFrame* m_resizeGroup = nullptr;
    BatchControlGroupFrame* m_colorGroup = nullptr;
    BatchControlGroupFrame* m_filterGroup = nullptr;
    QFrame* m_contentFrames[2] = {nullptr, nullptr};
    QGridLayout* m_grids[2] = {nullptr, nullptr};
    BatchControlGroupFrame* m_filmGroup = nullptr;
    BatchControlGroupFrame* m_lightGroup = nullptr;
    BatchControlGroupFrame* m_insertGroup = nullptr;
    BatchControlFilmListFrame* m_filmList = nullptr;
    BatchControlFilmListFrame* m_lightList = nullptr;
    BatchControlObjectListFrame* m_objectList = nullptr;
    QSpinBox* m_margins[4] = {nullptr, nullptr, nullptr, nullptr};
    CoIconButton* m_marginIcons[4] = {nullptr, nullptr, nullptr, nullptr};
    CoIconButton* m_cropSwitch = nullptr;
    QButtonGroup* m_sizeGroup = nullptr;
    // 0 original, 1 width, 2 height, 3 ratio, 4 long axis, 5 short axis, 6 width by height.
    QRadioButton* m_sizeRadios[7] = {};
    QComboBox* m_lengthCombos[6] = {};
    QComboBox* m_sizeWidthCombo = nullptr;
    QComboBox* m_sizeHeightCombo = nullptr;
    QLabel* m_sizeXLabel = nullptr;
    QCheckBox* m_noEnlargement = nullptr;
    QCheckBox* m_stretch = nullptr;
    QLabel* m_resampleLabel = nullptr;
    QComboBox* m_resample = nullptr;
    CoIconButton* m_resetButtons[2] = {nullptr, nullptr};
    CoIconButton* m_groupSwitches[2] = {nullptr, nullptr};
    QCheckBox* m_skinTones = nullptr;
    QCheckBox* m_manualHdr = nullptr;
    QList<QWidget*> m_hdrDependents;
    QCheckBox* m_manualMagic = nullptr;
    QList<QWidget*> m_magicDependents;
    CoSliderBox* m_magicDark = nullptr;
    CoSliderBox* m_magicBright = nullptr;
    int m_magicOffset = 0;
    QCheckBox* m_curveCheckBox = nullptr;
    CoIconButton* m_curveTitle = nullptr;
    CoIconButton* m_curveClose = nullptr;
    QCheckBox* m_decorationCheckBox = nullptr;
    CoIconButton* m_decorationTitle = nullptr;
    CoIconButton* m_decorationClose = nullptr;
    QPointer<EditorFilmPanel> m_filmPanel;
    EditorImageItem* m_filmPreview = nullptr;
    QPointer<EditorFilmPanel> m_lightPanel;
    EditorImageItem* m_lightPreview = nullptr;
    EditorImageItem* m_curvePreview = nullptr;
    QPointer<EditorDecorationPanel> m_decorationPanel;
    QPointer<BatchCurvePanel> m_curvePanel;
    QPointer<EditorObjectPropertyDialog> m_objectDialog;
    // Slots (and whether from the clipboard) waiting for a converting metafile, in order.
    QList<QPair<int, bool>> m_waitingImageSlots;
    QPointer<EditorObjectImagePropFrame> m_hookedImageFrame;
    QVariantMap m_curveParameters;
    QVariant m_decorationState;
    bool m_loading = false;
    QTimer* m_timer = nullptr;
    bool m_modified = false;
    QList<BatchFilterEntry> m_entries;
};

// The version-2 form of a batch settings map of any version.
QVariant upgradeBatchSettings(const QVariantMap& map);
// Whether a decoded "dmxbat.json" has the shape of batch settings: each group it holds is of
// its group's type (a map or a list, by version), so a foreign file is refused whole.
bool isBatchSettingsMap(const QVariantMap& map);
