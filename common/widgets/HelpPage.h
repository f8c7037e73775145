#pragma once

#include <QString>
#include <QUrl>

// Opens the help page of an id in the desktop browser: the help server of the
// setting "System/HelpUrl" (scheme and host, e.g. "https://help.example") followed
// by "/help.php?id=" and the id as given. An empty id, or no server set (the
// default), opens nothing; without a server a toast names the setting. True when a page
// was handed to the browser.
bool openHelpPage(const QString& id);

// The address openHelpPage opens for an id; empty when it would open nothing.
QUrl helpPageUrl(const QString& id);
