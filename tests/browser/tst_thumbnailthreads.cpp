/*
 * Runs the thumbnail threads against real temporary folders and a real store on disk, and checks
 * the outcome in the signals, the store's rows and the thumbnail files. A typical test makes the
 * folders, then the store, the cache and the expunger, then the thread that is handed pointers to
 * them. Locals are destroyed in reverse order, so the thread goes before the objects it was given
 * and the folders go last. Spies are attached before the call whose signals they count, and the
 * waits run the event loop until a count is reached. The raw thumbnail route and the capacity of
 * the shared decode budget belong to the whole process, so the two tests that change them save the
 * old value first.
 */
#include "CancelPolling.h"
#include "HostilePictures.h"
#include "TestSupport.h"
#include "browser/thumbnails/ThumbnailCache.h"
#include "browser/thumbnails/ThumbnailDatabase.h"
#include "browser/thumbnails/ThumbnailExpunger.h"
#include "browser/thumbnails/ThumbnailFile.h"
#include "browser/thumbnails/ThumbnailFolder.h"
#include "image/DecodeBudget.h"
#include "image/DecodeControl.h"
#include "image/ImageRoutes.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A raw thumbnail that takes long, polling its request's cancel as decoders do at each step, for
// at most 5 s; it says whether the cancel reached it.
QSemaphore g_thumbnailStarted;
// Atomic because a decoding thread writes it while the test thread reads it.
std::atomic<bool> g_cancelSeen{false};

// Takes the place of the raw thumbnail route in leavingAFolderStopsItsDecodes. A cancelled call
// returns a null image and sets the flag; one that runs out its time returns a good picture, so a
// cancel that never arrives shows in the flag.
QImage pollingThumbnail(const QString&, int, QString*, QSize* fullSize, qint64*, IMG::ExifGpsTag*)
{
    // Released before the polling starts, so the test changes folder only once a decode is really
    // running. A cancel that came earlier would prove nothing about stopping one.
    g_thumbnailStarted.release();
    if (TestSupport::decodeUntilCancelled()) {
        g_cancelSeen = true;
        return QImage();
    }
    // The size pointer may be null, so it is tested first; the error, byte count and GPS outputs
    // are left as they were.
    if (fullSize)
        *fullSize = QSize(64, 48);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    return picture;
}

} // namespace

// The folder and file threads, the memory cache and the expunger over a real store.
class TestThumbnailThreads : public QObject {
    Q_OBJECT
private:
    // The format argument decides the encoding, not the suffix of the path, so a file named .gif
    // can hold a PNG. A failed QVERIFY here marks the test as failed but returns only from this
    // helper; the caller runs on.
    static void picture(const QString& path, const QSize& size, const char* format = "jpeg")
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 160, 90));
        QVERIFY(image.save(path, format));
    }

    // Writes count copies of bytes into folder under the name pattern (its %1 the copy's number).
    static bool writeCopies(const QTemporaryDir& folder, const QString& pattern, const QByteArray& bytes, int count)
    {
        // A pattern such as huge-%1.bmp with a count of 16 gives huge-0.bmp to huge-15.bmp. The
        // pattern needs its %1, or every turn would write the same file. Each copy is closed when
        // its QFile leaves scope, so no handle is still open when the listing begins.
        for (int i = 0; i < count; ++i) {
            QFile copy(folder.filePath(pattern.arg(i)));
            if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
                return false;
        }
        return true;
    }
    // Lists folder through the real thread with its workers; the items it reports, after
    // checking that the listing's peak growth stayed under a gigabyte.
    static QList<FileItem> listWithinAGigabyte(ThumbnailDatabase& db, const QString& folder, const QStringList& filters,
                                               int workers)
    {
        // An empty list is the answer to every failure here: no peak reset, no finish within 60 s,
        // or too much growth. Callers compare the number of items with the number of files they
        // wrote, so such a failure shows up there.
        ThumbnailCache cache(nullptr, &db);
        ThumbnailExpunger expunger(nullptr, &db);
        ThumbnailFolder thread(nullptr, &db, &cache, &expunger, workers);
        QSignalSpy updated(&thread, &ThumbnailFolder::folderItemUpdated);
        QSignalSpy finished(&thread, &ThumbnailFolder::folderFinished);
        QList<FileItem> items;
        // The peak is reset before the listing starts, otherwise memory used by an earlier test or
        // by writing the files would count against this one.
        if (!TestSupport::resetPeakMemory())
            return items;
        const qint64 before = TestSupport::residentMemory();
        thread.start(FS::PathInfo::fromPath(folder), filters);
        if (!QTest::qWaitFor([&]() { return finished.count() == 1; }, 60000))
            return items;
        // Growth is the peak during the listing less what was resident just before it, so a short
        // spike counts even if the memory was given back by the end.
        const qint64 growth = TestSupport::peakMemory() - before;
        if (growth >= (qint64(1) << 30)) {
            qWarning("peak grew by %lld bytes", growth);
            return items;
        }
        for (const QList<QVariant>& args : updated)
            items.append(args.at(0).value<FileItem>());
        return items;
    }

private slots:
    void initTestCase()
    {
        // Both types travel as signal arguments between threads. Qt needs them registered to queue
        // such signals and to let QSignalSpy keep the values.
        registerFileItemTypes();
        qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
    }

    void workerCount_data()
    {
        QTest::addColumn<int>("ideal");
        QTest::addColumn<int>("workers");
        // The rows pin both ends of the range: a count of -1 still gives one worker, eight is
        // taken as it is, and 32 is cut to 16.
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("none reported") << -1 << 1;
        QTest::newRow("eight") << 8 << 8;
        QTest::newRow("thirty-two") << 32 << 16;
    }
    void workerCount()
    {
        QFETCH(int, ideal);
        QFETCH(int, workers);
        QCOMPARE(ThumbnailFolder::defaultWorkerCount(ideal), workers);
    }

    void listsFolder()
    {
        QTemporaryDir store, folder;
        ThumbnailDatabase db(store.path());
        ThumbnailCache cache(nullptr, &db);
        ThumbnailExpunger expunger(nullptr, &db);
        ThumbnailFolder thread(nullptr, &db, &cache, &expunger, 2);
        // The two names differ only in case and must stay two files, so this test needs a file
        // system that tells case apart.
        picture(folder.filePath("a.JPG"), QSize(60, 40));
        picture(folder.filePath("a.jpg"), QSize(30, 50));
        picture(folder.filePath("b.png"), QSize(20, 20), "png");
        // No filter covers .gif, so this one must be left out; the hidden picture and the folder
        // sub.jpg below match *.jpg by name and must be left out as well.
        picture(folder.filePath("c.gif"), QSize(20, 20), "png");
        QImage alpha(16, 16, QImage::Format_ARGB32);
        alpha.fill(Qt::transparent);
        QVERIFY(alpha.save(folder.filePath("t.png")));
        picture(folder.filePath(".hidden.jpg"), QSize(20, 20));
        QDir(folder.path()).mkdir("sub.jpg");
        QSignalSpy started(&thread, &ThumbnailFolder::folderStarted);
        QSignalSpy updated(&thread, &ThumbnailFolder::folderItemUpdated);
        QSignalSpy finished(&thread, &ThumbnailFolder::folderFinished);
        // The filters are written in the other case from some of the names: *.jpg must also take
        // a.JPG, and *.PNG must take b.png and t.png.
        thread.start(FS::PathInfo::fromPath(folder.path()), QStringList() << "*.jpg" << "*.PNG");
        // Counted, not waited for: the worker may report before a wait would start.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(started.count(), 1);
        // The second argument of folderStarted is the whole listing, sent with ids still at -1;
        // the real ids arrive later with each folderItemUpdated.
        const QList<FileItem> list = started.at(0).at(1).value<QList<FileItem>>();
        QStringList names;
        for (const FileItem& i : list) {
            names << i.fileName;
            QCOMPARE(i.imageId, qint64(-1));
        }
        // Sorted because the order of the listing is not under test; capitals sort first, which
        // puts a.JPG ahead of a.jpg.
        names.sort();
        QCOMPARE(names, QStringList({"a.JPG", "a.jpg", "b.png", "t.png"}));
        QCOMPARE(updated.count(), 4);
        // The third argument is the progress, which has to stand at 100 with the last of the four
        // updates.
        QCOMPARE(updated.last().at(2).toInt(), 100);
        QHash<QString, FileItem> byName;
        for (const QList<QVariant>& args : updated)
            byName.insert(args.at(0).value<FileItem>().fileName, args.at(0).value<FileItem>());
        QCOMPARE(byName.value("a.JPG").width, 60);
        QCOMPARE(byName.value("a.jpg").width, 30);
        // Names that differ only in case must get rows of their own, or the two pictures would
        // share one thumbnail file.
        QVERIFY(byName.value("a.JPG").imageId != byName.value("a.jpg").imageId);
        for (const FileItem& i : byName)
            QVERIFY(QFile::exists(db.thumbnailPath(i.imageId)));
        // Thumbnails of pictures with alpha are PNG, the others JPEG.
        auto head = [&db](qint64 id) {
            QFile f(db.thumbnailPath(id));
            f.open(QIODevice::ReadOnly);
            return f.read(4);
        };
        // A JPEG starts with the bytes FF D8 and a PNG with 89 and the letters PNG, so the first
        // bytes tell the stored format whatever the file is called.
        QCOMPARE(head(byName.value("a.jpg").imageId).left(2), QByteArray("\xFF\xD8", 2));
        QCOMPARE(head(byName.value("t.png").imageId), QByteArray("\x89PNG", 4));

        // A second listing reads the store only.
        updated.clear();
        // Both spies are emptied before the restart. A count of 1 left from the first listing
        // would end the wait below at once, before the second had run.
        finished.clear();
        thread.start(FS::PathInfo::fromPath(folder.path()), QStringList() << "*.jpg");
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(updated.count(), 2);
        // An item that is not dirty was answered from its stored row without a rebuild; both a.JPG
        // and a.jpg must come back that way.
        for (const QList<QVariant>& args : updated)
            QVERIFY(!args.at(0).value<FileItem>().dirty);
    }

    // Sixteen copies of a 39-byte BMP that states a picture of a gigabyte list through the
    // workers without taking the memory they state: each is refused before it is allocated.
    void emptyHugePicturesListWithinMemory()
    {
        QFile kept(TestSupport::sourceDir() + "/tests/fuzz-inputs/image_bytes/top-down-bmp-at-the-pixel-limit");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QByteArray bytes = kept.readAll();
        // Makes sure the kept input is still the tiny file this test is about; a larger one would
        // no longer show a stated size far beyond the data.
        QCOMPARE(bytes.size(), 39);
        QTemporaryDir store, folder;
        QVERIFY(writeCopies(folder, QStringLiteral("huge-%1.bmp"), bytes, 16));
        ThumbnailDatabase db(store.path());
        // As many workers as copies, so all sixteen can be in hand at once and even one full
        // allocation would break the limit.
        const QList<FileItem> items = listWithinAGigabyte(db, folder.path(), QStringList() << "*.bmp", 16);
        QCOMPARE(items.size(), 16);
        for (const FileItem& item : items) {
            // A refused picture is still reported and has an id, but its thumbnail size is zero
            // and no file lies at its path.
            QCOMPARE(item.thumbnailSize, qint64(0));
            QVERIFY(!QFile::exists(db.thumbnailPath(item.imageId)));
        }
    }

    // GIFs stating a gigabyte over one LZW code or a one-pixel frame, and drawings holding the
    // 39-byte BMP, list beside photos without taking what they state; the photos are stored.
    void picturesOverNoDataListWithinMemory()
    {
        const QString kept = TestSupport::sourceDir() + "/tests/fuzz-inputs/image_file/";
        QTemporaryDir store, folder;
        const char* const names[] = {"gif-16383-frame-of-one-code", "gif-16383-screen-over-one-pixel",
                                     "svg-data-bmp-at-the-pixel-limit"};
        for (const char* name : names) {
            QFile source(kept + name);
            QVERIFY(source.open(QIODevice::ReadOnly));
            const QByteArray bytes = source.readAll();
            // The kept inputs have no suffix, while the filters go by file name, so each copy is
            // given the suffix of its kind.
            const char* suffix = QByteArray(name).startsWith("gif") ? "gif" : "svg";
            // The second argument puts a literal %1 back into the result, for writeCopies to fill
            // in. The three-argument arg replaces all markers in one pass, so that %1 is not
            // replaced here: the outcome is, for example, gif-16383-frame-of-one-code-%1.gif.
            QVERIFY(writeCopies(folder, QString("%1-%2.%3").arg(QLatin1String(name), QStringLiteral("%1"), QLatin1String(suffix)),
                                bytes, 8));
        }
        for (int i = 0; i < 3; ++i)
            picture(folder.filePath(QString("photo%1.jpg").arg(i)), QSize(60, 40));
        ThumbnailDatabase db(store.path());
        const QList<FileItem> items =
                listWithinAGigabyte(db, folder.path(), QStringList() << "*.gif" << "*.svg" << "*.jpg", 8);
        // Three inputs of eight copies each and three photos make 27, so refused files are counted
        // as well.
        QCOMPARE(items.size(), 27);
        int photos = 0;
        for (const FileItem& item : items) {
            if (item.fileName.startsWith("photo") || item.fileName.startsWith("lzma")) {
                photos += item.fileName.startsWith("photo") ? 1 : 0;
                QVERIFY2(item.thumbnailSize > 0, qPrintable(item.fileName));
                QVERIFY(QFile::exists(db.thumbnailPath(item.imageId)));
            } else {
                QCOMPARE(item.thumbnailSize, qint64(0));
            }
        }
        QCOMPARE(photos, 3);
    }

    // Sixteen copies each of files whose decoders would allocate far more than their data fills
    // (an MNG stating 23000 x 23000 under two names, an animated WebP whose 16384 x 16384 canvas
    // holds one pixel, GIFs whose screen holds two far pixels or a frame of no area) list beside
    // photos within a gigabyte: each is refused before its decoder runs, none is counted as
    // frames, and every photo is stored.
    void hostileFilesListWithinMemory()
    {
        const QString kept = TestSupport::sourceDir() + "/tests/fuzz-inputs/image_file/";
        QTemporaryDir store, folder;
        // Each entry is an input name and the suffix to give its copies, split at the colon. The
        // MNG appears under .mng and under .png, so it must be refused even where its name
        // promises another format.
        const QStringList names = {"mng-23000-stated-in-109-bytes:mng", "mng-23000-stated-in-109-bytes:png",
                                   "webp-canvas-16384-over-one-pixel:webp", "gif-16383-frames-at-far-corners:gif",
                                   "gif-16383-frame-of-no-area:gif"};
        for (const QString& entry : names) {
            const QString name = entry.section(':', 0, 0), suffix = entry.section(':', 1);
            QFile source(kept + name);
            QVERIFY(source.open(QIODevice::ReadOnly));
            QVERIFY(writeCopies(folder, name + "-%1." + suffix, source.readAll(), 16));
        }
        // JPEGs of a Huffman coding stating a canvas over nothing, of thousands of scans and of
        // tens of thousands of segments; and a flat LZMA TIFF packed past deflate's ratio, a real
        // picture that gets its thumbnail.
        QVERIFY(writeCopies(folder, "stating-%1.jpg",
                            HostilePictures::stating(HostilePictures::jpeg(HostilePictures::pattern(16, 16)), 11000,
                                                     11000),
                            4));
        QVERIFY(writeCopies(folder, "scans-%1.jpg", HostilePictures::manyScans(2048, 20000), 4));
        QVERIFY(writeCopies(folder, "comments-%1.jpg", HostilePictures::afterSegments(70000, 0xFE), 4));
        // The path handed to tiff lies in the listed folder, but it has no suffix that the filters
        // take, so it cannot add to the item count.
        QVERIFY(writeCopies(folder, "lzma-%1.tif",
                            HostilePictures::tiff(folder.filePath("flat"), 4096, 4096, 4, COMPRESSION_LZMA, false), 4));
        for (int i = 0; i < 12; ++i)
            picture(folder.filePath(QString("photo%1.jpg").arg(i)), QSize(600, 400));
        ThumbnailDatabase db(store.path());
        QElapsedTimer clock;
        clock.start();
        const QList<FileItem> items = listWithinAGigabyte(
            db, folder.path(), QStringList() << "*.mng" << "*.png" << "*.webp" << "*.gif" << "*.jpg" << "*.tif", 8);
        // Time is bounded as well as memory, since thousands of scans or segments can cost long
        // work without a large allocation.
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        // Five entries of 16 copies, four generated kinds of 4 copies and 12 photos: 80 + 16 + 12
        // = 108 items.
        QCOMPARE(items.size(), 5 * 16 + 4 * 4 + 12);
        int photos = 0;
        for (const FileItem& item : items) {
            // The LZMA TIFFs are real pictures and must get a thumbnail like the photos, but they
            // are not added to the photo count, which stays at 12.
            if (item.fileName.startsWith("photo") || item.fileName.startsWith("lzma")) {
                photos += item.fileName.startsWith("photo") ? 1 : 0;
                QVERIFY2(item.thumbnailSize > 0, qPrintable(item.fileName));
                QVERIFY(QFile::exists(db.thumbnailPath(item.imageId)));
            } else {
                QVERIFY2(item.thumbnailSize == 0, qPrintable(item.fileName));
                // A refused file counts as one image, so no number of frames is taken from what it
                // states.
                QCOMPARE(item.imageCount, 1);
            }
        }
        QCOMPARE(photos, 12);
    }

    // The workers take each picture's stated bytes from one budget before they decode: however
    // many run, no more than the budget is held at once, and a picture larger than the whole
    // budget waits to decode alone and gets its thumbnail like the others (a 16-bit grey and
    // alpha TIFF costs eight bytes a pixel twice over).
    void decodesShareOneBudget()
    {
        IMG::DecodeBudget& budget = IMG::DecodeBudget::shared();
        // Kept so that the capacity can be put back; the budget is shared by the whole process and
        // later tests decode under it too.
        const quint64 capacity = budget.capacity();
        const quint64 each = IMG::DecodeBudget::pictureBytes(QSize(512, 512));
        // Room for three 512 x 512 pictures while eight workers run, so the workers have to wait
        // for each other.
        budget.setCapacity(3 * each);
        QTemporaryDir store, folder;
        for (int i = 0; i < 12; ++i)
            picture(folder.filePath(QString("p%1.png").arg(i, 2, 10, QChar('0'))), QSize(512, 512), "png");
        // Four times the pixels of the square pictures against a budget of three of them, so this
        // one cannot fit beside any other.
        picture(folder.filePath("wide.png"), QSize(2048, 512), "png");
        QFile greyAlpha(folder.filePath("grey-alpha.tif"));
        QVERIFY(greyAlpha.open(QIODevice::WriteOnly));
        greyAlpha.write(HostilePictures::tiff(folder.filePath("made.tif"), 512, 512, 2, COMPRESSION_ADOBE_DEFLATE,
                                              false, 16));
        // Closed before the listing starts, so that buffered bytes are on disk when a worker opens
        // the file.
        greyAlpha.close();
        QVERIFY(greyAlpha.size() > 0);
        ThumbnailDatabase db(store.path());
        ThumbnailCache cache(nullptr, &db);
        ThumbnailExpunger expunger(nullptr, &db);
        ThumbnailFolder thread(nullptr, &db, &cache, &expunger, 8);
        QSignalSpy updated(&thread, &ThumbnailFolder::folderItemUpdated);
        QSignalSpy finished(&thread, &ThumbnailFolder::folderFinished);
        thread.start(FS::PathInfo::fromPath(folder.path()), QStringList() << "*.png" << "*.tif");
        // The result is kept rather than checked here, because a failed check returns from the
        // test and would skip putting the capacity back.
        const bool done = QTest::qWaitFor([&] { return finished.count() == 1; }, 60000);
        // Both readings are taken while the small capacity is still set, so they describe this
        // listing and not the restored budget.
        const quint64 highWater = budget.highWater();
        const quint64 inUse = budget.inUse();
        budget.setCapacity(capacity);
        QVERIFY(done);
        // Whatever the workers took must have been given back by the end; a share left behind
        // would shrink the room for every later decode.
        QCOMPARE(inUse, quint64(0));
        // The limit holds with wide.png in the listing, so a picture larger than the budget may
        // not count for more than the whole of it.
        QVERIFY2(highWater <= 3 * each, qPrintable(QString::number(highWater)));
        // The lower bound shows that the decodes did draw on this budget: a mark of zero would
        // pass the check above while proving nothing.
        QVERIFY(highWater >= each);
        // Twelve squares, wide.png and grey-alpha.tif make 14. The path made.tif also matches the
        // filters, so no file may be left there when the listing runs.
        QCOMPARE(updated.count(), 14);
        for (const QList<QVariant>& args : updated) {
            const FileItem item = args.at(0).value<FileItem>();
            QVERIFY2(item.thumbnailSize > 0, qPrintable(item.fileName));
            QVERIFY2(item.thumbnailFlag != 2, qPrintable(item.fileName));
            QVERIFY(QFile::exists(db.thumbnailPath(item.imageId)));
            if (item.fileName == "wide.png")
                QCOMPARE(item.width, 2048);
        }
    }

    // A drawing whose references double at every level was drawn for ever, and the listing
    // never came to the other files: it is refused, and they are stored.
    void referenceChainLeavesTheOthersListed()
    {
        QFile chain(TestSupport::sourceDir() + "/tests/fuzz-inputs/image_file/svg-use-chain-40-levels");
        QVERIFY(chain.open(QIODevice::ReadOnly));
        QTemporaryDir store, folder;
        QFile svg(folder.filePath("chain.svg"));
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write(chain.readAll());
        svg.close();
        picture(folder.filePath("a.jpg"), QSize(60, 40));
        picture(folder.filePath("b.png"), QSize(20, 30), "png");
        ThumbnailDatabase db(store.path());
        ThumbnailCache cache(nullptr, &db);
        ThumbnailExpunger expunger(nullptr, &db);
        ThumbnailFolder thread(nullptr, &db, &cache, &expunger, 2);
        QSignalSpy updated(&thread, &ThumbnailFolder::folderItemUpdated);
        QSignalSpy finished(&thread, &ThumbnailFolder::folderFinished);
        thread.start(FS::PathInfo::fromPath(folder.path()), QStringList() << "*.jpg" << "*.png" << "*.svg");
        // The main check is that the listing ends at all. What becomes of chain.svg is not looked
        // at below, only that the other two files come through.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QHash<QString, FileItem> byName;
        for (const QList<QVariant>& args : updated)
            byName.insert(args.at(0).value<FileItem>().fileName, args.at(0).value<FileItem>());
        QCOMPARE(byName.value("a.jpg").width, 60);
        QCOMPARE(byName.value("b.png").height, 30);
        for (const char* name : {"a.jpg", "b.png"}) {
            // Built from the path alone, so the id used for the thumbnail path comes from the
            // store's row and not from the signals.
            FileItem stored(folder.filePath(name));
            QVERIFY(db.readItem(stored));
            QVERIFY(QFile::exists(db.thumbnailPath(stored.imageId)));
        }
    }

    void emptyLocation()
    {
        QTemporaryDir store, folder;
        ThumbnailDatabase db(store.path());
        ThumbnailCache cache(nullptr, &db);
        ThumbnailExpunger expunger(nullptr, &db);
        ThumbnailFolder thread(nullptr, &db, &cache, &expunger, 2);
        QSignalSpy started(&thread, &ThumbnailFolder::folderStarted);
        QSignalSpy finished(&thread, &ThumbnailFolder::folderFinished);
        thread.start(FS::PathInfo::fromPath(folder.path()), QStringList());
        // Counted, not waited for: the worker may report before a wait would start.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        // A folder without files still sends one folderStarted, with an empty list, and one
        // folderFinished, so a listener need not treat it apart.
        QCOMPARE(started.count(), 1);
        QVERIFY(started.at(0).at(1).value<QList<FileItem>>().isEmpty());
        thread.clear();
        // Clearing the thread ends in a folderFinished of its own, which brings the count to two.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
    }

    // Leaving a folder stops the decodes of its listing: the next folder is listed at once, and
    // the picture left half-read is not stored as broken.
    void leavingAFolderStopsItsDecodes()
    {
        QTemporaryDir store, first, second;
        // The content does not matter, because the replaced route never opens the file; the .dng
        // name is what leads to that route.
        QFile raw(first.filePath("slow.dng"));
        QVERIFY(raw.open(QIODevice::WriteOnly));
        raw.write("raw");
        raw.close();
        picture(second.filePath("s.jpg"), QSize(10, 10));
        const auto saved = IMG::routes().rawThumbnail;
        // Replaced before the thread is made, so no worker can meet the old route or read it while
        // it changes.
        IMG::routes().rawThumbnail = pollingThumbnail;
        g_cancelSeen = false;
        // Takes up permits left from an earlier run, so the wait below can only be met by a decode
        // of this listing.
        g_thumbnailStarted.acquire(g_thumbnailStarted.available());
        ThumbnailDatabase db(store.path());
        ThumbnailCache cache(nullptr, &db);
        ThumbnailExpunger expunger(nullptr, &db);
        ThumbnailFolder thread(nullptr, &db, &cache, &expunger, 2);
        QSignalSpy updated(&thread, &ThumbnailFolder::folderItemUpdated);
        QSignalSpy finished(&thread, &ThumbnailFolder::folderFinished);
        // An empty filter list does not mean that nothing matches: slow.dng is listed and its
        // decode begins.
        thread.start(FS::PathInfo::fromPath(first.path()), QStringList());
        // Blocks without running the event loop, which works because the decode runs on another
        // thread.
        QVERIFY(g_thumbnailStarted.tryAcquire(1, 5000));
        QElapsedTimer clock;
        clock.start();
        thread.start(FS::PathInfo::fromPath(second.path()), QStringList());
        // The limit of 3 s is shorter than the 5 s for which the fake decode polls, so a listing
        // that had to wait for that decode to run out would miss it.
        const bool listed = QTest::qWaitFor([&] { return finished.count() == 1; }, 3000);
        const qint64 waited = clock.elapsed();
        // Clearing and waiting for the second finish lets the thread come to rest before the route
        // it calls is changed back.
        thread.clear();
        QTest::qWaitFor([&] { return finished.count() == 2; }, 10000);
        IMG::routes().rawThumbnail = saved;
        QVERIFY2(listed, qPrintable(QString::number(waited)));
        QVERIFY(g_cancelSeen);
        QStringList names;
        for (const QList<QVariant>& args : updated)
            names << args.at(0).value<FileItem>().fileName;
        // One name only: the abandoned folder may not send an update for slow.dng, neither before
        // nor after the change.
        QCOMPARE(names, QStringList{"s.jpg"});
        bool found = false;
        // The output tells whether the store has a row for the path. A row left by the cancelled
        // decode would mark a picture that was merely interrupted.
        db.fileFlag(first.filePath("slow.dng"), &found);
        QVERIFY(!found);
    }

    void restartDropsFirstListing()
    {
        QTemporaryDir store, first, second;
        ThumbnailDatabase db(store.path());
        ThumbnailCache cache(nullptr, &db);
        ThumbnailExpunger expunger(nullptr, &db);
        ThumbnailFolder thread(nullptr, &db, &cache, &expunger, 1);
        // Forty larger pictures for a single worker keep the first listing busy, so the second
        // start comes while it is still under way.
        for (int i = 0; i < 40; ++i)
            picture(first.filePath(QString("f%1.jpg").arg(i)), QSize(800, 600));
        picture(second.filePath("s.jpg"), QSize(10, 10));
        QSignalSpy started(&thread, &ThumbnailFolder::folderStarted);
        QSignalSpy finished(&thread, &ThumbnailFolder::folderFinished);
        thread.start(FS::PathInfo::fromPath(first.path()), QStringList());
        // Waits for the first listing to begin, which is what sets this test apart from
        // backToBackStartsListTheLast.
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
        thread.start(FS::PathInfo::fromPath(second.path()), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        // Leaves time for a late folderFinished of the dropped listing, which would raise the
        // count to two.
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(started.count(), 2);
        QCOMPARE(started.last().at(1).value<QList<FileItem>>().size(), 1);
    }

    // Two starts before the thread first runs list the second location, not nothing.
    void backToBackStartsListTheLast()
    {
        QTemporaryDir store, first, second;
        ThumbnailDatabase db(store.path());
        ThumbnailCache cache(nullptr, &db);
        ThumbnailExpunger expunger(nullptr, &db);
        ThumbnailFolder thread(nullptr, &db, &cache, &expunger, 1);
        picture(first.filePath("f.jpg"), QSize(10, 10));
        picture(second.filePath("s1.jpg"), QSize(10, 10));
        picture(second.filePath("s2.jpg"), QSize(10, 10));
        QSignalSpy started(&thread, &ThumbnailFolder::folderStarted);
        QSignalSpy finished(&thread, &ThumbnailFolder::folderFinished);
        thread.start(FS::PathInfo::fromPath(first.path()), QStringList());
        thread.start(FS::PathInfo::fromPath(second.path()), QStringList());
        // Whether the first location is begun between the two starts depends on thread timing, so
        // one or two listings are accepted and only the last folderStarted is examined.
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, 20000);
        QVERIFY(!started.isEmpty());
        const FS::PathInfo listed = started.last().at(0).value<FS::PathInfo>();
        QCOMPARE(listed.filePath(), second.path());
        // The folders hold one and two files, so the size alone tells which of them was listed.
        QCOMPARE(started.last().at(1).value<QList<FileItem>>().size(), 2);
    }

    void prioritizeMovesToFront()
    {
        QTemporaryDir store;
        ThumbnailDatabase db(store.path());
        ThumbnailCache cache(nullptr, &db);
        ThumbnailExpunger expunger(nullptr, &db);
        ThumbnailFolder thread(nullptr, &db, &cache, &expunger, 1);
        FileItem none;
        none.filePath = "/x/y.jpg";
        // Covers the refusal only: no listing was started, so the item is not waiting and the call
        // returns false.
        QVERIFY(!thread.prioritize(none));
    }

    void singleFiles()
    {
        QTemporaryDir store, folder;
        ThumbnailDatabase db(store.path());
        ThumbnailCache cache(nullptr, &db);
        ThumbnailFile thread(nullptr, &db, &cache);
        const QString path = folder.filePath("one.jpg");
        picture(path, QSize(64, 64));
        QSignalSpy updated(&thread, &ThumbnailFile::itemUpdated);
        thread.request(path, false, true, false);
        QTRY_VERIFY_WITH_TIMEOUT(updated.count() >= 1, 10000);
        FileItem item = updated.at(0).at(0).value<FileItem>();
        // The store has no row for the file yet, so the first request builds one and reports the
        // item as dirty.
        QVERIFY(item.dirty);
        QVERIFY(updated.at(0).at(2).toBool());
        const qint64 id = item.imageId;
        // Current row, thumbnail changed elsewhere: reported without rebuilding, cache dropped.
        cache.insert(id, QSize(64, 64), QSize(64, 64), false, QImage(64, 64, QImage::Format_RGB32));
        thread.request(path, false, false, true);
        QTRY_VERIFY_WITH_TIMEOUT(updated.count() >= 2, 10000);
        item = updated.at(1).at(0).value<FileItem>();
        QVERIFY(!item.dirty);
        QCOMPARE(item.imageId, id);
        // The entry has to be gone by the time the update arrives, or a view repainting on that
        // signal would be given the old picture.
        QCOMPARE(cache.entryCount(), 0);
        // Forced: rebuilt, with the same row.
        thread.request(path, true, false, false);
        QTRY_VERIFY_WITH_TIMEOUT(updated.count() >= 3, 10000);
        QVERIFY(updated.at(2).at(0).value<FileItem>().dirty);
        // A rebuild keeps the row's id, so ids held from earlier updates still lead to this file's
        // thumbnail.
        QCOMPARE(updated.at(2).at(0).value<FileItem>().imageId, id);
    }

    void fitSize_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<QSize>("expected");
        // For 400 x 200 in a box of 100 x 100, fitting scales by the tighter side, 100/400, and
        // gives 100 x 50. Filling scales by the other side, 100/200, and gives 200 x 100, which
        // covers the box and reaches past its width.
        QTest::newRow("never enlarged") << QSize(100, 50) << QSize(200, 200) << false << QSize(100, 50);
        QTest::newRow("fit") << QSize(400, 200) << QSize(100, 100) << false << QSize(100, 50);
        QTest::newRow("fill") << QSize(400, 200) << QSize(100, 100) << true << QSize(200, 100);
    }
    void fitSize()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, box);
        QFETCH(bool, fill);
        QFETCH(QSize, expected);
        QCOMPARE(ThumbnailCache::fitSize(source, box, fill), expected);
    }

    void cacheLoadsAndServesSmallerBoxes()
    {
        QTemporaryDir store;
        ThumbnailDatabase db(store.path());
        ThumbnailCache cache(nullptr, &db);
        // Only the thumbnail file is made, with no row for id 7: the cache loads by id from the
        // file alone.
        QDir().mkpath(db.thumbnailDir(7));
        QImage thumb(400, 200, QImage::Format_RGB32);
        thumb.fill(Qt::red);
        QVERIFY(db.saveThumbnail(7, thumb, nullptr, nullptr));
        // An id of -1 means no row, so the cache returns a null image and queues nothing although
        // the last argument asks for a load.
        QVERIFY(cache.image(-1, "x", QSize(10, 10), false, true).isNull());
        QCOMPARE(cache.requestCount(), 0);
        QSignalSpy cached(&cache, &ThumbnailCache::cached);
        // A miss returns a null image at once and loads in the background; the cached signal then
        // carries the path given here, so a view can find the item again.
        QVERIFY(cache.image(7, "/f.jpg", QSize(256, 256), false, true).isNull());
        QTRY_COMPARE_WITH_TIMEOUT(cached.count(), 1, 10000);
        QCOMPARE(cached.at(0).at(1).toString(), QStringLiteral("/f.jpg"));
        // With the last argument false the call only looks and queues nothing. The stored 400 x
        // 200 is fitted to 256 x 256, so the scale is 0.64 and the entry is 256 x 128.
        QCOMPARE(cache.image(7, "/f.jpg", QSize(256, 256), false, false).size(), QSize(256, 128));
        // A smaller box is served from the larger image.
        QCOMPARE(cache.image(7, "/f.jpg", QSize(128, 128), false, false).size(), QSize(256, 128));
        // A larger target drops it and queues a load.
        QVERIFY(cache.image(7, "/f.jpg", QSize(512, 512), false, true).isNull());
        QTRY_COMPARE_WITH_TIMEOUT(cached.count(), 2, 10000);
        // The box of 512 is larger than the stored picture, which is never enlarged, so the entry
        // keeps its 400 x 200.
        QCOMPARE(cache.image(7, "/f.jpg", QSize(512, 512), false, false).size(), QSize(400, 200));
        cache.remove(7);
        // Removing an id that has no entry is allowed and changes nothing.
        cache.remove(99);
        QCOMPARE(cache.entryCount(), 0);
        // No thumbnail file: no signal, no entry.
        cached.clear();
        cache.image(8, "/g.jpg", QSize(64, 64), false, true);
        QVERIFY(!cached.wait(300));
        QCOMPARE(cache.entryCount(), 0);
    }

    void cacheRequestsRenewedAndBounded()
    {
        QTemporaryDir store;
        ThumbnailDatabase db(store.path());
        // Not started: a cache made for the test would start on its first request, so keep one
        // request queued by asking for ids whose files do not exist, then check the queue bound.
        ThumbnailCache cache(nullptr, &db);
        cache.image(1, "a", QSize(4096, 4096), false, true);
        cache.image(2, "b", QSize(10, 10), false, true);
        cache.image(1, "a", QSize(20, 20), true, true);
        // Requests whose files do not exist must leave the queue as well, or the count would never
        // return to zero.
        QTRY_COMPARE(cache.requestCount(), 0);
        QCOMPARE(cache.entryCount(), 0);
        // Insert bounds: 20,971,520 pixels per list.
        for (int i = 0; i < 6; ++i)
            cache.insert(100 + i, QSize(2048, 2048), QSize(2048, 2048), false, QImage(2048, 2048, QImage::Format_RGB32));
        // One picture is 2048 x 2048 = 4,194,304 pixels, so five fill the bound of 20,971,520
        // exactly. The sixth pushes out the oldest, id 100, while the newest, id 105, stays.
        QCOMPARE(cache.entryCount(), 5);
        QVERIFY(cache.image(100, "x", QSize(2048, 2048), false, false).isNull());
        QVERIFY(!cache.image(105, "x", QSize(2048, 2048), false, false).isNull());
    }

    void expungerPass()
    {
        QTemporaryDir store, folder;
        ThumbnailDatabase db(store.path());
        const QString kept = folder.filePath("kept.jpg");
        const QString goneFlagged = folder.filePath("flagged.jpg");
        const QString gonePlain = folder.filePath("plain.jpg");
        for (const QString& p : {kept, goneFlagged, gonePlain})
            picture(p, QSize(20, 20));
        QHash<QString, qint64> ids;
        for (const QString& p : {kept, goneFlagged, gonePlain}) {
            FileItem item(p);
            bool valid = false;
            // Builds the row and the thumbnail while the pictures still exist, and the ids are
            // kept because the paths are checked after two of the files are gone.
            QVERIFY(db.buildItem(item, &valid));
            ids.insert(p, item.imageId);
        }
        // The flag is the only difference between the two pictures removed below, and it decides
        // whether the row outlives its file.
        QVERIFY(db.setFileFlag(goneFlagged, 1, false));
        QFile::remove(goneFlagged);
        QFile::remove(gonePlain);
        // An orphan thumbnail and entries that are not numbers.
        QDir().mkpath(db.thumbnailDir(424242));
        QVERIFY(db.saveThumbnail(424242, QImage(2, 2, QImage::Format_RGB32), nullptr, nullptr));
        // The unnamed QFile is closed at the end of the statement and leaves an empty file behind.
        QFile(db.thumbnailsFolder() + "/desktop.ini").open(QIODevice::WriteOnly);
        QFile(db.thumbnailDir(424242) + "/tmp").open(QIODevice::WriteOnly);

        ThumbnailExpunger expunger(nullptr, &db);
        expunger.start();
        // The spy has to be in place before the resume, which is what sets the pass going.
        QSignalSpy pass(&expunger, &ThumbnailExpunger::passFinished);
        expunger.pause();
        expunger.resume();
        QTRY_COMPARE_WITH_TIMEOUT(pass.count(), 1, 10000);
        QVERIFY(QFile::exists(db.thumbnailPath(ids.value(kept))));
        // Both missing pictures lose their thumbnails, flagged or not; the flag protects only the
        // row.
        QVERIFY(!QFile::exists(db.thumbnailPath(ids.value(goneFlagged))));
        QVERIFY(!QFile::exists(db.thumbnailPath(ids.value(gonePlain))));
        QVERIFY(!QFile::exists(db.thumbnailPath(424242)));
        // Entries whose names are not numbers are not the expunger's to delete, at the top of the
        // thumbnails folder or inside a numbered one.
        QVERIFY(QFile::exists(db.thumbnailsFolder() + "/desktop.ini"));
        QVERIFY(QFile::exists(db.thumbnailDir(424242) + "/tmp"));
        bool found = false;
        // The flagged row survives with its value, while the plain row of a missing picture is
        // dropped with its thumbnail.
        QCOMPARE(db.fileFlag(goneFlagged, &found), 1);
        QVERIFY(found);
        db.fileFlag(gonePlain, &found);
        QVERIFY(!found);
        // Within a day of the last pass a resume starts none.
        expunger.pause();
        expunger.resume();
        QVERIFY(!pass.wait(300));
        QCOMPARE(pass.count(), 1);
    }

    void expungerHoldsWhilePaused()
    {
        QTemporaryDir store;
        ThumbnailDatabase db(store.path());
        QDir().mkpath(db.thumbnailDir(1));
        // These thumbnails have no rows, so a pass would delete them; as long as the first one
        // exists, no pass has reached it.
        for (int i = 1; i <= 3; ++i)
            db.saveThumbnail(i, QImage(2, 2, QImage::Format_RGB32), nullptr, nullptr);
        ThumbnailExpunger expunger(nullptr, &db);
        expunger.start();
        QSignalSpy pass(&expunger, &ThumbnailExpunger::passFinished);
        // Pauses are counted: two of them need two resumes, so one part of the program cannot
        // release a hold that another still needs.
        expunger.pause();
        expunger.pause();
        expunger.resume(); // still paused once
        QVERIFY(!pass.wait(200));
        QVERIFY(QFile::exists(db.thumbnailPath(1)));
        expunger.resume();
        QTRY_COMPARE_WITH_TIMEOUT(pass.count(), 1, 10000);
        // Shows that the pass was only held back and does its work once the last pause is
        // released.
        QVERIFY(!QFile::exists(db.thumbnailPath(1)));
    }
};

// Supplies a main with an application object, which the event loop behind the waits needs. The moc
// output is included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(TestThumbnailThreads)
#include "tst_thumbnailthreads.moc"
