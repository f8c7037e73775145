#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class EditorPointSelectFrame;
class FilterFisheyeWorker;

// The "Fisheye" page: bulges the photo out (or pinches it in, below 0) about a centre the user
// drags on a small view of it; previews run on a screen-sized copy. Amount 0 changes nothing,
// so there is nothing to apply.
class EditorPropertyFisheye : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyFisheye(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyFisheye() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    CoSliderBox* amountBox() const { return m_amount; }
    EditorPointSelectFrame* pointFrame() const { return m_pointFrame; }
    FilterFisheyeWorker* worker() const { return m_worker; }

private slots:
    void onValueChanged();
    void onButtonClicked();

private:
    CoSliderBox* m_amount = nullptr;
    EditorPointSelectFrame* m_pointFrame = nullptr;
    QImage m_resultImage;
    FilterFisheyeWorker* m_worker = nullptr;
};
