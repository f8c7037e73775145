/*
 * Merges a preset's control defaults with stored values into one parameter map and turns requests
 * for a picture into background renders. A request or a parameter change starts a single-shot
 * timer; when it fires, onTimeout packs the rectangle and the parameters into an ActionProperty
 * and hands it to the processor with the worker. onProcessFinished takes the rectangle back out of
 * that property, records it as rendered and emits the picture. m_busy is set between those two
 * steps, and a timeout in that span just restarts the timer.
 */
#include "editor/objects/EditorObjectSmartEngine.h"
#include "image/Image.h"

#include "editor/workers/FilterObjectSmartWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/FilterWorkerControllerHolder.h"
#include "editor/render/LightPreset.h"

#include <QColor>
#include <QFileInfo>
#include <QPainter>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <cmath>

EditorObjectSmartEngine::EditorObjectSmartEngine(QObject* item)
    : QObject(item)
{
    m_timer = new QTimer(this);
    m_timer->setInterval(DelayMs);
    // Calling start() on a running timer begins the delay anew, so a burst of requests ends in one
    // render after the last of them.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &EditorObjectSmartEngine::onTimeout);

    m_processor = new FilterProcessor(this);
    m_processor->setReportProgress(false);
    connect(m_processor, &FilterProcessor::processFinished, this, &EditorObjectSmartEngine::onProcessFinished);
    // Created without a parent; the destructor has to dispose of it.
    m_worker = new FilterObjectSmartWorker;
}

EditorObjectSmartEngine::~EditorObjectSmartEngine()
{
    m_processor->cancel();
    // A render may still be running with the worker on the controller thread: it is deleted
    // there, after whatever that thread is doing now.
    FilterObjectSmartWorker* worker = m_worker;
    m_worker = nullptr;
    FilterWorkerController* controller = FilterWorkerControllerHolder::instance()->controller();
    QThread* thread = controller ? controller->thread() : nullptr;
    // A posted delete needs an event loop running on another thread: with the thread stopped it
    // would not be carried out. With no render under way a direct delete is enough.
    if (m_busy && controller && thread && thread->isRunning() && thread != QThread::currentThread())
        QMetaObject::invokeMethod(controller, [worker] { delete worker; }, Qt::QueuedConnection);
    else
        delete worker;
}

// The output is cleared before anything can fail, so false comes with an empty map. Of two
// controls with the same name the later one stays.
bool EditorObjectSmartEngine::readPresetDefaults(const QString& path, QVariantMap* defaults)
{
    defaults->clear();
    if (path.isEmpty())
        return false;
    const QVariantMap file = readLightPresetFile(path);
    if (file.isEmpty())
        return false;
    const QVariantList controls = file.value(QStringLiteral("controls")).toList();
    for (const QVariant& item : controls) {
        const QVariantMap control = item.toMap();
        const QString name = control.value(QStringLiteral("name")).toString();
        if (name.isEmpty())
            continue;
        const QString kind = control.value(QStringLiteral("control")).toString();
        if (kind == QLatin1String("color")) {
            const QStringList parts = control.value(QStringLiteral("default")).toString().split(QLatin1Char(','));
            // Channels are clamped one by one and text that is no number counts as 0: "300, -5, x"
            // becomes 255, 0, 0. With fewer than three parts the control gets no entry.
            if (parts.size() > 2) {
                const auto channel = [&parts](int i) { return qBound(0, parts.at(i).trimmed().toInt(), 255); };
                defaults->insert(name, QColor(channel(0), channel(1), channel(2), 255));
            }
        } else {
            defaults->insert(name, control.value(QStringLiteral("default")));
        }
    }
    // Written after the controls, so a control that happens to be called "path" or "name" cannot
    // replace these two.
    defaults->insert(QStringLiteral("path"), path);
    defaults->insert(QStringLiteral("name"), file.value(QStringLiteral("name")));
    return true;
}

// Returns the natural size on success and on failure. A failed read empties the parameters without
// a title signal.
QSizeF EditorObjectSmartEngine::loadPreset(const QVariantMap& values)
{
    QVariantMap defaults;
    m_naturalSize = QSizeF(100, 100);
    if (!readPresetDefaults(values.value(QStringLiteral("path")).toString(), &defaults)) {
        m_parameters.clear();
        return m_naturalSize;
    }
    const QString oldName = m_parameters.value(QStringLiteral("name")).toString();
    m_parameters = defaults;
    // Stored values win, so an object keeps its own settings when the preset's defaults change.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        m_parameters.insert(it.key(), it.value());
    if (m_parameters.value(QStringLiteral("name")).toString() != oldName) {
        emit titleTextChanged();
        emit titleImageChanged();
    }
    return m_naturalSize;
}

// Takes the map as it is, without laying it over the preset's defaults, so a key the caller leaves
// out is gone. The timer starts even if the rectangle is unchanged.
void EditorObjectSmartEngine::setParameters(const QVariantMap& parameters)
{
    const QString oldName = m_parameters.value(QStringLiteral("name")).toString();
    m_parameters = parameters;
    m_timer->start();
    if (m_parameters.value(QStringLiteral("name")).toString() != oldName) {
        emit titleTextChanged();
        emit titleImageChanged();
    }
}

QSizeF EditorObjectSmartEngine::presetSize() const
{
    QSizeF size = m_naturalSize;
    // The ratio is height over width: 0.5 turns 100 x 100 into 100 x 50. The clamp keeps the
    // height between 0.1 and 100000.
    const auto it = m_parameters.constFind(QStringLiteral("aspectRatio"));
    if (it != m_parameters.constEnd()) {
        bool ok = false;
        const double ratio = it.value().toDouble(&ok);
        // A ratio that is no positive finite number would leave no shape to fit to.
        if (ok && std::isfinite(ratio) && ratio > 0.0)
            size.setHeight(size.height() * std::clamp(ratio, 1.0e-3, 1.0e3));
    }
    return size;
}

bool EditorObjectSmartEngine::hasContent() const
{
    return !m_parameters.value(QStringLiteral("path")).toString().isEmpty();
}

QString EditorObjectSmartEngine::titleText() const
{
    return tr("object/smart");
}

QImage EditorObjectSmartEngine::thumbnail(const QSize& size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(QColor(Qt::black));
    const QString path = m_parameters.value(QStringLiteral("path")).toString();
    if (path.size() <= 3)
        return image;
    // Cuts the last four characters, a dot and three letters: for "a/star.abc" the picture is
    // "a/star-t.jpg" or else "a/star-t.png".
    const QString base = path.left(path.size() - 4);
    QString file = base + QStringLiteral("-t.jpg");
    if (!QFileInfo::exists(file))
        file = base + QStringLiteral("-t.png");
    const QImage picture = IMG::loadImage(file);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return image;
    // The smaller ratio lets the whole picture fit: 200 x 100 in 50 x 50 gives 0.25, drawn as 50 x
    // 25 with 12.5 of black above and below.
    const float s = std::min(float(size.height()) / float(picture.height()),
                             float(size.width()) / float(picture.width()));
    const QSizeF drawn(picture.width() * s, picture.height() * s);
    const QRectF target((size.width() - drawn.width()) / 2.0, (size.height() - drawn.height()) / 2.0, drawn.width(),
                        drawn.height());
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    return image;
}

bool EditorObjectSmartEngine::isPending() const
{
    return m_timer->isActive();
}

void EditorObjectSmartEngine::requestUpdate(QRectF rect, bool force)
{
    // Recorded even if no render is started here: a timer already running picks up this rectangle
    // when it fires.
    m_requestedRect = rect;
    // QRectF compares fuzzily, field by field.
    if (force || rect != m_renderedRect)
        m_timer->start();
}

void EditorObjectSmartEngine::onTimeout()
{
    if (m_busy) {
        // One render at a time: poll until the running one is back.
        m_timer->start();
        return;
    }
    m_busy = true;
    ActionProperty property;
    QVariantMap request;
    // The rectangle travels with the request, because m_requestedRect may change before the
    // picture is back.
    request.insert(QStringLiteral("rect"), m_requestedRect);
    request.insert(QStringLiteral("parameters"), m_parameters);
    property.setParameters(request);
    QImage source(1, 1, QImage::Format_ARGB32_Premultiplied);
    source.fill(0);
    m_processor->process(m_worker, source, property, 0, 0, 100);
}

void EditorObjectSmartEngine::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult)
    m_busy = false;
    m_renderedRect = actionProperty.parameters().value(QStringLiteral("rect")).toRectF();
    // Emitted last, so a slot that asks isBusy() or renderedRect() gets the state after this
    // render.
    emit imageUpdated(image);
}
