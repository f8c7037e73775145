#include "common/shell/CoLanguage.h"

#include "common/shell/CoConfigStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLocale>

namespace CoLanguage {
namespace {

QString g_base = QStringLiteral(":/res");
LangTable g_english;
LangTable g_englishResolved;
LangTable g_active;
LangTable g_languageList;
QString g_currentCode;
QString g_overrideFile;
bool g_installed = false;

void finishTable(LangTable& table)
{
    table.stripComments();
    table.applyPlatformVariants();
    table.resolveReferences();
}

QString cleanKey(const char* sourceText)
{
    QString key = QString::fromUtf8(sourceText).trimmed();
    key.remove(QLatin1Char('&'));
    return key;
}

// The system locale's code with a language file: the full name, else its language part.
QString systemLanguageWithFile()
{
    QString name = QLocale::system().name().toLower();
    if (!languageFilePath(name).isEmpty())
        return name;
    const int underscore = name.lastIndexOf(QLatin1Char('_'));
    name = underscore < 0 ? QString() : name.left(underscore);
    if (!name.isEmpty() && !languageFilePath(name).isEmpty())
        return name;
    return QString();
}

} // namespace

LangTranslator::LangTranslator(QObject* parent)
    : QTranslator(parent)
{
}

QString LangTranslator::translate(const char* context, const char* sourceText,
                                  const char* disambiguation, int n) const
{
    QString key;
    if (context && qstrcmp(context, "MAC_APPLICATION_MENU") == 0) {
        key = QStringLiteral("mac_application_menu/") + cleanKey(sourceText);
    } else {
        if (!sourceText || !*sourceText)
            return QStringLiteral("");
        key = cleanKey(sourceText);
    }
    const QString text = lookup(key);
    if (!text.isNull())
        return text;
    return QTranslator::translate(context, sourceText, disambiguation, n);
}

bool LangTranslator::isEmpty() const
{
    return false;
}

LangTranslator* translator()
{
    // Lives until process exit; never deleted so no static destruction order can bite.
    static LangTranslator* instance = new LangTranslator();
    return instance;
}

// Created during static initialisation, as the rest of the process expects it to exist.
static LangTranslator* const s_translator = translator();

void loadLanguage(const QString& code)
{
    if (!g_installed && QCoreApplication::instance()) {
        QCoreApplication::installTranslator(s_translator);
        g_installed = true;
    }
    g_languageList.load(g_base + QStringLiteral("/lang/lang.ini"), false);
    g_english.load(languageFilePath(QStringLiteral("en")), false);
    g_englishResolved.assign(g_english);
    finishTable(g_englishResolved);
    g_active.assign(g_englishResolved);
    g_currentCode = QStringLiteral("en");

    if (!g_overrideFile.isEmpty()) {
        g_active.load(g_overrideFile, true);
        finishTable(g_active);
        return;
    }

    QString file;
    QString chosen;
    if (!code.isEmpty())
        file = languageFilePath(code);
    if (!file.isEmpty()) {
        chosen = code;
    } else {
        chosen = systemLanguageWithFile();
        if (chosen.isEmpty())
            return;
        file = languageFilePath(chosen);
    }
    g_currentCode = chosen;
    g_active.assign(g_english);
    g_active.load(file, true);
    finishTable(g_active);
}

void loadLanguageFromSettings()
{
    loadLanguage(CoConfigStore::stringValue(QStringLiteral("System/Language"), QString()));
}

QString languageSetting()
{
    return CoConfigStore::stringValue(QStringLiteral("System/Language"), QString());
}

bool setLanguage(const QString& code)
{
    if (code == languageSetting())
        return false;
    CoConfigStore::setValue(QStringLiteral("System/Language"), code);
    if (QCoreApplication* app = QCoreApplication::instance())
        QCoreApplication::postEvent(app, new QEvent(QEvent::LanguageChange));
    return true;
}

QString currentLanguage()
{
    return g_currentCode;
}

QString languageFilePath(const QString& code)
{
    const QString path = g_base + QStringLiteral("/lang/") + code + QStringLiteral(".ini");
    return QFileInfo::exists(path) ? path : QString();
}

QString systemLanguage()
{
    const QString code = systemLanguageWithFile();
    return code.isEmpty() ? QStringLiteral("en") : code;
}

QList<QPair<QString, QString>> languageList()
{
    return g_languageList.entries();
}

QString languageDisplayName(const QString& code)
{
    const QString system = systemLanguage();
    QString result;
    QString systemName;
    bool matched = false;
    for (const auto& entry : g_languageList.entries()) {
        if (entry.first == code) {
            result = entry.second;
            matched = true;
        }
        if (entry.first == system)
            systemName = entry.second;
    }
    if (matched)
        return result;
    result = QCoreApplication::translate("CoLanguage", "language/auto");
    if (!systemName.isEmpty())
        result += QStringLiteral(" - ") + systemName;
    return result;
}

void setLanguageOverrideFile(const QString& filePath)
{
    g_overrideFile = filePath;
}

void setLanguageBase(const QString& folder)
{
    g_base = folder;
}

QString exportLanguageText()
{
    return g_active.exportText();
}

QString lookup(const QString& key)
{
    return g_active.value(key);
}

} // namespace CoLanguage
