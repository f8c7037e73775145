/*
 * Emits the picture of a picked file, directly for bitmaps and through a future watcher for
 * metafiles. Each load or cancel raises m_generation, which makes results of earlier conversions
 * stale.
 */
#include "editor/distort/PagePictureLoader.h"

#include "editor/objects/EditorObjectImageVector.h"
#include "image/Image.h"

#include <QFutureWatcher>
#include <QtConcurrent>

PagePictureLoader::PagePictureLoader(QObject* parent) : QObject(parent) {}

void PagePictureLoader::load(const QString& path)
{
    const quint64 generation = ++m_generation;
    if (!EditorObjectImageVector::isMetafileFile(path)) {
        // Emitted before load returns, so receivers must already be connected.
        emit loaded(path, IMG::Image(path).image());
        return;
    }
    auto* watcher = new QFutureWatcher<QImage>(this);
    ++m_pending;
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation, path] {
        // Stale conversions count down too, so isLoading stays true after cancel until they
        // finish.
        --m_pending;
        const QImage picture = watcher->result();
        watcher->deleteLater();
        if (generation == m_generation)
            emit loaded(path, picture);
    });
    // The task holds only its own copy of the path: a page closed meanwhile loses nothing.
    watcher->setFuture(QtConcurrent::run([path] { return EditorObjectImageVector::metafilePicture(path); }));
}

void PagePictureLoader::cancel()
{
    ++m_generation;
}
