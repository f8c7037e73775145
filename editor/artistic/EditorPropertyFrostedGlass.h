/*
 * Declares a page with one slider, one worker and one kept image. A run reads the slider through
 * buildActionProperty() and leaves its image in m_result.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class FilterGlassWorker;
// The "FrostedGlass" page: one strength slider; every committed value runs the worker on the
// full-size photo.
class EditorPropertyFrostedGlass : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyFrostedGlass(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyFrostedGlass() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoSliderBox* radiusBox() const { return m_radius; }
public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    // Owned by the page and deleted in its destructor, once stopRuns() has returned.
    FilterGlassWorker* m_worker;
    CoSliderBox* m_radius = nullptr;
    // Null until a run finishes and again after deactivate(), so callers of resultImage() must
    // expect an empty image.
    QImage m_result;
};
