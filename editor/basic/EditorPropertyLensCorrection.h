/*
 * Declares the page that joins the correction's controls, a grid overlay and a filter worker.
 * Values pass from the controls through buildActionProperty to the worker in startProcessing, and
 * the picture returns through processFinished into m_result; loadActionProperty fills the controls
 * again. The widgets are created under the page's content frame, while the worker is deleted by
 * the page itself.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>
#include <QPointer>

class BackgroundBrushButton;
class CoSliderBox;
class EditorLensCorrectionItem;
class FilterLensCorrectionWorker;
class QCheckBox;
class QComboBox;

// The "Lens Correction" page: barrel/pincushion distortion, vertical and horizontal keystone
// and a small rotation, with a crop mode and the fill of what the correction uncovers. A grid
// over the photo helps to line up edges that should be straight.
class EditorPropertyLensCorrection : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLensCorrection(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLensCorrection() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    CoSliderBox* distortionBox() const { return m_distortion; }
    CoSliderBox* horizontalBox() const { return m_horizontal; }
    CoSliderBox* verticalBox() const { return m_vertical; }
    CoSliderBox* rotationBox() const { return m_rotation; }
    QCheckBox* showGridBox() const { return m_showGrid; }
    QComboBox* cropModeBox() const { return m_cropMode; }
    BackgroundBrushButton* brushButton() const { return m_brush; }
    // Null when the page was made without a parent or the scene has deleted the item. Defined in
    // the source file because QPointer needs the full type to convert.
    EditorLensCorrectionItem* gridItem() const;
    FilterLensCorrectionWorker* worker() const { return m_worker; }

public slots:
    void compareImage(bool on) override;

private slots:
    void onValueChanged();
    void onGridChanged();
    void onButtonClicked();

private:
    void updateApplyButton();
    void processNow();

    CoSliderBox* m_distortion = nullptr;
    CoSliderBox* m_horizontal = nullptr;
    CoSliderBox* m_vertical = nullptr;
    CoSliderBox* m_rotation = nullptr;
    QCheckBox* m_showGrid = nullptr;
    QComboBox* m_cropMode = nullptr;
    BackgroundBrushButton* m_brush = nullptr;
    // Last successful preview; emptied when the page closes.
    QImage m_result;
    // Turns null by itself when the scene deletes the item, so the destructor does not delete it
    // twice.
    QPointer<EditorLensCorrectionItem> m_grid;
    FilterLensCorrectionWorker* m_worker = nullptr;
};
