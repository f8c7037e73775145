/*
 * Checks that readJsonFile turns a file with a top-level object into a plain variant map, and that
 * anything else gives an empty map with a reason in the optional error text. The files live in one
 * temporary folder that is removed together with the test object.
 */
#include "editor/filter/JsonUtil.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

class TestJsonFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void badFilesGiveEmptyMap_data();
    void badFilesGiveEmptyMap();
    void readsPlainValues();
    void folderGivesEmptyMap();

private:
    QTemporaryDir m_dir;
};

void TestJsonFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestJsonFile::badFilesGiveEmptyMap_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("write");
    // Has the same empty content as "empty file" below; the flag alone decides whether a file is
    // created.
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("top-level array") << QByteArray("[1, 2, {\"a\": 3}]") << true;
    QTest::newRow("text that is no JSON") << QByteArray("curve = soft\n") << true;
    QTest::newRow("cut-off object") << QByteArray("{\"a\": [1, 2") << true;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("bare number") << QByteArray("42") << true;
    // The length is explicit because the content begins with a zero byte.
    QTest::newRow("binary") << QByteArray("\x00\xff{\x01", 4) << true;
}

void TestJsonFile::badFilesGiveEmptyMap()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, write);
    // The row name makes the file name, so rows do not find each other's files: "missing file"
    // looks for missing_file.json.
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".json");
    if (write) {
        // The inner block closes the file, and so flushes it, before it is read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QCOMPARE(readJsonFile(path), QVariantMap());
    // The reason names the file.
    QString error;
    QCOMPARE(readJsonFile(path, &error), QVariantMap());
    QVERIFY2(error.contains(path), qPrintable(error));
}

void TestJsonFile::readsPlainValues()
{
    const QString path = m_dir.filePath("values.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"n": 2, "f": 0.5, "s": "x", "b": true, "z": null,
                   "list": [1, "two", [false]], "map": {"inner": {"_t": "QSize", "_v": [1, 2]}}})");
    file.close();
    // Text left over from an earlier failure has to be cleared when reading succeeds.
    QString error = QStringLiteral("stale");
    const QVariantMap map = readJsonFile(path, &error);
    QVERIFY(error.isEmpty());
    QCOMPARE(map.size(), 7);
    // JSON has one number type, so even 2 arrives as a double.
    QCOMPARE(map.value("n").type(), QVariant::Double);
    QCOMPARE(map.value("n").toDouble(), 2.0);
    QCOMPARE(map.value("f").toDouble(), 0.5);
    QCOMPARE(map.value("s"), QVariant("x"));
    QCOMPARE(map.value("b"), QVariant(true));
    // A JSON null keeps its key and gets an invalid value.
    QVERIFY(map.contains("z"));
    QVERIFY(!map.value("z").isValid());
    QCOMPARE(map.value("list"), QVariant(QVariantList{1.0, "two", QVariantList{false}}));
    // Typed values stay plain maps here.
    const QVariantMap inner = map.value("map").toMap().value("inner").toMap();
    QCOMPARE(inner.value("_t"), QVariant("QSize"));
    QCOMPARE(inner.value("_v"), QVariant(QVariantList{1.0, 2.0}));
}

void TestJsonFile::folderGivesEmptyMap()
{
    QCOMPARE(readJsonFile(m_dir.path()), QVariantMap());
    QCOMPARE(readJsonFile(QString()), QVariantMap());
}

QTEST_GUILESS_MAIN(TestJsonFile)
#include "tst_jsonfile.moc"
