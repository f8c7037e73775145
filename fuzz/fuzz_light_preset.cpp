// Light presets (".len"): read from a file, every object prepared as a render prepares it
// (controls, groups, defines) and its first copies placed and finished. Nothing a preset says
// may crash the engine or make it allocate without bound.
#include "FuzzSupport.h"

#include "editor/pageparts/LightControlBuilder.h"
#include "editor/pageparts/LightControlValues.h"
#include "editor/render/LightControls.h"
#include "editor/render/LightElementRenderer.h"
#include "editor/render/LightObjectState.h"
#include "editor/render/LightPreset.h"
#include "editor/render/LightRenderCache.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QImage>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>

namespace {

// Each slider, check box and picker is a widget of its own, made and deleted twice a run: a
// panel of more than this many is more than a fuzz run affords, as oversized pictures are in
// the picture targets. Only the entries the panels take count, so a preset past the panels'
// limit still reaches it (through constants, which make none).
constexpr int MaxBuiltWidgets = 16;

// Element pictures up to this side are painted; larger ones only sized, so a run stays quick.
constexpr int MaxPaintedSide = 160;

bool affordablePanel(const QVariantList& controls)
{
    int widgets = 0;
    for (const QVariant& item : controls.mid(0, MaxLightControls)) {
        const QString kind = item.toMap().value(QStringLiteral("control")).toString();
        if (kind == QLatin1String("sliderbox") || kind == QLatin1String("checkbox") || kind == QLatin1String("color")
            || kind == QLatin1String("lightshape"))
            ++widgets;
    }
    return widgets <= MaxBuiltWidgets;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QByteArray bytes = Fuzz::bytes(data, size);
    // Nothing below writes the preset: one file serves every reader.
    const QString path = Fuzz::writeFile(QStringLiteral("preset.len"), bytes);
    const LightPreset preset = readLightPreset(path);
    if (preset.objects.size() != parseLightPreset(bytes).objects.size())
        abort();
    // The pages keep their panel and build preset after preset into it, clearing the last
    // one's controls first; so do these, for kKeptWidgetRuns runs.
    static Fuzz::KeptWidget<QWidget> boxPanel, gridPanel;
    const bool panels = affordablePanel(preset.controls);
    if (panels) {
        // The page's own controls: built, read back and dropped.
        QWidget* panel = boxPanel.get([] {
            auto* made = new QWidget;
            new QVBoxLayout(made);
            return made;
        });
        auto* layout = qobject_cast<QVBoxLayout*>(panel->layout());
        std::vector<QWidget*> widgets;
        const QVariantList controls = buildLightControlPanel(path, layout, &widgets, panel, SLOT(update()), {});
        if (controls.size() > MaxLightControls || widgets.size() > size_t(2 * MaxLightControls))
            abort();
        (void)addLightGroupTypes(collectLightControlValues(controls));
        clearLightControls(&widgets);
        // Each picker's own row goes with it, as the page's event loop would see to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (boxPanel.lastRun())
            boxPanel.drop();
    }
    if (panels) {
        // The same controls in a page's grid, with stored values of every kind given back.
        QWidget* panel = gridPanel.get([] {
            auto* made = new QWidget;
            new QGridLayout(made);
            return made;
        });
        auto* grid = qobject_cast<QGridLayout*>(panel->layout());
        std::vector<QWidget*> widgets;
        const QVariantMap stored{{"size", 1e300}, {"on", "yes"}, {"c", 0xffffffffu}, {"shape", "x"}, {"ies_shape", "a.ies"}};
        const QVariantList controls = buildLightControlPanel(path, grid, &widgets, panel, SLOT(update()), stored);
        if (controls.size() > MaxLightControls || widgets.size() > size_t(2 * MaxLightControls))
            abort();
        (void)collectLightControlValues(controls);
        clearLightControls(&widgets);
        // A slider's title goes with it, later, as the page's event loop would see to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (gridPanel.lastRun())
            gridPanel.drop();
    }
    const QSize photo(64, 48);
    const QVariantMap parameters{{"seed", 5},
                                 {"scale", 100},
                                 {"aspectratio", 100},
                                 {"pointparameters", QVariantMap{{"headerpos", QPointF(0.7, 0.3)},
                                                                 {"centerpos", QPointF(0.5, 0.5)}}}};
    const QVariantMap values{{"size", 2.0}, {"on", true}};
    LightAxis axis;
    axis.read(photo, preset, parameters);
    LightRenderCache cache;
    LightRandom random;
    const QImage picture(8, 8, QImage::Format_ARGB32_Premultiplied);
    const int objects = qMin(preset.objects.size(), 32);
    for (int i = 0; i < objects; ++i) {
        const QVariantMap prepared =
            expandGroups(applyLightControls(preset.objects.at(i).toMap(), preset.controls, values), preset.groups);
        LightObjectState state;
        state.random = &random;
        if (!state.read(prepared, preset.defines, axis))
            continue;
        if (state.number > MaxLightCopies)
            abort();
        state.seedCopies(quint32(i), state.number);
        state.pictureSize = picture.size();
        for (int copy = 0; copy < qMin(state.number, 4); ++copy) {
            random.seed(quint32(copy + state.copySeed(copy)));
            (void)state.transform(photo, parameters, QStringLiteral("fix"));
            (void)state.finishImage(picture, 10, false, 0, &cache, false);
            (void)state.copyOpacity();
            ++state.copyIndex;
        }
        if (state.file.startsWith(QLatin1Char('$'))) {
            const QVariantMap element = preset.resources.value(state.file.mid(1)).toMap();
            const QSize canvas = lightElementCanvasSize(element, lightElementBaseSize(element, photo),
                                                        lightCanvasSideLimit(photo));
            if (canvas.width() > 16384 || canvas.height() > 16384 || canvas.width() < 1 || canvas.height() < 1)
                abort();
            // Small pictures are painted, by the painter of whatever type the element names, from
            // the generator the object's copies left.
            if (canvas.width() <= MaxPaintedSide && canvas.height() <= MaxPaintedSide) {
                const QImage painted = renderLightElement(element, photo, &random);
                if (painted.width() > 16384 || painted.height() > 16384)
                    abort();
            }
        }
    }
    return 0;
}
