// The check every drawing passes before Qt's DOM or SVG reader sees it, through the renderer.
#include "common/graphics/SvgGuard.h"

#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <zlib.h>

namespace {

// A drawing whose rectangle sits inside groups so that the elements nest depth deep, the root
// counted.
QByteArray nested(int depth)
{
    const int groups = depth - 2;
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">" + QByteArray("<g>").repeated(groups)
           + "<rect width=\"10\" height=\"10\"/>" + QByteArray("</g>").repeated(groups) + "</svg>";
}

QByteArray gzip(const QByteArray& data)
{
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

} // namespace

class TestSvgGuard : public QObject {
    Q_OBJECT
private slots:
    void drawings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error"); // the text's key, empty when the drawing loads
        QTest::newRow("256 deep loads") << nested(256) << QString();
        QTest::newRow("257 deep refused") << nested(257) << "image/svgnesting";
        QTest::newRow("256 deep compressed loads") << gzip(nested(256)) << QString();
        QTest::newRow("30000 deep compressed refused") << gzip(nested(30000)) << "image/svgnesting";
        QTest::newRow("30000 groups never closed refused") << "<svg>" + QByteArray("<g>").repeated(30000)
                                                            << "image/svgnesting";
        QTest::newRow("compressed stream cut short") << gzip(nested(3)).left(20) << "image/decodefailed";
        QTest::newRow("not well-formed") << QByteArray("<svg><g></svg>") << "image/decodefailed";
        // Qt's own reader takes a prefix without its declaration; so does the check.
        QTest::newRow("undeclared prefix loads")
                << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\">"
                              "<rect xlink:title=\"a\" width=\"4\" height=\"4\"/></svg>")
                << QString();
    }
    void drawings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QSvgRenderer renderer;
        QVERIFY(renderer.load(nested(3)));
        QString text = "stale";
        QCOMPARE(SvgGuard::load(renderer, bytes, &text), error.isEmpty());
        QCOMPARE(text, error);
        QCOMPARE(renderer.isValid(), error.isEmpty());
        if (error.isEmpty())
            QVERIFY(!renderer.viewBoxF().isEmpty());

        QTemporaryDir dir;
        const QString path = dir.filePath("drawing.svg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QCOMPARE(SvgGuard::loadFile(renderer, path), error.isEmpty());
        QCOMPARE(renderer.isValid(), error.isEmpty());
    }

    void onlyRegularFilesWithinTheCap()
    {
        QTemporaryDir dir;
        QSvgRenderer renderer;
        const QString fifo = dir.filePath("pipe.svg");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QString error;
        QVERIFY(!SvgGuard::loadFile(renderer, fifo, SvgGuard::MaxBytes, &error));
        QCOMPARE(error, QString("image/cannotopen"));
        QVERIFY(!SvgGuard::loadFile(renderer, dir.path()));

        const QString path = dir.filePath("small.svg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray drawing = nested(3);
        file.write(drawing);
        file.close();
        QVERIFY(SvgGuard::loadFile(renderer, path, drawing.size()));
        QVERIFY(!SvgGuard::loadFile(renderer, path, drawing.size() - 1));
        QVERIFY(!renderer.isValid());
    }
};

QTEST_MAIN(TestSvgGuard)
#include "tst_svgguard.moc"
