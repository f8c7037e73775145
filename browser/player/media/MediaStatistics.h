#pragma once

#include <QString>
#include <QTime>

// Facts of one media file as the player shows and uses them: location, duration, and the
// first audio and video streams.
struct MediaStatistics {
    struct Common {
        bool available = false;
        QString codec;
        qint64 durationMs = 0;
    };
    struct AudioOnly {
        int sampleRate = 0;
        int channels = 0;
    };
    struct VideoOnly {
        int width = 0;
        int height = 0;
        // Display-matrix rotation, 0 to 359 degrees.
        int rotate = 0;
        // Frame width / height, times the sample aspect ratio when that is above 1.
        double displayAspectRatio = 0.0;
        qint64 frames = 0;
    };

    QString url;
    QTime duration; // time of day: 24 hours or more wrap around
    qint64 durationMs = 0;
    int audioStreamCount = 0;
    Common audio;
    AudioOnly audioOnly;
    Common video;
    double videoFrameRate = 0.0;
    VideoOnly videoOnly;
    // Empty when the file opened; else why not.
    QString error;

    // Reads the facts with FFmpeg. Bounded in time, so a damaged or stalled file cannot hang
    // the caller; a file that does not open gives empty facts with error set.
    static MediaStatistics probe(const QString& path);
};

namespace MediaProbe {
constexpr int TimeLimitMs = 3000;
}
