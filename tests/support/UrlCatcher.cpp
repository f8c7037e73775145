/*
 * Routes desktop URL opens for chosen schemes into a list until destruction unregisters them.
 */
#include "UrlCatcher.h"

#include <QDesktopServices>

UrlCatcher::UrlCatcher(QObject* parent)
    : QObject(parent)
{
}

UrlCatcher::~UrlCatcher()
{
    for (const QString& scheme : qAsConst(m_schemes))
        QDesktopServices::unsetUrlHandler(scheme);
}

void UrlCatcher::catchSchemes(const QStringList& schemes)
{
    for (const QString& scheme : schemes) {
        // Qt finds the slot by this text at run time, so renaming open() alone still compiles.
        QDesktopServices::setUrlHandler(scheme, this, "open");
        if (!m_schemes.contains(scheme))
            m_schemes.append(scheme);
    }
}

void UrlCatcher::open(const QUrl& url)
{
    urls.append(url);
}
