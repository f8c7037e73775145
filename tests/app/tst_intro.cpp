/*
 * Checks the intro page through what a user can reach: a key combination that shows a hidden bar,
 * the bar's command buttons, and the signals and global options those buttons change. The first
 * slot writes a tutorial file that later pages read. Visibility of the bar, testing mode and the
 * image option are shared by the whole process, so each test that changes one puts it back.
 */
#include "app/intro/IntroWidget.h"
#include "app/intro/TutorialContentFrame.h"
#include "app/intro/TutorialFrame.h"
#include "app/intro/TutorialResource.h"

#include "common/shell/AppLog.h"
#include "common/shell/Resources.h"

#include <QApplication>
#include <QFile>
#include <QOperatingSystemVersion>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestIntro : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    static QPushButton* commandButton(IntroWidget& page, const QString& cmd)
    {
        // Finds a button by its "_cmd" property, so a changed caption does not matter; an unknown
        // command gives null.
        for (QPushButton* b : page.hiddenWidget()->findChildren<QPushButton*>()) {
            if (b->property("_cmd").toString() == cmd)
                return b;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QFile f(m_dir.filePath("tutorial.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One display group with one entry "t" gives the single item the first page is checked
        // for. The file has to be written and closed before any page is built.
        f.write(R"({"display":[{"name":"g","list":[["t","icon"]]}],"list":{"t":{"name":"T","frames":[{},{}]}}})");
        f.close();
        TutorialResource::instance()->setFolder(m_dir.path());
    }

    void barIsHiddenAndToggledByShortcut()
    {
        QVERIFY(!IntroWidget::isHiddenMenuVisible());
        IntroWidget page;
        page.resize(1000, 600);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QVERIFY(page.tutorialFrame());
        QCOMPARE(page.tutorialFrame()->contentFrame()->items().size(), 1);
        QWidget* bar = page.hiddenWidget();
        QCOMPARE(bar->objectName(), QString("HiddenWidget"));
        QVERIFY(!bar->isVisible());

        QTest::keyClick(&page, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QVERIFY(bar->isVisible());
        // QRect::right() is left + width - 1, so a bar flush with a 1000 px page ends at 999.
        QCOMPARE(bar->geometry().right(), page.width() - 1);
        QCOMPARE(bar->y(), 0);

        page.resize(1200, 600);
        QTRY_COMPARE(bar->geometry().right(), page.width() - 1);

        // A second page of the process (a rebuilt window) shows the bar too.
        {
            IntroWidget again;
            // This page is not shown, so isVisible() would be false for its children whatever the
            // option says; isHidden() tells the bar's own state.
            QVERIFY(!again.hiddenWidget()->isHidden());
        }
        QTest::keyClick(&page, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QVERIFY(!bar->isVisible());
        QVERIFY(!IntroWidget::isHiddenMenuVisible());
    }

    void barContents()
    {
        IntroWidget page;
        QStringList cmds, texts;
        for (QPushButton* b : page.hiddenWidget()->findChildren<QPushButton*>()) {
            cmds << b->property("_cmd").toString();
            texts << b->text();
        }
        QCOMPARE(cmds, (QStringList{"resource", "testing", "refresh", "retina"}));
        QCOMPARE(texts, (QStringList{"Resource", "Testing", "Refresh", "Retina"}));
        const QString text = IntroWidget::systemText();
        QVERIFY(text.startsWith(QOperatingSystemVersion::current().name() + ":"));
    }

    void commandsAskForSoftRestart_data()
    {
        QTest::addColumn<QString>("cmd");
        QTest::newRow("refresh") << "refresh";
        QTest::newRow("testing") << "testing";
        QTest::newRow("retina") << "retina";
    }
    void commandsAskForSoftRestart()
    {
        QFETCH(QString, cmd);
        IntroWidget page;
        QSignalSpy restart(&page, &CommWidget::restartRequested);
        const bool testing = isTestingMode();
        const bool retina = hiDpiImagesEnabled();
        commandButton(page, cmd)->click();
        QCOMPARE(restart.count(), 1);
        // The signal's argument is false for a soft restart and true for a restart of the process.
        QCOMPARE(restart.first().first().toBool(), false);
        QCOMPARE(isTestingMode(), cmd == "testing" ? !testing : testing);
        QCOMPARE(hiDpiImagesEnabled(), cmd == "retina" ? !retina : retina);
        // Pressed again, the option comes back.
        commandButton(page, cmd)->click();
        // Both options are back at their first values, so the next data row starts from the same
        // state.
        QCOMPARE(isTestingMode(), testing);
        QCOMPARE(hiDpiImagesEnabled(), retina);
    }

    void resourceCancelRebuildsNothing()
    {
        IntroWidget page;
        QSignalSpy restart(&page, &CommWidget::restartRequested);
        // The timer is armed before the click because the click returns after the modal dialog has
        // closed; the timer fires in the dialog's own event loop.
        QTimer::singleShot(50, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        commandButton(page, "resource")->click();
        QCOMPARE(restart.count(), 0);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerResourceBundle(QCoreApplication::applicationDirPath() + QStringLiteral("/resources/resource.rsc"));
    TestIntro test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_intro.moc"
