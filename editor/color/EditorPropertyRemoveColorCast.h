#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class CoSlider;
class CoSliderBox;
class FilterSimpleWorker;

// The "Remove Color Cast" page: the user names the hue of the cast, and every pixel is pushed
// a little towards the opposite hue at its own saturation ("Colorize" kernel, at most a third).
class EditorPropertyRemoveColorCast : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyRemoveColorCast(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyRemoveColorCast() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoSlider* hueSlider() const { return m_hue; }
    CoSliderBox* amountBox() const { return m_amount; }

public slots:
    void onParameterChanged();
    void onButtonClicked();

private:
    FilterSimpleWorker* m_worker;
    CoSlider* m_hue = nullptr;
    CoSliderBox* m_amount = nullptr;
    QImage m_result;
};
