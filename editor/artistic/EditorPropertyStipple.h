#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class FilterStippleWorker;
class QButtonGroup;
class QCheckBox;

// The "Stipple" page: detail level, dot size and colour choice. The worker keeps the relaxed
// dots, so only a new detail level or overlap choice asks for a new arrangement; the other
// controls repaint it.
class EditorPropertyStipple : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyStipple(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyStipple() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    FilterStippleWorker* worker() const { return m_worker; }
    QButtonGroup* detailGroup() const { return m_detail; }
    QCheckBox* fixedRadiusBox() const { return m_fixedRadius; }
    QCheckBox* colorBox() const { return m_color; }
    QCheckBox* overlapBox() const { return m_overlap; }
    CoSliderBox* radiusBox() const { return m_radius; }

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    bool asksNewArrangement() const;

    FilterStippleWorker* m_worker;
    QButtonGroup* m_detail = nullptr;
    QCheckBox* m_fixedRadius = nullptr;
    QCheckBox* m_color = nullptr;
    QCheckBox* m_overlap = nullptr;
    CoSliderBox* m_radius = nullptr;
    QImage m_result;
};
