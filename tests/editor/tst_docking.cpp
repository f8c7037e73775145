/*
 * Runs a dock frame and a small property dialog through docking, undocking, dragging, resizing,
 * placement, collapse and theming, and checks what a user would see. Each test builds its own
 * fixture, a real shown window with the frame in its layout and the dialog tied to that frame, so
 * positions and visibility are read from live widgets. What the tests share is the configuration
 * store: the frame takes its docked choice from "Editor/Docking" when it is built, so that key has
 * to be right before the fixture exists.
 */
#include "editor/docking/EditorCommonPropertyDialog.h"
#include "editor/docking/EditorDockFrame.h"
#include "TestSupport.h"
#include "ThemeSheets.h"
#include "UrlCatcher.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/CoToastWidget.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The smallest concrete dialog: a test sets content to decide whether updateContent() reports
// anything to show, and so whether refresh() succeeds.
class Dialog : public EditorCommonPropertyDialog {
public:
    using EditorCommonPropertyDialog::EditorCommonPropertyDialog;
    bool content = true;
    bool updateContent() override { return content; }
};

} // namespace

class TestDocking : public QObject {
    Q_OBJECT
private slots:
    void init();
    // Has to stay the first slot. Qt Test runs slots in declaration order, and a test ahead of
    // this one would already have stored the docking key.
    void dockedByDefault();
    void toggleUndocks();
    void dragSideways_data();
    void dragSideways();
    void titleAndRefresh();
    void columnFollowsTheDialogsWidth();
    void helpButtonOpensHelpPage_data();
    void helpButtonOpensHelpPage();
    void placement();
    void collapse();
    void themeGround_data();
    void themeGround();

private:
    struct Fixture {
        // The label, the frame and the dialog all end up below this window in the parent tree, so
        // they go when the fixture leaves scope and the two pointers are never deleted by hand.
        QWidget window;
        EditorDockFrame* frame = nullptr;
        Dialog* dialog = nullptr;
        Fixture()
        {
            auto* layout = new QHBoxLayout(&window);
            layout->addWidget(new QLabel("view"), 1);
            frame = new EditorDockFrame(&window);
            layout->addWidget(frame);
            window.resize(600, 400);
            window.move(0, 0);
            // Shown before the tests run because isVisible() is true only when every ancestor
            // inside the window is shown, and mapToGlobal() needs a real position.
            window.show();
            dialog = new Dialog(&window);
            dialog->contentLayout()->addWidget(new QLabel("content"));
            dialog->setDockFrame(frame);
        }
    };
};

// Qt Test calls this before each test function and again for each data row, so a test that ends
// undocked does not pass that choice on to the next.
void TestDocking::init()
{
    // The first test sees the setting absent; the others start docked.
    if (QByteArray(QTest::currentTestFunction()) != "dockedByDefault")
        CoConfigStore::setValue("Editor/Docking", true);
}

void TestDocking::dockedByDefault()
{
    Fixture f;
    QVERIFY(f.frame->isDocked());
    // isVisibleTo() asks whether the button would show along with the dialog, so it works while
    // the dialog itself is hidden.
    QVERIFY(f.dialog->dockButton()->isVisibleTo(f.dialog));
    QSignalSpy spy(f.frame, &EditorDockFrame::changed);
    f.dialog->attachToDock(true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first(), (QList<QVariant>{true, false}));
    QVERIFY(f.frame->isVisible());
    QVERIFY(f.frame->minimumWidth() >= f.dialog->sizeHint().width());
    QVERIFY(f.dialog->dockButton()->isChecked());
    f.dialog->attachToDock(false);
    QVERIFY(!f.frame->isVisible());
}

void TestDocking::toggleUndocks()
{
    Fixture f;
    f.dialog->attachToDock(true);
    f.dialog->show();
    QSignalSpy spy(f.frame, &EditorDockFrame::changed);
    f.frame->toggle();
    QCOMPARE(spy.count(), 1);
    // The first value is the new docked state. The second is true when the toggle undocks; a drag
    // out of the column sends {false, false}, and attaching or docking again sends {true, false}.
    QCOMPARE(spy.first(), (QList<QVariant>{false, true}));
    // The fallback is the opposite of the expected value, so a key that was never written fails
    // the check.
    QCOMPARE(CoConfigStore::value("Editor/Docking", true).toBool(), false);
    QVERIFY(!f.frame->isVisible());
    QVERIFY(!f.dialog->dockButton()->isChecked());
    QCOMPARE(f.dialog->dockButton()->toolTip(), QCoreApplication::translate("", "cmd/dock"));
    f.frame->toggle();
    QCOMPARE(spy.last(), (QList<QVariant>{true, false}));
    QVERIFY(f.frame->isVisible());
    QCOMPARE(CoConfigStore::value("Editor/Docking", false).toBool(), true);

    // A new frame reads the stored choice.
    f.frame->toggle();
    // Three toggles from docked end undocked, so the store holds false when this frame is built.
    EditorDockFrame other;
    QVERIFY(!other.isDocked());
}

void TestDocking::dragSideways_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<bool>("docked");
    // 49 and 50 lie on either side of the limit: at 50 pixels sideways the dialog comes loose. The
    // negative row shows that the distance counts to the left as well.
    QTest::newRow("49") << 49 << true;
    QTest::newRow("50") << 50 << false;
    QTest::newRow("-60") << -60 << false;
}

void TestDocking::dragSideways()
{
    QFETCH(int, dx);
    QFETCH(bool, docked);
    Fixture f;
    f.dialog->attachToDock(true);
    f.dialog->show();
    QSignalSpy spy(f.frame, &EditorDockFrame::changed);
    const QPoint origin = f.frame->mapToGlobal(QPoint(0, 0));
    const int x = f.dialog->x();
    // The frame is given a global position, dx to the side of its own corner and 30 below it. Only
    // the height is taken over, both when the dialog stays docked and when it comes loose.
    f.frame->dialogDragged(origin + QPoint(dx, 30));
    QCOMPARE(f.frame->isDocked(), docked);
    QCOMPARE(f.dialog->y(), origin.y() + 30);
    QCOMPARE(f.dialog->x(), x);   // left where it was
    if (docked) {
        // Sliding along the column is no dock change, so there is no signal. The height is kept
        // relative to the frame's top: origin.y() + 30 is stored as 30.
        QCOMPARE(f.dialog->property("_dockOffsetY").toInt(), 30);
        QCOMPARE(spy.count(), 0);
    } else {
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first(), (QList<QVariant>{false, false}));
        QCOMPARE(f.dialog->property("_dockOffsetY").toInt(), 0);
        QCOMPARE(CoConfigStore::value("Editor/Docking", true).toBool(), false);
    }
}

void TestDocking::titleAndRefresh()
{
    Fixture f;
    f.dialog->setTitle("Caption", "help-id");
    QVERIFY(f.dialog->helpButton()->isVisibleTo(f.dialog));
    f.dialog->setTitle("Caption", QString());
    QVERIFY(!f.dialog->helpButton()->isVisibleTo(f.dialog));
    QCOMPARE(f.dialog->titleButton()->text(), QString("Caption"));

    f.dialog->content = false;
    // refresh() returns false when updateContent() does, and the dialog is then not visible.
    QVERIFY(!f.dialog->refresh());
    QVERIFY(!f.dialog->isVisible());
    f.dialog->content = true;
    f.frame->toggle();   // undocked: shown at its placement
    QVERIFY(f.dialog->refresh());
    QVERIFY(f.dialog->isVisible());

    QVERIFY(f.dialog->bottomLayout());
    // Asking again must hand back the same layout and not build a second bottom row.
    QCOMPARE(f.dialog->bottomLayout(), f.dialog->bottomLayout());
    QVERIFY(f.dialog->findChild<QFrame*>("editorPropertyBottom"));
}

void TestDocking::columnFollowsTheDialogsWidth()
{
    Fixture f;
    f.dialog->attachToDock(true);
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog));
    const int before = f.frame->minimumWidth();
    // Content shown after docking, as when another kind of object is chosen.
    auto* wide = new QLabel("wide content");
    wide->setMinimumWidth(before + 150);
    f.dialog->contentLayout()->addWidget(wide);
    // Layout changes arrive through posted events, so these checks poll: first the dialog grows,
    // then the column takes its width.
    QTRY_VERIFY(f.dialog->width() >= before + 150);
    QTRY_COMPARE(f.frame->minimumWidth(), f.dialog->width());
    QTRY_COMPARE(f.frame->width(), f.dialog->width());
    // The window stays over its column, inside the main window.
    QTRY_COMPARE(f.dialog->x(), f.frame->mapToGlobal(QPoint(0, 0)).x());
    QVERIFY(f.dialog->geometry().right() <= f.window.geometry().right());

    // Undocked, the column no longer follows.
    const int reserved = f.frame->minimumWidth();
    f.frame->toggle();
    wide->setMinimumWidth(before + 250);
    // Waits for the dialog to grow first. Otherwise the next check could pass merely because
    // nothing had happened yet.
    QTRY_VERIFY(f.dialog->width() >= before + 250);
    QCOMPARE(f.frame->minimumWidth(), reserved);
}

void TestDocking::helpButtonOpensHelpPage_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("opened");
    // The expected address is the server followed by help.php and the id that the test gives to
    // setTitle().
    QTest::newRow("help server set") << "https://help.example" << "https://help.example/help.php?id=editor_text";
    QTest::newRow("no help server") << "" << "";
}

// A page's help button opens its page on the help server; with none set (the default) it opens
// nothing and a toast says which setting holds the address.
void TestDocking::helpButtonOpensHelpPage()
{
    QFETCH(QString, server);
    QFETCH(QString, opened);
    // The last check rejects a bare "msg/" key, so the English texts have to be loaded before the
    // toast is made.
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    CoLanguage::loadLanguage("en");
    UrlCatcher browser;
    browser.catchSchemes({QStringLiteral("https")});
    CoConfigStore::setValue("System/HelpUrl", server);
    Fixture f;
    f.dialog->setTitle("Caption", "editor_text");
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog));
    f.dialog->activateWindow();
    QTest::mouseClick(f.dialog->helpButton(), Qt::LeftButton);
    if (!opened.isEmpty()) {
        QCOMPARE(browser.urls.size(), 1);
        QCOMPARE(browser.urls.first().toString(), opened);
        return;
    }
    QCOMPARE(browser.urls.size(), 0);
    // The holder and its toast may not exist yet while this polls, so both pointers are tested
    // before isVisible() is called.
    QTRY_VERIFY_WITH_TIMEOUT(CoToastHolder::holder() && CoToastHolder::holder()->toastWidget()
                                 && CoToastHolder::holder()->toastWidget()->isVisible(),
                             5000);
    const QString said = CoToastHolder::holder()->toastWidget()->currentText();
    QVERIFY2(said.contains(QLatin1String("\"System/HelpUrl\"")), qPrintable(said));
    QVERIFY2(!said.contains(QLatin1String("msg/")), qPrintable(said));
}

void TestDocking::placement()
{
    Fixture f;
    // A docked dialog sits over its column, so the frame is undocked before the anchor can decide
    // the position.
    f.frame->setDocked(false, true, false, false);
    QWidget anchor(&f.window);
    anchor.setGeometry(10, 10, 200, 100);
    anchor.show();
    f.dialog->setPlacement(&anchor, Qt::AlignRight | Qt::AlignTop, QPointF(0, 0), QPoint(0, 0));
    f.dialog->show();
    const QRect screen = anchor.screen()->availableGeometry();
    // Right and top with zero offsets mean the anchor's top right corner, which is (200, 0) in an
    // anchor 200 wide. If the dialog would pass the screen's right edge from there, x moves left
    // by the excess.
    QPoint expected = anchor.mapToGlobal(QPoint(200, 0));
    if (expected.x() + f.dialog->sizeHint().width() > screen.right())
        expected.setX(screen.right() - f.dialog->sizeHint().width());
    QCOMPARE(f.dialog->pos(), expected);
    QVERIFY(f.dialog->isPositioned());

    // Far right: pulled back onto the screen.
    f.dialog->hide();
    f.dialog->setPlacement(&anchor, Qt::AlignLeft | Qt::AlignTop, QPointF(0, 0), QPoint(screen.width() * 2, 0));
    // Gives the dialog the same values the frame sends when it is toggled out of the column,
    // before it is shown at the new placement.
    f.dialog->onDockChanged(false, true);
    f.dialog->show();
    // On a screen 1920 wide that starts at 0, right() is 1919, so a dialog 300 wide lands at x
    // 1619.
    QCOMPARE(f.dialog->x(), screen.right() - f.dialog->sizeHint().width());
}

void TestDocking::collapse()
{
    Fixture f;
    f.dialog->attachToDock(true);
    f.dialog->show();
    // The collapse button belongs to an empty column: it is hidden while the dialog is shown
    // there, and clicking it later gives the column up.
    QVERIFY(!f.frame->collapseButton()->isVisibleTo(f.frame));
    f.dialog->hide();   // closed while docked: the frame stays with its collapse button
    QVERIFY(f.frame->isVisible());
    QVERIFY(f.frame->collapseButton()->isVisibleTo(f.frame));
    f.frame->collapseButton()->click();
    QVERIFY(!f.frame->isVisible());
}

void TestDocking::themeGround_data()
{
    TestSupport::addThemeRows();
}

// The window is a top-level frame, docked or not: it takes the theme's ground, not the light
// default one, and its text stays readable on it.
void TestDocking::themeGround()
{
    QFETCH(QString, theme);
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    QVERIFY(selectTheme(theme));
    Fixture f;
    QVERIFY(TestSupport::applyThemeSheets(&f.window));
    auto* label = f.dialog->findChild<QLabel*>();
    QVERIFY(label);
    label->setText(QStringLiteral("Brightness"));
    f.dialog->attachToDock(true);
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog));
    const QImage shot = f.dialog->grab().toImage();
    QRgb ground = 0;
    const double ratio =
        TestSupport::textContrast(shot.copy(QRect(label->mapTo(f.dialog, QPoint(0, 0)), label->size())), &ground);
    // The theme is put back before the checks, because a failing QVERIFY2 returns at once and
    // would leave this row's theme selected.
    selectTheme(QStringLiteral("basic"));
    const QString what = QStringLiteral("%1 on %2").arg(ratio).arg(QColor(ground).name());
    QVERIFY2(ratio >= 4.5, qPrintable(what));
    // Compares two booleans: the ground must be dark exactly when the theme is "darkgray". A
    // luminance of 0.1 passes there and fails under any other theme.
    QVERIFY2((TestSupport::luminance(ground) < 0.2) == (theme == QLatin1String("darkgray")), qPrintable(what));
}

QTEST_MAIN(TestDocking)
#include "tst_docking.moc"
