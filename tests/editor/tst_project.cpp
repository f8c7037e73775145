#include "common/fs/AtomicFile.h"
#include "editor/json/JsonConverter.h"
#include "HostilePictures.h"
#include "editor/project/ProjectLimits.h"
#include "editor/project/ProjectMemory.h"
#include "common/fs/WriterTemporaries.h"
#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectWriter.h"
#include "editor/project/ZipEntry.h"
#include "image/project/ZipArchive.h"
#include "common/shell/WritableLocations.h"
#include "common/shell/CoLanguage.h"
#include "TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QImageReader>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>
#include <sys/resource.h>

namespace {

quint32 crc32Of(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put16(QByteArray& out, quint32 v)
{
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

void put32(QByteArray& out, quint32 v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// One stored member of a hand-made archive; the declared size and the attributes can lie.
struct Member {
    QByteArray name;
    QByteArray data;
    quint32 declaredSize = 0xffffffffu; // the true size unless set
    quint32 unixMode = 0100644;
    quint32 crcFlip = 0;   // xor-ed into the stored CRC
    bool deflated = false; // data is deflated; declaredSize still states the inflated size
    // Deflated bytes made elsewhere, stored as they are with this CRC in place of data's.
    QByteArray preDeflated = QByteArray();
    quint32 preDeflatedCrc = 0;
};

// Raw deflate of data (zlib's stream without its header and check value).
QByteArray deflate(const QByteArray& data)
{
    const QByteArray z = qCompress(data, 9);
    return z.mid(4 + 2, z.size() - 4 - 2 - 4);
}

QByteArray makeZip(const QList<Member>& members)
{
    QByteArray out, central;
    for (const Member& m : members) {
        const quint32 offset = quint32(out.size());
        const bool pre = !m.preDeflated.isEmpty();
        const QByteArray stored = pre ? m.preDeflated : m.deflated ? deflate(m.data) : m.data;
        const quint32 crc = (pre ? m.preDeflatedCrc : crc32Of(m.data)) ^ m.crcFlip;
        const quint32 size = m.declaredSize == 0xffffffffu ? quint32(m.data.size()) : m.declaredSize;
        const quint32 method = m.deflated || pre ? 8 : 0;
        put32(out, 0x04034b50); put16(out, 20); put16(out, 0); put16(out, method);
        put16(out, 0); put16(out, 0); put32(out, crc); put32(out, quint32(stored.size()));
        put32(out, size); put16(out, quint32(m.name.size())); put16(out, 0);
        out.append(m.name).append(stored);
        put32(central, 0x02014b50); put16(central, (3u << 8) | 20); put16(central, 20); put16(central, 0);
        put16(central, method); put16(central, 0); put16(central, 0); put32(central, crc);
        put32(central, quint32(stored.size())); put32(central, size); put16(central, quint32(m.name.size()));
        put16(central, 0); put16(central, 0); put16(central, 0); put16(central, 0);
        put32(central, m.unixMode << 16); put32(central, offset);
        central.append(m.name);
    }
    const quint32 centralOffset = quint32(out.size());
    out.append(central);
    put32(out, 0x06054b50); put16(out, 0); put16(out, 0); put16(out, quint32(members.size()));
    put16(out, quint32(members.size())); put32(out, quint32(central.size())); put32(out, centralOffset);
    put16(out, 0);
    return out;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// The signature and header chunk of a PNG of w x h eight-bit RGBA pixels, nothing more.
QByteArray pngHead(quint32 w, quint32 h)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray chunk("IHDR");
    for (quint32 v : {w, h})
        chunk.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    chunk.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0));
    png.append(QByteArray("\0\0\0\x0d", 4)).append(chunk).append(QByteArray(4, '\0'));
    return png;
}

// A flat 4096 x 4096 picture as a one-bit PNG of a few KB.
QByteArray flatPng()
{
    QImage image(4096, 4096, QImage::Format_Mono);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// A member of n zero bytes, deflated as it streams (the zeros are never held): about a
// thousandth of n in the archive.
Member zeroMember(const QByteArray& name, qint64 n)
{
    Member member{name, QByteArray(), quint32(n)};
    const QByteArray zeros(1 << 20, '\0');
    z_stream stream{};
    // Raw deflate, as a zip member holds it; runs of one byte are all there is to find.
    if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_RLE) != Z_OK)
        return member;
    QByteArray out;
    char chunk[64 * 1024];
    uLong crc = crc32(0, nullptr, 0);
    for (qint64 done = 0; done < n;) {
        const uInt part = uInt(std::min<qint64>(zeros.size(), n - done));
        done += part;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.constData()), part);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = part;
        const int flush = done < n ? Z_NO_FLUSH : Z_FINISH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(chunk);
            stream.avail_out = sizeof chunk;
            deflate(&stream, flush);
            out.append(chunk, int(sizeof chunk - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    member.preDeflated = out;
    member.preDeflatedCrc = quint32(crc);
    return member;
}

// A project listing count different flat 4096 x 4096 pictures (a palette PNG of a few KB each,
// its one colour its own), each a member of its own.
QList<Member> flatProject(int count)
{
    QList<Member> members;
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QImage image(4096, 4096, QImage::Format_Indexed8);
        image.setColor(0, qRgb(i * 15, 255 - i * 15, 128));
        image.fill(0);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "png");
        const QString name = QString("%1.png").arg(i);
        names << name;
        members.append({name.toUtf8(), bytes, 0xffffffffu, 0100644, 0, true});
    }
    const QVariantMap project{{"version", 1}, {"imageList", names}};
    members.prepend({"dmxproject.json", QJsonDocument(JsonConverter::toJsonObject(project, nullptr)).toJson(),
                     0xffffffffu, 0100644, 0, true});
    return members;
}

// The signature and header chunk of a PNG of w x h RGBA pixels of depth bits a sample, followed
// by zeros to the bytes the reader judges a member by.
QByteArray pictureHead(quint32 w, quint32 h, int depth)
{
    QByteArray png = pngHead(w, h);
    png[24] = char(depth);
    return png + QByteArray(IMG::EntryHeadBytes - png.size(), '\0');
}

// A deflated member whose first bytes inflate to head, stating declared bytes inflated in
// stored bytes: the rest of its data is never reached by a reader that refuses it, or by the
// checks that come before a member is inflated.
Member statingMember(const QByteArray& name, const QByteArray& head, qint64 declared, qint64 stored)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(1024, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(head.constData()));
    stream.avail_in = uInt(head.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_SYNC_FLUSH);
    out.resize(out.size() - int(stream.avail_out));
    deflateEnd(&stream);
    Member member{name, QByteArray(), quint32(declared)};
    // Empty stored blocks, valid deflate that inflates to nothing, fill the stored bytes.
    const QByteArray empty("\x00\x00\x00\xff\xff", 5);
    const qint64 fill = std::max<qint64>(0, stored - out.size());
    member.preDeflated = out + empty.repeated(int(fill / 5)) + QByteArray(int(fill % 5), '\0');
    return member;
}

// The rows of a PNG of w x h RGBA pixels of depth bits a sample, as the writer stores them.
qint64 pngRows(qint64 w, qint64 h, int depth)
{
    return h * (w * 4 * depth / 8 + 1);
}

// A member stating a picture stored as the writer stores it: its rows, deflated no further than
// the writer's deflate does.
Member writtenPicture(const QByteArray& name, qint64 w, qint64 h, int depth = 8, qint64 declared = -1)
{
    const qint64 size = declared < 0 ? pngRows(w, h, depth) : declared;
    return statingMember(name, pictureHead(quint32(w), quint32(h), depth), size, size / 200 + 1);
}

QImage pattern(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 20, y * 30, 77, 255));
    return image;
}

// The listed paths that lie in folder (the list holds real paths).
QStringList listedIn(const QString& path)
{
    const QString folder = QFileInfo(path).canonicalFilePath();
    QStringList paths;
    const QStringList entries = WriterTemporaries::entries();
    for (const QString& path : entries) {
        if (path.startsWith(folder + '/'))
            paths.append(path);
    }
    return paths;
}

// The id of a process that has ended and been reaped.
qint64 endedProcessId()
{
    const QString exe = QStandardPaths::findExecutable("true");
    if (exe.isEmpty())
        return 0;
    QProcess process;
    process.start(exe, QStringList());
    if (!process.waitForStarted(30000))
        return 0;
    const qint64 pid = process.processId();
    process.waitForFinished(30000);
    return process.state() == QProcess::NotRunning ? pid : 0;
}

// A picture of noise: its PNG holds all its rows whatever the coding.
QImage noisyPicture(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y)
        random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), w);
    return image;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The words of a refusal after its first argument, with the later ones given.
QString refusalTail(const char* key, const QString& second)
{
    const QString words = QCoreApplication::translate("ProjectReader", key);
    return words.mid(words.indexOf("%1") + 2).arg(second);
}

// A small project at path, written before the save under test; its bytes.
QByteArray writeOldProject(const QString& path)
{
    ProjectWriter old;
    old.addData("old", "old bytes");
    QString error;
    return old.writeFile(path, &error) ? bytesOf(path) : QByteArray();
}

QStringList g_messages;

void useWords()
{
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    CoLanguage::loadLanguage("en");
}

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages << message;
}

} // namespace

class TestProject : public QObject {
    Q_OBJECT
    // The program's data folder (with the list of parts) lies here, also for the writer children.
    QTemporaryDir m_dataHome;
private slots:
    void initTestCase()
    {
        QVERIFY(m_dataHome.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
        QVERIFY(appDataPath().startsWith(m_dataHome.path() + '/'));
    }

    void zipRoundTripListsEntries()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.dmxprj");
        ProjectWriter writer;
        writer.addData("raw.bin", QByteArray("\x01\x02", 2));
        writer.addData("empty", QByteArray());
        writer.addImage("0.png", pattern(5, 4));
        writer.addJson("doc.json", {{"img", pattern(3, 3)}, {"blob", QByteArray("xyz")}, {"n", 7}});
        QString error = "stale";
        QVERIFY(writer.writeFile(path, &error));
        QVERIFY(error.isEmpty());
        QCOMPARE(writer.filePath(), path);

        ProjectReader reader;
        QVERIFY(reader.readFile(path, &error));
        QCOMPARE(reader.entries().keys().toSet(),
                 (QSet<QString>{"raw.bin", "empty", "0.png", "doc.json", "embed0.bin", "embed1.png"}));
        QByteArray bytes("x");
        QVERIFY(reader.readData("empty", bytes));
        QVERIFY(bytes.isEmpty());
        QImage image;
        QVERIFY(reader.readImage("0.png", image));
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), pattern(5, 4));
        QVariantMap map;
        QVERIFY(reader.readJson("doc.json", map));
        QCOMPARE(map.value("n"), QVariant(7));
        QCOMPARE(map.value("blob").toByteArray(), QByteArray("xyz"));
        QCOMPARE(map.value("img").value<QImage>().convertToFormat(QImage::Format_ARGB32_Premultiplied), pattern(3, 3));
        QVERIFY(!reader.readJson("missing", map));
        QVERIFY(!reader.readJson("raw.bin", map));

        if (QStandardPaths::findExecutable("unzip").isEmpty())
            QSKIP("unzip not installed");
        QProcess unzip;
        unzip.start("unzip", {"-Z1", path});
        QVERIFY(unzip.waitForFinished(10000));
        QStringList names = QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        names.sort();
        QCOMPARE(names, (QStringList{"0.png", "doc.json", "embed0.bin", "embed1.png", "empty", "raw.bin"}));
    }

    void rawImagesAndCompactJson()
    {
        ProjectWriter writer;
        writer.setOption(3, true);
        QCOMPARE(writer.options(), qint64(7));
        QImage alpha(4, 2, QImage::Format_Alpha8);
        alpha.fill(99);
        writer.addJson("c.json", {{"a", alpha}, {"b", pattern(2, 2)}});
        QVERIFY(writer.entries().contains("embed0.bin") && writer.entries().contains("embed1.bin"));
        QVERIFY(!writer.entries().value("c.json").contains('\n'));
        ProjectReader reader;
        reader.readFromData(writer.toData());
        QVariantMap map;
        QVERIFY(reader.readJson("c.json", map));
        QCOMPARE(map.value("a").value<QImage>(), alpha);
        const QImage b = map.value("b").value<QImage>();
        QCOMPARE(b.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(b, pattern(2, 2));
    }

    void streamForm_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("entries");
        auto stream = [](qint32 magic, qint32 version, qint32 count, bool withEntry) {
            QByteArray out;
            QDataStream s(&out, QIODevice::WriteOnly);
            s.setVersion(QDataStream::Qt_5_12);
            s << magic << version << count;
            if (withEntry)
                s << QString("a") << QByteArray("b");
            return out;
        };
        QTest::newRow("good") << stream(0x444D5800, 1, 1, true) << 1;
        QTest::newRow("version 2") << stream(0x444D5800, 2, 1, true) << 0;
        QTest::newRow("wrong magic") << stream(0x444D5801, 1, 1, true) << 0;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("count beyond data") << stream(0x444D5800, 1, 1000000, true) << 1;
        QByteArray truncated = stream(0x444D5800, 1, 1, true);
        truncated.chop(1);
        QTest::newRow("truncated entry") << truncated << 0;
        auto withBlocks = [&](const QByteArray& blocks) { return stream(0x444D5800, 1, 2, true) + blocks; };
        auto length = [](quint32 n) { return QByteArray::fromHex(QByteArray::number(n, 16).rightJustified(8, '0')); };
        QTest::newRow("null name and data") << withBlocks(length(0xffffffffu) + length(0xffffffffu)) << 2;
        QTest::newRow("name longer than the data") << withBlocks(length(50000000) + QByteArray("\0a", 2)) << 1;
        QTest::newRow("data longer than the rest") << withBlocks(length(2) + QByteArray("\0b", 2) + length(7) + "abcdef") << 1;
        QTest::newRow("data exactly the rest") << withBlocks(length(2) + QByteArray("\0b", 2) + length(6) + "abcdef") << 2;
        QTest::newRow("odd name length") << withBlocks(length(3) + QByteArray("\0bc", 3) + length(0)) << 1;
        QTest::newRow("length cut short") << withBlocks(length(2) + QByteArray("\0b", 2) + QByteArray("\0\0", 2)) << 1;
    }
    void streamForm()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, entries);
        ProjectReader reader;
        reader.readFromData(bytes);
        QCOMPARE(reader.entries().size(), entries);
    }

    void goodHandMadeArchives()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("h.zip");
        writeBytes(path, makeZip({{"x", "first"}, {"y", ""}, {"x", "second"}}));
        ProjectReader reader;
        QString error;
        QVERIFY2(reader.readFile(path, &error), qPrintable(error));
        QCOMPARE(reader.entries().value("x"), QByteArray("second"));
        QVERIFY(reader.entries().contains("y"));

        writeBytes(path, makeZip({}));
        QVERIFY(reader.readFile(path, &error));
        QVERIFY(reader.entries().isEmpty());
    }

    void badArchives_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("errorStart");
        Member bomb{"big.png", "tiny"};
        bomb.declaredSize = 0xfffffff0u;
        Member link{"link", "/etc/passwd"};
        link.unixMode = 0120777;
        QTest::newRow("not a zip") << QByteArray("this is no archive at all, just text") << "(Code: #1.0.19)";
        QTest::newRow("declared size huge") << makeZip({{"a", "ok"}, bomb}) << "(Code: #2.";
        QTest::newRow("dot dot") << makeZip({{"../evil", "x"}}) << "(Code: #2.";
        QTest::newRow("inner dot dot") << makeZip({{"a/../../evil", "x"}}) << "(Code: #2.";
        QTest::newRow("absolute") << makeZip({{"/tmp/evil", "x"}}) << "(Code: #2.";
        QTest::newRow("folder") << makeZip({{"dir/", ""}}) << "(Code: #2.";
        QTest::newRow("link") << makeZip({link}) << "(Code: #2.";
        Member damaged{"0.png", "bytes that no longer match"};
        damaged.crcFlip = 0x10;
        QTest::newRow("member CRC mismatch") << makeZip({{"a", "ok"}, damaged}) << "(Code: #2.0.7)";
        Member deflatedDamaged{"0.png", QByteArray(5000, 'z'), 0xffffffffu, 0100644, 1, true};
        QTest::newRow("deflated member CRC mismatch") << makeZip({deflatedDamaged}) << "(Code: #2.0.7)";
        // Four MiB of zeros stated as 1000 bytes: refused when the 1001st byte arrives.
        Member longer{"0.png", QByteArray(4 << 20, '\0'), 1000, 0100644, 0, true};
        QTest::newRow("deflated member longer than stated") << makeZip({longer}) << "(Code: #2.0.21)";
        QByteArray cut = makeZip({{"a", QByteArray(400, 'q')}});
        cut.remove(60, 200);
        QTest::newRow("truncated") << cut << "(Code: #";
        // Within the size caps, but no picture: refused before it is inflated.
        const QByteArray zeros = makeZip({{"a", "ok"}, zeroMember("0.png", qint64(500) << 20)});
        QVERIFY(zeros.size() < 600 * 1024);
        QTest::newRow("500 MiB zero member") << zeros << "(Code: #2.27.21)";
        // 268 megapixels listed in a file of a few dozen KB: refused before any is decoded.
        const QByteArray flat = makeZip(flatProject(16));
        QVERIFY(flat.size() < 64 * 1024);
        QTest::newRow("16 flat 4096 x 4096 pictures listed") << flat << "(Code: #2.27.21)";
        // Listed or not, every member is counted: pictures held only as JSON resources of the
        // editor's and the collage's documents.
        QList<Member> resources = flatProject(16);
        resources.first().data = QJsonDocument(JsonConverter::toJsonObject(
                                                   QVariantMap{{"version", 1}, {"imageList", QStringList{"0.png"}}}, nullptr))
                                     .toJson();
        QTest::newRow("16 flat 4096 x 4096 pictures, one listed") << makeZip(resources) << "(Code: #2.27.21)";
        resources.first().name = "dmxcol.json";
        resources.first().data = "{\"template\": {}}";
        QTest::newRow("collage of 16 flat 4096 x 4096 photos") << makeZip(resources) << "(Code: #2.27.21)";
        // Four members that begin as 8192 x 8192 PNGs and state 256 MiB each: a gigabyte
        // inflated and another decoded, refused before any is inflated.
        QList<Member> stating;
        for (int i = 0; i < 4; ++i) {
            Member m{QString("big%1.png").arg(i).toUtf8(), pngHead(8192, 8192)};
            m.deflated = true;
            m.declaredSize = quint32(256) << 20;
            stating.append(m);
        }
        // Real members do not inflate a thousand-fold: these are refused as bombs.
        QTest::newRow("four PNG members stating 8192 x 8192") << makeZip(stating) << "(Code: #2.0.31)";
        QTest::newRow("plain member of 16 MiB zeros") << makeZip({{"a", "ok"}, zeroMember("notes.bin", qint64(16) << 20)})
                                                    << "(Code: #2.0.31)";
    }
    void badArchives()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, errorStart);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.dmxprj");
        writeBytes(path, bytes);
        ProjectReader reader;
        reader.readFromData(ProjectWriter().toData()); // entries cleared by the read either way
        QString error;
        QVERIFY(!reader.readFile(path, &error));
        QVERIFY2(error.startsWith(errorStart) || error.contains(" " + errorStart), qPrintable(error));
        QVERIFY(reader.entries().isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"bad.dmxprj"});
    }

    // Each limit the reader derives from the program's writers, at its value and one step
    // past: the first is within every check made before a member is inflated, the second is
    // refused by the open with its reason in words.
    void derivedLimitsRefuseOneStepPast_data()
    {
        QTest::addColumn<QByteArray>("at");
        QTest::addColumn<QByteArray>("past");
        QTest::addColumn<QString>("reason");
        const qint64 side = 16384; // a picture at the decode limit
        QTest::newRow("member past the largest picture member the writer makes")
            << makeZip({writtenPicture("0.png", side, side)})
            << makeZip({writtenPicture("0.png", side, side, 8, ProjectLimits::MaxEntryBytes + 1)})
            << "project/membertoolarge";
        QTest::newRow("picture past the decode limit")
            << makeZip({writtenPicture("0.png", side, side)}) << makeZip({writtenPicture("0.png", side + 1, side)})
            << "project/picturetoolarge";
        // Four history pictures, the composed one, two objects' worth and the thumbnail.
        QList<Member> full;
        for (int i = 0; i < 7; ++i)
            full.append(writtenPicture(QByteArray::number(i) + ".png", side, side));
        QList<Member> over = full;
        full.append(writtenPicture("thumbnail.png", 512, 512));
        over.append(writtenPicture("thumbnail.png", 513, 512));
        QCOMPARE(7 * side * side + 512 * 512, ProjectLimits::MaxProjectPixels);
        QTest::newRow("pictures past a project's pixels") << makeZip(full) << makeZip(over) << "project/pixelstoomany";
        QList<Member> unbacked;
        const QByteArray small = pictureHead(5000, 5000, 8) + QByteArray(1000 - IMG::EntryHeadBytes, '\0');
        for (int i = 0; i < 10; ++i)
            unbacked.append({QByteArray::number(i) + ".png", small});
        QCOMPARE(10 * 5000 * 5000, ProjectLimits::MaxUnbackedPixels);
        QList<Member> moreUnbacked = unbacked;
        moreUnbacked.append({"10.png", pictureHead(1000, 1, 8) + QByteArray(100 - IMG::EntryHeadBytes, '\0')});
        QTest::newRow("pictures in fewer bytes than their rows past what opens of them")
            << makeZip(unbacked) << makeZip(moreUnbacked) << "project/unbacked";
        const qint64 stored = 200000;
        const QByteArray notes = QByteArray("notes").leftJustified(IMG::EntryHeadBytes, ' ');
        const qint64 ratioSize = InflationFloorBytes + MaxInflationRatio * stored;
        QTest::newRow("member inflating past the writer's deflate")
            << makeZip({statingMember("notes.bin", notes, ratioSize, stored)})
            << makeZip({statingMember("notes.bin", notes, ratioSize + 1, stored)}) << "project/memberratio";
        QList<Member> documents;
        for (int i = 0; i < 4; ++i)
            documents.append(statingMember(QByteArray::number(i) + ".bin", notes, IMG::MaxPlainEntryBytes, 1 << 18));
        QCOMPARE(4 * IMG::MaxPlainEntryBytes, ProjectLimits::MaxPlainBytes);
        QList<Member> moreDocuments = documents;
        moreDocuments.append(Member{"4.bin", "x"});
        QTest::newRow("members that are no picture past what a project holds of them")
            << makeZip(documents) << makeZip(moreDocuments) << "project/documentstoolarge";
        // Seven 16-bit pictures (decoded at 64 bits a pixel) and a row that fills what is left.
        const qint64 wide = 11585;
        QList<Member> heavy;
        for (int i = 0; i < 7; ++i)
            heavy.append(writtenPicture(QByteArray::number(i) + ".png", wide, wide, 16));
        const qint64 left = ProjectLimits::MaxProjectMemory - 7 * wide * wide * 8 - pngRows(wide, wide, 16);
        QList<Member> heavier = heavy;
        heavy.append(writtenPicture("row.png", left / 4, 1));
        heavier.append(writtenPicture("row.png", left / 4 + 1, 1));
        QTest::newRow("pictures past a project's memory") << makeZip(heavy) << makeZip(heavier) << "project/memory";
    }
    void derivedLimitsRefuseOneStepPast()
    {
        QFETCH(QByteArray, at);
        QFETCH(QByteArray, past);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString atPath = dir.filePath("at.dmxprj");
        const QString pastPath = dir.filePath("past.dmxprj");
        writeBytes(atPath, at);
        writeBytes(pastPath, past);
        QString why = "stale";
        QVERIFY2(ProjectReader::checkFile(atPath, &why), qPrintable(why));
        QVERIFY(why.isEmpty());
        QVERIFY(!ProjectReader::checkFile(pastPath, &why));
        QCOMPARE(why, QCoreApplication::translate("ProjectReader", qPrintable(reason)));
        // Read as the program's open reads it, each picture decoded as it is inflated.
        ProjectReader reader;
        reader.setKeepPictureBytes(false);
        QString error;
        QVERIFY(!reader.readFile(pastPath, &error));
        QVERIFY2(error.startsWith(why + " (Code: #2."), qPrintable(error));
        QVERIFY(reader.entries().isEmpty());
    }

    // The writer's members stay within the ratio guard with its margin: a blank canvas, whose
    // stored PNG deflates the most, at the writer's own deflate level.
    void blankCanvasesStayWithinTheRatio_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("clear");
        QTest::newRow("white 5000 x 5000") << QSize(5000, 5000) << false;
        QTest::newRow("clear 30000 x 800") << QSize(30000, 800) << true;
        QTest::newRow("white 64 x 300000") << QSize(64, 300000) << false;
    }
    void blankCanvasesStayWithinTheRatio()
    {
        QFETCH(QSize, size);
        QFETCH(bool, clear);
        QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(clear ? qRgba(0, 0, 0, 0) : qRgba(255, 255, 255, 255));
        ProjectWriter writer;
        writer.addImage("0.png", canvas);
        QTemporaryDir dir;
        const QString path = dir.filePath("blank.dmxprj");
        QString error;
        QVERIFY2(writer.writeFile(path, &error), qPrintable(error));
        zip_t* archive = openZipArchive(path, ZIP_RDONLY);
        QVERIFY(archive);
        QString name;
        qint64 inflated = 0, stored = 0;
        const bool stated = ZipEntry::statEntry(archive, 0, name, inflated, &stored);
        zip_discard(archive);
        QVERIFY(stated);
        // A third more is still within the guard: the margin the guard states.
        QVERIFY2(inflated * 4 <= stored * 3 * MaxInflationRatio,
                 qPrintable(QString("%1 : 1").arg(double(inflated) / stored, 0, 'f', 1)));
        ProjectReader reader;
        QVERIFY2(reader.readFile(path, &error), qPrintable(error));
    }

    void listedPicturesWithinTheCapAreRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("fifteen.dmxprj");
        const int fitting = int(ProjectLimits::MaxUnbackedPixels / (4096 * 4096));
        writeBytes(path, makeZip(flatProject(fitting)));
        ProjectReader reader;
        QString error;
        QVERIFY2(reader.readFile(path, &error), qPrintable(error));
        QCOMPARE(reader.entries().size(), fitting + 1);
        QImage last;
        QVERIFY(reader.readImage(QString("%1.png").arg(fitting - 1), last));
        QCOMPARE(last.size(), QSize(4096, 4096));
    }

    // A 16-bit picture decodes to 64 bits a pixel: it is charged that much before it is read.
    void wideSamplesChargedAtTheirDecodedBytes()
    {
        QImage wide(256, 256, QImage::Format_RGBA64);
        wide.fill(QColor(10, 200, 30, 128));
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(wide.save(&buffer, "png"));
        QCOMPARE(int(uchar(png.at(24))), 16);
        QTemporaryDir dir;
        const QString path = dir.filePath("wide.dmxprj");
        writeBytes(path, makeZip({{"0.png", png}}));
        const qint64 pixels = 256 * 256;
        for (const qint64 perPixel : {4, 8}) {
            ProjectReader reader;
            reader.setMemoryCap(png.size() + pixels * perPixel);
            QString error;
            QCOMPARE(reader.readFile(path, &error), perPixel == 8);
            if (perPixel == 4)
                QVERIFY2(error.contains("(Code: #2.27.21)"), qPrintable(error));
        }
    }

    // Photos do not shrink in a container: a project of noisy pictures and text opens whole.
    void projectOfNoisyPhotosOpens()
    {
        ProjectWriter writer;
        quint32 seed = 12345;
        for (int i = 0; i < 3; ++i) {
            QImage photo(1200, 800, QImage::Format_RGB32);
            for (int y = 0; y < photo.height(); ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
                for (int x = 0; x < photo.width(); ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    line[x] = 0xFF000000u | (seed >> 8);
                }
            }
            writer.addImage(QString("photo%1.png").arg(i), photo);
        }
        writer.addData("notes", QByteArray("history step\n").repeated(2000));
        QTemporaryDir dir;
        const QString path = dir.filePath("photos.dmxprj");
        QString error;
        QVERIFY2(writer.writeFile(path, &error), qPrintable(error));
        ProjectReader reader;
        QVERIFY2(reader.readFile(path, &error), qPrintable(error));
        QImage last;
        QVERIFY(reader.readImage("photo2.png", last));
        QCOMPARE(last.size(), QSize(1200, 800));
    }

    void pictureListedAgainIsDecodedOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("same.dmxprj");
        writeBytes(path, makeZip({{"0.png", flatPng(), 0xffffffffu, 0100644, 0, true}}));
        ProjectReader reader;
        QString error;
        QVERIFY2(reader.readFile(path, &error), qPrintable(error));
        // Sixteen reads of one member share one picture's memory.
        QImage first;
        QVERIFY(reader.readImage("0.png", first));
        QCOMPARE(first.size(), QSize(4096, 4096));
        for (int i = 1; i < 16; ++i) {
            QImage again;
            QVERIFY(reader.readImage("0.png", again));
            QCOMPARE(again.constBits(), first.constBits());
        }
    }

    // Pictures no document lists are counted before any is decoded: a container or stream of
    // more than the cap is refused whole instead of opening with some pictures left out.
    void decodedPixelsAreCapped()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("many.dmxprj");
        const QByteArray png = flatPng();
        QList<Member> members;
        ProjectWriter writer;
        for (int i = 0; i < 16; ++i) {
            members.append({QString("%1.png").arg(i).toUtf8(), png, 0xffffffffu, 0100644, 0, true});
            writer.addData(QString("%1.png").arg(i), png);
        }
        const int fitting = int(ProjectLimits::MaxUnbackedPixels / (4096 * 4096));
        QVERIFY(fitting < 16);
        writeBytes(path, makeZip(members));
        ProjectReader reader;
        QString error;
        QVERIFY(!reader.readFile(path, &error));
        QVERIFY2(error.contains("(Code: #2.27.21)"), qPrintable(error));
        QVERIFY(reader.entries().isEmpty());
        reader.readFromData(writer.toData());
        QVERIFY(reader.entries().isEmpty());
        QVERIFY(reader.pastPixelCap());
        QImage refused;
        QVERIFY(!reader.readImage("0.png", refused));
        QVERIFY(refused.isNull());

        // As many as fit are read, in both forms.
        writeBytes(path, makeZip(members.mid(0, fitting)));
        QVERIFY2(reader.readFile(path, &error), qPrintable(error));
        QCOMPARE(reader.entries().size(), fitting);
        ProjectWriter fewer;
        for (int i = 0; i < fitting; ++i)
            fewer.addData(QString("%1.png").arg(i), png);
        reader.readFromData(fewer.toData());
        QCOMPARE(reader.entries().size(), fitting);
        QVERIFY(!reader.pastPixelCap());
        QImage last;
        QVERIFY(reader.readImage(QString("%1.png").arg(fitting - 1), last));
        QCOMPARE(last.size(), QSize(4096, 4096));
    }

    // A caller's lower cap, checked before decoding: a PNG states its size to Qt's reader; an
    // icon file states none there and is no format of the picture reader's table, so it is not
    // decoded at any cap.
    void pixelCapHoldsWithAndWithoutAStatedSize_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<bool>("given");
        QTest::newRow("stated, past the cap") << QByteArray("png") << qint64(255) << false;
        QTest::newRow("stated, at the cap") << QByteArray("png") << qint64(256) << true;
        QTest::newRow("unstated, past the cap") << QByteArray("icns") << qint64(255) << false;
        QTest::newRow("unstated, at the cap") << QByteArray("icns") << qint64(256) << false;
    }
    void pixelCapHoldsWithAndWithoutAStatedSize()
    {
        QFETCH(QByteArray, format);
        QFETCH(qint64, cap);
        QFETCH(bool, given);
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(qRgba(200, 10, 10, 255));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, format.constData()));
        QBuffer probe(&bytes);
        probe.open(QIODevice::ReadOnly);
        QCOMPARE(QImageReader(&probe).size().isValid(), format == "png");
        ProjectWriter writer;
        writer.addData("p", bytes);
        ProjectReader reader;
        reader.setPixelCap(cap);
        reader.readFromData(writer.toData());
        QImage image;
        QCOMPARE(reader.readImage("p", image), given);
        if (given)
            QCOMPARE(image.size(), QSize(16, 16));
        else
            QVERIFY(image.isNull());
        QCOMPARE(reader.pastPixelCap(), !given);
    }

    // A project holding a JPEG whose header runs through thousands of segments, or whose scans are
    // past the decoder's work bound, opens or refuses it in well under the seconds a
    // plug-in's size query or the decode would take.
    void slowPicturesAnswerQuickly_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<bool>("given");
        QTest::newRow("jpeg 8 x 8 after 4000 APP1 segments") << HostilePictures::afterSegments(4000, 0xE1) << true;
        QTest::newRow("jpeg 8 x 8 after 60000 APP1 segments") << HostilePictures::afterSegments(60000, 0xE1) << false;
        QTest::newRow("jpeg 8 x 8 after 70000 comments") << HostilePictures::afterSegments(70000, 0xFE) << false;
        QTest::newRow("progressive jpeg 2048 x 2048 of 20000 scans") << HostilePictures::manyScans(2048, 20000) << false;
    }
    void slowPicturesAnswerQuickly()
    {
        QFETCH(QByteArray, picture);
        QFETCH(bool, given);
        ProjectWriter writer;
        writer.addData("p", picture);
        const QByteArray project = writer.toData();
        QElapsedTimer clock;
        clock.start();
        ProjectReader reader;
        reader.readFromData(project);
        QImage image;
        QCOMPARE(reader.readImage("p", image), given);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        if (given)
            QCOMPARE(image.size(), QSize(8, 8));
    }

    void killedWriterLeavesNoPart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("work.dmxprj");
        bool partSeen = false;
        for (int round = 0; round < 3; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {"--write-projects", path});
            QVERIFY(child.waitForStarted(30000));
            // The first project is whole; the kill falls into the next one.
            QByteArray out;
            while (!out.contains('\n')) {
                QVERIFY2(child.waitForReadyRead(60000), "the writer stopped reporting");
                out += child.readAllStandardOutput();
            }
            child.kill();
            QVERIFY(child.waitForFinished(30000));
            const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            partSeen = partSeen || left.size() > 1;

            ProjectReader reader;
            QString error;
            QVERIFY2(reader.readFile(path, &error), qPrintable(error));
            QVERIFY(reader.contains("noise"));

            // The next save in the folder removes what the killed writer left.
            ProjectWriter next;
            next.addData("next", QByteArray::number(round));
            QVERIFY(next.writeFile(dir.filePath("other.dmxprj"), &error));
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList({"other.dmxprj", "work.dmxprj"}));
        }
        QVERIFY(partSeen);
    }

    void startRemovesPartOfKilledWriterInAnyFolder()
    {
        QTemporaryDir dir, elsewhere;
        const QString path = dir.filePath("work.dmxprj");
        const auto partOnDisk = [&] {
            return !QDir(dir.path()).entryList({"*.dmxpart-*"}, QDir::Files | QDir::Hidden).isEmpty();
        };
        bool partSeen = false;
        for (int round = 0; round < 10 && !partSeen; ++round) {
            QFileSystemWatcher watcher({dir.path()});
            QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {"--write-projects", path});
            QVERIFY(child.waitForStarted(30000));
            // The first project is whole; the kill falls on a part of the next one.
            QByteArray out;
            while (!out.contains('\n')) {
                QVERIFY2(child.waitForReadyRead(60000), "the writer stopped reporting");
                out += child.readAllStandardOutput();
            }
            while (!partOnDisk())
                QVERIFY2(changed.wait(60000), "the writer made no part");
            child.kill();
            QVERIFY(child.waitForFinished(30000));
            const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            if (left.size() == 1)
                continue; // the kill fell between two projects
            partSeen = true;
            // Every part left is listed, or is libzip's own file beside a listed part.
            const QStringList listed = listedIn(dir.path());
            for (const QString& name : left) {
                if (name == "work.dmxprj")
                    continue;
                const QString file = QFileInfo(dir.path()).canonicalFilePath() + '/' + name;
                const bool besideListed = std::any_of(listed.begin(), listed.end(), [&](const QString& p) {
                    return file.startsWith(p + '.');
                });
                QVERIFY2(listed.contains(file) || besideListed, qPrintable(name));
            }

            // A save in another folder leaves them; the sweep at start removes them.
            ProjectWriter next;
            next.addData("next", QByteArray::number(round));
            QString error;
            QVERIFY(next.writeFile(elsewhere.filePath("other.dmxprj"), &error));
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), left);
            QVERIFY(listedIn(elsewhere.path()).isEmpty());

            QVERIFY(WriterTemporaries::sweep() >= left.size() - 1);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"work.dmxprj"});
            QVERIFY(listedIn(dir.path()).isEmpty());
            ProjectReader reader;
            QVERIFY2(reader.readFile(path, &error), qPrintable(error));
            QVERIFY(reader.contains("noise"));
        }
        QVERIFY(partSeen);
    }

    void sweepRemovesOnlyListedPartsOfEndedWriters()
    {
        const qint64 ended = endedProcessId();
        if (ended == 0)
            QSKIP("no process could be started");
        QVERIFY(WriterTemporaries::writerIsGone(ended));
        QVERIFY(!WriterTemporaries::writerIsGone(::getpid()));
        QVERIFY(!WriterTemporaries::writerIsGone(::getppid()));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const auto part = [&](const char* file, qint64 pid) {
            return QString("%1.dmxpart-%2-Ab12Cd").arg(file).arg(pid);
        };
        const QString deadPart = part("a.dmxprj", ended);
        const QString besideDead = deadPart + ".Xy34Zw";
        const QString ownPart = part("b.dmxprj", ::getpid());
        const QString runningPart = part("c.dmxprj", ::getppid());
        const QString relative = part("r.dmxprj", ended);
        const QString throughDotDot = part("u.dmxprj", ended);
        const QString link = part("l.dmxprj", ended);
        const QString folderNamedAsPart = part("d.dmxprj", ended);
        const QString missing = part("m.dmxprj", ended);
        const QStringList plainFiles = {deadPart, besideDead, ownPart, runningPart, relative, throughDotDot,
                                        "keep.txt", "keep.dmxpart-Ab12Cd", "keep.dmxpart-x-Ab12Cd", "target.txt"};
        for (const QString& name : plainFiles)
            writeBytes(root + '/' + name, name.toUtf8());
        QVERIFY(QDir(root).mkpath("sub"));
        QVERIFY(QDir(root).mkpath(folderNamedAsPart));
        writeBytes(root + '/' + folderNamedAsPart + "/inside", "x");
        QVERIFY(QFile::link(root + "/target.txt", root + '/' + link));

        const QStringList entries = {root + '/' + deadPart, root + '/' + ownPart, root + '/' + runningPart,
                                     relative, root + "/sub/../" + throughDotDot, root + "/./" + throughDotDot,
                                     root + '/' + link, root + '/' + folderNamedAsPart, root + '/' + missing,
                                     root + "/keep.txt", root + "/keep.dmxpart-Ab12Cd",
                                     root + "/keep.dmxpart-x-Ab12Cd", root + '/', QString(), "/"};
        QVERIFY(QDir().mkpath(appDataPath()));
        writeBytes(WriterTemporaries::listPath(), entries.join('\n').toUtf8() + '\n');

        // A relative entry would name a file in the current folder.
        const QString current = QDir::currentPath();
        QVERIFY(QDir::setCurrent(root));
        const int removed = WriterTemporaries::sweep();
        QVERIFY(QDir::setCurrent(current));

        QCOMPARE(removed, 3);
        QStringList expected = {ownPart, runningPart, relative, throughDotDot, "keep.txt",
                                "keep.dmxpart-Ab12Cd", "keep.dmxpart-x-Ab12Cd", "target.txt", "sub",
                                folderNamedAsPart};
        expected.sort();
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 expected);
        QCOMPARE(QFile(root + "/target.txt").size(), qint64(QByteArray("target.txt").size()));
        QVERIFY(QFile::exists(root + '/' + folderNamedAsPart + "/inside"));
        // Only the parts of running writers stay listed.
        QCOMPARE(WriterTemporaries::entries(), QStringList({root + '/' + ownPart, root + '/' + runningPart}));

        // Once nothing is listed, the list is gone as well, with the copy a writer killed while
        // rewriting it left beside it.
        const QString leftCopy = WriterTemporaries::listPath() + ".Qx7Zp2";
        writeBytes(leftCopy, (root + '/' + missing).toUtf8());
        writeBytes(WriterTemporaries::listPath(), (root + '/' + missing + '\n').toUtf8());
        QCOMPARE(WriterTemporaries::sweep(), 0);
        QVERIFY(!QFile::exists(WriterTemporaries::listPath()));
        QVERIFY(!QFile::exists(leftCopy));
        QCOMPARE(QDir(appDataPath()).entryList({"temporaries*"}, QDir::Files | QDir::Hidden),
                 QStringList{"temporaries.lock"});

        // A start with nothing listed makes nothing in a fresh data folder.
        QTemporaryDir fresh;
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(fresh.path()));
        QVERIFY(QDir().mkpath(appDataPath()));
        const int none = WriterTemporaries::sweep();
        const QStringList made = QDir(appDataPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        qputenv("XDG_DATA_HOME", dataHome);
        QCOMPARE(none, 0);
        QCOMPARE(made, QStringList());
    }

    void finishedWritesLeaveNothingListed()
    {
        QTemporaryDir dir;
        QFile::remove(WriterTemporaries::listPath());
        ProjectWriter writer;
        writer.addData("a", "b");
        QString error;
        QVERIFY(writer.writeFile(dir.filePath("done.dmxprj"), &error));
        QVERIFY(!writer.writeFile(dir.filePath("no/such/folder/x.dmxprj"), &error));
        QSignalSpy finished(&writer, &ProjectWriter::finished);
        writer.writeAsync(dir.filePath("async.dmxprj"));
        QVERIFY(finished.wait(5000));
        QVERIFY(WriterTemporaries::entries().isEmpty());
        QVERIFY(!QFile::exists(WriterTemporaries::listPath()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"async.dmxprj", "done.dmxprj"}));
    }

    void newFileTakesUmaskMode()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("mode.dmxprj");
        const mode_t saved = ::umask(022);
        ProjectWriter writer;
        writer.addData("a", "b");
        QString error;
        const bool ok = writer.writeFile(path, &error);
        ::umask(saved);
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(QFile::permissions(path),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                     | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "0.png" << true;
        QTest::newRow("nested") << "a/b.png" << true;
        QTest::newRow("dots in name") << "a..b" << true;
        QTest::newRow("dotdot") << ".." << false;
        QTest::newRow("backslash dotdot") << "a\\..\\b" << false;
        QTest::newRow("drive") << "C:x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(ZipEntry::isSafeName(name), safe);
    }

    void failedWriteKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("keep.dmxprj");
        ProjectWriter first;
        first.addData("old", "old bytes");
        QString error;
        QVERIFY(first.writeFile(path, &error));
        const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();

        // Writes beyond a small file size limit fail (EFBIG instead of the signal), so the new
        // archive cannot be completed.
        ProjectWriter second;
        QByteArray noise(256 * 1024, Qt::Uninitialized);
        quint32 seed = 1;
        for (char& c : noise)
            c = char((seed = seed * 1103515245u + 12345u) >> 24);
        second.addData("new", noise);
        struct sigaction ignore {}, previous {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &previous);
        struct rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit limit = saved;
        limit.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool ok = second.writeFile(path, &error);
        setrlimit(RLIMIT_FSIZE, &saved);
        sigaction(SIGXFSZ, &previous, nullptr);
        QVERIFY(!ok);
        // The disk's reason in words, then the container's code.
        QVERIFY2(error.startsWith(FS::AtomicFile::writeFailure(EFBIG) + " (Code: #14."), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.dmxprj"});

        QVERIFY(!second.writeFile(dir.filePath("no/such/folder/x.dmxprj"), &error));
        QVERIFY2(error.startsWith("(Code: #1"), qPrintable(error));
    }


    void asyncReadAndWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("async.dmxprj");
        ProjectWriter writer;
        writer.addData("a", "1");
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(qRgb(200, 40, 10));
        QByteArray png;
        {
            QBuffer buffer(&png);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(picture.save(&buffer, "PNG"));
        }
        writer.addData("p.png", png);
        QSignalSpy wstarted(&writer, &ProjectWriter::started);
        QSignalSpy wfinished(&writer, &ProjectWriter::finished);
        writer.writeAsync(path);
        QCOMPARE(wstarted.count(), 1);
        QVERIFY(wfinished.wait(5000));
        QCOMPARE(wfinished.at(0).at(0).toBool(), true);
        writer.writeAsync(path); // a second request replaces the idle thread
        QVERIFY(wfinished.wait(5000));

        ProjectReader reader;
        QSignalSpy rfinished(&reader, &ProjectReader::finished);
        reader.readAsync(path);
        QVERIFY(rfinished.wait(5000));
        QCOMPARE(rfinished.at(0).at(0).toBool(), true);
        QCOMPARE(reader.entries().value("a"), QByteArray("1"));
        // The pictures were decoded on the reader's thread: the GUI thread only takes them.
        QVERIFY(reader.decodedAhead("p.png"));
        QVERIFY(!reader.decodedAhead("a"));
        QImage taken;
        QVERIFY(reader.readImage("p.png", taken));
        QCOMPARE(taken.size(), QSize(64, 48));
        QCOMPARE(taken.pixel(5, 5), qRgb(200, 40, 10));
        reader.readAsync(dir.filePath("missing"));
        QVERIFY(rfinished.wait(5000));
        QCOMPARE(rfinished.at(1).at(0).toBool(), false);
        // A file that is not there says so in words, before the container's code.
        QVERIFY(rfinished.at(1).at(1).toString().startsWith(
            QCoreApplication::translate("ProjectReader", "project/unreadable") + " (Code: #1.0."));
    }
    // The tests from here on read the refusals in the language table's words.

    // The save's check and the open count one figure of this machine's memory: what a checked
    // save wrote opens here, and what the open would refuse here the save refuses, in the
    // open's words, keeping the old file.
    void saveCheckAndOpenAgreeOnASmallMachine_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<bool>("saved");
        QTest::newRow("three 4 MB pictures on a 24 MB machine") << 3 << true;
        QTest::newRow("six 4 MB pictures on a 24 MB machine") << 6 << false;
    }

    void saveCheckAndOpenAgreeOnASmallMachine()
    {
        useWords();
        QFETCH(int, pictures);
        QFETCH(bool, saved);
        ProjectMemory::setMachineMemory(24 * 1000 * 1000);
        const auto restore = qScopeGuard([] { ProjectMemory::setMachineMemory(0); });
        QCOMPARE(ProjectMemory::figure(), qint64(24 * 1000 * 1000));
        QTemporaryDir dir;
        const QString path = dir.filePath("small.dmxprj");
        QString error;
        const QByteArray before = writeOldProject(path);
        QVERIFY(!before.isEmpty());
        auto fill = [pictures](ProjectWriter& writer) {
            for (int i = 0; i < pictures; ++i)
                writer.addImage(QString("%1.png").arg(i), noisyPicture(1000, 1000, quint32(i + 1)));
        };
        ProjectWriter checked;
        checked.setVerifyReopens(true);
        fill(checked);
        const bool ok = checked.writeFile(path, &error);
        QVERIFY2(ok == saved, qPrintable(error));
        // The same pictures written unchecked, opened as the program opens them here.
        const QString unchecked = dir.filePath("unchecked.dmxprj");
        ProjectWriter plain;
        fill(plain);
        QString plainError;
        QVERIFY2(plain.writeFile(unchecked, &plainError), qPrintable(plainError));
        ProjectReader reader;
        QString openError;
        QCOMPARE(reader.openFile(unchecked, &openError), saved);
        if (saved) {
            QVERIFY(error.isEmpty());
            ProjectReader again;
            QVERIFY2(again.openFile(path, &openError), qPrintable(openError));
            for (int i = 0; i < pictures; ++i) {
                QImage image;
                QVERIFY(again.readImage(QString("%1.png").arg(i), image));
                QCOMPARE(image.convertToFormat(QImage::Format_ARGB32), noisyPicture(1000, 1000, quint32(i + 1)));
            }
            return;
        }
        const QString tail = refusalTail("project/memory", "24");
        QVERIFY2(error.contains(tail), qPrintable(error));
        QVERIFY2(openError.contains(tail), qPrintable(openError));
        QCOMPARE(bytesOf(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"small.dmxprj", "unchecked.dmxprj"}));
    }

    // A refused open or save is the caller's to word: nothing reaches stderr.
    void refusalsPrintNothing()
    {
        useWords();
        QTemporaryDir dir;
        Member bomb{"big.png", "tiny"};
        bomb.declaredSize = 0xfffffff0u;
        Member link{"link", "/etc/passwd"};
        link.unixMode = 0120777;
        const QList<QByteArray> archives{makeZip({{"a", "ok"}, bomb}), makeZip({{"../evil", "x"}}), makeZip({link})};
        g_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
        const auto restore = qScopeGuard([previous] {
            qInstallMessageHandler(previous);
            ProjectMemory::setMachineMemory(0);
        });
        int refused = 0;
        for (int i = 0; i < archives.size(); ++i) {
            const QString path = dir.filePath(QString("bad%1.zip").arg(i));
            writeBytes(path, archives.at(i));
            ProjectReader reader;
            QString error;
            QString reason;
            refused += !reader.readFile(path, &error) + !ProjectReader::checkFile(path, &reason);
        }
        // Past the memory figure, on the open and on the save.
        ProjectMemory::setMachineMemory(4 * 1000 * 1000);
        ProjectWriter writer;
        writer.addImage("0.png", noisyPicture(800, 800, 3));
        QString error;
        QVERIFY(writer.writeFile(dir.filePath("big.dmxprj"), &error));
        ProjectReader reader;
        refused += !reader.openFile(dir.filePath("big.dmxprj"), &error);
        writer.setVerifyReopens(true);
        refused += !writer.writeFile(dir.filePath("checked.dmxprj"), &error);
        QCOMPARE(refused, 2 * archives.size() + 2);
        QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join('\n')));
    }

    // Members at the 16-bit RGBA decode limit: a project member counts as written only when it
    // holds the whole picture. The one whose rows would pass what the open reads of a member is
    // refused before it is encoded, in words, and the old file stays; a 16-bit object picture
    // the open reads is saved and reopened whole at its depth. Heavy: 2 GB for the picture.
    void sixteenBitMembersWholeOrRefused()
    {
        useWords();
        QTemporaryDir dir;
        const QString path = dir.filePath("deep.dmxprj");
        QString error;
        const QByteArray before = writeOldProject(path);
        QVERIFY(!before.isEmpty());
        {
            QImage limit(16384, 16384, QImage::Format_RGBA64);
            QVERIFY(!limit.isNull());
            limit.fill(QColor(20, 200, 90));
            ProjectWriter writer;
            writer.setVerifyReopens(true);
            QSignalSpy progress(&writer, &ProjectWriter::progressChanged);
            writer.addJson("dmxproject.json", {{"object", QVariantList{QVariantMap{{"image", limit}}}}});
            QVERIFY(!writer.writeFile(path, &error));
            const QString words = QCoreApplication::translate("ProjectReader", "project/picturepastmember");
            QVERIFY2(error.contains(words.left(words.indexOf("%1"))), qPrintable(error));
            QVERIFY2(error.contains("\"embed0.png\" (16384 x 16384 pixels, 16 bits"), qPrintable(error));
            QCOMPARE(bytesOf(path), before);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"deep.dmxprj"});
        }
        QImage deep(1500, 1000, QImage::Format_RGBA64);
        for (int y = 0; y < deep.height(); ++y) {
            QRgba64* row = reinterpret_cast<QRgba64*>(deep.scanLine(y));
            for (int x = 0; x < deep.width(); ++x)
                row[x] = QRgba64::fromRgba64(quint16(x * 43 + 1), quint16(y * 61 + 3), quint16(x * y), 65535);
        }
        ProjectWriter writer;
        writer.setVerifyReopens(true);
        writer.addJson("dmxproject.json", {{"object", QVariantList{QVariantMap{{"image", deep}}}}});
        QVERIFY2(writer.writeFile(path, &error), qPrintable(error));
        ProjectReader reader;
        QVERIFY2(reader.openFile(path, &error), qPrintable(error));
        QVariantMap map;
        QVERIFY(reader.readJson("dmxproject.json", map));
        const QImage back = map.value("object").toList().value(0).toMap().value("image").value<QImage>();
        QCOMPARE(back.size(), deep.size());
        QCOMPARE(back.depth(), 64);
        QCOMPARE(back.convertToFormat(QImage::Format_RGBA64), deep);
    }

};

namespace {

// Writes projects of incompressible bytes to path until it is killed, one line after each.
int writeProjects(const QString& path)
{
    QByteArray noise(8 << 20, Qt::Uninitialized);
    quint32 seed = quint32(::getpid());
    for (char& c : noise)
        c = char((seed = seed * 1103515245u + 12345u) >> 24);
    for (int i = 0;; ++i) {
        ProjectWriter writer;
        writer.addData("noise", noise);
        writer.addData("round", QByteArray::number(i));
        QString error;
        if (!writer.writeFile(path, &error))
            return 2;
        std::printf("wrote %d\n", i);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The writer children keep their parts in the list of the same data folder.
    QCoreApplication::setApplicationName("DuskmeadowX");
    if (argc == 3 && qstrcmp(argv[1], "--write-projects") == 0)
        return writeProjects(QString::fromLocal8Bit(argv[2]));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("DuskmeadowX");
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestProject test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_project.moc"
