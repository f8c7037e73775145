#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class QSvgRenderer;

// Drawings come from users, documents and presets, and Qt's DOM and SVG readers descend once per
// nested element: tens of thousands of nested groups overflow the stack. Every SVG the program
// parses itself is streamed through here first, before a DOM or renderer is built.
namespace SvgGuard {

// Elements nested deeper than this are refused; real drawings nest a few dozen levels.
constexpr int MaxNesting = 256;
// Files larger than this are not loaded, and compressed drawings are inflated no further.
constexpr qint64 MaxBytes = qint64(64) << 20;
// Qt draws (and measures) a <use> by drawing what it names, each time: groups that each use the
// next twice double the work at every level. A drawing whose elements, every reference
// expanded, pass this many is refused before a renderer is built.
constexpr qint64 MaxDrawnElements = qint64(1) << 20;

// The text of gzip-compressed bytes (".svgz"), other bytes as they are; null when the stream is
// damaged or the text would pass maxBytes.
QByteArray inflated(const QByteArray& bytes, qint64 maxBytes = MaxBytes);

// A drawing whose root states a side ("width", "height") past this many units, or one that is
// no finite number ("nan", "inf"), negative, is refused: no reader can draw or measure it. So is
// one whose "viewBox" holds such a number or a negative side.
constexpr double MaxStatedSide = 1 << 20;
// So is a side above 0 but under this many pixels ("1e-300"): it is no size.
constexpr double MinStatedPixels = 0.5;

// A root side as a reader draws it when there is no "viewBox": its number in pixels ("100",
// "100px", "10mm", "2in"...); -1 for one relative to something else ("50%", "auto", "2em"), none
// or one refusal() refuses.
double statedSide(QStringView text);

// The check a raster picture inside a drawing (the bytes of an <image>'s "data:" address) passes
// before Qt decodes it: the bytes it decodes to, or -1 to refuse it, with why set to the text key
// of the refusal when it has one ("image/toocostly", "image/datashort", "image/toolarge"; the
// drawing is refused with that text). The picture reader fills it with the bounds of a file of
// the raster's format; without one, rasters cost nothing.
using RasterCheck = qint64 (*)(const QByteArray& bytes, const char** why);
void setRasterCheck(RasterCheck check);

// Qt's handler decodes every raster of a drawing besides the drawing itself, each where it
// stands: together, every level of inline pictures counted, they decode to no more bytes than
// this (one picture at the decode limit). The one total of every road that draws a drawing.
constexpr qint64 MaxRasterBytes = qint64(1) << 30;

// Empty when the XML text streams to its end without an error, nests no deeper than
// MaxNesting, has no <use> that leads back to itself and draws no more than MaxDrawnElements
// with its references expanded (inline SVG pictures of <image> counted too), states usable root
// sides (MaxStatedSide), and every <image>
// holds its picture itself, each raster passing the raster check and all of them together
// within MaxRasterBytes ("image/toolarge" past it); otherwise the error text.
// Qt's handler would open any other reference itself, a FIFO for good: no reader here needs
// files outside the drawing, so a drawing naming one is refused.
QString refusal(const QByteArray& xml);

// The bytes the rasters inside the drawing decode to, by the raster check, up to every level of
// inline SVG pictures; -1 when refusal() refuses it. With headersOnly the raster check reads no
// more than the rasters' headers (countingHeadersOnly()): a count for a budget, taken on the
// window's thread, not the check of a drawing about to be drawn.
qint64 embeddedPictureBytes(const QByteArray& xml, bool headersOnly = false);
// Whether the raster check is running for such a count.
bool countingHeadersOnly();

// The elements the drawing would draw with every <use> expanded, up to MaxDrawnElements + 1;
// -1 when refusal() refuses it for another reason.
qint64 drawnElements(const QByteArray& xml);

// embeddedPictureBytes() of the drawing an image reader is about to read from device, from its
// position on, which is kept: -1 when refusal() refuses it or it holds more than MaxBytes.
qint64 deviceEmbeddedBytes(QIODevice* device);
// refusal() of that drawing: empty when it passes.
QString deviceRefusal(QIODevice* device);

// The drawing without its <image> elements: every one, or with externalOnly those whose address
// is no inline "data:" picture. The declarations of a DTD go too (the reader has expanded its
// entities). Empty when the XML cannot be read.
enum class Images { All, ExternalOnly };
QByteArray withoutImages(const QByteArray& xml, Images which);

// Loads the drawing (gzip-compressed bytes inflated) into renderer after the check. A refused or
// invalid drawing leaves the renderer empty, gives false and, when error is given, its text.
bool load(QSvgRenderer& renderer, const QByteArray& bytes, QString* error = nullptr);
// The same for a regular, readable file of at most maxBytes; a device or a pipe is never read.
bool loadFile(QSvgRenderer& renderer, const QString& path, qint64 maxBytes = MaxBytes, QString* error = nullptr);

} // namespace SvgGuard
