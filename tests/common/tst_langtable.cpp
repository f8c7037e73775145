/*
 * Feeds small ini texts to a LangTable and checks what comes out of parsing, the later passes,
 * merging and export. Texts reach the table through real files: writeFile() stores one in a
 * temporary folder and loaded() reads it back and, unless told otherwise, runs the three passes
 * over it. Tests of parsing and of the raw key list ask for the unfinished table, so that the
 * passes cannot hide what load() did. Slots ending in _data supply the rows for the slot of the
 * same name.
 */
#include "common/shell/LangTable.h"

#include <QtTest>

using CoLanguage::LangTable;

class TestLangTable : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Runs on through the whole test run, so each written text gets a file of its own (t0.ini,
    // t1.ini, ...) and a second load never reads the text of the first.
    int m_count = 0;

    // Gives back an empty path if the file cannot be opened. The local QFile closes on return, so
    // the content is on disk before the caller loads it by name.
    QString writeFile(const QByteArray& content)
    {
        const QString path = m_dir.filePath(QStringLiteral("t%1.ini").arg(m_count++));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(content);
        return path;
    }

    // The order of the passes matters. A reference must see the value after the platform variant
    // has replaced it: in exportRoundTrip() [[menu/open]] has to become W from Open(win), not O.
    LangTable loaded(const QByteArray& content, bool finish = true)
    {
        LangTable table;
        // With false the file replaces what the table held; with true it is merged into it, as
        // mergeOnlyOverwrites() shows.
        table.load(writeFile(content), false);
        if (finish) {
            table.stripComments();
            table.applyPlatformVariants();
            table.resolveReferences();
        }
        return table;
    }

private slots:
    // Keys are looked up as section/name, or by the bare name for lines outside a section. The
    // rows see the table straight after load().
    void lines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // "<null>" for absent

        QTest::newRow("plain") << QByteArray("[a]\nk = v\n") << "a/k" << "v";
        QTest::newRow("case-insensitive") << QByteArray("[Menu]\nOpen = O\n") << "MENU/OPEN" << "O";
        QTest::newRow("outside section") << QByteArray("k = v\n") << "k" << "v";
        // An empty section name leaves the current section, so k is stored without the a/ prefix.
        QTest::newRow("empty section resets") << QByteArray("[a]\n[]\nk = v\n") << "k" << "v";
        // Without a closing bracket the name runs to the end of the line and is trimmed.
        QTest::newRow("section without ]") << QByteArray("[ sec one \nk = v\n") << "sec one/k" << "v";
        QTest::newRow("trimmed") << QByteArray("  [ s ]  \n   k   =   v w   \n") << "s/k" << "v w";
        QTest::newRow("plus mark") << QByteArray("+name = v\n") << "name" << "v";
        // Just one leading mark is removed, so "!!name" keeps its second one.
        QTest::newRow("one mark only") << QByteArray("!!name = v\n") << "!name" << "v";
        QTest::newRow("equals first") << QByteArray("= v\n") << "" << "<null>";
        QTest::newRow("no equals") << QByteArray("[a]\nkey only\n") << "a/key only" << "<null>";
        // The lookup includes the mark, so the row would fail if the line were stored as an
        // ordinary entry.
        QTest::newRow("hash comment") << QByteArray("#k = v\n") << "#k" << "<null>";
        QTest::newRow("semicolon comment") << QByteArray(";k = v\n") << ";k" << "<null>";
        QTest::newRow("empty value") << QByteArray("[a]\nk =\n") << "a/k" << "";
        // The line is split at the first equals sign; the rest belongs to the value.
        QTest::newRow("second equals kept") << QByteArray("k = a=b\n") << "k" << "a=b";
        QTest::newRow("repeated key last wins") << QByteArray("k = 1\nk = 2\n") << "k" << "2";
        // The file holds a backslash and the letter n. load() itself turns them into a line break,
        // as no later pass runs here.
        QTest::newRow("line break escape") << QByteArray("k = one\\ntwo\n") << "k" << "one\ntwo";
        QTest::newRow("utf8") << QByteArray("k = \xed\x95\x9c\xea\xb5\xad\xec\x96\xb4\n") << "k"
                              << QString::fromUtf8("\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4");
    }

    void lines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const LangTable table = loaded(content, false);
        const QString value = table.value(key);
        // A null and an empty QString compare equal, so absence has to be tested with isNull().
        if (expected == QLatin1String("<null>"))
            QVERIFY2(value.isNull(), qPrintable(value));
        else
            QCOMPARE(value, expected);
    }

    // The key list keeps a spelling for each line, while the table ignores case. Two lines
    // differing in case thus give two list entries but one value.
    void repeatedKeyListedTwice()
    {
        const LangTable table = loaded("[A]\nK = 1\nk = 2\n", false);
        QCOMPARE(table.keys, QStringList({"A/K", "A/k"}));
        QCOMPARE(table.table.size(), 1);
    }

    void comments_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("expected");
        // The blanks on both sides of the comment stay, which leaves two in a row.
        QTest::newRow("inner blanks kept") << QByteArray("k = Save /* old */ As") << "Save  As";
        QTest::newRow("trimmed after removal") << QByteArray("k = Save /* old */") << "Save";
        QTest::newRow("unclosed stays") << QByteArray("k = a /* b") << "a /* b";
        QTest::newRow("two comments") << QByteArray("k = a/*1*/b/*2*/c") << "abc";
        // Up to five comments are taken out of a value; the next row shows that a sixth is left as
        // text.
        QTest::newRow("five removed") << QByteArray("k = /*1*/a/*2*/b/*3*/c/*4*/d/*5*/e") << "abcde";
        QTest::newRow("sixth stays") << QByteArray("k = /*1*//*2*//*3*//*4*//*5*/x/*6*/") << "x/*6*/";
    }

    void comments()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, expected);
        QCOMPARE(loaded(line).value("k"), expected);
    }

    void references_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("resolved") << QByteArray("a = x[[b]]y\nb = 1\n") << "x1y";
        QTest::newRow("missing stays") << QByteArray("a = x[[b]]y\n") << "x[[b]]y";
        QTest::newRow("case-insensitive") << QByteArray("a = [[S/Name]]\n[s]\nname = v\n") << "v";
        QTest::newRow("two references") << QByteArray("a = [[b]]+[[c]]\nb = 1\nc = 2\n") << "1+2";
        // The last reference is tried first. As c is missing, the work on this value stops there,
        // and [[b]] stays although b exists.
        QTest::newRow("missing last blocks earlier")
            << QByteArray("a = [[b]]+[[c]]\nb = 1\n") << "[[b]]+[[c]]";
        // A value that is pulled in may hold a reference itself: a leads to b, b to c, and the
        // result is z with the mark from b.
        QTest::newRow("chain") << QByteArray("a = [[b]]\nb = [[c]]!\nc = z\n") << "z!";
        // The greedy head finds the last reference first, so adjacent ones both resolve here.
        QTest::newRow("back to back") << QByteArray("a = [[b]][[c]]\nb = 1\nc = 2\n") << "12";
    }

    void references()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QCOMPARE(loaded(content).value("a"), expected);
    }

    void selfReferenceStops()
    {
        // A value naming itself cannot loop: at most five rounds.
        const LangTable table = loaded("a = <[[a]]>\n");
        QVERIFY(table.value("a").contains("[[a]]"));
    }

    void platformVariants()
    {
        // The (win) suffix is matched without regard to case, so OPEN(WIN) replaces the value of
        // Open. The suffixed key stays in the table as well.
        LangTable table = loaded("[Menu]\nOpen = O\nOPEN(WIN) = W\nSave(mac) = M\nNew(win) = N\n");
        QCOMPARE(table.value("menu/open"), QString("W"));
        QCOMPARE(table.value("menu/open(win)"), QString("W"));
        QCOMPARE(table.value("menu/new"), QString("N")); // added when the base key is missing
        QVERIFY(table.value("menu/save").isNull());      // other suffixes are ordinary keys
        QCOMPARE(table.value("menu/save(mac)"), QString("M"));
        // The pass adds Menu/New to the table but not to the key list, which still mirrors the
        // lines of the file.
        QCOMPARE(table.keys, QStringList({"Menu/Open", "Menu/OPEN(WIN)", "Menu/Save(mac)", "Menu/New(win)"}));
    }

    // Merging changes the values of known keys and drops unknown ones such as z. The key list
    // keeps the spelling and order of the first file.
    void mergeOnlyOverwrites()
    {
        LangTable table;
        table.load(writeFile("[a]\nx = 1\ny = 2\n"), false);
        table.load(writeFile("[A]\nX = one\nz = 3\n"), true);
        QCOMPARE(table.value("a/x"), QString("one"));
        QCOMPARE(table.value("a/y"), QString("2"));
        QVERIFY(table.value("a/z").isNull());
        QCOMPARE(table.keys, QStringList({"a/x", "a/y"}));
    }

    // A missing file changes nothing when merging, but a replacing load still empties the table.
    void missingFile()
    {
        LangTable table;
        table.load(writeFile("k = v\n"), false);
        table.load(m_dir.filePath("absent.ini"), true);
        QCOMPARE(table.value("k"), QString("v"));
        table.load(m_dir.filePath("absent.ini"), false);
        QVERIFY(table.isEmpty());
        QVERIFY(table.keys.isEmpty());
    }

    // The entries follow the key list, so a repeated key appears twice, both times with its last
    // value.
    void entriesInKeyOrder()
    {
        const LangTable table = loaded("[s]\nb = 2\na = 1\nb = 3\n", false);
        const QList<QPair<QString, QString>> expected = {{"s/b", "3"}, {"s/a", "1"}, {"s/b", "3"}};
        QCOMPARE(table.entries(), expected);
    }

    void assignCopies()
    {
        const LangTable source = loaded("k = v\n", false);
        LangTable copy;
        copy.assign(source);
        QCOMPARE(copy.keys, source.keys);
        QCOMPARE(copy.table, source.table);
    }

    void exportFormat()
    {
        // The export header takes its version from the application, so it must be set before the
        // text is made.
        QCoreApplication::setApplicationVersion("4.2.1");
        const LangTable table = loaded("top = t\n[One]\na = 1\nb = x\\ny\n[Two]\nc = 3\n", false);
        QCOMPARE(table.exportText(),
                 QString("\n#Language File\n#Version 4.2.1\ntop = t\n\n[One]\na = 1\nb = x\\ny\n\n[Two]\nc = 3\n"));
    }

    void exportRoundTrip()
    {
        // The export writes finished values: no comment, variant applied, reference replaced.
        // Reading it back without the passes must therefore give the same table. Open has a line
        // of its own here, so the variant adds no key that the key list lacks.
        LangTable table = loaded("[menu]\nOpen = O\nOpen(win) = W\nnote = a /* c */ b\\nc\nref = [[menu/open]]!\n");
        LangTable back;
        back.load(writeFile(table.exportText().toUtf8()), false);
        QCOMPARE(back.keys, table.keys);
        QCOMPARE(back.table, table.table);
        QCOMPARE(back.value("menu/note"), QString("a  b\nc"));
        QCOMPARE(back.value("menu/ref"), QString("W!"));
    }
};

// Nothing here draws, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestLangTable)
#include "tst_langtable.moc"
