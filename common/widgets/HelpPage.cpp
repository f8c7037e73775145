#include "common/widgets/HelpPage.h"

#include "common/shell/CoConfigStore.h"

#include <QDesktopServices>

QUrl helpPageUrl(const QString& id)
{
    if (id.isEmpty())
        return QUrl();
    QString server = CoConfigStore::stringValue(QStringLiteral("System/HelpUrl"));
    if (server.isEmpty())
        return QUrl();
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    const QUrl url(server + QStringLiteral("/help.php?id=%1").arg(id), QUrl::TolerantMode);
    return url.isValid() ? url : QUrl();
}

bool openHelpPage(const QString& id)
{
    const QUrl url = helpPageUrl(id);
    if (url.isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}
