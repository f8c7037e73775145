/*
 * Exercises CoWebView with real page loads and the help page functions with a caught browser. Each
 * web test builds its own view, in most cases lets loadPage write a small HTML file into the
 * shared temporary folder and load it, and then watches the view's signals through QSignalSpy.
 * runJavaScript has to block until its answer has been signalled, so results are compared right
 * after the call. The help test puts the server into CoConfigStore and reads the opened addresses
 * from m_browser, which is emptied before each test.
 */
#include "common/widgets/CoWebView.h"
#include "common/widgets/HelpPage.h"

#include "common/shell/CoConfigStore.h"

#include "UrlCatcher.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>


class TestWebView : public QObject {
    Q_OBJECT
private:
    // Generous bound: the first page also starts the engine's helper process.
    static constexpr int LoadTimeoutMs = 30000;
    QTemporaryDir m_dir;
    UrlCatcher m_browser;

    // A view showing a small page of the temporary folder, loaded.
    bool loadPage(CoWebView* view, const QByteArray& body, const QString& title)
    {
        // The title is also the file name: "first" gives first.html, so using a title again
        // overwrites the earlier page.
        const QString path = m_dir.filePath(title + ".html");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("<html><head><title>" + title.toUtf8() + "</title><script>"
                "var counter = 0; function getLocation() { return '35.5,-120.25'; }"
                "</script></head><body>" + body + "</body></html>");
        f.close();
        // The spy exists before load starts, and its count is checked before waiting, because wait
        // only notices signals that arrive after it is called. A load that finished at once would
        // otherwise run into the timeout.
        QSignalSpy finished(view, &CoWebView::loadFinished);
        view->load(QUrl::fromLocalFile(path));
        if (finished.isEmpty() && !finished.wait(LoadTimeoutMs))
            return false;
        return finished.first().first().toBool();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_browser.catchSchemes({QStringLiteral("https")});
    }
    void init() { m_browser.urls.clear(); }

    void loadsLocalPageAndReportsIt()
    {
        CoWebView view(nullptr);
        view.resize(320, 240);
        view.show();
        QSignalSpy urls(&view, &CoWebView::urlChanged);
        QSignalSpy titles(&view, &CoWebView::titleChanged);
        QVERIFY(loadPage(&view, "<p>hello</p>", "first"));
        QVERIFY(!urls.isEmpty());
        QCOMPARE(urls.last().first().toUrl(), QUrl::fromLocalFile(m_dir.filePath("first.html")));
        // The title may arrive after loadFinished, so it is polled for up to five seconds. The
        // address gets no such grace: it must have been reported by the time loadPage returns.
        QTRY_VERIFY_WITH_TIMEOUT(!titles.isEmpty(), 5000);
        QCOMPARE(titles.last().first().toString(), QString("first"));
    }

    void dataUrlLoads()
    {
        CoWebView view(nullptr);
        QSignalSpy finished(&view, &CoWebView::loadFinished);
        view.load(QUrl("data:text/html,<title>inline</title><p>x</p>"));
        QVERIFY(finished.wait(LoadTimeoutMs));
        QVERIFY(finished.first().first().toBool());
    }

    void scriptResultAsText_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("result");
        QTest::newRow("string") << "getLocation();" << "35.5,-120.25";
        QTest::newRow("number") << "6 * 7" << "42";
        QTest::newRow("fraction") << "1 / 4" << "0.25";
        QTest::newRow("bool") << "1 < 2" << "true";
        QTest::newRow("undefined") << "undefined" << "";
        // void 0 discards the value of the assignment. An undefined result still produces the
        // signal, with empty text.
        QTest::newRow("no value") << "counter = counter; void 0;" << "";
    }
    void scriptResultAsText()
    {
        QFETCH(QString, script);
        QFETCH(QString, result);
        CoWebView view(nullptr);
        QVERIFY(loadPage(&view, "", "scripts"));
        QSignalSpy done(&view, &CoWebView::javaScriptFinished);
        view.runJavaScript(script, "result");
        // The call itself waits for the answer: it is there on return.
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().at(0).toString(), result);
        QCOMPARE(done.first().at(1).toString(), QString("result"));
    }

    void scriptWithoutReturnIdReportsNothing()
    {
        CoWebView view(nullptr);
        QVERIFY(loadPage(&view, "", "noreturn"));
        QSignalSpy done(&view, &CoWebView::javaScriptFinished);
        view.runJavaScript("counter = 5;", QString());
        QVERIFY(done.isEmpty());
        // Scripts run in order: the next one sees the first one's effect.
        view.runJavaScript("counter + 1", "check");
        QCOMPARE(done.size(), 1);
        // The page starts with counter at 0 and the first script sets it to 5, so 5 + 1 gives 6.
        // Had that script not run yet, the answer would be 1.
        QCOMPARE(done.first().at(0).toString(), QString("6"));
        QCOMPARE(done.first().at(1).toString(), QString("check"));
    }

    void waitingScriptKeepsEventsRunning()
    {
        CoWebView view(nullptr);
        QVERIFY(loadPage(&view, "", "events"));
        bool fired = false;
        // A zero timer fires only from an event loop, so fired can turn true only if runJavaScript
        // processes events while it waits.
        QTimer::singleShot(0, &view, [&fired] { fired = true; });
        // A script that takes a little while, so the pending timer is due during the wait.
        view.runJavaScript("var t = Date.now(); while (Date.now() - t < 50) {} 'ok'", "slow");
        QVERIFY(fired);
    }

    void helpPageAddress_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("url");
        QTest::newRow("topic") << "https://help.example" << "viewer" << "https://help.example/help.php?id=viewer";
        QTest::newRow("trailing slash") << "https://help.example/" << "tree" << "https://help.example/help.php?id=tree";
        QTest::newRow("id as given") << "https://help.example" << "a_b-1" << "https://help.example/help.php?id=a_b-1";
        QTest::newRow("empty id") << "https://help.example" << "" << "";
        QTest::newRow("no server") << "" << "viewer" << "";
    }
    void helpPageAddress()
    {
        QFETCH(QString, server);
        QFETCH(QString, id);
        QFETCH(QString, url);
        CoConfigStore::setValue("System/HelpUrl", server);
        QCOMPARE(helpPageUrl(id).toString(), url);
        // An empty address must make openHelpPage return false and open nothing. The count of 0 or
        // 1 below relies on init running before each data row, not just once for the whole table.
        QCOMPARE(openHelpPage(id), !url.isEmpty());
        QCOMPARE(m_browser.urls.size(), url.isEmpty() ? 0 : 1);
        if (!url.isEmpty())
            QCOMPARE(m_browser.urls.first().toString(), url);
    }
};

int main(int argc, char** argv)
{
    // This has to come before the QApplication is constructed. QTEST_MAIN would build the
    // application first and leave no place for the call, hence the written-out main.
    CoWebView::prepareEngine();
    QApplication app(argc, argv);
    TestWebView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webview.moc"
