/*
 * Shows a picture beside the result of encoding it at a chosen quality. A slider change goes
 * through requestPreview(), which queues the quality and signals the worker thread; the worker
 * encodes the newest request or finds it in its cache, and onProcessed() decodes the cached bytes
 * into the right view. A second thread measures the PNG size. The worker's lists are shared
 * between the GUI and worker threads under its mutex, and a quality must be queued before
 * process() is signalled.
 */
#include "common/dialogs/CompressionPreviewDialog.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/dialogs/CleanUpManager.h"
#include "common/dialogs/ImageOptionStringDefine.h"
#include "common/dialogs/ImageQualityEncoder.h"
#include "common/dialogs/ImageQualityOptionFrame.h"
#include "common/graphics/PictureFile.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/text/FormatByteSize.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/ZoomSlider.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGraphicsItem>
#include <QGridLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QThread>

#include <cmath>

namespace {

constexpr int CacheSize = 12;

// Shows one picture centred on the origin.
class PreviewImageItem : public QGraphicsItem {
public:
    explicit PreviewImageItem(QGraphicsItem* parent = nullptr) : QGraphicsItem(parent) {}

    // prepareGeometryChange() has to run before the image is replaced, because boundingRect()
    // depends on it.
    void setImage(const QImage& image)
    {
        prepareGeometryChange();
        m_image = image;
        update();
    }
    QImage image() const { return m_image; }

    // An 800x600 picture covers (-400, -300) to (400, 300). The nominal size stands in while the
    // image is null, so the item keeps its extent when a preview cannot be decoded.
    QRectF boundingRect() const override
    {
        const QSizeF size = m_image.isNull() ? QSizeF(m_nominal) : QSizeF(m_image.size());
        return QRectF(-size.width() / 2.0, -size.height() / 2.0, size.width(), size.height());
    }
    void setNominalSize(const QSize& size) { m_nominal = size; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        if (!m_image.isNull())
            painter->drawImage(boundingRect().topLeft(), m_image);
    }

private:
    QImage m_image;
    QSize m_nominal;
};

QString text(const char* key)
{
    return QCoreApplication::translate("ImagePreviewDialog", key);
}

CoIconButton* valueButton(const QString& caption, QWidget* parent)
{
    auto* button = new CoIconButton(parent);
    button->setText(caption);
    button->setMinimumWidth(72);
    return button;
}

} // namespace

ImagePreviewDialogWorker::ImagePreviewDialogWorker(const QImage& image, const QString& format)
    : m_image(image), m_format(format)
{
}

// Called from the GUI thread while process() may be encoding; it only queues, and the caller
// signals process() afterwards.
void ImagePreviewDialogWorker::request(int quality)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(quality);
}

// Moves an entry to the newest end of both lists, which must stay parallel: touching index 0 of
// 70, 80, 90 gives 80, 90, 70. Callers already hold the mutex, so it has to be recursive.
void ImagePreviewDialogWorker::touch(int index)
{
    QMutexLocker lock(&m_mutex);
    if (index < 0 || index >= m_qualities.size())
        return;
    m_qualities.append(m_qualities.takeAt(index));
    m_bytes.append(m_bytes.takeAt(index));
}

// Does not look for duplicates; process() calls it only after a failed lookup. The 13th entry
// pushes out the first, which is the one unused for longest.
void ImagePreviewDialogWorker::insert(int quality, const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    m_qualities.append(quality);
    m_bytes.append(bytes);
    if (m_qualities.size() > CacheSize) {
        m_qualities.removeFirst();
        m_bytes.removeFirst();
    }
}

bool ImagePreviewDialogWorker::cachedBytes(int quality, QByteArray* bytes)
{
    QMutexLocker lock(&m_mutex);
    const int i = m_qualities.indexOf(quality);
    if (i < 0)
        return false;
    *bytes = m_bytes.at(i);
    // The bytes are copied before this call, since afterwards index i no longer refers to the same
    // entry.
    touch(i);
    return true;
}

// Takes the newest request and drops the older ones. If 70, 75 and 80 are waiting, the first call
// encodes 80 and the two calls still queued find an empty list and do nothing.
void ImagePreviewDialogWorker::process()
{
    int q = -1;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_requests.isEmpty()) {
            q = m_requests.last();
            m_requests.clear();
        }
    }
    qint64 size = -1;
    if (q > 0) {
        bool cached = false;
        {
            QMutexLocker lock(&m_mutex);
            const int i = m_qualities.indexOf(q);
            if (i >= 0) {
                size = m_bytes.at(i).size();
                touch(i);
                cached = true;
            }
        }
        if (!cached) {
            // Encoding runs without the mutex, so the GUI thread can queue requests and read the
            // cache meanwhile. A failed encoding is not cached, so asking again tries again.
            ++m_encodes;
            QByteArray bytes;
            size = encodedImageSize(m_image, m_format, q, &bytes);
            if (size >= 0)
                insert(q, bytes);
        }
    }
    // A request that came in during the encoding has its own process() call on the way, which will
    // report. This result is then not announced but remains cached.
    bool overtaken;
    {
        QMutexLocker lock(&m_mutex);
        overtaken = !m_requests.isEmpty();
    }
    if (q > 0 && !overtaken)
        emit processed(q, size);
}

// Only the size is wanted, so the encoded bytes are not asked for.
void ImagePreviewDialogPngWorker::process()
{
    emit processed(encodedImageSize(m_image, QStringLiteral("png"), -1));
}

ImagePreviewDialog::ImagePreviewDialog(const QImage& image, int quality, ImageOptionStringDefine* define,
                                       QWidget* parent)
    : CoDialog(parent), m_image(image), m_define(define)
{
    QWidget* top = parent ? parent->window() : this;
    top->setCursor(Qt::WaitCursor);
    setWindowTitle(m_define ? m_define->previewText() : QString());

    QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Room for two pictures side by side, limited to the screen, then reduced to 80 percent. A
    // 1000x800 picture on a 1920x1040 area gives 1536x640.
    setMinimumSize((qMin(2 * image.width(), available.width()) * 8) / 10,
                   (qMin(image.height(), available.height()) * 8) / 10);

    m_leftView = new GraphicsView(this);
    m_rightView = new GraphicsView(this);
    auto* left = new PreviewImageItem;
    auto* right = new PreviewImageItem;
    left->setNominalSize(image.size());
    right->setNominalSize(image.size());
    m_leftItem = left;
    m_rightItem = right;
    setUpView(m_leftView, left);
    setUpView(m_rightView, right);

    m_zoomSlider = new ZoomSlider(this);

    m_sliderBox = new CoSliderBox(false, this);
    m_sliderBox->setRange(1, 100);
    m_sliderBox->setTracking(false);
    m_sliderBox->setLabel(m_define ? m_define->qualityText() : QString());
    m_sliderBox->slider()->setMinimumWidth(260);
    {
        const QSignalBlocker block(m_sliderBox);
        m_sliderBox->setValue(quality);
    }

    m_sizeButton = valueButton(QStringLiteral("..."), this);
    m_pngButton = valueButton(QStringLiteral("..."), this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    auto* info = new QGridLayout;
    info->setContentsMargins(8, 8, 8, 8);
    info->setSpacing(2);
    info->setColumnStretch(0, 1);
    info->setColumnStretch(3, 1);
    info->addWidget(new QLabel(text("file/dimensions") + QLatin1Char(':'), this), 0, 1);
    info->addWidget(valueButton(QStringLiteral("%1 x %2").arg(image.width()).arg(image.height()), this), 0, 2);
    info->addWidget(new QLabel(text("jpegoptions/uncompressedfilesize") + QLatin1Char(':'), this), 1, 1);
    // Counts three bytes per pixel, so 1000x800 gives 2400000. Widening before the multiplication
    // keeps large pictures from overflowing int.
    info->addWidget(valueButton(formatByteSize(quint64(image.width()) * quint64(image.height()) * 3), this), 1, 2);
    info->addWidget(new QLabel(QLatin1Char('(') + text("jpegoptions/lossless") + QStringLiteral(") ")
                                   + text("jpegoptions/pngfilesize") + QLatin1Char(':'),
                               this),
                    2, 1);
    info->addWidget(m_pngButton, 2, 2);
    grid->addLayout(info, 0, 0);

    auto* qualityRow = new QHBoxLayout;
    qualityRow->setContentsMargins(8, 8, 8, 8);
    qualityRow->addStretch();
    auto* qualityBox = new QVBoxLayout;
    qualityBox->setContentsMargins(0, 0, 0, 0);
    qualityBox->setSpacing(4);
    qualityBox->addWidget(m_sliderBox, 1);
    auto* description = new QLabel(m_define ? m_define->descriptionText() : QString(), this);
    description->setWordWrap(true);
    description->setProperty("_fontSize", QStringLiteral("small"));
    description->setProperty("_shadow", QStringLiteral("true"));
    qualityBox->addWidget(description);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(4);
    sizeRow->addWidget(new QLabel((m_define ? m_define->estimatedSizeText() : QString()) + QLatin1Char(':'), this));
    sizeRow->addWidget(m_sizeButton);
    sizeRow->addStretch();
    qualityBox->addLayout(sizeRow);
    qualityRow->addLayout(qualityBox);
    qualityRow->addStretch();
    grid->addLayout(qualityRow, 0, 1);

    grid->addWidget(m_leftView, 1, 0);
    grid->addWidget(m_rightView, 1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 8, 8, 8);
    bottom->addStretch();
    bottom->addWidget(m_zoomSlider);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bottom->addWidget(buttons, 1, Qt::AlignRight);
    grid->addLayout(bottom, 2, 0, 1, 2);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The slider drives both views directly, while changes made in a view come back through the
    // dialog's slots, which tell the views apart by sender().
    for (GraphicsView* view : {m_leftView, m_rightView}) {
        connect(view, &GraphicsView::zoomChanged, this, &ImagePreviewDialog::onZoomChanged);
        connect(view, &GraphicsView::visualRectChanged, this, &ImagePreviewDialog::onVisualRectChanged);
        connect(m_zoomSlider, &ZoomSlider::valueChanged, view, &GraphicsView::setZoom);
        connect(m_zoomSlider, &ZoomSlider::sliderPressed, view, &GraphicsView::enterFastMode);
        connect(m_zoomSlider, &ZoomSlider::sliderReleased, view, &GraphicsView::leaveFastMode);
    }
    // Connected after the initial quality is set; the first preview is requested by showEvent().
    connect(m_sliderBox, &CoSliderBox::valueChanged, this, &ImagePreviewDialog::onValueChanged);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &ImagePreviewDialog::onTimeout);

    startWorkers();
    top->setCursor(Qt::ArrowCursor);
}

ImagePreviewDialog::~ImagePreviewDialog()
{
    // quit() takes effect only after a running process() returns, so closing waits for an encoding
    // under way. The thread object is still valid for wait(), because its deleteLater() needs the
    // GUI thread's event loop.
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
    }
    if (m_pngThread) {
        // A long PNG encode never holds up closing: the thread finishes on its own.
        CleanUpManager::instance()->add(m_pngThread);
        // The PNG worker holds its own QImage, so it can finish after the dialog is gone.
        m_pngThread->quit();
    }
    delete m_define;
}

// Both items start with the source picture, so the right view shows it until the first encoding
// arrives. The item must be a PreviewImageItem for the cast to hold, and the scene takes ownership
// of it.
void ImagePreviewDialog::setUpView(GraphicsView* view, QGraphicsItem* item)
{
    view->setPanMode(true);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    view->scene()->addItem(item);
    static_cast<PreviewImageItem*>(item)->setImage(m_image);
    view->centerOn(item);
    view->setSceneRectWithMargin(item->boundingRect());
}

void ImagePreviewDialog::startWorkers()
{
    // Neither the threads nor the workers get a parent: moveToThread() refuses an object that has
    // one, and a child thread would be destroyed with the dialog even while running. The
    // finished() connections delete them instead.
    m_thread = new QThread;
    m_worker = new Worker(m_image, m_define ? m_define->format() : QString());
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    // The worker lives in the other thread, so this signal and its reply are queued, and
    // onProcessed() runs in the GUI thread.
    connect(this, &ImagePreviewDialog::processRequested, m_worker, &Worker::process);
    connect(m_worker, &Worker::processed, this, &ImagePreviewDialog::onProcessed);
    m_thread->start();

    m_pngThread = new QThread;
    auto* png = new PngWorker(m_image);
    png->moveToThread(m_pngThread);
    connect(m_pngThread, &QThread::finished, png, &QObject::deleteLater);
    connect(m_pngThread, &QThread::finished, m_pngThread, &QObject::deleteLater);
    connect(this, &ImagePreviewDialog::pngProcessRequested, png, &PngWorker::process);
    connect(png, &PngWorker::processed, this, &ImagePreviewDialog::onPngProcessed);
    m_pngThread->start();
}

QImage ImagePreviewDialog::previewImage() const
{
    return static_cast<PreviewImageItem*>(m_rightItem)->image();
}

// Showing the dialog again at an unchanged quality requests no new preview, but the PNG size is
// measured once more.
void ImagePreviewDialog::showEvent(QShowEvent* event)
{
    CoDialog::showEvent(event);
    m_timer.start();
    requestPreview(m_sliderBox->intValue());
    emit pngProcessRequested();
}

// Repeated values are dropped here; the initial -1 lets the first one through. The encoded size
// reads -1 until the answer arrives.
void ImagePreviewDialog::requestPreview(int q)
{
    if (q == m_lastRequested)
        return;
    m_lastRequested = q;
    m_encodedSize = -1;
    window()->setCursor(Qt::WaitCursor);
    m_sizeButton->setText(QStringLiteral("..."));
    m_worker->request(q);
    emit processRequested();
}

int ImagePreviewDialog::quality() const
{
    return m_sliderBox ? m_sliderBox->intValue() : m_lastRequested;
}

void ImagePreviewDialog::onValueChanged(double value)
{
    // Rounds to the nearest step, as 79.6 means 80 and a plain cast would give 79.
    requestPreview(int(std::round(value)));
}

void ImagePreviewDialog::onProcessed(int quality, qint64 size)
{
    window()->setCursor(Qt::ArrowCursor);
    // A result may already be in the event queue when the slider moves on. If 80 arrives after the
    // user chose 60, it is ignored and the answer for 60 follows.
    if (quality != m_sliderBox->intValue())
        return;
    m_encodedSize = size;
    m_sizeButton->setText(encodedSizeText(size));
    QByteArray bytes;
    // On a failed encoding, or when the entry has left the cache, the previous picture stays in
    // view.
    if (size >= 0 && m_worker->cachedBytes(quality, &bytes))
        static_cast<PreviewImageItem*>(m_rightItem)->setImage(PictureFile::readData(bytes));
}

void ImagePreviewDialog::onPngProcessed(qint64 size)
{
    m_pngButton->setText(encodedSizeText(size));
}

// The timer is not stopped once the sizes are known, so stepWaitingDots() must leave a finished
// text alone.
void ImagePreviewDialog::onTimeout()
{
    stepWaitingDots(m_pngButton);
    stepWaitingDots(m_sizeButton);
}

// Resizing the left view refits both, discarding the zoom the user had set. The range is updated
// before the zoom, and the event still passes on to the base class.
bool ImagePreviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_leftView && event->type() == QEvent::Resize) {
        // The leading :: is needed because QWidget inherits a devicePixelRatio() member that would
        // hide the free function.
        m_zoomSlider->updateRange(m_leftView->size(), ::devicePixelRatio(m_leftView),
                                  m_leftView->sceneRect().size().toSize());
        for (GraphicsView* view : {m_leftView, m_rightView}) {
            view->setZoomRange(m_zoomSlider->minimumZoom(), m_zoomSlider->maximumZoom());
            view->setZoom(m_zoomSlider->fitZoom());
            view->centerOn(view == m_leftView ? m_leftItem : m_rightItem);
        }
    }
    return CoDialog::eventFilter(watched, event);
}

// Passes a zoom made in one view on to the other. Called directly, without a sender, it mirrors
// nothing and only updates the scene rectangles and the slider.
void ImagePreviewDialog::onZoomChanged(double zoom)
{
    GraphicsView* other = sender() == m_leftView ? m_rightView : m_leftView;
    if (sender() == m_leftView || sender() == m_rightView)
        other->setZoom(zoom);
    m_leftView->setSceneRectWithMargin(m_leftItem->boundingRect());
    m_rightView->setSceneRectWithMargin(m_rightItem->boundingRect());
    if (m_zoomSlider->sliderZoom() != zoom) {
        // The slider's valueChanged is connected to setZoom() of both views; blocking it keeps the
        // value from being sent back to them.
        const QSignalBlocker block(m_zoomSlider);
        m_zoomSlider->setValue(zoom);
    }
}

void ImagePreviewDialog::onVisualRectChanged(QRectF rect)
{
    GraphicsView* other = sender() == m_leftView ? m_rightView : m_leftView;
    // With both views silenced, setVisualRect() cannot report back here and start the views moving
    // each other in turn. The rectangle fits either view unchanged because both items are centred
    // on the origin.
    const QSignalBlocker a(m_leftView);
    const QSignalBlocker b(m_rightView);
    other->setVisualRect(rect);
}
