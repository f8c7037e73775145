#include "common/shell/Themes.h"

#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/fs/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QWidget>

namespace {

const QString kBasic = QStringLiteral("basic");

QList<ThemeInfo> g_themes;
QString g_currentTheme = QStringLiteral("basic");
CoLanguage::LangTable g_themeDefines;

QString themeBase()
{
    const QString external = externalResourcePath();
    return external.isEmpty() ? QStringLiteral(":/res/themes/") : external + QStringLiteral("/res/themes/");
}

const QList<ThemeInfo>& cachedThemes()
{
    if (g_themes.isEmpty()) {
        QList<IniSection> sections;
        readIniFile(QStringLiteral(":/res/themes/themes.ini"), &sections);
        for (const IniSection& section : qAsConst(sections))
            g_themes.append({section.first, toResourceUrl(QStringLiteral(":/res/themes/") + section.first),
                             section.second});
        if (g_themes.isEmpty())
            g_themes.append({kBasic, toResourceUrl(QStringLiteral(":/res/themes/") + kBasic), {}});
    }
    return g_themes;
}

bool isListed(const QString& name)
{
    for (const ThemeInfo& theme : cachedThemes())
        if (theme.name == name)
            return true;
    return false;
}

} // namespace

QList<ThemeInfo> themeList()
{
    return cachedThemes();
}

ThemeInfo findTheme(const QString& name)
{
    const QList<ThemeInfo>& themes = cachedThemes();
    for (const ThemeInfo& theme : themes)
        if (theme.name == name)
            return theme;
    return themes.first();
}

void clearThemeListCache()
{
    g_themes.clear();
}

QString currentTheme()
{
    return g_currentTheme;
}

bool selectTheme(const QString& name)
{
    if (!isListed(name))
        return false;
    g_currentTheme = name;
    return true;
}

bool setTheme(const QString& name)
{
    if (!selectTheme(name))
        return false;
    CoConfigStore::setValue(QStringLiteral("System/Theme"), name);
    return true;
}

void loadThemeSetting(const QString& defaultName)
{
    selectTheme(CoConfigStore::stringValue(QStringLiteral("System/Theme"), defaultName));
}

QString themeDisplayName()
{
    const QByteArray key = (QStringLiteral("themename/") + g_currentTheme).toUtf8();
    return QCoreApplication::translate("Themes", key.constData());
}

QString themeFilePath(const QString& fileName, QString* usedTheme)
{
    QString theme = g_currentTheme;
    if (usedTheme)
        *usedTheme = theme;
    const QString base = themeBase();
    if (fileName.isEmpty())
        return base + theme;
    if (theme != kBasic) {
        const QString path = base + theme + QLatin1Char('/') + fileName;
        if (QFile::exists(path))
            return path;
        theme = kBasic;
        if (usedTheme)
            *usedTheme = theme;
    }
    return base + theme + QLatin1Char('/') + fileName;
}

QString themeImagePath(const QString& fileName, QString* usedTheme)
{
    QString theme = g_currentTheme;
    if (usedTheme)
        *usedTheme = theme;
    const QString base = themeBase();
    if (fileName.isEmpty())
        return base + theme;
    const QString variant = resolveHiDpiImagePath(fileName);
    if (theme != kBasic) {
        const QString folder = base + theme + QLatin1Char('/');
        if (!variant.isEmpty() && QFile::exists(folder + variant))
            return folder + variant;
        if (QFile::exists(folder + fileName))
            return folder + fileName;
        theme = kBasic;
        if (usedTheme)
            *usedTheme = theme;
    }
    const QString folder = base + kBasic + QLatin1Char('/');
    if (!variant.isEmpty() && QFile::exists(folder + variant))
        return folder + variant;
    return folder + fileName;
}

QString themePathFor(const QString& theme, const QString& fileName)
{
    const QString base = themeBase();
    if (fileName.isEmpty())
        return base + theme;
    const QString folder = base + theme + QLatin1Char('/');
    const QString variant = resolveHiDpiImagePath(fileName);
    if (!variant.isEmpty() && QFile::exists(folder + variant))
        return folder + variant;
    return folder + fileName;
}

void loadThemeDefines(const QString& path)
{
    g_themeDefines.load(path, false);
    g_themeDefines.stripComments();
    g_themeDefines.applyPlatformVariants();
    g_themeDefines.resolveReferences();
}

const CoLanguage::LangTable& themeDefines()
{
    return g_themeDefines;
}

QPalette themePalette(const QPalette& base)
{
    auto colour = [](const char* name) {
        return QColor(g_themeDefines.value(QStringLiteral("color/") + QLatin1String(name)).trimmed());
    };
    const QColor window = colour("window"), button = colour("panel");
    QPalette palette = base;
    // The bevel shades (light, mid, dark, shadow) follow from the button and window colours.
    if (window.isValid() && button.isValid())
        palette = QPalette(button, window);
    const struct {
        QPalette::ColorRole role;
        const char* name;
    } roles[] = {{QPalette::Window, "window"},          {QPalette::WindowText, "text"},
                 {QPalette::Base, "input"},             {QPalette::AlternateBase, "panel"},
                 {QPalette::Text, "text"},              {QPalette::Button, "panel"},
                 {QPalette::ButtonText, "text"},        {QPalette::Highlight, "selection"},
                 {QPalette::HighlightedText, "selection_text"}, {QPalette::Link, "accent"},
                 {QPalette::LinkVisited, "accent_pressed"},     {QPalette::PlaceholderText, "text_dim"}};
    for (const auto& r : roles) {
        const QColor c = colour(r.name);
        palette.setColor(r.role, c.isValid() ? c : base.color(QPalette::Active, r.role));
    }
    // The tool tips keep their own palette (set apart by the application).
    palette.setColor(QPalette::ToolTipBase, base.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::ToolTipText, base.color(QPalette::ToolTipText));
    const QColor disabled = colour("text_disabled");
    if (disabled.isValid()) {
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(QPalette::Disabled, role, disabled);
    }
    return palette;
}

bool loadStyleSheet(const QString& path, QString* text)
{
    if (text)
        text->clear();
    const QByteArray bytes = RegularFile::read(toResourceUrl(path), MaxStyleSheetBytes, false);
    if (bytes.isEmpty())
        return false;
    QString sheet = QString::fromUtf8(bytes);

    // The "win-" rules are the desktop rules, which this build takes.
    sheet.remove(QStringLiteral("win-"), Qt::CaseInsensitive);
    QString language = CoLanguage::currentLanguage();
    const int underscore = language.indexOf(QLatin1Char('_'));
    if (underscore > 0)
        language = language.left(underscore);
    // Before any language is loaded the code is empty; removing a bare "-" would wreck the sheet.
    if (!language.isEmpty())
        sheet.remove(language + QLatin1Char('-'), Qt::CaseInsensitive);

    static const QRegularExpression urlItem(QStringLiteral("(url\\(([^\\)]*)\\))"));
    QString result;
    result.reserve(sheet.size());
    int last = 0;
    QRegularExpressionMatchIterator it = urlItem.globalMatch(sheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += sheet.midRef(last, m.capturedStart(0) - last);
        last = m.capturedEnd(0);
        const QString inner = m.captured(2).trimmed();
        if (inner.startsWith(QLatin1Char('@')))
            result += QStringLiteral("url(\"") + themeImagePath(inner.mid(1)) + QStringLiteral("\")");
        else if (inner.startsWith(QLatin1Char(':')))
            result += QStringLiteral("url(\"") + toResourceUrl(inner) + QStringLiteral("\")");
        else
            result += m.captured(0);
    }
    result += sheet.midRef(last);
    if (text)
        *text = result;
    return true;
}

void expandStyleTemplate(QString& text)
{
    if (g_themeDefines.isEmpty())
        return;
    const QString prefix = g_themeDefines.value(QStringLiteral("THEME_PREFIX"));
    if (!prefix.isEmpty())
        text.remove(prefix, Qt::CaseInsensitive);

    static const QRegularExpression reference(QStringLiteral("(\\[\\[([a-zA-z0-9\\-/_\\.]+)\\]\\])"));
    QString result;
    result.reserve(text.size());
    int last = 0;
    QRegularExpressionMatchIterator it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += text.midRef(last, m.capturedStart(0) - last);
        last = m.capturedEnd(0);
        const QString value = g_themeDefines.value(m.captured(2));
        result += value.isEmpty() ? m.captured(0) : value;
    }
    result += text.midRef(last);
    text = result;
}

bool applyStyleSheets(QWidget* widget, const QStringList& paths)
{
    QString joined;
    for (const QString& path : paths) {
        QString sheet;
        if (!loadStyleSheet(path, &sheet))
            continue;
        expandStyleTemplate(sheet);
        joined += QLatin1Char(' ') + sheet;
    }
    if (joined.isEmpty() || !widget)
        return false;
    widget->setStyleSheet(joined);
    return true;
}

QPixmap transparencyPatternPixmap()
{
    static QPixmap* pattern = nullptr;
    if (!pattern) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(qRgb(239, 239, 239));
        static const int dark[8][2] = {{2, 0}, {3, 0}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {0, 3}, {3, 3}};
        for (const auto& p : dark)
            image.setPixel(p[0], p[1], qRgb(220, 220, 220));
        pattern = new QPixmap(QPixmap::fromImage(image));
    }
    return *pattern;
}
