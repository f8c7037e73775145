#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class FilterMosaicWorker;
class QButtonGroup;

// The "Mosaic" page: a choice of four tile types and the tile size "amount"; every committed
// change runs the worker on the full-size photo.
class EditorPropertyMosaic : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyMosaic(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyMosaic() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoSliderBox* amountBox() const { return m_amount; }
    QButtonGroup* typeGroup() const { return m_types; }

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    FilterMosaicWorker* m_worker;
    QButtonGroup* m_types = nullptr;
    CoSliderBox* m_amount = nullptr;
    QImage m_result;
};
