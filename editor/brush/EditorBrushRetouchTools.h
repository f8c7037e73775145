#pragma once

#include "editor/brush/EditorBrush.h"

#include <QPoint>

class CoSliderBox;

// Retouching tools whose effect is computed here, without a filter worker.

// Copies the pixels found at the clone offset from each painted pixel; the strength is the
// engine's blend opacity, and pixels copied from outside the picture are left transparent so
// the adaptive blend keeps the photo there.
class EditorBrushCloneStamp : public EditorBrush {
    Q_OBJECT
public:
    EditorBrushCloneStamp();

    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    QString toolIconName() const override;
    void saveSettings(QVariantMap& map) override;
    void loadSettings(const QVariantMap& map) override;
    int opacity() const override;
    bool opacityAdaptive() const override;
    QWidget* createOptionsWidget(QWidget* parent) override;
    QVariantMap parameters() const override;
    QImage process(const QImage& source, const QRect& rect, const QVariantMap& parameters, int progressFrom,
                   int progressTo) override;

    // From a painted pixel to the pixel it copies: the picked source minus the stroke's start.
    void setSourceOffset(const QPoint& offset) override;
    QPoint sourceOffset() const { return m_sourceOffset; }
    int strength() const { return m_strength; }
    CoSliderBox* strengthSlider() const { return m_strengthSlider; }

public slots:
    void onSliderChanged(double value);

private:
    int m_strength = 100;
    QPoint m_sourceOffset;
    CoSliderBox* m_strengthSlider = nullptr;
};

// Replaces the dark pixels of the painted area (a mole, a blemish) with the mean colour of the
// brighter skin next to it; which pixels are painted comes from the stroke mask.
class EditorBrushSpotRemove : public EditorBrush {
    Q_OBJECT
public:
    EditorBrushSpotRemove();

    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    QString toolIconName() const override;
    QImage process(const QImage& source, const QRect& rect, const QVariantMap& parameters, int progressFrom,
                   int progressTo) override;
};

// Takes the red out of pupils. Method 1 is an alternative offered only in testing mode.
class EditorBrushRedEye : public EditorBrush {
    Q_OBJECT
public:
    EditorBrushRedEye();

    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    QString toolIconName() const override;
    QWidget* createOptionsWidget(QWidget* parent) override;
    QVariantMap parameters() const override;
    QImage process(const QImage& source, const QRect& rect, const QVariantMap& parameters, int progressFrom,
                   int progressTo) override;

    int method() const { return m_method; }

public slots:
    void onButtonClicked(int id);

private:
    int m_method = 0;
};
