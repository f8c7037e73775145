/*
 * Builds a help address from a configured server and an id and hands it to the desktop;
 * openHelpPage takes an empty address from helpPageUrl as the sign that there is nothing to open.
 */
#include "common/widgets/HelpPage.h"

#include "common/shell/CoConfigStore.h"

#include "common/widgets/CoToastHolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QWidget>

QUrl helpPageUrl(const QString& id)
{
    if (id.isEmpty())
        return QUrl();
    QString server = CoConfigStore::stringValue(QStringLiteral("System/HelpUrl"));
    if (server.isEmpty())
        return QUrl();
    // Any number of trailing slashes goes, as the path added below brings its own.
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    const QUrl url(server + QStringLiteral("/help.php?id=%1").arg(id), QUrl::TolerantMode);
    return url.isValid() ? url : QUrl();
}

bool openHelpPage(const QString& id)
{
    const QUrl url = helpPageUrl(id);
    if (url.isEmpty()) {
        // Nothing sets the address by default: the user learns why the command did nothing and
        // which setting names the help server.
        if (!id.isEmpty()) {
            // An open popup is preferred over the active window as the anchor; both may be
            // missing, so window can be null here.
            QWidget* window = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                                 : QApplication::activeWindow();
            CoToastHolder::postMessage(CoToastHolder::anchorPoint(window),
                                       QCoreApplication::translate("HelpPage", "msg/nohelpaddress")
                                           .arg(QStringLiteral("System/HelpUrl")));
        }
        return false;
    }
    return QDesktopServices::openUrl(url);
}
