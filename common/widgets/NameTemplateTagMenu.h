#pragma once

#include <QString>
#include <QVariant>

class QAction;
class QMenu;
class QWidget;

// The menu of file-name template tags. Every entry's data is its tag name without brackets;
// with a property name (not null, not empty) every entry, not the submenus, also carries that
// dynamic property with the value. The caller runs the menu and deletes it.
QMenu* nameTemplateTagMenu(QWidget* parent, const char* propertyName = nullptr,
                           const QVariant& propertyValue = QVariant());

// "[" + the chosen entry's tag + "]"; empty for a null action (menu cancelled) or empty data.
QString nameTemplateTagText(QAction* action);
