#include "tools/batch/BatchMacroWorker.h"

#include "editor/core/ActionProperty.h"
#include "editor/filter/FilterMaskWorker.h"
#include "editor/filter/FilterScaleWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/macro/MacroFile.h"
#include "editor/project/ProjectReader.h"
#include "image/Image.h"
#include "image/ImageFormat.h"
#include "tools/batch/BatchResizeWorker.h"

#include <QAtomicPointer>

namespace {
QAtomicPointer<FilterWorkerSet> g_workerSet;
}

BatchMacroWorker::BatchMacroWorker() : m_scaleWorker(new FilterScaleWorker), m_maskWorker(new FilterMaskWorker) {}

BatchMacroWorker::~BatchMacroWorker()
{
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
        m_macros.append(reader.readFile(path, &error) ? readMacroMap(&reader) : QVariantMap());
    }
    m_loaded = true;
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
    FilterWorkerSet* set = catalogueWorkerSet();
    for (const QVariant& m : qAsConst(m_macros)) {
        const QVariantMap macro = m.toMap();
        // The object layer and the decoration are not drawn here yet: a macro that needs them
        // fails its files rather than writing a picture without them.
        if (macro.contains(QStringLiteral("object")) || macro.contains(QStringLiteral("decoration"))) {
            setFailureReason(QStringLiteral("the macro's objects and decoration cannot be drawn"));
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
    image.setImage(current);
    return NoFailure;
}
