// A macro step opened for editing: the step's stored parameters shown on its filter's page
// (every slider, box and list set from them), then read back as the page's action, as the
// macro panel does when a step's "..." button is clicked and the page applied. The first byte
// picks the step's macro id among the editable ones; the rest is the step's parameters as
// typed JSON, laid over the worker's preset.
#include "FuzzSupport.h"
#include "ObjectFuzzSupport.h"

#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/json/JsonConverter.h"
#include "editor/shell/macro/EditorMacroPanel.h"
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/shell/pages/EditorPropertyFactory.h"
#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>
#include <QMap>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace {

// The macro ids whose steps open a page.
QStringList editableIds()
{
    MACRO::MacroFilterContainer* catalogue = MACRO::MacroFilterContainer::instance();
    QStringList ids;
    for (const QString& id : catalogue->titleKeys().keys()) {
        if (!catalogue->isEditable(id))
            continue;
        std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create(id, nullptr));
        if (page)
            ids << id;
    }
    return ids;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    Fuzz::useOneFilterThread();
    static const QStringList macroIds = editableIds();
    if (macroIds.isEmpty())
        abort();
    const uint8_t selector = Fuzz::takeByte(data, size);
    const QString macroId = macroIds.at(selector % macroIds.size());
    MACRO::MacroFilterContainer* catalogue = MACRO::MacroFilterContainer::instance();
    FilterWorker* worker = catalogue->workers()->worker(macroId);
    ActionProperty step = worker ? worker->presetProperty() : ActionProperty(macroId, {});
    QVariantMap parameters = step.parameters();
    const QVariantMap stored = JsonConverter::fromJsonString(QString::fromUtf8(Fuzz::bytes(data, size)), nullptr);
    const QVariantMap safe = EditorMacroPanel::safeParameters(stored);
    for (auto it = safe.constBegin(); it != safe.constEnd(); ++it)
        parameters.insert(it.key(), it.value());
    step.setParameters(parameters);
    step.setMacroId(macroId);

    static QImage source = Fuzz::stepPicture();
    // Pages open inside the macro panel, not as windows of their own: a window made, activated
    // and hidden again every run cost more than the page's own work.
    static QWidget* const panel = [] {
        auto* widget = new QWidget;
        widget->show();
        return widget;
    }();
    // The editor keeps one page a filter and shows step after step on it, the page staying
    // open; the macro panel makes one a step and closes it. A kept page closes with its last
    // run still out.
    static QMap<QString, Fuzz::KeptWidget<EditorPropertyWidget>> pages;
    Fuzz::KeptWidget<EditorPropertyWidget>& kept = pages[macroId];
    EditorPropertyWidget* page =
            kept.get([&macroId] { return EditorPropertyFactory::create(macroId, nullptr, panel); });
    if (!page)
        abort();
    page->showStandalone(step, &source);
    (void)page->buildActionProperty(true);
    if (kept.lastRun()) {
        page->hide();
        kept.drop();
    } else {
        page->stopRuns();
    }
    return 0;
}
