#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class FilterWorker;
class QVBoxLayout;

// A page of a filter that works from a haze map of the photo: its worker keeps the map between
// runs until the page closes, previews run on a screen-sized copy, and the map's "tolerance"
// (and, in testing mode, its "cutoff") are sliders of the page.
class EditorHazeMapPage : public EditorPropertyWidget {
    Q_OBJECT
public:
    // The page owns worker.
    EditorHazeMapPage(EditorArea* area, QWidget* parent, FilterWorker* worker);
    ~EditorHazeMapPage() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;

    QImage resultImage() const { return m_result; }
    CoSliderBox* toleranceBox() const { return m_tolerance; }
    CoSliderBox* cutoffBox() const { return m_cutoff; }

public slots:
    void onButtonClicked();

protected:
    static CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label, double low, double high,
                               double value);
    // The tolerance slider and, in testing mode, the cutoff slider.
    void addMapBoxes(QVBoxLayout* layout, QWidget* parent);
    // Compare, cancel and apply, the histogram and the mask.
    void addPageButtons();
    // "tolerance" and, with its slider, "cutoff".
    void addMapValues(ActionProperty* property) const;

    FilterWorker* m_worker;
    CoSliderBox* m_tolerance = nullptr;
    CoSliderBox* m_cutoff = nullptr;
    QImage m_result;
};
