#include "image/JpegReader.h"

#include "image/DecodeControl.h"
#include "image/DecodeLimits.h"
#include "image/Image.h"
#include "image/PixelDataBound.h"
#include "image/TargetSize.h"
#include "common/shell/Resources.h"
#include "common/fs/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QtMath>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <gif_lib.h>
#include <lcms2.h>

extern "C" {
#include <jerror.h>
}

namespace IMG {

namespace {

const char* const kIccSignature = "ICC_PROFILE"; // followed by a zero byte: 12 bytes
const int kIccHeaderLength = 14;

struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool damaged;
    char warning[JMSG_LENGTH_MAX];
};

void jpegOutputMessage(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    // A decode stopped for its cost or a cancel is no library error.
    if (!DecodeControl::stopReason())
        qWarning("libjpeg: %s", err->message);
}

// The warnings that mean pixels were lost or guessed; the others (an unknown JFIF version,
// stray bytes between segments, a bad ICC marker) leave the picture whole.
bool losesPixels(int code)
{
    switch (code) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
        return true;
    default:
        return false;
    }
}

// Warnings are kept for the caller instead of printed: a damaged file is the reader's answer,
// not a log line.
void jpegEmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    ++err->pub.num_warnings;
    if (err->damaged || !losesPixels(err->pub.msg_code))
        return;
    err->damaged = true;
    (*cinfo->err->format_message)(cinfo, err->warning);
}

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->output_message)(cinfo);
    jpeg_destroy(cinfo);
    longjmp(err->jump, 1);
}

// --- source ---------------------------------------------------------------------------------

void sourceInit(j_decompress_ptr) {}

boolean sourceFill(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<JpegDeviceSource*>(cinfo->src);
    qint64 got = 0;
    // A file or buffer that came to its end stays there: a damaged file can make the library
    // skip past it thousands of times, each time two bytes of the inserted marker, and asking
    // the file again each time cost a system call.
    if (src->insertedEoi && !src->device->isSequential()) {
        got = 0;
    } else if (src->memory) {
        const QByteArray& data = src->memory->data();
        const qint64 pos = src->memory->pos();
        got = qMax<qint64>(0, data.size() - pos);
        if (got > 0) {
            src->pub.next_input_byte = reinterpret_cast<const JOCTET*>(data.constData() + pos);
            src->pub.bytes_in_buffer = size_t(got);
            src->memory->seek(data.size());
        }
    } else {
        got = src->device->read(reinterpret_cast<char*>(src->buffer), sizeof(src->buffer));
        if (got > 0) {
            src->pub.next_input_byte = src->buffer;
            src->pub.bytes_in_buffer = size_t(got);
        }
    }
    if (got <= 0) {
        // End of data: a fake end-of-image marker lets the library finish cleanly.
        src->buffer[0] = JOCTET(0xFF);
        src->buffer[1] = JOCTET(JPEG_EOI);
        src->pub.next_input_byte = src->buffer;
        src->pub.bytes_in_buffer = 2;
        src->insertedEoi = true;
        if (cinfo->output_height == 0 || cinfo->output_scanline < cinfo->output_height)
            src->truncated = true;
    }
    return TRUE;
}

void sourceSkip(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    auto* src = reinterpret_cast<JpegDeviceSource*>(cinfo->src);
    while (count > long(src->pub.bytes_in_buffer)) {
        count -= long(src->pub.bytes_in_buffer);
        sourceFill(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= size_t(count);
}

void sourceTerm(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<JpegDeviceSource*>(cinfo->src);
    if (!src->device->isSequential() && !src->insertedEoi)
        src->device->seek(src->device->pos() - qint64(src->pub.bytes_in_buffer));
}

// --- destination ----------------------------------------------------------------------------

void destinationInit(j_compress_ptr) {}

boolean destinationEmpty(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<JpegDeviceDestination*>(cinfo->dest);
    if (dest->device->write(reinterpret_cast<const char*>(dest->buffer), 4096) == -1)
        (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = 4096;
    return TRUE;
}

void destinationTerm(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<JpegDeviceDestination*>(cinfo->dest);
    const qint64 used = 4096 - qint64(dest->pub.free_in_buffer);
    if (used > 0 && dest->device->write(reinterpret_cast<const char*>(dest->buffer), used) == -1)
        (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
}

// --- profiles -------------------------------------------------------------------------------

QByteArray readGenericProfile()
{
    const QString path = genericCmykProfilePath();
    if (path.isEmpty())
        return QByteArray();
    return RegularFile::read(path, qint64(64) << 20, false);
}

cmsHPROFILE openGenericCmykProfile()
{
    const QByteArray data = readGenericProfile();
    if (data.isEmpty())
        return nullptr;
    cmsHPROFILE profile = cmsOpenProfileFromMem(data.constData(), cmsUInt32Number(data.size()));
    if (profile && cmsGetColorSpace(profile) != cmsSigCmykData) {
        cmsCloseProfile(profile);
        profile = nullptr;
    }
    return profile;
}

struct SingleColourTransforms {
    cmsHTRANSFORM cmykToRgb = nullptr;
    cmsHTRANSFORM rgbToCmyk = nullptr;
};

const SingleColourTransforms& singleColourTransforms()
{
    static SingleColourTransforms transforms;
    static std::once_flag once;
    std::call_once(once, [] {
        cmsHPROFILE cmyk = openGenericCmykProfile();
        if (!cmyk)
            return;
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        transforms.cmykToRgb = cmsCreateTransform(cmyk, TYPE_CMYK_8, srgb, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
        transforms.rgbToCmyk = cmsCreateTransform(srgb, TYPE_BGRA_8, cmyk, TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
        cmsCloseProfile(srgb);
        cmsCloseProfile(cmyk);
    });
    return transforms;
}

// The decoder's own count of its work, kept by its progress monitor: each scan it has begun, and
// the rows of each scan it has consumed, each at the work of its blocks and its restart
// intervals, whatever the data held there (jpegRowWork, as the walk before the decode counts it).
// A file the walk could not see (a sequential device) stops here past the same allowance: the
// dearest scan script real encoders write for the frame's size and layout, and JpegSlackWork more.
struct JpegProgress {
    jpeg_progress_mgr pub;
    quint64 work;
    quint64 rowWork; // of the scan last seen
    quint64 stated;  // jpegStatedWork of the frame, once a scan has begun
    int scan;
    JDIMENSION row;
};

JpegFrameShape frameShape(j_decompress_ptr cinfo)
{
    JpegFrameShape s;
    s.width = cinfo->image_width;
    s.height = cinfo->image_height;
    s.components = qBound(0, cinfo->num_components, 4);
    for (int c = 0; c < s.components; ++c) {
        s.h[c] = cinfo->comp_info[c].h_samp_factor;
        s.v[c] = cinfo->comp_info[c].v_samp_factor;
    }
    s.progressive = cinfo->progressive_mode != 0;
    s.arithmetic = cinfo->arith_code != 0;
    return s;
}

[[noreturn]] void stopDecode(j_decompress_ptr cinfo, const char* key)
{
    DecodeControl::stop(key);
    ERREXIT(cinfo, JERR_NOTIMPL);
    std::abort(); // error_exit never returns
}

void progressMonitor(j_common_ptr common)
{
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto* p = reinterpret_cast<JpegProgress*>(cinfo->progress);
    if (DecodeControl::cancelled())
        stopDecode(cinfo, "image/cancelled");
    if (cinfo->input_scan_number < 1 || cinfo->comps_in_scan < 1)
        return;
    // A row of a scan of one component holds a block an MCU in each of its block rows.
    quint64 blocks = 0, mcus = 0;
    if (cinfo->comps_in_scan > 1) {
        mcus = quint64(cinfo->MCUs_per_row);
        blocks = mcus * quint64(cinfo->blocks_in_MCU);
    } else {
        const quint64 width = cinfo->cur_comp_info[0]->width_in_blocks;
        blocks = width * quint64(cinfo->cur_comp_info[0]->v_samp_factor);
        mcus = blocks;
    }
    const quint64 rowWork = jpegRowWork(blocks, mcus, cinfo->Ss, cinfo->Se, cinfo->progressive_mode != 0,
                                        cinfo->restart_interval);
    if (p->scan == 0)
        p->stated = jpegStatedWork(frameShape(cinfo));
    if (cinfo->input_scan_number != p->scan) {
        // The rows of the scan before that were consumed since the last call.
        if (p->scan > 0 && p->row < cinfo->total_iMCU_rows)
            p->work += quint64(cinfo->total_iMCU_rows - p->row) * p->rowWork;
        p->scan = cinfo->input_scan_number;
        p->row = 0;
        p->work += JpegScanWork;
    }
    if (cinfo->input_iMCU_row > p->row) {
        p->work += quint64(cinfo->input_iMCU_row - p->row) * rowWork;
        p->row = cinfo->input_iMCU_row;
    }
    p->rowWork = rowWork;
    if (p->work > p->stated + JpegSlackWork) {
        DecodeControl::noteWork(p->work, p->stated);
        stopDecode(cinfo, "image/toocostly");
    }
}

// The part of a read that libjpeg may leave by longjmp: nothing here owns C++ resources.
struct ReadState {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    JpegDeviceSource source;
    JpegProgress progress;
    cmsHTRANSFORM transform = nullptr;
    bool cmyk = false;
    bool tooLarge = false;
    // The picture was made by the decoder, and how many of its rows hold decoded data.
    bool allocated = false;
    int rowsRead = 0;
};

// The size the caller wants: the box, the pixel budget, or none (invalid) for the full size.
QSize wantedSize(const QSize& full, const QSize& box, uint maxPixels)
{
    if (!box.isEmpty())
        return fitInBox(full, box);
    if (maxPixels != 0 && quint64(qMax(0, full.width())) * quint64(qMax(0, full.height())) > maxPixels)
        return fitInPixels(full, maxPixels);
    return QSize();
}

bool decode(ReadState* st, QIODevice* device, const QSize& box, uint maxPixels, QSize* fullSize,
            QImage* picture, int options)
{
    jpeg_decompress_struct* cinfo = &st->cinfo;
    // Multi-scan files keep coefficients of the whole picture; a forged header must not make
    // that take more than a real picture of its size would (there is no backing store, so going
    // over is a clean error). Until the frame is read, the working memory alone.
    cinfo->mem->max_memory_to_use = long(MaxDecoderWorkMemory);
    // The segments are walked by their lengths before libjpeg reads them: it keeps each saved
    // marker at the end of a list it walks from the start, and a header over (almost) no data
    // or scans past the work bound would still have the whole picture allocated. A sequential
    // device cannot be walked ahead; the decode limit below still holds for it.
    if (!device->isSequential()) {
        const QSize stated = jpegFrameSize(device);
        if (stated.isValid()) {
            const unsigned d = jpegScaleDenominator(stated, box, maxPixels);
            if (exceedsDecodeLimit((stated.width() + d - 1) / d, (stated.height() + d - 1) / d)) {
                if (fullSize)
                    *fullSize = stated;
                st->tooLarge = true;
                ERREXIT1(cinfo, JERR_IMAGE_TOO_BIG, int(std::sqrt(double(MaxDecodePixels))));
            }
        }
        const char* refusal = jpegRefusal(device);
        // A refusal tells the size the file states, for the words that say why.
        if (refusal && fullSize && stated.isValid())
            *fullSize = stated;
        if (refusal && std::strcmp(refusal, "image/decodefailed") != 0)
            stopDecode(cinfo, refusal);
        if (!stated.isValid() || refusal)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
    }
    st->progress.pub.progress_monitor = progressMonitor;
    cinfo->progress = &st->progress.pub;
    // Step 3-4: header with the APP2 markers that may carry a profile.
    jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
    // A real picture of the frame's size and layout keeps its coefficients whole when coded in
    // several scans; libjpeg takes them as the decode starts.
    cinfo->mem->max_memory_to_use = long(MaxDecoderWorkMemory + jpegCoefficientBytes(frameShape(cinfo)));
    jpeg_calc_output_dimensions(cinfo);
    const QSize full(int(cinfo->output_width), int(cinfo->output_height));
    if (fullSize)
        *fullSize = full;

    // Steps 5-6: the size the caller wants, reached by the decoder's own scaling.
    const QSize target = wantedSize(full, box, maxPixels);
    cinfo->scale_num = 1;
    cinfo->scale_denom = jpegScaleDenominator(QSize(int(cinfo->image_width), int(cinfo->image_height)), box,
                                              maxPixels);
    cinfo->dct_method = JDCT_ISLOW;
    jpeg_calc_output_dimensions(cinfo);

    // Step 8: pixel layout by the number of components.
    QImage::Format format = QImage::Format_Invalid;
    switch (cinfo->out_color_components) {
    case 1:
        format = QImage::Format_Indexed8;
        break;
    case 3:
        cinfo->out_color_space = JCS_EXT_BGRA;
        format = QImage::Format_RGB32;
        break;
    case 4:
        st->cmyk = true;
        format = QImage::Format_RGB32;
        break;
    default:
        ERREXIT(cinfo, JERR_BAD_J_COLORSPACE);
    }
    jpeg_calc_output_dimensions(cinfo);

    if (exceedsDecodeLimit(cinfo->output_width, cinfo->output_height)) {
        st->tooLarge = true;
        ERREXIT1(cinfo, JERR_IMAGE_TOO_BIG, int(std::sqrt(double(MaxDecodePixels))));
    }

    // Step 9: reuse the caller's picture when it fits.
    const QSize outSize(int(cinfo->output_width), int(cinfo->output_height));
    if (picture->size() != outSize || picture->format() != format) {
        *picture = QImage(outSize, format);
        if (format == QImage::Format_Indexed8 && !picture->isNull()) {
            QVector<QRgb> grey(256);
            for (int i = 0; i < 256; ++i)
                grey[i] = qRgb(i, i, i);
            picture->setColorTable(grey);
        }
    }
    if (picture->isNull())
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    st->allocated = true;

    // Steps 10-11: start, then pick the colour transform.
    jpeg_start_decompress(cinfo);
    JOCTET* icc = nullptr;
    unsigned int iccLength = 0;
    readIccProfile(cinfo, &icc, &iccLength);
    if (st->cmyk) {
        st->transform = cmykTransform(icc, iccLength);
    } else if (format == QImage::Format_RGB32 && icc && !(options & Image::IgnoreColorProfile)) {
        cmsHPROFILE embedded = cmsOpenProfileFromMem(icc, iccLength);
        if (embedded) {
            if (cmsGetColorSpace(embedded) == cmsSigRgbData) {
                cmsHPROFILE srgb = cmsCreate_sRGBProfile();
                st->transform = cmsCreateTransform(embedded, TYPE_BGRA_8, srgb, TYPE_BGRA_8,
                                                   INTENT_PERCEPTUAL, 0);
                cmsCloseProfile(srgb);
            }
            cmsCloseProfile(embedded);
        }
    }
    free(icc);

    // Step 12: scanlines straight into the picture's rows.
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = picture->scanLine(int(cinfo->output_scanline));
        jpeg_read_scanlines(cinfo, &row, 1);
        st->rowsRead = int(cinfo->output_scanline);
    }

    // Step 13: colours to sRGB.
    if (st->cmyk) {
        convertCmykImage(picture, st->transform);
    } else if (st->transform) {
        cmsDoTransformLineStride(st->transform, picture->constBits(), picture->bits(),
                                 cmsUInt32Number(picture->width()), cmsUInt32Number(picture->height()),
                                 cmsUInt32Number(picture->bytesPerLine()),
                                 cmsUInt32Number(picture->bytesPerLine()), 0, 0);
    }

    // Step 14.
    jpeg_finish_decompress(cinfo);
    const UINT8 unit = cinfo->density_unit;
    const UINT16 xDensity = cinfo->X_density;
    const UINT16 yDensity = cinfo->Y_density;
    jpeg_destroy_decompress(cinfo);
    if (st->transform) {
        cmsDeleteTransform(st->transform);
        st->transform = nullptr;
    }

    // Step 15: JFIF density.
    if (unit == 1) {
        picture->setDotsPerMeterX(int(xDensity * 100 / 2.54));
        picture->setDotsPerMeterY(int(yDensity * 100 / 2.54));
    } else if (unit == 2) {
        picture->setDotsPerMeterX(xDensity * 100);
        picture->setDotsPerMeterY(yDensity * 100);
    }

    // Step 16: the remaining difference.
    if (target.isValid() && target != picture->size())
        *picture = picture->scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return !picture->isNull();
}

} // namespace

QString genericCmykProfilePath()
{
    const QString folder = iccProfileFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/Generic CMYK Profile.icc");
}

void jpegDeviceSource(j_decompress_ptr cinfo, JpegDeviceSource* source, QIODevice* device)
{
    source->pub.init_source = sourceInit;
    source->pub.fill_input_buffer = sourceFill;
    source->pub.skip_input_data = sourceSkip;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = sourceTerm;
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = 0;
    source->device = device;
    source->memory = qobject_cast<QBuffer*>(device);
    source->insertedEoi = false;
    source->truncated = false;
    cinfo->src = &source->pub;
}

void jpegDeviceDestination(j_compress_ptr cinfo, JpegDeviceDestination* destination,
                           QIODevice* device, JOCTET* buffer4096)
{
    destination->pub.init_destination = destinationInit;
    destination->pub.empty_output_buffer = destinationEmpty;
    destination->pub.term_destination = destinationTerm;
    destination->pub.next_output_byte = buffer4096;
    destination->pub.free_in_buffer = 4096;
    destination->device = device;
    destination->buffer = buffer4096;
    cinfo->dest = &destination->pub;
}

unsigned int jpegScaleDenominator(const QSize& full, const QSize& box, uint maxPixels)
{
    const QSize target = wantedSize(full, box, maxPixels);
    if (target.isEmpty())
        return 1;
    const unsigned int m = qMin(unsigned(full.height()) / unsigned(target.height()),
                                unsigned(full.width()) / unsigned(target.width()));
    return m < 2 ? 1 : m < 4 ? 2 : m < 8 ? 4 : 8;
}

bool readJpeg(QIODevice* device, const QSize& box, uint maxPixels, QSize* fullSize, QImage* picture,
              int options, JpegReadInfo* info)
{
    if (info)
        *info = JpegReadInfo();
    if (!device || !picture)
        return false;
    // Heap-held so that nothing the jump may skip needs a destructor.
    auto* st = static_cast<ReadState*>(calloc(1, sizeof(ReadState)));
    if (!st)
        return false;
    st->cinfo.err = jpeg_std_error(&st->err.pub);
    st->err.pub.error_exit = jpegErrorExit;
    st->err.pub.output_message = jpegOutputMessage;
    st->err.pub.emit_message = jpegEmitMessage;
    DecodeControl::clearStop();
    bool ok = false;
    if (setjmp(st->err.jump) == 0) {
        jpeg_create_decompress(&st->cinfo);
        jpegDeviceSource(&st->cinfo, &st->source, device);
        ok = decode(st, device, box, maxPixels, fullSize, picture, options);
    } else {
        // error_exit has destroyed the decompressor already.
        if (st->transform)
            cmsDeleteTransform(st->transform);
        st->transform = nullptr;
        // The picture stays for the caller, unless the decode was stopped for its cost or a
        // cancel; rows never decoded would hold whatever the memory held, so they get the grey a
        // cut-off stream gets.
        if (DecodeControl::stopReason()) {
            *picture = QImage();
        } else if (st->allocated && !picture->isNull()) {
            for (int y = qMax(0, st->rowsRead); y < picture->height(); ++y)
                memset(picture->scanLine(y), 128, size_t(picture->bytesPerLine()));
        }
        if (info) {
            if (st->tooLarge)
                info->errorText = QStringLiteral("picture too large to decode");
            else if (DecodeControl::stopReason())
                info->errorText = QString::fromLatin1(DecodeControl::stopReason());
            else
                info->errorText = QString::fromLocal8Bit(st->err.message);
        }
        ok = false;
    }
    if (info) {
        info->truncated = st->source.truncated;
        info->damaged = st->err.damaged || st->source.truncated;
        if (st->err.damaged)
            info->warningText = QString::fromLocal8Bit(st->err.warning);
        info->tooLarge = st->tooLarge;
        info->stopped = !ok && DecodeControl::stopReason();
    }
    free(st);
    return ok;
}

void* cmykTransform(const uchar* data, uint length)
{
    cmsHPROFILE cmyk = nullptr;
    if (data && length > 0) {
        cmyk = cmsOpenProfileFromMem(data, length);
        if (cmyk && cmsGetColorSpace(cmyk) != cmsSigCmykData) {
            cmsCloseProfile(cmyk);
            cmyk = nullptr;
        }
    }
    if (!cmyk)
        cmyk = openGenericCmykProfile();
    if (!cmyk)
        return nullptr;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(cmyk, TYPE_CMYK_8_REV, srgb, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    cmsCloseProfile(srgb);
    cmsCloseProfile(cmyk);
    return t;
}

void convertCmykImage(QImage* picture, void* transform)
{
    if (!picture || picture->isNull())
        return;
    const int w = picture->width();
    for (int y = 0; y < picture->height(); ++y) {
        uchar* row = picture->scanLine(y);
        if (transform) {
            cmsDoTransform(transform, row, row, cmsUInt32Number(w));
            for (int x = 0; x < w; ++x)
                row[x * 4 + 3] = 255;
        } else {
            QRgb* out = reinterpret_cast<QRgb*>(row);
            for (int x = 0; x < w; ++x) {
                const int c = row[x * 4], m = row[x * 4 + 1], yy = row[x * 4 + 2], k = row[x * 4 + 3];
                out[x] = qRgb(c * k / 255, m * k / 255, yy * k / 255);
            }
        }
    }
}

bool readIccProfile(j_decompress_ptr cinfo, JOCTET** data, unsigned int* length)
{
    *data = nullptr;
    *length = 0;
    jpeg_saved_marker_ptr byNumber[256] = {};
    int count = 0;
    bool any = false;
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 2 || m->data_length < unsigned(kIccHeaderLength)
            || memcmp(m->data, kIccSignature, 12) != 0)
            continue;
        const int seq = m->data[12];
        const int total = m->data[13];
        if (!any) {
            count = total;
            any = true;
        } else if (total != count) {
            return false;
        }
        if (seq == 0 || seq > count || byNumber[seq])
            return false;
        byNumber[seq] = m;
    }
    if (!any)
        return false;
    size_t totalLength = 0;
    for (int i = 1; i <= count; ++i) {
        if (!byNumber[i])
            return false;
        totalLength += byNumber[i]->data_length - kIccHeaderLength;
    }
    if (totalLength == 0)
        return false;
    auto* out = static_cast<JOCTET*>(malloc(totalLength));
    if (!out)
        return false;
    size_t pos = 0;
    for (int i = 1; i <= count; ++i) {
        const size_t n = byNumber[i]->data_length - kIccHeaderLength;
        memcpy(out + pos, byNumber[i]->data + kIccHeaderLength, n);
        pos += n;
    }
    *data = out;
    *length = unsigned(totalLength);
    return true;
}

void cmykToRgb(int c, int m, int y, int k, int* r, int* g, int* b)
{
    const SingleColourTransforms& t = singleColourTransforms();
    if (t.cmykToRgb) {
        const uchar in[4] = {uchar(qBound(0, c, 255)), uchar(qBound(0, m, 255)),
                             uchar(qBound(0, y, 255)), uchar(qBound(0, k, 255))};
        uchar out[4] = {0, 0, 0, 255};
        cmsDoTransform(t.cmykToRgb, in, out, 1);
        *b = out[0];
        *g = out[1];
        *r = out[2];
        return;
    }
    const int kk = 255 - k;
    *r = (255 - c) * kk / 255;
    *g = (255 - m) * kk / 255;
    *b = (255 - y) * kk / 255;
}

void rgbToCmykBytes(int r, int g, int b, int* c, int* m, int* y, int* k)
{
    const SingleColourTransforms& t = singleColourTransforms();
    if (t.rgbToCmyk) {
        const uchar in[4] = {uchar(qBound(0, b, 255)), uchar(qBound(0, g, 255)),
                             uchar(qBound(0, r, 255)), 255};
        uchar out[4] = {0, 0, 0, 0};
        cmsDoTransform(t.rgbToCmyk, in, out, 1);
        *c = out[0];
        *m = out[1];
        *y = out[2];
        *k = out[3];
        return;
    }
    const double rr = r / 255.0, gg = g / 255.0, bb = b / 255.0;
    const double K = 1.0 - qMax(rr, qMax(gg, bb));
    if (K == 1.0) {
        *c = *m = *y = 0;
        *k = 255;
        return;
    }
    *c = int((1.0 - rr - K) / (1.0 - K) * 255);
    *m = int((1.0 - gg - K) / (1.0 - K) * 255);
    *y = int((1.0 - bb - K) / (1.0 - K) * 255);
    *k = int(K * 255);
}

bool convertToProfile(QImage& picture, const QByteArray& profile)
{
    if (profile.isEmpty())
        return false;
    cmsHPROFILE target = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    if (!target)
        return false;
    if (cmsGetColorSpace(target) != cmsSigRgbData) {
        cmsCloseProfile(target);
        return false;
    }
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_BGRA_8, target, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    cmsCloseProfile(srgb);
    cmsCloseProfile(target);
    if (!t)
        return false;
    if (picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    cmsDoTransformLineStride(t, picture.constBits(), picture.bits(), cmsUInt32Number(picture.width()),
                             cmsUInt32Number(picture.height()), cmsUInt32Number(picture.bytesPerLine()),
                             cmsUInt32Number(picture.bytesPerLine()), 0, 0);
    cmsDeleteTransform(t);
    return true;
}

int gifReadDevice(GifFileType* gif, unsigned char* data, int length)
{
    auto* device = static_cast<QIODevice*>(gif->UserData);
    return device ? int(device->read(reinterpret_cast<char*>(data), length)) : -1;
}

int gifWriteDevice(GifFileType* gif, const unsigned char* data, int length)
{
    auto* device = static_cast<QIODevice*>(gif->UserData);
    return device ? int(device->write(reinterpret_cast<const char*>(data), length)) : -1;
}

} // namespace IMG
