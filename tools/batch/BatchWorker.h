#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class ActionProperty;
class FilterProcessor;
class FilterWorker;
class SaveLocationConfig;
class SaveNameConfig;
class SaveOptionConfig;
class QDateTime;

namespace IMG {
class Image;
}

// Base of the per-file workers a BatchProcessor runs on its own thread: one request in, exactly
// one reply out. The base process() loads a picture, lets the subclass change it and writes it
// under the run's save settings.
class BatchWorker : public QObject {
    Q_OBJECT
public:
    enum Outcome { Failed = 0, Done = 1, Skipped = 2, Overwritten = 3 };
    enum FailureKind {
        NoFailure = 0,
        InvalidParameters = 1,
        NoSource = 2,
        DestinationExists = 3,
        InvalidDestinationPath = 4,
        MakeFolder = 5,
        BackupFailed = 6,
        ReadFailed = 7,
        OperationFailed = 8,
        WriteFailed = 9,
        UnsupportedFormat = 10,
    };

    explicit BatchWorker(QObject* parent = nullptr);
    ~BatchWorker() override;

    void setFilterProcessor(FilterProcessor* processor) { m_filterProcessor = processor; }
    FilterProcessor* filterProcessor() const { return m_filterProcessor; }

    virtual bool canRestore() const { return false; }
    virtual bool refreshesThumbnail() const { return true; }
    // The worker can answer "keepboth" to an existing destination: the result goes to a free
    // name beside it ("name (2).ext") and nothing is replaced.
    virtual bool canKeepBoth() const { return false; }

    static int code(int outcome, int kind) { return (kind & 0xff) | (outcome << 16); }
    static QString outcomeText(int outcome, int kind, const QVariant& detail);
    // The file name, or both names joined by a grey arrow; names are HTML-escaped.
    static QString pairText(const QString& first, const QString& second);
    // "could not be read: why": the failure text with its reason, without the text's own full
    // stop before it; the text alone when there is no reason, the reason alone when it begins
    // with the text.
    static QString withReason(const QString& text, const QString& reason);

    // Called from the GUI thread when the processor stops.
    void cancel();
    // A submitted filter step has not come back yet: its filter worker is still in use.
    bool filterStepInFlight();

    // The three configurations of a request; null when a key is missing.
    static SaveLocationConfig* locationConfig(const QVariantMap& parameters);
    static SaveNameConfig* nameConfig(const QVariantMap& parameters);
    static SaveOptionConfig* optionConfig(const QVariantMap& parameters);

    // Applies the save settings (metadata kept or dropped, the set density or `dpi`) to a picture
    // about to be written as `format`; returns the quality to write it with (-1: the format's own).
    static int applySaveOptions(IMG::Image& image, const SaveOptionConfig& option, const QString& format, QSize dpi);
    // Writes the picture through a temporary file in the destination's folder and renames it
    // over the destination once it reads back whole (IMG::writeImageFile); nothing is left
    // behind on failure, and error says why. The source's file times are given to the result
    // when the option asks for it.
    static bool writeResult(const IMG::Image& image, const QString& destination, const QString& format, int quality,
                            bool keepFileTime, qint64 creation, qint64 modification, QString* error = nullptr);

public slots:
    virtual void start();
    virtual void finish();
    virtual void process(QString srcFilePath, QVariantMap parameters);
    virtual void restore(QString srcFilePath, QString dstFilePath);
    // GUI thread: the result of the filter step the worker waits for in runFilterStep.
    virtual void filterProcessorFinished(QImage image, bool canceled);

signals:
    void processed(QString srcFilePath, QString dstFilePath, QString message, int code);
    void restored(QString srcFilePath, QString dstFilePath, QString message, bool success);

protected:
    virtual bool skipsSameFile() const { return false; }
    virtual int outputFormat(const QVariantMap& parameters, const QString& sourceFormat, QString& format,
                             QString& extension);
    virtual int processImage(IMG::Image& image, const QVariantMap& parameters);

    void reportProcessed(const QString& src, const QString& dst, int outcome, int kind,
                         const QVariant& detail = QVariant());
    void reportInPlace(const QString& src, int outcome, int kind, const QVariant& detail = QVariant());
    void reportRestored(const QString& src, const QString& dst, bool success);

    // Where a result of src goes: the output folder and the source's times its name may use.
    struct Destination {
        QString folder;
        QString sourceName;
        qint64 takenTime = 0;
        qint64 creation = 0;
        qint64 modification = 0;
        // Empty when the name settings give no valid name.
        QString path(const SaveNameConfig& name, const QString& extension) const;
    };
    // Steps shared with the split worker. The source's times and its output folder (prepareFolder);
    // 0 or the failure kind.
    static int prepareDestination(const SaveLocationConfig& location, const QString& src, const QDateTime& taken,
                                  Destination* destination);
    // A raw format (with projectToJpeg, "dmxprj" too) that cannot be written becomes JPEG and dst
    // follows; false once any other unwritable format is reported.
    bool makeWritable(const QString& src, const Destination& target, const SaveNameConfig& name, bool projectToJpeg,
                      QString& format, QString& extension, QString& dst);
    // The output folder for src, made one level deep when missing; 0 or the failure kind.
    static int prepareFolder(const SaveLocationConfig& location, const QString& src, QString* folder);

    // Worker thread: runs one step through the run's FilterProcessor and waits for it; a null
    // image when the step failed, was cancelled or the run is stopping.
    QImage runFilterStep(FilterWorker* worker, const QImage& image, const ActionProperty& step);
    // Why the current file failed, added to its failure text; cleared for every request.
    void setFailureReason(const QString& reason) { m_failureReason = reason; }
    // A step the file went without: named in its log line even when the file is written.
    void addLeftOut(const QString& text)
    {
        m_failureReason = m_failureReason.isEmpty() ? text : m_failureReason + QStringLiteral("; ") + text;
    }

private:
    FilterProcessor* m_filterProcessor = nullptr;
    QMutex m_mutex;
    QWaitCondition m_condition;
    QImage m_result;
    bool m_haveResult = false;
    bool m_inFlight = false;
    bool m_canceled = false;
    QString m_failureReason;
};
