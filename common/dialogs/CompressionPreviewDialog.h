#pragma once

#include "common/widgets/CoDialog.h"

#include <QImage>
#include <QList>
#include <QRecursiveMutex>
#include <QRectF>
#include <QTimer>

class CoIconButton;
class GraphicsView;
class ImageOptionStringDefine;
class CoSliderBox;
class QGraphicsItem;
class QThread;
class ZoomSlider;

// Encodes at a quality on its own thread and keeps the last 12 encodings.
class ImagePreviewDialogWorker : public QObject {
    Q_OBJECT
public:
    ImagePreviewDialogWorker(const QImage& image, const QString& format);

    void request(int quality);
    // The cached bytes of a quality (moved to the newest end); false when not cached.
    bool cachedBytes(int quality, QByteArray* bytes);
    int encodeCount() const { return m_encodes; }

signals:
    // size is -1 when the encoder failed.
    void processed(int quality, qint64 size);

public slots:
    void process();

private:
    void touch(int index);
    void insert(int quality, const QByteArray& bytes);

    QImage m_image;
    QString m_format;
    QList<int> m_requests;
    QList<int> m_qualities;
    QList<QByteArray> m_bytes;
    QRecursiveMutex m_mutex;
    int m_encodes = 0;
};

class ImagePreviewDialogPngWorker : public QObject {
    Q_OBJECT
public:
    explicit ImagePreviewDialogPngWorker(const QImage& image) : m_image(image) {}
signals:
    void processed(qint64 size);
public slots:
    void process();

private:
    QImage m_image;
};

// The source picture and the picture decoded back from its encoding at the chosen quality,
// side by side in two views that zoom and pan together, with the dimensions, the
// uncompressed, lossless PNG and encoded sizes.
class ImagePreviewDialog : public CoDialog {
    Q_OBJECT
public:
    using Worker = ImagePreviewDialogWorker;
    using PngWorker = ImagePreviewDialogPngWorker;

    // Takes ownership of the define.
    ImagePreviewDialog(const QImage& image, int quality, ImageOptionStringDefine* define,
                       QWidget* parent = nullptr);
    ~ImagePreviewDialog() override;

    // The quality the box shows: the one the user chose.
    int quality() const;
    qint64 encodedSize() const { return m_encodedSize; }

    // For tests.
    GraphicsView* leftView() const { return m_leftView; }
    GraphicsView* rightView() const { return m_rightView; }
    ZoomSlider* zoomSlider() const { return m_zoomSlider; }
    CoSliderBox* sliderBox() const { return m_sliderBox; }
    CoIconButton* encodedSizeButton() const { return m_sizeButton; }
    CoIconButton* pngSizeButton() const { return m_pngButton; }
    Worker* worker() const { return m_worker; }
    QImage previewImage() const;

signals:
    void processRequested();
    void pngProcessRequested();

public slots:
    void onZoomChanged(double zoom);
    void onVisualRectChanged(QRectF rect);
    void onValueChanged(double value);
    void onProcessed(int quality, qint64 size);
    void onPngProcessed(qint64 size);
    void onTimeout();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startWorkers();
    void requestPreview(int quality);
    void setUpView(GraphicsView* view, QGraphicsItem* item);

    QImage m_image;
    GraphicsView* m_leftView = nullptr;
    GraphicsView* m_rightView = nullptr;
    QGraphicsItem* m_leftItem = nullptr;
    QGraphicsItem* m_rightItem = nullptr;
    ZoomSlider* m_zoomSlider = nullptr;
    CoSliderBox* m_sliderBox = nullptr;
    CoIconButton* m_sizeButton = nullptr;
    CoIconButton* m_pngButton = nullptr;
    int m_lastRequested = -1;
    qint64 m_encodedSize = -1;
    QTimer m_timer;
    QThread* m_thread = nullptr;
    Worker* m_worker = nullptr;
    QThread* m_pngThread = nullptr;
    ImageOptionStringDefine* m_define = nullptr;
};

class ImageJpegPreviewDialog : public ImagePreviewDialog {
    Q_OBJECT
public:
    using ImagePreviewDialog::ImagePreviewDialog;
};

class ImageWebpPreviewDialog : public ImagePreviewDialog {
    Q_OBJECT
public:
    using ImagePreviewDialog::ImagePreviewDialog;
};
