#include "app/platform/SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFileOpenEvent>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {
constexpr quint32 Magic = 0x444d5846; // "DMXF"
constexpr int TimeoutMs = 1000;
constexpr int MaxFiles = 4096;
constexpr qint64 MaxMessageBytes = 4 * 1024 * 1024;
}

SingleInstance::SingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(serverName)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    // Under Wayland the X display is XWayland's, which a second Wayland session may number alike.
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    return serverName(::getuid(), display);
}

QString SingleInstance::serverName(uint uid, const QString& display)
{
    QString session = display;
    // ":0" and ":0.1" are one X display; its screen does not make another desktop.
    if (!session.startsWith(QLatin1Char('/'))) {
        const int colon = session.lastIndexOf(QLatin1Char(':'));
        const int dot = session.indexOf(QLatin1Char('.'), colon + 1);
        if (colon >= 0 && dot > colon)
            session.truncate(dot);
    }
    const QString base = QStringLiteral("DuskmeadowX-%1").arg(uid);
    if (session.isEmpty())
        return base;
    // The name becomes a socket file in the temporary folder: a display path or an odd or long
    // name goes in as its hash.
    bool plain = session.size() <= 32;
    for (const QChar c : qAsConst(session)) {
        if (c.unicode() >= 128 || !(c.isLetterOrNumber() || QStringLiteral("._:-").contains(c)))
            plain = false;
    }
    if (!plain)
        session = QString::fromLatin1(
            QCryptographicHash::hash(session.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    return base + QLatin1Char('-') + session;
}

bool SingleInstance::forwardToRunning(const QStringList& files, const QString& serverName)
{
    if (files.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(TimeoutMs))
        return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << Magic << quint32(files.size());
    for (const QString& file : files)
        out << file;
    QByteArray framed;
    QDataStream frame(&framed, QIODevice::WriteOnly);
    frame << message;
    socket.write(framed);
    if (!socket.waitForBytesWritten(TimeoutMs))
        return false;
    // The running instance answers once it has queued the files.
    return socket.waitForReadyRead(TimeoutMs) && socket.read(1) == "1";
}

bool SingleInstance::listen()
{
    if (m_server)
        return m_server->isListening();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (m_server->listen(m_serverName))
        return true;
    // A name left behind by a crashed instance: nobody answers on it, so take it over.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(200))
        return false;
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

SingleInstance::MessageResult SingleInstance::readMessage(QIODevice* device, QStringList* files)
{
    files->clear();
    QDataStream in(device);
    in.startTransaction();
    QByteArray message;
    in >> message;
    if (!in.commitTransaction())
        return MessageIncomplete;
    QDataStream body(message);
    quint32 magic = 0;
    quint32 count = 0;
    body >> magic >> count;
    if (body.status() != QDataStream::Ok || magic != Magic || count > quint32(MaxFiles))
        return MessageBad;
    for (quint32 i = 0; i < count && body.status() == QDataStream::Ok; ++i) {
        QString file;
        body >> file;
        *files << file;
    }
    if (body.status() != QDataStream::Ok) {
        files->clear();
        return MessageBad;
    }
    return MessageOk;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [socket]() {
            if (socket->bytesAvailable() > MaxMessageBytes) {
                socket->abort();
                return;
            }
            QStringList files;
            const MessageResult result = readMessage(socket, &files);
            if (result == MessageIncomplete)
                return; // wait for the rest
            if (result == MessageBad) {
                socket->abort();
                return;
            }
            for (const QString& file : qAsConst(files))
                QCoreApplication::postEvent(QCoreApplication::instance(), new QFileOpenEvent(file));
            socket->write("1");
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}
