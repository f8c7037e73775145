#include <QtTest>

#include "sorting/ImageSortKeys.h"
#include "sorting/ShortcutText.h"

class TestSortKeys : public QObject {
    Q_OBJECT
private slots:
    void sortKeys()
    {
        const QStringList keys = imageSortKeys();
        QCOMPARE(keys.size(), 12);
        const QStringList fields{"name", "type", "imagesize", "size", "mtime", "takentime"};
        for (int i = 0; i < keys.size(); ++i) {
            // The index is the model's column and order.
            QCOMPARE(keys.at(i), fields.at(i / 2) + (i % 2 == 0 ? ".asc" : ".desc"));
        }
    }

    void sortKeysAreFresh()
    {
        QStringList first = imageSortKeys();
        first.clear();
        QCOMPARE(imageSortKeys().first(), QString("name.asc"));
    }

    void shortcutText_data()
    {
        QTest::addColumn<QKeySequence>("sequence");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QKeySequence() << " ()";
        QTest::newRow("escape") << QKeySequence(Qt::Key_Escape) << " (Esc)";
        QTest::newRow("return") << QKeySequence(Qt::Key_Return) << " (Return)";
        QTest::newRow("ctrl+s") << QKeySequence(Qt::CTRL + Qt::Key_S)
                                << " (" + QKeySequence(Qt::CTRL + Qt::Key_S).toString(QKeySequence::NativeText) + ")";
    }
    void shortcutText()
    {
        QFETCH(QKeySequence, sequence);
        QFETCH(QString, expected);
        QCOMPARE(::shortcutText(sequence), expected);
    }

    void shortcutPair()
    {
        const QKeySequence y(Qt::CTRL + Qt::Key_Y);
        const QKeySequence z(Qt::CTRL + Qt::SHIFT + Qt::Key_Z);
        QCOMPARE(shortcutPairText(y, z), " (" + y.toString(QKeySequence::NativeText) + ","
                                             + z.toString(QKeySequence::NativeText) + ")");
        QVERIFY(!shortcutPairText(y, z).contains(", "));
    }
};

QTEST_MAIN(TestSortKeys)
#include "tst_sortkeys.moc"
