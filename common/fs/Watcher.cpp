/*
 * Narrows the engine's broadcast events to one registered location and re-emits them as simpler
 * signals. watch() swaps the registration slot; onItemChanged() then tests the enabled state, the
 * slot, the location and, for item events, the name patterns. Events arrive through a queued
 * connection, so they are handled in this object's thread, some time after they were emitted.
 */
#include "common/fs/Watcher.h"

#include "common/fs/WatcherEngine.h"
#include "common/text/PatternMatch.h"


namespace FS {

Watcher::Watcher(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
    WatcherEngine* engine = WatcherEngine::instance();
    connect(engine, &WatcherEngine::itemChanged, this, &Watcher::onItemChanged, Qt::QueuedConnection);
}

Watcher::~Watcher()
{
    if (m_id >= 0) {
        // Asking for the existing engine keeps a late destructor from creating a new one just to
        // unregister.
        if (WatcherEngine* engine = WatcherEngine::existingInstance())
            engine->removePath(m_id);
    }
}

void Watcher::watch(const PathInfo& path, const QStringList& patterns, int flags)
{
    WatcherEngine* engine = WatcherEngine::instance();
    if (m_id >= 0) {
        engine->removePath(m_id);
        m_id = -1;
    }
    m_id = engine->addPath(path, flags & 1, flags & 2, flags & 4);
    m_path = path;
    m_patterns.clear();
    for (const QString& pattern : patterns)
        m_patterns.append(QRegExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard));
    m_flags = flags;
}

void Watcher::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

void Watcher::onItemChanged(int eventFlag, FS::PathInfo pathInfo, QVariant param)
{
    if (!m_enabled || pathInfo.levelCount() == 0)
        return;
    const int v = param.toInt();
    // The low 16 bits name the slot: 0x10003 is RemovedMarker for slot 3, plain 0x3 an item event
    // for it.
    if (m_id < 0 || (v & 0xFFFF) != m_id)
        return;
    // A slot given up by another watcher may still have events queued when this watcher takes it
    // over: only events about this watcher's own location count.
    const bool root = m_path.levelCount() == 0;
    const int kind = v & ~0xFFFF;
    if (kind == 0) {
        if (!root && !pathInfo.isChildOf(m_path, m_flags & 4))
            return;
        if (matchesAnyPattern(pathInfo.fileName(), m_patterns))
            emit itemChanged(eventFlag, pathInfo);
    } else if (kind == WatcherEngine::RemovedMarker) {
        if (root || pathInfo == m_path)
            emit pathRemoved();
    } else if (kind == WatcherEngine::RescanMarker) {
        if (root || pathInfo == m_path)
            emit rescanRequired();
    }
}

} // namespace FS
