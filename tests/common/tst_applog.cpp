/*
 * Checks the process-wide text log and the testing flag next to it, both reached through free
 * functions. The log grows for as long as the program runs and the tests never clear it, so all
 * but the first take its length or content beforehand, or look at its last line. The check for an
 * empty log must stay first, since QtTest runs the slots in the order declared.
 */
#include "common/shell/AppLog.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <atomic>

class TestAppLog : public QObject {
    Q_OBJECT

private slots:
    void startsEmptyAndNotTesting();
    void lineFormat();
    void markersStayAsWritten_data();
    void markersStayAsWritten();
    void onlyAppends();
    void concurrentAppendsGiveWholeLines();
    void testingModeIsProcessWide();
};

void TestAppLog::startsEmptyAndNotTesting()
{
    QVERIFY(logText().isEmpty());
    QVERIFY(!isTestingMode());
}

void TestAppLog::lineFormat()
{
    // The stamp holds whole seconds, so the bounds are a second wide on each side.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    appendLog(QStringLiteral("MainApplication"), QStringLiteral("start"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const QString text = logText();
    QVERIFY(text.endsWith(QLatin1Char('\n')));
    // The text ends in a newline, so without skipping empty parts the last piece would be an empty
    // string.
    const QString line = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).last();
    const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d) MainApplication start$"));
    const QRegularExpressionMatch match = form.match(line);
    QVERIFY2(match.hasMatch(), qPrintable(line));
    const QDateTime when = QDateTime::fromString(match.captured(1), Qt::ISODate);
    QVERIFY(when.isValid());
    // The lower bound loses its milliseconds before the comparison: a bound of 12:00:04.700
    // becomes 12:00:04.000, as coarse as the stamp.
    QVERIFY(when >= before.addMSecs(-before.time().msec()));
    QVERIFY(when <= after);
}

// Text that looks like QString::arg() markers must come through untouched. Filling "%1 %2 %3" by
// one arg() after another would break the second row: the source "%3" gives "<time> %3 %3", and
// the message then replaces both.
void TestAppLog::markersStayAsWritten_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");

    QTest::newRow("geometry form") << "MainWindow" << "g=%1:%2x%3-%4x%5";
    QTest::newRow("marker in source") << "%3" << "%1 %2";
    QTest::newRow("percent signs") << "ThumbnailDatabase" << "100% done %%1 %L2";
    // The space after the source is written even when no message follows.
    QTest::newRow("empty message") << "Src" << "";
    QTest::newRow("unicode") << "Quelle" << "\u00fcber \u65e5\u672c";
}

void TestAppLog::markersStayAsWritten()
{
    QFETCH(QString, source);
    QFETCH(QString, message);

    const int start = logText().size();
    appendLog(source, message);
    const QString added = logText().mid(start);
    // "<19-character date-time> <source> <message>\n"
    QCOMPARE(added.mid(19), QLatin1Char(' ') + source + QLatin1Char(' ') + message + QLatin1Char('\n'));
    QVERIFY(QDateTime::fromString(added.left(19), Qt::ISODate).isValid());
}

void TestAppLog::onlyAppends()
{
    const QString before = logText();
    appendLog(QStringLiteral("A"), QStringLiteral("one"));
    appendLog(QStringLiteral("B"), QStringLiteral("two"));
    const QString now = logText();
    QVERIFY(now.startsWith(before));
    QVERIFY(now.endsWith(QStringLiteral(" B two\n")));
    QCOMPARE(now.mid(before.size()).count(QLatin1Char('\n')), 2);
}

// Eight writers add 300 lines each while a reader keeps copying the log. The order between writers
// is open, but lines must be whole and each writer's lines in sequence.
void TestAppLog::concurrentAppendsGiveWholeLines()
{
    const int threads = 8;
    const int perThread = 300;
    const int start = logText().size();
    std::atomic<bool> readerRun{true};

    // A reader copying the text while writers append must never see a torn line.
    std::atomic<int> tornReads{0};
    QThread* reader = QThread::create([&] {
        while (readerRun.load()) {
            const QString text = logText();
            if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
                ++tornReads;
        }
    });
    reader->start();

    QList<QThread*> writers;
    for (int t = 0; t < threads; ++t) {
        // perThread needs no capture, being a constant known at compile time; t must be copied, as
        // the loop changes it before the thread may have read it.
        writers.append(QThread::create([t] {
            for (int i = 0; i < perThread; ++i)
                appendLog(QStringLiteral("writer%1").arg(t), QStringLiteral("line %1 of %2").arg(i).arg(t));
        }));
    }
    for (QThread* w : writers)
        w->start();
    for (QThread* w : writers) {
        QVERIFY(w->wait(30000));
        delete w;
    }
    // Stopped after the writers are done, so the reader covers their whole run. It has to be
    // joined before this method returns, as its lambda refers to local variables.
    readerRun = false;
    QVERIFY(reader->wait(30000));
    delete reader;
    QCOMPARE(tornReads.load(), 0);

    const QStringList lines = logText().mid(start).split(QLatin1Char('\n'));
    // 8 * 300 = 2400 lines, plus the empty piece after the last newline.
    QCOMPARE(lines.size(), threads * perThread + 1);
    QVERIFY(lines.last().isEmpty());
    const QRegularExpression form(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d writer(\\d+) line (\\d+) of (\\d+)$"));
    QSet<QString> seen;
    QVector<int> next(threads, 0);
    for (int n = 0; n < lines.size() - 1; ++n) {
        const QRegularExpressionMatch m = form.match(lines.at(n));
        QVERIFY2(m.hasMatch(), qPrintable(lines.at(n)));
        const int t = m.captured(1).toInt();
        // The number stands in both the source and the message, so a line pieced together from two
        // writers would show here.
        QCOMPARE(m.captured(3).toInt(), t);
        // Each writer's lines keep their order.
        QCOMPARE(m.captured(2).toInt(), next[t]);
        ++next[t];
    }
    // Together with the order check this proves that no line was lost or written twice.
    for (int t = 0; t < threads; ++t)
        QCOMPARE(next.at(t), perThread);
}

void TestAppLog::testingModeIsProcessWide()
{
    setTestingMode(true);
    bool seen = false;
    // Read on another thread, where a flag kept per thread would still be false. The result is
    // looked at only after wait(), when that thread has finished writing it.
    QThread* other = QThread::create([&seen] { seen = isTestingMode(); });
    other->start();
    QVERIFY(other->wait(5000));
    delete other;
    QVERIFY(seen);
    setTestingMode(false);
    QVERIFY(!isTestingMode());
}

// Nothing here needs a window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestAppLog)
#include "tst_applog.moc"
