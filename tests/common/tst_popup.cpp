/*
 * Checks where a popup lands, how it closes and how it follows its content, on real windows. Most
 * cases build a host window with an anchor button at a chosen screen position, give a popup
 * content of a known size, call setAnchor and then show, and compare the result with coordinates
 * worked out from the screen's available area. QRect's right() and bottom() name the last pixel
 * inside, which explains the ones in the sums. Popups from the shared helper delete themselves on
 * close, while the cases that read state after closing own theirs.
 */
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Placement is measured against this area and not the full screen, so panels and docks are left
// out. An area 600 high from 0 has its bottom at 599.
QRect availableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A top-level host with one anchor button at the given global rectangle.
struct Host {
    QWidget window;
    // Owned by the window as its child.
    QPushButton* anchor = nullptr;

    // The button fills a frameless window, so the window's geometry is also the anchor's global
    // rectangle. It is shown at once, as the tests map the anchor to global coordinates right
    // after.
    explicit Host(const QRect& anchorGlobal)
    {
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(anchorGlobal);
        anchor = new QPushButton(QStringLiteral("anchor"), &window);
        anchor->setGeometry(0, 0, anchorGlobal.width(), anchorGlobal.height());
        window.show();
    }
};

// A content widget of a fixed size, so the popup's size is known.
QWidget* fixedContent(const QSize& size)
{
    // Created without a parent; setContentWidget puts it under the popup's content area.
    auto* content = new QWidget();
    content->setFixedSize(size);
    return content;
}

// The popup deletes itself on close, so a caller must end with close() and not use the pointer
// afterwards. Hiding the close button makes the popup exactly as large as its content.
CoPopup* makePopup(QWidget* parent, const QSize& contentSize)
{
    auto* popup = new CoPopup(parent, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setCloseButtonVisible(false);
    popup->setContentWidget(fixedContent(contentSize));
    return popup;
}

} // namespace

class TestPopup : public QObject {
    Q_OBJECT
private slots:
    void constructionTree();
    void anchorPoint_data();
    void anchorPoint();
    void centredOnAnchorByDefault();
    void flipsAboveAtScreenBottom();
    void staysBelowWhenNoRoomAbove();
    void shiftedLeftAtScreenRight_data();
    void shiftedLeftAtScreenRight();
    void marginGrowsAnchor();
    void childPopupStaysInItsWindow_data();
    void childPopupStaysInItsWindow();
    void closing_data();
    void closing();
    void hideWithoutCloseEmitsNoClosed();
    void growingContentReplaces();
    void contentWidgetReplaced();
    void deletedAnchorFallsBackToParent();
};

void TestPopup::constructionTree()
{
    QWidget window;
    CoPopup popup(&window, Qt::Popup);
    QVERIFY(popup.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(popup.windowFlags() & Qt::NoDropShadowWindowHint);
    QCOMPARE(popup.windowType(), Qt::Popup);
    // -1 stands for "not open": it holds before the first show and again after a close.
    QCOMPARE(popup.result(), -1);
    // This constraint makes the popup take its layout's size, so a change in the content resizes
    // the popup as well.
    QCOMPARE(popup.layout()->sizeConstraint(), QLayout::SetFixedSize);

    auto* inner = popup.findChild<QFrame*>(QStringLiteral("innerFrame"));
    QVERIFY(inner);
    QCOMPARE(popup.closeButton()->parentWidget(), inner);
    QCOMPARE(popup.contentArea()->parentWidget(), inner);
    QCOMPARE(popup.closeButton()->iconFolder(), QStringLiteral(":/res/themes/coreutil"));
    QCOMPARE(popup.closeButton()->iconName(), QStringLiteral("popup_close"));
    // The compiled-in close image is found (tinted source).
    QVERIFY(popup.closeButton()->isTintMode());
    QCOMPARE(popup.closeButton()->styleSheet(),
             QStringLiteral("border: none;  min-height: 10px; padding: 6px 6px 0px 0px; margin: 0px; background: transparent;"));
    QVBoxLayout* innerLayout = qobject_cast<QVBoxLayout*>(inner->layout());
    QCOMPARE(innerLayout->itemAt(0)->widget(), popup.closeButton());
    // Item 0 is the close button, at the right above the content; the order in the layout decides
    // what lies on top.
    QCOMPARE(innerLayout->itemAt(0)->alignment(), Qt::AlignRight);
    QCOMPARE(innerLayout->itemAt(1)->widget(), popup.contentArea());

    // The popup is never shown here and still reports true, so this is the setting and not whether
    // the button is on screen. For the same reason the last check uses isHidden().
    QVERIFY(popup.isCloseButtonVisible());
    popup.setCloseButtonVisible(false);
    QVERIFY(!popup.isCloseButtonVisible());
    QVERIFY(popup.closeButton()->isHidden());
}

void TestPopup::anchorPoint_data()
{
    QTest::addColumn<int>("anchorAlign");
    QTest::addColumn<int>("popupAlign");
    QTest::addColumn<QPoint>("expected");

    // Anchor rect (100,200) 50x20: right 149, bottom 219, centre (124,209); popup 30x10.
    QTest::newRow("below centred") << int(Qt::AlignBottom | Qt::AlignHCenter) << int(Qt::AlignTop | Qt::AlignHCenter)
                                   << QPoint(109, 220);
    // Below, the popup starts on the row after the anchor's last one: 219 + 1 = 220. Left edges
    // share x = 100, where centring would give 124 - 15 = 109.
    QTest::newRow("below left edges") << int(Qt::AlignBottom | Qt::AlignLeft) << int(Qt::AlignTop | Qt::AlignLeft)
                                      << QPoint(100, 220);
    // Above, one row stays free: 200 - 1 - 10 = 189, so the popup covers rows 189 to 198 and the
    // anchor begins at 200.
    QTest::newRow("above centred") << int(Qt::AlignTop | Qt::AlignHCenter) << int(Qt::AlignBottom | Qt::AlignHCenter)
                                   << QPoint(109, 189);
    QTest::newRow("above left edges") << int(Qt::AlignTop | Qt::AlignLeft) << int(Qt::AlignBottom | Qt::AlignLeft)
                                      << QPoint(100, 189);
    // To the right it starts at 149 + 1 = 150; with the bottoms aligned, y is 219 - 10 = 209.
    QTest::newRow("right, bottoms aligned") << int(Qt::AlignBottom | Qt::AlignRight)
                                            << int(Qt::AlignBottom | Qt::AlignLeft) << QPoint(150, 209);
    // The free column on the left works like the row above: 100 - 1 - 30 = 69. Vertically the
    // centre gives 209 - 5 = 204.
    QTest::newRow("left of anchor") << int(Qt::AlignLeft | Qt::AlignVCenter) << int(Qt::AlignRight | Qt::AlignVCenter)
                                    << QPoint(69, 204);
    QTest::newRow("centre") << int(Qt::AlignCenter) << int(Qt::AlignCenter) << QPoint(109, 204);
}

void TestPopup::anchorPoint()
{
    QFETCH(int, anchorAlign);
    QFETCH(int, popupAlign);
    QFETCH(QPoint, expected);
    // A static calculation without widget or screen, so these numbers hold on any display;
    // flipping and clamping are left to the cases below.
    QCOMPARE(CoPopup::anchorPoint(QRect(100, 200, 50, 20), anchorAlign, popupAlign, QSize(30, 10)), expected);
}

void TestPopup::centredOnAnchorByDefault()
{
    const QRect area = availableArea();
    // Odd sizes give both rectangles an exact middle pixel, so the centres can be compared without
    // rounding: an 81 wide anchor has its centre at offset 40, and the 41 wide popup starts at
    // offset 20.
    Host host(QRect(area.left() + 200, area.top() + 200, 81, 41));
    CoPopup* popup = makePopup(&host.window, QSize(41, 21));
    popup->setAnchor(host.anchor);
    popup->show();
    QCOMPARE(popup->size(), QSize(41, 21));
    QCOMPARE(popup->geometry().center(), QRect(host.anchor->mapToGlobal(QPoint(0, 0)), host.anchor->size()).center());
    popup->close();
}

void TestPopup::flipsAboveAtScreenBottom()
{
    const QRect area = availableArea();
    // Top at bottom - 39 with a height of 40 puts the anchor's last row on the area's last row,
    // leaving nothing below.
    Host host(QRect(area.left() + 100, area.bottom() - 39, 60, 40));
    CoPopup* popup = makePopup(&host.window, QSize(40, 100));
    popup->setAnchor(host.anchor, Qt::AlignBottom | Qt::AlignHCenter, Qt::AlignTop | Qt::AlignHCenter, 0);
    popup->show();
    const QRect anchor(host.anchor->mapToGlobal(QPoint(0, 0)), host.anchor->size());
    // Above the anchor, its bottom one row clear of the anchor's top.
    QCOMPARE(popup->y(), anchor.top() - 1 - 100);
    // Half the popup's width of 40, subtracted from the anchor's centre.
    QCOMPARE(popup->x(), anchor.center().x() - 20);
    popup->close();
}

void TestPopup::staysBelowWhenNoRoomAbove()
{
    const QRect area = availableArea();
    // Anchor near the top; popup taller than the room above it but not than the area.
    Host host(QRect(area.left() + 100, area.top() + 50, 60, 40));
    // Fits the area but neither side of the anchor. In an area 600 high the popup is 540 tall,
    // with 510 rows below the anchor and 50 above it.
    const int h = area.height() - 60;
    CoPopup* popup = makePopup(&host.window, QSize(40, h));
    popup->setAnchor(host.anchor, Qt::AlignBottom | Qt::AlignHCenter, Qt::AlignTop | Qt::AlignHCenter, 0);
    popup->show();
    // Below would reach past the bottom; above would leave the top: clamped up from below.
    QCOMPARE(popup->y(), area.bottom() - h);
    QVERIFY(popup->geometry().bottom() <= area.bottom());
    // The position above the anchor would be near top + 50 - h, so this rules out a flip. For the
    // 600 high area, y is 599 - 540 = 59.
    QVERIFY(popup->y() > area.top() + 50 - h);
    popup->close();
}

void TestPopup::shiftedLeftAtScreenRight_data()
{
    QTest::addColumn<bool>("widerThanArea");
    QTest::newRow("wider than the room") << false;
    QTest::newRow("wider than the area") << true;
}

void TestPopup::shiftedLeftAtScreenRight()
{
    QFETCH(bool, widerThanArea);
    const QRect area = availableArea();
    Host host(QRect(area.right() - 80, area.top() + 100, 60, 30));
    // Aligned to the anchor's left edge, 80 pixels from the right, both widths overrun the area.
    // The 300 wide popup is pushed left until it fits. For the wider one that push would pass the
    // left border, and there the left border wins, so its start stays visible.
    const int w = widerThanArea ? area.width() + 50 : 300;
    CoPopup* popup = makePopup(&host.window, QSize(w, 50));
    popup->setAnchor(host.anchor, Qt::AlignBottom | Qt::AlignLeft, Qt::AlignTop | Qt::AlignLeft, 0);
    popup->show();
    if (widerThanArea)
        QCOMPARE(popup->x(), area.left());
    else
        QCOMPARE(popup->x(), area.right() - w);
    // Only x is corrected; y remains directly under the 30 high anchor.
    QCOMPARE(popup->y(), area.top() + 100 + 30);
    popup->close();
}

void TestPopup::marginGrowsAnchor()
{
    const QRect area = availableArea();
    Host host(QRect(area.left() + 300, area.top() + 300, 50, 20));
    CoPopup* popup = makePopup(&host.window, QSize(30, 10));
    popup->setAnchor(host.anchor, Qt::AlignTop | Qt::AlignHCenter, Qt::AlignBottom | Qt::AlignHCenter, 4);
    popup->show();
    // The margin of 4 enlarges the anchor before placing, and the usual free row comes on top: top
    // + 300 - 4 - 1 - 10 = top + 285.
    QCOMPARE(popup->y(), area.top() + 300 - 4 - 1 - 10);
    popup->close();
}

void TestPopup::childPopupStaysInItsWindow_data()
{
    QTest::addColumn<QPoint>("anchorAt");
    QTest::addColumn<QPoint>("expected"); // the popup's top-left in the window
    // A 300 x 50 popup centred below a 60 x 30 button, in a 600 x 400 window at (150, 120).
    QTest::newRow("room on both sides") << QPoint(270, 40) << QPoint(149, 70);
    // Centred, it would start at 559 - 150 = 409 and leave the 600 wide window; it is held at 599
    // - 300 = 299.
    QTest::newRow("button at the right edge") << QPoint(530, 40) << QPoint(299, 70);
    // The anchor's centre is 39, so centring would give 39 - 150 = -111, which is raised to 0.
    QTest::newRow("button at the left edge") << QPoint(10, 40) << QPoint(0, 70);
    // Below would need rows 390 to 439, past the window's last row 399, so it opens above: 360 - 1
    // - 50 = 309.
    QTest::newRow("button at the bottom opens above") << QPoint(270, 360) << QPoint(149, 309);
}

// A popup that is a child of its window, not a window of its own, is placed in the window's
// coordinates and kept inside it: the window is all of it that is drawn.
void TestPopup::childPopupStaysInItsWindow()
{
    QFETCH(QPoint, anchorAt);
    QFETCH(QPoint, expected);
    const QRect area = availableArea();
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    // The window stands away from the area's corner, so mixing up global and window coordinates
    // would shift the result by at least that offset.
    window.setGeometry(area.left() + 150, area.top() + 120, 600, 400);
    auto* anchor = new QPushButton(QStringLiteral("anchor"), &window);
    anchor->setGeometry(QRect(anchorAt, QSize(60, 30)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Without the Qt::Popup flag the popup stays an ordinary child widget, which is the condition
    // for placement inside the window.
    auto* popup = new CoPopup(&window);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setCloseButtonVisible(false);
    popup->setContentWidget(fixedContent(QSize(300, 50)));
    popup->setAnchor(anchor, Qt::AlignBottom | Qt::AlignHCenter, Qt::AlignTop | Qt::AlignHCenter, 0);
    popup->show();
    QVERIFY(!popup->isWindow());
    QCOMPARE(popup->size(), QSize(300, 50));
    QCOMPARE(popup->pos(), expected);
    QVERIFY(window.rect().contains(popup->geometry()));
    popup->close();
}

void TestPopup::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("resultInClosed");
    QTest::addColumn<QString>("finalSignal");

    QTest::newRow("escape") << QStringLiteral("escape") << 0 << QStringLiteral("rejected");
    QTest::newRow("close button") << QStringLiteral("button") << 0 << QStringLiteral("rejected");
    QTest::newRow("reject") << QStringLiteral("reject") << 0 << QStringLiteral("rejected");
    QTest::newRow("accept") << QStringLiteral("accept") << 1 << QStringLiteral("accepted");
    // A click outside counts as accepting, like a plain close; only escape, the close button and
    // reject() give 0.
    QTest::newRow("click outside") << QStringLiteral("outside") << 1 << QStringLiteral("accepted");
    QTest::newRow("plain close") << QStringLiteral("close") << 1 << QStringLiteral("accepted");
}

void TestPopup::closing()
{
    QFETCH(QString, how);
    QFETCH(int, resultInClosed);
    QFETCH(QString, finalSignal);

    const QRect area = availableArea();
    Host host(QRect(area.left() + 100, area.top() + 100, 60, 30));
    // Built without delete on close, since its state is read after it has closed; the test deletes
    // it at the end.
    auto* popup = new CoPopup(&host.window, Qt::Popup);
    popup->setContentWidget(fixedContent(QSize(80, 40)));
    popup->setAnchor(host.anchor, Qt::AlignBottom | Qt::AlignHCenter, Qt::AlignTop | Qt::AlignHCenter, 0);

    QStringList order;
    // A value outside the -1, 0 and 1 compared here, so a closed signal that never arrives is
    // noticed.
    int seenResult = -2;
    // The result has to be read inside this handler, because it is back at -1 by the time the
    // closing call returns.
    connect(popup, &CoPopup::closed, popup, [&] {
        order << QStringLiteral("closed");
        seenResult = popup->result();
    });
    connect(popup, &CoPopup::accepted, popup, [&] { order << QStringLiteral("accepted"); });
    connect(popup, &CoPopup::rejected, popup, [&] { order << QStringLiteral("rejected"); });
    QSignalSpy visibility(popup, &CoPopup::visibilityChanged);

    QCOMPARE(popup->result(), -1);
    popup->show();
    // Showing already sets the result to 1, so a popup that nobody rejects ends up as accepted.
    QCOMPARE(popup->result(), 1);
    QCOMPARE(visibility.count(), 1);
    QCOMPARE(visibility.at(0).at(0).toBool(), true);

    // The outside click is sent to the popup with a position left of and above its corner. Any
    // name without a branch ends in the plain close.
    if (how == QLatin1String("escape"))
        QTest::keyClick(popup, Qt::Key_Escape);
    else if (how == QLatin1String("button"))
        popup->closeButton()->click();
    else if (how == QLatin1String("reject"))
        popup->reject();
    else if (how == QLatin1String("accept"))
        popup->accept();
    else if (how == QLatin1String("outside"))
        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    else
        popup->close();

    QVERIFY(popup->isHidden());
    // Comparing the whole list checks the order, closed first, and also that nothing is emitted
    // twice or that both final signals come.
    QCOMPARE(order, (QStringList{QStringLiteral("closed"), finalSignal}));
    QCOMPARE(seenResult, resultInClosed);
    QCOMPARE(popup->result(), -1);
    QCOMPARE(visibility.count(), 2);
    QCOMPARE(visibility.at(1).at(0).toBool(), false);
    delete popup;
}

void TestPopup::hideWithoutCloseEmitsNoClosed()
{
    const QRect area = availableArea();
    Host host(QRect(area.left() + 100, area.top() + 100, 60, 30));
    CoPopup popup(&host.window, Qt::Popup);
    popup.setContentWidget(fixedContent(QSize(50, 50)));
    QSignalSpy closed(&popup, &CoPopup::closed);
    QSignalSpy visibility(&popup, &CoPopup::visibilityChanged);
    popup.show();
    // A bare hide reports the change in visibility, the second after show, but does not count as
    // closing.
    popup.hide();
    QCOMPARE(closed.count(), 0);
    QCOMPARE(visibility.count(), 2);
    // Still counted as accepted: only a close resets the result.
    QCOMPARE(popup.result(), 1);
}

void TestPopup::growingContentReplaces()
{
    const QRect area = availableArea();
    // The anchor's last row is the area's last, so the popup opens above from the start.
    Host host(QRect(area.left() + 200, area.bottom() - 29, 60, 30));
    CoPopup* popup = new CoPopup(&host.window, Qt::Popup);
    QWidget* content = fixedContent(QSize(40, 40));
    popup->setContentWidget(content);
    popup->setCloseButtonVisible(false);
    popup->setAnchor(host.anchor, Qt::AlignBottom | Qt::AlignHCenter, Qt::AlignTop | Qt::AlignHCenter, 0);
    popup->show();
    const QRect anchor(host.anchor->mapToGlobal(QPoint(0, 0)), host.anchor->size());
    QCOMPARE(popup->y(), anchor.top() - 1 - 40);
    QCOMPARE(popup->x(), anchor.center().x() - 20);

    content->setFixedSize(100, 120);
    // The new size arrives through the event loop, so the check retries instead of comparing at
    // once.
    QTRY_COMPARE(popup->size(), QSize(100, 120));
    // Still above the anchor, centred, without another show.
    QCOMPARE(popup->y(), anchor.top() - 1 - 120);
    // Growing must move the popup too: from 40x40 to 100x120 its top rises by 80 rows and its left
    // edge goes from 20 to 50 pixels left of the anchor's centre.
    QCOMPARE(popup->x(), anchor.center().x() - 50);
    popup->close();
    // This popup has no delete on close, so it is freed by hand.
    delete popup;
}

void TestPopup::contentWidgetReplaced()
{
    CoPopup popup(nullptr, Qt::Popup);
    popup.setCloseButtonVisible(false);
    // The guarded pointer turns null if the widget is deleted, which is how the test sees that the
    // replaced content survives.
    QPointer<QWidget> first = fixedContent(QSize(30, 30));
    popup.setContentWidget(first);
    // The size follows the content although the popup has not been shown.
    QCOMPARE(popup.size(), QSize(30, 30));
    QCOMPARE(first->parentWidget(), popup.contentArea());

    QWidget* second = fixedContent(QSize(70, 20));
    popup.setContentWidget(second);
    QVERIFY(first); // not deleted
    QLayout* layout = popup.contentArea()->layout();
    // The old content must leave the layout entirely, otherwise both sizes would count and the
    // popup would not shrink to 20 high.
    QCOMPARE(layout->count(), 1);
    QCOMPARE(layout->itemAt(0)->widget(), second);
    QCOMPARE(layout->indexOf(first), -1);
    QCOMPARE(popup.size(), QSize(70, 20));
    // Replaced content stays alive, so the caller who swapped it out frees it.
    delete first;
}

void TestPopup::deletedAnchorFallsBackToParent()
{
    const QRect area = availableArea();
    Host host(QRect(area.left() + 100, area.top() + 100, 60, 30));
    auto* anchor = new QPushButton(&host.window);
    CoPopup* popup = makePopup(&host.window, QSize(40, 40));
    popup->setAnchor(anchor, Qt::AlignBottom | Qt::AlignHCenter, Qt::AlignTop | Qt::AlignHCenter, 0);
    // Deleted after setAnchor, so the popup has to notice by itself; anchor() must then return
    // null and not a dangling pointer.
    delete anchor;
    QVERIFY(!popup->anchor());
    // Placed beyond the right border on purpose: only x needs correcting, to right - 40 for the 40
    // wide popup, while y stays as set.
    popup->move(area.right() + 100, area.top() + 10);
    popup->show();
    // No anchor: the current position, kept on the screen.
    QCOMPARE(popup->pos(), QPoint(area.right() - 40, area.top() + 10));
    popup->close();
}

QTEST_MAIN(TestPopup)
#include "tst_popup.moc"
