/*
 * Creates one FilterWorkerController for the process on the first call to instance and gives it a
 * thread of its own. Processors joined through connectProcessor have their requests queued to that
 * thread, where they run in turn. The GPU and fallback setters just store atomics that the
 * controller reads. When the application quits, onQuit ends the thread.
 */
#include "editor/filter/FilterWorkerControllerHolder.h"

#include "editor/core/ActionProperty.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorkerController.h"
#include "common/shell/CoConfigStore.h"

#include <QCoreApplication>
#include <QThread>

namespace {
FilterWorkerControllerHolder* s_holder = nullptr;
}

FilterWorkerControllerHolder::FilterWorkerControllerHolder() = default;

QString FilterWorkerControllerHolder::gpuSettingKey()
{
    return QStringLiteral("System/GpuAccelerationOn") + QStringLiteral("421");
}

FilterWorkerControllerHolder* FilterWorkerControllerHolder::instance()
{
    if (s_holder)
        return s_holder;
    auto* holder = new FilterWorkerControllerHolder;
    holder->m_controllerThread = new QThread;
    holder->m_controllerThread->setObjectName(QStringLiteral("FilterController"));
    holder->m_controller = new FilterWorkerController;
    // From here on the controller's slots run on its own thread, and requests emitted elsewhere
    // arrive there as queued calls.
    holder->m_controller->moveToThread(holder->m_controllerThread);
    holder->m_controllerThread->start(QThread::InheritPriority);
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, holder,
                &FilterWorkerControllerHolder::onQuit);
    holder->m_controller->setGpuEnabled(CoConfigStore::value(gpuSettingKey(), false).toBool());
    holder->m_controller->setCpuFallbackEnabled(true);
    s_holder = holder;
    return s_holder;
}

void FilterWorkerControllerHolder::connectProcessor(FilterProcessor* processor)
{
    ActionProperty::registerMetaType();
    // Has to come before any request is emitted, because processImage ignores processors that
    // aren't registered.
    m_controller->registerProcessor(processor);
    connect(processor, &FilterProcessor::processRequested, m_controller, &FilterWorkerController::processImage);
}

// A missing setting counts as off. The new value takes effect with the next run.
void FilterWorkerControllerHolder::reloadGpuSetting()
{
    m_controller->setGpuEnabled(CoConfigStore::value(gpuSettingKey(), false).toBool());
    m_controller->setCpuFallbackEnabled(true);
}

void FilterWorkerControllerHolder::setGpuEnabled(bool on)
{
    m_controller->setGpuEnabled(on);
}

void FilterWorkerControllerHolder::setCpuFallbackEnabled(bool on)
{
    m_controller->setCpuFallbackEnabled(on);
}

void FilterWorkerControllerHolder::onQuit()
{
    if (!m_controllerThread)
        return;
    m_controllerThread->quit();
    // The event loop ends only after the slot it is in, so this waits for a running filter to
    // return. Clearing the pointer makes a second call do nothing.
    m_controllerThread->wait();
    m_controllerThread->deleteLater();
    m_controllerThread = nullptr;
}
