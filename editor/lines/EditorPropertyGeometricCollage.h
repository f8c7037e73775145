/*
 * Declares a filter page that keeps its state in a set of controls plus a seed, and exchanges it
 * with the rest of the editor as an ActionProperty. A source image and such a property go in
 * through startProcessing(), a finished image comes back through processFinished(), and m_result
 * is what the page shows as its preview.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class CoColorButton;
class CoIconButton;
class CoSliderBox;
class EditorPointSelectFrame;
class FilterGeometricCollageWorker;
class QAbstractButton;
class QButtonGroup;

// The geometric collage page: twenty lettered designs laid over the photo around a picked
// centre, with angle, scale, stroke thickness and colour, and a refresh for a new arrangement
// of the photo patches.
class EditorPropertyGeometricCollage : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyGeometricCollage(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyGeometricCollage() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    void resetControls();

    int seed() const { return m_seed; }
    QImage resultImage() const { return m_result; }
    // The accessors hand out the page's own pointers, so changing a control through one changes
    // the page itself.
    QButtonGroup* typeGroup() const { return m_types; }
    CoIconButton* refreshButton() const { return m_refresh; }
    CoSliderBox* angleBox() const { return m_angle; }
    CoSliderBox* scaleBox() const { return m_scale; }
    CoSliderBox* thicknessBox() const { return m_thickness; }
    CoColorButton* colorButton() const { return m_color; }
    EditorPointSelectFrame* pointFrame() const { return m_point; }

public slots:
    void onValueChanged();
    void onButtonClicked();
    void onButtonGroupClicked(QAbstractButton* button);

private:
    void updateControls();

    FilterGeometricCollageWorker* m_worker = nullptr;
    // The seed belongs to no control; seed() gives read access to it.
    int m_seed = 0;
    QButtonGroup* m_types = nullptr;
    CoIconButton* m_refresh = nullptr;
    CoSliderBox* m_angle = nullptr;
    CoSliderBox* m_scale = nullptr;
    CoSliderBox* m_thickness = nullptr;
    CoColorButton* m_color = nullptr;
    EditorPointSelectFrame* m_point = nullptr;
    // Null until an image is assigned. previewResultImage() and resultImage() both return it by
    // value, which shares the pixels until one side writes.
    QImage m_result;
};
