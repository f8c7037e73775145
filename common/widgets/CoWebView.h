#pragma once

#include <QList>
#include <QSslError>
#include <QUrl>
#include <QWidget>

class QNetworkReply;
class QWebEngineView;

// The program's embedded web page: the map dialogs show their map in it and read
// positions back through scripts; the animated GIF dialog shows its preview in it.
class CoWebView : public QWidget {
    Q_OBJECT
public:
    explicit CoWebView(QWidget* parent);

    void load(const QUrl& url);

    // Without a return id the script runs with no callback and the call returns at
    // once. With one, the call waits in a local event loop (other events keep
    // running) for the script's result, then emits javaScriptFinished.
    void runJavaScript(const QString& script, const QString& returnId);

    // Prepares the process for the web engine; call before the application object
    // exists (the shared OpenGL contexts can only be asked for then). Also applied,
    // minus the attribute, by the first CoWebView, before the engine starts.
    static void prepareEngine();

signals:
    void loadFinished(bool ok);
    void urlChanged(QUrl url);
    void titleChanged(QString title);
    void javaScriptFinished(QString result, QString returnId);

private slots:
    void onSslErrorHandler(QNetworkReply* reply, QList<QSslError> errlist);

private:
    QWebEngineView* m_view = nullptr;
};
