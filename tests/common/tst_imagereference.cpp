/*
 * Tests counted handles to shared images and the process-wide manager that gives them slots. A
 * handle made from a key loads the image once; further handles for that key raise the slot's
 * count. At count 0 the slot goes to a free stack but keeps its image, until a new key takes the
 * slot and drops the old one. Because slots, ids and counts live on between tests, the exact
 * numbers expected in the early tests depend on the order in which the tests run.
 */
#include "common/graphics/PictureFile.h"
#include "common/pickers/CoImageStringKey.h"
#include "common/shell/AppLog.h"

#include "image/Image.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

namespace {

// Keys passed to the loader, in call order. Loading happens when a handle is made, which the tests
// do on their main thread, so the list needs no lock.
QStringList loaded;

// Counts calls; keys starting with "bad" do not decode.
QImage countingLoader(const QString& key)
{
    loaded << key;
    if (key.startsWith(QLatin1String("bad")))
        return QImage();
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(QColor(key.size() * 10 % 256, 0, 0));
    return image;
}

using Ref = CoReference<CoImageStringKey>;
CoReferenceManager<CoImageStringKey>* manager()
{
    return CoReferenceManager<CoImageStringKey>::instance();
}

// Big-endian 32-bit value.
QByteArray be32(quint32 v)
{
    // Highest byte first, with shifts of 24, 16, 8 and 0: 100000 becomes 00 01 86 A0.
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

} // namespace

// The manager is process-wide, so the rows build on one another in declaration order.
class TestImageReference : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void twoHandlesShareOneLoad();
    void revivalSkipsLoaderAndNewKeySkipsRevivedSlot();
    void newKeyTakesFreedSlotAndDropsOldImage();
    void nullHandles_data();
    void nullHandles();
    void assignmentKeepsCounts();
    void underflowIsRefusedAndLogged();
    void travelsThroughQueuedSignals();
    void readsWhileSlotsAreReused();
    void programLoaderKeepsDecodeLimits();
};

void TestImageReference::initTestCase()
{
    registerImageReferenceMetaType();
    PictureFile::setReader(&countingLoader);
}

void TestImageReference::init()
{
    // Clears the log of loader calls, not the manager: images cached by an earlier test remain and
    // cause no entry here.
    loaded.clear();
}

void TestImageReference::twoHandlesShareOneLoad()
{
    {
        Ref a(QStringLiteral("k/a"));
        Ref b(QStringLiteral("k/a"));
        QVERIFY(!a.isNull());
        QVERIFY(a == b);
        QCOMPARE(loaded, QStringList{"k/a"});
        QCOMPARE(manager()->count(a.index()), 2);
        // Ids start at 10 and rise with each newly loaded key, so this holds only while k/a is the
        // first key in the process.
        QCOMPARE(CoImageStringKey::idOf("k/a"), 10);
        QCOMPARE(manager()->idAt(a.index()), 10);
        QCOMPARE(a.image().size(), QSize(4, 4));
    }
    // Both handles have ended with the block above. The count is 0, yet the image stays cached and
    // can be revived.
    QCOMPARE(manager()->count(0), 0);
    QVERIFY(CoImageStringKey::isCached("k/a"));
}

void TestImageReference::revivalSkipsLoaderAndNewKeySkipsRevivedSlot()
{
    // k/a's slot 0 is on the free stack; reviving it calls no loader.
    Ref a(QStringLiteral("k/a"));
    QCOMPARE(a.index(), 0u);
    QVERIFY(loaded.isEmpty());
    QCOMPARE(manager()->count(0), 1);
    // A new key passes over the revived slot and takes a new one.
    Ref b(QStringLiteral("k/b"));
    QCOMPARE(b.index(), 1u);
    QCOMPARE(CoImageStringKey::idOf("k/b"), 11);
    QVERIFY(CoImageStringKey::isCached("k/a"));
    QCOMPARE(a.image().size(), QSize(4, 4));
}

void TestImageReference::newKeyTakesFreedSlotAndDropsOldImage()
{
    {
        // Reviving k/b and letting it go again puts slot 1 on top of the free stack, so the next
        // new key takes slot 1 and not slot 0.
        Ref b(QStringLiteral("k/b"));
        QCOMPARE(b.index(), 1u);
    }
    Ref c(QStringLiteral("k/c"));
    QCOMPARE(c.index(), 1u);
    // A reused slot gets a fresh id, which keeps it distinct from its former owner: k/b held 11,
    // k/c gets 12, and k/b gets 13 when it is loaded again.
    QCOMPARE(manager()->idAt(1), 12);
    QVERIFY(!CoImageStringKey::isCached("k/b"));
    QCOMPARE(CoImageStringKey::idOf("k/b"), -1);
    QCOMPARE(loaded, QStringList{"k/c"});

    Ref b2(QStringLiteral("k/b"));
    QCOMPARE(loaded, (QStringList{"k/c", "k/b"}));
    QCOMPARE(CoImageStringKey::idOf("k/b"), 13);
    // k/a's slot, freed at the end of the row before, was the one left on the stack.
    QCOMPARE(b2.index(), 0u);
    QVERIFY(!CoImageStringKey::isCached("k/a"));
    QCOMPARE(manager()->size(), 2);
}

void TestImageReference::nullHandles_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("empty key") << QString();
    QTest::newRow("undecodable file") << QStringLiteral("bad/file");
}

void TestImageReference::nullHandles()
{
    QFETCH(QString, key);
    const int size = manager()->size();
    Ref r(key);
    QVERIFY(r.isNull());
    QVERIFY(r.image().isNull());
    QVERIFY(!CoImageStringKey::isCached(key));
    // A load that fails takes no slot and leaves nothing in the cache, so the manager does not
    // grow.
    QCOMPARE(manager()->size(), size);
    QVERIFY(Ref().image().isNull());
}

void TestImageReference::assignmentKeepsCounts()
{
    Ref a(QStringLiteral("k/d"));
    Ref b(QStringLiteral("k/d"));
    QCOMPARE(manager()->count(a.index()), 2);
    // Assigning a handle to itself, or to another one of the same slot, must end with the count it
    // began with and must not free the slot on the way.
    a = a;
    a = b;
    QCOMPARE(manager()->count(a.index()), 2);
    Ref other(QStringLiteral("k/e"));
    // The old slot loses one and the new one gains one: k/d goes from 2 to 1, k/e from 1 to 2.
    b = other;
    QCOMPARE(manager()->count(a.index()), 1);
    QCOMPARE(manager()->count(other.index()), 2);
    b = Ref();
    QCOMPARE(manager()->count(other.index()), 1);
    QVERIFY(b.isNull());
}

void TestImageReference::underflowIsRefusedAndLogged()
{
    Ref a(QStringLiteral("k/f"));
    const quint32 index = a.index();
    // Takes away the count that the handle still stands for, so the next release meets 0. The
    // count is unsigned, and going below 0 would wrap to a huge number.
    manager()->release(index);
    QCOMPARE(manager()->count(index), 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("References to an object have underflowed"));
    manager()->release(index);
    QCOMPARE(manager()->count(index), 0);
    QVERIFY(logText().contains(QLatin1String("References to an object have underflowed")));
    // The handle's own release at count 0 is refused the same way instead of ending the program.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("underflowed"));
}

void TestImageReference::travelsThroughQueuedSignals()
{
    QVERIFY(QMetaType::type("CoReference<CoImageStringKey>") != QMetaType::UnknownType);
    Ref a(QStringLiteral("k/g"));
    const QVariant v = QVariant::fromValue(a);
    // The variant keeps a handle of its own, as a queued signal does with its arguments, so the
    // image stays counted while it travels.
    QCOMPARE(manager()->count(a.index()), 2);
    QVERIFY(v.value<Ref>() == a);
}

void TestImageReference::readsWhileSlotsAreReused()
{
    // Another thread reads one image while this one frees and reuses slots, which drops other
    // keys from the maps: both sides go through the image mutex.
    const Ref held(QStringLiteral("k/held"));
    QVERIFY(!held.isNull());
    QAtomicInt stop(0);
    QAtomicInt nullReads(0);
    QAtomicInt reads(0);
    std::unique_ptr<QThread> reader(QThread::create([&] {
        while (!stop.loadAcquire()) {
            if (held.image().isNull())
                nullReads.ref();
            reads.ref();
        }
    }));
    reader->start();
    // The two handles of a round end with it, so the next round's new keys take over their slots
    // and push the old keys out of the maps.
    for (int i = 0; i < 400; ++i) {
        Ref a(QStringLiteral("churn/%1").arg(i));
        Ref b(QStringLiteral("churn/%1/b").arg(i));
        QVERIFY(!a.isNull() && !b.isNull());
    }
    // Makes sure the reader has really been at work; without enough reads, a count of zero null
    // images would prove nothing.
    QTRY_VERIFY(reads.loadAcquire() > 100);
    stop.storeRelease(1);
    // The thread uses this function's local variables by reference, so it has to finish before
    // they go away.
    reader->wait();
    QCOMPARE(nullReads.loadAcquire(), 0);
    QVERIFY(CoImageStringKey::isCached("k/held"));
}

void TestImageReference::programLoaderKeepsDecodeLimits()
{
    PictureFile::setReader(&IMG::loadImage);
    QTemporaryDir dir;
    // A PNG whose header claims 100000 x 100000 pixels: it must be refused, not allocated.
    QByteArray ihdr = QByteArray("IHDR") + be32(100000) + be32(100000) + QByteArray("\x08\x06\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // A chunk is its length, its type and its data, followed by four more bytes. The length 13
    // counts the data alone: 4 for the width, 4 for the height and 5 further bytes.
    png += be32(13) + ihdr + be32(0);
    png += be32(0) + QByteArray("IEND") + be32(0);
    const QString huge = dir.filePath("huge.png");
    QFile f(huge);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(png);
    f.close();
    Ref r(huge);
    QVERIFY(r.isNull());

    // An ordinary picture read through the same reader shows that it does accept files in general.
    QImage small(3, 2, QImage::Format_RGB32);
    small.fill(Qt::green);
    QVERIFY(small.save(dir.filePath("small.png")));
    Ref s(dir.filePath("small.png"));
    QVERIFY(!s.isNull());
    QCOMPARE(s.image().size(), QSize(3, 2));
    // The reader is shared by the whole process, so the counting one is put back.
    PictureFile::setReader(&countingLoader);
}

QTEST_MAIN(TestImageReference)
#include "tst_imagereference.moc"
