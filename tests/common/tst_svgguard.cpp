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

// Groups that each use the next twice, the last a rectangle: 2^levels rectangles drawn.
QByteArray useChain(int levels)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"><defs>"
                     "<g id=\"g" + QByteArray::number(levels) + "\"><rect width=\"1\" height=\"1\"/></g>";
    for (int i = levels - 1; i >= 0; --i) {
        const QByteArray next = QByteArray::number(i + 1);
        svg += "<g id=\"g" + QByteArray::number(i) + "\"><use xlink:href=\"#g" + next + "\"/><use xlink:href=\"#g" + next
               + "\" x=\"1\"/></g>";
    }
    return svg + "</defs><use xlink:href=\"#g0\"/></svg>";
}

// Every raster in these drawings stands for a quarter of the rasters' total, whatever its bytes:
// the guard sums what the check says, and the picture reader's own check is not linked here.
qint64 quarterOfTheTotal(const QByteArray&, const char**)
{
    return SvgGuard::MaxRasterBytes / 4;
}

// A drawing of count rasters side by side, the rest of the drawing around them.
QByteArray rasters(int count, const QByteArray& rest = QByteArray())
{
    const QByteArray image = "<image width=\"1\" height=\"1\" href=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\"/>";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\"><rect width=\"4\" height=\"4\"/>"
           + image.repeated(count) + rest + "</svg>";
}

QByteArray inlineSvg(const QByteArray& drawing)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\"><image width=\"4\" height=\"4\" "
           "href=\"data:image/svg+xml;base64," + drawing.toBase64() + "\"/></svg>";
}

} // namespace

class TestSvgGuard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        SvgGuard::setRasterCheck(quarterOfTheTotal);
    }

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
        QTest::newRow("use chain of 40 levels refused") << useChain(40) << "image/decodefailed";
        QTest::newRow("use chain of 40 levels compressed refused") << gzip(useChain(40)) << "image/decodefailed";
        QTest::newRow("use chain of 6 levels loads") << useChain(6) << QString();
        QTest::newRow("use of its own group refused")
                << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\"><g id=\"a\">"
                              "<rect width=\"4\" height=\"4\"/><use href=\"#a\"/></g></svg>")
                << "image/decodefailed";
        QTest::newRow("inline picture of a use chain refused") << inlineSvg(useChain(40)) << "image/decodefailed";
        // Qt's handler would open any other reference itself, a FIFO for good.
        const QByteArray image = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
                                 " viewBox=\"0 0 4 4\"><rect width=\"4\" height=\"4\"/><image width=\"4\" height=\"4\" ";
        QTest::newRow("image naming an absolute path refused") << image + "xlink:href=\"/tmp/a.png\"/></svg>"
                                                               << "image/cannotopen";
        QTest::newRow("image naming a relative file refused") << image + "href=\" a.png\"/></svg>" << "image/cannotopen";
        QTest::newRow("image naming a file URL refused") << image + "xlink:href=\"file:///dev/zero\"/></svg>"
                                                         << "image/cannotopen";
        // Qt reads only a value beginning "data" as inline: in capitals it is a file name.
        QTest::newRow("image of a DATA: file name refused") << image + "xlink:href=\"DATA:x;base64,AAAA\"/></svg>"
                                                            << "image/cannotopen";
        QTest::newRow("image inside an inline picture naming a file refused")
                << inlineSvg(image + "xlink:href=\"/tmp/a.png\"/></svg>") << "image/cannotopen";
        QTest::newRow("image without a reference loads") << image + "/></svg>" << QString();
        // Qt decodes every raster where it stands: one total for them all, on every road.
        QTest::newRow("four rasters of a quarter each load") << rasters(4) << QString();
        QTest::newRow("five rasters of a quarter each refused") << rasters(5) << "image/toolarge";
        QTest::newRow("three rasters and two in an inline picture refused")
                << rasters(3, "<image width=\"4\" height=\"4\" href=\"data:image/svg+xml;base64," + rasters(2).toBase64()
                                  + "\"/>")
                << "image/toolarge";
        QTest::newRow("five rasters compressed refused") << gzip(rasters(5)) << "image/toolarge";
        // Root sides: as the shape reader and the picture reader both read them.
        const auto sized = [](const char* w, const char* h) {
            return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + QByteArray(w) + "\" height=\"" + QByteArray(h)
                   + "\" viewBox=\"0 0 4 4\"><rect width=\"4\" height=\"4\"/></svg>";
        };
        QTest::newRow("width nan, height inf refused") << sized("nan", "inf") << "image/decodefailed";
        QTest::newRow("width and height 1e9 refused") << sized("1e9", "1e9") << "image/decodefailed";
        QTest::newRow("height 1e400px refused") << sized("10", "1e400px") << "image/decodefailed";
        QTest::newRow("negative width refused") << sized("-4", "4") << "image/decodefailed";
        // The view box too, for every reader alike.
        const auto boxed = [](const char* box) {
            return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + QByteArray(box)
                   + "\"><rect width=\"4\" height=\"4\"/></svg>";
        };
        QTest::newRow("view box 0 0 nan inf refused") << boxed("0 0 nan inf") << "image/decodefailed";
        QTest::newRow("view box of a negative side refused") << boxed("0,0,-4,4") << "image/decodefailed";
        QTest::newRow("view box of -inf refused") << boxed("-inf 0 4 4") << "image/decodefailed";
        QTest::newRow("view box 0 0 4 4 loads") << boxed(" 0, 0 4\t4 ") << QString();
        QTest::newRow("sides 100% and 20000px load") << sized("100%", "20000px") << QString();
        QTest::newRow("sides auto and 2.5e1mm load") << sized("auto", " 2.5e1mm ") << QString();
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

    // Elements as Qt would draw them: every <use> stands for what it names, wherever that is.
    void drawnElements_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("drawn");
        const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">";
        QTest::newRow("no references") << svg + "<g><rect/></g><rect/></svg>" << qint64(4);
        // svg, defs, g, rect, two uses: six, and each use draws the group's two again.
        QTest::newRow("a group used twice")
                << svg + "<defs><g id=\"a\"><rect/></g></defs><use xlink:href=\"#a\"/><use href=\"#a\"/></svg>"
                << qint64(10);
        QTest::newRow("used before it is defined")
                << svg + "<use xlink:href=\"#a\"/><use xlink:href=\"#a\"/><defs><g id=\"a\"><rect/></g></defs></svg>"
                << qint64(10);
        QTest::newRow("a use of nothing") << svg + "<use xlink:href=\"#none\"/></svg>" << qint64(2);
        // Group 3 draws 2 (itself, its rect), group k draws 1 + 2 * (1 + group k+1): 7, 17, 37;
        // the defs hold 1 + 2 + 7 + 17 + 37, the last use 1 + 37, the root 1.
        QTest::newRow("chain of 3 levels") << useChain(3) << qint64(103);
        QTest::newRow("chain of 40 levels passes the budget") << useChain(40) << SvgGuard::MaxDrawnElements + 1;
        QTest::newRow("a use of its own group") << svg + "<g id=\"a\"><use xlink:href=\"#a\"/></g></svg>" << qint64(-1);
        QTest::newRow("two groups using each other")
                << svg + "<g id=\"a\"><use xlink:href=\"#b\"/></g><g id=\"b\"><use xlink:href=\"#a\"/></g></svg>"
                << qint64(-1);
        // The outer three and the inline picture's svg and rect.
        QTest::newRow("inline picture counted") << inlineSvg(svg + "<rect/></svg>") << qint64(4);
        QTest::newRow("inline raster picture not read")
                << QByteArray("<svg><image href=\"data:image/png;base64,iVBORw0KGgo=\"/></svg>") << qint64(2);
    }
    void drawnElements()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, drawn);
        QCOMPARE(SvgGuard::drawnElements(bytes), drawn);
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
