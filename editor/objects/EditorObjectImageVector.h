#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;
class QSvgRenderer;

// The vector content of an image object: nothing, an SVG document or an enhanced metafile.
// Metafiles are converted to SVG on load (IMG::EmfToSvg) and drawn by the same renderer; their
// natural size is the header's bounds rectangle. Placeable Windows metafiles arrive already
// converted to SVG (readWmfFile) and load as SVG.
class EditorObjectImageVector : public QObject {
    Q_OBJECT
public:
    enum Kind { None = 0, Svg = 1, Metafile = 2 };
    // Inflated SVG documents larger than this are refused (a gzip bomb stops here).
    static constexpr int MaxSvgBytes = 32 * 1024 * 1024;
    // A metafile drawn as a picture has at most this many pixels (64 MB).
    static constexpr qint64 MaxPicturePixels = qint64(1) << 24;

    // A metafile read and converted, ready to be shown: for an enhanced one its own bytes,
    // its cleaned SVG form and its bounds; for a placeable Windows one its SVG form only.
    // Made without any QObject, so on any thread.
    struct Prepared {
        int kind = None;
        QByteArray emf;
        QByteArray svg;
        QRect bounds;
        // The svg form already checked and read by a renderer that belongs to the GUI thread
        // (withDrawing): showing it reads nothing again. Taken by one vector only.
        std::shared_ptr<QSvgRenderer> drawing;
        // Why the drawing was refused, in words; empty when it was read or nothing says.
        QString error;
        bool isValid() const { return kind != None && !svg.isEmpty(); }
    };

    explicit EditorObjectImageVector(QObject* parent = nullptr);
    ~EditorObjectImageVector() override;

    static bool isSvgData(const QByteArray& bytes);
    static bool isWmfData(const QByteArray& bytes);
    static bool isEmfData(const QByteArray& bytes);
    static QByteArray readEmfFile(const QString& path);
    // A placeable Windows metafile converted to an SVG document (IMG::WmfToSvg); empty when
    // the file is no sound placeable metafile.
    static QByteArray readWmfFile(const QString& path);
    // Whether the file begins as an enhanced or a placeable Windows metafile.
    static bool isMetafileFile(const QString& path);
    // The metafile file converted (kind Svg for a Windows one, Metafile for an enhanced one);
    // invalid for a file that is no sound metafile. Long for a large file: callers that must
    // not wait run it on a pool thread.
    static Prepared prepareMetafileFile(const QString& path);
    // An SVG file (kind Svg, its bytes as read) or a metafile file, with its drawing read
    // (withDrawing); invalid for anything else or a refused drawing. The raster check and the
    // reading of a drawing's pictures take long: callers run it off the GUI thread.
    static Prepared prepareVectorFile(const QString& path, qint64 maxBytes);
    // The prepared form with its drawing read; invalid when the drawing is refused.
    static Prepared withDrawing(Prepared prepared);
    // Enhanced metafile bytes converted; invalid when they are no sound metafile.
    static Prepared prepareEmf(const QByteArray& bytes);
    // A metafile file (enhanced, or placeable Windows) drawn at its natural size, made smaller
    // to at most maxPixels keeping its shape; null for a file that is no sound metafile. The
    // conversion of a large one takes long: callers run it off the GUI thread.
    static QImage metafilePicture(const QString& path, qint64 maxPixels = MaxPicturePixels);
    // The plain SVG text of possibly gzip-compressed bytes; empty when inflating fails or the
    // document would pass MaxSvgBytes.
    static QByteArray inflatedSvg(const QByteArray& bytes);
    // The document without <image> elements that name anything but inline "data:" pictures
    // (the renderer would open a named FIFO or device and never return) and with its entities
    // expanded; empty when the XML cannot be read.
    static QByteArray withoutExternalImages(const QByteArray& svg);

    // The view box size, or (0, 0) when the bytes hold no drawable SVG.
    QSizeF loadSvg(const QByteArray& bytes);
    // The same with the drawing withDrawing read from those bytes: nothing is read again.
    QSizeF loadSvg(std::shared_ptr<QSvgRenderer> drawing);
    // The bounds size, or (0, 0) when the bytes are no sound metafile.
    QSizeF loadEmf(const QByteArray& bytes);
    // The same from the metafile's already converted SVG form and its checked bounds.
    QSizeF loadEmf(const QByteArray& convertedSvg, const QRect& bounds,
                   std::shared_ptr<QSvgRenderer> drawing = nullptr);
    QSizeF size() const;
    // The drawing shown, to be shown by a copy as well (a later load of other bytes here reads
    // into a renderer of its own); null while nothing is drawn.
    std::shared_ptr<QSvgRenderer> drawing() const { return m_kind == None ? nullptr : m_renderer; }
    QSizeF viewSize() const { return size(); }
    int kind() const { return m_kind; }
    // Nothing is drawn any more; the loaded document stays until the next load.
    void clear() { m_kind = None; }
    // Stretched into target, or over the whole paint device when target is empty.
    void render(QPainter* painter, const QRectF& target) const;

private:
    void adopt(std::shared_ptr<QSvgRenderer> drawing);

    int m_kind = None;
    std::shared_ptr<QSvgRenderer> m_renderer;
    QRect m_bounds;
};
