#pragma once

#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

// Fill tiles of a user's file asked for on the window's thread are decoded on the pool: the file
// may be anything. A paint that repaints on tileReady (one with a Collect open) paints the fill's
// colour meanwhile; any other asker on that thread waits for the pool (a picture made there
// once must not keep the colour, and pool work a waiter runs in its own thread lands here too).
// One decode per tile key however many ask; the work puts its tile in the fills' shared store,
// a failed one too (then the colour stays).
class CoBrushTiles : public QObject {
    Q_OBJECT
public:
    // Lives on the application's thread, where tileReady is emitted.
    static CoBrushTiles* instance();

    // Whether a tile of a user's file asked for on this thread is decoded on the pool: on the
    // window's thread. Elsewhere (filter workers) tiles decode in line.
    static bool decodesLater();
    // Files shipped with the program (resources, the pattern and texture folders) are read in
    // line, as the program's own shapes are.
    static bool isOwnFile(const QString& file);

    // Starts the decode of key on the pool unless one is running. With a Collect open on this
    // thread (and no Wait) the key is noted there and a null image returned until the tile is
    // made; otherwise the decode is waited for, at most the Wait's limit (else 30 s), and its
    // tile returned.
    QImage request(const QString& key, std::function<QImage()> work);
    bool isPending(const QString& key) const;
    // Blocks until the decodes of keys end or msecs pass; false when some did not end.
    bool wait(const QSet<QString>& keys, int msecs);

    // Collects the keys of the tiles the paints on this thread left pending while it is open.
    class Collect {
    public:
        Collect();
        ~Collect();
        Collect(const Collect&) = delete;
        Collect& operator=(const Collect&) = delete;
        const QSet<QString>& keys() const { return m_keys; }

    private:
        friend class CoBrushTiles;
        QSet<QString> m_keys;
        Collect* m_outer;
    };

    // While open, fills painted on this thread wait up to msecs for their tiles: a picture
    // rendered to be kept must show the real tile, not the colour.
    class Wait {
    public:
        explicit Wait(int msecs);
        ~Wait();
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;

    private:
        int m_outer;
    };

    // One decode and its result (opaque to callers).
    struct Job;

signals:
    void tileReady(const QString& key);

private:
    CoBrushTiles() = default;
    void finished(const QString& key);
    std::shared_ptr<Job> job(const QString& key) const;
};
