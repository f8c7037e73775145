#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVariantMap>

class QThread;
class EditorFrameGenerator_Worker;

// Renders frame templates on a worker thread for the frame page. One rendering runs at a time
// and at most one waits: clicking through many frames renders the first and the last only.
class EditorFrameGenerator : public QObject {
    Q_OBJECT
public:
    explicit EditorFrameGenerator(QObject* parent = nullptr);
    ~EditorFrameGenerator() override;

    void process(const QString& frameFile, const QRectF& imageRect);
    bool isBusy() const;
    EditorFrameGenerator_Worker* worker() const { return m_worker; }

signals:
    void generated(QString frameFile, QImage image, QVariantMap frameParameters);
    void processRequested(QString frameFile, QRectF imageRect);
    void finished();

public slots:
    void onWorkerProcessed(QString frameFile, QImage image, QVariantMap frameParameters);

private:
    QThread* m_thread = nullptr;
    EditorFrameGenerator_Worker* m_worker = nullptr;
    mutable QMutex m_mutex;
    QString m_busyFile;
    QRectF m_busyRect;
    QString m_pendingFile;
    QRectF m_pendingRect;
};

// Lives on the generator's thread and renders through the shared frame engine.
class EditorFrameGenerator_Worker : public QObject {
    Q_OBJECT
public slots:
    void process(QString frameFile, QRectF imageRect);
signals:
    void processed(QString frameFile, QImage image, QVariantMap frameParameters);
};
