#pragma once

#include "editor/core/ActionProperty.h"

#include <QImage>
#include <QObject>

#include "editor/filter/FilterWorker.h"

// A page's handle on the filter road: submits requests to the controller thread and hands
// back progress and results on its own thread.
class FilterProcessor : public QObject {
    Q_OBJECT
public:
    explicit FilterProcessor(QObject* parent = nullptr);
    ~FilterProcessor() override;

    void process(FilterWorker* worker, const QImage& source, const ActionProperty& actionProperty, int options,
                 int progressStart, int progressEnd);
    void cancel();
    // Cancels and waits until `runsInFlight` (the owner's count of requests sent and not yet
    // finished) reaches zero: the workers those runs use may then be freed. Only this
    // processor's own deliveries are taken meanwhile: it is called from destructors, whose
    // widgets are halfway gone, so other events must not reach them. Results still arriving
    // go to nobody; gives up after 30 s.
    void cancelAndDrain(QObject* owner, int& runsInFlight);
    // Delivers the results the workers have queued for this processor, and no other event:
    // safe while the widgets around it are being destroyed.
    void deliverResults();
    void setReportProgress(bool on) { m_reportProgress = on; }
    bool reportProgress() const { return m_reportProgress; }

signals:
    void processRequested(FilterProcessor* processor, FilterWorker* worker, QImage srcImage,
                          ActionProperty actionProperty, int options, int progressStart, int progressEnd);
    void progressChanged(int progress);
    void processFinished(QImage image, ActionProperty actionProperty, int filterResult);

public slots:
    void onProgressChanged(int value);
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);

private:
    bool m_reportProgress = true;
};
