/*
 * Checks the date-time table by row number, both for language defaults and for stored texts, and
 * then reads the colour popup's images and palettes from Qt resource paths. No test here loads an
 * interface language: the language is either passed as an argument or read from
 * CoLanguage::currentLanguage() to work out the expected fallback. The stored setting and the
 * cached choice are shared by the date-time tests, so init() resets them, while the resource tests
 * depend on neither.
 */
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/DateTimeFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QtTest>

// The date-time pattern table and, beside it, the picker images compiled into the toolkit.
class TestDateTimeTable : public QObject {
    Q_OBJECT
private slots:
    void init();
    void defaultRows_data();
    void defaultRows();
    void storedChoice_data();
    void storedChoice();
    void samples();
    void choosingStoresOnce();
    void pickerImagesAreCompiledIn();
    void presetPalettesAreCompiledIn_data();
    void presetPalettesAreCompiledIn();
};

// QtTest calls this before each data row as well, so a text stored by one row of storedChoice()
// cannot reach the next.
void TestDateTimeTable::init()
{
    CoConfigStore::setValue(QStringLiteral("System/DateTimeFormat"), QString());
    DateTimeFormat::clear();
}

// Rows 12 and 13 carry their own locales, "ko" and "zh", because the locale decides which words AP
// turns into. The purely numeric rows for "de" and "it" use "en".
void TestDateTimeTable::defaultRows_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("locale");
    QTest::newRow("de") << "de" << 4 << "dd.MM.yy HH:mm:ss" << "en";
    QTest::newRow("zh in zh_cn,zh_tw") << "zh" << 13 << "yyyy/M/d APh:mm:ss" << "zh";
    QTest::newRow("zh_tw") << "zh_tw" << 13 << "yyyy/M/d APh:mm:ss" << "zh";
    QTest::newRow("en: row 8, not row 0") << "en" << 8 << "M/d/yy h:mm:ss AP" << "en";
    QTest::newRow("ko") << "ko" << 12 << "yyyy. M. d. AP h:mm:ss" << "ko";
    QTest::newRow("it in pt,it") << "it" << 6 << "dd/MM/yy HH:mm:ss" << "en";
    QTest::newRow("unlisted language") << "nl" << 0 << "yyyy-MM-dd HH:mm:ss" << "en";
}

void TestDateTimeTable::defaultRows()
{
    QFETCH(QString, language);
    QFETCH(int, row);
    QFETCH(QString, pattern);
    QFETCH(QString, locale);
    // The language is an argument here, so the result does not depend on the one that is loaded.
    QCOMPARE(DateTimeFormat::indexForLanguage(language), row);
    QCOMPARE(DateTimeFormat::dateTimeFormats().at(row).pattern, pattern);
    QCOMPARE(DateTimeFormat::dateTimeFormats().at(row).locale, locale);
}

void TestDateTimeTable::storedChoice_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("row");
    // Worked out at run time, because the fallback for an ignored text follows whichever language
    // is current. Writing one pattern here would tie the test to one language.
    const QString languageDefault = DateTimeFormat::dateTimeFormats().at(DateTimeFormat::indexForLanguage(CoLanguage::currentLanguage())).pattern;
    QTest::newRow("row 5") << "dd.MM.yyyy HH:mm:ss@en" << "dd.MM.yyyy HH:mm:ss" << 5;
    QTest::newRow("row 13") << "yyyy/M/d APh:mm:ss@zh" << "yyyy/M/d APh:mm:ss" << 13;
    // Row -1 is a marker for "the language's default row" and is never used as an index;
    // storedChoice() tests for it before comparing.
    QTest::newRow("a text without @ is ignored") << "dd.MM.yyyy HH:mm:ss" << languageDefault << -1;
    QTest::newRow("two @ are ignored") << "dd@MM@en" << languageDefault << -1;
    QTest::newRow("pattern not in the table: used, row 0 marked") << "yyyy|MM@en" << "yyyy|MM" << 0;
}

void TestDateTimeTable::storedChoice()
{
    QFETCH(QString, stored);
    QFETCH(QString, pattern);
    QFETCH(int, row);
    CoConfigStore::setValue(QStringLiteral("System/DateTimeFormat"), stored);
    // The cache is dropped between storing and loading, so that load() has to take up the new text
    // instead of an earlier choice.
    DateTimeFormat::clear();
    DateTimeFormat::load();
    QCOMPARE(DateTimeFormat::currentPattern(), pattern);
    if (row >= 0)
        QCOMPARE(DateTimeFormat::currentIndex(), row);
    else
        QCOMPARE(DateTimeFormat::currentIndex(), DateTimeFormat::indexForLanguage(CoLanguage::currentLanguage()));
}

// Each sample shows 5 January of the current year at 07:08:09. The expected texts are put together
// by hand, which also checks the padding: row 4 gives "05.01." where row 8 gives "1/5/", and 07
// becomes 7 in the 12-hour rows.
void TestDateTimeTable::samples()
{
    const QStringList texts = DateTimeFormat::samples();
    QCOMPARE(texts.size(), 15);
    // The remainder loses its leading zero as a number, so 2005 would give "5" and is padded to
    // "05".
    const QString yy = QString::number(QDate::currentDate().year() % 100).rightJustified(2, QLatin1Char('0'));
    const QString yyyy = QString::number(QDate::currentDate().year());
    QCOMPARE(texts.at(0), yyyy + QStringLiteral("-01-05 07:08:09"));
    QCOMPARE(texts.at(4), QStringLiteral("05.01.") + yy + QStringLiteral(" 07:08:09"));
    QCOMPARE(texts.at(8), QStringLiteral("1/5/") + yy + QStringLiteral(" 7:08:09 AM"));
    QCOMPARE(texts.at(10), QStringLiteral("Jan 5, ") + yyyy + QStringLiteral(" 7:08:09 AM"));
}

void TestDateTimeTable::choosingStoresOnce()
{
    QVERIFY(DateTimeFormat::select(5));
    QCOMPARE(CoConfigStore::stringValue(QStringLiteral("System/DateTimeFormat")), QStringLiteral("dd.MM.yyyy HH:mm:ss@en"));
    QCOMPARE(DateTimeFormat::currentIndex(), 5);
    // Choosing the current row again, or a row outside 0 to 14, returns false and leaves row 5
    // selected.
    QVERIFY(!DateTimeFormat::select(5));
    QVERIFY(!DateTimeFormat::select(15));
    QVERIFY(!DateTimeFormat::select(-1));
    QCOMPARE(DateTimeFormat::currentIndex(), 5);
}

// Five pickers with a normal and a disabled image plus six single images make 16 names, and each
// name is loaded in plain and @2x form.
void TestDateTimeTable::pickerImagesAreCompiledIn()
{
    const QString folder = QStringLiteral(":/res/themes/coreutil/");
    QStringList names;
    for (const char* base : {"color_recommended", "color_rgb", "color_spectrum", "color_swatch", "color_wheel"}) {
        names << QLatin1String(base) + QStringLiteral("_nor") << QLatin1String(base) + QStringLiteral("_dis");
    }
    names << QStringLiteral("colorpicker_nor") << QStringLiteral("colorpicker_hov") << QStringLiteral("colorpicker_pre")
          << QStringLiteral("combo_nor") << QStringLiteral("common_cancel_ico") << QStringLiteral("popup_close_ico");
    for (const QString& name : qAsConst(names)) {
        const QImage plain(folder + name + QStringLiteral(".png"));
        const QImage twice(folder + name + QStringLiteral("@2x.png"));
        QVERIFY2(!plain.isNull(), qPrintable(name));
        // This also catches a missing @2x image: a null image has size 0x0, which cannot be twice
        // the size of a plain image that has loaded.
        QCOMPARE(twice.size(), plain.size() * 2);
    }
    // A disabled image is drawn fainter than its normal one.
    const QImage normal(folder + QStringLiteral("color_wheel_nor.png"));
    const QImage disabled(folder + QStringLiteral("color_wheel_dis.png"));
    int normalAlpha = 0, disabledAlpha = 0;
    // Adds up the opacity of both images over the same coordinates, so the two need equal
    // dimensions. An int is enough for about 8.4 million fully opaque pixels at 255 each.
    for (int y = 0; y < normal.height(); ++y) {
        for (int x = 0; x < normal.width(); ++x) {
            normalAlpha += qAlpha(normal.pixel(x, y));
            disabledAlpha += qAlpha(disabled.pixel(x, y));
        }
    }
    // A fully transparent image would pass the next check as well, so it is ruled out first.
    QVERIFY(disabledAlpha > 0);
    QVERIFY(disabledAlpha < normalAlpha / 2);
}

void TestDateTimeTable::presetPalettesAreCompiledIn_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("first");
    QTest::newRow("recommended") << QStringLiteral(":/res/coreutil/colorpreset1.ini") << 25 << QStringLiteral("ffe6e6");
    QTest::newRow("swatches") << QStringLiteral(":/res/coreutil/colorpreset2.ini") << 26 << QStringLiteral("ffffff");
}

// The colour popup's palettes live in the program itself: this test registers no resource bundle.
void TestDateTimeTable::presetPalettesAreCompiledIn()
{
    QFETCH(QString, path);
    QFETCH(int, rows);
    QFETCH(QString, first);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(path));
    QStringList colourRows;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Blank lines and lines starting with # or ; are not counted. Anything else counts as a
        // colour row, so a section header would fail the five-field check below.
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')) && !line.startsWith(QLatin1Char(';')))
            colourRows << line;
    }
    // This has to come before first() below, which must not be called on an empty list; a mismatch
    // ends the test here.
    QCOMPARE(colourRows.size(), rows);
    for (const QString& row : qAsConst(colourRows))
        QCOMPARE(row.split(QLatin1Char(',')).size(), 5);
    QCOMPARE(colourRows.first().split(QLatin1Char(',')).first().trimmed().toLower(), first);
}

QTEST_MAIN(TestDateTimeTable)
#include "tst_datetimetable.moc"
