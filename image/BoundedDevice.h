#pragma once

#include <QIODevice>

namespace IMG {

// A random-access device read through another, whose reads fail once the request decoding on
// this thread is cancelled or once more than a ceiling of bytes has been read since it was set:
// Qt's TIFF handler drives libtiff over the device it is given, and a failed read stops libtiff
// between its strips and tiles. The reason is given to DecodeControl::stop and kept.
class BoundedDevice : public QIODevice {
public:
    BoundedDevice(QIODevice* inner, quint64 ceiling);

    // A new ceiling, counted from now.
    void setCeiling(quint64 bytes);
    // Why reads failed ("image/toocostly", "image/cancelled"), or nullptr.
    const char* refusal() const { return m_refusal; }

    // What libtiff may read for a TIFF page: its strips or tiles (overlaps counted once) and the
    // rest of the file four times over. A strip is read once; strips that all name the same bytes
    // are read once each, and pass this soon.
    static quint64 tiffPageCeiling(QIODevice* device, int page);

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice* m_inner;
    quint64 m_ceiling;
    quint64 m_read = 0;
    const char* m_refusal = nullptr;
};

} // namespace IMG
