#pragma once

#include <QObject>
#include <QStringList>

class QIODevice;
class QLocalServer;

// One program instance per user and desktop session: a second start with file arguments hands them to the running
// instance over a local socket, which turns them into file-open events on the application.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // The name of this user's instance on this process's display (Wayland, else X).
    static QString defaultServerName();
    // The name for a user on a display; an empty display gives the user's name alone.
    static QString serverName(uint uid, const QString& display);

    // Sends the files to a running instance; true when one took them.
    static bool forwardToRunning(const QStringList& files, const QString& serverName = defaultServerName());

    // Starts listening for later starts; false when the name could not be taken.
    bool listen();

    // Reads one framed message of file names from the device: Incomplete leaves the bytes for a
    // later call, Bad means the sender is to be dropped.
    enum MessageResult { MessageIncomplete, MessageBad, MessageOk };
    static MessageResult readMessage(QIODevice* device, QStringList* files);

private slots:
    void onNewConnection();

private:
    QString m_serverName;
    QLocalServer* m_server = nullptr;
};
