/*
 * Enters five image kernels under fixed names and then the sensor kernels, all inside one
 * call_once, so concurrent callers wait until the first has finished and later calls do nothing.
 */
#include "raw/kernels/RawKernelRegistry.h"

#include "imageworker/ImageKernels.h"
#include "raw/kernels/ConversionKernels.h"
#include "raw/kernels/RawKernelTable.h"
#include "raw/kernels/RgbProcKernels.h"

#include <mutex>

namespace RAW {

void registerImageKernels()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ThreadUtil::registerImageKernel(QStringLiteral("Image8toQImage"), kernelImage8toQImage);
        ThreadUtil::registerImageKernel(QStringLiteral("Lab2Rgb"), kernelLab2Rgb);
        ThreadUtil::registerImageKernel(QStringLiteral("GetHistogram"), kernelGetHistogram);
        ThreadUtil::registerImageKernel(QStringLiteral("ColorspaceConvolveMatrix"), kernelColorspaceConvolveMatrix);
        ThreadUtil::registerImageKernel(QStringLiteral("RgbProc"), kernelRgbProc);
        // The sensor table has a once_flag of its own, since RawKernels::run may have entered it
        // already.
        RawKernels::registerSensorKernels();
    });
}

} // namespace RAW
