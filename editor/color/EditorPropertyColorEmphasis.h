#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

class CoSliderBox;
class FilterColorEmphasisWorker;
class QButtonGroup;

// The "Color Emphasis" page: a picked colour, one of twelve hues or red, green and blue at
// once keep their saturation change while the rest of the photo gets the background change.
class EditorPropertyColorEmphasis : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyColorEmphasis(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyColorEmphasis() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;
    void maskStateChanged(bool activated) override;
    void onViewLeaveEvent(QEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

    QImage resultImage() const { return m_result; }
    int mode() const { return m_mode; }
    bool isPicked() const { return m_picked; }
    quint32 pickedColor() const { return m_pickedColor; }
    QButtonGroup* modeGroup() const { return m_group; }
    QFrame* colorFrame() const { return m_colorFrame; }
    QFrame* saturationFrame() const { return m_saturationFrame; }
    CoSliderBox* rangeBox() const { return m_range; }
    CoSliderBox* foregroundBox() const { return m_foreground; }
    CoSliderBox* backgroundBox() const { return m_background; }

    // The rgba value of the hue button's colour (index 0..11, 30 degrees apart).
    static quint32 hueColor(int index);

public slots:
    void onModeButtonClicked(int id);
    void onParameterChanged();
    void onButtonClicked();
    void onValueChanged();

private:
    bool hasChoice() const { return m_mode != 0 || m_picked; }
    void setIdleControls();

    FilterColorEmphasisWorker* m_worker;
    QButtonGroup* m_group = nullptr;
    QFrame* m_colorFrame = nullptr;
    QFrame* m_saturationFrame = nullptr;
    CoSliderBox* m_range = nullptr;
    CoSliderBox* m_foreground = nullptr;
    CoSliderBox* m_background = nullptr;
    int m_mode = 0;
    bool m_picked = false;
    quint32 m_pickedColor = 0;
    bool m_makeMaskSource = true;
    QImage m_result;
};
