/*
 * Shows the encoded size for the chosen quality without blocking the user interface. A slider
 * change reaches requestCalculation(), which queues the quality in the worker and emits
 * processRequested(); process() then encodes on the worker thread and reports back through
 * calculated() to onCalculated(). The request list is shared by both threads and guarded by the
 * worker's mutex. A preview dialog can also supply a quality together with its measured size,
 * which saves an encode.
 */
#include "common/dialogs/ImageQualityOptionFrame.h"

#include "common/dialogs/CompressionPreviewDialog.h"
#include "common/dialogs/ImageOptionStringDefine.h"
#include "common/dialogs/ImageQualityEncoder.h"
#include "common/text/FormatByteSize.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QThread>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Pictures up to this pixel count are measured without being asked: 4000 x 3000 is exactly
// 12000000 and still qualifies. For a larger one the estimate waits for a click on the size
// button.
constexpr qint64 EstimateAtOncePixels = 12000000;

const QStringList& dotCycle()
{
    static const QStringList cycle = {QStringLiteral("..."), QStringLiteral("*.."),
                                      QStringLiteral(".*."), QStringLiteral("..*")};
    return cycle;
}

} // namespace

QString encodedSizeText(qint64 size)
{
    if (size < 0)
        return QCoreApplication::translate("ImageQualityOptionFrame", "jpegoptions/encodefailed");
    return formatByteSize(quint64(size));
}

// A text outside the cycle gives index -1 and stays, so a finished size or the initial "?" is not
// overwritten. From "..*" at index 3 the step is (3 + 1) % 4 = 0, back to "...".
void stepWaitingDots(CoIconButton* button)
{
    const int i = dotCycle().indexOf(button->text());
    if (i >= 0)
        button->setText(dotCycle().at((i + 1) % dotCycle().size()));
}

ImageQualityOptionFrameWorker::ImageQualityOptionFrameWorker(const QImage& image, const QString& format)
    : m_image(image), m_format(format)
{
}

void ImageQualityOptionFrameWorker::request(int quality)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(quality);
}

// Serves only the newest request. If 80, 70 and 60 are queued before the first call runs, that
// call measures 60 and empties the list; the two calls still pending find nothing, keep q at -1
// and emit nothing.
void ImageQualityOptionFrameWorker::process()
{
    int q = -1;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_requests.isEmpty()) {
            q = m_requests.last();
            m_requests.clear();
        }
    }
    qint64 size = 0;
    if (q > 0) {
        // The cache needs no lock because only process() touches it, on the worker thread.
        auto it = m_cache.constFind(q);
        if (it != m_cache.constEnd()) {
            size = it.value();
        } else {
            ++m_encodes;
            size = encodedImageSize(m_image, m_format, q);
            // A failure is not kept: a later request tries again.
            if (size >= 0)
                m_cache.insert(q, size);
        }
    }
    // A request that arrived during the encode makes this result stale. It is not reported, but a
    // successful size stays cached, and the process() call belonging to the newer request will
    // answer.
    bool overtaken;
    {
        QMutexLocker lock(&m_mutex);
        overtaken = !m_requests.isEmpty();
    }
    if (q > 0 && !overtaken)
        emit calculated(q, size);
}

ImageQualityOptionFrame::ImageQualityOptionFrame(ImageOptionStringDefine* define, QWidget* parent)
    : QFrame(parent), m_define(define)
{
    m_sliderBox = new CoSliderBox(false, this);
    m_sliderBox->setRange(1, 100);
    m_sliderBox->setTracking(false);
    m_sliderBox->setLabel(m_define ? m_define->qualityText() : QString());
    m_sliderBox->slider()->setMinimumWidth(130);

    m_sizeButton = new CoIconButton(this);
    m_sizeButton->setText(QStringLiteral("?"));
    m_sizeButton->setMinimumWidth(72);
    m_sizeButton->setToolTip(m_define ? m_define->estimatedSizeText() : QString());

    m_previewButton = new CoIconButton(this);
    m_previewButton->setText(m_define ? m_define->previewText() : QString());

    m_description = new QLabel(m_define ? m_define->descriptionText() : QString(), this);
    m_description->setWordWrap(true);
    m_description->setProperty("_fontSize", QStringLiteral("small"));
    m_description->setProperty("_shadow", QStringLiteral("true"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_sliderBox, 1);
    row->addWidget(m_sizeButton);
    row->addWidget(m_previewButton);
    layout->addLayout(row);
    layout->addWidget(m_description);

    // Both buttons stay hidden until there is a picture to measure; updateButtons() shows them.
    m_sizeButton->hide();
    m_previewButton->hide();

    m_timer.setInterval(100);
    connect(m_sliderBox, &CoSliderBox::valueChanged, this, &ImageQualityOptionFrame::onValueChanged);
    connect(m_sizeButton, &QAbstractButton::clicked, this, &ImageQualityOptionFrame::onButtonClicked);
    connect(m_previewButton, &QAbstractButton::clicked, this, &ImageQualityOptionFrame::onButtonClicked);
    connect(&m_timer, &QTimer::timeout, this, &ImageQualityOptionFrame::onTimeout);
}

// Waiting blocks until an encode in progress has ended. The worker and the thread object are not
// deleted here, because the finished() connections made in startWorker() do that.
ImageQualityOptionFrame::~ImageQualityOptionFrame()
{
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
    }
    delete m_define;
}

void ImageQualityOptionFrame::updateButtons()
{
    const bool has = !m_image.isNull();
    m_sizeButton->setVisible(has);
    m_previewButton->setVisible(has);
}

void ImageQualityOptionFrame::setImage(const QImage& image)
{
    m_image = image;
    // A null picture switches estimating off, while a large one leaves the flag as it was.
    // Widening to qint64 before multiplying keeps a product such as 50000 x 50000 from overflowing
    // int.
    if (image.isNull())
        m_estimating = false;
    else if (qint64(image.width()) * image.height() <= EstimateAtOncePixels)
        m_estimating = true;
    updateButtons();
    requestCalculation();
}

int ImageQualityOptionFrame::quality() const
{
    return m_sliderBox->intValue();
}

void ImageQualityOptionFrame::setQuality(int quality)
{
    m_sliderBox->setValue(quality);
}

QString ImageQualityOptionFrame::title() const
{
    return m_define ? m_define->qualityText() : QString();
}

// Runs on the first calculation only, so a frame that never estimates has no thread. The worker
// has no parent, as Qt refuses to move an object with a parent to another thread. Since sender and
// receiver live in different threads, the signals between frame and worker are queued: process()
// runs on the worker thread and onCalculated() on the frame's.
void ImageQualityOptionFrame::startWorker()
{
    m_thread = new QThread;
    m_worker = new Worker(m_image, m_define ? m_define->format() : QString());
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    connect(this, &ImageQualityOptionFrame::processRequested, m_worker, &Worker::process);
    connect(m_worker, &Worker::calculated, this, &ImageQualityOptionFrame::onCalculated);
    m_thread->start();
}

void ImageQualityOptionFrame::requestCalculation()
{
    if (!m_estimating)
        return;
    const int q = quality();
    // Asking again for the same quality does nothing. The initial -1 lies outside the slider's
    // range of 1 to 100, so the first request passes.
    if (q == m_lastRequested)
        return;
    m_lastRequested = q;
    if (!m_worker)
        startWorker();
    window()->setCursor(Qt::WaitCursor);
    m_sizeButton->setText(QStringLiteral("..."));
    // The quality must be in the list before the signal goes out; otherwise process() could run
    // first and find nothing to do.
    m_worker->request(q);
    emit processRequested();
}

void ImageQualityOptionFrame::onCalculated(int quality, qint64 size)
{
    window()->setCursor(Qt::ArrowCursor);
    // A late result is dropped: if the size for 80 arrives when the slider already stands at 60,
    // the text is left for the result of 60.
    if (m_estimating && quality == this->quality())
        m_sizeButton->setText(encodedSizeText(size));
}

void ImageQualityOptionFrame::onValueChanged(double value)
{
    requestCalculation();
    emit valueChanged(int(std::round(value)));
}

bool ImageQualityOptionFrame::runPreviewDialog(ImagePreviewDialog* dialog)
{
    return dialog->exec() == QDialog::Accepted;
}

void ImageQualityOptionFrame::onButtonClicked()
{
    if (m_image.isNull())
        return;
    // Clicking the size button turns estimating on, which is how a large picture gets its first
    // measurement. From then on slider changes are measured as well.
    if (sender() == m_sizeButton) {
        m_estimating = true;
        updateButtons();
        requestCalculation();
        return;
    }
    if (sender() != m_previewButton)
        return;
    const int a = quality();
    ImagePreviewDialog* d = createPreviewDialog(m_image, a, window());
    if (!d)
        return;
    if (runPreviewDialog(d) && d->quality() != a) {
        // The dialog has already measured its quality, so its size is shown directly. Recording
        // the quality as last requested before moving the slider keeps the resulting change from
        // starting a second encode: after going from 80 to 65, requestCalculation() sees 65 in
        // both places and returns.
        if (d->encodedSize() > 0) {
            m_estimating = true;
            m_lastRequested = d->quality();
            m_sizeButton->setText(encodedSizeText(d->encodedSize()));
        }
        m_sliderBox->setValue(d->quality());
    }
    d->deleteLater();
}

void ImageQualityOptionFrame::onTimeout()
{
    stepWaitingDots(m_sizeButton);
}

// The dots advance only once the frame has been shown, because this is where the timer starts.
void ImageQualityOptionFrame::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    updateButtons();
    m_timer.start();
}

ImageJpegQualityOptionFrame::ImageJpegQualityOptionFrame(ImageOptionStringDefine* define, QWidget* parent)
    : ImageQualityOptionFrame(define, parent)
{
}

ImagePreviewDialog* ImageJpegQualityOptionFrame::createPreviewDialog(const QImage& image, int quality,
                                                                      QWidget* parent)
{
    // The dialog gets a define of its own; the frame's cannot be shared, as the frame deletes it
    // in its destructor.
    return new ImageJpegPreviewDialog(image, quality, new ImageJpegOptionStringDefine, parent);
}

ImageWebpQualityOptionFrame::ImageWebpQualityOptionFrame(ImageOptionStringDefine* define, QWidget* parent)
    : ImageQualityOptionFrame(define, parent)
{
}

ImagePreviewDialog* ImageWebpQualityOptionFrame::createPreviewDialog(const QImage& image, int quality,
                                                                      QWidget* parent)
{
    return new ImageWebpPreviewDialog(image, quality, new ImageWebpOptionStringDefine, parent);
}
