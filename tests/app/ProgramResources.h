#pragma once

#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"

#include <QApplication>

// What the program loads before its windows: its name, the built resource bundle beside the
// executable and the English language table.
inline void loadProgramResources()
{
    QApplication::setApplicationName(QStringLiteral("DuskmeadowX"));
    registerResourceBundle(QCoreApplication::applicationDirPath() + QStringLiteral("/resources/resource.rsc"));
    CoLanguage::setLanguageBase(QStringLiteral(":/res"));
    CoLanguage::loadLanguage(QStringLiteral("en"));
}
