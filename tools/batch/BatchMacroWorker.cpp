#include "tools/batch/BatchMacroWorker.h"

#include "editor/core/ActionProperty.h"
#include "editor/mask/FilterMaskWorker.h"
#include "editor/filter/FilterScaleWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "common/graphics/GraphicsScene.h"
#include "editor/macro/MacroFile.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/project/ProjectReader.h"
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/render/OpenglSurfaceContainer.h"
#include "image/Image.h"
#include "image/ImageFormat.h"
#include "image/text/NameTemplateTags.h"
#include "tools/batch/BatchResizeWorker.h"

#include <QAtomicPointer>
#include <QDateTime>
#include <QFileInfo>

namespace {
QAtomicPointer<FilterWorkerSet> g_workerSet;
}

BatchMacroWorker::BatchMacroWorker() : m_scaleWorker(new FilterScaleWorker), m_maskWorker(new FilterMaskWorker)
{
    // Batch jobs replay 3D steps on worker threads: the shared surface is made here, on the GUI thread.
    Filter3dEngine::OpenglSurfaceContainer::instance()->surface();
}

BatchMacroWorker::~BatchMacroWorker()
{
    m_objectScene.reset();
    delete m_scaleWorker;
    delete m_maskWorker;
}

void BatchMacroWorker::finish()
{
    // The scene and its items keep timers of the thread that made them; deleting them on
    // another thread would stop those timers from the wrong thread. A later run starts afresh.
    m_objectScene.reset();
    m_imageItem = nullptr;
    m_objectLayer = nullptr;
    m_macros.clear();
    m_loaded = false;
    m_hasDecoration = false;
    m_decorationReady = true;
    m_decorationsLeftOut.clear();
    m_macroRefusal.clear();
    BatchWorker::finish();
}

void BatchMacroWorker::setCatalogueWorkerSet(FilterWorkerSet* set)
{
    g_workerSet.storeRelease(set);
}

FilterWorkerSet* BatchMacroWorker::catalogueWorkerSet()
{
    return g_workerSet.loadAcquire();
}

int BatchMacroWorker::outputFormat(const QVariantMap& parameters, const QString& sourceFormat, QString& format,
                                   QString& extension)
{
    const QString chosen = parameters.value(QStringLiteral("format")).toString();
    if (!chosen.isEmpty()) {
        format = chosen;
        extension = IMG::formatExtension(chosen);
    } else {
        format = sourceFormat;
        extension.clear();
    }
    return NoFailure;
}

void BatchMacroWorker::ensureScene()
{
    if (m_objectScene)
        return;
    m_objectScene = std::make_unique<GraphicsScene>();
    m_objectScene->setBackgroundBrush(Qt::NoBrush);
    m_imageItem = new EditorImageItem;
    m_imageItem->setDecorationVisible(true);
    m_imageItem->setDecorationMode(EditorImageItem::ModeBorder);
    m_objectScene->addItem(m_imageItem);
    m_objectLayer = new EditorObjectControlItem;
    m_objectLayer->setPos(0, 0);
    m_objectScene->addItem(m_objectLayer);
    // Filter and glass objects read the photo through the holder.
    m_objectLayer->setImageHolder(EditorImageItem::createImageHolder(m_imageItem, m_objectLayer));
    m_objectLayer->activate();
    m_objectLayer->setSelectionEnabled(false);
}

bool BatchMacroWorker::loadMacros(const QVariantMap& parameters)
{
    const QVariant list = parameters.value(QStringLiteral("macroList"));
    QStringList paths = list.toStringList();
    if (paths.isEmpty() && list.canConvert<QList<QString>>())
        paths = list.value<QList<QString>>();
    bool ok = true;
    for (const QString& path : paths) {
        // Read as the editor opens it: what the editor plays, batch plays.
        ProjectReader reader;
        QString error;
        const QVariantMap macro = reader.openFile(path, &error) ? readMacroMap(&reader) : QVariantMap();
        // A macro not read would play as no steps while every file is written as if it had run.
        if (macro.isEmpty() || reader.pastPixelCap()) {
            if (m_macroRefusal.isEmpty())
                m_macroRefusal = tr("macro/unreadable").arg(QFileInfo(path).fileName(),
                                                           error.isEmpty() ? tr("macro/notamacro") : error);
            m_macros.append(QVariantMap());
            continue;
        }
        m_macros.append(macro);
        loadObjects(macro);
        if (!loadDecoration(macro))
            ok = false;
    }
    m_loaded = true;
    return ok;
}

void BatchMacroWorker::loadObjects(const QVariantMap& macro)
{
    if (!macro.contains(QStringLiteral("object")))
        return;
    // Objects are placed for the first file's size; the macro was recorded on another.
    qreal sx = 1;
    qreal sy = 1;
    const QSize recorded = macro.value(QStringLiteral("size")).toSize();
    if (recorded.isValid() && !recorded.isEmpty() && m_referenceSize.isValid() && !m_referenceSize.isEmpty()) {
        sx = qreal(m_referenceSize.width()) / recorded.width();
        sy = qreal(m_referenceSize.height()) / recorded.height();
    }
    m_objectLayer->loadObjectList(macro.value(QStringLiteral("object")), sx, sy);
}

bool BatchMacroWorker::loadDecoration(const QVariantMap& macro)
{
    if (!macro.contains(QStringLiteral("decoration")))
        return true;
    const QVariant decoration = macro.value(QStringLiteral("decoration"));
    // A decoration naming a file that is not here, or not of its kind, is left out and named,
    // as a step is: drawn, it would be the item's default or nothing.
    MACRO::MacroFilterContainer* catalogue = MACRO::MacroFilterContainer::instance();
    const QString missing = catalogue->missingInDecoration(decoration);
    if (!missing.isEmpty()) {
        ActionProperty row;
        row.setMacroId(QStringLiteral("EXTRA_Decoration"));
        m_decorationsLeftOut.append(catalogue->leftOutText(row, missing));
        return true;
    }
    m_imageItem->applyDecoration(decoration, true);
    m_hasDecoration = true;
    // A decoration the item cannot take would leave the pictures bare while the run reports them
    // done.
    const QString mode = decoration.toMap().value(QStringLiteral("mode")).toString();
    return mode.isEmpty() || mode == QLatin1String("none") || m_imageItem->decorationMode() != EditorImageItem::ModeNone;
}

QImage BatchMacroWorker::compose(const QImage& image)
{
    if (!m_hasDecoration && !m_objectLayer->hasObjects())
        return image;
    // The photo centred on the scene origin with its decoration, as the editor shows it.
    m_imageItem->setImage(image);
    m_objectScene->setSceneRect(m_imageItem->boundingRect());
    m_objectLayer->setImageRect(m_imageItem->imageRect());
    qreal sx = 1;
    qreal sy = 1;
    if (image.size() != m_referenceSize && image.size().isValid() && m_referenceSize.isValid() &&
        !m_referenceSize.isEmpty()) {
        sx = qreal(image.width()) / m_referenceSize.width();
        sy = qreal(image.height()) / m_referenceSize.height();
    }
    // The render scene takes the copy and deletes it.
    return m_objectLayer->renderObjects(nullptr, -1, m_imageItem->clone(true), false, sx, sy, {});
}

int BatchMacroWorker::processImage(IMG::Image& image, const QVariantMap& parameters)
{
    bool fill = false;
    const QSize size = BatchResizeWorker::targetSize(parameters, image.size(), &fill);
    if (!size.isValid())
        return InvalidParameters;
    ActionProperty resize(QStringLiteral("BatchMacro"), QVariantMap());
    resize[QStringLiteral("size")] = size;
    resize[QStringLiteral("scaleMode")] = fill ? QStringLiteral("fill") : QStringLiteral("stretch");
    resize[QStringLiteral("interpolation")] = parameters.value(QStringLiteral("interpolation"));
    QImage current = runFilterStep(m_scaleWorker, image.image(), resize);
    if (current.isNull())
        return OperationFailed;

    ensureScene();
    // Text objects stamp each file's own name, folder and dates.
    const QFileInfo info(image.path);
    m_objectLayer->setTagValues(nameTemplateTagValues(image.exif(), image.path.isEmpty() ? QString() : info.absolutePath(),
                                                      image.path.isEmpty() ? QString() : info.fileName(),
                                                      image.path.isEmpty() ? QDateTime() : info.lastModified()));
    m_imageItem->setImage(current);
    if (!m_loaded) {
        m_referenceSize = current.size().isValid() ? current.size() : QSize(1024, 1024);
        m_decorationReady = loadMacros(parameters);
    }
    if (!m_macroRefusal.isEmpty()) {
        setFailureReason(m_macroRefusal);
        return OperationFailed;
    }
    if (!m_decorationReady) {
        setFailureReason(tr("macro/nodecoration"));
        return OperationFailed;
    }
    for (const QString& leftOut : qAsConst(m_decorationsLeftOut))
        addLeftOut(leftOut);
    // The catalogue's set of this thread: its workers keep state and run on one thread only.
    FilterWorkerSet* set = catalogueWorkerSet();
    if (!set)
        set = MACRO::MacroFilterContainer::instance()->workers();
    for (const QVariant& m : qAsConst(m_macros)) {
        const QVariantMap macro = m.toMap();
        const QVariantList steps = macro.value(QStringLiteral("filter")).toList();
        if (!steps.isEmpty() && !set) {
            setFailureReason(tr("macro/nofilters"));
            return OperationFailed;
        }
        int number = 0;
        for (const QVariant& s : steps) {
            if (current.isNull())
                break;
            // The step's number in the macro, which names it where it is left out.
            ++number;
            const QVariantMap map = s.toMap();
            ActionProperty step;
            step.setParameters(map.value(QStringLiteral("parameters")).toMap());
            step.setMacroId(map.value(QStringLiteral("macroId")).toString());
            step.setId(map.value(QStringLiteral("id")).toString());
            step.setName(map.value(QStringLiteral("action")).toString());
            step.setText(map.value(QStringLiteral("actionName")).toString());
            step.setProcessingTime(map.value(QStringLiteral("time")).toLongLong());
            const QImage source = current.copy();
            // A step this build cannot play is passed over, as the editor's player does, and
            // named in the file's log line; a refused step fails the file with its name and why.
            FilterWorker* worker = set->worker(step.macroId());
            if (!worker) {
                addLeftOut(MACRO::MacroFilterContainer::instance()->leftOutText(step, tr("macro/noworker"), number));
                continue;
            }
            if (worker->isPlaceholder()) {
                setFailureReason(tr("macro/nofilter").arg(step.macroId()));
                return OperationFailed;
            }
            // A step naming a file or an item not here is passed over and named, as the
            // editor's player does: played, it would give its page's default as if it had run.
            const QString missing = MACRO::MacroFilterContainer::instance()->missingItem(step);
            if (!missing.isEmpty()) {
                addLeftOut(MACRO::MacroFilterContainer::instance()->leftOutText(step, missing, number));
                continue;
            }
            QString refusal;
            if (!MACRO::MacroFilterContainer::instance()->prepareStep(&step, &refusal)) {
                setFailureReason(MACRO::MacroFilterContainer::instance()->leftOutText(step, refusal, number));
                return OperationFailed;
            }
            worker->resetCache(QVariant());
            current = runFilterStep(worker, current, step);
            if (current.isNull()) {
                setFailureReason(MACRO::MacroFilterContainer::instance()->leftOutText(step, tr("macro/noresult"), number));
                break;
            }
            const QVariantMap parametersOfStep = step.parameters();
            if (parametersOfStep.contains(QStringLiteral("_mask"))) {
                QVariantMap mask = parametersOfStep.value(QStringLiteral("_mask")).toMap();
                QImage bitmap = mask.value(QStringLiteral("bitmapImage")).value<QImage>();
                if (!bitmap.isNull() && bitmap.size() != source.size()) {
                    bitmap = bitmap.scaled(source.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    mask.insert(QStringLiteral("bitmapImage"), bitmap);
                }
                ActionProperty finish(QStringLiteral("___MASK_FINISH___"), QVariantMap());
                finish[QStringLiteral("parameters")] = mask;
                finish[QStringLiteral("sourceImagePtr")] =
                    QVariant::fromValue(static_cast<void*>(const_cast<QImage*>(&source)));
                current = runFilterStep(m_maskWorker, current, finish);
            }
        }
    }
    if (current.isNull())
        return OperationFailed;
    current = compose(current);
    if (current.isNull()) {
        setFailureReason(tr("macro/nocompose"));
        return OperationFailed;
    }
    image.setImage(current);
    return NoFailure;
}
