#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QModelIndex>
#include <QString>
#include <QVector>

class BlendModeComboBox;
class CoIconButton;
class CoSliderBox;
class FilterOverlayTestWorker;
class QCheckBox;
class QListView;
class QMimeData;
class QStandardItemModel;

// One picture of the overlay stack.
struct OverlayLayer {
    QString name;
    QString path;
    int opacity = 100;
    // Off: the picture is first cut to the photo's aspect ratio.
    bool stretch = true;
    int blend = 0;
};

// The file name's text after its last dot, in lower case; empty when there is none.
QString lowerCaseSuffix(const QString& path);

// The "Overlaytest" page: pictures dropped on the page become layers over the photo, each with
// its opacity, blend mode and fitting; the list can be reordered and pruned.
class EditorPropertyOverlayTest : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyOverlayTest(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyOverlayTest() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    // Whether a drag brings a picture the stack takes (judged by its first URL).
    static bool acceptsOverlayDrag(const QMimeData* data);

    QImage resultImage() const { return m_result; }
    const QVector<OverlayLayer>& layers() const { return m_layers; }
    QListView* listView() const { return m_list; }
    QStandardItemModel* listModel() const { return m_model; }
    CoIconButton* upButton() const { return m_up; }
    CoIconButton* downButton() const { return m_down; }
    CoIconButton* deleteButton() const { return m_delete; }
    BlendModeComboBox* blendCombo() const { return m_blend; }
    CoSliderBox* opacityBox() const { return m_opacity; }
    QCheckBox* stretchBox() const { return m_stretch; }
    QCheckBox* reverseBox() const { return m_reverse; }
    FilterOverlayTestWorker* worker() const { return m_worker; }

public slots:
    void onValueChanged();
    void onButtonClicked();
    void onListItemClicked(const QModelIndex& index);
    void onListButton();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int currentRow() const;
    void disableLayerControls();
    void refreshLayerControls();
    void startPreview();

    FilterOverlayTestWorker* m_worker;
    QListView* m_list = nullptr;
    QStandardItemModel* m_model = nullptr;
    CoIconButton* m_up = nullptr;
    CoIconButton* m_down = nullptr;
    CoIconButton* m_delete = nullptr;
    BlendModeComboBox* m_blend = nullptr;
    CoSliderBox* m_opacity = nullptr;
    QCheckBox* m_stretch = nullptr;
    QCheckBox* m_reverse = nullptr;
    QVector<OverlayLayer> m_layers;
    QImage m_result;
};
