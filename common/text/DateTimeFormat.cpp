#include "common/text/DateTimeFormat.h"

#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"

#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

namespace {

const DateTimeFormat::Row Rows[DateTimeFormat::RowCount] = {
    {"yyyy-MM-dd HH:mm:ss", "en", ""},
    {"yyyy-MM-dd h:mm:ss AP", "en", ""},
    {"d/M/yy H:mm:ss", "en", "es"},
    {"d/M/yy h:mm:ss AP", "en", ""},
    {"dd.MM.yy HH:mm:ss", "en", "de"},
    {"dd.MM.yyyy HH:mm:ss", "en", ""},
    {"dd/MM/yy HH:mm:ss", "en", "pt,it"},
    {"dd/MM/yyyy HH:mm:ss", "en", "fr"},
    {"M/d/yy h:mm:ss AP", "en", "en"},
    {"M/d/yyyy h:mm:ss AP", "en", ""},
    {"MMM d, yyyy h:mm:ss AP", "en", ""},
    {"yyyy/MM/dd H:mm:ss", "en", "ja"},
    {"yyyy. M. d. AP h:mm:ss", "ko", "ko"},
    {"yyyy/M/d APh:mm:ss", "zh", "zh_cn,zh_tw"},
    {"d/M/yyyy APh:mm:ss", "zh", ""},
};

const QString SettingKey = QStringLiteral("System/DateTimeFormat");

// Information rows are built on loader and GUI threads alike.
QMutex& choiceMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& pattern()
{
    static QString value;
    return value;
}

QString& localeName()
{
    static QString value;
    return value;
}

void establish()
{
    if (!pattern().isEmpty())
        return;
    const QString stored = CoConfigStore::stringValue(SettingKey, QString());
    if (!stored.isEmpty()) {
        const QStringList parts = stored.split(QLatin1Char('@'), Qt::KeepEmptyParts);
        if (parts.size() == 2) {
            pattern() = parts.at(0);
            localeName() = parts.at(1);
        }
    }
    if (pattern().isEmpty()) {
        const DateTimeFormat::Row& r = Rows[DateTimeFormat::defaultRow(CoLanguage::currentLanguage())];
        pattern() = QLatin1String(r.pattern);
        localeName() = QLatin1String(r.locale);
    }
}

} // namespace

const DateTimeFormat::Row& DateTimeFormat::row(int index)
{
    return Rows[qBound(0, index, RowCount - 1)];
}

int DateTimeFormat::defaultRow(const QString& language)
{
    for (int i = 0; i < RowCount; ++i) {
        if (QLatin1String(Rows[i].languages).contains(language, Qt::CaseSensitive) && !language.isEmpty())
            return i;
    }
    return 0;
}

QString DateTimeFormat::text(const QDateTime& dateTime)
{
    QMutexLocker lock(&choiceMutex());
    establish();
    return QLocale(localeName()).toString(dateTime, pattern());
}

QString DateTimeFormat::currentPattern()
{
    QMutexLocker lock(&choiceMutex());
    establish();
    return pattern();
}

QString DateTimeFormat::currentLocaleName()
{
    QMutexLocker lock(&choiceMutex());
    establish();
    return localeName();
}

void DateTimeFormat::reset()
{
    QMutexLocker lock(&choiceMutex());
    pattern().clear();
    localeName().clear();
}

QStringList DateTimeFormat::samples()
{
    const QDateTime sample(QDate(QDate::currentDate().year(), 1, 5), QTime(7, 8, 9), Qt::LocalTime);
    QStringList texts;
    for (const Row& r : Rows)
        texts << QLocale(QLatin1String(r.locale)).toString(sample, QLatin1String(r.pattern));
    return texts;
}

int DateTimeFormat::currentRow()
{
    QMutexLocker lock(&choiceMutex());
    establish();
    for (int i = 0; i < RowCount; ++i) {
        if (pattern() == QLatin1String(Rows[i].pattern) && localeName() == QLatin1String(Rows[i].locale))
            return i;
    }
    return 0;
}

bool DateTimeFormat::choose(int index)
{
    if (index < 0 || index >= RowCount)
        return false;
    const QString text = QLatin1String(Rows[index].pattern) + QLatin1Char('@') + QLatin1String(Rows[index].locale);
    if (CoConfigStore::stringValue(SettingKey, QString()) == text)
        return false;
    CoConfigStore::setValue(SettingKey, text);
    reset();
    return true;
}
