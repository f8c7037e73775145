/*
 * Drives the font button and its popup as real, shown widgets and checks them through the
 * fontChanged signal, the button's fontName and the stored favourites string. Most tests build a
 * FontWindow, open the popup with openPopup and then act on its list or buttons. The favourites
 * setting is shared by the whole process, so it is blanked before each test. The program has a
 * second role: started with the child switch it goes to runChild, which leaves a screenshot and a
 * note of the list's rectangle for popupScreenshot to measure.
 */
#include "TestSupport.h"

#include "common/pickers/CoFontButton.h"
#include "common/pickers/CoFontButtonPrivate.h"
#include "common/pickers/CoFontModel.h"
#include "common/pickers/CoFontNameCache.h"
#include "common/platform/FontSubstitutes.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using CoFontButtonPrivate::Popup;

namespace {

// Goes into the child's command line in popupScreenshot and to the test main, so both sides must
// use this one constant.
const char* const ChildSwitch = "--under-xvfb";
// The favourites are stored under this key as one comma-separated string; tests write it to set a
// scene and read it to see what the popup saved.
const char* const FavoritesKey = "System/CoFontButton";

// A name source with a single entry: only DejaVu Serif gets the long name, while DejaVu Sans falls
// back to its own.
QHash<QString, QString> longNames()
{
    return {{"DejaVu Serif", "A very long localized family name that cannot fit"}};
}

// The font is the first argument of emission i, counted from 0; i must be below spy.count().
QString familyOf(const QSignalSpy& spy, int i)
{
    return spy.at(i).at(0).value<QFont>().family();
}

// Shows the button in a window, opens its popup and returns it.
Popup* openPopup(CoFontButton& button)
{
    // Calls the slot directly instead of sending a click. The result is null when no popup hangs
    // below the button's window, so callers check it before use.
    button.onButtonClicked();
    // findChild returns the first match, which is unambiguous because the tests open one popup per
    // window.
    auto* popup = button.window()->findChild<Popup*>();
    // A popup that never shows is caught by the checks on what it holds.
    if (popup && !QTest::qWaitForWindowExposed(popup))
        qWarning("the font popup was not exposed");
    return popup;
}

// A shown window holding one font button, set to family unless it is empty.
struct FontWindow {
    // Must stay declared before button: members are initialised in this order and the button's
    // initialiser takes the window's address. The window owns the button and deletes it.
    QWidget window;
    CoFontButton* button = new CoFontButton(&window);
    bool show(const QString& family = QString())
    {
        if (!family.isEmpty())
            button->setCurrentFont(QFont(family));
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // Null stands for both failures, a window that was not exposed and a popup that was not found,
    // so one QVERIFY on the result covers them.
    Popup* showAndOpen(const QString& family = QString()) { return show(family) ? openPopup(*button) : nullptr; }
};

// A pointer move delivered straight to the widget (the cursor may already stand there).
void moveTo(QWidget* widget, const QPoint& pos)
{
    // No button is held, so this is a plain hover. sendEvent returns only after the handlers have
    // run, which lets callers compare signal counts on the very next line without waiting.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Scrolls first, because visualRect is relative to the viewport and a row out of view would give a
// point outside it. For the same reason the result belongs to the list's viewport, not to the list
// itself.
QPoint rowCentre(CoFontButtonPrivate::FontsTreeView* list, const QString& family)
{
    const QModelIndex index = list->fontModel()->indexOf(family);
    list->scrollTo(index);
    return list->visualRect(index).center();
}

// The child half of the screenshot test. It saves the screen to output and the list's rectangle to
// output plus ".rect"; the return value tells which step failed: 2 the window, 3 the popup, 4 the
// note, 5 the image.
int runChild(const QString& output)
{
    QWidget window;
    window.resize(400, 120);
    window.move(300, 0);
    auto* button = new CoFontButton(&window);
    button->setGeometry(100, 20, 200, 30);
    button->setCurrentFont(QFont(QStringLiteral("DejaVu Sans")));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;
    // Unlike openPopup, a popup that is not exposed ends the run here instead of only giving a
    // warning.
    button->onButtonClicked();
    auto* popup = window.findChild<Popup*>();
    if (!popup || !QTest::qWaitForWindowExposed(popup))
        return 3;
    // Samples are made in the background; let the visible rows get theirs.
    for (int i = 0; i < 20; ++i) {
        // Twenty turns of 50 ms make about one second. Each turn runs the event loop, so finished
        // samples can be delivered, and then paints the visible rows at once.
        QTest::qWait(50);
        popup->fontList()->viewport()->repaint();
    }
    // Mapped to global coordinates, because the shot below takes the whole screen (window 0) and
    // the rectangle is used to cut the list out of it.
    const QRect list(popup->fontList()->viewport()->mapToGlobal(QPoint(0, 0)),
                     popup->fontList()->viewport()->size());
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QFile note(output + QStringLiteral(".rect"));
    if (!note.open(QIODevice::WriteOnly))
        return 4;
    // Four decimal numbers with single spaces and no line end, as in "310 80 200 300"; the reader
    // splits on the space and expects exactly four parts.
    note.write(QStringLiteral("%1 %2 %3 %4").arg(list.x()).arg(list.y()).arg(list.width()).arg(list.height()).toLatin1());
    note.close();
    return shot.save(output) ? 0 : 5;
}

} // namespace

class TestFontButton : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void setCurrentFontEmitsNothing();
    void trackingOffSendsSelectionAndCancel();
    void trackingOnPreviewsAndEscapeRestores();
    void returnAcceptsKeypadEnterDoesNot_data();
    void returnAcceptsKeypadEnterDoesNot();
    void favoritesDropUninstalledNames();
    void addRemoveFavorites();
    void addWithoutFontRowStoresAnEmptyPiece();
    void emptySettingGivesNoFavorites_data();
    void emptySettingGivesNoFavorites();
    void longNameElidedWithTooltip();
    void missingFamilyShowsItsOwnName();
    void popupScreenshot();
};

// A skip here skips all tests of the class, since nearly every one relies on these two families
// being installed.
void TestFontButton::initTestCase()
{
    if (!QFontDatabase().families().contains(QStringLiteral("DejaVu Sans")) ||
        !QFontDatabase().families().contains(QStringLiteral("DejaVu Serif")))
        QSKIP("fonts-dejavu-core is not installed");
}

// Runs before each test function and each data row, so favourites saved by one test do not reach
// the next. A test that needs stored names sets them afterwards.
void TestFontButton::init()
{
    CoConfigStore::setValue(QLatin1String(FavoritesKey), QString());
}

// A font set by the owner changes the name without any emission. The spy is attached before the
// call, so that a signal would be counted.
void TestFontButton::setCurrentFontEmitsNothing()
{
    CoFontButton button;
    QSignalSpy spy(&button, &CoFontButton::fontChanged);
    button.setCurrentFont(QFont(QStringLiteral("DejaVu Serif")));
    QCOMPARE(button.fontName(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(spy.count(), 0);
}

// Tracking is left at its default here. Hovering Serif sends nothing (count 0), selecting it sends
// Serif (count 1), and cancelling sends the family held at opening, Sans (count 2).
void TestFontButton::trackingOffSendsSelectionAndCancel()
{
    FontWindow w;
    QVERIFY(w.show(QStringLiteral("DejaVu Sans")));
    CoFontButton* button = w.button;
    QSignalSpy spy(button, &CoFontButton::fontChanged);
    Popup* popup = openPopup(*button);
    QVERIFY(popup);
    // The popup opens with the button's family as the current row. Qt::UserRole carries the real
    // family name, which can differ from the name displayed.
    QCOMPARE(popup->fontList()->currentIndex().data(Qt::UserRole).toString(), QStringLiteral("DejaVu Sans"));

    moveTo(popup->fontList()->viewport(), rowCentre(popup->fontList(), "DejaVu Serif"));
    QCOMPARE(spy.count(), 0);

    const QModelIndex serif = popup->fontList()->fontModel()->indexOf("DejaVu Serif");
    // Stands in for choosing the row: ClearAndSelect makes it both current and the only selected
    // one.
    popup->fontList()->selectionModel()->setCurrentIndex(serif, QItemSelectionModel::ClearAndSelect);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(familyOf(spy, 0), QStringLiteral("DejaVu Serif"));
    QCOMPARE(button->fontName(), QStringLiteral("DejaVu Serif"));

    // The popup deletes itself some time after closing. The QPointer turns null at that moment,
    // and QTRY_VERIFY below keeps the event loop running until it does.
    QPointer<Popup> guard(popup);
    // Index 1 must be the cancelling button; the checks below depend on the box listing the
    // accepting one first.
    popup->buttonBox()->buttons().at(1)->click();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(familyOf(spy, 1), QStringLiteral("DejaVu Sans"));
    QCOMPARE(button->fontName(), QStringLiteral("DejaVu Sans"));
    QTRY_VERIFY(guard.isNull());
}

// The same walk with tracking on, where hovering is enough to send a font. The four emissions are
// Serif on the row, Sans off the rows, Serif again on the row, and Sans on Escape.
void TestFontButton::trackingOnPreviewsAndEscapeRestores()
{
    QWidget window;
    auto* button = new CoFontButton(&window);
    button->setTracking(true);
    button->setCurrentFont(QFont(QStringLiteral("DejaVu Sans")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy spy(button, &CoFontButton::fontChanged);
    Popup* popup = openPopup(*button);
    QVERIFY(popup);

    moveTo(popup->fontList()->viewport(), rowCentre(popup->fontList(), "DejaVu Serif"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(familyOf(spy, 0), QStringLiteral("DejaVu Serif"));
    // Off the rows (onto the buttons): the chosen family again, once.
    moveTo(popup->buttonBox(), QPoint(2, 2));
    // A second move over the buttons changes nothing more, so the count stays at 2.
    moveTo(popup->buttonBox(), QPoint(4, 3));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(familyOf(spy, 1), QStringLiteral("DejaVu Sans"));

    // Puts a preview in force again before Escape. Without it the last family sent would already
    // be Sans and there would be nothing to restore.
    moveTo(popup->fontList()->viewport(), rowCentre(popup->fontList(), "DejaVu Serif"));
    QCOMPARE(spy.count(), 3);
    QPointer<Popup> guard(popup);
    QTest::keyClick(popup, Qt::Key_Escape);
    QCOMPARE(spy.count(), 4);
    QCOMPARE(familyOf(spy, 3), QStringLiteral("DejaVu Sans"));
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(button->fontName(), QStringLiteral("DejaVu Sans"));
}

// Return accepts the chosen family and closes; Enter on the keypad leaves the popup open. The enum
// values travel as plain ints and are cast back when the key is sent.
void TestFontButton::returnAcceptsKeypadEnterDoesNot_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false;
}

void TestFontButton::returnAcceptsKeypadEnterDoesNot()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, closes);
    FontWindow w;
    Popup* popup = w.showAndOpen(QStringLiteral("DejaVu Sans"));
    QVERIFY(popup);
    CoFontButton* button = w.button;
    QSignalSpy accepted(popup, &CoPopup::accepted);
    const QModelIndex serif = popup->fontList()->fontModel()->indexOf("DejaVu Serif");
    popup->fontList()->selectionModel()->setCurrentIndex(serif, QItemSelectionModel::ClearAndSelect);
    QPointer<Popup> guard(popup);
    // Sent to the list rather than to the popup, so the list's own key handling sees the key
    // first.
    QTest::keyClick(popup->fontList(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // After Return the popup may be deleted at any moment, so this branch uses the spy, the guard
    // and the button but no longer the popup pointer.
    if (closes) {
        QCOMPARE(accepted.count(), 1);
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(button->fontName(), QStringLiteral("DejaVu Serif"));
    } else {
        QCOMPARE(accepted.count(), 0);
        QVERIFY(popup->isVisible());
        // Still open in this case, so the test closes it itself.
        popup->close();
    }
}

void TestFontButton::favoritesDropUninstalledNames()
{
    // Splits into five pieces: a blank, an uninstalled family, Serif with spaces around it, and
    // two empty ones. Trimming and filtering must leave Serif alone.
    CoConfigStore::setValue(QLatin1String(FavoritesKey), QStringLiteral(" ,No Such Font Family, DejaVu Serif ,,"));
    FontWindow w;
    Popup* popup = w.showAndOpen(QStringLiteral("DejaVu Sans"));
    QVERIFY(popup);
    QCOMPARE(popup->favorites(), QStringList{"DejaVu Serif"});
    QCOMPARE(popup->favoriteList()->fontModel()->rowCount(), 1);
    QVERIFY(popup->addButton()->isEnabled());
    // Saving writes the filtered list plus the new name, so the pieces dropped on reading
    // disappear from the setting too.
    popup->addButton()->click();
    QCOMPARE(CoConfigStore::stringValue(QLatin1String(FavoritesKey)), QStringLiteral("DejaVu Serif,DejaVu Sans"));
    popup->close();
}

// Add and Remove follow whether the popup's current family is a favourite, so they swap after each
// click. Every click is saved at once, without waiting for the popup to be accepted.
void TestFontButton::addRemoveFavorites()
{
    FontWindow w;
    Popup* popup = w.showAndOpen(QStringLiteral("DejaVu Serif"));
    QVERIFY(popup);
    QVERIFY(popup->addButton()->isEnabled());
    QVERIFY(!popup->removeButton()->isEnabled());
    popup->addButton()->click();
    QCOMPARE(CoConfigStore::stringValue(QLatin1String(FavoritesKey)), QStringLiteral("DejaVu Serif"));
    QCOMPARE(popup->favoriteList()->fontModel()->rowCount(), 1);
    // The family just added becomes the current row of the favourites list.
    QCOMPARE(popup->favoriteList()->currentIndex().data(Qt::UserRole).toString(), QStringLiteral("DejaVu Serif"));
    // Already a favourite: adding again is not possible.
    QVERIFY(!popup->addButton()->isEnabled());
    QVERIFY(popup->removeButton()->isEnabled());
    popup->removeButton()->click();
    QCOMPARE(CoConfigStore::stringValue(QLatin1String(FavoritesKey)), QString());
    QCOMPARE(popup->favoriteList()->fontModel()->rowCount(), 0);
    QVERIFY(popup->addButton()->isEnabled());
    popup->close();
}

void TestFontButton::addWithoutFontRowStoresAnEmptyPiece()
{
    CoConfigStore::setValue(QLatin1String(FavoritesKey), QStringLiteral("DejaVu Serif"));
    {
        // The inner block destroys this window and its popup before the second one opens, so that
        // popup has to read the setting afresh.
        FontWindow w;
        Popup* popup = w.showAndOpen(QStringLiteral("No Such Font Family"));
        QVERIFY(popup);
        // A family without a row leaves nothing selected, yet Add stays enabled because the family
        // is not a favourite.
        QVERIFY(!popup->fontList()->selectionModel()->hasSelection());
        QVERIFY(popup->addButton()->isEnabled());
        popup->addButton()->click();
        // The family has no row: the piece added is empty and shows in neither list.
        QCOMPARE(CoConfigStore::stringValue(QLatin1String(FavoritesKey)), QStringLiteral("DejaVu Serif,"));
        QCOMPARE(popup->favoriteList()->fontModel()->rowCount(), 1);
        popup->close();
    }
    FontWindow again;
    Popup* popup = again.showAndOpen(QStringLiteral("DejaVu Sans"));
    QVERIFY(popup);
    // Reading "DejaVu Serif," gives Serif and an empty piece; the empty one is dropped, leaving
    // one favourite.
    QCOMPARE(popup->favorites(), QStringList{"DejaVu Serif"});
    popup->close();
}

void TestFontButton::emptySettingGivesNoFavorites_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << QString();
    QTest::newRow("commas and spaces") << QStringLiteral(" , ,, ");
}

void TestFontButton::emptySettingGivesNoFavorites()
{
    QFETCH(QString, stored);
    CoConfigStore::setValue(QLatin1String(FavoritesKey), stored);
    FontWindow w;
    // Opened without a family, so the popup starts from whatever font the button has by default.
    Popup* popup = w.showAndOpen();
    QVERIFY(popup);
    QVERIFY(popup->favorites().isEmpty());
    // The height limit of the favourites list holds even when it has no rows.
    QCOMPARE(popup->favoriteList()->maximumHeight(), 124);
    popup->close();
}

void TestFontButton::longNameElidedWithTooltip()
{
    // The name source is shared by the whole process, which is why it is set back to null at the
    // end.
    CoFontNameCache::setNameSource(&longNames);
    CoFontButton button;
    button.resize(120, 30);
    button.setCurrentFont(QFont(QStringLiteral("DejaVu Serif")));
    (void)button.grab();
    // grab() has painted the button by now. At 120 pixels the name is cut, so the tooltip must
    // carry all of it; at 400 pixels with a short name the tooltip must be empty again.
    QCOMPARE(button.toolTip(), QStringLiteral("A very long localized family name that cannot fit"));
    button.resize(400, 30);
    button.setCurrentFont(QFont(QStringLiteral("DejaVu Sans")));
    (void)button.grab();
    QVERIFY(button.toolTip().isEmpty());
    CoFontNameCache::setNameSource(nullptr);
}

void TestFontButton::missingFamilyShowsItsOwnName()
{
    // Substitutes are in place before either button is made, so Impact, when not installed, can be
    // drawn with another family.
    FontSubstitutes::install();
    if (!QFontDatabase().hasFamily(QStringLiteral("DejaVu Sans Condensed")))
        QSKIP("DejaVu Sans Condensed is not installed");
    // Too narrow for any name, so the tooltip carries the whole name shown.
    FontWindow missing;
    missing.window.resize(60, 40);
    missing.button->setGeometry(0, 0, 60, 40);
    QVERIFY(missing.show(QStringLiteral("Impact")));
    (void)missing.button->grab();
    QCOMPARE(missing.button->fontName(), QStringLiteral("Impact"));
    QCOMPARE(missing.button->toolTip(), QStringLiteral("Impact"));
    FontWindow standIn;
    standIn.window.resize(240, 40);
    standIn.button->setGeometry(0, 0, 240, 40);
    QVERIFY(standIn.show(QStringLiteral("DejaVu Sans Condensed")));
    missing.window.resize(240, 40);
    missing.button->setGeometry(0, 0, 240, 40);
    // Both buttons are now 240 by 40, so a difference in the images comes from what is drawn and
    // not from the size. Equal images would mean that the missing family is shown under the other
    // one's name.
    QVERIFY(missing.button->grab().toImage() != standIn.button->grab().toImage());
}

// The parent half: starts this program again under a virtual X server, then measures the image and
// the rectangle note left by runChild.
void TestFontButton::popupScreenshot()
{
    DMX_REQUIRE_XVFB();
    // Removed with its contents when the test returns, so both results are read before then.
    QTemporaryDir dir;
    const QString output = TestSupport::screenshotPath(QStringLiteral("fontpopup.png"), dir.path());
    QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("1000x800x24"), {QString::fromLatin1(ChildSwitch), output}));
    const QImage shot(output);
    QVERIFY(!shot.isNull());
    QFile note(output + QStringLiteral(".rect"));
    QVERIFY(note.open(QIODevice::ReadOnly));
    const QList<QByteArray> parts = note.readAll().split(' ');
    // Checked before the parts are indexed below.
    QCOMPARE(parts.size(), 4);
    const QRect list(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    QVERIFY(shot.rect().contains(list));
    // More than ten rows of 24 pixels (240), since the last check asks for text in at least ten of
    // them.
    QVERIFY(list.height() > 24 * 10);
    // The list shows rows of dark sample text on the light rows: many dark pixels spread over
    // many rows of the list, not a bare background.
    const QColor text = QApplication::palette().color(QPalette::Text);
    const int dark = TestSupport::pixelsNear(shot, list, text, 90);
    QVERIFY2(dark > 500, qPrintable(QString::number(dark)));
    int inkedRows = 0;
    // Only full bands of 24 pixels count: a list 250 high gives r = 0 to 216, ten bands, and the
    // last 10 pixels are left out. Each band with more than 20 text pixels adds one.
    for (int r = 0; r + 24 <= list.height(); r += 24)
        inkedRows += TestSupport::pixelsNear(shot, QRect(list.x(), list.y() + r, list.width(), 24), text, 90) > 20;
    QVERIFY2(inkedRows >= 10, qPrintable(QString::number(inkedRows)));
}

// Serves both roles: it hands over the test class and, for a start with ChildSwitch, runChild.
int main(int argc, char** argv)
{
    return TestSupport::mainWithScreenshotChild<TestFontButton>(argc, argv, ChildSwitch, runChild);
}

#include "tst_fontbutton.moc"
