#pragma once

#include <QThread>

class ThumbnailDatabase;
class ThumbnailThread;

// Brings the records of a listing up to date, one after the other, until none is left.
class ThumbnailWorker : public QThread {
    Q_OBJECT
public:
    ThumbnailWorker(ThumbnailThread* owner, int index, ThumbnailDatabase* database);

protected:
    void run() override;

private:
    ThumbnailThread* m_owner;
    int m_index;
    ThumbnailDatabase* m_database;
};
