#pragma once

#include <QObject>
#include <QVariant>

// The preferences' slow jobs: measuring and purging the thumbnail cache and resetting the
// stores. Stateless; each job gets a fresh object on its own thread.
class PreferencesDialogWorker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The pause between the database work and deleting the folder, so thumbnail threads that
    // were just paused let go of their files first. Tests shorten it.
    static void setSettleDelay(int ms);

signals:
    void finished(QVariant result);

public slots:
    void processCacheSize();
    void processPurgeCache();
    void processResetAll();
    void processResetAccessPermissions();
};
