/*
 * Turns SVG text, gzip-compressed SVG and metafiles into one form, a document held by a
 * QSvgRenderer, and paints it. The static functions recognise a file by its first bytes, then
 * read, convert and check it into a Prepared without an existing instance, so that slow half can
 * run on a pool thread. The load functions take a Prepared's parts into m_renderer, m_kind and
 * m_bounds on the vector's own thread. Several vectors may share one renderer, so loading new
 * bytes swaps a shared one for a fresh one. While m_kind is None nothing is painted, whatever the
 * renderer holds.
 */
#include "editor/objects/EditorObjectImageVector.h"

#include "common/fs/RegularFile.h"
#include "common/graphics/SvgGuard.h"
#include "image/metafile/EmfToSvg.h"
#include "image/metafile/WmfToSvg.h"

#include <QThread>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

EditorObjectImageVector::EditorObjectImageVector(QObject* parent)
    : QObject(parent)
    , m_renderer(std::make_shared<QSvgRenderer>())
{
}

EditorObjectImageVector::~EditorObjectImageVector() = default;

bool EditorObjectImageVector::isSvgData(const QByteArray& bytes)
{
    // The gzip signature alone decides here: in compressed bytes the tags below cannot be found.
    if (bytes.size() >= 2 && uchar(bytes.at(0)) == 0x1F && uchar(bytes.at(1)) == 0x8B)
        return true;
    // The search covers just the bytes passed in. With the 8-byte head of prepareVectorFile,
    // "<?xml" may have at most 3 bytes before it, which is the length of a UTF-8 byte order mark.
    return bytes.contains("<?xml") || bytes.contains("<svg");
}

bool EditorObjectImageVector::isWmfData(const QByteArray& bytes)
{
    // Plain char may be signed, and then 0xD7 would read as -41 and never match, hence the casts.
    return bytes.size() >= 4 && uchar(bytes.at(0)) == 0xD7 && uchar(bytes.at(1)) == 0xCD &&
           uchar(bytes.at(2)) == 0xC6 && uchar(bytes.at(3)) == 0x9A;
}

bool EditorObjectImageVector::isEmfData(const QByteArray& bytes)
{
    // An enhanced metafile opens with its header record, whose type is 1 as a little-endian 32-bit
    // number.
    return bytes.size() >= 4 && bytes.at(0) == 1 && bytes.at(1) == 0 && bytes.at(2) == 0 && bytes.at(3) == 0;
}

QByteArray EditorObjectImageVector::readEmfFile(const QString& path)
{
    return IMG::EmfToSvg::readFile(path);
}

QByteArray EditorObjectImageVector::readWmfFile(const QString& path)
{
    // The file's checks (its length, the key, the word count against the size) come first;
    // only a sound metafile is converted.
    const QByteArray wmf = IMG::WmfToSvg::readFile(path);
    return wmf.isEmpty() ? QByteArray() : IMG::WmfToSvg::convert(wmf);
}

bool EditorObjectImageVector::isMetafileFile(const QString& path)
{
    const QByteArray head = RegularFile::read(path, 8, true);
    return !head.isNull() && (isWmfData(head) || isEmfData(head));
}

EditorObjectImageVector::Prepared EditorObjectImageVector::prepareMetafileFile(const QString& path)
{
    const QByteArray head = RegularFile::read(path, 8, true);
    if (head.isNull())
        return {};
    // A Windows metafile becomes plain SVG with neither bounds nor original bytes, so its kind is
    // Svg and it loads through loadSvg; an enhanced one keeps both and loads through loadEmf.
    if (isWmfData(head)) {
        Prepared prepared;
        prepared.svg = readWmfFile(path);
        if (!prepared.svg.isEmpty())
            prepared.kind = Svg;
        return prepared;
    }
    if (isEmfData(head))
        return prepareEmf(readEmfFile(path));
    return {};
}

EditorObjectImageVector::Prepared EditorObjectImageVector::prepareVectorFile(const QString& path, qint64 maxBytes)
{
    const QByteArray head = RegularFile::read(path, 8, true);
    if (head.isNull())
        return {};
    if (isSvgData(head)) {
        Prepared prepared;
        prepared.kind = Svg;
        // The bytes are kept as read, possibly still compressed; withDrawing inflates them itself.
        // A read that gave nothing leaves svg empty, which withDrawing turns into an invalid
        // result.
        prepared.svg = RegularFile::read(path, maxBytes, false);
        return withDrawing(prepared);
    }
    return withDrawing(prepareMetafileFile(path));
}

EditorObjectImageVector::Prepared EditorObjectImageVector::withDrawing(Prepared prepared)
{
    if (!prepared.isValid())
        return {};
    // A metafile's svg form is already without external pictures; an SVG file's is made so,
    // as loadSvg does.
    const QByteArray plain =
        prepared.kind == Metafile ? prepared.svg : withoutExternalImages(inflatedSvg(prepared.svg));
    auto drawing = std::make_shared<QSvgRenderer>();
    QString error;
    // A drawing that cannot be made plain says why through the guard's own check.
    if (plain.isEmpty())
        error = SvgGuard::refusal(prepared.kind == Metafile ? prepared.svg : inflatedSvg(prepared.svg));
    // With plain empty the load is skipped, so the refusal text found above stays in error.
    if (plain.isEmpty() || !SvgGuard::load(*drawing, plain, &error)) {
        Prepared refused;
        refused.error = error;
        return refused;
    }
    // Made on a pool thread, drawn on the GUI thread, dropped on either: it belongs to no
    // thread until a vector takes it.
    drawing->moveToThread(nullptr);
    // From here the renderer has no thread; adopt() gives it one when a vector takes it.
    prepared.drawing = std::move(drawing);
    return prepared;
}

EditorObjectImageVector::Prepared EditorObjectImageVector::prepareEmf(const QByteArray& bytes)
{
    Prepared prepared;
    const QRect bounds = IMG::EmfToSvg::checkedBounds(bytes);
    if (!bounds.isValid())
        return prepared;
    const QByteArray svg = withoutExternalImages(IMG::EmfToSvg::convert(bytes));
    if (svg.isEmpty())
        return prepared;
    // The kind is set only after both checks have passed, so each early return above hands back an
    // invalid Prepared.
    prepared.kind = Metafile;
    prepared.emf = bytes;
    prepared.svg = svg;
    prepared.bounds = bounds;
    return prepared;
}

QImage EditorObjectImageVector::metafilePicture(const QString& path, qint64 maxPixels)
{
    const Prepared prepared = prepareMetafileFile(path);
    if (!prepared.isValid())
        return {};
    EditorObjectImageVector vector;
    QSizeF size = prepared.kind == Metafile ? vector.loadEmf(prepared.svg, prepared.bounds)
                                            : vector.loadSvg(prepared.svg);
    // Written as a negated test so that a size that is no number is refused too.
    if (vector.kind() == None || !(size.width() >= 1 && size.height() >= 1))
        return {};
    const double area = size.width() * size.height();
    // Both sides shrink by the root of the area ratio. With a limit of 16777216, 8000 x 4000 gets
    // the factor 0.724 and becomes 5792 x 2896, which is 16773632 pixels.
    if (maxPixels > 0 && area > double(maxPixels))
        size *= std::sqrt(double(maxPixels) / area);
    // Cutting to whole pixels rounds down; the floor of 1 keeps the short side of a very thin
    // drawing.
    const QSize pixels(std::max(1, int(size.width())), std::max(1, int(size.height())));
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return {};
    picture.fill(0);
    QPainter painter(&picture);
    vector.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    // Ended by hand, because the picture is returned while the painter is still in scope.
    painter.end();
    return picture;
}

QByteArray EditorObjectImageVector::inflatedSvg(const QByteArray& bytes)
{
    return SvgGuard::inflated(bytes, MaxSvgBytes);
}

QByteArray EditorObjectImageVector::withoutExternalImages(const QByteArray& svg)
{
    return SvgGuard::withoutImages(svg, SvgGuard::Images::ExternalOnly);
}

QSizeF EditorObjectImageVector::loadSvg(const QByteArray& bytes)
{
    m_bounds = QRect();
    // Another holder still shows the shared renderer; reading into it would change that drawing as
    // well.
    if (m_renderer.use_count() > 1)
        m_renderer = std::make_shared<QSvgRenderer>();
    const QByteArray plain = withoutExternalImages(inflatedSvg(bytes));
    if (!plain.isEmpty() && SvgGuard::load(*m_renderer, plain)) {
        m_kind = Svg;
        return m_renderer->viewBoxF().size();
    }
    // A failed load also drops the earlier document, so no old drawing stays behind the None kind.
    m_renderer->load(QByteArray());
    m_kind = None;
    return QSizeF(0, 0);
}

QSizeF EditorObjectImageVector::loadEmf(const QByteArray& bytes)
{
    // A refused metafile gives empty text and invalid bounds, which the overload below answers
    // with (0, 0) and kind None.
    const Prepared prepared = prepareEmf(bytes);
    return loadEmf(prepared.svg, prepared.bounds);
}

void EditorObjectImageVector::adopt(std::shared_ptr<QSvgRenderer> drawing)
{
    // Qt lets an object without a thread be pulled only into the calling thread, so this must run
    // on the vector's own thread. A drawing already shown by another vector keeps the thread it
    // has.
    if (!drawing->thread())
        drawing->moveToThread(thread());
    m_renderer = std::move(drawing);
}

QSizeF EditorObjectImageVector::loadSvg(std::shared_ptr<QSvgRenderer> drawing)
{
    // A missing or unreadable drawing takes the road of empty bytes, which resets the kind and the
    // bounds.
    if (!drawing || !drawing->isValid())
        return loadSvg(QByteArray());
    m_bounds = QRect();
    adopt(std::move(drawing));
    m_kind = Svg;
    return m_renderer->viewBoxF().size();
}

QSizeF EditorObjectImageVector::loadEmf(const QByteArray& convertedSvg, const QRect& bounds,
                                        std::shared_ptr<QSvgRenderer> drawing)
{
    // Reset first, so the failing return below needs to empty only the renderer.
    m_kind = None;
    m_bounds = QRect();
    // A ready drawing wins over the text. Without one, the text goes to the renderer as it stands:
    // prepareEmf has already taken out its external pictures.
    if (drawing && drawing->isValid() && bounds.isValid()) {
        adopt(std::move(drawing));
        m_kind = Metafile;
        m_bounds = bounds;
        return QSizeF(bounds.size());
    }
    if (m_renderer.use_count() > 1)
        m_renderer = std::make_shared<QSvgRenderer>();
    if (!bounds.isValid() || convertedSvg.isEmpty() || !SvgGuard::load(*m_renderer, convertedSvg)) {
        m_renderer->load(QByteArray());
        return QSizeF(0, 0);
    }
    m_kind = Metafile;
    m_bounds = bounds;
    return QSizeF(bounds.size());
}

QSizeF EditorObjectImageVector::size() const
{
    if (m_kind == Svg)
        return m_renderer->viewBoxF().size();
    if (m_kind == Metafile)
        return QSizeF(m_bounds.size());
    return QSizeF(0, 0);
}

void EditorObjectImageVector::render(QPainter* painter, const QRectF& target) const
{
    if (!painter || m_kind == None)
        return;
    if (m_kind == Metafile) {
        // A metafile is fitted to whole pixels. A target 0.4 wide at the origin rounds to width 0
        // and draws nothing.
        const QRect whole = target.isEmpty() ? painter->viewport() : target.toRect();
        if (whole.width() <= 0 || whole.height() <= 0)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        m_renderer->render(painter, QRectF(whole));
        painter->restore();
        return;
    }
    if (target.isEmpty())
        m_renderer->render(painter);
    else
        m_renderer->render(painter, target);
}
