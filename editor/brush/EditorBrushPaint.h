#pragma once

#include "common/pickers/CoBrush.h"
#include "editor/brush/EditorBrush.h"

// Paints a fill (colour, pattern, texture or gradient) into the photo through the stroke mask,
// optionally with a blend mode. The fill's opacity is the only strength control: the engine
// blends the effect at 100 %.
class EditorBrushPaint : public EditorBrush {
    Q_OBJECT
public:
    EditorBrushPaint();

    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    QString toolIconName() const override;
    void saveSettings(QVariantMap& map) override;
    void loadSettings(const QVariantMap& map) override;
    QSize blockSize(const QSize& imageSize) const override;
    QWidget* createOptionsWidget(QWidget* parent) override;
    QVariantMap parameters() const override;
    QImage process(const QImage& source, const QRect& rect, const QVariantMap& parameters, int progressFrom,
                   int progressTo) override;

    CoBrush paintBrush() const { return m_paintBrush; }
    int blend() const { return m_blend; }

    // White, no texture, fully opaque: also what an unreadable stored fill gives.
    static CoBrush defaultBrush();
    // The fill's settings entry ("brush", its text form), shared by the tools that paint a fill.
    static void saveFill(QVariantMap& map, const CoBrush& fill);
    static CoBrush loadFill(const QVariantMap& map);

public slots:
    void onBrushChanged(CoBrush brush);
    void onSliderValueChanged(double value);
    void onBlendChanged(int index);

private:
    CoBrush m_paintBrush;
    int m_blend = 0;
};
