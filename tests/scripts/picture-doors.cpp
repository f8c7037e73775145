// Doors to Qt's decoders and to the libraries under them, each as product code has written one:
// scripts/check-picture-paths must name every line marked "door". Copied into a scratch tree as a
// product file; never compiled.
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMovie>
#include <QPixmap>
#include <QSvgRenderer>

class QMovie;

struct Holder {
    QImage m_image;
    QMovie* m_spinner = nullptr;
};

void doors(Holder& holder, const QString& path, const QStringList& entries, const QString& fileName)
{
    auto reader = std::make_unique<QImageReader>(path); // door
    QMovie m(path); // door
    QImageReader other; // door
    other.setFileName(path); // door
    const QString s = path;
    QPixmap p(s); // door
    holder.m_image.load(path); // door
    for (const QString& entry : entries) {
        QImage im(entry); // door
    }
    const QImage bytes = QImage::fromData(QFile(path).readAll()); // door
    QIcon icon;
    icon.addFile(path); // door
    QIcon::addFile(path); // door
    QImage picture(fileName); // door
    QSvgRenderer renderer(path); // door
    QSvgRenderer drawing;
    drawing.load(path); // door
    QPixmap loaded;
    loaded.loadFromData(QByteArray()); // door
    const QIcon themed(QStringLiteral(":/res/icons/a.png")); // door
    holder.m_spinner = new QMovie(path, QByteArray(), nullptr); // door
    const QSize size = QImageReader::imageFormat(path).isEmpty() ? QSize() : QSize(1, 1); // door
}

// The libraries' own decoders: twenty-four calls, each outside the files that own it.
void libraryDoors(const char* name, const unsigned char* data, unsigned long size, std::vector<uchar>& buffer)
{
    jpeg_decompress_struct cinfo;
    jpeg_read_header(&cinfo, TRUE); // door
    tjDecompress2(handle, data, size, pixels, w, 0, h, TJPF_RGBA, 0); // door
    png_read_image(png, rows); // door
    png_image_begin_read_from_file(&image, name); // door
    TIFF* tif = TIFFOpen(name, "r"); // door
    GifFileType* gif = DGifOpenFileName(name, &error); // door
    uint8_t* rgba = WebPDecodeRGBA(data, size, &w, &h); // door
    heif_context_read_from_file(context, name, nullptr); // door
    heif_decode_image(handle, &picture, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr); // door
    LibRaw raw; // door
    raw.open_file(name); // door
    auto exif = Exiv2::ImageFactory::open(name); // door
    cv::Mat read = cv::imread(name); // door
    cv::Mat decoded = cv::imdecode(buffer, cv::IMREAD_COLOR); // door
    cv::VideoCapture capture(name); // door
    avformat_open_input(&format, name, nullptr, nullptr); // door
    avformat_find_stream_info(format, nullptr); // door
    const int read = av_read_frame(format, packet); // door
    avcodec_send_packet(codec, packet); // door
    if (avcodec_receive_frame(codec, frame) == 0) // door
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride); // door
    wmf_api_create(&api, flags, &options); // door
    if (wmf_scan(api, 0, &box) == wmf_E_None) // door
        wmf_play(api, 0, &box); // door
}

namespace cv {
class VideoCapture;
}

// What the libraries give of a file already opened, and what they make in memory, decodes nothing.
void notLibraryDoors(LibRaw& opened, cv::VideoCapture* camera, heif_context* context)
{
    LibRaw::dcraw_clear_mem(processed);
    heif_context_get_image_handle(context, id, &handle);
    TIFFSetWarningHandler(quiet);
    cv::Mat grid(3, 3, CV_8U);
    const int sides = opened.imgdata.sizes.width;
    unpack(pixel);
    avcodec_open2(codec, decoder, nullptr);
    avformat_close_input(&format);
    sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    wmf_api_destroy(api);
    Q_UNUSED(camera) Q_UNUSED(grid) Q_UNUSED(sides)
}

// Pictures made in memory, copies and sizes open nothing.
void notDoors(const QImage& other, const QSize& size, Holder& holder)
{
    QImage blank(size, QImage::Format_ARGB32);
    QImage sides(4, 3, QImage::Format_RGB32);
    QImage copy(other);
    QPixmap empty;
    QPixmap fromCopy = QPixmap::fromImage(other.scaled(2, 2));
    QImage* pointer = &holder.m_image;
    QSvgRenderer parented(nullptr);
    const auto formats = QImageReader::supportedImageFormats();
    Q_UNUSED(blank) Q_UNUSED(sides) Q_UNUSED(copy) Q_UNUSED(empty) Q_UNUSED(fromCopy) Q_UNUSED(pointer)
}
