#pragma once

#include "editor/color/EditorKeyColorPage.h"

class CoSliderBox;
class FilterColorEmphasisWorker;
class QButtonGroup;

// The "Color Emphasis" page: a picked colour, one of twelve hues or red, green and blue at
// once keep their saturation change while the rest of the photo gets the background change.
class EditorPropertyColorEmphasis : public EditorKeyColorPage {
    Q_OBJECT
public:
    explicit EditorPropertyColorEmphasis(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyColorEmphasis() override;

    void deactivate() override;
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;

    QFrame* colorFrame() const { return m_keyFrame; }
    QFrame* saturationFrame() const { return m_saturationFrame; }
    CoSliderBox* rangeBox() const { return m_range; }
    CoSliderBox* foregroundBox() const { return m_foreground; }
    CoSliderBox* backgroundBox() const { return m_background; }

    // The rgba value of the hue button's colour (index 0..11, 30 degrees apart).
    static quint32 hueColor(int index);

public slots:
    void onModeButtonClicked(int id);
    void onParameterChanged();
    void onValueChanged();

protected:
    void colorPicked() override { onValueChanged(); }
    void maskClosed() override;

private:
    FilterColorEmphasisWorker* m_worker;
    QFrame* m_saturationFrame = nullptr;
    CoSliderBox* m_range = nullptr;
    CoSliderBox* m_foreground = nullptr;
    CoSliderBox* m_background = nullptr;
    bool m_makeMaskSource = true;
};
