#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class EditorPointSelectFrame;
class FilterWorker;

// A filter page whose controls sit above a small view of the photo where the user drags the
// effect's centre ("pointparameters"); the page owns its worker and keeps the last preview.
class EditorPointFilterPage : public EditorPropertyWidget {
    Q_OBJECT
public:
    ~EditorPointFilterPage() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage; }
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    EditorPointSelectFrame* pointFrame() const { return m_pointFrame; }

public slots:
    void onValueChanged();

protected:
    // The page of the action `name`, run by worker (the page takes it); previews run on a
    // screen-sized copy when scaledPreview.
    EditorPointFilterPage(EditorArea* area, QWidget* parent, const QString& name, FilterWorker* worker,
                          bool scaledPreview);

    FilterWorker* filterWorker() const { return m_worker; }
    // Below the page's own controls: the point frame, then compare (in compareMode), cancel and
    // apply; called once the page's controls are laid out.
    void addPointFrameAndButtons(int compareMode);
    // The controls at their defaults, then, for a stored action, its values.
    virtual void resetControls() = 0;
    virtual void readControls(const ActionProperty& stored) = 0;

private slots:
    void onButtonClicked();

private:
    FilterWorker* m_worker = nullptr;
    EditorPointSelectFrame* m_pointFrame = nullptr;
    QImage m_resultImage;
    bool m_scaledPreview = true;
};
