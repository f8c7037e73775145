#pragma once

#include "editor/core/ActionProperty.h"

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QString>
#include <QWidget>

class FilterProcessor;
class FilterWorker;
class QTimer;

// Base of every film and light page: the page's own processor, the preview and thumbnail
// sources, and the run protocol (enter, schedule, run, finish, leave). A page has at most one
// run of its own under way; requests during a run fold into one later run.
class EditorFilmWidget : public QWidget {
    Q_OBJECT
public:
    explicit EditorFilmWidget(QWidget* parent = nullptr);
    ~EditorFilmWidget() override;

    virtual QString filterTitle() const = 0;
    virtual ActionProperty actionProperty(bool force) = 0;
    virtual bool acceptsProperty(const ActionProperty& property) const = 0;
    virtual bool isSelectionCommitted() const = 0;
    virtual void setSelectionCommitted(bool committed) = 0;
    virtual bool canReset() const { return false; }
    virtual void reset() {}

    void setImages(const QImage& preview, const QImage& thumbnail);
    QImage sourceImage() const { return m_previewSource; }
    QImage thumbnailImage() const { return m_thumbnailSource; }

    void requestTask();
    void finishTask();
    bool isLeavePending() const { return m_leavePending; }
    bool isBusy() const { return m_busy; }
    bool isDataLoaded() const { return m_dataLoaded; }
    bool isImmediate() const { return m_immediate; }
    bool isTaskScheduled() const;
    void emitPreviewImage(const QImage& image, const QString& filterName);
    FilterProcessor* processor() const { return m_processor; }
    // Runs submitted through the processor whose result has not arrived yet.
    int runsInFlight() const { return m_runsInFlight; }

    static QMargins gridMargins() { return QMargins(8, 0, 8, 0); }
    static QColor groupColor(int i);

signals:
    void accepted();
    void finished();
    void previewImage(QImage image, QString filterName);
    void waitingProgress(int progress);
    void showWaitingProgress(bool useProgress);
    void hideWaitingProgress();

public slots:
    virtual void enter(ActionProperty actionProperty, bool resetSelection);
    virtual void leave();
    virtual void loadData() {}
    virtual void compareImage(bool comparing) { Q_UNUSED(comparing) }
    virtual void onDataLoaded() {}
    virtual void onProgressChanged(int progress);
    virtual void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) = 0;
    void onTaskTimerTimeout();

protected:
    virtual void runTask() {}
    void setImmediate(bool on) { m_immediate = on; }
    // One run of the page's worker on the filter controller thread: options 0, progress 0..100.
    void submit(FilterWorker* worker, const QImage& source, const ActionProperty& property);
    // Cancels and waits for every run in flight, dropping their results: page destructors call
    // it before they free the worker and the buffers those runs use.
    void stopRuns();

private:
    FilterProcessor* m_processor = nullptr;
    QImage m_previewSource;
    QImage m_thumbnailSource;
    bool m_dataLoaded = false;
    QTimer* m_taskTimer = nullptr;
    bool m_immediate = false;
    bool m_busy = false;
    bool m_leavePending = false;
    int m_runsInFlight = 0;
};
