#include "editor/pageparts/PagePictureLoader.h"

#include "editor/objects/EditorObjectImageVector.h"
#include "image/DecodeControl.h"
#include "image/Image.h"

#include <QFutureWatcher>
#include <QtConcurrent>

PagePictureLoader::PagePictureLoader(QObject* parent) : QObject(parent) {}

PagePictureLoader::~PagePictureLoader()
{
    if (m_cancel)
        *m_cancel = true;
}

void PagePictureLoader::load(const QString& path)
{
    const quint64 generation = ++m_generation;
    if (m_cancel)
        *m_cancel = true;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    auto* watcher = new QFutureWatcher<QImage>(this);
    ++m_pending;
    setBusy(true);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation, path] {
        --m_pending;
        const QImage picture = watcher->result();
        watcher->deleteLater();
        if (generation != m_generation)
            return;
        setBusy(false);
        emit loaded(path, picture);
    });
    // A large or slow picture is decoded, a metafile converted and drawn, on a pool thread: the
    // window keeps painting. The task holds only its own copy of the path: a page closed
    // meanwhile loses nothing.
    watcher->setFuture(QtConcurrent::run([path, cancel = m_cancel] {
        const IMG::DecodeControl::Scope scope(cancel.get());
        return EditorObjectImageVector::isMetafileFile(path) ? EditorObjectImageVector::metafilePicture(path)
                                                             : IMG::Image(path).image();
    }));
}

void PagePictureLoader::cancel()
{
    ++m_generation;
    if (m_cancel)
        *m_cancel = true;
    setBusy(false);
}

void PagePictureLoader::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}
