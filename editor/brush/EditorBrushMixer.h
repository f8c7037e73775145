#pragma once

#include "editor/brush/EditorBrush.h"

class BrushMixerEngine;

// The mixer brush: smears the picture like a wet brush. Its engine changes the displayed
// image while the pointer moves; every finished stroke is applied at once.
class EditorBrushMixer : public EditorBrush {
    Q_OBJECT
public:
    EditorBrushMixer();
    ~EditorBrushMixer() override;

    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    void saveSettings(QVariantMap& map) override;
    void loadSettings(const QVariantMap& map) override;
    QWidget* createOptionsWidget(QWidget* parent) override;
    void activate() override;
    void init(const QImage& source, QImage* result) override;
    bool setBrushSize(int size) override;
    QVariantMap parameters() const override;
    QVariant command(int code, const QVariant& argument) override;

    BrushMixerEngine* engine() const { return m_engine; }
    CoSliderBox* strengthSlider() const { return m_strengthSlider; }

public slots:
    void onSliderChanged(double value);

private:
    BrushMixerEngine* m_engine = nullptr;
    CoSliderBox* m_strengthSlider = nullptr;
    int m_size = 25;
};
