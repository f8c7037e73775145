#pragma once

#include "editor/brush/EditorBrush.h"

#include <memory>

class CoSliderBox;
class FilterBloomWorker;
class FilterMultiBlursWorker;
class FilterSharpenWorker;
class FilterSmartBlurWorker;

// The filter brushes filter the whole rectangle they are asked for; the engine limits the
// effect to the brushed pixels through the stroke mask.

// One worker call of a filter brush on a picture: the worker's map, and how far beyond a block
// the filter reads (the crop is padded by it so block edges do not show).
struct EditorBrushFilterRun {
    QVariantMap parameters;
    int margin = 0;
};

// A glow over the brushed area.
class EditorBrushBloom : public EditorBrush {
    Q_OBJECT
public:
    EditorBrushBloom();
    ~EditorBrushBloom() override;

    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    QWidget* createOptionsWidget(QWidget* parent) override;
    QVariantMap parameters() const override;
    QImage process(const QImage& source, const QRect& rect, const QVariantMap& parameters, int progressFrom,
                   int progressTo) override;

    static EditorBrushFilterRun workerRun(const QSize& pictureSize, const QVariantMap& parameters);

public slots:
    void onSliderChanged(double value);

private:
    std::unique_ptr<FilterBloomWorker> m_worker;
    CoSliderBox* m_levelBox = nullptr;
    CoSliderBox* m_blurBox = nullptr;
    CoSliderBox* m_contrastBox = nullptr;
};

// Blur, lens blur, median or bilateral smoothing; each method keeps a strength of its own.
class EditorBrushBlur : public EditorBrush {
    Q_OBJECT
public:
    EditorBrushBlur();
    ~EditorBrushBlur() override;

    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    void saveSettings(QVariantMap& map) override;
    void loadSettings(const QVariantMap& map) override;
    QSize blockSize(const QSize& imageSize) const override;
    QWidget* createOptionsWidget(QWidget* parent) override;
    QVariantMap parameters() const override;
    QImage process(const QImage& source, const QRect& rect, const QVariantMap& parameters, int progressFrom,
                   int progressTo) override;

    static EditorBrushFilterRun workerRun(const QSize& pictureSize, const QVariantMap& parameters);

public slots:
    void onButtonClicked(int id);
    void onSliderChanged(double value);

private:
    int methodStrength(const QString& name) const;

    std::unique_ptr<FilterMultiBlursWorker> m_worker;
    int m_method = 0;
    int m_strength = 100;
    CoSliderBox* m_strengthBox = nullptr;
    QVariantMap m_methodStrengths;
};

// A filter brush with one strength slider, from minimum to 100.
class EditorBrushStrengthFilter : public EditorBrush {
    Q_OBJECT
public:
    explicit EditorBrushStrengthFilter(int minimum);

    void saveSettings(QVariantMap& map) override;
    void loadSettings(const QVariantMap& map) override;
    QSize blockSize(const QSize& imageSize) const override;
    QWidget* createOptionsWidget(QWidget* parent) override;
    QVariantMap parameters() const override;

public slots:
    void onSliderChanged(double value);

private:
    int m_minimum = 1;
    int m_strength = 100;
    CoSliderBox* m_strengthBox = nullptr;
};

// An unsharp mask.
class EditorBrushSharpen : public EditorBrushStrengthFilter {
    Q_OBJECT
public:
    EditorBrushSharpen();
    ~EditorBrushSharpen() override;

    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    QImage process(const QImage& source, const QRect& rect, const QVariantMap& parameters, int progressFrom,
                   int progressTo) override;

    static EditorBrushFilterRun workerRun(const QSize& pictureSize, const QVariantMap& parameters);

private:
    std::unique_ptr<FilterSharpenWorker> m_worker;
};

// An edge-preserving blur.
class EditorBrushSmartBlur : public EditorBrushStrengthFilter {
    Q_OBJECT
public:
    EditorBrushSmartBlur();
    ~EditorBrushSmartBlur() override;

    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    QImage process(const QImage& source, const QRect& rect, const QVariantMap& parameters, int progressFrom,
                   int progressTo) override;

    static EditorBrushFilterRun workerRun(const QSize& pictureSize, const QVariantMap& parameters);

private:
    std::unique_ptr<FilterSmartBlurWorker> m_worker;
};

// Pixelation in squares of the picture's grid, so neighbouring blocks agree.
class EditorBrushMosaic : public EditorBrushStrengthFilter {
    Q_OBJECT
public:
    EditorBrushMosaic();
    ~EditorBrushMosaic() override;

    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    QImage process(const QImage& source, const QRect& rect, const QVariantMap& parameters, int progressFrom,
                   int progressTo) override;

    // The side of the grid squares for a strength on a picture.
    static int cellSize(const QSize& pictureSize, int strength);
};
