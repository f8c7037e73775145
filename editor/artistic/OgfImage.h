#pragma once

// A small raster of one, two or three dimensions for the low-poly filter's float planes, apart
// from the toolkit's image classes. Its pixel memory lives in a separately counted store, so
// several rasters can share one block.
namespace OGF {

// Base of the counted types. A holder that keeps an object adds a reference and releases it
// again; the last release deletes it. An object nobody took a reference to belongs to whoever
// made it.
class Counted {
public:
    Counted() = default;
    virtual ~Counted();

    void ref() { ++m_count; }
    // Deletes the object when this was its last reference.
    void unref();
    int refCount() const { return m_count; }

private:
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

    int m_count = 0;
};

// The zero-filled pixel memory of a raster.
class ImageStore : public Counted {
public:
    ImageStore(int bytesPerPixel, int dimension, int width, int height, int depth);
    ~ImageStore() override;

    int bytesPerPixel() const { return m_bytesPerPixel; }
    int dimension() const { return m_dimension; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int depth() const { return m_depth; }
    unsigned char* data() const { return m_data; }

private:
    int m_bytesPerPixel;
    int m_dimension;
    int m_width;
    int m_height;
    int m_depth;
    unsigned char* m_data = nullptr;
};

class Image : public Counted {
public:
    // Bytes per pixel of a colour encoding; 0 for one the table does not know.
    static int bytesPerPixel(int encoding);

    Image(int encoding, int width, int height);
    Image(int encoding, int width, int height, int depth);
    ~Image() override;

    virtual void initialize(int encoding, int width, int height, int depth);
    virtual void initialize(int encoding, int width, int height);
    virtual void initialize(int encoding, int width);
    virtual void hook() {}

    int encoding() const { return m_encoding; }
    ImageStore* store() const { return m_store; }
    // Byte strides of a pixel, a line and a slice.
    int stride(int axis) const { return m_stride[axis]; }
    unsigned char* data() const { return m_data; }
    int dimension() const { return m_dimension; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int depth() const { return m_depth; }
    int bytesPerPixel() const { return m_bytesPerPixel; }
    unsigned char* pixel(int x, int y, int z = 0) const
    {
        return m_data + long(x) * m_stride[0] + long(y) * m_stride[1] + long(z) * m_stride[2];
    }
private:
    void setStore(ImageStore* store);

    int m_encoding = 0;
    ImageStore* m_store = nullptr;
    int m_stride[3] = {0, 0, 0};
    unsigned char* m_data = nullptr;
    int m_dimension = 0;
    int m_width = 0;
    int m_height = 0;
    int m_depth = 0;
    int m_bytesPerPixel = 0;
};

} // namespace OGF
