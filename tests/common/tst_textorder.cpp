/*
 * Checks three free text helpers: a comparison that orders embedded numbers by value, a byte count
 * formatter and a wildcard filter. Each test except the sorting one takes its rows from the
 * function of the same name ending in _data, and Qt Test runs it once per row. The default locale
 * is set once before the first test, because the expected size strings contain its separators.
 */
#include <QtTest>

#include "common/text/FormatByteSize.h"
#include "common/text/NaturalCompare.h"
#include "common/text/PatternMatch.h"

class TestTextOrder : public QObject {
    Q_OBJECT
private slots:
    // Fixes the group separator to a comma and the decimal point to a dot, so rows such as
    // "1,023B" and "1.5MB" do not depend on the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void naturalCompare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("caseSensitive");
        QTest::addColumn<int>("expected");
        QTest::newRow("img2 < img10") << "img2" << "img10" << 0 << -1;
        QTest::newRow("img10 > img2") << "img10" << "img2" << 0 << 1;
        QTest::newRow("empty = empty") << "" << "" << 0 << 0;
        QTest::newRow("empty < a") << "" << "a" << 0 << -1;
        QTest::newRow("a > empty") << "a" << "" << 0 << 1;
        QTest::newRow("a10b > a9c") << "a10b" << "a9c" << 0 << 1;
        QTest::newRow("a = A nocase") << "a" << "A" << 0 << 0;
        QTest::newRow("A < a case") << "A" << "a" << 1 << -1;
        QTest::newRow("File = file nocase") << "File" << "file" << 0 << 0;
        QTest::newRow("blank skipped") << "a 1" << "a1" << 0 << 0;
        // A leading zero takes the run out of ordering by value: 01 comes before 1, and in
        // naturalSort() img02 even comes before IMG1.
        QTest::newRow("x01 < x1") << "x01" << "x1" << 0 << -1;
        QTest::newRow("x1 > x01") << "x1" << "x01" << 0 << 1;
        QTest::newRow("prefix first") << "img" << "img1" << 0 << -1;
        QTest::newRow("same number, rest decides") << "img12a" << "img12b" << 0 << -1;
        QTest::newRow("equal runs continue") << "a12b3" << "a12b10" << 0 << -1;
        QTest::newRow("longer number") << "a123" << "a99" << 0 << 1;
        QTest::newRow("zero run shorter") << "v0.5" << "v0.50" << 0 << -1;
        QTest::newRow("zero runs equal") << "a007b" << "a007c" << 0 << -1;
        QTest::newRow("digit vs letter") << "a1" << "ab" << 0 << -1;
        QTest::newRow("identical") << "photo 2024.jpg" << "photo 2024.jpg" << 1 << 0;
    }
    void naturalCompare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, caseSensitive);
        QFETCH(int, expected);
        // The leading :: is required, since the slot of the same name hides the free function.
        // QCOMPARE wants the exact value, so the result has to be -1, 0 or 1, not just a number of
        // the right sign.
        QCOMPARE(::naturalCompare(a, b, caseSensitive), expected);
    }

    void naturalSort()
    {
        // No two of these names compare equal, so std::sort, which is not stable, can give only
        // one order.
        QStringList names{"img10.jpg", "IMG1.jpg", "img2.jpg", "img 3.jpg", "img02.jpg"};
        std::sort(names.begin(), names.end(),
                  [](const QString& x, const QString& y) { return ::naturalCompare(x, y, 0) < 0; });
        QCOMPARE(names, QStringList({"img02.jpg", "IMG1.jpg", "img2.jpg", "img 3.jpg", "img10.jpg"}));
    }

    void formatByteSize_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << quint64(0) << "0B";
        QTest::newRow("512") << quint64(512) << "512B";
        QTest::newRow("1023") << quint64(1023) << "1,023B";
        QTest::newRow("1024") << quint64(1024) << "1KB";
        // KB values are cut, not rounded: 1536 / 1024 is 1.5 and gives 1KB.
        QTest::newRow("1536") << quint64(1536) << "1KB";
        QTest::newRow("1048575") << quint64(1048575) << "1,023KB";
        QTest::newRow("1MiB") << (quint64(1) << 20) << "1.0MB";
        QTest::newRow("1572864") << quint64(1572864) << "1.5MB";
        // The unit is chosen from the byte count before rounding. One byte below 2^30 is still
        // shown in MB, and 1023.999999 then rounds to 1,024.0.
        QTest::newRow("1GiB-1") << (quint64(1) << 30) - 1 << "1,024.0MB";
        QTest::newRow("3221225472") << quint64(3221225472ULL) << "3.00GB";
        QTest::newRow("2^40") << (quint64(1) << 40) << "1.000TB";
        QTest::newRow("huge") << quint64(1536) * (quint64(1) << 40) << "1,536.000TB";
    }
    void formatByteSize()
    {
        QFETCH(quint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(::formatByteSize(bytes), expected);
    }

    void matchesAnyPattern_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<bool>("expected");
        // An empty list means no filter, so it accepts even an empty text.
        QTest::newRow("empty list, empty text") << "" << QStringList() << true;
        QTest::newRow("empty list") << "x.txt" << QStringList() << true;
        QTest::newRow("jpg matches") << "a.JPG" << QStringList({"*.jpg"}) << true;
        QTest::newRow("txt does not") << "a.txt" << QStringList({"*.jpg", "*.png"}) << false;
        QTest::newRow("second pattern") << "b.png" << QStringList({"*.jpg", "*.png"}) << true;
        QTest::newRow("whole text only") << "a.jpg.txt" << QStringList({"*.jpg"}) << false;
    }
    void matchesAnyPattern()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, patterns);
        QFETCH(bool, expected);
        // Case is ignored because of the flag given to QRegExp here, which is what lets a.JPG
        // match *.jpg.
        QList<QRegExp> list;
        for (const QString& p : patterns)
            list.append(QRegExp(p, Qt::CaseInsensitive, QRegExp::Wildcard));
        QCOMPARE(::matchesAnyPattern(text, list), expected);
    }
};

QTEST_GUILESS_MAIN(TestTextOrder)
#include "tst_textorder.moc"
