/*
 * Joins the configured address and the help id and hands the result to the desktop, returning
 * false if either is empty or the URL is invalid.
 */
#include "HelpPage.h"

#include "shell/CoConfigStore.h"

#include <QDesktopServices>
#include <QUrl>

bool openHelpPage(const QString& helpId)
{
    if (helpId.isEmpty())
        return false;
    const QString base = CoConfigStore::stringValue(QStringLiteral("System/HelpUrl"));
    if (base.isEmpty())
        return false;
    // Encoded so that a "?" or "#" inside the id stays part of the id.
    const QUrl url(base + QString::fromLatin1(QUrl::toPercentEncoding(helpId)));
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}
