#pragma once

#include "editor/core/ActionProperty.h"

#include <QList>
#include <QString>

class FilterWorker;
class QAction;
class QObject;

// The menu side of a worker's presets: one action a level, with separators where the preset
// puts them; each action carries the level's ActionProperty as its data.
// The property of one preset level of a worker that has presets, named and captioned for the menu.
ActionProperty presetLevelProperty(FilterWorker* worker, int level, const QString& name, const QString& text);

QList<QAction*> presetActions(FilterWorker* worker, QObject* parent, const QString& name, const QString& text,
                              bool useLevelText);

ActionProperty actionPropertyFromAction(const QAction* action);
