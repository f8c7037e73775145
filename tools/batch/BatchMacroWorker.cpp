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
#include "editor/threed/OpenglSurfaceContainer.h"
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

void BatchMacroWorker::loadMacros(const QVariantMap& parameters)
{
    const QVariant list = parameters.value(QStringLiteral("macroList"));
    QStringList paths = list.toStringList();
    if (paths.isEmpty() && list.canConvert<QList<QString>>())
        paths = list.value<QList<QString>>();
    for (const QString& path : paths) {
        ProjectReader reader;
        QString error;
        const QVariantMap macro = reader.readFile(path, &error) ? readMacroMap(&reader) : QVariantMap();
        m_macros.append(macro);
        loadObjects(macro);
    }
    m_loaded = true;
}

void BatchMacroWorker::loadObjects(const QVariantMap& macro)
{
    if (!macro.contains(QStringLiteral("object")))
        return;
    if (!m_objectScene) {
        m_objectScene = std::make_unique<GraphicsScene>();
        m_objectLayer = new EditorObjectControlItem;
        m_objectScene->addItem(m_objectLayer);
        m_objectLayer->activate();
        m_objectLayer->setSelectionEnabled(false);
    }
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

QImage BatchMacroWorker::composeObjects(const QImage& image)
{
    if (!m_objectLayer || !m_objectLayer->hasObjects())
        return image;
    // The photo centred on the scene origin, as the editor shows it.
    auto* item = new EditorImageItem;
    item->setImage(image);
    m_objectScene->addItem(item);
    m_objectScene->setSceneRect(item->boundingRect());
    m_objectLayer->setImageRect(item->imageRect());
    qreal sx = 1;
    qreal sy = 1;
    if (image.size() != m_referenceSize && image.size().isValid() && m_referenceSize.isValid() &&
        !m_referenceSize.isEmpty()) {
        sx = qreal(image.width()) / m_referenceSize.width();
        sy = qreal(image.height()) / m_referenceSize.height();
    }
    EditorImageItem* base = item->clone(true);
    delete item;
    return m_objectLayer->renderObjects(nullptr, -1, base, false, sx, sy, {});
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

    if (!m_loaded) {
        m_referenceSize = current.size().isValid() ? current.size() : QSize(1024, 1024);
        loadMacros(parameters);
    }
    // The catalogue's set of this thread: its workers keep state and run on one thread only.
    FilterWorkerSet* set = catalogueWorkerSet();
    if (!set)
        set = MACRO::MacroFilterContainer::instance()->workers();
    for (const QVariant& m : qAsConst(m_macros)) {
        const QVariantMap macro = m.toMap();
        // The decoration is not drawn here yet: a macro that needs it fails its files rather
        // than writing a picture without it.
        if (macro.contains(QStringLiteral("decoration"))) {
            setFailureReason(QStringLiteral("the macro's decoration cannot be drawn"));
            return OperationFailed;
        }
        const QVariantList steps = macro.value(QStringLiteral("filter")).toList();
        if (!steps.isEmpty() && !set) {
            setFailureReason(QStringLiteral("the macro's filters are not available"));
            return OperationFailed;
        }
        for (const QVariant& s : steps) {
            if (current.isNull())
                break;
            const QVariantMap map = s.toMap();
            ActionProperty step;
            step.setParameters(map.value(QStringLiteral("parameters")).toMap());
            step.setMacroId(map.value(QStringLiteral("macroId")).toString());
            step.setId(map.value(QStringLiteral("id")).toString());
            step.setName(map.value(QStringLiteral("action")).toString());
            step.setText(map.value(QStringLiteral("actionName")).toString());
            step.setProcessingTime(map.value(QStringLiteral("time")).toLongLong());
            const QImage source = current.copy();
            if (FilterWorker* worker = set->worker(step.macroId())) {
                if (worker->isPlaceholder()) {
                    setFailureReason(QStringLiteral("the macro's filter \"%1\" is not available").arg(step.macroId()));
                    return OperationFailed;
                }
                worker->resetCache(QVariant());
                current = runFilterStep(worker, current, step);
                if (current.isNull())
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
    if (m_objectLayer) {
        // Text objects stamp each file's own name, folder and dates.
        const QFileInfo info(image.path);
        m_objectLayer->setTagValues(nameTemplateTagValues(image.exif(), image.path.isEmpty() ? QString() : info.absolutePath(),
                                                          image.path.isEmpty() ? QString() : info.fileName(),
                                                          image.path.isEmpty() ? QDateTime() : info.lastModified()));
        current = composeObjects(current);
        if (current.isNull())
            return OperationFailed;
    }
    image.setImage(current);
    return NoFailure;
}
