// Macro steps as a macro file or a batch replays them: a step's stored parameters run through
// its filter's worker on a small picture. The first byte picks the step's macro id in the
// catalogue; the rest is the step's parameters as typed JSON, laid over the worker's preset.
#include "FuzzSupport.h"
#include "ObjectFuzzSupport.h"

#include "editor/artistic/FilterTrianglesWorker.h"
#include "editor/workers/FilterDenoiseWorker.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerControllerHolder.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/json/JsonConverter.h"
#include "editor/shell/macro/EditorMacroPanel.h"
#include "editor/shell/macro/MacroFilterContainer.h"

#include <QHash>
#include <QImage>

#include <cstdlib>

namespace {

// Counts a run of a worker that keeps its work in a cache: true while the cache may stay, false
// every kKeptWidgetRuns runs of that worker (each run when replaying), when it goes. Counted
// for each worker, so every step id sharing a kind has its cache go in its turn.
bool keepsCache(FilterWorker* worker)
{
    static QHash<FilterWorker*, int> runs;
    int& count = runs[worker];
    if (++count < (Fuzz::replaying() ? 1 : Fuzz::kKeptWidgetRuns))
        return true;
    count = 0;
    return false;
}

// The triangle steps cost about a second whatever the picture: a fixed few hundred to four
// thousand points relaxed again and again. Their mesh is kept in the worker's cache, as the page
// keeps it between previews, so most runs draw a kept mesh; it is made anew when the cache
// goes and for every other detail. Details other than 0, 1 and 2 all run alike: bounded so,
// few meshes are ever made. The stipple steps' relaxed dots (a thousand on the step picture,
// relaxed until they settle) are kept the same way, as the page keeps them while only the dots'
// look changes; their relaxation runs whenever the cache goes.
// Every other step's cache is kept the same way, as its page keeps it between previews.
bool keepsRelaxed(FilterWorker* worker, QVariantMap* parameters)
{
    if (dynamic_cast<FilterTrianglesWorker*>(worker)) {
        const int detail = parameters->value(QStringLiteral("detail")).toInt();
        if (detail < -1 || detail > 3)
            parameters->insert(QStringLiteral("detail"), detail < 0 ? -1 : 3);
    }
    return keepsCache(worker);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A step's parameters fit in 4 KiB (the seeds take about one).
    if (size > 4 * 1024 + 1)
        return 0;
    Fuzz::useOneFilterThread();
    Fuzz::useImageBands(1);
    MACRO::MacroFilterContainer* catalogue = MACRO::MacroFilterContainer::instance();
    static const QStringList macroIds = catalogue->titleKeys().keys();
    if (macroIds.isEmpty())
        abort();
    const uint8_t selector = Fuzz::takeByte(data, size);
    const QString macroId = macroIds.at(selector % macroIds.size());
    FilterWorker* worker = catalogue->workers()->worker(macroId);
    if (!worker)
        return 0;
    const QVariantMap stored = JsonConverter::fromJsonString(QString::fromUtf8(Fuzz::bytes(data, size)), nullptr);
    QVariantMap parameters = worker->presetProperty().parameters();
    const QVariantMap safe = EditorMacroPanel::safeParameters(stored);
    for (auto it = safe.constBegin(); it != safe.constEnd(); ++it)
        parameters.insert(it.key(), it.value());
    // As the players do: the step's numbers within its page's ranges, or the step left out.
    ActionProperty step(macroId, parameters);
    step.setMacroId(macroId);
    if (!catalogue->prepareStep(&step, nullptr))
        return 0;
    parameters = step.parameters();

    static const QImage source = Fuzz::stepPicture();
    // Non-local means compares a window of patches at every pixel: a quarter of the picture
    // is a quarter of the cost, and still more than a patch wide.
    static const QImage small = source.scaled(source.size() / 2);
    const bool denoise = dynamic_cast<FilterDenoiseWorker*>(worker) != nullptr;
    if (!keepsRelaxed(worker, &parameters))
        worker->resetCache(QVariant());
    worker->setController(FilterWorkerControllerHolder::instance()->controller());
    const QImage prepared = worker->prepareSource(denoise ? small : source);
    if (prepared.isNull())
        return 0;
    const QImage result = worker->process(prepared, parameters, 0, 100);
    if (!result.isNull() && (result.width() <= 0 || result.height() <= 0))
        abort();
    return 0;
}
