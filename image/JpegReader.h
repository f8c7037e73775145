#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdio>

extern "C" {
#include <jpeglib.h>
}

class QBuffer;
class QIODevice;
struct GifFileType;

namespace IMG {

// What a JPEG read found besides the picture.
struct JpegReadInfo {
    bool truncated = false; // the data ended before the last row; the missing rows are filler
    bool damaged = false;   // libjpeg warned of corrupt entropy data: some rows are filler or wrong
    bool tooLarge = false;  // refused: the picture would exceed the decode limits
    // Refused before or during the decode for its cost, its data or the request's cancel; the
    // reason is DecodeControl::stopReason(), and no picture is kept.
    bool stopped = false;
    QString errorText;      // libjpeg's message when the read failed
    QString warningText;    // libjpeg's first corrupt-data warning
};

// libjpeg source reading from a QIODevice.
struct JpegDeviceSource {
    jpeg_source_mgr pub;
    QIODevice* device = nullptr;
    JOCTET buffer[4096];
    QBuffer* memory = nullptr;
    bool insertedEoi = false;
    bool truncated = false;
};

// libjpeg destination writing to a QIODevice through a 4096-byte buffer owned by the caller.
struct JpegDeviceDestination {
    jpeg_destination_mgr pub;
    QIODevice* device = nullptr;
    JOCTET* buffer = nullptr;
};

void jpegDeviceSource(j_decompress_ptr cinfo, JpegDeviceSource* source, QIODevice* device);
void jpegDeviceDestination(j_compress_ptr cinfo, JpegDeviceDestination* destination,
                           QIODevice* device, JOCTET* buffer4096);

// False on a fatal decoder error; a picture the decoder had already allocated then stays in
// *picture (rows it never reached are grey). A random-access device is walked first and refused
// as jpegRefusal says; during the decode a progress monitor counts the work done (as the walk
// does: JpegScanWork a scan, jpegBlockWork a block, JpegRestartWork a restart interval, whatever
// the data) and stops past the work ceiling or on the request's cancel (DecodeControl). Either
// refusal records its reason with DecodeControl::stop and sets info->stopped.
bool readJpeg(QIODevice* device, const QSize& box, uint maxPixels, QSize* fullSize, QImage* picture,
              int options, JpegReadInfo* info = nullptr);

// The denominator (1, 2, 4 or 8) of the decoder's own scaling for a picture of full size that is
// wanted in box, or within maxPixels when box is empty (0: no limit).
unsigned int jpegScaleDenominator(const QSize& full, const QSize& box, uint maxPixels);

void* cmykTransform(const uchar* profile, uint length);
void convertCmykImage(QImage* picture, void* transform);
bool readIccProfile(j_decompress_ptr cinfo, JOCTET** data, unsigned int* length);
void cmykToRgb(int c, int m, int y, int k, int* r, int* g, int* b);
void rgbToCmykBytes(int r, int g, int b, int* c, int* m, int* y, int* k);
bool convertToProfile(QImage& picture, const QByteArray& profile);

// The generic CMYK profile file ("Generic CMYK Profile.icc" in the ICC profile folder).
QString genericCmykProfilePath();

int gifReadDevice(GifFileType* gif, unsigned char* data, int length);
int gifWriteDevice(GifFileType* gif, const unsigned char* data, int length);

} // namespace IMG
