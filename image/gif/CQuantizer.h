#pragma once

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

struct ColorMapObject;

namespace IMG {

// Octree colour quantizer: reduces a picture to at most the maximum number of colours and maps
// colours to palette indices.
class CQuantizer {
public:
    struct Node {
        bool leaf;
        quint32 pixelCount;
        // 64-bit sums: a leaf of a large picture can collect billions of channel values.
        quint64 redSum;
        quint64 greenSum;
        quint64 blueSum;
        // Always 0 while adding; holds the palette index once the palette is made.
        quint64 alphaSum;
        Node* children[8];
        Node* next;
    };

    CQuantizer(unsigned maximumColors, unsigned colorBits);
    virtual ~CQuantizer();
    CQuantizer(const CQuantizer&) = delete;
    CQuantizer& operator=(const CQuantizer&) = delete;

    // ARGB32 or premultiplied ARGB32; pixels with alpha below 128 take no part.
    bool addImage(const QImage& image);
    bool addPixels(const quint32* pixels, int count);
    unsigned colorCount() const { return leafCount; }
    // rgb receives colorCount() triplets.
    void fillPalette(uchar* rgb);
    int paletteIndex(uchar red, uchar green, uchar blue) const;
    void clear();

    // One palette index per pixel, row by row, with Floyd-Steinberg error diffusion. Pixels of
    // alpha 0 get the transparent index (when it is 0 or more), which no other pixel is given.
    void ditherImage(const QImage& image, const ColorMapObject* map, QByteArray& out,
                     int transparentIndex) const;

private:
    void addColor(uchar red, uchar green, uchar blue);
    void reduceTree();
    void reduceTo(unsigned count);
    static void deleteNode(Node* node);
    void fillNode(const Node* node, uchar* rgb, quint32* index);

    Node* tree = nullptr;
    quint32 leafCount = 0;
    Node* reducible[9] = {};
    quint32 workingMaximum;
    quint32 maximum;
    quint32 colorBits;
};

} // namespace IMG
