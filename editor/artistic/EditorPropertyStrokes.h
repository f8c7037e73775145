/*
 * Declares a page whose type choice and three sliders are packed into an ActionProperty, run
 * through a worker and answered with an image. buildActionProperty() and loadActionProperty() form
 * a pair, so a change to the keys or the amount's scale in one has to be made in the other as
 * well.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class FilterStrokesWorker;
class QButtonGroup;

// The "Brush Strokes" page: a stroke type and the amount, angle and thickness sliders; every
// committed change runs the worker on the full-size photo.
class EditorPropertyStrokes : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyStrokes(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyStrokes() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    QButtonGroup* typeGroup() const { return m_types; }
    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* angleBox() const { return m_angle; }
    CoSliderBox* thicknessBox() const { return m_thickness; }

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    // Depends on the checked type, so it must run after each change of it, by click or by load.
    void updateVisibility();

    // Owned by the page, which deletes it after its runs have stopped.
    FilterStrokesWorker* m_worker;
    QButtonGroup* m_types = nullptr;
    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_angle = nullptr;
    CoSliderBox* m_thickness = nullptr;
    QImage m_result;
};
