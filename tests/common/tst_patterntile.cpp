// Pattern tiles: the size rule, the cache, and files that are not drawings.
#include "common/pickers/PatternTileImage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>

class TestPatternTile : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void sizeFollowsTheShorterRequestedSide_data()
    {
        QTest::addColumn<QSize>("request");
        QTest::addColumn<QSize>("tile");
        QTest::newRow("720 keeps the view box") << QSize(720, 900) << QSize(120, 60);
        QTest::newRow("360 halves it") << QSize(900, 360) << QSize(60, 30);
        QTest::newRow("a tiny request keeps a pixel a side") << QSize(1, 1) << QSize(1, 1);
    }

    void sizeFollowsTheShorterRequestedSide()
    {
        QFETCH(QSize, request);
        QFETCH(QSize, tile);
        const QString path = write("t.svg", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 120 60'>"
                                            "<rect width='60' height='60' fill='white'/></svg>");
        const QImage image = patternTileImage(path, request);
        QCOMPARE(image.size(), tile);
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        if (tile.width() > 2) {
            QCOMPARE(qAlpha(image.pixel(1, tile.height() / 2)), 255);
            QCOMPARE(qAlpha(image.pixel(tile.width() - 1, tile.height() / 2)), 0);
        }
    }

    void cachedTilesAreShared()
    {
        const QString path = write("c.svg", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 72 72'>"
                                            "<rect width='72' height='72' fill='black'/></svg>");
        const QImage first = patternTileImage(path, QSize(720, 720));
        QCOMPARE(patternTileImage(path, QSize(720, 720)).cacheKey(), first.cacheKey());
        QVERIFY(patternTileImage(path, QSize(360, 360)).cacheKey() != first.cacheKey());
    }

    void notDrawings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << "none.svg" << QByteArray();
        QTest::newRow("not SVG") << "junk.svg" << QByteArray("\0\1\2junk", 7);
        QTest::newRow("a huge view box") << "huge.svg"
                                          << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' "
                                                        "viewBox='0 0 100000000 100000000'/>");
    }

    void notDrawings()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString path = content.isEmpty() ? m_dir.filePath(name) : write(name, content);
        QVERIFY(patternTileImage(path, QSize(720, 720)).isNull());
    }

    void pipesAreNotOpened()
    {
        const QString path = m_dir.filePath("p.svg");
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QVERIFY(patternTileImage(path, QSize(720, 720)).isNull());
    }

private:
    QString write(const QString& name, const QByteArray& text)
    {
        QFile f(m_dir.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
        return f.fileName();
    }
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestPatternTile)
#include "tst_patterntile.moc"
