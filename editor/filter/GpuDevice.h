#pragma once

#include <CL/cl.h>

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

// Which OpenCL device the GPU road uses, and the device list of the preferences' GPU dialogs.

// The installed platforms and devices as the choice sees them. Tests build their own tables.
struct GpuDeviceTable {
    struct Device {
        QString name; // CL_DEVICE_NAME, trimmed
        quint64 type = 0;
        cl_device_id id = nullptr;
    };
    struct Platform {
        cl_platform_id id = nullptr;
        QVector<Device> devices; // every device (CL_DEVICE_TYPE_ALL), in clGetDeviceIDs order
    };
    QVector<Platform> platforms;

    static GpuDeviceTable installed();
};

struct GpuDeviceChoice {
    int platform = -1;
    int device = -1;
    bool isValid() const { return platform >= 0 && device >= 0; }
};

// The device types a runner may use: GPUs, and CPUs too while DMX_OPENCL_ALLOW_CPU=1.
quint64 gpuDeviceTypeMask();

// The stored choice ("System/GpuSelection.Name", ".Index" = platform * 100 + device) or, without a
// name or with a negative index, the first device of the mask's types (a GPU before a CPU). A
// stored choice that is out of range, names another device (case-sensitively) or whose device
// has none of the mask's types gives no device: the request then runs on the CPU.
GpuDeviceChoice chooseGpuDevice(const GpuDeviceTable& table, const QString& storedName, int storedIndex,
                                quint64 typeMask);
GpuDeviceChoice chooseGpuDevice(const GpuDeviceTable& table);

// The information lines of one device, "LABEL:\tvalue\n" each (an empty string where the query fails).
QStringList gpuDeviceInfo(cl_device_id device);
// One information line; empty when the value is.
QString gpuInfoLine(const QString& label, const QString& value);
// Names of the set type bits: "CPU", "GPU", "ACCELERATOR", "DEFAULT", joined by " | ".
QString gpuDeviceTypeText(quint64 type);
// The device map of the list: "info", "devno" and, from the lines, "isgpu" and "devname".
QVariantMap gpuDeviceMap(const QStringList& info, uint devno);

// {"num", "platform": [{"profile", "version", "vendor", "device": [...]}], "usedevnum"}.
QVariantMap enumerateGpuDevices();
// True when a context of the admitted device types can be created on some platform.
bool isGpuAvailable();
