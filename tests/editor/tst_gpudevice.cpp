/*
 * Tests how an OpenCL device is chosen, described and listed. The choice and the text formatting
 * run on hand-made tables and lines and need no device, while the later tests set the list that
 * the program offers against the installed devices. A device's number is its platform index times
 * 100 plus its index within the platform, and -1 for both indices stands for no choice. Admission
 * of CPU devices is a process-wide switch, so the tests that turn it on turn it off again at their
 * end.
 */
#include "GpuTestSupport.h"

#include "common/shell/AppLog.h"
#include "editor/filter/GpuDevice.h"

#include <QtTest>

// Test columns and QFETCH carry values by their meta type, so the table has to be declared before
// the first addColumn that uses it, and at global scope.
Q_DECLARE_METATYPE(GpuDeviceTable)

namespace {

// Sets just the name and the type. The id is left as the struct creates it, so these devices suit
// code that reads the table and not code that queries OpenCL.
GpuDeviceTable::Device device(const char* name, quint64 type)
{
    GpuDeviceTable::Device d;
    d.name = QString::fromLatin1(name);
    d.type = type;
    return d;
}

// Platform 0: a CPU; platform 1: a CPU and a GPU; platform 2: an accelerator and a GPU that is
// also the default device.
GpuDeviceTable fakeTable()
{
    // In stored form the devices are numbered 0, 100, 101, 200 and 201: "Card One" is 101 and
    // "Card Two" is 201.
    GpuDeviceTable t;
    t.platforms.resize(3);
    t.platforms[0].devices = {device("Host CPU", CL_DEVICE_TYPE_CPU)};
    t.platforms[1].devices = {device("Other CPU", CL_DEVICE_TYPE_CPU), device("Card One", CL_DEVICE_TYPE_GPU)};
    t.platforms[2].devices = {device("Accel", CL_DEVICE_TYPE_ACCELERATOR),
                              device("Card Two", CL_DEVICE_TYPE_GPU | CL_DEVICE_TYPE_DEFAULT)};
    return t;
}

GpuDeviceTable cpuOnlyTable()
{
    GpuDeviceTable t;
    t.platforms.resize(1);
    t.platforms[0].devices = {device("Host CPU", CL_DEVICE_TYPE_CPU)};
    return t;
}

} // namespace

class TestGpuDevice : public QObject {
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void deviceMapFromLines_data();
    void deviceMapFromLines();
    void typeNames();
    void installedDeviceList();
    void admittedCpuDevicesCountAsGpus();
    void availabilityFollowsTheFilter();
};

// Each row gives a table, a stored name and number, and the expected platform and device. An
// expected -1, -1 means that the choice fails; a stored choice that does not match is not replaced
// by an automatic one.
void TestGpuDevice::choice_data()
{
    QTest::addColumn<GpuDeviceTable>("table");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("allowCpu");
    QTest::addColumn<int>("platform");
    QTest::addColumn<int>("device");
    QTest::newRow("automatic takes the first GPU") << fakeTable() << QString() << -1 << false << 1 << 1;
    // "Host CPU" stands first in the table and is admitted here, yet the GPU wins. Table order
    // decides between devices of the same kind, not between a GPU and a CPU.
    QTest::newRow("automatic prefers a GPU to an admitted CPU") << fakeTable() << QString() << -1 << true << 1 << 1;
    QTest::newRow("empty name with index 5 is automatic") << fakeTable() << QString() << 5 << false << 1 << 1;
    // Either an empty name or a negative index is enough to make the choice automatic, so "Card
    // Two" is ignored and the first GPU, "Card One", is taken.
    QTest::newRow("name with a negative index is automatic") << fakeTable() << "Card Two" << -1 << false << 1 << 1;
    QTest::newRow("index 101 with its name") << fakeTable() << "Card One" << 101 << false << 1 << 1;
    QTest::newRow("index 201 with its name") << fakeTable() << "Card Two" << 201 << false << 2 << 1;
    // Names are compared with letter case, so this fails although number 101 exists.
    QTest::newRow("index 101 with the name in capitals") << fakeTable() << "CARD ONE" << 101 << false << -1 << -1;
    // Number and name must point to the same device: 101 is "Card One", and that "Card Two" exists
    // at 201 does not help.
    QTest::newRow("a name of another device") << fakeTable() << "Card Two" << 101 << false << -1 << -1;
    QTest::newRow("a device past the platform's list") << fakeTable() << "Card One" << 102 << false << -1 << -1;
    // 301 splits into platform 3 and device 1, while the table has platforms 0 to 2.
    QTest::newRow("a platform past the list") << fakeTable() << "Card One" << 301 << false << -1 << -1;
    QTest::newRow("a stored CPU without the variable") << fakeTable() << "Other CPU" << 100 << false << -1 << -1;
    QTest::newRow("a stored CPU with the variable") << fakeTable() << "Other CPU" << 100 << true << 1 << 0;
    QTest::newRow("an accelerator is never taken") << fakeTable() << "Accel" << 200 << true << -1 << -1;
    QTest::newRow("only a CPU, no variable") << cpuOnlyTable() << QString() << -1 << false << -1 << -1;
    QTest::newRow("only a CPU, with the variable") << cpuOnlyTable() << QString() << -1 << true << 0 << 0;
    QTest::newRow("no platforms") << GpuDeviceTable() << QString() << -1 << true << -1 << -1;
}

void TestGpuDevice::choice()
{
    QFETCH(GpuDeviceTable, table);
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(bool, allowCpu);
    QFETCH(int, platform);
    QFETCH(int, device);
    // An accelerator's bit is in neither form of the mask, which is why number 200 fails even with
    // its right name and CPUs admitted.
    const quint64 mask = CL_DEVICE_TYPE_GPU | (allowCpu ? CL_DEVICE_TYPE_CPU : 0);
    const GpuDeviceChoice c = chooseGpuDevice(table, name, index, mask);
    QCOMPARE(c.platform, platform);
    QCOMPARE(c.device, device);
    // Validity has to follow from the indices, so a failed choice can be told without comparing
    // against -1.
    QCOMPARE(c.isValid(), platform >= 0);
}

void TestGpuDevice::deviceMapFromLines_data()
{
    QTest::addColumn<QString>("typeLine");
    QTest::addColumn<bool>("isGpu");
    QTest::newRow("GPU") << gpuInfoLine("DEVICE TYPE", gpuDeviceTypeText(CL_DEVICE_TYPE_GPU)) << true;
    QTest::newRow("GPU and DEFAULT") << gpuInfoLine("DEVICE TYPE", gpuDeviceTypeText(CL_DEVICE_TYPE_GPU | CL_DEVICE_TYPE_DEFAULT))
                                     << false;
    QTest::newRow("CPU") << gpuInfoLine("DEVICE TYPE", gpuDeviceTypeText(CL_DEVICE_TYPE_CPU)) << false;
    // The value is taken from behind the colon and stripped of white space, so " GPU " with a tab
    // and a line end still counts as "GPU".
    QTest::newRow("padded GPU") << QStringLiteral("DEVICE TYPE:\t GPU \n") << true;
    // gpuInfoLine() turns an empty value into an empty string, so a failed query leaves an empty
    // type line at the same position.
    QTest::newRow("failed query") << QString() << false;
}

// "isgpu" only for a type that is exactly "GPU"; "devname" from the name line.
void TestGpuDevice::deviceMapFromLines()
{
    QFETCH(QString, typeLine);
    // The vendor line holds "GPU" on purpose: a search through all lines would find it and mark a
    // CPU as a GPU. The empty line in the middle must neither disturb the parsing nor vanish from
    // "info".
    QFETCH(bool, isGpu);
    const QStringList lines{typeLine, gpuInfoLine("DEVICE NAME", "Card Two"), QString(),
                            gpuInfoLine("DEVICE VENDOR", "GPU")};
    const QVariantMap map = gpuDeviceMap(lines, 201);
    QCOMPARE(map.value("devno").toUInt(), 201u);
    // For other types the key is absent, not false. Readers who use value("isgpu").toBool() get
    // false in both cases.
    QCOMPARE(map.contains("isgpu"), isGpu);
    if (isGpu)
        QCOMPARE(map.value("isgpu").toBool(), true);
    QCOMPARE(map.value("devname").toString(), QStringLiteral("Card Two"));
    QCOMPARE(map.value("info").toStringList(), lines);
}

void TestGpuDevice::typeNames()
{
    QCOMPARE(gpuDeviceTypeText(CL_DEVICE_TYPE_GPU | CL_DEVICE_TYPE_DEFAULT), QStringLiteral("GPU | DEFAULT"));
    // The flags are a bit set, so the order in which they are combined is lost; the text has its
    // own fixed order, with DEFAULT last.
    QCOMPARE(gpuDeviceTypeText(CL_DEVICE_TYPE_DEFAULT | CL_DEVICE_TYPE_ACCELERATOR | CL_DEVICE_TYPE_CPU),
             QStringLiteral("CPU | ACCELERATOR | DEFAULT"));
    QCOMPARE(gpuInfoLine("MAX COMPUTE UNITS", "8"), QStringLiteral("MAX COMPUTE UNITS:\t8\n"));
    // The cast comes before the shift because 8 << 30 = 8589934592 does not fit into 32 bits.
    QCOMPARE(gpuInfoLine("GLOBAL MEM SIZE", QString::number(quint64(8) << 30)),
             QStringLiteral("GLOBAL MEM SIZE:\t8589934592\n"));
    QCOMPARE(gpuInfoLine("DEVICE NAME", QString()), QString());
}

// The installed devices: 30 lines each (31 with the extensions in testing mode), numbered by
// platform and device, the memory size written in full.
void TestGpuDevice::installedDeviceList()
{
    const GpuDeviceTable table = GpuDeviceTable::installed();
    int devices = 0;
    for (const auto& p : table.platforms)
        devices += p.devices.size();
    if (devices == 0)
        DMX_SKIP_WITHOUT_OPENCL("no OpenCL device");
    const QVariantMap list = enumerateGpuDevices();
    QCOMPARE(list.value("num").toUInt(), uint(table.platforms.size()));
    const QVariantList platforms = list.value("platform").toList();
    QCOMPARE(platforms.size(), table.platforms.size());
    // Counts devices straight through all platforms, unlike "devno". With two devices on platform
    // 0, the first one on platform 1 has position 2 but number 100.
    int position = 0;
    int firstGpu = -1;
    for (int p = 0; p < platforms.size(); ++p) {
        const QVariantList ds = platforms[p].toMap().value("device").toList();
        QCOMPARE(ds.size(), table.platforms[p].devices.size());
        for (int d = 0; d < ds.size(); ++d, ++position) {
            const QVariantMap m = ds[d].toMap();
            const GpuDeviceTable::Device& dev = table.platforms[p].devices[d];
            QCOMPARE(m.value("devno").toUInt(), uint(p * 100 + d));
            QCOMPARE(m.value("devname").toString().trimmed(), dev.name);
            // Compares the whole type and does not test a bit, so a GPU that is also the default
            // device is not marked. The expectation holds while CPU devices are not admitted.
            QCOMPARE(m.value("isgpu").toBool(), dev.type == CL_DEVICE_TYPE_GPU);
            if (firstGpu < 0 && dev.type == CL_DEVICE_TYPE_GPU)
                firstGpu = position;
            const QStringList info = m.value("info").toStringList();
            QCOMPARE(info.size(), 30);
            QCOMPARE(info.first(), gpuInfoLine("DEVICE TYPE", gpuDeviceTypeText(dev.type)));
            // OpenCL reports this size as a cl_ulong, and the size passed must match that type.
            // The lines are looked up by position, so inserting one before 24 or 27 shifts both
            // checks.
            cl_ulong global = 0;
            QCOMPARE(clGetDeviceInfo(dev.id, CL_DEVICE_GLOBAL_MEM_SIZE, sizeof(global), &global, nullptr), CL_SUCCESS);
            QCOMPARE(info.at(24), gpuInfoLine("GLOBAL MEM SIZE", QString::number(quint64(global))));
            QVERIFY(info.at(27) == gpuInfoLine("LOCAL MEM TYPE", "CL_LOCAL") ||
                    info.at(27) == gpuInfoLine("LOCAL MEM TYPE", "CL_GLOBAL"));
            QVERIFY(!info.join(QString()).contains("EXTENSIONS"));
            // Testing mode is switched off again before the checks, because a failing QCOMPARE
            // returns at once and would leave it on for the following tests.
            setTestingMode(true);
            const QStringList testing = gpuDeviceInfo(dev.id);
            setTestingMode(false);
            QCOMPARE(testing.size(), 31);
            QVERIFY(testing.last().startsWith("EXTENSIONS:\t"));
        }
    }
    // "usedevnum" is the running position of the first GPU, not its "devno"; without a GPU it is
    // 0.
    QCOMPARE(list.value("usedevnum").toInt(), qMax(0, firstGpu));
}

// The availability check admits a CPU only with the variable.
void TestGpuDevice::availabilityFollowsTheFilter()
{
    const GpuDeviceTable table = GpuDeviceTable::installed();
    // Bits are tested here, so a GPU that is also the default device counts as available although
    // the list does not mark it as "isgpu".
    bool gpu = false;
    bool cpu = false;
    for (const auto& p : table.platforms) {
        for (const auto& d : p.devices) {
            gpu = gpu || (d.type & CL_DEVICE_TYPE_GPU);
            cpu = cpu || (d.type & CL_DEVICE_TYPE_CPU);
        }
    }
    GpuTest::allowCpuDevice(false);
    QCOMPARE(isGpuAvailable(), gpu);
    // Asked again after the switch changes: the answer must follow the current setting and not be
    // kept from the first call.
    GpuTest::allowCpuDevice(true);
    QCOMPARE(isGpuAvailable(), gpu || cpu);
    GpuTest::allowCpuDevice(false);
}

// With CPU devices admitted, the dialogs' list marks them as GPUs too; without, only GPUs.
void TestGpuDevice::admittedCpuDevicesCountAsGpus()
{
    const GpuDeviceTable table = GpuDeviceTable::installed();
    bool anyCpu = false;
    for (const auto& p : table.platforms) {
        for (const auto& d : p.devices)
            anyCpu = anyCpu || (d.type & CL_DEVICE_TYPE_CPU);
    }
    if (!anyCpu)
        DMX_SKIP_WITHOUT_OPENCL("no OpenCL CPU device");
    // The list is built anew under each setting, so a result kept from the first pass would fail
    // in the second.
    for (bool allow : {false, true}) {
        GpuTest::allowCpuDevice(allow);
        const QVariantList platforms = enumerateGpuDevices().value("platform").toList();
        for (int p = 0; p < platforms.size(); ++p) {
            const QVariantList ds = platforms[p].toMap().value("device").toList();
            for (int d = 0; d < ds.size(); ++d) {
                const quint64 type = table.platforms[p].devices[d].type;
                // The GPU test compares the whole type while the CPU test looks at one bit, so an
                // admitted CPU with the DEFAULT flag is marked and a GPU with it is not.
                const bool expected = type == CL_DEVICE_TYPE_GPU || (allow && (type & CL_DEVICE_TYPE_CPU));
                QCOMPARE(ds[d].toMap().value("isgpu").toBool(), expected);
            }
        }
    }
    GpuTest::allowCpuDevice(false);
}

QTEST_MAIN(TestGpuDevice)
#include "tst_gpudevice.moc"
