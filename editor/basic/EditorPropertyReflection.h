#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class BackgroundBrushButton;
class CoSliderBox;
class FilterReflectionWorker;

// The "Reflection" page: how tall the mirrored copy under the photo is, how faint it starts,
// a perspective tilt and the fill behind it. The fill is shared with the other pages that
// uncover canvas through "Editor/Filter.TransformBack".
class EditorPropertyReflection : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyReflection(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyReflection() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    CoSliderBox* sizeBox() const { return m_size; }
    CoSliderBox* levelBox() const { return m_level; }
    CoSliderBox* perspectiveBox() const { return m_perspective; }
    BackgroundBrushButton* brushButton() const { return m_brush; }
    FilterReflectionWorker* worker() const { return m_worker; }

private slots:
    void onValueChanged();
    void onButtonClicked();

private:
    QImage m_resultImage;
    CoSliderBox* m_size = nullptr;
    CoSliderBox* m_level = nullptr;
    CoSliderBox* m_perspective = nullptr;
    BackgroundBrushButton* m_brush = nullptr;
    FilterReflectionWorker* m_worker = nullptr;
};
