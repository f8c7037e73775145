// The table file readers and writers of Lut3D.
#include "editor/filter/Lut3D.h"
#include "common/fs/AtomicFile.h"
#include "common/fs/RegularFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QList>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kLineSize = 512;

// One read of at most 511 characters; a longer line goes on in the next read.
struct LineReader {
    QIODevice* device;
    char line[kLineSize];

    bool next()
    {
        const qint64 n = device->readLine(line, kLineSize);
        if (n <= 0) {
            line[0] = 0;
            return false;
        }
        line[n] = 0;
        return true;
    }

    // The next line that is not empty, blank or a "#" comment.
    bool nextData()
    {
        while (next()) {
            if (!isComment(line))
                return true;
        }
        return false;
    }

    static bool isComment(const char* s)
    {
        while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v')
            ++s;
        return *s == 0 || *s == '#';
    }
};

bool startsWith(const char* s, const char* prefix)
{
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// strtol limited to the int range (the sizes are checked afterwards).
int longToInt(long v)
{
    return int(std::clamp<long>(v, INT_MIN, INT_MAX));
}

int toInt(const char* s, int base)
{
    errno = 0;
    return longToInt(std::strtol(s, nullptr, base));
}

// Up to max floats as the pattern "%f %f %f" reads them; the count read.
int scanFloats(const char* s, float* out, int max)
{
    int count = 0;
    while (count < max) {
        char* end = nullptr;
        const float v = std::strtof(s, &end);
        if (end == s)
            break;
        out[count++] = v;
        s = end;
    }
    return count;
}

// Three integers as "%d %d %d" reads them, limited to the int range.
int scanInts(const char* s, int* out, int max)
{
    int count = 0;
    while (count < max) {
        char* end = nullptr;
        const long v = std::strtol(s, &end, 10);
        if (end == s)
            break;
        out[count++] = longToInt(v);
        s = end;
    }
    return count;
}

QList<QByteArray> splitParts(const char* s)
{
    QList<QByteArray> parts;
    for (const QByteArray& part : QByteArray(s).split(' ')) {
        for (const QByteArray& p : part.split('\t')) {
            for (const QByteArray& q : p.split('\n')) {
                const QByteArray t = q.trimmed();
                if (!t.isEmpty())
                    parts.append(t);
            }
        }
    }
    return parts;
}

bool allDigits(const QByteArray& s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A table being read: n points per axis, red fastest, starting as the identity so an entry a
// file does not fill is never left undefined.
struct Staging {
    int n = 0;
    std::unique_ptr<float[]> rgb;
    // The file's input curves, none for the identity.
    Lut3D::Shaper shapers[3];

    // Room for n points per axis, none set: for a reader that sets every entry in turn.
    void allocate(int size)
    {
        n = size;
        rgb.reset(new float[size_t(n) * n * n * 3]);
    }
    void start(int size)
    {
        // Every entry is written below: no zero fill first.
        allocate(size);
        float* p = rgb.get();
        for (int b = 0; b < n; ++b)
            for (int g = 0; g < n; ++g)
                for (int r = 0; r < n; ++r) {
                    *p++ = float(r) / float(n - 1);
                    *p++ = float(g) / float(n - 1);
                    *p++ = float(b) / float(n - 1);
                }
    }
    float* at(int r, int g, int b) { return rgb.get() + 3 * ((size_t(b) * n + g) * n + r); }
    int count() const { return n * n * n; }
};

// Shaper points in a file: at most this many a channel.
constexpr int MaxShaperPoints = 65536;

const char* skipBlanks(const char* s)
{
    while (*s && std::isspace(uchar(*s)))
        ++s;
    return s;
}

// The values after word when the line starts with it and a blank (a space or a tab), else null.
const char* afterKeyword(const char* line, const char* word)
{
    const size_t n = std::strlen(word);
    if (std::strncmp(line, word, n) != 0 || (line[n] != ' ' && line[n] != '\t'))
        return nullptr;
    return line + n;
}

// The shaper that maps the input range low..high of each channel onto the whole grid, none for
// 0..1; false for a range that is not finite or empty.
bool rangeShapers(const float* low, const float* high, Lut3D::Shaper* shapers)
{
    for (int c = 0; c < 3; ++c) {
        if (!std::isfinite(low[c]) || !std::isfinite(high[c]) || !(high[c] > low[c]))
            return false;
        if (low[c] != 0.0f || high[c] != 1.0f)
            shapers[c] = {{low[c], 0.0f}, {high[c], 1.0f}};
    }
    return true;
}

bool readCube(LineReader& in, Staging* t)
{
    // Keywords may come in any order before the data: a 1D table (the shaper) comes first, then
    // the 3D one. DOMAIN_MIN / DOMAIN_MAX and LUT_3D_INPUT_RANGE give the 3D table's input
    // range, LUT_1D_INPUT_RANGE the shaper's.
    float minimum[3] = {0, 0, 0}, maximum[3] = {1, 1, 1};
    float low1 = 0, high1 = 1;
    bool range1Given = false;
    int size1 = 0, size3 = 0;
    std::vector<float> shaper;
    int entries = 0;
    while (in.next()) {
        const char* line = skipBlanks(in.line);
        if (*line == 0 || *line == '#')
            continue;
        const char c0 = *line;
        if (!((c0 >= '0' && c0 <= '9') || c0 == '-' || c0 == '+' || c0 == '.')) {
            const char* domainMin = afterKeyword(line, "DOMAIN_MIN");
            const char* domainMax = afterKeyword(line, "DOMAIN_MAX");
            const char* range3 = afterKeyword(line, "LUT_3D_INPUT_RANGE");
            const char* range1 = afterKeyword(line, "LUT_1D_INPUT_RANGE");
            const char* sized3 = afterKeyword(line, "LUT_3D_SIZE");
            const char* sized1 = afterKeyword(line, "LUT_1D_SIZE");
            if (startsWith(line, "DOMAIN_")) {
                float* target = domainMin ? minimum : (domainMax ? maximum : nullptr);
                if (!target)
                    return false;
                float v[3];
                const int k = scanFloats(domainMin ? domainMin : domainMax, v, 3);
                std::copy(v, v + k, target);
            } else if (range3 || range1) {
                float v[2];
                if (scanFloats(range3 ? range3 : range1, v, 2) != 2)
                    return false;
                if (range3) {
                    std::fill(minimum, minimum + 3, v[0]);
                    std::fill(maximum, maximum + 3, v[1]);
                } else {
                    low1 = v[0], high1 = v[1], range1Given = true;
                }
            } else if (sized3 || sized1) {
                // A size once the data has begun would change what the lines read so far meant.
                if (entries || !shaper.empty())
                    return false;
            }
            if (sized3) {
                size3 = toInt(sized3, 10);
                if (size3 < 2 || size3 > Lut3D::MaxSize)
                    return false;
            } else if (sized1) {
                size1 = toInt(sized1, 10);
                if (size1 < 2 || size1 > MaxShaperPoints)
                    return false;
            }
            // Other keywords (TITLE, video range flags) do not change the table.
            continue;
        }
        float v[3];
        if (scanFloats(line, v, 3) != 3)
            return false;
        if (int(shaper.size()) < 3 * size1) {
            shaper.insert(shaper.end(), v, v + 3);
            continue;
        }
        // Data before any 3D size, or more lines than the table holds, is no table.
        if (size3 == 0 || entries >= size3 * size3 * size3)
            return false;
        if (t->n == 0)
            t->start(size3);
        const int n = size3;
        float* e = t->at(entries % n, (entries / n) % n, entries / (n * n));
        std::copy(v, v + 3, e);
        ++entries;
    }
    // A 1D-only file, or one cut short, gives no 3D table.
    if (size3 == 0 || entries != size3 * size3 * size3)
        return false;
    if (size1 == 0)
        return rangeShapers(minimum, maximum, t->shapers);
    if (!range1Given) {
        low1 = minimum[0], high1 = maximum[0];
        if (minimum[1] != low1 || minimum[2] != low1 || maximum[1] != high1 || maximum[2] != high1) {
            low1 = 0;
            high1 = 1;
        } else {
            std::fill(minimum, minimum + 3, 0.0f);
            std::fill(maximum, maximum + 3, 1.0f);
        }
    }
    if (!std::isfinite(low1) || !std::isfinite(high1) || !(high1 > low1))
        return false;
    for (int c = 0; c < 3; ++c) {
        if (!std::isfinite(minimum[c]) || !std::isfinite(maximum[c]) || !(maximum[c] > minimum[c]))
            return false;
        Lut3D::Shaper& curve = t->shapers[c];
        curve.resize(size_t(size1));
        bool identity = low1 == 0.0f && high1 == 1.0f;
        for (int i = 0; i < size1; ++i) {
            const float input = low1 + (high1 - low1) * float(i) / float(size1 - 1);
            const float value = shaper[size_t(3 * i + c)];
            // The 1D values are inputs of the 3D table, in its input range.
            const float output = std::isfinite(value) ? (value - minimum[c]) / (maximum[c] - minimum[c]) : 0.0f;
            curve[size_t(i)] = {input, output};
            identity &= std::fabs(output - input) < 1e-6f;
        }
        if (identity)
            curve.clear();
    }
    return true;
}

// Whether a comment line is the first line the program writes in its own files.
bool ownHeader(const char* line)
{
    return startsWith(line, "# Created by DuskmeadowX");
}

bool read3dl(LineReader& in, Staging* t)
{
    QList<QByteArray> parts;
    bool own = false;
    while (true) {
        if (!in.next())
            return false;
        if (LineReader::isComment(in.line)) {
            own |= ownHeader(in.line);
            continue;
        }
        parts = splitParts(in.line);
        if (!parts.isEmpty() && allDigits(parts.first()))
            break;
    }
    const int n = parts.size();
    if (n < 2 || n > Lut3D::MaxSize)
        return false;
    t->start(n);
    int largest = 0;
    for (int i = 0; i < t->count(); ++i) {
        int v[3];
        if (!in.nextData() || scanInts(in.line, v, 3) != 3)
            return false;
        float* e = t->at(i / (n * n), (i / n) % n, i % n);
        for (int c = 0; c < 3; ++c) {
            e[c] = float(v[c]);
            largest = std::max(largest, v[c]);
        }
    }
    // The output depth is that of the data: 10, 12, 14 or 16 bits, whatever the input shaper
    // says. The program's own files hold 12 bits whatever their largest value.
    double divisor = 65535.0;
    for (int bits : {10, 12, 14}) {
        if (largest <= (1 << bits) - 1) {
            divisor = (1 << bits) - 1;
            break;
        }
    }
    if (own)
        divisor = 4095.0;
    float* p = t->rgb.get();
    for (int i = 0; i < 3 * t->count(); ++i)
        p[i] = float(p[i] / divisor);
    return true;
}

bool readDat(LineReader& in, Staging* t)
{
    if (!in.nextData())
        return false;
    int n = 33;
    bool pending = true;
    if (startsWith(in.line, "3DLUTSIZE")) {
        n = toInt(in.line + 9, 0);
        pending = false;
    }
    // A size of 1 would leave the identity without a step (0 / 0).
    if (n < 2 || n > Lut3D::MaxSize)
        return false;
    // Each entry starts as its identity point when its line comes, so a file cut short costs no
    // fill of the whole table first.
    t->allocate(n);
    for (int i = 0; i < t->count(); ++i) {
        if (!pending && !in.nextData())
            return false;
        pending = false;
        float v[3];
        const int k = scanFloats(in.line, v, 3);
        const int r = i / (n * n), g = (i / n) % n, b = i % n;
        float* p = t->at(r, g, b);
        p[0] = float(r) / float(n - 1);
        p[1] = float(g) / float(n - 1);
        p[2] = float(b) / float(n - 1);
        std::copy(v, v + k, p);
    }
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool readLook(LineReader& in, Staging* t)
{
    do {
        if (!in.next())
            return false;
    } while (!startsWith(skipBlanks(in.line), "<LUT>") && !startsWith(skipBlanks(in.line), "<lut>"));
    do {
        if (!in.next())
            return false;
    } while (!startsWith(skipBlanks(in.line), "<size>"));
    QByteArray text(skipBlanks(in.line) + 6);
    const int close = text.indexOf("</size>");
    if (close >= 0)
        text.truncate(close);
    text.replace('"', QByteArray());
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    if (!ok || n < 2 || n > Lut3D::MaxSize)
        return false;
    do {
        if (!in.next())
            return false;
    } while (!startsWith(skipBlanks(in.line), "<data>"));
    t->start(n);
    const qint64 values = qint64(t->count()) * 3;
    qint64 value = 0;
    quint32 bits = 0;
    int digits = 0;
    while (value < values && in.next()) {
        for (const char* s = in.line; *s && value < values; ++s) {
            const int h = hexValue(*s);
            if (h < 0)
                continue;
            // Two digits per byte, the first byte lowest in memory (little-endian).
            const int byte = digits / 2;
            bits |= quint32(h) << (8 * byte + (digits % 2 == 0 ? 4 : 0));
            if (++digits < 8)
                continue;
            float f;
            std::memcpy(&f, &bits, sizeof f);
            f = f == f ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
            const int entry = int(value / 3), channel = int(value % 3);
            // Blue, green, red per entry.
            t->at(entry / (n * n), (entry % (n * n)) / n, entry % n)[2 - channel] = f;
            ++value;
            bits = 0;
            digits = 0;
        }
    }
    // A table cut short is refused, as in the other formats.
    return value == values;
}

bool readM3d(LineReader& in, Staging* t)
{
    int inputs = -1, outputs = -1;
    while (true) {
        if (!in.next())
            return false;
        if (startsWith(in.line, "values"))
            break;
        if (startsWith(in.line, "in"))
            inputs = toInt(in.line + 2, 0);
        else if (startsWith(in.line, "out"))
            outputs = toInt(in.line + 3, 0);
    }
    char letters[3] = {0, 0, 0};
    const char* s = in.line + 6;
    for (char& letter : letters) {
        s = skipBlanks(s);
        letter = *s;
        while (*s && !std::isspace(uchar(*s)))
            ++s;
    }
    const int columns[3] = {letters[0] == 'b' ? 2 : (letters[0] == 'g' ? 1 : 0),
                            letters[1] == 'b' ? 2 : (letters[1] == 'r' ? 0 : 1),
                            letters[2] == 'g' ? 1 : (letters[2] == 'r' ? 0 : 2)};
    constexpr int most = Lut3D::MaxSize * Lut3D::MaxSize * Lut3D::MaxSize;
    if (inputs < 2 || inputs > most || outputs < 2 || outputs > most)
        return false;
    int n = 2;
    while (n * n * n < inputs)
        ++n;
    const float unit = 1.0f / float(outputs - 1);
    t->start(n);
    for (int i = 0; i < t->count(); ++i) {
        float v[4];
        if (!in.next())
            return false;
        const int k = scanFloats(in.line, v, 4);
        if (k < 3)
            return false;
        const int first = k == 4 ? 1 : 0;
        float* e = t->at(i / (n * n), (i / n) % n, i % n);
        for (int c = 0; c < 3; ++c)
            e[c] = v[first + columns[c]] * unit;
    }
    return true;
}

// One whole line however long, up to limit bytes; false at the end or past the limit.
bool wholeLine(LineReader& in, QByteArray* text, int limit)
{
    text->clear();
    while (in.next()) {
        const int length = int(std::strlen(in.line));
        if (text->size() + length > limit)
            return false;
        text->append(in.line, length);
        if (length > 0 && in.line[length - 1] == '\n')
            return true;
    }
    return !text->isEmpty();
}

// The next whole line that is not blank.
bool wholeDataLine(LineReader& in, QByteArray* text, int limit)
{
    while (wholeLine(in, text, limit)) {
        if (!LineReader::isComment(text->constData()))
            return true;
    }
    return false;
}

// Every number of a line, at most max of them; false for text that is no number or too many.
bool lineFloats(const QByteArray& text, std::vector<float>* out, int max)
{
    out->clear();
    const char* s = text.constData();
    while (true) {
        s = skipBlanks(s);
        if (*s == 0)
            return true;
        char* end = nullptr;
        const float v = std::strtof(s, &end);
        if (end == s || int(out->size()) >= max)
            return false;
        out->push_back(v);
        s = end;
    }
}

bool readCsp(LineReader& in, Staging* t)
{
    if (!in.nextData() || !startsWith(in.line, "CSPLUTV100"))
        return false;
    if (!in.nextData() || !startsWith(in.line, "3D"))
        return false;
    // A line of the prelut holds up to MaxShaperPoints numbers.
    constexpr int limit = MaxShaperPoints * 32;
    QByteArray text;
    if (!wholeDataLine(in, &text, limit))
        return false;
    if (startsWith(skipBlanks(text.constData()), "BEGIN METADATA")) {
        do {
            if (!wholeLine(in, &text, limit))
                return false;
        } while (!startsWith(skipBlanks(text.constData()), "END METADATA"));
        if (!wholeDataLine(in, &text, limit))
            return false;
    }
    // The prelut: per channel a count, its inputs and the grid coordinates (0..1) they go to.
    for (int c = 0; c < 3; ++c) {
        const QList<QByteArray> parts = splitParts(text.constData());
        if (parts.size() != 1 || !allDigits(parts.first()))
            return false;
        const int count = toInt(parts.first().constData(), 10);
        if (count < 2 || count > MaxShaperPoints)
            return false;
        std::vector<float> inputs, outputs;
        if (!wholeDataLine(in, &text, limit) || !lineFloats(text, &inputs, count) || int(inputs.size()) != count)
            return false;
        if (!wholeDataLine(in, &text, limit) || !lineFloats(text, &outputs, count) || int(outputs.size()) != count)
            return false;
        Lut3D::Shaper& curve = t->shapers[c];
        bool identity = true;
        for (int i = 0; i < count; ++i) {
            if (!std::isfinite(inputs[size_t(i)]) || (i && !(inputs[size_t(i)] >= inputs[size_t(i - 1)])))
                return false;
            const float output = std::isfinite(outputs[size_t(i)]) ? outputs[size_t(i)] : 0.0f;
            curve.push_back({inputs[size_t(i)], output});
            identity &= inputs[size_t(i)] == output;
        }
        if (identity && curve.front().input <= 0.0f && curve.back().input >= 1.0f)
            curve.clear();
        if (!wholeDataLine(in, &text, limit))
            return false;
    }
    const QList<QByteArray> parts = splitParts(text.constData());
    if (parts.size() != 3 || !std::all_of(parts.begin(), parts.end(), allDigits))
        return false;
    const int n = toInt(parts.first().constData(), 10);
    if (n < 2 || n > Lut3D::MaxSize)
        return false;
    t->start(n);
    for (int i = 0; i < t->count(); ++i) {
        if (!in.nextData())
            return false;
        float v[3];
        const int k = scanFloats(in.line, v, 3);
        std::copy(v, v + k, t->at(i % n, (i / n) % n, i / (n * n)));
    }
    return true;
}

} // namespace

bool Lut3D::load(const QString& path)
{
    if (path.isEmpty())
        return false;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : path.mid(dot + 1).toLower();
    QFile file;
    if (!RegularFile::open(file, path, MaxFileBytes))
        return false;
    file.setTextModeEnabled(true);
    return load(&file, extension);
}

bool Lut3D::load(QIODevice* device, const QString& extension)
{
    if (!device || !device->isReadable())
        return false;
    LineReader in{device, {}};
    Staging table;
    const QString ext = extension.toLower();
    bool ok = false;
    if (ext == QLatin1String("dat"))
        ok = readDat(in, &table);
    else if (ext == QLatin1String("3dl"))
        ok = read3dl(in, &table);
    else if (ext == QLatin1String("cube"))
        ok = readCube(in, &table);
    else if (ext == QLatin1String("m3d") || ext == QLatin1String("mga"))
        ok = readM3d(in, &table);
    else if (ext == QLatin1String("look"))
        ok = readLook(in, &table);
    else if (ext == QLatin1String("csp"))
        ok = readCsp(in, &table);
    // Only a complete read replaces the table.
    if (ok) {
        assign(table.n, table.rgb.get());
        setShapers(table.shapers);
    }
    return ok;
}

namespace {

// Rounded to the nearest integer, halves up, for a value that may be anything.
int roundedLevel(double v)
{
    if (!(v == v))
        return 0;
    return int(std::floor(std::clamp(v, -1e9, 1e9) + 0.5));
}

// Writes header and then line(i, j, k) for every entry of a size^3 table, i outermost,
// atomically and one slice of i at a time.
// Through the one road that replaces files: a failed write or sync leaves the old file whole.
template <class Line>
bool writeTableText(const QString& path, int size, QByteArray header, const Line& line, QString* error)
{
    FS::AtomicFile file(path, QStringLiteral("export"));
    if (!file.open(error))
        return false;
    QByteArray text = std::move(header);
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            for (int k = 0; k < size; ++k)
                text += line(i, j, k);
        }
        // A failed write is remembered and named by finish.
        if (file.device()->write(text) != text.size())
            break;
        text.clear();
    }
    return file.finish(error) && file.commit(error);
}

} // namespace

float Lut3D::writtenCoordinate(int channel, int index, int size) const
{
    // Without a shaper the written points are the grid's own, as the program always wrote them.
    if (!m_shaped)
        return float(index) * (float(m_size - 1) / float(size - 1));
    return gridCoordinate(channel, float(index) / float(size - 1));
}

bool Lut3D::saveCube(const QString& path, int size, QString* error) const
{
    if (m_size < 2)
        return false;
    size = std::clamp(size, 2, int(MaxSize));
    const QByteArray header = "# Created by DuskmeadowX\nDOMAIN_MIN 0.0\nDOMAIN_MAX 1.0\nLUT_3D_SIZE " +
                              QByteArray::number(size) + '\n';
    // Red runs fastest in a cube file.
    return writeTableText(path, size, header, [&](int i, int j, int k) -> QByteArray {
        float rgb[3];
        lookupTrilinear(writtenCoordinate(0, k, size), writtenCoordinate(1, j, size), writtenCoordinate(2, i, size), rgb);
        return QByteArray::number(double(rgb[0]), 'g', 6) + ' ' + QByteArray::number(double(rgb[1]), 'g', 6) + ' ' +
               QByteArray::number(double(rgb[2]), 'g', 6) + '\n';
    }, error);
}

bool Lut3D::save3dl(const QString& path, int size, QString* error) const
{
    if (m_size < 2)
        return false;
    size = std::clamp(size, 2, int(MaxSize));
    QByteArray header = "# Created by DuskmeadowX\n";
    for (int i = 0; i < size; ++i) {
        if (i)
            header += ' ';
        header += QByteArray::number(roundedLevel(i * 1023.0 / (size - 1)));
    }
    header += '\n';
    return writeTableText(path, size, header, [&](int i, int j, int k) -> QByteArray {
        float rgb[3];
        lookupTrilinear(writtenCoordinate(0, i, size), writtenCoordinate(1, j, size), writtenCoordinate(2, k, size), rgb);
        return QByteArray::number(roundedLevel(rgb[0] * 4095.0)) + ' ' + QByteArray::number(roundedLevel(rgb[1] * 4095.0)) +
               ' ' + QByteArray::number(roundedLevel(rgb[2] * 4095.0)) + '\n';
    }, error);
}
