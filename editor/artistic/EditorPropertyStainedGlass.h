/*
 * Declares an editor page that packs four controls into an ActionProperty and has a worker turn
 * the source image into the result. The finished image is kept in m_result, which both the preview
 * and other callers read. Control changes and button clicks come in through a slot of their own
 * each.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class FilterGlassWorker;
class QCheckBox;
class QComboBox;
// The "StainedGlass" page: cell size, cell shape, jittered seeds and lead lines; every change
// runs the worker on the full-size photo.
class EditorPropertyStainedGlass : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyStainedGlass(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyStainedGlass() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoSliderBox* radiusBox() const { return m_radius; }
    QComboBox* numberBox() const { return m_number; }
    QCheckBox* randomBox() const { return m_random; }
    QCheckBox* borderBox() const { return m_border; }

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    // No initialiser here, unlike the controls below, so the constructor has to set it.
    FilterGlassWorker* m_worker;
    CoSliderBox* m_radius = nullptr;
    QComboBox* m_number = nullptr;
    QCheckBox* m_random = nullptr;
    QCheckBox* m_border = nullptr;
    // QImage shares its pixels, so returning it by value from the getters copies no image data.
    QImage m_result;
};
