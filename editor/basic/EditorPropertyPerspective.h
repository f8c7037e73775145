#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class BackgroundBrushButton;
class CoSliderBox;
class FilterPerspectiveWorker;

// The "Perspective" page: vertical and horizontal tilt of the photo and the fill of the canvas
// the tilt uncovers, shared with the other pages that uncover canvas through
// "Editor/Filter.TransformBack".
class EditorPropertyPerspective : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyPerspective(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyPerspective() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    CoSliderBox* verticalBox() const { return m_vertical; }
    CoSliderBox* horizontalBox() const { return m_horizontal; }
    BackgroundBrushButton* brushButton() const { return m_brush; }
    FilterPerspectiveWorker* worker() const { return m_worker; }

private slots:
    void onValueChanged();
    void onButtonClicked();

private:
    void updateApplyButton();

    QImage m_resultImage;
    CoSliderBox* m_vertical = nullptr;
    CoSliderBox* m_horizontal = nullptr;
    BackgroundBrushButton* m_brush = nullptr;
    FilterPerspectiveWorker* m_worker = nullptr;
};
