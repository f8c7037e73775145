#pragma once

#include <QImage>

class RawImage;

namespace RAW {

// The built-in engine's development: LibRaw only unpacks the sensor data; the project's raw
// kernels scale it (black level, camera white balance), demosaic it ("FastDemosaic"), take it
// through the camera matrix to the working space, through a neutral "RgbProc" to Lab and
// through "Lab2Rgb" to sRGB, 8 bits. Works on an identified decoder whose data is not yet
// loaded. The kernels serve two-column colour-filter patterns of three colours and monochrome
// sensors. Null when the sensor layout is not one they serve (served is then false), or
// when the data is damaged or the sizes, margins or pattern the header gives disagree with it.
// reduce >= 2 takes the quick road: a picture of about 1 / reduce the size each way from every
// reduce-th photosite ("LoadRawBayer"), for thumbnails.
QImage developWithKernels(RawImage& raw, bool* served = nullptr, int reduce = 1);

} // namespace RAW
