#pragma once

#include "common/widgets/CoDialog.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

// Every OpenCL platform's devices with their properties, the device in use marked.
class GpuinfoDialog : public CoDialog {
    Q_OBJECT
public:
    explicit GpuinfoDialog(QWidget* parent = nullptr);

    // The HTML table of a device description; a device is marked only while the GPU switch is on
    // and it matches the stored name and index.
    static QString reportHtml(const QVariantMap& devices, bool gpuOn, const QString& storedName, int storedIndex);
};
