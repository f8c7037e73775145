/*
 * Checks the fixed texts that imageSortKeys, shortcutText and shortcutPairText return; nothing is
 * shown or stored.
 */
#include <QtTest>

#include "common/sorting/ImageSortKeys.h"
#include "common/sorting/ShortcutText.h"

class TestSortKeys : public QObject {
    Q_OBJECT
private slots:
    void sortKeys()
    {
        // The index is the model's column (index / 2) and order (index % 2).
        const QStringList expected{"name.asc",      "name.desc",      "type.asc",  "type.desc",
                                   "imagesize.asc", "imagesize.desc", "size.asc",  "size.desc",
                                   "mtime.asc",     "mtime.desc",     "takentime.asc", "takentime.desc"};
        // The order matters as much as the names, since a key is found by position: index 5 is
        // column 2, order 1, hence imagesize.desc.
        QCOMPARE(imageSortKeys(), expected);
    }

    void shortcutText_data()
    {
        QTest::addColumn<QKeySequence>("sequence");
        QTest::addColumn<QString>("expected");
        // An empty sequence still yields the space and the brackets.
        QTest::newRow("empty") << QKeySequence() << " ()";
        QTest::newRow("escape") << QKeySequence(Qt::Key_Escape) << " (Esc)";
        QTest::newRow("return") << QKeySequence(Qt::Key_Return) << " (Return)";
        QTest::newRow("ctrl+s") << QKeySequence(Qt::CTRL + Qt::Key_S) << " (Ctrl+S)";
        QTest::newRow("ctrl+shift+z") << QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z) << " (Ctrl+Shift+Z)";
        QTest::newRow("two-key chord") << QKeySequence(Qt::CTRL + Qt::Key_K, Qt::Key_D) << " (Ctrl+K, D)";
    }
    void shortcutText()
    {
        QFETCH(QKeySequence, sequence);
        QFETCH(QString, expected);
        // The :: is needed because the test slot of the same name hides the free function.
        QCOMPARE(::shortcutText(sequence), expected);
    }

    void shortcutPair()
    {
        const QKeySequence y(Qt::CTRL + Qt::Key_Y);
        const QKeySequence z(Qt::CTRL + Qt::SHIFT + Qt::Key_Z);
        // The two shortcuts are joined by a bare comma, unlike the comma and space inside a chord.
        QCOMPARE(shortcutPairText(y, z), QString(" (Ctrl+Y,Ctrl+Shift+Z)"));
    }
};

QTEST_MAIN(TestSortKeys)
#include "tst_sortkeys.moc"
