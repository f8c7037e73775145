/*
 * Loads a table from family to localized name through a replaceable function and looks names up in
 * it.
 */
#include "common/pickers/CoFontNameCache.h"

#include "common/platform/FontconfigNames.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>

namespace {

QHash<QString, QString> systemNames()
{
    return fontconfigLocalizedNames(QLocale().name());
}

CoFontNameCache::NameSource nameSource = &systemNames;
// Becomes null when the application object deletes the instance, so the next instance() call makes
// a new one.
QPointer<CoFontNameCache> theInstance;

} // namespace

CoFontNameCache::CoFontNameCache(QObject* parent)
    : QObject(parent)
{
    loadLocalizedNames();
}

CoFontNameCache* CoFontNameCache::instance()
{
    if (!theInstance)
        theInstance = new CoFontNameCache(QCoreApplication::instance());
    return theInstance;
}

QString CoFontNameCache::displayName(const QString& family)
{
    const QString local = instance()->m_localizedNames.value(family);
    return local.isEmpty() ? family : local;
}

void CoFontNameCache::setNameSource(NameSource source)
{
    // A source set before the first instance() call is picked up by the constructor; null brings
    // back fontconfig.
    nameSource = source ? source : &systemNames;
    if (theInstance)
        theInstance->loadLocalizedNames();
}

void CoFontNameCache::loadLocalizedNames()
{
    m_localizedNames = nameSource();
}
