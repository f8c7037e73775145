#pragma once

#include <QList>
#include <QString>

namespace FS {

// A program the desktop associates with a kind of file (freedesktop MIME associations).
struct DesktopApplication {
    QString id;       // the desktop entry's id, e.g. "org.gnome.eog.desktop"
    QString name;     // the name the desktop shows
    QString iconName; // a theme icon name; empty when it has none
};

// The programs registered for the file's type, the desktop's default first; empty when none.
QList<DesktopApplication> applicationsFor(const QString& filePath);

// Starts the program with the file as its argument; false, with error, when it cannot start.
// The file goes to the program as one argument, never through a shell.
bool openFileWith(const QString& applicationId, const QString& filePath, QString* error);

} // namespace FS
