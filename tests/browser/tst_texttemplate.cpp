/*
 * Checks the replacement of @key@ placeholders in a text by values from a map, first on strings
 * and then on a template read from a file.
 */
#include "browser/text/TextTemplate.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestTextTemplate : public QObject {
    Q_OBJECT

private slots:
    void expansion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("no at-signs") << "<p>plain</p>" << "<p>plain</p>";
        // The x between the two placeholders belongs to neither, so each must use up its own pair
        // of at-signs.
        QTest::newRow("size written together") << "@width@x@height@" << "320x200";
        QTest::newRow("quoted url") << "<img src=\"@url@\">" << "<img src=\"file:///tmp/a b.gif\">";
        // A key without a value keeps its at-signs, and the search goes on behind it.
        QTest::newRow("unknown key stays") << "@depth@ @width@" << "@depth@ 320";
        QTest::newRow("spaces inside are no placeholder") << "@ width @" << "@ width @";
        QTest::newRow("dotted key") << "@a.b-c_d@" << "ok";
        // The text between the first two at-signs holds a space and is no key, so the second one
        // must still be free to open @width@.
        QTest::newRow("lone at-sign") << "a@b @width@" << "a@b 320";
    }

    void expansion()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QVariantMap values{{"width", 320},
                                 {"height", 200},
                                 {"url", QStringLiteral("file:///tmp/a b.gif")},
                                 {"a.b-c_d", QStringLiteral("ok")}};
        QCOMPARE(expandTemplate(text, values), expected);
    }

    void readsAFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("preview.html"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written as UTF-8, so the letters outside ASCII show whether the file is decoded as such.
        file.write(QStringLiteral("<p>größe @width@×@height@</p>").toUtf8());
        file.close();
        QCOMPARE(readTemplateFile(path, {{"width", 2}, {"height", 3}}), QStringLiteral("<p>größe 2×3</p>"));
        // A missing file gives an empty text; the comparison does not tell null from empty.
        QCOMPARE(readTemplateFile(dir.filePath(QStringLiteral("missing.html")), {{"width", 2}}), QString());
    }
};

QTEST_GUILESS_MAIN(TestTextTemplate)
#include "tst_texttemplate.moc"
