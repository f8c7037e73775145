// The program's own copier: copies and moves with conflicts answered, and a report of what
// really happened to every file.
#include "browser/copy/FileCopier.h"

#include "AnswerNextBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Different colours give files with different bytes, so comparing contents tells which picture
// stands at a path.
void writePicture(const QString& path, QRgb color)
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(color);
    QVERIFY(image.save(path, "PNG"));
}

// A file that cannot be opened reads as empty, so comparing it with a real picture's bytes fails.
QByteArray contents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

// The copier does its work before copy or move returns: the tests read the signals and the disk
// right after the call, without waiting.
class TestCopy : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_src;
    QString m_dst;
    // Raised twice in each init, so every test and every data row gets unused folders: src-1 and
    // dst-2, then src-3 and dst-4.
    int m_serial = 0;

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_src = m_dir.path() + "/src-" + QString::number(++m_serial);
        m_dst = m_dir.path() + "/dst-" + QString::number(++m_serial);
        QVERIFY(QDir().mkpath(m_src));
        QVERIFY(QDir().mkpath(m_dst));
        writePicture(m_src + "/a.png", qRgb(255, 0, 0));
        writePicture(m_src + "/b.png", qRgb(0, 255, 0));
        writePicture(m_src + "/c.png", qRgb(0, 0, 255));
    }

    // started and finished come once each even without files, so a listener can rely on them as a
    // pair.
    void emptyListStartsAndFinishes()
    {
        FileCopier copier(nullptr);
        QSignalSpy started(&copier, &FileCopier::started);
        QSignalSpy processed(&copier, &FileCopier::processed);
        QSignalSpy finished(&copier, &FileCopier::finished);
        copier.copy(QStringList(), m_dst);
        QCOMPARE(started.count(), 1);
        QCOMPARE(processed.count(), 0);
        QCOMPARE(finished.count(), 1);
    }

    // a.png is listed twice. The second time it meets the copy that this same job made, and it is
    // reported at the same path again, with no "a (1).png" beside it: four reports, three files.
    void copiesInListOrder()
    {
        FileCopier copier(nullptr);
        QStringList order;
        connect(&copier, &FileCopier::started, [&] { order << "started"; });
        // The bool is formatted as a number, so a success reads as 1.
        connect(&copier, &FileCopier::processed, [&](bool ok, QString src, QString dst) {
            order << QString("%1 %2 %3").arg(ok).arg(QFileInfo(src).fileName(), dst);
        });
        connect(&copier, &FileCopier::finished, [&] { order << "finished"; });
        const QStringList sources = {m_src + "/c.png", m_src + "/a.png", m_src + "/b.png", m_src + "/a.png"};
        copier.copy(sources, m_dst);
        QCOMPARE(order, QStringList({"started", "1 c.png " + m_dst + "/c.png", "1 a.png " + m_dst + "/a.png",
                                     "1 b.png " + m_dst + "/b.png", "1 a.png " + m_dst + "/a.png", "finished"}));
        QCOMPARE(contents(m_dst + "/a.png"), contents(m_src + "/a.png"));
        QVERIFY(QFile::exists(m_src + "/a.png"));
        // No temporary file is left behind.
        QCOMPARE(QDir(m_dst).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    void moveRenamesWithinFileSystem()
    {
        FileCopier copier(nullptr);
        QSignalSpy processed(&copier, &FileCopier::processed);
        // Read beforehand, because the source is gone after the move.
        const QByteArray before = contents(m_src + "/b.png");
        copier.move({m_src + "/b.png"}, m_dst);
        QCOMPARE(processed.count(), 1);
        QCOMPARE(processed.at(0).at(0).toBool(), true);
        QCOMPARE(processed.at(0).at(2).toString(), m_dst + "/b.png");
        QVERIFY(!QFile::exists(m_src + "/b.png"));
        QCOMPARE(contents(m_dst + "/b.png"), before);
    }

    // Sources that cannot be copied are reported at the path they would have had, where nothing
    // stands: a view reloading it finds no file.
    void missingSourceAndFolderCopyNothing()
    {
        FileCopier copier(nullptr);
        QSignalSpy processed(&copier, &FileCopier::processed);
        copier.copy({m_src + "/none.png", m_src}, m_dst);
        QCOMPARE(processed.count(), 2);
        // True does not promise that a file was made, so a receiver has to look at the path
        // itself.
        QCOMPARE(processed.at(0).at(0).toBool(), true);
        QCOMPARE(processed.at(0).at(2).toString(), m_dst + "/none.png");
        QCOMPARE(processed.at(1).at(0).toBool(), true);
        QCOMPARE(processed.at(1).at(2).toString(), m_dst + "/" + QFileInfo(m_src).fileName());
        QCOMPARE(QDir(m_dst).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // dstName is the name reported for a.png, empty when it was not copied. dstHasNew is about
    // a.png in the target alone: keeping both leaves the old bytes there and puts the new ones in
    // "a (1).png". srcKept is false only for moves that went through.
    void conflict_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("dstName");
        QTest::addColumn<bool>("dstHasNew");
        QTest::addColumn<bool>("srcKept");
        QTest::newRow("copy skip") << int(FileCopier::Skip) << false << false << "" << false << true;
        QTest::newRow("copy replace") << int(FileCopier::Replace) << false << true << "a.png" << true << true;
        QTest::newRow("copy keep both") << int(FileCopier::KeepBoth) << false << true << "a (1).png" << false << true;
        QTest::newRow("copy cancel") << int(FileCopier::Cancel) << false << false << "" << false << true;
        QTest::newRow("move skip") << int(FileCopier::Skip) << true << false << "" << false << true;
        QTest::newRow("move replace") << int(FileCopier::Replace) << true << true << "a.png" << true << false;
        QTest::newRow("move keep both") << int(FileCopier::KeepBoth) << true << true << "a (1).png" << false << false;
    }

    // Only the first of the two sources meets an existing file, so the handler must be asked once,
    // for a.png, and b.png shows whether the job went on.
    void conflict()
    {
        QFETCH(int, choice);
        QFETCH(bool, move);
        QFETCH(bool, success);
        QFETCH(QString, dstName);
        QFETCH(bool, dstHasNew);
        QFETCH(bool, srcKept);
        writePicture(m_dst + "/a.png", qRgb(9, 9, 9));
        const QByteArray old = contents(m_dst + "/a.png");
        const QByteArray fresh = contents(m_src + "/a.png");
        FileCopier copier(nullptr);
        QStringList asked;
        // The bool pointer is left alone, so the answer holds for this one file.
        copier.setConflictHandler([&](const QString& src, const QString& dst, bool*) {
            asked << QFileInfo(src).fileName() + ">" + dst;
            return FileCopier::Choice(choice);
        });
        QSignalSpy processed(&copier, &FileCopier::processed);
        const QStringList sources = {m_src + "/a.png", m_src + "/b.png"};
        if (move)
            copier.move(sources, m_dst);
        else
            copier.copy(sources, m_dst);
        QCOMPARE(asked, QStringList({"a.png>" + m_dst + "/a.png"}));
        QCOMPARE(processed.count(), 2);
        QCOMPARE(processed.at(0).at(0).toBool(), success);
        // A file skipped or cancelled is reported with an empty destination, not with the path of
        // the file that blocked it.
        QCOMPARE(processed.at(0).at(2).toString(), dstName.isEmpty() ? QString() : m_dst + "/" + dstName);
        QCOMPARE(contents(m_dst + "/a.png"), dstHasNew ? fresh : old);
        if (dstName == "a (1).png")
            QCOMPARE(contents(m_dst + "/a (1).png"), fresh);
        QCOMPARE(QFile::exists(m_src + "/a.png"), srcKept);
        // Cancel stops the rest of the job; every other answer goes on with b.png. Either way
        // b.png is reported at its destination, where it is only when it was copied.
        const bool cancelled = choice == FileCopier::Cancel;
        QCOMPARE(processed.at(1).at(0).toBool(), true);
        QCOMPARE(processed.at(1).at(2).toString(), m_dst + "/b.png");
        QCOMPARE(QFile::exists(m_dst + "/b.png"), !cancelled);
    }

    // All three names are taken. Setting the flag at the first question makes its answer hold for
    // the rest, so c.png becomes "c (1).png" without being asked about.
    void applyToAllAsksOnce()
    {
        for (const char* name : {"a.png", "b.png", "c.png"})
            writePicture(m_dst + "/" + QString(name), qRgb(1, 2, 3));
        FileCopier copier(nullptr);
        int asked = 0;
        copier.setConflictHandler([&](const QString&, const QString&, bool* all) {
            ++asked;
            *all = true;
            return FileCopier::KeepBoth;
        });
        copier.copy({m_src + "/a.png", m_src + "/b.png", m_src + "/c.png"}, m_dst);
        QCOMPARE(asked, 1);
        QVERIFY(QFile::exists(m_dst + "/c (1).png"));
    }

    // A copy into its own folder gets a free name, as it cannot replace its source. The spy covers
    // both calls: report 0 is the copy's and report 1 the move's.
    void copyOntoItselfKeepsBoth()
    {
        FileCopier copier(nullptr);
        QSignalSpy processed(&copier, &FileCopier::processed);
        copier.copy({m_src + "/a.png"}, m_src);
        QCOMPARE(processed.at(0).at(2).toString(), m_src + "/a (1).png");
        // A move onto itself leaves the file where it is: there it is reported.
        copier.move({m_src + "/b.png"}, m_src);
        QCOMPARE(processed.at(1).at(0).toBool(), true);
        QCOMPARE(processed.at(1).at(2).toString(), m_src + "/b.png");
        QVERIFY(QFile::exists(m_src + "/b.png"));
    }

    // These are the buttons' object names, by which answerNextBox finds them, not the labels
    // shown.
    void conflictQuestionBox_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("skip") << "skip" << false;
        QTest::newRow("replace") << "replace" << true;
    }

    // No conflict handler is set, so the copier asks with its own message box.
    void conflictQuestionBox()
    {
        QFETCH(QString, button);
        QFETCH(bool, replaced);
        writePicture(m_dst + "/a.png", qRgb(9, 9, 9));
        const QByteArray old = contents(m_dst + "/a.png");
        QWidget parent;
        FileCopier copier(&parent);
        // Has to come before copy, which does not return until the box is answered. The timer then
        // fires in the event loop that the open box runs.
        answerNextBox(button);
        copier.copy({m_src + "/a.png"}, m_dst);
        QCOMPARE(contents(m_dst + "/a.png") == old, !replaced);
    }
};

QTEST_MAIN(TestCopy)
#include "tst_copy.moc"
