// Doors to Qt's decoders, each as product code has written one: scripts/check-picture-paths must
// name every line marked "door". Copied into a scratch tree as a product file; never compiled.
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
