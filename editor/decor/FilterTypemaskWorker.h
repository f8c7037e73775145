#pragma once

#include "editor/filter/FilterWorker.h"

#include <QPainterPath>
#include <QSizeF>

// Text cut out of a background fill: the photo shows through the letters (or around them when
// inverted), optionally with the letters' drop shadow cast onto the fill.
class FilterTypemaskWorker : public FilterWorker {
public:
    FilterTypemaskWorker();
    ~FilterTypemaskWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The text block at a 100-pixel font, its ink starting at (0, 0); returns its tight size.
    QSizeF layoutText(const QVariantMap& parameters, QPainterPath* textPath, QPainterPath* decorationPath);
    QImage renderTextMask(const QPainterPath& textPath, const QPainterPath& decorationPath, const QSize& imageSize,
                          const QSizeF& layoutSize, const QVariantMap& parameters);
    QImage renderShadow(const QPainterPath& textPath, const QPainterPath& decorationPath, const QSize& imageSize,
                        const QSizeF& layoutSize, const QVariantMap& parameters);

    int lineCount() const { return m_lineCount; }

private:
    int m_lineCount = 1;
};
