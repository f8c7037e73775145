#pragma once

#include <QObject>
#include <QUrl>

// Sends the update request on the checker's thread; the reply is read and dropped.
class UpdateCheckWorker : public QObject {
    Q_OBJECT
public:
    UpdateCheckWorker() = default;

signals:
    void finished();

public slots:
    void process(QUrl url);
    void onReply();
};
