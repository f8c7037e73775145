/*
 * Runs filters on an object's picture, one job at a time, and reports each result through
 * imageUpdated. requestUpdate and request store the picture, the parameters and a worker name,
 * then restart a single-shot timer, so a burst of calls ends in one job with the last values.
 * onTimeout looks the worker up and hands it to the processor; onProcessFinished applies a mask if
 * the parameters hold one. m_busy spans the time between these two, and setters alone start
 * nothing.
 */
#include "editor/objects/EditorObjectFilterEngine.h"

#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"
#include "editor/workers/Filter3DlutManagerWorker.h"
#include "editor/workers/FilterColorWorker.h"
#include "editor/mask/FilterMaskWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/FilterWorkerControllerHolder.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/objects/FilterObjectFilterWorker.h"

#include <QThread>
#include <QTimer>

namespace {

// The part of a title before '|' is the translation key, the rest is appended untranslated: the
// adjacent literals join to "brush/mosaic| #1", which title() shows as the translated
// "brush/mosaic" followed by " #1". FilterCount has to equal the number of rows, as missing ones
// would be filled with null strings.
const EditorObjectFilterEngine::FilterRow kRows[EditorObjectFilterEngine::FilterCount] = {
    {"blur", QT_TRANSLATE_NOOP("EditorObjectFilterEngine", "filter/blur"), "editor_blur",
     "batch_thumbnail_blur_nor.png"},
    {"mosaic", QT_TRANSLATE_NOOP("EditorObjectFilterEngine", "brush/mosaic") "| #1", "editor_mosaic",
     "batch_thumbnail_mosaic_nor.png"},
    {"mosaic2", QT_TRANSLATE_NOOP("EditorObjectFilterEngine", "brush/mosaic") "| #2", "editor_mosaic",
     "batch_thumbnail_mosaic_nor.png"},
    {"mosaic3", QT_TRANSLATE_NOOP("EditorObjectFilterEngine", "brush/mosaic") "| #3", "editor_mosaic",
     "batch_thumbnail_mosaic_nor.png"},
    {"mosaic4", QT_TRANSLATE_NOOP("EditorObjectFilterEngine", "brush/mosaic") "| #4", "editor_mosaic",
     "batch_thumbnail_mosaic_nor.png"},
    {"crystallize", QT_TRANSLATE_NOOP("EditorObjectFilterEngine", "filter/crystallize"), "editor_crystallize",
     "batch_thumbnail_crystallize_nor.png"},
    {"frostedglass", QT_TRANSLATE_NOOP("EditorObjectFilterEngine", "filter/frostedglass"), "editor_frostedglass",
     "batch_thumbnail_frostedglass_nor.png"},
    {"jitter", QT_TRANSLATE_NOOP("EditorObjectFilterEngine", "filter/jitter"), "editor_jitter",
     "batch_thumbnail_jitter_nor.png"},
    {"newsprint", QT_TRANSLATE_NOOP("EditorObjectFilterEngine", "filter/newsprint"), "editor_newsprint",
     "batch_thumbnail_newsprint_nor.png"},
};

// Exact, case-sensitive match. The row is static, so the pointer stays valid; an unknown name
// gives null.
const EditorObjectFilterEngine::FilterRow* findRow(const QString& name)
{
    for (const auto& row : kRows)
        if (name == QLatin1String(row.name))
            return &row;
    return nullptr;
}

} // namespace

const EditorObjectFilterEngine::FilterRow* EditorObjectFilterEngine::filterRows()
{
    return kRows;
}

EditorObjectFilterEngine::EditorObjectFilterEngine(QObject* parent)
    : QObject(parent)
{
    m_timer = new QTimer(this);
    m_timer->setInterval(DelayMs);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &EditorObjectFilterEngine::onTimeout);

    m_processor = new FilterProcessor(this);
    m_processor->setReportProgress(false);
    connect(m_processor, &FilterProcessor::processFinished, this, &EditorObjectFilterEngine::onProcessFinished);

    // The keys are what onTimeout looks up: requestUpdate asks for "object", while request asks
    // for the filter name itself, so of those names only "object" and "color" find a worker here.
    m_workers = new FilterWorkerSet;
    m_workers->insert(QStringLiteral("object"), new FilterObjectFilterWorker);
    auto* color = new Filter3DlutManagerWorker;
    color->registerWorker(QStringLiteral("Color"), new FilterColorWorker, 2);
    m_workers->insert(QStringLiteral("color"), color);
}

// The processor is cancelled and deleted before the workers, so it can neither use them nor report
// to this object any more.
EditorObjectFilterEngine::~EditorObjectFilterEngine()
{
    m_processor->cancel();
    delete m_processor;
    m_processor = nullptr;
    // A job may still be running with one of these workers on the controller thread: the set
    // is deleted there, after whatever that thread is doing now.
    FilterWorkerSet* workers = m_workers;
    // The queued lambda holds the local pointer and not this, because the engine is gone by the
    // time it runs.
    m_workers = nullptr;
    FilterWorkerController* controller = FilterWorkerControllerHolder::instance()->controller();
    QThread* thread = controller ? controller->thread() : nullptr;
    // Queuing needs a running thread, or the deletion might never be carried out. On the current
    // thread, or without a controller, deleting at once is the remaining way.
    if (controller && thread && thread->isRunning() && thread != QThread::currentThread())
        QMetaObject::invokeMethod(controller, [workers] { delete workers; }, Qt::QueuedConnection);
    else
        delete workers;
}

// Title and thumbnail depend on the name alone, so an unchanged name emits nothing.
void EditorObjectFilterEngine::setFilter(const QString& name)
{
    if (name == m_filterName)
        return;
    m_filterName = name;
    emit titleTextChanged();
    emit titleImageChanged();
}

// Settings are stored before the name, so slots run by the title signals already read the new
// values. With the same name the settings are still replaced, silently.
void EditorObjectFilterEngine::setSettings(const QString& name, const QVariantMap& settings)
{
    m_settings = settings;
    setFilter(name);
}

// True only while a request waits for the timer; a job already running does not count.
bool EditorObjectFilterEngine::isPending() const
{
    return m_timer->isActive();
}

// Changes the stored settings only; the picture follows with the next request that gets through.
void EditorObjectFilterEngine::setStrength(int strength)
{
    m_settings.insert(QStringLiteral("strength"), strength);
}

void EditorObjectFilterEngine::setShape(const QString& shape)
{
    m_settings.insert(QStringLiteral("shape"), shape);
}

int EditorObjectFilterEngine::strength() const
{
    return m_settings.value(QStringLiteral("strength")).toInt();
}

QString EditorObjectFilterEngine::shape() const
{
    return m_settings.value(QStringLiteral("shape")).toString();
}

QString EditorObjectFilterEngine::typeTitle()
{
    return tr("filter/filter");
}

// An unknown filter name falls back to the general title. A title without '|' is translated whole.
QString EditorObjectFilterEngine::title() const
{
    const FilterRow* row = findRow(m_filterName);
    if (!row)
        return typeTitle();
    const QString text = QString::fromLatin1(row->title);
    const int bar = text.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return tr(row->title);
    return tr(text.left(bar).toLatin1().constData()) + text.mid(bar + 1);
}

QImage EditorObjectFilterEngine::thumbnail(const QSize& size) const
{
    const FilterRow* row = findRow(m_filterName);
    if (!row)
        return QImage();
    QImage image = ResourcePicture::image(themeImagePath(QString::fromLatin1(row->thumbnail)));
    if (image.isNull())
        return image;
    // scaled counts in pixels: with a ratio of 2 left on the image, a 48 x 48 result would be
    // drawn at 24 x 24.
    image.setDevicePixelRatio(1);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Only position, rectangle and angle are compared, so a new filter, strength or shape needs force
// or srcImageChanged to get through. Keys not stored yet read as (0, 0), an empty rectangle and 0,
// and a first call with just these values is dropped too unless forced.
void EditorObjectFilterEngine::requestUpdate(const QImage& srcImage, const QPointF& pos, const QRectF& rect,
                                             int angle, bool srcImageChanged, bool force)
{
    m_sourceImage = srcImage;
    const QPointF lastPos = m_request.value(QStringLiteral("pos")).toPointF();
    const QRectF lastRect = m_request.value(QStringLiteral("rect")).toRectF();
    const int lastAngle = m_request.value(QStringLiteral("angle")).toInt();
    // QPointF and QRectF compare fuzzily.
    if (!force && !srcImageChanged && pos == lastPos && rect == lastRect && angle == lastAngle)
        return;
    m_request.insert(QStringLiteral("pos"), pos);
    m_request.insert(QStringLiteral("rect"), rect);
    m_request.insert(QStringLiteral("angle"), angle);
    m_request.insert(QStringLiteral("filter"), m_filterName);
    m_request.insert(QStringLiteral("strength"), strength());
    m_request.insert(QStringLiteral("shape"), shape());
    m_workerName = QStringLiteral("object");
    m_timer->start();
}

// Only the settings are compared, not the picture or the filter name: a new srcImage with equal
// settings needs force.
void EditorObjectFilterEngine::request(const QImage& srcImage, bool force)
{
    if (!force && m_settings == m_request)
        return;
    m_sourceImage = srcImage;
    m_workerName = m_filterName;
    m_request = m_settings;
    m_timer->start();
}

void EditorObjectFilterEngine::onTimeout()
{
    // The wait starts over until the running job has finished. Requests arriving meanwhile
    // overwrite the stored one, so only the newest is run.
    if (m_busy) {
        m_timer->start();
        return;
    }
    FilterWorker* worker = m_workers->worker(m_workerName);
    if (!worker) {
        // A filter this engine does not hold leaves the picture as it is.
        emit imageUpdated(m_sourceImage);
        return;
    }
    // Set before process, or a result delivered within that call would clear the flag first and
    // leave it set for good.
    m_busy = true;
    ActionProperty property;
    property.setParameters(m_request);
    m_processor->process(worker, m_sourceImage, property, 0, 0, 100);
}

void EditorObjectFilterEngine::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult)
    m_busy = false;
    QImage result = image;
    // Read from the finished job, because a later request may have overwritten m_request by now.
    const QVariantMap parameters = actionProperty.parameters();
    if (parameters.contains(QStringLiteral("_mask"))) {
        // The settings' own mask: the filtered picture only where the mask lets it through.
        ActionProperty mask(QStringLiteral("_Mask"), QVariantMap());
        mask[QStringLiteral("parameters")] = parameters.value(QStringLiteral("_mask"));
        // Passed as a bare pointer without a copy, so the member has to stay in place until
        // applyMask returns.
        mask[QStringLiteral("sourceImagePtr")] = QVariant::fromValue(static_cast<void*>(&m_sourceImage));
        FilterMaskWorker worker;
        result = worker.applyMask(image, mask.parameters());
    }
    emit imageUpdated(result);
}
