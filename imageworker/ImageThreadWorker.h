#pragma once

#include "imageworker/ImageKernels.h"

#include <QHash>
#include <QObject>
#include <QString>

struct ImageThreadWorkerReq;

namespace ThreadUtil {

class ImageThreadWorkerController;

// The kernel table and band progress of one pool thread. Every pool thread has its own copy of
// the table as the registry stood at construction (an implicitly shared one), only read
// afterwards.
class ImageThreadWorker : public QObject {
    Q_OBJECT

public:
    struct Entry {
        ImageKernel function = nullptr;
        bool flag = false;
    };

    explicit ImageThreadWorker(ImageThreadWorkerController* controller);

    // Runs the request's kernel on `band` when the table has a function for its name.
    void run(ImageThreadWorkerReq* request, QVariantMap* band);

    // Progress of a band over the units [first, last), scaled into the request's range.
    void initProgress(int first, int last);
    void stepProgress();

    bool hasKernel(const QString& name) const;

public slots:
    void progressChanged(int progress);

private:
    ImageThreadWorkerController* m_controller;
    int m_currentUnit = 0;
    int m_unitsDone = 0;
    double m_scale = 0.0;
    double m_value = 0.0;
    int m_lastReported = 0;
    int m_progressFrom = 0;
    int m_progressTo = 100;
    QHash<QString, Entry> m_kernels;
};

} // namespace ThreadUtil
