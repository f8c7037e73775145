/*
 * Declares the page that turns a photo to black and white from a list of weight sliders and an
 * optional tint. Its settings travel as an ActionProperty: buildActionProperty makes one,
 * startProcessing takes one along with a source image, and processFinished receives one with the
 * result and a result code.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class CoColorButton;
class CoSliderBox;
class FilterBWAdjustWorker;
class QAction;
class QCheckBox;

// The black and white page: six colour weights, their presets and an optional tint colour
// (remembered between sessions).
class EditorPropertyBWAdjust : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyBWAdjust(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyBWAdjust() override;

    void activate() override;
    void deactivate() override;
    // Returns the same image as resultImage(); QImage shares its pixels implicitly, so returning
    // it by value copies no pixel data.
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    QList<CoSliderBox*> weightBoxes() const { return m_weights; }
    QCheckBox* tintBox() const { return m_tint; }
    CoColorButton* colorButton() const { return m_color; }
    // The presets menu's entries, checked where they match the sliders.
    QList<QAction*> presetMenuActions(QObject* parent);
    void choosePreset(const QAction* action);
    bool presetMatches(const ActionProperty& level) const;

public slots:
    void onSliderBoxValueChanged();
    void onTintClicked();
    void onButtonClicked();

private:
    void loadValues(const ActionProperty& property);

    // Has no initializer, unlike the pointers after it, so it holds no usable value until a
    // constructor sets it.
    FilterBWAdjustWorker* m_worker;
    QList<CoSliderBox*> m_weights;
    QCheckBox* m_tint = nullptr;
    CoColorButton* m_color = nullptr;
    QImage m_result;
};
