#pragma once

#include <QObject>

// Deletes the application data folder on the factory reset's thread.
class FactoryResetDialogWorker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    void processReset();

signals:
    void finished();
};
