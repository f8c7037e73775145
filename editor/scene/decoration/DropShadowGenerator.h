#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPainterPath>
#include <QRectF>

class QThread;

// Renders a drop shadow on its worker thread. Requests made while one is running coalesce:
// only the newest pending one runs next, and results of dropped requests are never announced.
class DropShadowGenerator : public QObject {
    Q_OBJECT
public:
    explicit DropShadowGenerator(QObject* parent = nullptr);
    ~DropShadowGenerator() override;

    static QImage generate(const QRectF& rect, int radius, const QColor& color, const QImage& image,
                           const QPainterPath& clipPath, const QPainterPath& strokePath, const QBrush& strokeBrush);

    void request(const QRectF& rect, int radius, const QColor& color, const QImage& image,
                 const QPainterPath& clipPath, const QPainterPath& strokePath, const QBrush& strokeBrush);
    bool isBusy() const;

signals:
    void generated(QImage image);
    void finished();
    void processRequested(QRectF rect, int radius, QColor color, QImage image, QPainterPath clipPath,
                          QPainterPath strokePath, QBrush strokeBrush);

private slots:
    void onWorkerProcessed(QImage image);

private:
    struct Job {
        QRectF rect;
        int radius = 0;
        QColor color;
        QImage image;
        QPainterPath clipPath;
        QPainterPath strokePath;
        QBrush strokeBrush;
    };

    mutable QMutex m_mutex;
    QThread* m_thread = nullptr;
    QObject* m_worker = nullptr;
    bool m_busy = false;
    bool m_hasPending = false;
    Job m_pending;
};

// The object on the generator's thread.
class DropShadowWorker : public QObject {
    Q_OBJECT
public slots:
    void process(QRectF rect, int radius, QColor color, QImage image, QPainterPath clipPath,
                 QPainterPath strokePath, QBrush strokeBrush);
signals:
    void processed(QImage image);
};
