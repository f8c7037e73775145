#include "app/FactoryResetDialog.h"

#include "app/FactoryResetDialogWorker.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QThread>
#include <QVBoxLayout>

Qt::KeyboardModifiers (*FactoryResetDialog::queryKeyboardModifiers)() = &QGuiApplication::queryKeyboardModifiers;

FactoryResetDialog::FactoryResetDialog(QWidget* parent)
    : CoDialog(parent)
{
    setWindowTitle(QStringLiteral("Reset Duskmeadow X"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Are you sure you want to reset?"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &FactoryResetDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FactoryResetDialog::reject);
}

FactoryResetDialog::~FactoryResetDialog()
{
    // A running thread must not be destroyed with its parent: let the deletion finish first.
    const QList<QThread*> threads = findChildren<QThread*>(QString(), Qt::FindDirectChildrenOnly);
    for (QThread* thread : threads) {
        thread->quit();
        thread->wait();
    }
}

void FactoryResetDialog::accept()
{
    setEnabled(false);

    auto* thread = new QThread(this);
    auto* worker = new FactoryResetDialogWorker;
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &FactoryResetDialogWorker::processReset);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(worker, &FactoryResetDialogWorker::finished, thread, &QThread::quit);
    connect(worker, &FactoryResetDialogWorker::finished, this, &FactoryResetDialog::onResetFinished);
    thread->start(QThread::InheritPriority);
}

void FactoryResetDialog::reject()
{
    if (isEnabled())
        QDialog::reject();
}

void FactoryResetDialog::closeEvent(QCloseEvent* event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

void FactoryResetDialog::onResetFinished()
{
    setEnabled(true);
    close();
}
