#include "editor/pagebase/FilterPresetActions.h"

#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerPreset.h"

#include <QAction>
#include <QCoreApplication>

ActionProperty presetLevelProperty(FilterWorker* worker, int level, const QString& name, const QString& text)
{
    worker->preset()->setCurrentLevel(level);
    ActionProperty property = worker->presetProperty();
    property.setName(name);
    property.setText(text);
    return property;
}

QList<QAction*> presetActions(FilterWorker* worker, QObject* parent, const QString& name, const QString& text,
                              bool useLevelText)
{
    QList<QAction*> actions;
    FilterWorkerPreset* preset = worker ? worker->preset() : nullptr;
    if (!preset)
        return actions;
    ActionProperty::registerMetaType();
    for (int i = 0; i < preset->levelCount(); ++i) {
        if (preset->hasSeparatorAt(i)) {
            auto* separator = new QAction(parent);
            separator->setSeparator(true);
            separator->setEnabled(false);
            actions.append(separator);
        }
        const ActionProperty property = presetLevelProperty(worker, i, name, text);
        // Level names are translation keys ("option/low"); plain numbers come back as they are.
        const QString caption = preset->levelName(i, useLevelText);
        auto* action =
            new QAction(QCoreApplication::translate("FilterPresetActions", caption.toUtf8().constData()), parent);
        action->setData(QVariant::fromValue(property));
        action->setEnabled(preset->isLevelEnabled(i));
        action->setProperty("_level", i);
        actions.append(action);
    }
    return actions;
}

ActionProperty actionPropertyFromAction(const QAction* action)
{
    if (!action)
        return ActionProperty();
    const QVariant data = action->data();
    if (data.canConvert<ActionProperty>())
        return data.value<ActionProperty>();
    return ActionProperty();
}
