#pragma once

#include "common/shell/LangTable.h"

#include <QList>
#include <QMap>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QWidget;

// One theme: a folder under ":/res/themes/" listed in "themes.ini".
struct ThemeInfo {
    QString name;
    QString folder;
    QMap<QString, QString> properties;
};

QList<ThemeInfo> themeList();
ThemeInfo findTheme(const QString& name);
// Drops the cached theme list; it is read again on next use.
void clearThemeListCache();

QString currentTheme();
bool selectTheme(const QString& name);
bool setTheme(const QString& name);
void loadThemeSetting(const QString& defaultName);
QString themeDisplayName();

// Theme files: the current theme first, then "basic". usedTheme receives the theme taken.
QString themeFilePath(const QString& fileName, QString* usedTheme = nullptr);
QString themeImagePath(const QString& fileName, QString* usedTheme = nullptr);
QString themePathFor(const QString& theme, const QString& fileName);

void loadThemeDefines(const QString& path);
const CoLanguage::LangTable& themeDefines();

// The palette of the loaded theme's colours, for widgets no style-sheet rule paints: base with the
// window, text, field, button, selection and link roles of "theme.define" ("color/..."), and the
// disabled text in "color/text_disabled". Roles the theme leaves out keep base's colours.
QPalette themePalette(const QPalette& base);

// Only a regular file of at most MaxStyleSheetBytes is read.
constexpr qint64 MaxStyleSheetBytes = qint64(4) << 20;
bool loadStyleSheet(const QString& path, QString* text);
void expandStyleTemplate(QString& text);
bool applyStyleSheets(QWidget* widget, const QStringList& paths);

// The 4x4 checker stripe painted behind swatches that may be transparent.
QPixmap transparencyPatternPixmap();
