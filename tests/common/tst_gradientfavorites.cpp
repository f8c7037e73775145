// The gradient favourites popup as a real widget: the stored lists read back from the settings
// store, selection previews, Cancel, the four list buttons, the list's height, and a screenshot
// on a real X server.
#include "TestSupport.h"

#include "common/pickers/CoGradientData.h"
#include "common/pickers/CoGradientFavoritesPopup.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/widgets/CoIconButton.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace CoGradientFavoritesPopupPrivate;

namespace {

// screenshot() passes this switch to the process it starts under Xvfb, and main() pairs it with
// runChild(), so the two uses must stay the same string.
const char* const ChildSwitch = "--under-xvfb";
// The stored lists, one string per key. The tests fill DuoKey for popups built with mode 0 and
// PolyKey for mode 2.
const QString DuoKey = QStringLiteral("Favorites/GradientDuo");
const QString PolyKey = QStringLiteral("Favorites/GradientPoly");

// Gives each index its own colour, so a mixed-up row shows in a comparison. Red stays within 255
// only up to i = 12 (240); duoText(12) goes no further than i = 11.
QColor colorA(int i)
{
    return QColor(20 * i, 200 - 10 * i, 30, 255);
}

// The alpha differs per index too (128, 129, ...), so a comparison also fails if the popup loses
// transparency.
QColor colorB(int i)
{
    return QColor(255, 10 * i, 100, 128 + i);
}

// Builds the stored form of a duo list: two decimal ARGB numbers joined by a comma per favourite,
// favourites joined by bars. A count of 0 gives an empty string.
QString duoText(int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QStringLiteral("%1,%2").arg(colorA(i).rgba()).arg(colorB(i).rgba());
    return parts.join(QLatin1Char('|'));
}

// A point inside the given row, in list coordinates. 14 is half of the 28 pixels per row that
// heightFollowsCount expects. The row need not exist: row 7 of a four-row list gives a point below
// the last one.
QPoint rowPoint(int row)
{
    return QPoint(40, ListWidget::Inset + ListWidget::RowHeight * row + 14);
}

// Signal arguments arrive from QSignalSpy as variants. Both overloads reduce colours to 8-bit
// ARGB, because QColor's own equality also compares the colour spec and its wider channels.
QList<QRgb> rgbas(const QVariant& a, const QVariant& b)
{
    return {a.value<QColor>().rgba(), b.value<QColor>().rgba()};
}

QList<QRgb> rgbas(const QColor& a, const QColor& b)
{
    return {a.rgba(), b.rgba()};
}

// Only the stops matter to these tests, so the gradient keeps its default geometry. Stops must be
// given in ascending position, as setStops() expects.
QLinearGradient ramp(std::initializer_list<QGradientStop> stops)
{
    QLinearGradient g;
    g.setStops(QGradientStops(stops));
    return g;
}

// Runs in the child process on the virtual X server: shows the popup over a host window, saves
// what the screen shows and notes where the yellow swatch should be. It prepares language and
// store itself. The exit code tells the failed step: 2 host not exposed, 3 popup not exposed, 4
// image not saved, 5 note not written.
int runChild(const QString& output)
{
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
    CoLanguage::loadLanguage(QStringLiteral("en"));
    // Two favourites, red with blue and green with yellow, stored before the popup is built
    // because it reads the list on construction.
    CoConfigStore::setValue(DuoKey, QStringLiteral("%1,%2|%3,%4")
                                        .arg(QColor(255, 0, 0).rgba())
                                        .arg(QColor(0, 0, 255).rgba())
                                        .arg(QColor(0, 255, 0).rgba())
                                        .arg(QColor(255, 255, 0).rgba()));
    QWidget host;
    host.resize(400, 400);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return 2;
    auto* popup = new CoGradientFavoritesPopup(0, &host);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAnchor(&host, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    popup->show();
    // These are the colours of the second favourite, so its row becomes the selected one that the
    // screenshot checks.
    popup->setDuoColors(QColor(0, 255, 0), QColor(255, 255, 0));
    if (!QTest::qWaitForWindowExposed(popup))
        return 3;
    // Exposure only means the window is on screen; the extra wait keeps events running so that
    // painting can finish before the grab.
    QTest::qWait(300);
    ListWidget* list = popup->listWidget();
    // The second row is selected: its band is the selection blue; its right swatch is yellow.
    const QPoint origin = list->mapTo(popup, QPoint(0, 0));
    // Works out the right swatch of the second row. With a contents rect 200 wide starting at 0,
    // inner spans 8 to 191, w is 176 and the swatch starts at 8 + 176 - 16 + 4 = 172, ending 8
    // pixels short of inner's right edge. Vertically, 28 skips the first row and 8 centres 12
    // pixels in a 28 pixel row. These numbers must follow the list's painting.
    const QRect inner = list->contentsRect().adjusted(8, 8, -8, -8);
    const int w = inner.width() - 8;
    const QRect swatch(origin.x() + inner.left() + w - 16 + 4, origin.y() + inner.top() + 28 + 8, 12, 12);
    // Window 0 grabs from the screen itself, so the image holds what the X server really displays.
    // Its origin is the popup's corner, which is why the swatch was mapped to popup coordinates.
    const QPixmap shot = popup->screen()->grabWindow(0, popup->x(), popup->y(), popup->width(), popup->height());
    if (!shot.save(output, "PNG"))
        return 4;
    return TestSupport::writeCellNote(output, swatch, QColor(255, 255, 0)) ? 0 : 5;
}

} // namespace

// Qt Test runs the private slots in order, with init() before each test function and each data
// row. The tests share the settings store, so each one writes its list there before it builds a
// popup.
class TestGradientFavorites : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void emptyStoreShowsLabel_data();
    void emptyStoreShowsLabel();
    void malformedEntriesSkipped_data();
    void malformedEntriesSkipped();
    void twelveLoadTen();
    void candidateSelectsItsRow();
    void doubleClickAccepts();
    void deletingLastSelectsNewLast();
    void deletingCandidateEnablesAdd();
    void cancelAfterDeletingPreviewRestores();
    void addingDefaultDuoStoresIt();
    void movesReorderAndStore();
    void polyPositionsKeepSixDigits();
    void heightFollowsCount_data();
    void heightFollowsCount();
    void screenshot();
};

void TestGradientFavorites::initTestCase()
{
    // emptyStoreShowsLabel compares the label with the English word, so the language has to be
    // loaded before any test runs.
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
    CoLanguage::loadLanguage(QStringLiteral("en"));
}

void TestGradientFavorites::init()
{
    // Clears both lists, so favourites stored by one test or data row can't reach the next.
    CoConfigStore::setValue(DuoKey, QString());
    CoConfigStore::setValue(PolyKey, QString());
}

void TestGradientFavorites::emptyStoreShowsLabel_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("nothing") << QString();
    // A lone bar is what the popup stores after its last favourite is deleted, as
    // deletingCandidateEnablesAdd checks, so it must read back as an empty list.
    QTest::newRow("bar") << QStringLiteral("|");
}

void TestGradientFavorites::emptyStoreShowsLabel()
{
    QFETCH(QString, stored);
    CoConfigStore::setValue(DuoKey, stored);
    CoGradientFavoritesPopup popup(0);
    popup.setDuoColors(Qt::red, Qt::blue);
    ListWidget* list = popup.listWidget();
    QCOMPARE(list->count(), 0);
    // isHidden() is used because the popup is never shown here; isVisible() would be false for the
    // label in either case.
    QVERIFY(!list->emptyLabel()->isHidden());
    QCOMPARE(list->emptyLabel()->text(), QStringLiteral("Empty"));
    QVERIFY(!popup.controls()->upButton()->isEnabled());
    QVERIFY(!popup.controls()->downButton()->isEnabled());
    QVERIFY(!popup.controls()->deleteButton()->isEnabled());
    QVERIFY(popup.controls()->addButton()->isEnabled());
}

void TestGradientFavorites::malformedEntriesSkipped_data()
{
    QTest::addColumn<bool>("poly");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("count");
    // The first entry has its two colours and loads; the lone 3 is dropped without spoiling its
    // neighbour.
    QTest::newRow("duo one field") << false << QStringLiteral("1,2|3") << 1;
    QTest::newRow("duo extra fields") << false << QStringLiteral("1,2,3,4") << 1;
    // A poly entry is a colour half and an opacity half split by one colon, each a run of position
    // and colour pairs. Here the second half is absent.
    QTest::newRow("poly no colon") << true << QStringLiteral("0,1,1,2") << 0;
    QTest::newRow("poly odd fields") << true << QStringLiteral("0,1,1:0,1,1,2") << 0;
    // The first entry has a stop at position -1 and is dropped; the second runs from 0 to 1 and
    // loads.
    QTest::newRow("poly out of range") << true << QStringLiteral("-1,5,1,6:0,1,1,2|0,5,1,6:0,1,1,2") << 1;
    // Both colour stops of the first entry sit at 0, so it is dropped, while the second entry
    // loads.
    QTest::newRow("poly stops at one position") << true << QStringLiteral("0,5,0,6:0,1,1,2|0,5,1,6:0,1,1,2") << 1;
    QTest::newRow("poly two colons") << true << QStringLiteral("0,1,1,2:0,1,1,2:0,1,1,2") << 0;
}

void TestGradientFavorites::malformedEntriesSkipped()
{
    QFETCH(bool, poly);
    QFETCH(QString, stored);
    QFETCH(int, count);
    CoConfigStore::setValue(poly ? PolyKey : DuoKey, stored);
    CoGradientFavoritesPopup popup(poly ? 2 : 0);
    QCOMPARE(popup.listWidget()->count(), count);
    QCOMPARE(popup.listWidget()->emptyLabel()->isHidden(), count > 0);
}

void TestGradientFavorites::twelveLoadTen()
{
    CoConfigStore::setValue(DuoKey, duoText(12));
    CoGradientFavoritesPopup popup(0);
    popup.setDuoColors(Qt::red, Qt::blue);
    ListWidget* list = popup.listWidget();
    // The list holds at most ten favourites. Loading keeps the first ten, so row 9 is still pair 9
    // and pairs 10 and 11 are left out.
    QCOMPARE(list->count(), 10);
    QCOMPARE(list->item(9).color0, colorA(9));
    QCOMPARE(list->currentIndex(), -1);
    // Red and blue are not in the list, yet Add is off because the list is full.
    QVERIFY(!popup.controls()->addButton()->isEnabled());
}

void TestGradientFavorites::candidateSelectsItsRow()
{
    CoConfigStore::setValue(DuoKey, duoText(4));
    CoGradientFavoritesPopup popup(0);
    QSignalSpy spy(&popup, &CoGradientFavoritesPopup::duoColorChanged);
    popup.setDuoColors(colorA(2), colorB(2));
    ListWidget* list = popup.listWidget();
    // The candidate equals favourite 2, so its row is selected and Add is off. Row 2 of 0 to 3 has
    // neighbours on both sides, hence both move buttons are on.
    QCOMPARE(list->currentIndex(), 2);
    QVERIFY(!popup.controls()->addButton()->isEnabled());
    QVERIFY(popup.controls()->upButton()->isEnabled());
    QVERIFY(popup.controls()->downButton()->isEnabled());
    // Drops anything emitted while the candidate was set, so the counts below cover only the
    // clicks and the cancel.
    spy.clear();
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(rgbas(spy.at(0).at(0), spy.at(0).at(1)), rgbas(colorA(0), colorB(0)));
    // A click below the last row changes nothing.
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, rowPoint(7));
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(spy.count(), 1);
    QSignalSpy rejected(&popup, &CoPopup::rejected);
    popup.show();
    popup.reject();
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(spy.count(), 2);
    // Cancel sends the candidate's colours again, undoing the preview of row 0 for whoever
    // listens.
    QCOMPARE(rgbas(spy.at(1).at(0), spy.at(1).at(1)), rgbas(colorA(2), colorB(2)));
}

void TestGradientFavorites::doubleClickAccepts()
{
    CoConfigStore::setValue(DuoKey, duoText(3));
    // Allocated on the heap because WA_DeleteOnClose makes the popup delete itself; the QPointer
    // turns null when that happens.
    auto* popup = new CoGradientFavoritesPopup(0);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<CoGradientFavoritesPopup> guard(popup);
    popup->show();
    popup->setDuoColors(Qt::red, Qt::blue);
    QSignalSpy spy(popup, &CoGradientFavoritesPopup::duoColorChanged);
    QSignalSpy accepted(popup, &CoPopup::accepted);
    QTest::mouseDClick(popup->listWidget(), Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    QCOMPARE(accepted.count(), 1);
    // A simulated double click delivers several mouse events, so the preview may be sent more than
    // once; only the last one has to match.
    QVERIFY(spy.count() >= 1);
    QCOMPARE(rgbas(spy.last().at(0), spy.last().at(1)), rgbas(colorA(1), colorB(1)));
    // Deletion on close is deferred to the event loop, so the check has to retry while events run.
    QTRY_VERIFY(guard.isNull());
}

void TestGradientFavorites::deletingLastSelectsNewLast()
{
    CoConfigStore::setValue(DuoKey, duoText(3));
    CoGradientFavoritesPopup popup(0);
    popup.setDuoColors(colorA(2), colorB(2));
    QSignalSpy spy(&popup, &CoGradientFavoritesPopup::duoColorChanged);
    popup.controls()->deleteButton()->click();
    QCOMPARE(popup.listWidget()->count(), 2);
    QCOMPARE(popup.listWidget()->currentIndex(), 1);
    // The selection falls back to row 1, the new last row, and that favourite is previewed at
    // once. The store is rewritten on the same click, without waiting for the popup to be
    // accepted.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(rgbas(spy.at(0).at(0), spy.at(0).at(1)), rgbas(colorA(1), colorB(1)));
    QCOMPARE(CoConfigStore::stringValue(DuoKey), duoText(2));
    QVERIFY(!popup.controls()->downButton()->isEnabled());
}

void TestGradientFavorites::deletingCandidateEnablesAdd()
{
    CoConfigStore::setValue(DuoKey, duoText(1));
    CoGradientFavoritesPopup popup(0);
    popup.setDuoColors(colorA(0), colorB(0));
    QVERIFY(!popup.controls()->addButton()->isEnabled());
    QSignalSpy spy(&popup, &CoGradientFavoritesPopup::duoColorChanged);
    popup.controls()->deleteButton()->click();
    QCOMPARE(popup.listWidget()->currentIndex(), -1);
    // With no row left to fall back to, nothing is previewed. The candidate is no longer in the
    // list, so Add comes on again.
    QCOMPARE(spy.count(), 0);
    QVERIFY(popup.controls()->addButton()->isEnabled());
    QVERIFY(!popup.listWidget()->emptyLabel()->isHidden());
    QCOMPARE(CoConfigStore::stringValue(DuoKey), QStringLiteral("|"));
}

void TestGradientFavorites::cancelAfterDeletingPreviewRestores()
{
    CoConfigStore::setValue(DuoKey, duoText(1));
    CoGradientFavoritesPopup popup(0);
    popup.show();
    popup.setDuoColors(Qt::red, Qt::blue);
    QSignalSpy spy(&popup, &CoGradientFavoritesPopup::duoColorChanged);
    QTest::mouseClick(popup.listWidget(), Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    QCOMPARE(spy.count(), 1);
    popup.controls()->deleteButton()->click();
    QCOMPARE(popup.listWidget()->currentIndex(), -1);
    popup.reject();
    // The owner previewed the deleted favourite; Cancel gives it its own colours back.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(rgbas(spy.at(1).at(0), spy.at(1).at(1)), rgbas(QColor(Qt::red), QColor(Qt::blue)));
}

void TestGradientFavorites::addingDefaultDuoStoresIt()
{
    const CoGradientData defaults;
    CoGradientFavoritesPopup popup(0);
    popup.setDuoColors(defaults.duoColor0(), defaults.duoColor1());
    QVERIFY(popup.controls()->addButton()->isEnabled());
    popup.controls()->addButton()->click();
    // The numbers are 0xFFFF0066 and 0xFFFF9900, alpha first: opaque (255, 0, 102) and (255, 153,
    // 0). A change to the default duo colours must be matched here.
    QCOMPARE(CoConfigStore::stringValue(DuoKey), QStringLiteral("4294901862,4294940928"));
    QCOMPARE(popup.listWidget()->count(), 1);
    QCOMPARE(popup.listWidget()->currentIndex(), 0);
    QVERIFY(!popup.controls()->addButton()->isEnabled());
    QVERIFY(popup.listWidget()->emptyLabel()->isHidden());
    // A new popup reads it back and finds the candidate in it.
    CoGradientFavoritesPopup again(0);
    again.setDuoColors(defaults.duoColor0(), defaults.duoColor1());
    QCOMPARE(again.listWidget()->currentIndex(), 0);
}

void TestGradientFavorites::movesReorderAndStore()
{
    CoConfigStore::setValue(DuoKey, duoText(3));
    CoGradientFavoritesPopup popup(0);
    popup.setDuoColors(colorA(0), colorB(0));
    QVERIFY(!popup.controls()->upButton()->isEnabled());
    popup.controls()->downButton()->click();
    // The selection travels with the moved favourite, so the Up click below acts on the same one
    // and restores the original order: 0,1,2 becomes 1,0,2 and then 0,1,2.
    QCOMPARE(popup.listWidget()->currentIndex(), 1);
    QCOMPARE(popup.listWidget()->item(1).color0, colorA(0));
    const QStringList stored = CoConfigStore::stringValue(DuoKey).split(QLatin1Char('|'));
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored.at(0), QStringLiteral("%1,%2").arg(colorA(1).rgba()).arg(colorB(1).rgba()));
    popup.controls()->upButton()->click();
    QCOMPARE(CoConfigStore::stringValue(DuoKey), duoText(3));
}

void TestGradientFavorites::polyPositionsKeepSixDigits()
{
    const QLinearGradient color = ramp({{0.0, QColor(255, 0, 0)}, {0.123456789, QColor(0, 255, 0)}, {1.0, Qt::blue}});
    const QLinearGradient opacity = ramp({{0.0, QColor(255, 255, 255, 255)}, {1.0, QColor(255, 255, 255, 0)}});
    {
        CoGradientFavoritesPopup popup(2);
        popup.setPolyGradients(color, opacity);
        QVERIFY(popup.controls()->addButton()->isEnabled());
        popup.controls()->addButton()->click();
        // The popup that added the gradient still recognises it as its candidate, even though the
        // stored text is rounded.
        QVERIFY(!popup.controls()->addButton()->isEnabled());
    }
    const QString stored = CoConfigStore::stringValue(PolyKey);
    // 0.123456789 is written with six significant digits as 0.123457. The colours are opaque red,
    // green and blue, and the colon ends the colour half.
    QVERIFY2(stored.startsWith(QStringLiteral("0,4294901760,0.123457,4278255360,1,4278190335:")), qPrintable(stored));
    CoGradientFavoritesPopup again(2);
    QSignalSpy spy(&again, &CoGradientFavoritesPopup::polyGradientsChanged);
    again.setPolyGradients(color, opacity);
    QCOMPARE(again.listWidget()->count(), 1);
    // The reloaded stop is at 0.123457, which differs from the candidate's 0.123456789, so no row
    // matches and Add stays available.
    QCOMPARE(again.listWidget()->currentIndex(), -1);
    QVERIFY(again.controls()->addButton()->isEnabled());
    QTest::mouseClick(again.listWidget(), Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    QCOMPARE(spy.count(), 1);
    const QGradientStops stops = spy.at(0).at(0).value<QGradient>().stops();
    QCOMPARE(stops.size(), 3);
    // QCOMPARE on doubles tolerates only a tiny relative difference, so the unrounded position
    // would fail here.
    QCOMPARE(stops.at(1).first, 0.123457);
    QCOMPARE(spy.at(0).at(1).value<QGradient>().stops().at(1).second.alpha(), 0);
}

void TestGradientFavorites::heightFollowsCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("height");
    QTest::newRow("none") << 0 << 168;
    // Five rows need 16 + 28 * 5 = 156, less than the 168 minimum; six need 184 and are the first
    // to exceed it.
    QTest::newRow("five") << 5 << 168;
    QTest::newRow("six") << 6 << 16 + 28 * 6;
    QTest::newRow("ten") << 10 << 16 + 28 * 10;
}

void TestGradientFavorites::heightFollowsCount()
{
    QFETCH(int, count);
    QFETCH(int, height);
    CoConfigStore::setValue(DuoKey, duoText(count));
    CoGradientFavoritesPopup popup(0);
    popup.setDuoColors(Qt::red, Qt::blue);
    QCOMPARE(popup.listWidget()->height(), height);
    // The scroll area keeps its height whatever the count, so from six rows on the list is taller
    // than its viewport.
    QCOMPARE(popup.scrollArea()->height(), 168);
    if (count == 5) {
        // The sixth favourite grows the list.
        popup.controls()->addButton()->click();
        QCOMPARE(popup.listWidget()->height(), 16 + 28 * 6);
    }
}

void TestGradientFavorites::screenshot()
{
    DMX_REQUIRE_XVFB();
    QTemporaryDir dir;
    const QString output = TestSupport::screenshotPath(QStringLiteral("gradientfavorites.png"), dir.path());
    QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("1000x800x24"), {QString::fromLatin1(ChildSwitch), output}));
    const QImage shot(output);
    QVERIFY(!shot.isNull());
    QRect swatch;
    QColor yellow;
    QVERIFY(TestSupport::readCellNote(output, &swatch, &yellow));
    QVERIFY(shot.rect().contains(swatch));
    // Three quarters of the 12 by 12 swatch, 108 of 144 pixels, must be near yellow. On failure
    // the message names the colour at the centre.
    QVERIFY2(TestSupport::pixelsNear(shot, swatch, yellow, 12) >= swatch.width() * swatch.height() * 3 / 4,
             qPrintable(QColor(shot.pixel(swatch.center())).name()));
    // The selected row's band shows just above the swatch, in the selection blue.
    const QRect band(swatch.left(), swatch.top() - 6, 12, 1);
    QVERIFY2(TestSupport::pixelsNear(shot, band, QColor(0, 204, 255), 12) >= 10,
             qPrintable(QColor(shot.pixel(band.topLeft())).name()));
}

int main(int argc, char** argv)
{
    // One executable serves as both the test and the screenshot child, with ChildSwitch on the
    // command line choosing runChild().
    return TestSupport::mainWithScreenshotChild<TestGradientFavorites>(argc, argv, ChildSwitch, runChild);
}

#include "tst_gradientfavorites.moc"
