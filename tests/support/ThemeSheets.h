#pragma once

#include "common/shell/Themes.h"

#include <QStringList>
#include <QWidget>

namespace TestSupport {

// The main window's style sheets of the selected theme on a host widget, with the theme's named
// values loaded first. For tests that link the common library.
inline bool applyThemeSheets(QWidget* host)
{
    loadThemeDefines(themeImagePath(QStringLiteral("theme.define")));
    QStringList sheets;
    for (const char* name : {"common.css", "theme.css", "dialog.css", "common_post.css"})
        sheets << themeImagePath(QString::fromLatin1(name));
    return applyStyleSheets(host, sheets);
}

} // namespace TestSupport
