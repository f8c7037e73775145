// Macro steps as a macro file or a batch replays them: a step's stored parameters run through
// its filter's worker on a small picture. The first byte picks the step's macro id in the
// catalogue; the rest is the step's parameters as typed JSON, laid over the worker's preset.
#include "FuzzSupport.h"
#include "ObjectFuzzSupport.h"

#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerControllerHolder.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/json/JsonConverter.h"
#include "editor/shell/macro/EditorMacroPanel.h"
#include "editor/shell/macro/MacroFilterContainer.h"

#include <QImage>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    Fuzz::useOneFilterThread();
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

    static const QImage source = Fuzz::stepPicture();
    worker->resetCache(QVariant());
    worker->setController(FilterWorkerControllerHolder::instance()->controller());
    const QImage prepared = worker->prepareSource(source);
    if (prepared.isNull())
        return 0;
    const QImage result = worker->process(prepared, parameters, 0, 100);
    if (!result.isNull() && (result.width() <= 0 || result.height() <= 0))
        abort();
    return 0;
}
