#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

class CoSliderBox;
class FilterDehazeWorker;
class QButtonGroup;

// The "Dehaze" page: strength and shadow lightening, the transmission floor behind "more"; in
// testing mode also the map scale and the test views of the haze map.
class EditorPropertyDehaze : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyDehaze(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyDehaze() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;
    void moreButtonToggled(int index, bool on) override;

    QImage resultImage() const { return m_result; }
    FilterDehazeWorker* worker() const { return m_worker; }
    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* shadowBox() const { return m_shadow; }
    CoSliderBox* toleranceBox() const { return m_tolerance; }
    CoSliderBox* cutoffBox() const { return m_cutoff; }

public slots:
    void onValueChanged();
    void onButtonClicked();
    void onTestTypeClicked(int id);

private:
    FilterDehazeWorker* m_worker;
    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_shadow = nullptr;
    CoSliderBox* m_tolerance = nullptr;
    CoSliderBox* m_cutoff = nullptr;
    QButtonGroup* m_testGroup = nullptr;
    int m_testType = 0;
    QImage m_result;
};
