/*
 * Builds zero-filled rasters on reference-counted pixel blocks. Each initialize overload derives
 * the strides from the encoding and size, then allocates a store for setStore, which takes a
 * reference and drops the one on the previous block. Pixels are freed when the last holder of a
 * store lets go, which may be after the raster itself is gone.
 */
#include "editor/artistic/OgfImage.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace OGF {

Counted::~Counted() = default;

// Calls must pair with ref(): the count starts at 0, so one ref() and one unref() delete the
// object, and nothing may touch it afterwards.
void Counted::unref()
{
    if (--m_count == 0)
        delete this;
}

ImageStore::ImageStore(int bytesPerPixel, int dimension, int width, int height, int depth)
    : m_bytesPerPixel(std::max(0, bytesPerPixel))
    , m_dimension(dimension)
    , m_width(std::max(0, width))
    , m_height(std::max(0, height))
    , m_depth(std::max(0, depth))
{
    // 64-bit size: a product of four ints overflows long before memory runs out.
    const size_t bytes = size_t(m_bytesPerPixel) * size_t(m_width) * size_t(m_height) * size_t(m_depth);
    // At least one byte is allocated, so an unknown encoding (0 bytes a pixel) or an empty size
    // still gets a block.
    m_data = new unsigned char[std::max<size_t>(bytes, 1)];
    std::memset(m_data, 0, std::max<size_t>(bytes, 1));
}

ImageStore::~ImageStore()
{
    delete[] m_data;
}

int Image::bytesPerPixel(int encoding)
{
    switch (encoding) {
    case 0:
    case 1:
        return 1;
    case 2:
    case 3:
    case 11:
        return 3;
    case 4:
    case 6:
    case 7:
        return 4;
    case 5:
        return 2;
    case 8:
        return 8;
    case 9:
        return 12;
    case 10:
        return 16;
    default:
        return 0;
    }
}

Image::Image(int encoding, int width, int height)
{
    // The constructor's own call: no derived override is reached from here.
    Image::initialize(encoding, width, height);
}

Image::Image(int encoding, int width, int height, int depth)
{
    Image::initialize(encoding, width, height, depth);
}

Image::~Image()
{
    if (m_store)
        m_store->unref();
}

void Image::setStore(ImageStore* store)
{
    // Referenced before the old one is released, or binding the store already held could delete
    // it.
    store->ref();
    if (m_store)
        m_store->unref();
    m_store = store;
    m_data = store->data();
}

void Image::initialize(int encoding, int width, int height, int depth)
{
    m_encoding = encoding;
    m_bytesPerPixel = bytesPerPixel(encoding);
    m_width = width;
    m_height = height;
    m_depth = depth;
    m_dimension = depth != 1 ? 3 : (height == 1 ? 1 : 2);
    m_stride[0] = m_bytesPerPixel;
    m_stride[1] = width * m_bytesPerPixel;
    m_stride[2] = width * height * m_bytesPerPixel;
    setStore(new ImageStore(m_bytesPerPixel, 3, width, height, depth));
}

void Image::initialize(int encoding, int width, int height)
{
    m_encoding = encoding;
    m_bytesPerPixel = bytesPerPixel(encoding);
    m_width = width;
    m_height = height;
    m_depth = 1;
    m_dimension = height == 1 ? 1 : 2;
    m_stride[0] = m_bytesPerPixel;
    m_stride[1] = width * m_bytesPerPixel;
    // A zero slice stride makes pixel() ignore z. A 10 by 5 raster of encoding 7 has strides 4, 40
    // and 0, so pixel (2, 3) starts at byte 8 + 120 = 128.
    m_stride[2] = 0;
    setStore(new ImageStore(m_bytesPerPixel, 2, width, height, 1));
}

void Image::initialize(int encoding, int width)
{
    m_encoding = encoding;
    m_bytesPerPixel = bytesPerPixel(encoding);
    m_width = width;
    m_height = 1;
    m_depth = 1;
    m_dimension = 1;
    m_stride[0] = m_bytesPerPixel;
    m_stride[1] = 0;
    m_stride[2] = 0;
    setStore(new ImageStore(m_bytesPerPixel, 1, width, 1, 1));
}

} // namespace OGF
