/*
 * Declares the dialog that carries out a batch. setup() or setupRename() supplies a worker and the
 * files, listeners connect to the signals, and start() begins the run, so no early signal is
 * missed. Requests go out as signals and the worker's replies come back as slot calls, which lets
 * the two sides live in different threads. Owners learn each file's fate from success(), error()
 * and restored(), keyed by the source path.
 */
#pragma once

#include "common/widgets/CoDialog.h"
#include "editor/core/ActionProperty.h"
#include "image/save/SaveConfig.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class BatchWorker;
class FilterProcessor;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QThread;
class QTimer;

// The run dialog of a per-file operation: hands the files to its worker thread one at a time,
// logs one HTML line per file, asks about existing destinations, stops and restores.
class BatchProcessor : public CoDialog {
    Q_OBJECT
public:
    struct Job {
        QString source;
        QString destination;
        QVariant data;
        bool done = false;
    };
    // state() returns these as a plain int, so callers compare its result with the enumerators.
    enum State { Idle = 0, Running = 1, Stopping = 2, Stopped = 3, Restoring = 4, RestoreFinished = 5 };

    explicit BatchProcessor(QWidget* parent = nullptr);
    ~BatchProcessor() override;

    void setup(BatchWorker* worker, const QStringList& files, const QVariantList& data,
               const QVariantMap& parameters, const SaveLocationConfig& location, const SaveNameConfig& name,
               const SaveOptionConfig& options);
    // Each pair holds the full source and destination paths. Both can be the same path: the rename
    // list keeps a file's old name when the naming yields none.
    void setupRename(BatchWorker* worker, const QList<QPair<QString, QString>>& pairs,
                     const QVariantMap& parameters, const SaveOptionConfig& options);
    void setAutoClose(bool on) { m_autoClose = on; }
    void setShowDelay(int ms) { m_showDelay = ms; }
    void setShowFolderButton(bool on) { m_showFolder = on; }
    void start();

    int state() const { return m_state; }
    // Returns the list by value, so one fetched earlier does not follow later changes in the run.
    QList<Job> jobs() const { return m_jobs; }
    QString logHtml() const;
    BatchWorker* worker() const { return m_worker; }

signals:
    void started();
    // Hides QDialog::finished(int) by name. &BatchProcessor::finished means this signal, while the
    // closing of the dialog needs &QDialog::finished.
    void finished();
    // BatchRenameDialog looks its row up by exact comparison with srcFilePath, so this must be the
    // source path as it was passed to setupRename().
    void success(QString srcFilePath, QString dstFilePath);
    void error(QString srcFilePath, QString dstFilePath);
    // srcFilePath is again the original source, not the renamed file; the rename list uses it to
    // clear the mark that success() set.
    void restored(QString srcFilePath, QString dstFilePath);
    // QString and QVariantMap are built-in Qt meta-types, so this can be queued to another thread
    // without registering them.
    void processRequested(QString srcFilePath, QVariantMap parameters);
    void restoreRequested(QString srcFilePath, QString dstFilePath);
    void finishRequested();

public slots:
    // QDialog calls this directly on Escape, without a close event, so overriding closeEvent()
    // alone would miss that way out.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void onTimeout();
    void onFinished();
    void onStopStart();
    void onStopFinish();
    void onButtonClicked();
    void onWorkerProcessed(QString srcFilePath, QString dstFilePath, QString message, int code);
    void onWorkerRestored(QString srcFilePath, QString dstFilePath, QString message, bool success);
    void onLogTimeout();
    void onStackedWidgetCurrentChanged(int index);
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);

private:
    void prepareThread();
    void resumeThread();
    void stopThread();
    void serveFilterResults();
    void processNext(const QString& answer);
    void restoreNext();
    void askOverwrite(const QString& dst);
    void appendLog(const QString& line);
    void appendStatus(const QString& text);
    bool hasDoneJobs() const;
    void showNow();
    void setButtons(bool stop, bool restore, bool close);
    void showFolderIfAny();

    BatchWorker* m_worker = nullptr;
    QThread* m_thread = nullptr;
    QList<Job> m_jobs;
    QVariantMap m_parameters;
    SaveLocationConfig m_location;
    SaveNameConfig m_name;
    SaveOptionConfig m_options;
    int m_total = 0;
    int m_index = 0;
    QString m_mode = QStringLiteral("ask");
    bool m_stopping = false;
    bool m_autoClose = false;
    bool m_clean = true;
    bool m_showFolder = false;
    QString m_firstDestination;
    FilterProcessor* m_filterProcessor = nullptr;
    QTimer* m_showTimer = nullptr;
    int m_showDelay = 0;
    int m_state = Idle;
    int m_restoreFailed = 0;
    int m_restoreSucceeded = 0;
    QStringList m_recentLines;
    QTimer* m_logTimer = nullptr;

    QStackedWidget* m_stack = nullptr;
    QTextEdit* m_recentView = nullptr;
    QTextEdit* m_fullView = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_restoreButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_folderButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    // Set by the destructor: winding down then serves the filter's results and nothing else.
    bool m_destroying = false;
};
