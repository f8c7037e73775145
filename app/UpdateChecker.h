#pragma once

#include <QObject>
#include <QUrl>

class QThread;

// Once per run, sends one GET with the system, version, build number, start kind, locale and
// a time stamp to the update endpoint (the setting "Update/Endpoint"; empty, the default,
// sends nothing). Also keeps the stored build number that tells a first run and a new build.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    static UpdateChecker* instance();

    static bool isFirstRun();
    static bool isNewBuild();

    // The request for a stored build number ("" before the first check); empty without endpoint.
    static QUrl requestUrl(const QString& endpoint, const QString& storedBuildNumber);
    static QString endpointSetting();

    bool isDone() const { return m_done; }
    QThread* workerThread() const { return m_thread; }

signals:
    void processRequested(QUrl url);

public slots:
    void check();
    void onQuit();

private:
    UpdateChecker() = default;

    QThread* m_thread = nullptr;
    bool m_done = false;
};
