#pragma once

#include "common/widgets/CoDialog.h"

#include <QList>
#include <QString>
#include <QThread>

class CoWaitingWidget;

// Base of the metadata dialogs that read their files first (edit, paste, capture time): the
// reading runs on a worker thread of its own behind a waiting widget, and the dialog cannot be
// closed while it runs.
class MetaDataLoadDialog : public CoDialog {
    Q_OBJECT
public:
    explicit MetaDataLoadDialog(QWidget* parent = nullptr);

    CoWaitingWidget* waitingWidget() const { return m_waiting; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

    // Made last in the subclass's constructor, so that it lies over the dialog's widgets.
    void addWaitingWidget();

    // Moves a new Worker onto a thread of its own: the dialog's request signal starts its load,
    // its progress and result go to the dialog's slots, and done ends the thread, which then
    // deletes both.
    template <class Worker, class Dialog, class Request, class Progress, class Finished, class Done>
    static void startLoadWorker(Dialog* dialog, Request request, Progress progress, Finished finished, Done done)
    {
        qRegisterMetaType<QList<QString>>("QList<QString>");
        auto* worker = new Worker;
        auto* thread = new QThread;
        worker->moveToThread(thread);
        connect(thread, &QThread::finished, worker, &QObject::deleteLater);
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        connect(worker, &Worker::progressChanged, dialog, progress);
        connect(dialog, request, worker, &Worker::load);
        connect(worker, &Worker::loadFinished, dialog, finished);
        connect(dialog, done, thread, &QThread::quit);
        thread->start(QThread::InheritPriority);
    }

private:
    CoWaitingWidget* m_waiting = nullptr;
};
