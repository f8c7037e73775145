/*
 * Reduces an image's colours to a small palette with an octree and maps the pixels to it with
 * error diffusion. Adding a colour walks down the tree by one bit of each channel per level and
 * sums it up in a leaf; when there are too many leaves, reduceTree folds the deepest nodes into
 * their parents. fillPalette then writes the leaf averages and numbers the leaves, and ditherImage
 * looks those numbers up through paletteIndex. So the colours must be added first, the palette
 * filled next and the image dithered last, with a map in the same order as the palette.
 */
#include "image/gif/CQuantizer.h"

#include <gif_lib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace IMG {

namespace {

const uchar Masks[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// Picks one of eight children from one bit of each channel, the highest bit at level 0. Red 200,
// green 100, blue 255 at level 0 have top bits 1, 0, 1 and give 4 + 0 + 1 = 5. level must stay
// below 8, the length of Masks.
inline int octant(uchar red, uchar green, uchar blue, quint32 level)
{
    const uchar mask = Masks[level];
    return ((red & mask) ? 4 : 0) | ((green & mask) ? 2 : 0) | ((blue & mask) ? 1 : 0);
}

inline int clampChannel(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

} // namespace

// While colours are added the tree may keep at least 16 leaves, even for a smaller maximum. Eight
// bits are the most a channel has.
CQuantizer::CQuantizer(unsigned maximumColors, unsigned bits)
    : workingMaximum(maximumColors < 16 ? 16 : maximumColors),
      maximum(maximumColors),
      colorBits(bits > 8 ? 8 : bits)
{
}

CQuantizer::~CQuantizer()
{
    deleteNode(tree);
}

// Frees the children before their parent, with free because addColor uses calloc. It does not
// unlink nodes from the reducible lists, so callers must see to it that no list still points into
// the freed part.
void CQuantizer::deleteNode(Node* node)
{
    if (!node)
        return;
    for (Node* child : node->children)
        deleteNode(child);
    std::free(node);
}

void CQuantizer::clear()
{
    deleteNode(tree);
    tree = nullptr;
    leafCount = 0;
    // The lists point into the tree just freed and must be emptied with it.
    for (Node*& head : reducible)
        head = nullptr;
}

void CQuantizer::addColor(uchar red, uchar green, uchar blue)
{
    // slot points at the link to follow, so a new node can be hooked in the same way at the root
    // or below any parent.
    Node** slot = &tree;
    quint32 level = 0;
    for (;;) {
        if (!*slot) {
            Node* node = static_cast<Node*>(std::calloc(1, sizeof(Node)));
            // Without memory this colour is dropped; nothing has been linked or counted yet, so
            // the tree stays consistent.
            if (!node)
                return;
            // Leaves are born at depth colorBits. With 5 bits, channel values 200 to 207 share
            // their upper bits and so fall into the same leaf.
            if (level == colorBits) {
                node->leaf = true;
                ++leafCount;
            } else {
                // Inner nodes are put at the head of their level's list, from which reduceTree
                // takes them.
                node->next = reducible[level];
                reducible[level] = node;
            }
            *slot = node;
        }
        Node* node = *slot;
        // This can also be a folded node higher up, which then takes in all later colours of its
        // branch.
        if (node->leaf) {
            ++node->pixelCount;
            node->redSum += red;
            node->greenSum += green;
            node->blueSum += blue;
            return;
        }
        slot = &node->children[octant(red, green, blue, level)];
        ++level;
    }
}

void CQuantizer::reduceTree()
{
    // Takes the deepest level that has inner nodes. Their children must then be leaves, so
    // deleting them leaves no dangling entry in a list and loses no sums.
    int level = int(colorBits) - 1;
    while (level > 0 && !reducible[level])
        --level;
    if (level < 0)
        level = 0;
    Node* node = reducible[level];
    if (!node)
        return;
    // Unlinked because the node becomes a leaf and must not be folded again.
    reducible[level] = node->next;
    node->next = nullptr;

    quint32 count = 0;
    quint64 red = 0, green = 0, blue = 0;
    int children = 0;
    for (Node*& child : node->children) {
        if (!child)
            continue;
        count += child->pixelCount;
        red += child->redSum;
        green += child->greenSum;
        blue += child->blueSum;
        deleteNode(child);
        child = nullptr;
        ++children;
    }
    node->leaf = true;
    node->pixelCount = count;
    node->redSum = red;
    node->greenSum = green;
    node->blueSum = blue;
    // The children vanish and one leaf appears: folding 5 children lowers the count by 4, folding
    // a single child leaves it unchanged.
    leafCount -= quint32(children - 1);
}

void CQuantizer::reduceTo(unsigned count)
{
    while (leafCount > count) {
        const quint32 before = leafCount;
        reduceTree();
        // An unchanged count alone is no reason to stop, since folding a single child changes
        // nothing. Once the root is folded too, nothing is left to merge; with count 0 this is
        // what ends the loop.
        if (leafCount == before && !reducible[0])
            break;
    }
}

// Reads the rows as 32-bit ARGB values, so the image must already be in such a format. Pixels with
// alpha below 128 do not shape the palette.
bool CQuantizer::addImage(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const quint32* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 p = row[x];
            if (qAlpha(p) < 128)
                continue;
            addColor(uchar(qRed(p)), uchar(qGreen(p)), uchar(qBlue(p)));
            // A loop, because one fold may not lower the count. Reducing after each pixel keeps
            // the tree small however many colours the image has.
            while (leafCount > workingMaximum)
                reduceTree();
        }
    }
    // Below 16 colours the tree still reduces to 16 leaves while adding; merge the rest here.
    if (maximum < workingMaximum)
        reduceTo(maximum);
    return true;
}

bool CQuantizer::addPixels(const quint32* pixels, int count)
{
    for (int i = 0; i < count; ++i) {
        const quint32 p = pixels[i];
        if (qAlpha(p) >= 128)
            addColor(uchar(qRed(p)), uchar(qGreen(p)), uchar(qBlue(p)));
    }
    // Reduced only after the whole run, so the tree can grow by up to count leaves in between.
    while (leafCount > workingMaximum)
        reduceTree();
    if (maximum < workingMaximum)
        reduceTo(maximum);
    return true;
}

void CQuantizer::fillNode(const Node* node, uchar* rgb, quint32* index)
{
    if (!node)
        return;
    if (node->leaf) {
        // The average is cut to a whole number: red values 10 and 13 give 23 / 2 = 11.
        const quint32 n = node->pixelCount ? node->pixelCount : 1;
        uchar* entry = rgb + 3 * (*index);
        entry[0] = uchar(node->redSum / n);
        entry[1] = uchar(node->greenSum / n);
        entry[2] = uchar(node->blueSum / n);
        // alphaSum is reused to hold the leaf's palette index, which paletteIndex reads back.
        const_cast<Node*>(node)->alphaSum = *index;
        ++*index;
        return;
    }
    for (const Node* child : node->children)
        fillNode(child, rgb, index);
}

// Writes 3 bytes per leaf without checking the room: 256 leaves need 768 bytes. Colours added or
// folded afterwards make the numbering stale.
void CQuantizer::fillPalette(uchar* rgb)
{
    quint32 index = 0;
    fillNode(tree, rgb, &index);
}

// Returns -1 when the path ends at a missing child, as happens for a colour that dithering has
// shifted away from those added, or when the tree is empty.
int CQuantizer::paletteIndex(uchar red, uchar green, uchar blue) const
{
    const Node* node = tree;
    quint32 level = 0;
    while (node && !node->leaf) {
        if (level >= 8)
            return -1;
        node = node->children[octant(red, green, blue, level)];
        ++level;
    }
    return node ? int(node->alphaSum) : -1;
}

void CQuantizer::ditherImage(const QImage& image, const ColorMapObject* map, QByteArray& out,
                             int transparentIndex) const
{
    const int width = image.width();
    const int height = image.height();
    const qint64 total = qint64(width) * height;
    if (width <= 0 || height <= 0 || !map || total > INT_MAX) {
        out.clear();
        return;
    }
    // out is enlarged but not shrunk; the indices fill its first width * height bytes, row after
    // row without padding.
    if (out.size() < total)
        out.resize(int(total));
    uchar* dst = reinterpret_cast<uchar*>(out.data());

    // Errors are added to copies of two rows, so the image stays unchanged. The extra entry takes
    // the error pushed past the right edge, which saves a test for the last column.
    std::vector<quint32> current(size_t(width) + 1);
    std::vector<quint32> next(size_t(width) + 1);
    auto loadRow = [&](std::vector<quint32>& buffer, int y) {
        const quint32* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        std::memcpy(buffer.data(), row, size_t(width) * 4);
        buffer[size_t(width)] = row[width - 1];
    };
    loadRow(current, 0);
    loadRow(next, height > 1 ? 1 : 0);

    const GifColorType* colors = map->Colors;
    const int colorCount = map->ColorCount;

    // Adds a share of the error in sixteenths; the weights 7, 3, 5 and 1 add up to 16. An error of
    // -10 at weight 7 gives -70 / 16 = -4. Fully transparent pixels are left alone, and clamping
    // keeps the channels within 0 to 255.
    auto spread = [](quint32& target, int er, int eg, int eb, int weight) {
        if (qAlpha(target) == 0)
            return;
        const int r = clampChannel(qRed(target) + er * weight / 16);
        const int g = clampChannel(qGreen(target) + eg * weight / 16);
        const int b = clampChannel(qBlue(target) + eb * weight / 16);
        target = qRgba(r, g, b, qAlpha(target));
    };

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const quint32 p = current[size_t(x)];
            // Only alpha 0 becomes the transparent entry, and it passes no error on. Without such
            // an entry these pixels are matched by colour like the rest.
            if (qAlpha(p) == 0 && transparentIndex >= 0) {
                *dst++ = uchar(transparentIndex);
                continue;
            }
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            int index = paletteIndex(uchar(r), uchar(g), uchar(b));
            if (index < 0 || index >= colorCount || index == transparentIndex) {
                // The nearest entry of the map; the transparent entry is never taken for a
                // visible pixel.
                int best = 0x30000;
                index = transparentIndex == 0 && colorCount > 1 ? 1 : 0;
                for (int i = 0; i < colorCount; ++i) {
                    if (i == transparentIndex)
                        continue;
                    const int dr = r - colors[i].Red;
                    const int dg = g - colors[i].Green;
                    const int db = b - colors[i].Blue;
                    const int d = dr * dr + dg * dg + db * db;
                    if (d < best) {
                        best = d;
                        index = i;
                        if (d == 0)
                            break;
                    }
                }
            }
            *dst++ = uchar(index);
            // Measured against the colour in the map, which is what will be shown, and not against
            // the tree's average.
            const int er = r - colors[index].Red;
            const int eg = g - colors[index].Green;
            const int eb = b - colors[index].Blue;
            if (er == 0 && eg == 0 && eb == 0)
                continue;
            spread(current[size_t(x) + 1], er, eg, eb, 7);
            if (height > 1 && y + 1 < height) {
                if (x > 0)
                    spread(next[size_t(x) - 1], er, eg, eb, 3);
                spread(next[size_t(x)], er, eg, eb, 5);
                spread(next[size_t(x) + 1], er, eg, eb, 1);
            }
        }
        if (y + 1 < height) {
            // next already carries the errors from this row, so it is swapped in rather than
            // loaded again; only the row after it is read fresh from the image.
            current.swap(next);
            if (y + 2 < height)
                loadRow(next, y + 2);
        }
    }
}

} // namespace IMG
