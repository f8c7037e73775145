/*
 * Holds objects until they are destroyed elsewhere or the application object deletes the manager,
 * whose destructor then finishes the rest.
 */
#include "common/dialogs/CleanUpManager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

CleanUpManager::CleanUpManager(QObject* parent) : QObject(parent) {}

CleanUpManager* CleanUpManager::instance()
{
    // The QPointer turns null when the application object deletes the manager, so no dangling
    // pointer is handed out.
    static QPointer<CleanUpManager> manager;
    if (!manager)
        manager = new CleanUpManager(QCoreApplication::instance());
    return manager;
}

void CleanUpManager::add(QObject* object)
{
    if (!object)
        return;
    m_objects.append(object);
    connect(object, &QObject::destroyed, this, &CleanUpManager::onDestroyed);
}

void CleanUpManager::onDestroyed(QObject* object)
{
    m_objects.removeAll(object);
}

CleanUpManager::~CleanUpManager()
{
    while (!m_objects.isEmpty()) {
        QObject* object = m_objects.last();
        if (auto* thread = qobject_cast<QThread*>(object)) {
            thread->wait();
            m_objects.removeAll(object);
        } else {
            // Removed and disconnected first, so that the deletion does not call back into
            // onDestroyed().
            m_objects.removeAll(object);
            disconnect(object, nullptr, this, nullptr);
            delete object;
        }
    }
}
