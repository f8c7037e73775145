#pragma once

#include <QApplication>
#include <QPointer>

class MainWindow;
class SingleInstance;

// The application object: configures the toolkit, registers the resource bundle and builds
// the first window 100 ms after the event loop starts. Files handed over later arrive as
// file-open events and are routed to the main window or to the extension window.
class MainApplication : public QApplication {
    Q_OBJECT
public:
    MainApplication(int& argc, char** argv);
    ~MainApplication() override;

    MainWindow* mainWindow() const { return m_mainWindow; }
    MainWindow* extensionWindow() const { return m_extensionWindow; }

    // 0: main window; 1: ".dmxext" file; 2: a photo library's external-edit folder.
    static int fileOpenKind(const QString& path);

    bool event(QEvent* e) override;
    void showMainWindow();

public slots:
    void onInit();
    void onMainWindowDestroyed(QObject* object);
    void onRestart(bool restartProcess);

private:
    MainWindow* m_mainWindow = nullptr;
    MainWindow* m_extensionWindow = nullptr;
};
