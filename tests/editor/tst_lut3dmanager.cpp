/*
 * Checks how Filter3DlutManagerWorker runs a list of filter entries: colour entries work on a 512
 * x 512 identity picture that becomes one lookup table, while real entries work on the photo
 * itself. RecordingWorker takes the place of real filters and keeps what each call was given.
 * runManager lends the manager a controller for one run and returns the picture, after which a
 * test reads the recorded calls through its raw pointers. The manager owns a worker once it is
 * registered, so such a pointer holds only until the manager dies or the name is registered again.
 */
#include "KernelTestSupport.h"

#include "common/pickers/Lut.h"
#include "editor/workers/Filter3DlutManagerWorker.h"
#include "editor/workers/FilterColorWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/filter/FilterWorkerSet.h"

#include <QMutex>
#include <QtTest>

#include <functional>

namespace {

// A per-colour worker on the "Lut" kernel: every level goes through `map`.
QImage throughLevels(FilterWorker& worker, const QImage& image, const std::function<int(int)>& map, int from, int to)
{
    // Levels are clamped before they are stored, because uchar would wrap: a lift of 40 on level
    // 230 gives 270, which has to become 255 and not 14.
    Lut lut;
    for (int i = 0; i < 256; ++i)
        lut.red[i] = lut.green[i] = lut.blue[i] = uchar(qBound(0, map(i), 255));
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Lut");
    request.setImages(source, result);
    // The kernel gets a bare pointer to the local table and writes into the local result, so its
    // rows have to be finished when this call returns.
    worker.runKernelRows(&request, {{"lutRgb", QVariant::fromValue(static_cast<void*>(&lut))}}, false, from, to);
    return result;
}

// Records what each call received. "lift" adds to every level, "invert" inverts; in the real
// pass of "mark" pixel (0, 0) is painted red, which a colour mapping after it would change.
class RecordingWorker : public FilterWorker {
public:
    // The original is held as a QImage value, so a test can still compare it after the run, when
    // the pointer the worker received may no longer be valid.
    struct Call {
        QSize size;
        int from, to;
        QVariantMap parameters;
        QImage original;
    };
    QList<Call> calls;
    int resets = 0;
    // Starts as true, so a later false proves that resetCache was called with an invalid hint.
    bool resetHintValid = true;
    // Points to a flag in the test. The flag has to outlive the worker, because the destructor
    // writes to it.
    bool* deleted = nullptr;

    ~RecordingWorker() override
    {
        if (deleted)
            *deleted = true;
    }

    void resetCache(const QVariant& hint) override
    {
        ++resets;
        resetHintValid = hint.isValid();
    }

    QImage process(const QImage& image, const QVariantMap& p, int from, int to) override
    {
        // The photo arrives as a pointer wrapped in a QVariant. Without "orgImage" the cast yields
        // null, and an empty QImage is recorded in its place.
        const auto* original = static_cast<const QImage*>(qvariant_cast<void*>(p.value("orgImage")));
        calls.append({image.size(), from, to, p, original ? *original : QImage()});
        const QString mode = p.value("lut3dmode").toString();
        const int lift = p.value("lift").toInt();
        // An absent "lut3dmode" reads as an empty string, so a worker called without a mode does
        // its colour work too. Inversion is tested first and returns, which means that "lift" has
        // no effect in a call that also has "invert".
        if (p.value("invert").toBool() && mode != "real")
            return throughLevels(*this, image, [](int v) { return 255 - v; }, from, to);
        if (lift && mode != "real")
            return throughLevels(*this, image, [lift](int v) { return v + lift; }, from, to);
        // In "hald" mode the mark is left out, since a red pixel in the identity picture would
        // become a wrong table entry instead of a spot on the photo.
        if (p.value("mark").toBool() && mode != "hald") {
            QImage marked = image.copy();
            marked.setPixel(0, 0, 0xffff0000u);
            return marked;
        }
        return image.copy();
    }
};

QVariantMap entry(const QString& id, const QVariantMap& parameters)
{
    return {{"id", id}, {"parameters", parameters}};
}

QImage runManager(Filter3DlutManagerWorker& manager, const QImage& source, const QVariantList& list,
                  const char* key = "filterList")
{
    // The controller lives only for this run, so it is taken away from the manager again before it
    // goes out of scope.
    FilterWorkerController controller(3);
    manager.setController(&controller);
    const QImage out = manager.process(source, {{key, list}}, 0, 100);
    manager.setController(nullptr);
    return out;
}

} // namespace

class TestLut3DManager : public QObject {
    Q_OBJECT
private slots:
    void colourMappingsFoldIntoOneTable()
    {
        auto* lift = new RecordingWorker;
        auto* invert = new RecordingWorker;
        Filter3DlutManagerWorker manager;
        manager.registerWorker("Lift", lift, Filter3DlutManagerWorker::HaldOnly);
        manager.registerWorker("Invert", invert, Filter3DlutManagerWorker::HaldOnly);
        // Opaque: a colour mapping of translucent pixels depends on how each kernel treats alpha.
        const QImage source = generatedPicture(37, 23, 4)
                                      .convertToFormat(QImage::Format_RGB32)
                                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage result = runManager(manager, source,
                                         {entry("Lift", {{"lift", 40}}), entry("Invert", {{"invert", true}})});
        QCOMPARE(result.size(), source.size());
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        // Applied one by one: lift first, then invert (the other order differs by up to 80).
        RecordingWorker alone;
        FilterWorkerController controller(1);
        alone.setController(&controller);
        // The range 0 to 0 is only passed along here. With level 100 this order gives 140 and then
        // 115; the other order gives 155 and then 195, which is the difference of 80.
        const QImage oneByOne = alone.process(alone.process(source, {{"lift", 40}}, 0, 0), {{"invert", true}}, 0, 0);
        // The slack of 4 is for the table: 512 x 512 is 262144 entries, far fewer than the 24-bit
        // colours, so colours between entries are approximated.
        QVERIFY(largestChannelDifference(result, oneByOne) <= 4);
        const QImage otherOrder = alone.process(alone.process(source, {{"invert", true}}, 0, 0), {{"lift", 40}}, 0, 0);
        // Without this check, a manager that applied the entries in the wrong order could go
        // unnoticed if the two orders happened to look alike.
        QVERIFY(largestChannelDifference(result, otherOrder) > 20);
        // The colour parts saw only the 512 x 512 identity picture, never the photo.
        QCOMPARE(lift->calls.size(), 1);
        // One call of this size shows that the cost of a colour entry does not grow with the
        // photo, which here is 37 x 23.
        QCOMPARE(lift->calls[0].size, QSize(512, 512));
        QCOMPARE(invert->calls[0].size, QSize(512, 512));
        QCOMPARE(lift->calls[0].original, source);
    }

    void realPartComesFirst()
    {
        auto* mixed = new RecordingWorker;
        Filter3DlutManagerWorker manager;
        manager.registerWorker("Mixed", mixed, Filter3DlutManagerWorker::HaldAndReal);
        // The inverse of 204060 is dfbf9f, and that of the red mark ff0000 is 00ffff; both are
        // expected below.
        const QImage source = solid(8, 6, 0xff204060u);
        const QImage result =
            runManager(manager, source, {entry("Mixed", {{"invert", true}, {"mark", true}, {"lut3dmode", "junk"}})});
        // The mark of the real pass went through the inversion of the colour pass.
        QVERIFY(largestChannelDifference(row({px(result, 0, 0)}), row({0xff00ffffu})) <= 2);
        QVERIFY(largestChannelDifference(row({px(result, 3, 3)}), row({0xffdfbf9fu})) <= 2);
        // The calls are recorded in the opposite order to their effect: the colour pass fills the
        // table first, then the real pass changes the photo, and the table is applied to that
        // result. The mode "junk" from the entry must be overwritten in both calls.
        QCOMPARE(mixed->calls.size(), 2);
        QCOMPARE(mixed->calls[0].parameters.value("lut3dmode").toString(), QStringLiteral("hald"));
        QCOMPARE(mixed->calls[0].size, QSize(512, 512));
        QCOMPARE(mixed->calls[0].original, source);
        QCOMPARE(mixed->calls[1].parameters.value("lut3dmode").toString(), QStringLiteral("real"));
        QCOMPARE(mixed->calls[1].size, source.size());
        QVERIFY(!mixed->calls[1].parameters.contains("orgImage"));
    }

    void kindsChooseThePasses()
    {
        auto* haldOnly = new RecordingWorker;
        auto* realOnly = new RecordingWorker;
        Filter3DlutManagerWorker manager;
        manager.registerWorker("H", haldOnly, 0);
        manager.registerWorker("R", realOnly, 1);
        // The parameters have no meaning to the worker, but they must not be empty, because an
        // entry with empty parameters is skipped.
        runManager(manager, solid(4, 4, 0xff808080u), {entry("H", {{"a", 1}}), entry("R", {{"a", 2}})});
        QCOMPARE(haldOnly->calls.size(), 1);
        QCOMPARE(haldOnly->calls[0].size, QSize(512, 512));
        // A worker with a single pass is not told a mode; only the two-pass kind needs one to tell
        // its calls apart.
        QVERIFY(!haldOnly->calls[0].parameters.contains("lut3dmode"));
        QCOMPARE(realOnly->calls.size(), 1);
        QCOMPARE(realOnly->calls[0].size, QSize(4, 4));
        QVERIFY(!realOnly->calls[0].parameters.contains("lut3dmode"));
    }

    void identityTableRunsNoLookup()
    {
        auto* realOnly = new RecordingWorker;
        Filter3DlutManagerWorker manager;
        manager.registerWorker("R", realOnly, 1);
        // Colour above alpha: the "Lut3D" kernel would limit it, so the pixel tells whether it ran.
        QImage source(3, 1, QImage::Format_ARGB32_Premultiplied);
        // A premultiplied colour may not exceed its alpha. Here red is 255 and alpha 128, so
        // limiting would lower red and change the raw value compared at the end.
        source.setPixel(0, 0, 0x80ff0000u);
        source.setPixel(1, 0, 0xff336699u);
        source.setPixel(2, 0, 0x00000000u);
        const QImage result = runManager(manager, source, {entry("R", {{"a", 1}})});
        QCOMPARE(result, source);
        QCOMPARE(px(result, 0, 0), 0x80ff0000u);
    }

    void progressSharesTheRangeAmongProcessedEntries_data()
    {
        QTest::addColumn<QVariantList>("list");
        QTest::addColumn<QList<int>>("ranges");
        const QVariantMap p{{"a", 1}};
        // The numbers fit steps of 100 / (entries + 1): three entries give steps of 25, and the
        // last quarter is not handed to a worker.
        QTest::newRow("three entries") << QVariantList{entry("R", p), entry("R", p), entry("R", p)}
                                       << QList<int>{0, 25, 25, 50, 50, 75};
        // The divisor still counts the whole list: five entries give steps of 100 / 6, so 16 and
        // 33 after rounding down. The unknown id, the empty parameters and the colour entry do not
        // move the position, so the last "R" starts at 16.
        QTest::newRow("skipped entries take no share")
            << QVariantList{entry("R", p), entry("None", p), entry("R", {}), entry("H", p), entry("R", p)}
            << QList<int>{0, 16, 16, 33};
    }

    void progressSharesTheRangeAmongProcessedEntries()
    {
        QFETCH(QVariantList, list);
        QFETCH(QList<int>, ranges);
        auto* realOnly = new RecordingWorker;
        auto* haldOnly = new RecordingWorker;
        Filter3DlutManagerWorker manager;
        manager.registerWorker("R", realOnly, 1);
        manager.registerWorker("H", haldOnly, 0);
        runManager(manager, solid(4, 4, 0xff808080u), list);
        QList<int> seen;
        // The ranges are flattened to from, to, from, to, so a gap or an overlap between
        // neighbours shows up as unequal numbers.
        for (const auto& call : realOnly->calls)
            seen << call.from << call.to;
        QCOMPARE(seen, ranges);
        // The colour pass reports nothing.
        for (const auto& call : haldOnly->calls) {
            QCOMPARE(call.from, 0);
            QCOMPARE(call.to, 0);
        }
    }

    void emptyListsChangeNothing_data()
    {
        QTest::addColumn<QVariantList>("list");
        QTest::addColumn<QString>("key");
        // The entry itself would change the picture; it is stored under another key, so the
        // manager finds no "filterList".
        QTest::newRow("missing list") << QVariantList{entry("Color", {{"mode", "Color"}, {"brightness", 50}})}
                                      << "other";
        QTest::newRow("empty list") << QVariantList() << "filterList";
        QTest::newRow("Color with empty parameters") << QVariantList{entry("Color", {})} << "filterList";
        QTest::newRow("unknown id") << QVariantList{entry("Nothing", {{"brightness", 50}})} << "filterList";
        // A string and a number cannot be read as an entry map and have to be passed over without
        // an effect.
        QTest::newRow("entries of another type") << QVariantList{QString("Color"), 5} << "filterList";
    }

    void emptyListsChangeNothing()
    {
        QFETCH(QVariantList, list);
        QFETCH(QString, key);
        Filter3DlutManagerWorker manager;
        manager.registerWorker("Color", new FilterColorWorker, 2);
        const QImage source = generatedPicture(20, 12, 7);
        // The bytes made by toLatin1 are a temporary that lasts until the end of the full
        // expression, which covers the whole run.
        QCOMPARE(runManager(manager, source, list, key.toLatin1().constData()), source);
    }

    void colourWorkerOfKindTwo()
    {
        // The action table's "Color" manager draws what a manager of its own makes.
        const QImage source = generatedPicture(30, 20, 3);
        const QVariantList list{entry("Color", {{"mode", "Color"}, {"brightness", 40}, {"saturation", 30}})};
        Filter3DlutManagerWorker manager;
        manager.registerWorker("Color", new FilterColorWorker, 2);
        const QImage mine = runManager(manager, source, list);
        // Guards the comparison at the end: if neither manager did anything, both pictures would
        // equal the source and the test would prove nothing.
        QVERIFY(largestChannelDifference(mine, source) > 10);
        FilterWorker* table = MACRO::MacroFilterContainer::instance()->workers()->worker("Color");
        QVERIFY(table && !table->isPlaceholder());
        FilterWorkerController controller(2);
        table->setController(&controller);
        const QImage replayed = table->process(source, {{"filterList", list}}, 0, 100);
        // The worker belongs to the shared table and outlives this test, so it must not keep a
        // pointer to the local controller.
        table->setController(nullptr);
        QCOMPARE(replayed, mine);
    }

    void resetCacheReachesEveryWorker()
    {
        auto* a = new RecordingWorker;
        auto* b = new RecordingWorker;
        Filter3DlutManagerWorker manager;
        manager.registerWorker("A", a, 0);
        manager.registerWorker("B", b, 2);
        // The hint is valid here but must arrive invalid at the workers: the manager passes on the
        // reset, not the hint.
        manager.resetCache(QVariant(5));
        QCOMPARE(a->resets, 1);
        QCOMPARE(b->resets, 1);
        QVERIFY(!a->resetHintValid);
        QVERIFY(!b->resetHintValid);
    }

    void registrationOwnsAndReplaces()
    {
        // Declared outside the inner block, because the second worker writes its flag while the
        // manager is being destroyed at the end of that block.
        bool firstGone = false, secondGone = false;
        {
            Filter3DlutManagerWorker manager;
            auto* first = new RecordingWorker;
            first->deleted = &firstGone;
            auto* second = new RecordingWorker;
            second->deleted = &secondGone;
            manager.registerWorker("A", first, 0);
            manager.registerWorker("A", second, 1);
            // The replaced worker is deleted at registration, not when the manager goes, so its
            // old pointer is dangling from here on.
            QVERIFY(firstGone);
            QCOMPARE(manager.registeredWorker("A"), second);
            QCOMPARE(manager.kind("A"), 1);
            // An unknown name gives -1, which cannot be mistaken for a kind, as 0 is one.
            QCOMPARE(manager.kind("B"), -1);
            QVERIFY(!secondGone);
        }
        QVERIFY(secondGone);
    }
};

QTEST_MAIN(TestLut3DManager)
#include "tst_lut3dmanager.moc"
