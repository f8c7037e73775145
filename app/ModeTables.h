#pragma once

#include <QKeySequence>
#include <QString>
#include <QStringList>

// Constant tables of the shell: the ten mode names (tab ids 0-9), their shortcuts,
// and the folders in which a photo library hands files over for external editing.
namespace ModeTables {

constexpr int ModeCount = 10;

enum Mode {
    Intro = 0, Viewer, Editor, Cutout, Batch, Collage, Combine, AniGif, Print, Tools
};

const QStringList& modeNames();
QString modeName(int index);
int modeIndex(const QString& name); // -1 when unknown
QKeySequence modeShortcut(int index);

// Folders relative to the home folder, each ending in '/', in search order. Rows whose
// bundle identifier is not configured are left out.
QStringList externalEditFolders();

} // namespace ModeTables
