/*
 * Builds the update request and has a worker send it from a separate thread. check() does its work
 * once per process: it reads the stored build number, builds the address from it, stores the
 * current number and, if there is an address, starts the thread and passes the address over by
 * signal. The worker's finished signal ends the thread's event loop, and onQuit() covers a request
 * still running at exit.
 */
#include "app/UpdateChecker.h"

#include "app/UpdateCheckWorker.h"
#include "common/shell/CoConfigStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QOperatingSystemVersion>
#include <QThread>

namespace {
const char* const Version = "4.2.1";
const char* const BuildNumber = "421";
const char* const BuildNumberKey = "Update/BuildNumber";
const char* const EndpointKey = "Update/Endpoint";
const int QuitWaitMs = 2000;

// Percent-encodes a value so characters such as "&" or ":" cannot split the query; ":" becomes
// "%3A". The result is pure ASCII, so the Latin-1 conversion loses nothing.
QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A negative component means unknown and ends the text: 10, 0 and -1 give "10.0", and an unknown
// major version gives an empty string.
QString osVersionText()
{
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    QString text;
    if (os.majorVersion() >= 0) {
        text = QString::number(os.majorVersion());
        if (os.minorVersion() >= 0) {
            text += QLatin1Char('.') + QString::number(os.minorVersion());
            if (os.microVersion() >= 0)
                text += QLatin1Char('.') + QString::number(os.microVersion());
        }
    }
    return text;
}
}

UpdateChecker* UpdateChecker::instance()
{
    static UpdateChecker* checker = nullptr;
    if (!checker) {
        checker = new UpdateChecker();
        // The quit handler is hooked up only if the application object exists at the first call,
        // so that call belongs after its construction.
        if (QCoreApplication::instance())
            connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, checker, &UpdateChecker::onQuit);
    }
    return checker;
}

bool UpdateChecker::isFirstRun()
{
    return CoConfigStore::stringValue(QString::fromLatin1(BuildNumberKey)).isEmpty();
}

bool UpdateChecker::isNewBuild()
{
    const QString stored = CoConfigStore::stringValue(QString::fromLatin1(BuildNumberKey));
    return stored.isEmpty() || stored != QLatin1String(BuildNumber);
}

QString UpdateChecker::endpointSetting()
{
    return CoConfigStore::stringValue(QString::fromLatin1(EndpointKey)).trimmed();
}

QUrl UpdateChecker::requestUrl(const QString& endpoint, const QString& storedBuildNumber)
{
    QString base = endpoint.trimmed();
    // The path appended below starts with its own slash, so "app//" is cut to "app" first.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl baseUrl(base, QUrl::StrictMode);
    // Anything but an absolute http or https address with a host yields an empty URL, which
    // check() takes as "send nothing".
    if (base.isEmpty() || !baseUrl.isValid() || baseUrl.host().isEmpty()
        || (baseUrl.scheme() != QLatin1String("http") && baseUrl.scheme() != QLatin1String("https")))
        return QUrl();

    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    QString query = QStringLiteral("os=") + encoded(os.name() + QLatin1Char(':') + osVersionText());
    query += QStringLiteral("&v=") + encoded(QString::fromLatin1(Version));
    query += QStringLiteral("&bn=") + encoded(QString::fromLatin1(BuildNumber));
    // With build 421 running, a stored "" gives exec=first and a stored "400" gives exec=update,
    // while "421" adds no exec parameter.
    if (storedBuildNumber.isEmpty())
        query += QStringLiteral("&exec=first");
    else if (storedBuildNumber != QLatin1String(BuildNumber))
        query += QStringLiteral("&exec=update");
    query += QStringLiteral("&lang=") + encoded(QLocale::system().name());
    query += QStringLiteral("&z=") + QString::number(QDateTime::currentMSecsSinceEpoch());
    return QUrl(base + QStringLiteral("/dizu.php?") + query, QUrl::TolerantMode);
}

void UpdateChecker::check()
{
    if (m_done)
        return;
    // Set before the work, so a call without a usable endpoint counts as done too.
    m_done = true;

    // Must be read before the number is overwritten below, or the request could no longer tell a
    // first run or an update.
    const QString stored = CoConfigStore::stringValue(QString::fromLatin1(BuildNumberKey));
    const QUrl url = requestUrl(endpointSetting(), stored);
    // Stored before anything is sent: from now on this run is neither a first run nor a new build.
    CoConfigStore::setValue(QString::fromLatin1(BuildNumberKey), QString::fromLatin1(BuildNumber));
    if (url.isEmpty())
        return;

    m_thread = new QThread();
    auto* worker = new UpdateCheckWorker();
    worker->moveToThread(m_thread);
    // The worker has no parent, as an object with one cannot change threads; the end of the thread
    // is what frees it.
    connect(m_thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(this, &UpdateChecker::processRequested, worker, &UpdateCheckWorker::process);
    connect(worker, &UpdateCheckWorker::finished, m_thread, &QThread::quit);
    m_thread->start(QThread::InheritPriority);
    // The worker lives in the other thread, so this call is queued and runs once that thread's
    // event loop is up.
    emit processRequested(url);
}

void UpdateChecker::onQuit()
{
    // The wait is bounded, so a server that does not answer delays the exit by at most two
    // seconds.
    if (m_thread && m_thread->isRunning()) {
        m_thread->quit();
        m_thread->wait(QuitWaitMs);
    }
}
