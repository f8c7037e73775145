#pragma once

#include <QProxyStyle>

// Application-wide style: a few metrics and hints on top of the platform style.
class MainProxyStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit MainProxyStyle(QStyle* base = nullptr);

    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
