/*
 * Translates between tab ids and names through one ordered list, derives shortcuts from the ids,
 * and builds the external-edit folder list from one fixed row and two configured ones. The list
 * must keep the order of the Mode enum, because a name's position is its id.
 */
#include "app/ModeTables.h"

#include "common/shell/CoConfigStore.h"

namespace ModeTables {

const QStringList& modeNames()
{
    static const QStringList names = {
        QStringLiteral("intro"),   QStringLiteral("viewer"),  QStringLiteral("editor"),
        QStringLiteral("cutout"),  QStringLiteral("batch"),   QStringLiteral("collage"),
        QStringLiteral("combine"), QStringLiteral("anigif"),  QStringLiteral("print"),
        QStringLiteral("tools")};
    return names;
}

QString modeName(int index)
{
    return index >= 0 && index < ModeCount ? modeNames().at(index) : QString();
}

int modeIndex(const QString& name)
{
    return modeNames().indexOf(name);
}

QKeySequence modeShortcut(int index)
{
    // Intro and Tools, at the two ends of the enum, have no shortcut, and neither has an id out of
    // range.
    if (index < Viewer || index > Print)
        return QKeySequence();
    // Viewer (1) gives Qt::Key_1 and Print (8) gives Qt::Key_8, each combined with Qt::CTRL.
    return QKeySequence(Qt::CTRL + (Qt::Key_1 + index - Viewer));
}

QStringList externalEditFolders()
{
    // The two other vendors' bundle identifiers are configuration, not built in.
    QStringList folders;
    folders << QStringLiteral("Pictures/Photos Library.photoslibrary/private/com.apple.Photos/ExternalEditSessions/");
    const QString cacheBundle = CoConfigStore::stringValue(QStringLiteral("System/ExternalEditCacheBundle"));
    if (!cacheBundle.isEmpty())
        folders << QStringLiteral("Library/Containers/") + cacheBundle + QStringLiteral("/Data/Library/Caches/");
    const QString documentsBundle = CoConfigStore::stringValue(QStringLiteral("System/ExternalEditDocumentsBundle"));
    if (!documentsBundle.isEmpty())
        folders << QStringLiteral("Library/Containers/") + documentsBundle + QStringLiteral("/Data/Documents/");
    return folders;
}

} // namespace ModeTables
