/*
 * Checks how DateTimeFormat settles on a date-time pattern and its locale: from the interface
 * language, from a stored "pattern@locale" text, or from a table row chosen with select(). The
 * setting and the cached choice are shared by the whole process, so init() resets both before each
 * test. Tests that depend on a language write a small language folder and load it through
 * CoLanguage before they ask for a pattern.
 */
#include "StoredSetting.h"

#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/DateTimeFormat.h"

#include <QtTest>

namespace {

// Makes the parent folders first, since QFile::open() does not create them. The result of mkpath()
// is not looked at: if it fails, open() fails too and the caller gets false. The file is closed
// when `file` goes out of scope, so it can be read once the call returns.
bool writeAll(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// An hour past noon tells 24-hour from 12-hour patterns (15 or 3 PM), and the single-digit parts
// show padding: 04.03.21 against 3/4/21.
const QDateTime kMoment(QDate(2021, 3, 4), QTime(15, 6, 7));

} // namespace

// init() leaves the interface language as the previous test set it, so a test whose result depends
// on the language has to call useLanguage() itself.
class TestDateTimeFormat : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Makes `code` the interface language through a language folder that has its file.
    void useLanguage(const QString& code)
    {
        const QString base = m_dir.filePath(QStringLiteral("lang-") + code);
        QVERIFY(writeAll(base + "/lang/en.ini", "[language]\nauto = Automatic\n"));
        QVERIFY(writeAll(base + "/lang/lang.ini", "en = English\n" + code.toUtf8() + " = X\n"));
        // For the code "en" this overwrites the en.ini written above, so "auto = Auto" is what
        // remains.
        QVERIFY(writeAll(base + "/lang/" + code + ".ini", "[language]\nauto = Auto\n"));
        // loadLanguage() is given only the code, so the folder has to be set before it.
        CoLanguage::setLanguageBase(base);
        CoLanguage::loadLanguage(code);
        // A failed check in this helper returns from the helper only: the test is marked failed,
        // but its caller carries on.
        QCOMPARE(CoLanguage::currentLanguage(), code);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init()
    {
        // The setting is emptied before the cache is dropped, so whatever is looked up next starts
        // from the empty setting.
        CoConfigStore::setValue(QStringLiteral("System/DateTimeFormat"), QString());
        DateTimeFormat::clear();
    }

    void table()
    {
        const auto& table = DateTimeFormat::dateTimeFormats();
        QCOMPARE(table.size(), 15);
        QCOMPARE(table.at(0).pattern, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(table.at(13).languages, QStringLiteral("zh_cn,zh_tw"));
        QCOMPARE(table.at(12).locale, QStringLiteral("ko"));
        QCOMPARE(DateTimeFormat::defaultPattern(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }

    // The locale belongs to the table row and is not the language: "de" is formatted with "en".
    // "zh" matches as part of "zh_cn" in the list, while "nl" matches nothing and gets row 0.
    void languageDefault_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("locale");
        QTest::newRow("de uses the dotted short year") << "de" << "dd.MM.yy HH:mm:ss" << "en";
        QTest::newRow("en matches row 8, not row 0") << "en" << "M/d/yy h:mm:ss AP" << "en";
        QTest::newRow("zh_tw is in the Chinese row") << "zh_tw" << "yyyy/M/d APh:mm:ss" << "zh";
        QTest::newRow("zh is a substring of zh_cn") << "zh" << "yyyy/M/d APh:mm:ss" << "zh";
        QTest::newRow("nl is in no list") << "nl" << "yyyy-MM-dd HH:mm:ss" << "en";
    }

    void languageDefault()
    {
        QFETCH(QString, language);
        QFETCH(QString, pattern);
        QFETCH(QString, locale);
        useLanguage(language);
        // No load() comes first, so format() has to settle the pattern and locale by itself.
        QCOMPARE(DateTimeFormat::format(kMoment), QLocale(locale).toString(kMoment, pattern));
        QCOMPARE(DateTimeFormat::currentPattern(), pattern);
        QCOMPARE(DateTimeFormat::currentLocale(), locale);
        // The language default is not written.
        QVERIFY(storedSetting("System", "DateTimeFormat").toString().isEmpty());
    }

    void germanDefaultText()
    {
        useLanguage(QStringLiteral("de"));
        QCOMPARE(DateTimeFormat::format(kMoment), QStringLiteral("04.03.21 15:06:07"));
        // Row 4 has a two-digit year, padded with a zero: 2021 gives 21 and 2005 would give 05.
        QCOMPARE(DateTimeFormat::samples().at(4),
                 QStringLiteral("05.01.%1 07:08:09").arg(QDate::currentDate().year() % 100, 2, 10, QChar('0')));
    }

    // A text that does not split into exactly one pattern and one locale falls back to the "en"
    // default, row 8. A well-formed pair that is not in the table keeps its own pattern but
    // reports index 0, so index 0 alone does not prove that row 0 is in use.
    void storedValue_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("index");
        QTest::newRow("table row 10 is used") << "MMM d, yyyy h:mm:ss AP@en" << "MMM d, yyyy h:mm:ss AP" << 10;
        QTest::newRow("a pair outside the table is used, row 0")
            << "yyyy|MM|dd HH:mm@ko" << "yyyy|MM|dd HH:mm" << 0;
        QTest::newRow("no @ is ignored") << "dd.MM.yyyy HH:mm:ss" << "M/d/yy h:mm:ss AP" << 8;
        QTest::newRow("two @ are ignored") << "dd.MM@yyyy@en" << "M/d/yy h:mm:ss AP" << 8;
    }

    void storedValue()
    {
        QFETCH(QString, stored);
        QFETCH(QString, pattern);
        QFETCH(int, index);
        useLanguage(QStringLiteral("en"));
        CoConfigStore::setValue(QStringLiteral("System/DateTimeFormat"), stored);
        QCOMPARE(DateTimeFormat::currentIndex(), index);
        QCOMPARE(DateTimeFormat::currentPattern(), pattern);
    }

    void selectStores_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("stored");
        QTest::newRow("row 5") << 5 << true;
        QTest::newRow("row 14") << 14 << true;
        QTest::newRow("15 is outside") << 15 << false;
        QTest::newRow("-1 is outside") << -1 << false;
    }

    void selectStores()
    {
        QFETCH(int, index);
        QFETCH(bool, stored);
        // The result says whether something was written, not whether the row exists: a repeated
        // valid row returns false just as 15 and -1 do.
        QCOMPARE(DateTimeFormat::select(index), stored);
        const QString value = storedSetting("System", "DateTimeFormat").toString();
        if (stored) {
            const auto& entry = DateTimeFormat::dateTimeFormats().at(index);
            QCOMPARE(value, entry.pattern + '@' + entry.locale);
            // The same row again writes nothing and says so.
            QVERIFY(!DateTimeFormat::select(index));
        } else {
            QVERIFY(value.isEmpty());
        }
    }

    // select() changes the setting, but format() goes on with the cached pattern until clear(). A
    // caller that wants the new choice to show at once must clear the cache.
    void selectKeepsCacheUntilCleared()
    {
        useLanguage(QStringLiteral("en"));
        const QString before = DateTimeFormat::format(kMoment);
        QVERIFY(DateTimeFormat::select(5));
        QCOMPARE(DateTimeFormat::format(kMoment), before);
        DateTimeFormat::clear();
        QCOMPARE(DateTimeFormat::format(kMoment), QStringLiteral("04.03.2021 15:06:07"));
        QCOMPARE(DateTimeFormat::currentIndex(), 5);
    }

    // A miss gives 0 and not -1, so the result can be used directly as a table row.
    void indexForLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("index");
        QTest::newRow("es") << "es" << 2;
        QTest::newRow("it is in pt,it") << "it" << 6;
        QTest::newRow("ja") << "ja" << 11;
        QTest::newRow("case-sensitive") << "DE" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void indexForLanguage()
    {
        QFETCH(QString, language);
        QFETCH(int, index);
        QCOMPARE(DateTimeFormat::indexForLanguage(language), index);
    }

    void samplesFollowTheTable()
    {
        const QStringList samples = DateTimeFormat::samples();
        QCOMPARE(samples.size(), 15);
        const QDateTime sample(QDate(QDate::currentDate().year(), 1, 5), QTime(7, 8, 9));
        QCOMPARE(samples.at(0), sample.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QCOMPARE(samples.at(10), QLocale("en").toString(sample, QStringLiteral("MMM d, yyyy h:mm:ss AP")));
        // Compared with fixed text, so the English month name is checked without relying on
        // QLocale for the expected value.
        QVERIFY(samples.at(10).startsWith(QStringLiteral("Jan 5, ")));
    }
};

QTEST_GUILESS_MAIN(TestDateTimeFormat)
#include "tst_datetimeformat.moc"
