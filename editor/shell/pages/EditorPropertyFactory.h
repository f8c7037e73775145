#pragma once

#include <QString>

class EditorArea;
class EditorPropertyWidget;
class QWidget;

// Turns an action name into its filter page. Keeps nothing: callers own and cache the pages.
class EditorPropertyFactory {
public:
    // A new page with its title and help topic, its buttons kept out of the focus chain; null
    // for a name no page belongs to (names compare exactly). The page's parent is `parent`, or
    // the area when no parent is given.
    static EditorPropertyWidget* create(const QString& action, EditorArea* area, QWidget* parent = nullptr);
    // The translated title the page of this action is given; empty when there is none.
    static QString title(const QString& action);
};
