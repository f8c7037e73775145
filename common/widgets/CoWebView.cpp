#include "common/widgets/CoWebView.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkReply>
#include <QOpenGLContext>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

namespace {

// Chromium refuses to start its sandbox for the root user, and the engine's
// helper process then does not start at all. Only for root is the sandbox
// switched off; every other user keeps it. An explicit QTWEBENGINE_DISABLE_SANDBOX
// from the environment is left as it is.
void disableSandboxForRoot()
{
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// Qt WebEngine draws through Qt Quick, which wants OpenGL. Where the application
// has no shared OpenGL context (the offscreen platform of the tests and headless
// runs, or a broken driver) Qt Quick's software renderer draws the page instead of
// failing to start.
void useSoftwareQuickWithoutOpenGL()
{
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        return;
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid())
        qputenv("QT_QUICK_BACKEND", "software");
}

} // namespace

void CoWebView::prepareEngine()
{
    if (!QCoreApplication::instance())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    disableSandboxForRoot();
}

CoWebView::CoWebView(QWidget* parent) : QWidget(parent)
{
    // The engine reads its environment when the first page starts it.
    disableSandboxForRoot();
    useSoftwareQuickWithoutOpenGL();

    m_view = new QWebEngineView(this);
    QWebEngineSettings* settings = m_view->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    connect(m_view, &QWebEngineView::loadFinished, this, &CoWebView::loadFinished);
    connect(m_view, &QWebEngineView::urlChanged, this, &CoWebView::urlChanged);
    connect(m_view, &QWebEngineView::titleChanged, this, &CoWebView::titleChanged);
}

void CoWebView::load(const QUrl& url)
{
    m_view->load(url);
}

void CoWebView::runJavaScript(const QString& script, const QString& returnId)
{
    if (returnId.isEmpty()) {
        m_view->page()->runJavaScript(script);
        return;
    }

    // The callback may come after this call has given up: it then writes into
    // shared state, never into a dead stack frame.
    struct Wait {
        QString result;
        bool done = false;
        QPointer<QEventLoop> loop;
    };
    auto wait = QSharedPointer<Wait>::create();
    QEventLoop loop;
    wait->loop = &loop;
    QPointer<CoWebView> self(this);
    m_view->page()->runJavaScript(script, [wait](const QVariant& value) {
        wait->result = value.isValid() ? value.toString() : QString();
        wait->done = true;
        if (wait->loop)
            wait->loop->quit();
    });
    // Never wait for an answer that cannot come: the page goes away with the view,
    // and a renderer that died answers nothing.
    connect(m_view->page(), &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(m_view->page(), &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
    if (!wait->done)
        loop.exec();
    wait->loop = nullptr;
    if (self && wait->done)
        emit javaScriptFinished(wait->result, returnId);
}

void CoWebView::onSslErrorHandler(QNetworkReply* reply, QList<QSslError> errlist)
{
    // No certificate error is ignored: the reply fails with its own errors.
    Q_UNUSED(reply);
    Q_UNUSED(errlist);
}
