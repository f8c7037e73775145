#pragma once

#include <QObject>

class FilterProcessor;
class FilterWorkerController;
class QThread;

// The one filter controller of the process, on its own thread, and the GPU switch.
// Created on first use without a lock: the first use must come from one thread.
class FilterWorkerControllerHolder : public QObject {
    Q_OBJECT
public:
    static FilterWorkerControllerHolder* instance();
    static QString gpuSettingKey();

    void connectProcessor(FilterProcessor* processor);
    void reloadGpuSetting();
    void setGpuEnabled(bool on);
    void setCpuFallbackEnabled(bool on);
    FilterWorkerController* controller() const { return m_controller; }
    QThread* controllerThread() const { return m_controllerThread; }

public slots:
    void onQuit();

private:
    FilterWorkerControllerHolder();

    QThread* m_controllerThread = nullptr;
    FilterWorkerController* m_controller = nullptr;
};
