/*
 * Declares a page that owns its filter worker and its last finished picture, and lends out its
 * controls through plain accessors. Runs go out through startProcessing() and come back through
 * processFinished().
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class FilterDespeckleWorker;
class QCheckBox;
class WidgetStateHolder;

// The "Despeckle" page: the window radius, with the black and white levels and the adaptive
// window in testing mode. A cancelled run puts the controls back to the last finished one.
class EditorPropertyDespeckle : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyDespeckle(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyDespeckle() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    void refreshPreview() override;
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    FilterDespeckleWorker* worker() const { return m_worker; }
    CoSliderBox* radiusBox() const { return m_radius; }
    CoSliderBox* blackBox() const { return m_black; }
    CoSliderBox* whiteBox() const { return m_white; }
    QCheckBox* adaptiveBox() const { return m_adaptive; }
    WidgetStateHolder* stateHolder() const { return m_holder; }

public slots:
    void onParameterChanged();
    void onButtonClicked();

private:
    // Created in the constructor and deleted in the destructor once the runs have stopped;
    // worker() hands out the pointer without ownership.
    FilterDespeckleWorker* m_worker;
    // Captured after a run that gave a picture and restored after a cancelled one.
    WidgetStateHolder* m_holder;
    CoSliderBox* m_radius = nullptr;
    CoSliderBox* m_black = nullptr;
    CoSliderBox* m_white = nullptr;
    QCheckBox* m_adaptive = nullptr;
    // Null before the first finished run and again after deactivate(); a failed or cancelled run
    // does not change it.
    QImage m_result;
};
