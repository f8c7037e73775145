#include "imageworker/AlignedWorkBuffer.h"

#include <QtTest>

#include <cstdint>
#include <limits>

namespace {

bool aligned(const void* p, std::size_t alignment)
{
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

void fillPattern(AlignedWorkBuffer& buffer)
{
    auto* bytes = static_cast<unsigned char*>(buffer.data());
    for (std::size_t i = 0; i < buffer.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
}

bool patternKept(const AlignedWorkBuffer& buffer)
{
    const auto* bytes = static_cast<const unsigned char*>(buffer.data());
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        if (bytes[i] != static_cast<unsigned char>(i * 7 + 3))
            return false;
    }
    return true;
}

} // namespace

class TestAlignedWorkBuffer : public QObject {
    Q_OBJECT

private slots:
    void alignedStart_data();
    void alignedStart();
    void shrinkKeepsContents_data();
    void shrinkKeepsContents();
    void zeroCountFrees();
    void impossibleSizeClears();
};

void TestAlignedWorkBuffer::alignedStart_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("unit");
    QTest::newRow("16, floats (unit 0 is 4 bytes)") << 16 << 1001 << 0;
    QTest::newRow("64, bytes") << 64 << 77 << 1;
    QTest::newRow("4096, doubles") << 4096 << 513 << 8;
    // Blocks of several megabytes come from the huge-page road.
    QTest::newRow("64, 9 MB of floats") << 64 << (9 << 20) / 4 << 4;
}

void TestAlignedWorkBuffer::alignedStart()
{
    QFETCH(int, alignment);
    QFETCH(int, count);
    QFETCH(int, unit);
    AlignedWorkBuffer buffer{std::size_t(alignment)};
    QVERIFY(buffer.resize(std::size_t(count), std::size_t(unit)));
    QVERIFY(buffer.inUse());
    QVERIFY(aligned(buffer.data(), std::size_t(alignment)));
    QCOMPARE(buffer.size(), std::size_t(count) * std::size_t(unit == 0 ? 4 : unit));
    // The whole size is writable (the sanitizer build checks the bounds).
    fillPattern(buffer);
    QVERIFY(patternKept(buffer));
    // Growing gives a fresh aligned block of the new size.
    QVERIFY(buffer.resize(std::size_t(count) * 3, std::size_t(unit)));
    QVERIFY(aligned(buffer.data(), std::size_t(alignment)));
    fillPattern(buffer);
}

void TestAlignedWorkBuffer::shrinkKeepsContents_data()
{
    QTest::addColumn<int>("alignment");
    QTest::newRow("16") << 16;
    QTest::newRow("64") << 64;
    QTest::newRow("4096") << 4096;
}

void TestAlignedWorkBuffer::shrinkKeepsContents()
{
    // A shrinking reallocation may move the block to an address of another offset from the
    // alignment; the data must still start at the aligned pointer, unshifted. Many sizes, so
    // that moves happen under any allocator, from blocks on huge pages down to small ones.
    QFETCH(int, alignment);
    for (std::size_t size = std::size_t(12) << 20; size > 40; size = size * 2 / 3) {
        AlignedWorkBuffer buffer{std::size_t(alignment)};
        QVERIFY(buffer.resize(size, 1));
        fillPattern(buffer);
        QVERIFY(buffer.resize(size / 2 + 1, 1));
        QVERIFY(aligned(buffer.data(), std::size_t(alignment)));
        QCOMPARE(buffer.size(), size / 2 + 1);
        QVERIFY2(patternKept(buffer), qPrintable(QString("contents shifted after shrinking %1 bytes").arg(size)));
    }
}

void TestAlignedWorkBuffer::zeroCountFrees()
{
    AlignedWorkBuffer buffer;
    QVERIFY(buffer.resize(100));
    QVERIFY(buffer.resize(0));
    QVERIFY(!buffer.inUse());
    QVERIFY(!buffer.data());
    QCOMPARE(buffer.size(), std::size_t(0));
    QCOMPARE(buffer.unitSize(), std::size_t(0));
}

void TestAlignedWorkBuffer::impossibleSizeClears()
{
    AlignedWorkBuffer buffer;
    QVERIFY(buffer.resize(10));
    QVERIFY(!buffer.resize(std::numeric_limits<std::size_t>::max() / 2, 8));
    QVERIFY(!buffer.inUse());
    QVERIFY(!buffer.data());
    QCOMPARE(buffer.size(), std::size_t(0));
}

QTEST_MAIN(TestAlignedWorkBuffer)
#include "tst_alignedworkbuffer.moc"
