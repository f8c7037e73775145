/*
 * Lists the OpenCL platforms and devices, picks the one to compute on, and describes them as text
 * lines and variant maps. The choice works on a GpuDeviceTable, a snapshot of handles, names and
 * types, so its rules need no driver call. The device list asks the driver anew and formats each
 * device into lines, from which gpuDeviceMap reads type and name back. Both number a device as
 * platform * 100 + device, so the order the driver reports must be kept and only the first 100
 * devices of a platform can be addressed.
 */
#include "editor/filter/GpuDevice.h"

#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"

#include <vector>

namespace {

// Asks for the count first and the handles second. A failure of either call gives an empty list,
// the same as no platform at all.
QVector<cl_platform_id> platformIds()
{
    cl_uint count = 0;
    if (clGetPlatformIDs(0, nullptr, &count) != CL_SUCCESS || count == 0)
        return {};
    QVector<cl_platform_id> ids(static_cast<int>(count));
    if (clGetPlatformIDs(count, ids.data(), nullptr) != CL_SUCCESS)
        return {};
    return ids;
}

// A platform without devices gives true and an empty list, since CL_DEVICE_NOT_FOUND is an answer
// and not an error. countFailed separates a failed count from a later failure to fetch the
// handles, because enumerateGpuDevices skips the platform for the first and stops for the second.
bool deviceIds(cl_platform_id platform, QVector<cl_device_id>* ids, bool* countFailed = nullptr)
{
    cl_uint count = 0;
    const cl_int err = clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 0, nullptr, &count);
    if (countFailed)
        *countFailed = err != CL_SUCCESS && err != CL_DEVICE_NOT_FOUND;
    ids->clear();
    if (err != CL_SUCCESS || count == 0)
        return err == CL_SUCCESS || err == CL_DEVICE_NOT_FOUND;
    ids->resize(int(count));
    return clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, count, ids->data(), nullptr) == CL_SUCCESS;
}

// Asks for the length, which includes the terminating NUL, and then for the text. A failed query
// and an empty answer both give an empty string, which gpuInfoLine turns into an empty line.
QString deviceText(cl_device_id device, cl_device_info param)
{
    size_t size = 0;
    if (clGetDeviceInfo(device, param, 0, nullptr, &size) != CL_SUCCESS || size == 0)
        return QString();
    QByteArray bytes(int(size), '\0');
    if (clGetDeviceInfo(device, param, size, bytes.data(), nullptr) != CL_SUCCESS)
        return QString();
    return QString::fromUtf8(bytes.constData()); // stops at the terminating NUL
}

QString platformText(cl_platform_id platform, cl_platform_info param)
{
    size_t size = 0;
    if (clGetPlatformInfo(platform, param, 0, nullptr, &size) != CL_SUCCESS || size == 0)
        return QString();
    QByteArray bytes(int(size), '\0');
    if (clGetPlatformInfo(platform, param, size, bytes.data(), nullptr) != CL_SUCCESS)
        return QString();
    return QString::fromUtf8(bytes.constData());
}

// A 4- or 8-byte unsigned device value, whatever width the parameter has.
bool deviceUnsigned(cl_device_id device, cl_device_info param, quint64* value)
{
    // The driver tells the width, so cl_uint, cl_ulong and size_t parameters can all come through
    // here, the last being 4 or 8 bytes by platform. Any other width is refused and leaves the
    // caller's value untouched.
    size_t size = 0;
    if (clGetDeviceInfo(device, param, 0, nullptr, &size) != CL_SUCCESS)
        return false;
    if (size == sizeof(cl_uint)) {
        cl_uint v = 0;
        if (clGetDeviceInfo(device, param, sizeof(v), &v, nullptr) != CL_SUCCESS)
            return false;
        *value = v;
        return true;
    }
    if (size == sizeof(cl_ulong)) {
        cl_ulong v = 0;
        if (clGetDeviceInfo(device, param, sizeof(v), &v, nullptr) != CL_SUCCESS)
            return false;
        *value = v;
        return true;
    }
    return false;
}

QString deviceInfoString(cl_device_id device, cl_device_info param, const QString& label)
{
    return gpuInfoLine(label, deviceText(device, param));
}

QString deviceInfoUInt(cl_device_id device, cl_device_info param, const QString& label)
{
    quint64 v = 0;
    return deviceUnsigned(device, param, &v) ? gpuInfoLine(label, QString::number(v)) : QString();
}

QString deviceInfoULong(cl_device_id device, cl_device_info param, const QString& label)
{
    // No separate query is needed, as deviceUnsigned finds the width by itself.
    return deviceInfoUInt(device, param, label);
}

QString deviceInfoSizes(cl_device_id device, cl_device_info param, const QString& label)
{
    size_t size = 0;
    if (clGetDeviceInfo(device, param, 0, nullptr, &size) != CL_SUCCESS || size < sizeof(size_t))
        return QString();
    // The number of dimensions follows from the byte size: 24 bytes with an 8-byte size_t are
    // three entries, printed for example as "256 256 256 " with a space after each.
    std::vector<size_t> sizes(size / sizeof(size_t));
    if (clGetDeviceInfo(device, param, sizes.size() * sizeof(size_t), sizes.data(), nullptr) != CL_SUCCESS)
        return QString();
    QString text;
    for (size_t s : sizes)
        text += QString::number(quint64(s)) + QLatin1Char(' ');
    return gpuInfoLine(label, text);
}

QString deviceTypeLine(cl_device_id device)
{
    cl_device_type type = 0;
    if (clGetDeviceInfo(device, CL_DEVICE_TYPE, sizeof(type), &type, nullptr) != CL_SUCCESS)
        return QString();
    return gpuInfoLine(QStringLiteral("DEVICE TYPE"), gpuDeviceTypeText(type));
}

void appendFlagName(QString* text, quint64 value, quint64 flag, const char* name)
{
    if (!(value & flag))
        return;
    if (!text->isEmpty())
        *text += QStringLiteral(" | ");
    *text += QLatin1String(name);
}

// The value of a "LABEL:\tvalue" line when its label is the given one.
bool lineValue(const QString& line, const QString& label, QString* value)
{
    // Trimming drops the closing newline, so "DEVICE TYPE:\tGPU\n" splits into "DEVICE TYPE:" and
    // "GPU". The empty line of a failed query has a single part and matches no label.
    const QStringList parts = line.trimmed().split(QLatin1Char('\t'));
    if (parts.size() < 2 || parts.first() != label + QLatin1Char(':'))
        return false;
    *value = parts.at(1);
    return true;
}

GpuDeviceChoice firstOfType(const GpuDeviceTable& table, quint64 mask)
{
    for (int p = 0; p < table.platforms.size(); ++p) {
        const auto& devices = table.platforms.at(p).devices;
        // Device 100 of platform 0 would get the same number as device 0 of platform 1, so the
        // search ends at 99.
        for (int d = 0; d < devices.size() && d < 100; ++d) {
            if (devices.at(d).type & mask)
                return {p, d};
        }
    }
    return {};
}

} // namespace

GpuDeviceTable GpuDeviceTable::installed()
{
    GpuDeviceTable table;
    for (cl_platform_id id : platformIds()) {
        Platform platform;
        platform.id = id;
        QVector<cl_device_id> ids;
        deviceIds(id, &ids);
        for (cl_device_id d : ids) {
            Device device;
            device.id = d;
            device.name = deviceText(d, CL_DEVICE_NAME).trimmed();
            cl_device_type type = 0;
            // When the query fails the type stays 0, which no mask matches: the device keeps its
            // place in the numbering but cannot be chosen.
            if (clGetDeviceInfo(d, CL_DEVICE_TYPE, sizeof(type), &type, nullptr) == CL_SUCCESS)
                device.type = type;
            platform.devices.append(device);
        }
        // A platform without devices is kept as well, since leaving it out would shift the index
        // of those behind it.
        table.platforms.append(platform);
    }
    return table;
}

quint64 gpuDeviceTypeMask()
{
    quint64 mask = CL_DEVICE_TYPE_GPU;
    // Read from the environment at each call, and only the exact value "1" admits CPUs.
    if (qEnvironmentVariable("DMX_OPENCL_ALLOW_CPU") == QLatin1String("1"))
        mask |= CL_DEVICE_TYPE_CPU;
    return mask;
}

GpuDeviceChoice chooseGpuDevice(const GpuDeviceTable& table, const QString& storedName, int storedIndex,
                                quint64 typeMask)
{
    if (storedName.isEmpty() || storedIndex < 0) {
        // A real GPU goes before a CPU admitted for testing.
        const GpuDeviceChoice gpu = firstOfType(table, typeMask & CL_DEVICE_TYPE_GPU);
        // The second search uses the whole mask, so it can find a CPU only when the mask admits
        // CPUs and no GPU was found.
        return gpu.isValid() ? gpu : firstOfType(table, typeMask);
    }
    // Index 203 stands for platform 2, device 3.
    const int p = storedIndex / 100;
    const int d = storedIndex % 100;
    if (p >= table.platforms.size())
        return {};
    const auto& devices = table.platforms.at(p).devices;
    if (d >= devices.size())
        return {};
    const GpuDeviceTable::Device& device = devices.at(d);
    // The same index can mean another device after drivers were added or removed, so the name has
    // to agree too. No other device is searched for when it does not.
    if (!(device.type & typeMask) || device.name != storedName)
        return {};
    return {p, d};
}

GpuDeviceChoice chooseGpuDevice(const GpuDeviceTable& table)
{
    const QString name = CoConfigStore::stringValue(QStringLiteral("System/GpuSelection.Name"));
    // A missing index becomes -1, which leads to the automatic choice.
    const int index = CoConfigStore::intValue(QStringLiteral("System/GpuSelection.Index"), -1);
    return chooseGpuDevice(table, name, index, gpuDeviceTypeMask());
}

QString gpuInfoLine(const QString& label, const QString& value)
{
    if (value.isEmpty())
        return QString();
    return label + QStringLiteral(":\t") + value + QLatin1Char('\n');
}

QString gpuDeviceTypeText(quint64 type)
{
    // CPU and DEFAULT bits together give "CPU | DEFAULT". With none of the four bits set the text
    // stays empty, and so does the type line built from it.
    QString text;
    appendFlagName(&text, type, CL_DEVICE_TYPE_CPU, "CPU");
    appendFlagName(&text, type, CL_DEVICE_TYPE_GPU, "GPU");
    appendFlagName(&text, type, CL_DEVICE_TYPE_ACCELERATOR, "ACCELERATOR");
    appendFlagName(&text, type, CL_DEVICE_TYPE_DEFAULT, "DEFAULT");
    return text;
}

QStringList gpuDeviceInfo(cl_device_id device)
{
    // Each query fills one place in the list whether it succeeds or not, so a line keeps its
    // position and a reader has to expect empty strings. The labels "DEVICE TYPE" and "DEVICE
    // NAME" are looked up again by gpuDeviceMap and must be changed in both places.
    QStringList lines;
    lines << deviceTypeLine(device)
          << deviceInfoString(device, CL_DEVICE_NAME, QStringLiteral("DEVICE NAME"))
          << deviceInfoString(device, CL_DEVICE_VENDOR, QStringLiteral("DEVICE VENDOR"))
          << deviceInfoString(device, CL_DRIVER_VERSION, QStringLiteral("DRIVER VERSION"))
          << deviceInfoString(device, CL_DEVICE_PROFILE, QStringLiteral("DEVICE PROFILE"))
          << deviceInfoString(device, CL_DEVICE_VERSION, QStringLiteral("DEVICE VERSION"))
          << deviceInfoUInt(device, CL_DEVICE_VENDOR_ID, QStringLiteral("DEVICE VENDOR ID"))
          << deviceInfoUInt(device, CL_DEVICE_MAX_COMPUTE_UNITS, QStringLiteral("MAX COMPUTE UNITS"))
          << deviceInfoUInt(device, CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS, QStringLiteral("MAX WORK ITEM DIMENSIONS"))
          << deviceInfoSizes(device, CL_DEVICE_MAX_WORK_ITEM_SIZES, QStringLiteral("MAX WORK ITEM SIZES"))
          << deviceInfoULong(device, CL_DEVICE_MAX_WORK_GROUP_SIZE, QStringLiteral("MAX WORK GROUP SIZE"))
          << deviceInfoUInt(device, CL_DEVICE_MAX_CLOCK_FREQUENCY, QStringLiteral("MAX CLOCK FREQUENCY"))
          << deviceInfoUInt(device, CL_DEVICE_ADDRESS_BITS, QStringLiteral("ADDRESS BITS"))
          << deviceInfoULong(device, CL_DEVICE_MAX_MEM_ALLOC_SIZE, QStringLiteral("MAX MEM ALLOC SIZE"));
    cl_bool images = CL_FALSE;
    lines << (clGetDeviceInfo(device, CL_DEVICE_IMAGE_SUPPORT, sizeof(images), &images, nullptr) == CL_SUCCESS
                  ? gpuInfoLine(QStringLiteral("IMAGE SUPPORT"), images ? QStringLiteral("1") : QStringLiteral("0"))
                  : QString());
    lines << deviceInfoUInt(device, CL_DEVICE_MAX_READ_IMAGE_ARGS, QStringLiteral("MAX READ IMAGE ARGS"))
          << deviceInfoUInt(device, CL_DEVICE_MAX_WRITE_IMAGE_ARGS, QStringLiteral("MAX WRITE IMAGE ARGS"))
          << deviceInfoULong(device, CL_DEVICE_IMAGE2D_MAX_WIDTH, QStringLiteral("IMAGE2D MAX WIDTH"))
          << deviceInfoULong(device, CL_DEVICE_IMAGE2D_MAX_HEIGHT, QStringLiteral("IMAGE2D MAX HEIGHT"))
          << deviceInfoULong(device, CL_DEVICE_IMAGE3D_MAX_WIDTH, QStringLiteral("IMAGE3D MAX WIDTH"))
          << deviceInfoULong(device, CL_DEVICE_IMAGE3D_MAX_HEIGHT, QStringLiteral("IMAGE3D MAX HEIGHT"))
          << deviceInfoULong(device, CL_DEVICE_IMAGE3D_MAX_DEPTH, QStringLiteral("IMAGE3D MAX DEPTH"))
          << deviceInfoUInt(device, CL_DEVICE_MAX_SAMPLERS, QStringLiteral("MAX SAMPLERS"))
          << deviceInfoULong(device, CL_DEVICE_MAX_PARAMETER_SIZE, QStringLiteral("MAX PARAMETER SIZE"))
          << deviceInfoULong(device, CL_DEVICE_GLOBAL_MEM_SIZE, QStringLiteral("GLOBAL MEM SIZE"))
          << deviceInfoULong(device, CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE, QStringLiteral("MAX CONSTANT BUFFER SIZE"))
          << deviceInfoUInt(device, CL_DEVICE_MAX_CONSTANT_ARGS, QStringLiteral("MAX CONSTANT ARGS"));
    cl_device_local_mem_type localType = 0;
    QString localText;
    // A type that is neither CL_LOCAL nor CL_GLOBAL, such as CL_NONE for a device without local
    // memory, leaves the text and so the line empty.
    if (clGetDeviceInfo(device, CL_DEVICE_LOCAL_MEM_TYPE, sizeof(localType), &localType, nullptr) == CL_SUCCESS)
        localText = localType == CL_LOCAL ? QStringLiteral("CL_LOCAL")
                                          : (localType == CL_GLOBAL ? QStringLiteral("CL_GLOBAL") : QString());
    lines << gpuInfoLine(QStringLiteral("LOCAL MEM TYPE"), localText)
          << deviceInfoULong(device, CL_DEVICE_LOCAL_MEM_SIZE, QStringLiteral("LOCAL MEM SIZE"))
          << deviceInfoString(device, CL_DEVICE_OPENCL_C_VERSION, QStringLiteral("OPENCL C VERSION"));
    if (isTestingMode())
        lines << deviceInfoString(device, CL_DEVICE_EXTENSIONS, QStringLiteral("EXTENSIONS"));
    return lines;
}

QVariantMap gpuDeviceMap(const QStringList& info, uint devno)
{
    QVariantMap map;
    map.insert(QStringLiteral("info"), info);
    map.insert(QStringLiteral("devno"), devno);
    for (const QString& line : info) {
        QString value;
        if (lineValue(line, QStringLiteral("DEVICE TYPE"), &value)) {
            // Only the exact text "GPU" sets the key; a joined text such as "CPU | GPU" does not.
            // The key is absent, not false, for other devices.
            if (value.trimmed() == QLatin1String("GPU"))
                map.insert(QStringLiteral("isgpu"), true);
        } else if (lineValue(line, QStringLiteral("DEVICE NAME"), &value)) {
            map.insert(QStringLiteral("devname"), value);
        }
    }
    return map;
}

QVariantMap enumerateGpuDevices()
{
    QVariantMap list;
    const QVector<cl_platform_id> platforms = platformIds();
    if (platforms.isEmpty())
        return list;
    // Counts all platforms found, including those skipped further down, so it can exceed the
    // length of "platform".
    list.insert(QStringLiteral("num"), uint(platforms.size()));
    QVariantList platformMaps;
    int position = 0;
    int firstGpu = -1;
    for (int p = 0; p < platforms.size(); ++p) {
        QVariantMap platform;
        platform.insert(QStringLiteral("profile"), platformText(platforms[p], CL_PLATFORM_PROFILE));
        platform.insert(QStringLiteral("version"), platformText(platforms[p], CL_PLATFORM_VERSION));
        platform.insert(QStringLiteral("vendor"), platformText(platforms[p], CL_PLATFORM_VENDOR));
        QVector<cl_device_id> ids;
        bool countFailed = false;
        const bool ok = deviceIds(platforms[p], &ids, &countFailed);
        if (countFailed)
            continue; // left out of the list, though its index still numbers the others
        // Ends the whole listing: the caller then gets "num" without "platform" and "usedevnum".
        if (!ok)
            return list;
        QVariantList devices;
        for (int d = 0; d < ids.size() && d < 100; ++d) {
            // The number is built the way chooseGpuDevice takes a stored index apart.
            QVariantMap device = gpuDeviceMap(gpuDeviceInfo(ids[d]), uint(p * 100 + d));
            // With CPU devices admitted (DMX_OPENCL_ALLOW_CPU=1) they stand in for GPUs in the dialogs too.
            cl_device_type type = 0;
            if ((gpuDeviceTypeMask() & CL_DEVICE_TYPE_CPU) &&
                clGetDeviceInfo(ids[d], CL_DEVICE_TYPE, sizeof(type), &type, nullptr) == CL_SUCCESS &&
                (type & CL_DEVICE_TYPE_CPU))
                device.insert(QStringLiteral("isgpu"), true);
            if (firstGpu < 0 && device.value(QStringLiteral("isgpu")).toBool())
                firstGpu = position;
            // Counts the listed devices across platforms, unlike devno. With one CPU on platform 0
            // and a GPU as the first device of platform 1, the GPU has devno 100 and position 1.
            ++position;
            devices.append(device);
        }
        platform.insert(QStringLiteral("device"), devices);
        platformMaps.append(platform);
    }
    // Without any GPU the first position is reported, so 0 does not prove that a GPU exists.
    list.insert(QStringLiteral("usedevnum"), qMax(0, firstGpu));
    list.insert(QStringLiteral("platform"), platformMaps);
    return list;
}

bool isGpuAvailable()
{
    const quint64 mask = gpuDeviceTypeMask();
    for (cl_platform_id platform : platformIds()) {
        const cl_context_properties properties[] = {CL_CONTEXT_PLATFORM, cl_context_properties(platform), 0};
        cl_int err = CL_SUCCESS;
        // Creating a context shows that the driver really works for these types, which a mere
        // listing does not. The stored choice plays no part here, and the context is released at
        // once.
        cl_context context = clCreateContextFromType(properties, mask, nullptr, nullptr, &err);
        if (context) {
            clReleaseContext(context);
            if (err == CL_SUCCESS)
                return true;
        }
    }
    return false;
}
