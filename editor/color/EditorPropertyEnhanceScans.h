#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class CoSliderBox;
class FilterEnhanceScansWorker;
class QButtonGroup;
class QCheckBox;

// The "EnhanceScans" page: one of four clean-ups of a photographed or scanned document and the
// few values that type uses. Previews run on the full-size photo, so the worker's cached paper
// estimate serves the final run as well.
class EditorPropertyEnhanceScans : public EditorPropertyWidget {
    Q_OBJECT
public:
    enum Type { ColorDocument = 0, BWDocument = 1, Text = 2, RemoveShadows = 5 };

    explicit EditorPropertyEnhanceScans(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyEnhanceScans() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result.copy(); }
    FilterEnhanceScansWorker* worker() const { return m_worker; }
    QButtonGroup* typeGroup() const { return m_type; }
    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* strengthBox() const { return m_strength; }
    CoSliderBox* shadowBox() const { return m_shadow; }
    CoSliderBox* blockSizeBox() const { return m_blockSize; }
    QCheckBox* preserveBox() const { return m_preserve; }

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    void updateVisibility();

    FilterEnhanceScansWorker* m_worker;
    QButtonGroup* m_type = nullptr;
    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_strength = nullptr;
    CoSliderBox* m_shadow = nullptr;
    CoSliderBox* m_blockSize = nullptr;
    QCheckBox* m_preserve = nullptr;
    QImage m_result;
};
