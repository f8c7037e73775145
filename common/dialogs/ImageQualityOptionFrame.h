#pragma once

#include <QFrame>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QTimer>

class CoIconButton;
class CoSliderBox;
class ImageOptionStringDefine;
class ImagePreviewDialog;
class QLabel;
class QThread;

// The text of a measured size ("1.5MB"), or of a failed encoding (size below 0).
QString encodedSizeText(qint64 size);
// Steps the waiting dots "...", "*..", ".*.", "..*" of a size button; other texts stay.
void stepWaitingDots(CoIconButton* button);

// Measures sizes on the frame's worker thread; keeps the sizes it has measured.
class ImageQualityOptionFrameWorker : public QObject {
    Q_OBJECT
public:
    ImageQualityOptionFrameWorker(const QImage& image, const QString& format);

    void request(int quality);
    int encodeCount() const { return m_encodes; }

signals:
    // size is -1 when the encoder failed.
    void calculated(int quality, qint64 size);

public slots:
    void process();

private:
    QImage m_image;
    QString m_format;
    QList<int> m_requests;
    QHash<int, qint64> m_cache;
    QMutex m_mutex;
    int m_encodes = 0;
};

// The quality control of a lossy output format: a quality slider (1 to 100), a button with
// the exact encoded size at that quality (measured on a worker thread), a preview button and
// a description.
class ImageQualityOptionFrame : public QFrame {
    Q_OBJECT
public:
    using Worker = ImageQualityOptionFrameWorker;

    // Takes ownership of the define.
    explicit ImageQualityOptionFrame(ImageOptionStringDefine* define, QWidget* parent = nullptr);
    ~ImageQualityOptionFrame() override;

    void setImage(const QImage& image);
    int quality() const;
    void setQuality(int quality);
    QString title() const;
    QSize minimumSizeHint() const override { return sizeHint(); }

    virtual ImagePreviewDialog* createPreviewDialog(const QImage& image, int quality, QWidget* parent) = 0;

    // For tests and owners that lay the frame out.
    CoSliderBox* sliderBox() const { return m_sliderBox; }
    CoIconButton* sizeButton() const { return m_sizeButton; }
    CoIconButton* previewButton() const { return m_previewButton; }
    bool isEstimating() const { return m_estimating; }
    Worker* worker() const { return m_worker; }

signals:
    void valueChanged(int value);
    void processRequested();

public slots:
    void onButtonClicked();
    void onValueChanged(double value);
    void onCalculated(int quality, qint64 size);
    void onTimeout();

protected:
    void showEvent(QShowEvent* event) override;
    // Runs the preview dialog modally; true when it was accepted.
    virtual bool runPreviewDialog(ImagePreviewDialog* dialog);

private:
    void requestCalculation();
    void startWorker();
    void updateButtons();

    CoSliderBox* m_sliderBox = nullptr;
    CoIconButton* m_sizeButton = nullptr;
    CoIconButton* m_previewButton = nullptr;
    QLabel* m_description = nullptr;
    QImage m_image;
    bool m_estimating = false;
    int m_lastRequested = -1;
    QTimer m_timer;
    QThread* m_thread = nullptr;
    Worker* m_worker = nullptr;
    ImageOptionStringDefine* m_define = nullptr;
};

class ImageJpegQualityOptionFrame : public ImageQualityOptionFrame {
    Q_OBJECT
public:
    explicit ImageJpegQualityOptionFrame(ImageOptionStringDefine* define, QWidget* parent = nullptr);
    ImagePreviewDialog* createPreviewDialog(const QImage& image, int quality, QWidget* parent) override;
};

class ImageWebpQualityOptionFrame : public ImageQualityOptionFrame {
    Q_OBJECT
public:
    explicit ImageWebpQualityOptionFrame(ImageOptionStringDefine* define, QWidget* parent = nullptr);
    ImagePreviewDialog* createPreviewDialog(const QImage& image, int quality, QWidget* parent) override;
};
