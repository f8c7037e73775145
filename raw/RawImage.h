#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>

class LibRaw;

// Told how far a long decode has come (0..1).
class RawProgressListener {
public:
    virtual void rawProgress(double fraction) = 0;

protected:
    ~RawProgressListener() = default;
};

// One camera raw file opened with LibRaw. The destructor closes the file and frees every buffer.
class RawImage {
public:
    enum Result {
        Ok = 0,
        Unsupported = 2, // not a file the decoder knows, or its data is damaged
        CannotOpen = 3,
        OutOfMemory = 200, // also a picture larger than the decoders allow
    };

    explicit RawImage(const QByteArray& utf8Path);
    // Reads bytes held by the caller, who keeps them alive as long as this object.
    static std::unique_ptr<RawImage> fromBuffer(const QByteArray& bytes);
    ~RawImage();
    RawImage(const RawImage&) = delete;
    RawImage& operator=(const RawImage&) = delete;

    // Identifies the file (and loads its sensor data when asked); one of Result. flag is kept
    // for callers that pass 1; progressScale scales what the listener is told.
    int decodeRawFile(bool loadData, int shot, int flag, RawProgressListener* listener,
                      double progressScale);

    // Where the raw data begins in the file; 0 when identification found none.
    qint64 dataOffset = 0;
    // The GPS words: 0-5 latitude, 6-11 longitude (numerator, denominator pairs for degrees,
    // minutes, seconds), 29 and 30 the latitude and longitude reference characters.
    quint32 gpsData[32] = {};

    // The decoder behind it, for development; valid for this object's life.
    LibRaw& processor() { return *m_raw; }

    // LibRaw reports a few dozen progress steps for a whole development (opening, unpacking, each
    // stage of the processing); past this many the decode stops with "image/toocostly".
    static constexpr int MaxProgressSteps = 4096;
    // The steps reported on this thread since its last decodeRawFile.
    static int progressSteps();

private:
    RawImage();

    // Hands the processor back to its thread's cache instead of deleting it.
    struct ProcessorRelease {
        void operator()(LibRaw* p) const;
    };

    QByteArray m_path;
    const QByteArray* m_buffer = nullptr;
    std::unique_ptr<LibRaw, ProcessorRelease> m_raw;
    bool m_opened = false;
};
