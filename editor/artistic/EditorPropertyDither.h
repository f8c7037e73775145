#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class FilterDitherWorker;

// The "Dither" page: no options of its own, it always asks for the Sierra Lite error diffusion
// of the full-size photo.
class EditorPropertyDither : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyDither(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyDither() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }

public slots:
    void onButtonClicked();

private:
    FilterDitherWorker* m_worker;
    QImage m_result;
};
