/*
 * Issues one GET request and emits finished() when the reply ends, whether it succeeded or failed,
 * so the owner can stop the thread.
 */
#include "app/UpdateCheckWorker.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

void UpdateCheckWorker::process(QUrl url)
{
    // Created here rather than in a constructor because a network manager must belong to the
    // thread that uses it, and process() runs after the worker has been moved.
    auto* manager = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = manager->get(request);
    connect(reply, &QNetworkReply::finished, this, &UpdateCheckWorker::onReply);
}

void UpdateCheckWorker::onReply()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (reply) {
        // Deferred, since the reply is still emitting the signal that led here.
        reply->deleteLater();
        // Nothing the server answers changes the program.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QByteArray body = reply->readAll();
        const QNetworkReply::NetworkError error = reply->error();
        Q_UNUSED(status);
        Q_UNUSED(body);
        Q_UNUSED(error);
    }
    emit finished();
}
