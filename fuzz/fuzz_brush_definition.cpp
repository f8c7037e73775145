// Brush definition files of the Draw and Scatter tools (an external resource folder may hold
// any): the key=value reader, every key's range, and the jitter lists the stroke renderer
// splits and draws from.
#include "FuzzSupport.h"

#include "editor/brush/BrushDefinition.h"
#include "editor/brush/engines/BrushDrawRandom.h"
#include "editor/brush/engines/JitterVariable.h"

#include <QColor>
#include <QSizeF>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    Fuzz::init();
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    const QString path = Fuzz::writeFile(QStringLiteral("Brush-Fuzz.ini"), text);
    QVariantMap keys;
    if (!readBrushDefinition(path, keys))
        return 0;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        // A key is what stands before the first "=", trimmed and never empty.
        if (it.key().isEmpty() || it.key().contains(QLatin1Char('=')) || it.key() != it.key().trimmed())
            __builtin_trap();
    }
    const BrushDefinition d = BrushDefinition::fromMap(keys);
    if (d.mode < 0 || d.mode > 2 || d.maskType < 0 || d.maskType > 2)
        __builtin_trap();
    if (d.hasSpacing && (d.spacing < 1 || d.spacing > 100))
        __builtin_trap();
    if (d.hasBrushSize && (d.brushSize < 0 || d.brushSize > 60))
        __builtin_trap();
    if (d.firstHue() < 0 || d.firstHue() > 180)
        __builtin_trap();
    for (auto it = d.jitterParams.cbegin(); it != d.jitterParams.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String("jitter-")))
            __builtin_trap();
    }
    (void)d.usesUserHue();
    (void)d.absoluteColour();
    (void)brushListItem(path);

    // What the renderer makes of the lists: a few dabs' worth of values.
    BrushDrawRandom random;
    JitterVariable jitter(&random);
    jitter.setParameters(d.jitterParams);
    jitter.setHueRange(d.firstHue());
    for (int i = 0; i < 4; ++i) {
        (void)jitter.jitterColor(QColor(200, 120, 40));
        (void)jitter.jitterPosition(QPointF(10, 10), QSizeF(20, 20));
        (void)jitter.valueInt(JitterVariable::Count, 1);
        (void)jitter.imageOrder();
    }
    (void)jitter.hasJitter();
    (void)jitter.reachMargin(40);
    return 0;
}
