#pragma once

#include "editor/lines/LineEffectTypes.h"
#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>
#include <QString>
#include <QVariantMap>

class CoBrushButton;
class CoSliderBox;
class FilterWorker;
class LinePatternComboBox;
class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;

// A page drawing lines over the photo: lettered types, density and thickness, the fill and a
// dash pattern, with the page's own controls between and after them. A page builds its rows
// in order: the constructor makes the types, density and thickness; then its own sliders;
// then addFillAndPatternRow; then finishControls.
class EditorLinePatternPage : public EditorPropertyWidget {
    Q_OBJECT
public:
    struct Setup {
        QString actionName;
        // Language key of the recorded action's text.
        const char* textKey = "";
        LineEffectTypes::Effect effect = LineEffectTypes::Lines;
        int typeCount = 0;
        int defaultType = 0;
    };

    // The page owns worker.
    EditorLinePatternPage(EditorArea* area, QWidget* parent, FilterWorker* worker, const Setup& setup);
    ~EditorLinePatternPage() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    // Density, thickness and the page's own sliders back to their defaults.
    virtual void resetControls();

    QImage resultImage() const { return m_result; }
    QButtonGroup* typeGroup() const { return m_types; }
    CoSliderBox* densityBox() const { return m_density; }
    CoSliderBox* thicknessBox() const { return m_thickness; }
    CoBrushButton* fillButton() const { return m_fill; }
    LinePatternComboBox* patternBox() const { return m_pattern; }

public slots:
    void onValueChanged();
    void onButtonGroupClicked(QAbstractButton* button);
    void onButtonClicked();

protected:
    // The fill button and the row of the pattern box, stretched by patternStretch with
    // spacing between the row's boxes; the page ends the row.
    QHBoxLayout* addFillAndPatternRow(int spacing, int patternStretch);
    // Wires the shared controls, gives them their defaults and adds the buttons and the mask.
    void finishControls();
    // Where rows of buttons and boxes end: where the sliders' bars end.
    int spinAreaWidth() const;

    // Within the signal block of loading, before the stored values are read.
    virtual void clearOwnValues() {}
    // Within the signal block of loading, from stored values.
    virtual void loadOwnValues(const QVariantMap& saved) { Q_UNUSED(saved); }
    // After loading: asks for the first preview.
    virtual void startFirstPreview();
    // A type button has been clicked, before the preview is asked for.
    virtual void typeChanged() {}

private:
    FilterWorker* m_worker;
    QString m_actionName;
    const char* m_textKey = "";
    LineEffectTypes::Effect m_effect;
    int m_defaultType = 0;
    QButtonGroup* m_types = nullptr;
    CoSliderBox* m_density = nullptr;
    CoSliderBox* m_thickness = nullptr;
    CoBrushButton* m_fill = nullptr;
    LinePatternComboBox* m_pattern = nullptr;
    QImage m_result;
};
