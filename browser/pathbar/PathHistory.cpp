/*
 * Moves paths between a current entry and two lists whose front is the nearest step. A push drops
 * the forward list, while back and forward shift one entry across. Signals go out after the lists
 * are settled, so a slot can read the new counts.
 */
#include "browser/pathbar/PathHistory.h"

PathHistory::PathHistory(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
}

bool PathHistory::push(const FS::PathInfo& path)
{
    // Choosing the folder already shown must not add a step or drop the forward entries.
    if (path == m_current)
        return false;
    if (m_current.levelCount() > 0)
        m_back.prepend(m_current);
    m_forward.clear();
    m_current = path;
    emit changed(m_current);
    return true;
}

bool PathHistory::back()
{
    if (m_back.isEmpty())
        return false;
    m_forward.prepend(m_current);
    m_current = m_back.takeFirst();
    emit changed(m_current);
    return true;
}

bool PathHistory::forward()
{
    if (m_forward.isEmpty())
        return false;
    m_back.prepend(m_current);
    m_current = m_forward.takeFirst();
    emit changed(m_current);
    return true;
}

QByteArray PathHistory::save() const
{
    if (m_current.levelCount() == 0)
        return QByteArray();
    // With current C, forward D and back B, A the list is C, D, B, A; after a restore C is current
    // and D, B, A lie behind it.
    QList<FS::PathInfo> list;
    list.append(m_current);
    for (const FS::PathInfo& path : m_forward) {
        if (list.size() >= SavedPaths)
            break;
        list.append(path);
    }
    for (const FS::PathInfo& path : m_back) {
        if (list.size() >= SavedPaths)
            break;
        list.append(path);
    }
    return FS::PathInfo::listToByteArray(list);
}

FS::PathInfo PathHistory::restore(const QByteArray& bytes)
{
    m_current = FS::PathInfo();
    m_back = FS::PathInfo::listFromByteArray(bytes);
    if (!m_back.isEmpty())
        m_current = m_back.takeFirst();
    m_forward.clear();
    emit restored(m_current);
    return m_current;
}
