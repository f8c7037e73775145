#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

class CoImageLoaderDelegate;

// Decodes one request at a time on the loader's thread and hands the result back.
class CoImageLoaderWorker : public QObject {
    Q_OBJECT
public:
    explicit CoImageLoaderWorker(QObject* parent = nullptr);
    ~CoImageLoaderWorker() override;

    // Takes ownership; the previous delegate is deleted.
    void setDelegate(CoImageLoaderDelegate* delegate);

    static QImage readImage(const QString& path, const QSize& size, int aspectMode);

public slots:
    void process(QString path, QSize size, int aspectMode);

signals:
    void loaded(QString path, QImage image, QSize reqSize, int aspectMode);

private:
    CoImageLoaderDelegate* m_delegate = nullptr;
};
