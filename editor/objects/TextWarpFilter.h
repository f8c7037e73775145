#pragma once

#include <QList>
#include <QPointF>
#include <QString>

// A parametric plane warp for text outlines. Points come in normalised to the text's unwarped
// box (0..1 across and down); only the shape of the result matters, since the caller fits the
// bent outline back into the box. Warps hold no state.
class TextWarpFilter {
public:
    virtual ~TextWarpFilter() = default;

    // The fixed identifier stored in files.
    virtual QString name() const = 0;
    virtual QString title() const = 0;
    virtual QString amountLabel() const;
    // Empty when the warp has no second parameter.
    virtual QString optionLabel() const;
    virtual int defaultAmount() const { return 50; }
    virtual int defaultOption() const { return 50; }
    virtual QPointF warp(double x, double y, int amount, int option) const = 0;

    // One instance of each warp in the order the dialog offers them; built on first use and
    // never freed. GUI thread only.
    static const QList<TextWarpFilter*>& catalogue();
    // The first warp whose name equals `name` exactly; null for none or an empty name.
    static TextWarpFilter* find(const QList<TextWarpFilter*>& warps, const QString& name);
};

#define DMX_TEXT_WARP_CLASS(Class)                                                                                  \
    class Class : public TextWarpFilter {                                                                           \
    public:                                                                                                         \
        QString name() const override;                                                                              \
        QString title() const override;                                                                             \
        QString amountLabel() const override;                                                                       \
        QString optionLabel() const override;                                                                       \
        int defaultAmount() const override;                                                                         \
        int defaultOption() const override;                                                                         \
        QPointF warp(double x, double y, int amount, int option) const override;                                    \
    };

DMX_TEXT_WARP_CLASS(TextWarpArchFilter)
DMX_TEXT_WARP_CLASS(TextWarpArcFilter)
DMX_TEXT_WARP_CLASS(TextWarpArcLowerFilter)
DMX_TEXT_WARP_CLASS(TextWarpArcUpperFilter)
DMX_TEXT_WARP_CLASS(TextWarpCircularFilter)
DMX_TEXT_WARP_CLASS(TextWarpBulgeFilter)
DMX_TEXT_WARP_CLASS(TextWarpInflateFilter)
DMX_TEXT_WARP_CLASS(TextWarpSqueezeFilter)
DMX_TEXT_WARP_CLASS(TextWarpFlagFilter)
DMX_TEXT_WARP_CLASS(TextWarpFishFilter)
DMX_TEXT_WARP_CLASS(TextWarpRiseFilter)
DMX_TEXT_WARP_CLASS(TextWarpPrismFilter)
DMX_TEXT_WARP_CLASS(TextWarpGradientUpperFilter)
DMX_TEXT_WARP_CLASS(TextWarpGradientUpper2Filter)
DMX_TEXT_WARP_CLASS(TextWarpGradientLowerFilter)
DMX_TEXT_WARP_CLASS(TextWarpGradientLower2Filter)
DMX_TEXT_WARP_CLASS(TextWarpDivergeAFilter)
DMX_TEXT_WARP_CLASS(TextWarpDivergeBFilter)
DMX_TEXT_WARP_CLASS(TextWarpDivergeCFilter)

#undef DMX_TEXT_WARP_CLASS
