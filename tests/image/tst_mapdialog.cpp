/*
 * Checks the map dialog from outside: the address it builds for a pair of coordinates, its minimum
 * size, and what its buttons and the Escape key lead to. The expected addresses depend on two
 * settings, System/MapUrl and System/Language, which init() clears, so a test sets them before it
 * calls mapUrl() or shows the dialog. Tests that show the dialog go through showAndThen(), which
 * blocks in showLocation() and acts from a timer. Addresses meant for the browser are collected in
 * m_browser.urls and compared with mapUrl() for the same coordinates.
 */
#include "image/map/MapDialog.h"

#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/widgets/CoWebView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "TestSupport.h"
#include "UrlCatcher.h"


class TestMapDialog : public QObject {
    Q_OBJECT
private:
    UrlCatcher m_browser;

    // Matches the visible text, so initTestCase() has to load the English texts first. Gives null
    // when no button has the text; callers check that before they click.
    static QPushButton* button(MapDialog* dialog, const QString& text)
    {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    // Runs showLocation with an action taken once the dialog is up; the dialog is
    // rejected after a few seconds whatever happens, so the test never hangs.
    static int showAndThen(MapDialog* dialog, double latitude, double longitude,
                           const std::function<void()>& action)
    {
        // Owned by the dialog. It ticks inside the event loop of showLocation(), which does not
        // return until the dialog ends, so the action has to be queued beforehand.
        auto* poll = new QTimer(dialog);
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, dialog, [dialog, poll, action] {
            if (!dialog->isVisible())
                return;
            // Stopped before the action runs, so that a further 10 ms tick cannot run it twice.
            poll->stop();
            action();
        });
        poll->start();
        // The tests expect 1 or 0, so a timeout shows up as a failed comparison with -1. With the
        // dialog as context, the call is dropped if the dialog is destroyed sooner.
        QTimer::singleShot(5000, dialog, [dialog] { dialog->done(-1); });
        return dialog->showLocation(latitude, longitude);
    }

private slots:
    void initTestCase()
    {
        // The program's own English texts, straight from the source tree.
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
        m_browser.catchSchemes({QStringLiteral("https")});
    }
    void init()
    {
        // init() runs before every data row as well, so neither caught addresses nor settings pass
        // from one row to the next.
        m_browser.urls.clear();
        CoConfigStore::setValue("System/MapUrl", QString());
        CoConfigStore::setValue("System/Language", QString());
    }

    void address_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("url");
        QTest::newRow("default service") << "" << "" << 35.5 << -120.25
            << "https://www.google.com/maps/search/?api=1&query=35.5000000,-120.2500000";
        // The underscore of the language setting becomes a hyphen in the hl parameter: zh_CN gives
        // hl=zh-CN.
        QTest::newRow("language code") << "" << "zh_CN" << 35.5 << -120.25
            << "https://www.google.com/maps/search/?api=1&query=35.5000000,-120.2500000&hl=zh-CN";
        QTest::newRow("plain language") << "" << "de" << 0.0 << 0.0
            << "https://www.google.com/maps/search/?api=1&query=0.0000000,0.0000000&hl=de";
        // Coordinates carry seven decimals: -33.868820123 is rounded to -33.8688201 and -151.20929
        // is padded to -151.2092900.
        QTest::newRow("south west, rounded") << "https://maps.example" << "" << -33.868820123 << -151.20929
            << "https://maps.example/maps/search/?api=1&query=-33.8688201,-151.2092900";
        // The slash that ends the server address must not be doubled before "maps".
        QTest::newRow("extremes") << "https://maps.example/" << "" << 90.0 << 180.0
            << "https://maps.example/maps/search/?api=1&query=90.0000000,180.0000000";
    }
    void address()
    {
        QFETCH(QString, server);
        QFETCH(QString, language);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, url);
        CoConfigStore::setValue("System/MapUrl", server);
        CoConfigStore::setValue("System/Language", language);
        const QUrl address = MapDialog::mapUrl(latitude, longitude);
        QCOMPARE(address.toString(), url);
        QCOMPARE(address.scheme(), QString("https"));
        QCOMPARE(address.path(), QString("/maps/search/"));
    }

    void minimumSize_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("size");
        QTest::newRow("full hd") << QRect(0, 0, 1920, 1040) << QSize(1728, 936);
        // Nine tenths of the available area, up to 2000 x 1600: 3840 x 2100 would give 3456 x
        // 1890, so both sides are capped.
        QTest::newRow("4k, capped") << QRect(0, 0, 3840, 2100) << QSize(2000, 1600);
        // The screen's offset of 1920 plays no part, and fractions are dropped: 1366 x 728 gives
        // 1229.4 x 655.2, hence 1229 x 655.
        QTest::newRow("second screen") << QRect(1920, 0, 1366, 728) << QSize(1229, 655);
    }
    void minimumSize()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, size);
        QCOMPARE(MapDialog::minimumSizeFor(available), size);
    }

    void dialogTakesItsScreensMinimumSize()
    {
        // Declared before the dialog so that it is destroyed after it; the other way round, the
        // window would delete a child that lives on the stack.
        QWidget window;
        MapDialog dialog(&window);
        QCOMPARE(dialog.windowTitle(), QString("Map"));
        QCOMPARE(dialog.minimumSize(), MapDialog::minimumSizeFor(window.screen()->availableGeometry()));
        QVERIFY(dialog.findChild<CoWebView*>());
        QPushButton* close = button(&dialog, "Close");
        QVERIFY(close);
        QVERIFY(close->isDefault());
        QVERIFY(button(&dialog, "Show in web browser"));
    }

    void webButtonOpensTheSameAddress()
    {
        // Loopback with nothing listening: the page fails at once, nothing leaves the machine.
        CoConfigStore::setValue("System/MapUrl", "https://127.0.0.1:9");
        CoConfigStore::setValue("System/Language", "zh_CN");
        QWidget window;
        auto* dialog = new MapDialog(&window);
        QPushButton* web = button(dialog, "Show in web browser");
        QVERIFY(web);
        const int result = showAndThen(dialog, 35.5, -120.25, [web] { web->click(); });
        // The button also ends the dialog, with a result that tells it apart from closing.
        QCOMPARE(result, 1);
        QCOMPARE(m_browser.urls.size(), 1);
        QCOMPARE(m_browser.urls.first(), MapDialog::mapUrl(35.5, -120.25));
        QCOMPARE(m_browser.urls.first().toString(),
                 QString("https://127.0.0.1:9/maps/search/?api=1&query=35.5000000,-120.2500000&hl=zh-CN"));
        dialog->deleteLater();
        // deleteLater() takes effect only once events are processed, which this macro does while
        // it waits.
        QTRY_VERIFY(window.findChildren<MapDialog*>().isEmpty());
    }

    void closingReturnsZero_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close button") << false;
        QTest::newRow("escape") << true;
    }
    void closingReturnsZero()
    {
        QFETCH(bool, escape);
        CoConfigStore::setValue("System/MapUrl", "https://127.0.0.1:9");
        QWidget window;
        MapDialog dialog(&window);
        QPushButton* close = button(&dialog, "Close");
        QVERIFY(close);
        // Set up before the dialog is shown, so that no address change is missed.
        QSignalSpy shown(dialog.findChild<CoWebView*>(), &CoWebView::urlChanged);
        const int result = showAndThen(&dialog, 1.0, 2.0, [&dialog, close, escape] {
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                close->click();
        });
        // Escape and the Close button must be indistinguishable to the caller.
        QCOMPARE(result, 0);
        QVERIFY(m_browser.urls.isEmpty());
        // The dialog's own view was sent to the same address.
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
        // The first change counts, as the view may report others after it, for instance when the
        // page fails.
        QCOMPARE(shown.first().first().toUrl(), MapDialog::mapUrl(1.0, 2.0));
    }

    void openMapInBrowserOpensTheDialogsAddress()
    {
        CoConfigStore::setValue("System/Language", "pt_BR");
        QObject context;
        openMapInBrowser(&context, -22.9068, -43.1729);
        QCOMPARE(m_browser.urls.size(), 1);
        QCOMPARE(m_browser.urls.first(), MapDialog::mapUrl(-22.9068, -43.1729));
        QCOMPARE(m_browser.urls.first().toString(),
                 QString("https://www.google.com/maps/search/?api=1&query=-22.9068000,-43.1729000&hl=pt-BR"));
    }
};

int main(int argc, char** argv)
{
    // A hand-written main, because this call comes ahead of the QApplication, which a stock Qt
    // Test main would create first.
    CoWebView::prepareEngine();
    QApplication app(argc, argv);
    TestMapDialog test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mapdialog.moc"
