// Odd files at the paths the readers are given (a FIFO, a folder, a link to "/dev/zero", a file
// past the reader's cap): every reader refuses them without blocking and without reading on.
#include "app/intro/TutorialResource.h"
#include "browser/files/FilePreviewLoader.h"
#include "browser/text/TextTemplate.h"
#include "common/fs/RegularFile.h"
#include "common/pickers/CoBrush.h"
#include "common/pickers/CoColorPresetPage.h"
#include "common/pickers/Curve.h"
#include "common/pickers/GrdParser.h"
#include "common/pickers/PatternTileImage.h"
#include "common/shell/LangTable.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "editor/workers/FilterArtisticSTWorker.h"
#include "editor/basic/FilterCropWorker.h"
#include "editor/brush/BrushDefinition.h"
#include "editor/brush/engines/BrushDrawMask.h"
#include "editor/render/LayerPicture.h"
#include "editor/filter/JsonUtil.h"
#include "editor/filter/Lut3D.h"
#include "editor/filter/TensorInterpreter.h"
#include "editor/render/LightPreset.h"
#include "editor/objects/SvgShape.h"
#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectWriter.h"
#include "editor/scene/decoration/FrameTemplate.h"
#include "editor/threed/Filter3DWorker.h"
#include "image/Image.h"
#include "image/project/ZipArchive.h"
#include "raw/RawEngineChoice.h"
#include "raw/color/ICCStore.h"
#include "tools/collage/CollageTemplate.h"
#include "tools/collage/CollageTemplateFile.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include <sys/stat.h>

namespace {

// One reader through its real entry: the file name it is given, its cap (0: it reads a prefix
// only, so no file is past it), the bytes of a file it reads, and whether it read the path.
struct Reader {
    // Joined to the row's temporary folder to make the path under test, so the ending counts for
    // readers that go by it: the art style row cuts the last four characters off and puts ".jpg"
    // in their place.
    QString fileName;
    // A "past the cap" file is made cap + 1 bytes long, the smallest size the reader must refuse.
    // Zero drops that row for the reader.
    qint64 cap;
    // Called on the test's own thread to fill the file. It must return at least one byte, since an
    // empty array fails the row before the reader is tried. A null function drops the two kinds
    // that need good content.
    std::function<QByteArray()> good;
    // Runs on a detached thread that may outlast the test function, so it has to own whatever it
    // captures. It returns true only when the content was really understood, not merely when the
    // call came back.
    std::function<bool(const QString& path)> reads;
    // A picture reader: it is given the kept 39-byte BMP that states 268 megapixels too.
    bool decodes = false;
    // A reader of drawings: it is given the kept drawing of four GIF rasters, each within the
    // bounds of a GIF file, that decode to 4 GB together.
    bool draws = false;
};

// The 2 x 2 size is relied on elsewhere: the "picture size" and "file list preview" rows compare
// what they read with QSize(2, 2).
QByteArray png()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// Has the real writer make an archive with one entry, "note", which the project row then asks the
// reader for. A failed write or open gives an empty array, and the test reports that as missing
// content and not as a refusal.
QByteArray project(const QString& folder)
{
    ProjectWriter writer;
    writer.addData(QStringLiteral("note"), "kept");
    QString error;
    // The name differs from the project row's own "p.dmxprj", so making the bytes does not touch
    // the path under test, though both lie in the same folder.
    const QString path = folder + QStringLiteral("/made.dmxprj");
    if (!writer.writeFile(path, &error))
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char* const Svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
                        "<rect width=\"10\" height=\"10\"/></svg>";

// Builds the whole table anew at each call: once to list the rows, then once in each row with that
// row's folder. The scratch path is only stored here. Nothing is written to it until the project
// entry's good() is called, which happens for the plain file alone.
QMap<QString, Reader> readers(const QString& scratch)
{
    // Keeps just the pointer, so it must be given string literals or other data that lives as long
    // as the program. The array ends at the first zero byte, so content with a zero inside cannot
    // be given this way.
    const auto text = [](const char* bytes) { return [bytes] { return QByteArray(bytes); }; };
    QMap<QString, Reader> r;
    r["model"] = {"m.tflite", TensorInterpreter::MaximumModelBytes, text("model bytes"), [](const QString& p) {
                      const std::optional<QByteArray> bytes = TensorInterpreter::readModelFile(p);
                      return bytes && !bytes->isEmpty();
                  }};
    // The art style's tile count comes from the ".ini" beside its picture.
    r["art style ini"] = {"style.ini", MaxIniFileBytes, text("[style]\nnum=3\n"), [](const QString& p) {
                              // From "style.ini" this makes "style.jpg", a picture the test does
                              // not create; the count has to come from the ini file alone. A
                              // refused file must give some count other than 3.
                              return FilterArtisticSTWorker::styleTileCount(p.left(p.size() - 4) + ".jpg") == 3;
                          }};
    // A table of size 2 needs 2 x 2 x 2 = 8 rows, and the first column changes fastest. Fewer rows
    // would make the good file itself unreadable.
    r["colour table .cube"] = {"t.cube", Lut3D::MaxFileBytes,
                               text("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n"),
                               [](const QString& p) { return Lut3D().load(p); }};
    // The same eight corners in the other order: here the last column changes fastest.
    r["colour table .3dl"] = {"t.3dl", Lut3D::MaxFileBytes,
                              text("0 1023\n0 0 0\n0 0 4095\n0 4095 0\n0 4095 4095\n4095 0 0\n4095 0 4095\n"
                                   "4095 4095 0\n4095 4095 4095\n"),
                              [](const QString& p) { return Lut3D().load(p); }};
    // The good bytes are a default curve written by the class's own writer, so this row is a round
    // trip through toAcv() and loadFile().
    r["curve .acv"] = {"c.acv", Curve::maxFileSize, [] { return Curve().toAcv(); },
                       [](const QString& p) { return Curve().loadFile(p); }};
    r["brush"] = {"b.txt", MaxBrushDefinitionBytes, text("size=3\n"), [](const QString& p) {
                      QVariantMap map;
                      return readBrushDefinition(p, map) && map.value("size") == "3";
                  }};
    // The cap is written out here, 1 << 20 = 1048576 bytes, where the rows above name a constant.
    // If the parser's cap is raised, this number must follow, or the file one byte past it would
    // be read and the row would fail.
    r["frame template"] = {"f.frt", qint64(1) << 20, text("corner = 10 10 10 10\n"), [](const QString& p) {
                               return parseFrameTemplate(p).pieces[FrameTemplate::UpLeft] == QSize(10, 10);
                           }};
    // Four nodes at the corners of a 100 x 80 page and one region that names them by their
    // position in the list, 0 to 3.
    r["collage template"] = {"c.cgt", CollageTemplateLimits::MaxFileBytes,
                             text("size=100,80\nnode=0,0:\nnode=100,0:\nnode=100,80:\nnode=0,80:\nregion=0,1,2,3\n"),
                             [](const QString& p) {
                                 CollageTemplate t;
                                 return readCollageTemplate(&t, p);
                             }};
    r["JSON preset"] = {"p.json", MaxJsonFileBytes, text("{\"a\": 1}"),
                        [](const QString& p) { return !readJsonFile(p).isEmpty(); }};
    r["light preset"] = {"l.json", MaxLightPresetBytes, text("{\"a\": 1}"),
                         [](const QString& p) { return !readLightPresetFile(p).isEmpty(); }};
    r["crop ratios"] = {"r.ini", FilterCropWorker::MaxRatioFileBytes, text("3,2 = Classic\n"),
                        [](const QString& p) { return !FilterCropWorker::readRatioFile(p).isEmpty(); }};
    // Read with no values to fill in, so the text must come back exactly as it was written.
    r["text template"] = {"t.html", MaxTemplateFileBytes, text("hello"),
                          [](const QString& p) { return readTemplateFile(p, {}) == "hello"; }};
    r["shape .svg"] = {"s.svg", SvgShape::MaxFileSize, text(Svg), [](const QString& p) {
                           QPainterPath outline;
                           return SvgShape::readFile(p, outline).isValid();
                       }, false, true};
    // Another cap written out, 16 << 20 = 16777216 bytes. The two flags that follow are given by
    // position: decodes is false, draws is true.
    r["pattern tile .svg"] = {"tile.svg", qint64(16) << 20, text(Svg),
                              [](const QString& p) { return !patternTileImage(p, QSize(16, 16)).isNull(); }, false,
                              true};
    // The one entry with both flags set, so it is tried with all twelve kinds.
    r["picture"] = {"p.png", IMG::MaxPictureFileBytes, png, [](const QString& p) {
                        IMG::Image image;
                        return image.load(p, QSize(), 0u, 0);
                    }, true, true};
    // Readers that once opened the path themselves: all go through the picture reader now.
    r["brush texture"] = {"t-nop.png", IMG::MaxPictureFileBytes, png,
                          [](const QString& p) { return !CoBrush::textureImage(p, 0, 0).isNull(); }, true};
    r["brush tip"] = {"tip.png", IMG::MaxPictureFileBytes, png, [](const QString& p) {
                          BrushDrawMask mask(nullptr);
                          QImage tip(8, 8, QImage::Format_Grayscale8);
                          return mask.loadTip(p, tip, 0);
                      }, true};
    r["3D normal map"] = {"n.png", IMG::MaxPictureFileBytes, png,
                          [](const QString& p) { return !Filter3DWorker::readNormalMap(p).isNull(); }, true};
    r["picture size"] = {"q.png", IMG::MaxPictureFileBytes, png,
                         [](const QString& p) { return IMG::imageSize(p) == QSize(2, 2); }};
    r["file list preview"] = {"v.png", IMG::MaxPictureFileBytes, png,
                              [](const QString& p) { return FilePreviewLoader(p).size() == QSize(2, 2); }, true};
    r["layer picture"] = {"layer.png", IMG::MaxPictureFileBytes, png,
                          [](const QString& p) { return !readLayerPicture(p).isNull(); }};
    // A project's bytes end in the archive's directory: one past the cap reads as no archive
    // whether its size is checked or not, so projects have no row past the cap.
    r["project"] = {"p.dmxprj", 0, [scratch] { return project(scratch); }, [](const QString& p) {
                        ProjectReader reader;
                        QString error;
                        return reader.readFile(p, &error) && reader.contains("note");
                    }};
    // What load() returns is not looked at; a refused file shows by the lookup not giving "c". The
    // section and the key are joined as "a/b".
    r["language table"] = {"l.ini", CoLanguage::LangTable::MaxFileBytes, text("[a]\nb = c\n"), [](const QString& p) {
                               CoLanguage::LangTable table;
                               table.load(p, false);
                               return table.value("a/b") == "c";
                           }};
    r["colour presets"] = {"c.txt", CoColorButtonPrivate::PresetWidget::MaxPresetFileBytes, text("ff0000\n"),
                           [](const QString& p) { return !CoColorButtonPrivate::PresetWidget::readPresetFile(p).isEmpty(); }};
    r["style sheet"] = {"s.qss", MaxStyleSheetBytes, text("QWidget { color: red; }"), [](const QString& p) {
                            QString sheet;
                            return loadStyleSheet(p, &sheet) && sheet.contains("red");
                        }};
    r["colour profile"] = {"p.icc", qint64(64) << 20, text("profile bytes"),
                           [](const QString& p) { return !readFileToString(p.toStdString()).empty(); }};
    r["tutorial"] = {"t.json", MaxJsonFileBytes, text("{\"a\": 1}"), [](const QString& p) {
                         QString error;
                         return !TutorialResource::readDocument(p, &error).isEmpty();
                     }};
    // The space after \xE0 ends the hex escape. Without it the digits that follow would be taken
    // as part of the escape.
    r["raw container"] = {"r.jpg", 0, text("\xFF\xD8\xFF\xE0 0123456789"),
                          [](const QString& p) { return IMG::sniffContainer(p) == IMG::ContainerJpeg; }};
    // No small gradient file is at hand: only the odd paths, each refused.
    r["gradient .grd"] = {"g.grd", 0, nullptr, [](const QString& p) { return CoGradientPolyEngine::GrdParser(p).parse(); }};
    r["resource bundle"] = {"b.rsc", 0, nullptr, [](const QString& p) { return registerResourceBundle(p); }};
    return r;
}

// The texts are also keys: the row filter, hostileInput() and the test compare them letter by
// letter. A kind added here without a branch of its own in the test ends in the last one and
// becomes a link to "/dev/zero".
const char* const Kinds[] = {"plain file", "FIFO", "folder", "link to /dev/zero", "past the cap",
                             "header over no data", "missing beside FIFOs", "MNG stating 23000 x 23000",
                             "WebP canvas over one pixel", "GIF frames at far corners", "GIF frame of no area",
                             "four rasters past the total"};

// Files a picture's decoder would allocate far more for than they hold: the kept input of each
// hostile kind (its header is checked before anything is allocated).
const char* hostileInput(const QString& kind)
{
    if (kind == "header over no data")
        return "image_bytes/top-down-bmp-at-the-pixel-limit";
    if (kind == "MNG stating 23000 x 23000")
        return "image_file/mng-23000-stated-in-109-bytes";
    if (kind == "WebP canvas over one pixel")
        return "image_file/webp-canvas-16384-over-one-pixel";
    if (kind == "GIF frames at far corners")
        return "image_file/gif-16383-frames-at-far-corners";
    if (kind == "GIF frame of no area")
        return "image_file/gif-16383-frame-of-no-area";
    if (kind == "four rasters past the total")
        return "svg_shape/svg-four-gifs-of-16383-screens";
    // Null marks a kind that is not hostile. The test relies on this twice: to go on to its other
    // ways of making the path, and to skip the memory check.
    return nullptr;
}

} // namespace

class TestOddFiles : public QObject {
    Q_OBJECT

private slots:
    void readersRefuseOddFiles_data();
    void readersRefuseOddFiles();
};

void TestOddFiles::readersRefuseOddFiles_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("kind");
    // Only its path is used, to fill the table. The keys, caps and flags taken from it do not
    // depend on the folder.
    QTemporaryDir none;
    const QMap<QString, Reader> all = readers(none.path());
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        for (const char* kind : Kinds) {
            // Leaves out pairs that make no sense for the reader. "JSON preset", with a cap and no
            // flags, keeps six kinds: plain file, FIFO, folder, link, past the cap and missing
            // beside FIFOs. "brush texture", which decodes, gets the five picture inputs as well,
            // eleven in all.
            if ((!it->good && (qstrcmp(kind, "plain file") == 0 || qstrcmp(kind, "past the cap") == 0))
                || (it->cap == 0 && qstrcmp(kind, "past the cap") == 0)
                || (!it->draws && qstrcmp(kind, "four rasters past the total") == 0)
                || (!it->decodes && qstrcmp(kind, "four rasters past the total") != 0
                    && hostileInput(QString::fromLatin1(kind))))
                continue;
            QTest::addRow("%s: %s", qPrintable(it.key()), kind) << it.key() << QString::fromLatin1(kind);
        }
    }
}

void TestOddFiles::readersRefuseOddFiles()
{
    QFETCH(QString, reader);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The table is made again so that the project entry writes into this row's own folder, which
    // goes away with the row.
    const Reader r = readers(dir.path()).value(reader);
    const QString path = dir.filePath(r.fileName);
    if (kind == "plain file" || kind == "past the cap") {
        const QByteArray bytes = r.good();
        QVERIFY(!bytes.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        // The good content, then a hole up to one byte past the cap: costs no disk.
        if (kind == "past the cap")
            QVERIFY(file.resize(r.cap + 1));
        file.close();
    } else if (const char* input = hostileInput(kind)) {
        // The kept input is checked for being there and not empty. Otherwise a lost file would
        // leave nothing to read, and the reader's refusal would pass for the right answer.
        QFile kept(TestSupport::sourceDir() + "/tests/fuzz-inputs/" + input);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QByteArray bytes = kept.readAll();
        QVERIFY(!bytes.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    } else if (kind == "missing beside FIFOs") {
        // Given a missing name, Qt's reader would try it with each format's suffix added.
        for (const char* suffix : {"bmp", "png", "jpg", "jpeg", "gif", "tif", "webp", "svg", "ico", "mng"})
            QCOMPARE(::mkfifo(QFile::encodeName(path + '.' + suffix).constData(), 0600), 0);
    } else if (kind == "FIFO") {
        // Nothing opens the other end, so an ordinary open for reading would wait here for a
        // writer that does not come.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        // The device states a size of 0 and yet gives bytes without end, so a reader that checks
        // the size alone would let it through.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    }

    // The peak is set back before the starting value is taken and before the reader runs, so
    // memory used by earlier rows does not count. Where it cannot be set back, the hostile rows
    // fail, as their growth could not be judged; the others go on.
    const bool measured = TestSupport::resetPeakMemory();
    const bool hostile = hostileInput(kind) != nullptr;
    QVERIFY(measured || !hostile);
    const qint64 before = TestSupport::residentMemory();
    // On a thread of its own, waited for a bounded time: a reader that blocks on the FIFO or
    // reads "/dev/zero" on never returns, and the run stops here with the row's name.
    auto result = std::make_shared<std::promise<bool>>();
    std::future<bool> done = result->get_future();
    // The thread holds copies of the function and the path and a share of the promise, so it
    // depends on nothing in this function's frame. An exception that leaves the reader would end
    // the whole process.
    std::thread([result, read = r.reads, path] { result->set_value(read(path)); }).detach();
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "FAIL: the reader \"%s\" did not return for a %s\n", qPrintable(reader), qPrintable(kind));
        std::fflush(stderr);
        // Ends the process without running destructors or waiting for the stuck thread, which
        // could not be stopped. That is why stderr is flushed first; the temporary folder stays
        // behind.
        std::_Exit(1);
    }
    // One comparison for both outcomes: the plain file must be read, and for the other kinds a
    // true result is the failure.
    QCOMPARE(done.get(), kind == "plain file");
    // Refusing is not enough if the memory was taken first. The limit is 256 << 20 = 268435456
    // bytes, while a 23000 x 23000 picture at four bytes a pixel would need 2116000000.
    if (hostile)
        QVERIFY2(TestSupport::peakMemory() - before < (qint64(256) << 20),
                 qPrintable(QString("peak grew by %1 bytes").arg(TestSupport::peakMemory() - before)));
}

QTEST_MAIN(TestOddFiles)
#include "tst_oddfiles.moc"
