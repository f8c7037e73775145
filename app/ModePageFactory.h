#pragma once

#include <QString>

class CommWidget;
class QWidget;

// The page factory: tab name -> page, for the pages built on first use, and the editor
// page of a window built for external editing. "intro" (built with the window) and "tools"
// (a menu) have no entry.
namespace ModePageFactory {

bool hasPage(const QString& tab);
// False for the cut-out, combine, animated GIF and print tabs, whose pages this build does not
// have: their buttons are hidden and nothing opens them. Their names and ids stay in use.
bool isOffered(const QString& tab);
// A new page for the tab with the given parent, or null for a name without a page.
CommWidget* create(const QString& tab, QWidget* parent);
// The editor page of the external-edit window, in extension mode.
CommWidget* createExtensionEditor(QWidget* parent);
// The intro page with the tutorials, built with the window.
CommWidget* createIntro(QWidget* parent);

// The shell's own tests check routing and lifecycle on plain placeholder pages.
void setPlaceholdersOnly(bool on);

} // namespace ModePageFactory
