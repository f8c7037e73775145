#pragma once

#include "common/pickers/CoBrush.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/brush/EditorBrush.h"
#include "editor/pagebase/BlendModeComboBox.h"

#include <QCheckBox>
#include <QPointer>

class BrushPaintBucketEngine;

// The paint bucket: a click floods the area of similar colour with a fill (colour, pattern,
// texture or gradient), optionally only the connected area, with a smooth edge, a blend mode
// and an opacity; modes 0 and 1 paint the fill's area by hand. Fills, undo, redo and the
// restyling after an option change run on the worker thread through the brush engine.
class EditorBrushPaintBucket : public EditorBrush {
    Q_OBJECT
public:
    EditorBrushPaintBucket();
    ~EditorBrushPaintBucket() override;

    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    void saveSettings(QVariantMap& map) override;
    void loadSettings(const QVariantMap& map) override;
    int initialMode() const override;
    QSize blockSize(const QSize& imageSize) const override;
    QWidget* createOptionsWidget(QWidget* parent) override;
    void init(const QImage& source, QImage* result) override;
    bool setBrushSize(int size) override;
    QVariantMap parameters() const override;
    QVariant command(int code, const QVariant& argument) override;

    BrushPaintBucketEngine* engine() const { return m_engine; }
    CoBrush fill() const { return m_fill; }
    int blendMode() const { return m_blendMode; }
    CoSliderBox* toleranceSlider() const { return m_toleranceSlider; }
    CoSliderBox* opacitySlider() const { return m_opacitySlider; }
    BlendModeComboBox* blendCombo() const { return m_blendCombo; }
    QCheckBox* contiguousCheck() const { return m_contiguousCheck; }
    QCheckBox* smoothEdgeCheck() const { return m_smoothEdgeCheck; }

public slots:
    void onToleranceChanged();
    void onContiguousChanged();
    void onBlurMask(bool on);
    void onBrushChanged(CoBrush brush);
    void onBlendChanged(int index);
    void onOpacityChanged(double value);

private:
    void requestRefresh();
    void showContiguous();

    CoBrush m_fill;
    int m_blendMode = 0;
    BrushPaintBucketEngine* m_engine = nullptr;
    // The page belongs to its parent and may go first.
    QPointer<CoSliderBox> m_toleranceSlider;
    QPointer<BlendModeComboBox> m_blendCombo;
    QPointer<QCheckBox> m_contiguousCheck;
    QPointer<QCheckBox> m_smoothEdgeCheck;
    QPointer<CoSliderBox> m_opacitySlider;
};
