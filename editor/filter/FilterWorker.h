#pragma once

#include "editor/core/ActionProperty.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorkerPreset.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QVariantMap>

class FilterBatchComboParameter;
class FilterBatchParameter;
class FilterWorkerController;
class QObject;

// Base of every filter's worker: turns one source image and one parameter map into one result,
// on the controller thread, by handing its pixel work to named kernels in bands.
class FilterWorker {
public:
    FilterWorker();
    virtual ~FilterWorker();

    virtual QImage prepareSource(const QImage& source);
    virtual QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                           int progressTo) = 0;
    virtual void resetCache(const QVariant& hint);
    virtual QSize imageSize() const;
    virtual void setImageSize(const QSize& size);
    virtual ActionProperty presetProperty();
    virtual QList<FilterBatchParameter*> batchParameters();
    virtual ActionProperty propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters);
    // A stand-in that hands back its source until its filter is written: batch playback refuses
    // a step that would reach one rather than save an unfiltered picture.
    virtual bool isPlaceholder() const { return false; }

    FilterWorkerController* controller() const { return m_controller; }
    void setController(FilterWorkerController* controller) { m_controller = controller; }
    FilterWorkerPreset* preset() const { return m_preset; }
    void setPreset(FilterWorkerPreset* preset);
    void resetPreset();
    // The preset offered to the batch page as the combo "amount" (item 0 changes nothing), and
    // the property of the level chosen there.
    FilterBatchComboParameter* presetBatchParameter(const QString& title) const;
    ActionProperty presetFromBatchParameters(const QList<FilterBatchParameter*>& parameters);

    bool isCanceled() const;
    void setProgress(int value);

    void runKernelN(FilterThreadWorkerReq* request, const QVariantMap& parameters, int count, int progressFrom,
                    int progressTo);
    void runKernelRows(FilterThreadWorkerReq* request, const QVariantMap& parameters, bool useSource,
                       int progressFrom, int progressTo);
    void runKernelColumns(FilterThreadWorkerReq* request, const QVariantMap& parameters, bool useSource,
                          int progressFrom, int progressTo);
    void runKernelRowsThenColumns(FilterThreadWorkerReq* request, const QVariantMap& parameters, bool useSource,
                                  int progressFrom, int progressTo);
    // The two-pass "Blur" kernel of source into result (same size, four-byte pixels) at radius.
    void runBlurKernel(const QImage& source, QImage& result, const QVariant& radius, int progressFrom,
                       int progressTo);
    // A smooth-scaled working copy whose shorter side is at most 960 pixels, or a plain copy of
    // a source that already fits; premultiplied ARGB.
    QImage scaleDownForProcessing(const QImage& source, int progressFrom, int progressTo);

private:
    FilterWorker(const FilterWorker&) = delete;
    FilterWorker& operator=(const FilterWorker&) = delete;

    int threadCount() const;
    void dispatch(FilterThreadWorkerReq* request, const QVariantMap& parameters, int count, const char* startKey,
                  const char* endKey, int pass, int progressFrom, int progressTo);

    FilterWorkerPreset* m_preset = nullptr;
    FilterWorkerController* m_controller = nullptr;
};

Q_DECLARE_METATYPE(FilterWorker*)
