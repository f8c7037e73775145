#pragma once

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <list>

class LightRandom;

// What a lens-flare worker keeps between renders: picture numbers, element pictures and the
// attribute maps they were made from, and finished copies. Used from one thread at a time.
// Both picture caches are bounded in bytes besides the copy count, so a preset of many large
// pictures cannot take the machine's memory.
class LightRenderCache {
public:
    static constexpr int MaxProcessedCopies = 10000;

    LightRenderCache();

    // Empties what the new request invalidates; true when the preset must be read again.
    bool update(const QString& path, const QSize& imageSize, int seed, bool tint, quint32 tintColor);
    void clear();
    // Empties everything and forgets the last request, so the next update reads the preset.
    void reset();
    void dropTintCaches();

    int pictureNumber(const QString& key);
    // The element or bitmap picture of an object's "file"; fresh when made now.
    // random: the render's generator, as the scene loop seeded it for the object.
    QImage elementPicture(const QString& key, const QVariantMap& attributes, const QSize& photoSize,
                          const QString& rootPath, bool* fresh, LightRandom* random = nullptr);
    bool lookupProcessed(const QString& copyKey, QImage* image) const;
    void storeProcessed(const QString& copyKey, const QImage& image);
    void dropProcessedCopies(const QString& pictureKey, int number);

    int processedCount() const { return m_processed.size(); }
    // Keys in the copies' eviction queue; one a stored copy.
    int processedQueueLength() const { return m_processed.queueLength(); }
    int elementPictureCount() const { return m_pictures.size(); }
    int elementPictureQueueLength() const { return m_pictures.queueLength(); }
    // Pictures made so far (element renders and bitmap loads), for tests and timings.
    int renderCount() const { return m_renders; }
    void setByteLimits(qint64 pictureBytes, qint64 processedBytes);
    // Name, size and milliseconds of every "$" picture painted since the last clearTimings.
    struct Timing {
        QString name;
        QSize size;
        int milliseconds = 0;
    };
    const QVector<Timing>& timings() const { return m_timings; }
    void clearTimings() { m_timings.clear(); }
    // Applied to every freshly painted element picture before it is cached (the worker's blurs).
    void setElementFinisher(std::function<QImage(const QImage&, const QVariantMap&)> finisher)
    {
        m_finisher = std::move(finisher);
    }

private:
    // Pictures by key in the order they were stored, with their bytes counted: each stored
    // picture has one place in the queue, which goes when it goes.
    class PictureQueue {
    public:
        int size() const { return m_entries.size(); }
        int queueLength() const { return int(m_order.size()); }
        bool isEmpty() const { return m_order.empty(); }
        qint64 bytes() const { return m_bytes; }
        const QImage* find(const QString& key) const;
        // Replaces an entry of that key; the new one is the newest.
        void insert(const QString& key, const QImage& image);
        void remove(const QString& key);
        // Removes the oldest entry and gives its key.
        QString removeOldest();
        void removeIf(const std::function<bool(const QString&)>& match);
        void clear();

    private:
        struct Entry {
            QImage image;
            std::list<QString>::iterator place;
        };
        QHash<QString, Entry> m_entries;
        std::list<QString> m_order;
        qint64 m_bytes = 0;
    };

    void evictPictures(qint64 incoming);

    QHash<QString, int> m_numbers;
    PictureQueue m_pictures;
    QHash<QString, QVariantMap> m_parameters;
    PictureQueue m_processed;
    qint64 m_maxPictureBytes;
    qint64 m_maxProcessedBytes;
    int m_renders = 0;
    QVector<Timing> m_timings;
    std::function<QImage(const QImage&, const QVariantMap&)> m_finisher;

    bool m_primed = false;
    QString m_path;
    QSize m_size;
    int m_seed = 0;
    bool m_tint = false;
    quint32 m_tintColor = 0;
};

// Loads a "file" picture of a preset: a resource path as it is, any other path only inside
// the preset's folder, read as a regular file within the size and decode limits.
QImage loadLightBitmap(const QString& file, const QString& rootPath);
