/*
 * Shares decoded images between handles, keyed by file path. Creating a handle first looks for a
 * live slot with the path's id and retains it; otherwise it reads the file, caches the image and
 * registers a new key with the manager. image() goes the other way, from slot to key to cache.
 * When a key is released, its hook removes both cache entries.
 */
#include "common/pickers/CoImageStringKey.h"

#include "common/graphics/PictureFile.h"
#include "common/shell/AppLog.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QVariant>

namespace {

struct ImageKeyState {
    // Both maps change only under the mutex, together: a key is in one exactly when it is in
    // the other.
    QMutex mutex;
    QMap<QString, int> ids;
    QMap<QString, QVariant> images;
    // Only ever counts up, so a later image does not take over an earlier id; lookups use -1 for a
    // path without one.
    int nextId = 10;
    CoImageStringKey::FileOpener opener = nullptr;
};

ImageKeyState& state()
{
    // Built on first use, so handles created during static initialisation find it ready.
    static ImageKeyState s;
    return s;
}

} // namespace

void coReferenceUnderflow(quint32 index)
{
    const QString text = QStringLiteral("References to an object have underflowed (slot %1)").arg(index);
    qWarning("%s", qPrintable(text));
    appendLog(QStringLiteral("CoReference"), text);
}

template <>
CoReferenceManager<CoImageStringKey>* CoReferenceManager<CoImageStringKey>::instance()
{
    // Never destroyed: handles may outlive every other static.
    static auto* manager = new CoReferenceManager<CoImageStringKey>;
    return manager;
}

void CoImageStringKey::setFileOpener(FileOpener opener)
{
    state().opener = opener;
}

QString CoImageStringKey::openFile(QWidget* parent)
{
    return state().opener ? state().opener(parent) : QString();
}

bool CoImageStringKey::isCached(const QString& key)
{
    QMutexLocker lock(&state().mutex);
    return state().images.contains(key);
}

int CoImageStringKey::idOf(const QString& key)
{
    QMutexLocker lock(&state().mutex);
    return state().ids.value(key, -1);
}

void releaseImageKey(CoImageStringKey* key)
{
    if (!key)
        return;
    QMutexLocker lock(&state().mutex);
    state().images.remove(key->key);
    state().ids.remove(key->key);
}

template <>
CoReference<CoImageStringKey>::CoReference(const QString& key)
{
    if (key.isEmpty())
        return;
    auto* manager = CoReferenceManager<CoImageStringKey>::instance();
    ImageKeyState& s = state();
    int knownId = -1;
    {
        QMutexLocker lock(&s.mutex);
        knownId = s.ids.value(key, -1);
    }
    // An id whose slot the manager no longer knows falls through, and the file is read afresh.
    if (knownId >= 0) {
        const int index = manager->indexOfId(knownId);
        if (index >= 0) {
            m_index = quint32(index);
            m_manager = manager;
            manager->retain(m_index);
            return;
        }
    }
    int id = 0;
    {
        // Held while decoding, so other threads' lookups wait for the file to be read.
        QMutexLocker lock(&s.mutex);
        const QImage image = PictureFile::read(key);
        // A failed read leaves the handle empty and stores nothing, so the next attempt reads the
        // file again.
        if (image.isNull())
            return;
        s.images.insert(key, QVariant::fromValue(image));
        id = s.nextId++;
    }
    auto* object = new CoImageStringKey;
    object->key = key;
    object->releaseHook = &releaseImageKey;
    // A reused slot drops its old key here, through the hook, before the new id is mapped.
    manager->add(object, this, id);
    // Locked only after add() has returned: add() can run releaseImageKey(), which takes the same
    // non-recursive mutex and would deadlock if it were already held here.
    QMutexLocker lock(&s.mutex);
    s.ids.insert(key, id);
}

template <>
QImage CoReference<CoImageStringKey>::image() const
{
    if (!m_manager)
        return QImage();
    ImageKeyState& s = state();
    QMutexLocker lock(&s.mutex);
    const CoImageStringKey* key = m_manager->keyAt(m_index);
    if (!key)
        return QImage();
    const auto it = s.images.constFind(key->key);
    if (it == s.images.constEnd())
        return QImage();
    // QImage shares its pixels implicitly, so returning it by value does not copy the picture.
    if (it.value().canConvert<QImage>())
        return it.value().value<QImage>();
    return QImage();
}

void registerImageReferenceMetaType()
{
    qRegisterMetaType<CoReference<CoImageStringKey>>("CoReference<CoImageStringKey>");
}
