/*
 * Declares a page with two sliders, one worker and the image of the last kept run. The page
 * deletes the worker itself, after its runs have stopped.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class FilterEmbossingWorker;

// The "Emboss" page: the relief's strength and the brightness of its mid grey, run on the
// full-size photo.
class EditorPropertyEmbossing : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyEmbossing(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyEmbossing() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage; }
    // Reads both sliders at the time of the call and ignores the argument.
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* brightBox() const { return m_bright; }
    FilterEmbossingWorker* worker() const { return m_worker; }

private slots:
    // Also called at the end of a load, when the sliders' own signals were blocked.
    void onValueChanged();
    void onButtonClicked();

private:
    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_bright = nullptr;
    // Null before the first kept result and after deactivate(); closeOrApply() receives it as it
    // is then.
    QImage m_resultImage;
    FilterEmbossingWorker* m_worker = nullptr;
};
