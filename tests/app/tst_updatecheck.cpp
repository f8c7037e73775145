#include "app/MainWindow.h"
#include "app/UpdateCheckWorker.h"
#include "app/UpdateChecker.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrlQuery>
#include <QtTest>

namespace {
// A loopback HTTP server that records each request and answers with a fixed reply.
class LoopbackServer : public QObject {
public:
    explicit LoopbackServer(const QByteArray& reply)
        : m_reply(reply)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() {
                    m_buffer[socket] += socket->readAll();
                    if (!m_buffer[socket].contains("\r\n\r\n"))
                        return;
                    requests << m_buffer.take(socket);
                    if (!m_reply.isEmpty()) {
                        socket->write(m_reply);
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    QList<QByteArray> requests;

private:
    QTcpServer m_server;
    QByteArray m_reply;
    QHash<QTcpSocket*, QByteArray> m_buffer;
};

QUrlQuery queryOf(const QUrl& url)
{
    return QUrlQuery(url.query(QUrl::FullyEncoded));
}

bool runWorker(const QUrl& url)
{
    QThread thread;
    auto* worker = new UpdateCheckWorker;
    worker->moveToThread(&thread);
    QSignalSpy finished(worker, &UpdateCheckWorker::finished);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(worker, &UpdateCheckWorker::finished, &thread, &QThread::quit);
    thread.start();
    QMetaObject::invokeMethod(worker, "process", Qt::QueuedConnection, Q_ARG(QUrl, url));
    const bool done = finished.wait(5000);
    thread.quit();
    thread.wait();
    return done;
}
}

class TestUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    void query_data();
    void query();
    void endpointFilter_data();
    void endpointFilter();
    void workerSurvivesErrors_data();
    void workerSurvivesErrors();
    void oneRequestPerRunAfterTheFirstShow();
};

void TestUpdateCheck::query_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("exec");
    QTest::newRow("first start") << "" << "first";
    QTest::newRow("new build") << "420" << "update";
    QTest::newRow("ordinary start") << "421" << "";
}

void TestUpdateCheck::query()
{
    QFETCH(QString, stored);
    QFETCH(QString, exec);
    const QUrl url = UpdateChecker::requestUrl(QStringLiteral("http://127.0.0.1:9/"), stored);
    QCOMPARE(url.path(), QStringLiteral("/dizu.php"));
    QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
    const QString query = url.query(QUrl::FullyEncoded);
    QStringList keys;
    for (const QString& part : query.split(QLatin1Char('&')))
        keys << part.section(QLatin1Char('='), 0, 0);
    QStringList expected = {"os", "v", "bn"};
    if (!exec.isEmpty())
        expected << "exec";
    expected << "lang" << "z";
    QCOMPARE(keys, expected);
    const QUrlQuery parsed = queryOf(url);
    QCOMPARE(parsed.queryItemValue("v"), QStringLiteral("4.2.1"));
    QCOMPARE(parsed.queryItemValue("bn"), QStringLiteral("421"));
    QCOMPARE(parsed.queryItemValue("exec"), exec);
    QCOMPARE(parsed.queryItemValue("lang"), QLocale::system().name());
    // The system name and version are joined by an encoded colon.
    QVERIFY(query.startsWith(QLatin1String("os=")));
    QVERIFY(query.section(QLatin1Char('&'), 0, 0).contains(QLatin1String("%3A")));
    bool ok = false;
    const qint64 z = parsed.queryItemValue("z").toLongLong(&ok);
    QVERIFY(ok);
    QVERIFY(qAbs(z - QDateTime::currentMSecsSinceEpoch()) < 60000);
}

void TestUpdateCheck::endpointFilter_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<bool>("sends");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks") << "   " << false;
    QTest::newRow("not http") << "ftp://127.0.0.1" << false;
    QTest::newRow("no host") << "http://" << false;
    QTest::newRow("file") << "file:///etc" << false;
    QTest::newRow("http") << "http://127.0.0.1:8080" << true;
    QTest::newRow("https with path") << "https://updates.example.org/check/" << true;
}

void TestUpdateCheck::endpointFilter()
{
    QFETCH(QString, endpoint);
    QFETCH(bool, sends);
    QCOMPARE(!UpdateChecker::requestUrl(endpoint, QStringLiteral("421")).isEmpty(), sends);
    if (endpoint == QLatin1String("https://updates.example.org/check/"))
        QCOMPARE(UpdateChecker::requestUrl(endpoint, QString()).path(), QStringLiteral("/check/dizu.php"));
}

void TestUpdateCheck::workerSurvivesErrors_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("closedPort");
    QTest::newRow("closed port") << QByteArray() << true;
    QTest::newRow("server error") << QByteArray("HTTP/1.0 500 Internal Server Error\r\nContent-Length: 5\r\n\r\noops!") << false;
    QTest::newRow("garbage reply") << QByteArray("\x01\x02 not http at all\r\n\r\n") << false;
}

void TestUpdateCheck::workerSurvivesErrors()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, closedPort);
    QUrl url;
    LoopbackServer server(reply);
    if (closedPort) {
        // A port that was free a moment ago: nothing listens there.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/dizu.php?x=1").arg(probe.serverPort()));
        probe.close();
    } else {
        QVERIFY(server.listen());
        url = QUrl(server.address() + QStringLiteral("/dizu.php?x=1"));
    }
    QVERIFY(runWorker(url));
}

void TestUpdateCheck::oneRequestPerRunAfterTheFirstShow()
{
    LoopbackServer server("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
    QVERIFY(server.listen());
    CoConfigStore::setValue(QStringLiteral("Update/Endpoint"), server.address());
    CoConfigStore::setValue(QStringLiteral("Update/BuildNumber"), QString());
    QVERIFY(UpdateChecker::isFirstRun());
    QVERIFY(UpdateChecker::isNewBuild());

    MainWindow window(false, nullptr);
    QElapsedTimer clock;
    clock.start();
    window.show();
    QTest::qWait(300);
    QVERIFY(server.requests.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!server.requests.isEmpty(), 10000);
    // A coarse timer may fire up to 5% early.
    QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
    const QByteArray request = server.requests.first();
    QVERIFY(request.startsWith("GET /dizu.php?os="));
    const QByteArray firstLine = request.left(request.indexOf("\r\n"));
    QVERIFY(firstLine.contains("&v=4.2.1&bn=421&exec=first&lang="));
    QVERIFY(request.toLower().contains("content-type: application/x-www-form-urlencoded"));
    QVERIFY(UpdateChecker::instance()->isDone());
    QVERIFY(!UpdateChecker::isFirstRun());
    QVERIFY(!UpdateChecker::isNewBuild());
    QTRY_VERIFY(UpdateChecker::instance()->workerThread()->isFinished());

    // Showing again and checking again send nothing more: the check runs once per process.
    QThread* thread = UpdateChecker::instance()->workerThread();
    window.hide();
    window.show();
    UpdateChecker::instance()->check();
    QTest::qWait(100);
    QCOMPARE(UpdateChecker::instance()->workerThread(), thread);
    QCOMPARE(server.requests.size(), 1);
    // Quitting with the thread already done returns at once.
    QElapsedTimer quit;
    quit.start();
    UpdateChecker::instance()->onQuit();
    QVERIFY(quit.elapsed() < 500);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DuskmeadowX"));
    registerResourceBundle(QCoreApplication::applicationDirPath() + QStringLiteral("/resources/resource.rsc"));
    TestUpdateCheck test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updatecheck.moc"
