#pragma once

#include "editor/color/EditorHazeMapPage.h"

class CoSliderBox;
class FilterDehazeWorker;
class QButtonGroup;

// The "Dehaze" page: strength and shadow lightening, the transmission floor behind "more"; in
// testing mode also the map scale and the test views of the haze map.
class EditorPropertyDehaze : public EditorHazeMapPage {
    Q_OBJECT
public:
    explicit EditorPropertyDehaze(EditorArea* area, QWidget* parent = nullptr);

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;
    void moreButtonToggled(int index, bool on) override;

    FilterDehazeWorker* worker() const;
    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* shadowBox() const { return m_shadow; }

public slots:
    void onValueChanged();
    void onTestTypeClicked(int id);

private:
    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_shadow = nullptr;
    QButtonGroup* m_testGroup = nullptr;
    int m_testType = 0;
};
