/*
 * Folds up to nine slider values, three colours in three tonal ranges, into one lookup table and
 * applies it to the photo in a single kernel pass. tableFor() builds the table from tone curves,
 * or from levels and midtone curves when luminosity is to be preserved. process() skips the kernel
 * if that table changes nothing.
 */
#include "editor/color/FilterColorBalanceWorker.h"

#include "editor/color/ColorBalancePresets.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "imageworker/ImageAllocation.h"

#include <algorithm>

namespace {

// Stored actions are outside input; far beyond any slider value the shifts below stay clear of
// integer overflow.
int valueOf(const QVariantMap& parameters, const char* name, int range)
{
    // The key is the colour name plus the range number, such as "red0" for shadows, "red1" for
    // midtones and "red2" for highlights. A missing key reads as 0.
    return std::clamp(parameters.value(QString::fromLatin1(name) + QString::number(range)).toInt(), -100000, 100000);
}

} // namespace

FilterColorBalanceWorker::FilterColorBalanceWorker() = default;

FilterColorBalanceWorker::~FilterColorBalanceWorker() = default;

Lut FilterColorBalanceWorker::toneCurveLut(int range, int value, int channel)
{
    return ColorBalancePresets::channelTable(range, value, channel);
}

// Builds a linear ramp from lo to hi, black below and full above. Shadow -10 and highlight 20 give
// lo 10 and hi 235, so entry 100 becomes 90 * 255 / 225 = 102.
Lut FilterColorBalanceWorker::levelsLut(int shadow, int highlight, int channel)
{
    Lut lut;
    if (channel < 0 || channel > 2)
        return lut;
    // Both points stay inside the table whatever a stored action holds.
    const int lo = std::clamp(-shadow, 0, 255);
    const int hi = std::clamp(255 - highlight, 0, 255);
    uchar* table = lut.table(channel);
    // This pass alone settles crossed points, leaving a hard step at hi: shadow -200 and highlight
    // 100 give hi 155, with 0 up to entry 154 and 255 from there on.
    for (int i = 0; i < 256; ++i)
        table[i] = i < std::min(lo, hi) ? 0 : (i >= hi ? 255 : 0);
    if (lo < hi) {
        for (int k = 0; k <= hi - lo; ++k)
            table[lo + k] = uchar(k * 255 / (hi - lo));
    } else if (lo == hi) {
        // With equal points the ramp would divide by zero, so the shared entry is simply set to 0
        // and the step starts one entry later.
        table[lo] = 0;
    }
    return lut;
}

Lut FilterColorBalanceWorker::tableFor(const QVariantMap& parameters)
{
    static const char* const names[3] = {"red", "green", "blue"};
    int values[3][3];
    for (int range = 0; range < 3; ++range)
        for (int channel = 0; channel < 3; ++channel)
            values[range][channel] = valueOf(parameters, names[channel], range);

    Lut lut;
    if (!parameters.value(QStringLiteral("preserve_luminosity")).toBool()) {
        // Highlights first, shadows last.
        for (int range = 2; range >= 0; --range)
            for (int channel = 0; channel < 3; ++channel)
                if (values[range][channel] != 0)
                    lut.compose(toneCurveLut(range, values[range][channel], channel));
        return lut;
    }

    int* shadows = values[0];
    int* midtones = values[1];
    int* highlights = values[2];
    // Each range loses the part common to its channels, so equal sliders cancel out. Shadows end
    // at or below 0 and highlights at or above 0, the signs levelsLut() needs to move its points
    // inwards. Shadows 10, -5, 0 become 0, -15, -10; midtones 30, 0, -10 become 20, -10, -20.
    const int shadowShift = *std::max_element(shadows, shadows + 3);
    const int midtoneShift = (*std::min_element(midtones, midtones + 3) + *std::max_element(midtones, midtones + 3)) / 2;
    const int highlightShift = *std::min_element(highlights, highlights + 3);
    for (int channel = 0; channel < 3; ++channel) {
        shadows[channel] -= shadowShift;
        midtones[channel] -= midtoneShift;
        highlights[channel] -= highlightShift;
    }
    for (int channel = 0; channel < 3; ++channel)
        if (shadows[channel] != 0 || highlights[channel] != 0)
            lut.compose(levelsLut(shadows[channel], highlights[channel], channel));
    for (int channel = 0; channel < 3; ++channel)
        if (midtones[channel] != 0)
            lut.compose(toneCurveLut(1, midtones[channel], channel));
    return lut;
}

QImage FilterColorBalanceWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                         int progressTo)
{
    Lut lut = tableFor(parameters);
    // The copy keeps the input's own format, while the road below returns premultiplied ARGB32.
    if (lut.isIdentity())
        return image.copy();
    // Every pixel is written by the table: a work image on huge pages, whose first touch costs a
    // fault per 2 MB.
    QImage result = newWorkImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                                  ? image
                                  : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVariantMap bandParameters = parameters;
    // The kernel gets the address of the local table, which stays alive until runKernelRows() has
    // returned.
    bandParameters.insert(QStringLiteral("lut"), QVariant::fromValue(static_cast<void*>(&lut)));
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("ColorBalance");
    request.setImages(source, result);
    runKernelRows(&request, bandParameters, true, progressFrom, progressTo);
    return result;
}
