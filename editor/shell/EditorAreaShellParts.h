#pragma once

// Installs the shell's maker of the work area's frames (bars, side menu, page box, histogram,
// brush layer). Loading the library installs it too; the editor page calls this so a static
// build cannot drop it.
void installEditorAreaShellParts();
