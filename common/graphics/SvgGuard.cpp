#include "common/graphics/SvgGuard.h"

#include "common/fs/RegularFile.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace SvgGuard {

namespace {

QString undecodable()
{
    return QCoreApplication::translate("SvgGuard", "image/decodefailed");
}

bool isGzip(const QByteArray& bytes)
{
    return bytes.size() >= 2 && uchar(bytes.at(0)) == 0x1F && uchar(bytes.at(1)) == 0x8B;
}

bool refuse(QSvgRenderer& renderer, const QString& why, QString* error)
{
    renderer.load(QByteArray());
    if (error)
        *error = why;
    return false;
}

} // namespace

QByteArray inflated(const QByteArray& bytes, qint64 maxBytes)
{
    if (!isGzip(bytes))
        return bytes.size() > maxBytes ? QByteArray() : bytes;
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip wrapper.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    QByteArray out;
    char chunk[64 * 1024];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const int produced = int(sizeof(chunk) - stream.avail_out);
        if (out.size() + produced > maxBytes) {
            status = Z_MEM_ERROR;
            break;
        }
        out.append(chunk, produced);
        if (produced == 0 && stream.avail_in == 0 && status == Z_OK) {
            status = Z_DATA_ERROR; // cut off
            break;
        }
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

namespace {

// Inline SVG pictures of <image> elements are drawn by a renderer of their own, which checks
// nothing: they are counted with the drawing, down to this many pictures inside pictures.
constexpr int MaxEmbedding = 3;

quint64 idKey(QStringView id)
{
    // FNV-1a: ids are only compared, and two that collide only make the count larger.
    quint64 h = 14695981039346656037ull;
    for (const QChar c : id) {
        h ^= c.unicode();
        h *= 1099511628211ull;
    }
    return h;
}

// The name a reference points at: Qt drops its first character, the "#".
QStringView referencedId(QStringView href)
{
    href = href.trimmed();
    return href.isEmpty() ? href : href.mid(1);
}

bool isHref(QStringView name)
{
    return name == QLatin1String("href") || name.endsWith(QLatin1String(":href"));
}

enum class Fault { None, Nesting, Damaged, Budget, External, Raster, TooLarge };

struct Count {
    Fault fault = Fault::None;
    qint64 drawn = 0;
    // The bytes the rasters inside decode to.
    qint64 rasterBytes = 0;
    // Why the raster check refused a raster (a text key), or nullptr.
    const char* rasterWhy = nullptr;
};

Count countDrawn(const QByteArray& xml, int embedding, qint64 budget);

// Pixels per unit of a side ending in one of the absolute units, as Qt's SVG reader converts
// them; 0 for a bare number or another unit.
double unitPixels(QStringView text)
{
    static const struct {
        const char* unit;
        double pixels;
    } units[] = {{"px", 1.0}, {"pt", 1.25}, {"pc", 15.0}, {"mm", 3.543307}, {"cm", 35.43307}, {"in", 90.0}};
    for (const auto& u : units) {
        if (text.endsWith(QLatin1String(u.unit), Qt::CaseInsensitive))
            return u.pixels;
    }
    return 0;
}

// A root side as written ("100", "100px", "50%", "auto"): false for a number that is not finite,
// negative or past MaxStatedSide, and for one above 0 that is less than half a pixel: that is no
// size (Qt's reader draws the content's bounds for a side it reads as 0, the shape reader would
// scale by its inverse), so every reader refuses it.
bool usableSide(QStringView text)
{
    text = text.trimmed();
    int n = 0;
    if (n < text.size() && (text[n] == QLatin1Char('+') || text[n] == QLatin1Char('-')))
        ++n;
    const QStringView rest = text.mid(n);
    if (rest.startsWith(QLatin1String("nan"), Qt::CaseInsensitive)
        || rest.startsWith(QLatin1String("inf"), Qt::CaseInsensitive))
        return false;
    // The leading number: digits, a point, digits, an exponent.
    const auto digits = [&text](int& at) {
        const int from = at;
        while (at < text.size() && text[at].unicode() >= '0' && text[at].unicode() <= '9')
            ++at;
        return at > from;
    };
    bool any = digits(n);
    if (n < text.size() && text[n] == QLatin1Char('.')) {
        ++n;
        any = digits(n) || any;
    }
    if (!any)
        return true;
    if (n < text.size() && (text[n] == QLatin1Char('e') || text[n] == QLatin1Char('E'))) {
        int e = n + 1;
        if (e < text.size() && (text[e] == QLatin1Char('+') || text[e] == QLatin1Char('-')))
            ++e;
        if (digits(e))
            n = e;
    }
    bool ok = false;
    const double v = text.left(n).toString().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0 || v > MaxStatedSide)
        return false;
    // Relative sides ("%", "em") depend on something else.
    const double unit = unitPixels(text);
    const bool absolute = unit > 0 || text.mid(n).trimmed().isEmpty();
    return v == 0 || !absolute || v * (unit > 0 ? unit : 1.0) >= MinStatedPixels;
}

// A root "viewBox" as written: four numbers apart by blanks or commas, none of them "nan" or
// "inf", its sides not negative; one of fewer numbers is no box, as every reader reads it.
bool usableViewBox(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList numbers = text.split(separators, Qt::SkipEmptyParts);
    if (numbers.size() < 4)
        return true;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const double v = numbers.at(i).toDouble(&ok);
        // A word that is no number at all is left to the readers, which read it as nothing.
        if (ok && (!std::isfinite(v) || (i >= 2 && v < 0)))
            return false;
    }
    return true;
}

RasterCheck g_rasterCheck = nullptr;
thread_local bool t_headersOnly = false;

} // namespace

double statedSide(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty() || !usableSide(text))
        return -1;
    const double unit = unitPixels(text);
    const double factor = unit > 0 ? unit : 1.0;
    const QStringView number = unit > 0 ? text.chopped(2) : text;
    bool ok = false;
    const double v = number.trimmed().toString().toDouble(&ok);
    return ok && std::isfinite(v) && v >= 0 ? v * factor : -1;
}

namespace {

// What an <image> reference costs, read as Qt's handler reads it: a value beginning "data" holds
// its picture after the last "base64,", any other names a file, which is refused. An inline SVG
// picture adds its drawn elements, a raster the bytes the raster check gives.
Count inlinePicture(QStringView href, int embedding, qint64 budget)
{
    href = href.trimmed();
    if (href.isEmpty())
        return {};
    if (!href.startsWith(QLatin1String("data")))
        return {Fault::External, 0};
    const int at = href.lastIndexOf(QLatin1String("base64,"));
    if (at < 0)
        return {};
    const QByteArray bytes = QByteArray::fromBase64(href.mid(at + 7).toLatin1());
    const QByteArray picture = inflated(bytes);
    if (!picture.contains("<svg")) {
        const char* why = nullptr;
        const qint64 cost = g_rasterCheck ? g_rasterCheck(bytes, &why) : 0;
        if (cost < 0)
            return {Fault::Raster, 0, 0, why};
        return {Fault::None, 0, cost};
    }
    if (embedding >= MaxEmbedding)
        return {Fault::Nesting, 0};
    return countDrawn(picture, embedding + 1, budget);
}

Count countDrawn(const QByteArray& xml, int embedding, qint64 budget)
{
    QXmlStreamReader reader(xml);
    // As Qt's SVG reader: a prefix without its declaration is no error.
    reader.setNamespaceProcessing(false);
    // The elements in document order, each after its parent.
    std::vector<int> parents;
    std::vector<qint64> inlineDrawn;
    std::vector<std::pair<quint64, int>> ids;
    std::vector<std::pair<int, quint64>> uses;
    std::vector<int> open;
    qint64 inlineTotal = 0;
    qint64 rasterBytes = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (int(open.size()) >= MaxNesting)
                return {Fault::Nesting, 0};
            if (qint64(parents.size()) + inlineTotal >= budget)
                return {Fault::Budget, 0};
            const int index = int(parents.size());
            parents.push_back(open.empty() ? -1 : open.back());
            open.push_back(index);
            const QStringRef name = reader.name();
            const QXmlStreamAttributes attributes = reader.attributes();
            if (index == 0 && name == QLatin1String("svg")
                && (!usableSide(attributes.value(QLatin1String("width")))
                    || !usableSide(attributes.value(QLatin1String("height")))
                    || !usableViewBox(attributes.value(QLatin1String("viewBox")).toString())))
                return {Fault::Damaged, 0};
            const bool use = name == QLatin1String("use");
            const bool image = name == QLatin1String("image");
            for (const QXmlStreamAttribute& attribute : attributes) {
                const QStringRef qualified = attribute.qualifiedName();
                if (qualified == QLatin1String("id") || qualified == QLatin1String("xml:id")) {
                    ids.emplace_back(idKey(attribute.value()), index);
                } else if (use && isHref(qualified)) {
                    uses.emplace_back(index, idKey(referencedId(attribute.value())));
                } else if (image && isHref(qualified)) {
                    const Count inner = inlinePicture(attribute.value(), embedding,
                                                      budget - qint64(parents.size()) - inlineTotal);
                    if (inner.fault != Fault::None)
                        return inner;
                    rasterBytes += qMin(inner.rasterBytes, MaxRasterBytes + 1);
                    if (rasterBytes > MaxRasterBytes)
                        return {Fault::TooLarge, 0};
                    if (inner.drawn > 0) {
                        inlineDrawn.resize(parents.size(), 0);
                        inlineDrawn[size_t(index)] += inner.drawn;
                        inlineTotal += inner.drawn;
                    }
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (!open.empty())
                open.pop_back();
        }
    }
    // The readers behind stop at the same error; one that read on past it would go unchecked.
    if (reader.hasError())
        return {Fault::Damaged, 0};
    const int n = int(parents.size());
    if (uses.empty())
        return {Fault::None, n + inlineTotal, rasterBytes};

    // Each element leads to its children and, for a <use>, to every element of the id it names.
    std::sort(ids.begin(), ids.end());
    std::vector<int> start(size_t(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
        if (parents[size_t(i)] >= 0)
            ++start[size_t(parents[size_t(i)]) + 1];
    }
    const auto targets = [&ids](quint64 key) {
        return std::equal_range(ids.begin(), ids.end(), std::make_pair(key, INT_MIN),
                                [](const std::pair<quint64, int>& a, const std::pair<quint64, int>& b) {
                                    return a.first < b.first;
                                });
    };
    for (const auto& use : uses) {
        const auto range = targets(use.second);
        start[size_t(use.first) + 1] += int(range.second - range.first);
    }
    for (int i = 0; i < n; ++i)
        start[size_t(i) + 1] += start[size_t(i)];
    std::vector<int> edges(static_cast<size_t>(start[size_t(n)]));
    std::vector<int> filled(start.begin(), start.end() - 1);
    for (int i = 0; i < n; ++i) {
        if (parents[size_t(i)] >= 0)
            edges[size_t(filled[size_t(parents[size_t(i)])]++)] = i;
    }
    for (const auto& use : uses) {
        const auto range = targets(use.second);
        for (auto it = range.first; it != range.second; ++it)
            edges[size_t(filled[size_t(use.first)]++)] = it->second;
    }

    // Depth first without recursion: chains of references can be as long as the file.
    std::vector<qint64> drawn(size_t(n), 0);
    std::vector<uchar> state(size_t(n), 0); // 0 unseen, 1 on the way, 2 counted
    std::vector<std::pair<int, int>> stack; // element, next edge
    inlineDrawn.resize(size_t(n), 0);
    for (int root = 0; root < n; ++root) {
        if (state[size_t(root)] != 0)
            continue;
        state[size_t(root)] = 1;
        stack.emplace_back(root, start[size_t(root)]);
        while (!stack.empty()) {
            const int v = stack.back().first;
            const int e = stack.back().second;
            if (e < start[size_t(v) + 1]) {
                ++stack.back().second;
                const int w = edges[size_t(e)];
                if (state[size_t(w)] == 1)
                    return {Fault::Damaged, 0}; // a reference leading back to itself
                if (state[size_t(w)] == 0) {
                    state[size_t(w)] = 1;
                    stack.emplace_back(w, start[size_t(w)]);
                }
                continue;
            }
            qint64 sum = 1 + inlineDrawn[size_t(v)];
            for (int k = start[size_t(v)]; k < start[size_t(v) + 1]; ++k)
                sum = std::min(sum + drawn[size_t(edges[size_t(k)])], budget);
            drawn[size_t(v)] = sum;
            state[size_t(v)] = 2;
            stack.pop_back();
        }
    }
    // Every element hangs below the first, the root.
    const qint64 total = n > 0 ? drawn[0] : 0;
    // Qt decodes each <image> once, where it stands, however often it is drawn.
    return total >= budget ? Count{Fault::Budget, 0} : Count{Fault::None, total, rasterBytes};
}

} // namespace

void setRasterCheck(RasterCheck check)
{
    g_rasterCheck = check;
}

QString refusal(const QByteArray& xml)
{
    const Count count = countDrawn(xml, 0, MaxDrawnElements + 1);
    if (count.fault == Fault::Nesting)
        return QCoreApplication::translate("SvgGuard", "image/svgnesting");
    if (count.fault == Fault::External)
        return QCoreApplication::translate("SvgGuard", "image/cannotopen");
    if (count.fault == Fault::TooLarge)
        return QCoreApplication::translate("SvgGuard", "image/toolarge");
    // A raster refused for what it is says so: the drawing holds it.
    if (count.fault == Fault::Raster && count.rasterWhy)
        return QCoreApplication::translate("SvgGuard", count.rasterWhy);
    return count.fault == Fault::None ? QString() : undecodable();
}

qint64 embeddedPictureBytes(const QByteArray& xml, bool headersOnly)
{
    const bool outer = t_headersOnly;
    t_headersOnly = headersOnly;
    const Count count = countDrawn(xml, 0, MaxDrawnElements + 1);
    t_headersOnly = outer;
    return count.fault == Fault::None ? count.rasterBytes : -1;
}

bool countingHeadersOnly()
{
    return t_headersOnly;
}

qint64 drawnElements(const QByteArray& xml)
{
    const Count count = countDrawn(xml, 0, MaxDrawnElements + 1);
    if (count.fault == Fault::Budget)
        return MaxDrawnElements + 1;
    return count.fault == Fault::None ? count.drawn : -1;
}

namespace {

// The drawing from the device's position on, which is kept; null past MaxBytes.
QByteArray deviceDrawing(QIODevice* device)
{
    if (!device)
        return {};
    const qint64 left = device->isSequential() ? MaxBytes + 1 : device->size() - device->pos();
    if (left > MaxBytes)
        return {};
    return inflated(device->peek(left));
}

} // namespace

qint64 deviceEmbeddedBytes(QIODevice* device)
{
    const QByteArray drawing = deviceDrawing(device);
    return drawing.isNull() ? -1 : embeddedPictureBytes(drawing);
}

QString deviceRefusal(QIODevice* device)
{
    const QByteArray drawing = deviceDrawing(device);
    return drawing.isNull() ? undecodable() : refusal(drawing);
}

bool load(QSvgRenderer& renderer, const QByteArray& bytes, QString* error)
{
    const QByteArray plain = inflated(bytes);
    if (plain.isNull())
        return refuse(renderer, undecodable(), error);
    const QString why = refusal(plain);
    if (!why.isEmpty())
        return refuse(renderer, why, error);
    if (!renderer.load(plain) || !renderer.isValid())
        return refuse(renderer, undecodable(), error);
    if (error)
        error->clear();
    return true;
}

bool loadFile(QSvgRenderer& renderer, const QString& path, qint64 maxBytes, QString* error)
{
    const QByteArray bytes = path.isEmpty() ? QByteArray() : RegularFile::read(path, maxBytes, false);
    if (bytes.isNull())
        return refuse(renderer, QCoreApplication::translate("SvgGuard", "image/cannotopen"), error);
    return load(renderer, bytes, error);
}

QByteArray withoutImages(const QByteArray& xml, Images which)
{
    QXmlStreamReader reader(xml);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    int skipDepth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (skipDepth > 0) {
            if (token == QXmlStreamReader::StartElement)
                ++skipDepth;
            else if (token == QXmlStreamReader::EndElement)
                --skipDepth;
            continue;
        }
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference
            || token == QXmlStreamReader::Invalid)
            continue;
        if (token == QXmlStreamReader::StartElement && reader.name() == QLatin1String("image")) {
            bool skip = which == Images::All;
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                if (attribute.name() == QLatin1String("href")
                    && !attribute.value().trimmed().startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
                    skip = true;
            }
            if (skip) {
                skipDepth = 1;
                continue;
            }
        }
        writer.writeCurrentToken(reader);
    }
    return reader.hasError() ? QByteArray() : out;
}

} // namespace SvgGuard
