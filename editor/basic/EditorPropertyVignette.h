#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>
#include <QList>

class CoSliderBox;
class FilterVignetteWorker;
class QAction;
class QButtonGroup;

// The "Vignette" page: amount and size of the outer band and how it is blended (black,
// white, dodge, burn). At amount 0 the photo shows as it is and nothing runs.
class EditorPropertyVignette : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyVignette(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyVignette() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override {}
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* sizeBox() const { return m_size; }
    QButtonGroup* blendGroup() const { return m_blendGroup; }
    int blendType() const { return m_blendType; }
    FilterVignetteWorker* worker() const { return m_worker; }

    // The worker's levels as checkable actions owned by parent, checked where amount and size match.
    QList<QAction*> presetMenuActions(QObject* parent);
    void choosePreset(const QAction* action);

private slots:
    void onParameterChanged();
    void onButtonClicked();
    void onBlendTypeButtonClicked(int id);

private:
    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_size = nullptr;
    QButtonGroup* m_blendGroup = nullptr;
    int m_blendType = 0;
    QImage m_resultImage;
    FilterVignetteWorker* m_worker = nullptr;
};
