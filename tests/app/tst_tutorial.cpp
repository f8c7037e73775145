/*
 * Exercises the tutorial browser from its JSON document up to painted pixels. Tests write pictures
 * and a tutorial.json into one temporary folder, point the shared TutorialResource at it, then
 * build a card column, an icon grid or the whole browser from that document and compare geometry,
 * hover state, animation and opened help pages. Clicks and timer steps are often fed straight into
 * the card's methods, so most results can be read back at once; a few tests run the event loop to
 * wait for real timers, window exposure or picture loading. The folder must be set before the
 * widgets are built, because the resource is one instance that keeps its folder from test to test.
 * The last two tests check the shipped tutorials from the source tree and skip when it is not
 * there.
 */
#include "TestSupport.h"
#include "ThemeSheets.h"

#include "app/intro/TutorialContentFrame.h"
#include "app/intro/TutorialContentItem.h"
#include "app/intro/TutorialFrame.h"
#include "app/intro/TutorialImageButton.h"
#include "app/intro/TutorialListWidget.h"
#include "app/intro/TutorialResource.h"

#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoImageLoader.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoScrollArea.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QJsonDocument>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Receives the help pages the cards open.
class HelpCatcher : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they arrived. init() empties the list, so the counts in a test or
    // data row start from zero.
    QList<QUrl> urls;
public slots:
    // Has to stay a slot under this name: initTestCase() registers it with QDesktopServices by the
    // string "open".
    void open(const QUrl& url) { urls.append(url); }
};

// A pointer move straight to the widget, with the buttons given.
static void moveTo(QWidget* w, const QPoint& p, Qt::MouseButtons buttons = Qt::NoButton)
{
    // A move changes no button, so the fourth argument is NoButton, while `buttons` tells which
    // ones are held during it. sendEvent() delivers at once, so the caller can check the widget's
    // state on the next line.
    QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Qt Test runs the private slots in the order they are declared and feeds a slot from the one of
// the same name with "_data", one run per row. The helpers above the slots section are plain
// methods, so they are not run as tests.
class TestTutorial : public QObject {
    Q_OBJECT
private:
    // Shared by the whole run: a file written by one test is still there for the next. That is why
    // "red", written once in initTestCase(), serves all the later tests, and why a test must write
    // a picture itself if it depends on its size.
    QTemporaryDir m_dir;
    HelpCatcher m_help;

    // Creates the folders in `name` as needed and replaces an existing file. The data is flushed
    // when `f` goes out of scope, so the file is complete on return. A failing QVERIFY leaves only
    // this helper; the calling test goes on, already marked as failed.
    void writeFile(const QString& name, const QByteArray& data)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // Takes the name as the document gives it, without the extension, and it may hold folders:
    // "many/3" becomes many/3.png below the temporary folder.
    void writeImage(const QString& name, const QSize& size, const QColor& color)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = m_dir.filePath(name + ".png");
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(image.save(path));
    }
    // Writes the document first and sets the folder second, so the file is in place whenever the
    // resource reads it. Call it before creating a frame or grid, which take their content from
    // the resource.
    void useDocument(const QVariantMap& doc)
    {
        writeFile("tutorial.json", QJsonDocument::fromVariant(doc).toJson());
        TutorialResource::instance()->setFolder(m_dir.path());
    }
    // Builds the "list" of a display group: entries(2, "t") gives [["t0","icon"],["t1","icon"]].
    // The outer QVariant is needed, since appending a bare QVariantList would pick the overload
    // that joins lists and leave four loose strings.
    static QVariantList entries(int n, const QString& prefix)
    {
        QVariantList list;
        for (int i = 0; i < n; ++i)
            list.append(QVariant(QVariantList{prefix + QString::number(i), "icon"}));
        return list;
    }
    // Builds the "list" section with one tutorial per id. Two frames are the least that lets a
    // card animate, and the help id equals the id, so an opened address shows which card was
    // clicked.
    static QVariantMap tutorials(const QStringList& ids)
    {
        QVariantMap list;
        for (const QString& id : ids)
            list.insert(id, QVariantMap{{"name", id}, {"helpid", id},
                                        {"frames", QVariantList{QVariantMap{{"images", "red"}}, QVariantMap{{"images", "red"}}}}});
        return list;
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase() makes Qt Test skip the tests that follow, so nothing runs
        // without a usable folder.
        QVERIFY(m_dir.isValid());
        writeImage("red", QSize(10, 10), Qt::red);
        // The help address set on the next line has this same scheme, so a page a card opens
        // reaches m_help instead of starting a browser. The two must change together.
        QDesktopServices::setUrlHandler("dmxhelp", &m_help, "open");
        CoConfigStore::setValue("System/HelpUrl", "dmxhelp://help");
    }
    // Takes the handler away while m_help still exists.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler("dmxhelp"); }
    // Runs before every test function and also before each data row.
    void init() { m_help.urls.clear(); }

    // A document counts as good only if it parses and its top level is an object: "[1,2]" is valid
    // JSON, yet is refused like the broken rows.
    void readDocument_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("good");
        QTest::newRow("object") << QByteArray(R"({"display":[{"name":"a"}],"list":{}})") << true;
        QTest::newRow("truncated") << QByteArray(R"({"display":[)") << false;
        QTest::newRow("array") << QByteArray("[1,2]") << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n", 8) << false;
    }
    void readDocument()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, good);
        writeFile("doc.json", data);
        // Starts with text in it, so the good row also proves that a successful read clears an
        // earlier error.
        QString error = "stale";
        const QVariantMap doc = TutorialResource::readDocument(m_dir.filePath("doc.json"), &error);
        QCOMPARE(!doc.isEmpty(), good);
        QCOMPARE(error.isEmpty(), good);
    }
    // A failed read must not be remembered: once the file appears, document() finds it without a
    // new setFolder(). The folder stays set after the test, when `other` has been deleted, so a
    // later test that uses the resource has to set its own.
    void missingDocumentIsEmptyAndReadAgain()
    {
        QTemporaryDir other;
        TutorialResource* resource = TutorialResource::instance();
        resource->setFolder(other.path());
        QVERIFY(resource->document().isEmpty());
        QVERIFY(!resource->documentError().isEmpty());
        QFile f(other.filePath("tutorial.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"list":{"a":{}}})");
        // Closing flushes the text; without it the resource could read a file that is still empty.
        f.close();
        QVERIFY(resource->document().contains("list"));
    }

    void translateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Keys without a translation show as the key itself.
        QTest::newRow("marked") << "$intro/none$" << "intro/none";
        // Dollar signs work in pairs around a key. Two pairs in one text are replaced separately,
        // and the words between them stay.
        QTest::newRow("two marks") << "a $x/y$ b $z/w$" << "a x/y b z/w";
        // A dollar without a partner is ordinary text and keeps its sign.
        QTest::newRow("single dollar") << "cost $5" << "cost $5";
        QTest::newRow("plain") << "plain" << "plain";
    }
    void translateText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TutorialResource::translateText(text), expected);
    }

    // A "#name" reference stands either for the whole "images" value or for one image in a list,
    // and is replaced by the images that `defines` holds under that name.
    void expandFrames()
    {
        const QVariantMap a{{"name", "a"}}, b{{"name", "b"}}, c{{"name", "c"}}, d{{"name", "d"}};
        const QVariantMap defines{{"pair", QVariantList{a, b}}, {"one", QVariantList{c}}};
        const QVariantList frames{QVariantMap{{"images", "#pair"}},
                                  QVariantMap{{"images", QVariantList{d, QVariantMap{{"name", "#one"}}, QVariantMap{{"name", ""}},
                                                                      QVariantMap{{"name", "#missing"}}, a}}},
                                  QVariantMap{{"images", "#missing"}}, QVariantMap{}};
        // Traced: "#pair" becomes [a, b]. In the second frame d stays, "#one" becomes c, the empty
        // name and the unknown "#missing" drop out, and a stays, giving [d, c, a]. An unknown
        // reference as the whole value is kept as text, and a frame without "images" gains none.
        const QList<QVariantMap> out = TutorialContentItem::expandFrames(frames, defines);
        // One frame comes out for each that goes in, so frame numbers still match the document.
        QCOMPARE(out.size(), 4);
        QCOMPARE(out.at(0).value("images").toList(), (QVariantList{a, b}));
        QCOMPARE(out.at(1).value("images").toList(), (QVariantList{d, c, a}));
        QCOMPARE(out.at(2).value("images").toString(), QString("#missing"));
        QVERIFY(!out.at(3).contains("images"));
    }

    // A content size is shown at three quarters: 800 x 300 becomes 600 x 225. A text that is empty
    // or has just one number falls back to 586 x 228, the size the layout tests below count with.
    void displaySize_data()
    {
        QTest::addColumn<QString>("contentSize");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("800x300") << "800,300" << QSize(600, 225);
        QTest::newRow("absent") << "" << QSize(586, 228);
        QTest::newRow("one part") << "800" << QSize(586, 228);
    }
    void displaySize()
    {
        QFETCH(QString, contentSize);
        QFETCH(QSize, shown);
        QCOMPARE(TutorialContentItem::displaySize(contentSize), shown);
    }

    // Three 10 px pictures with a spacing of 4 advance by 14 from y = 52, so they fill rows 52-61,
    // 66-75 and 80-89. The column x = 8 lies inside the pictures, which start at x = 4.
    void tilesStackVertically()
    {
        TutorialResource::instance()->setFolder(m_dir.path());
        const QVariantMap tile{{"name", "red"}, {"tile", "vertical"}, {"tile-spacing", 4}};
        const QVariantMap frame{{"images", QVariantList{tile, tile, tile}}};
        QImage canvas(100, 120, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        TutorialContentItem::drawFrameImages(&p, frame, QSize(100, 100), QPoint(0, 0), TutorialContentItem::AnimatedPart);
        p.end();
        // First and last row of each tile, so an error of one pixel in position or spacing shows
        // up.
        for (int y : {52, 61, 66, 75, 80, 89})
            QCOMPARE(QColor(canvas.pixel(8, y)), QColor(Qt::red));
        // The rows just outside those edges: above the first tile, on both sides of the two gaps,
        // and below the last tile.
        for (int y : {51, 62, 65, 76, 79, 90})
            QCOMPARE(QColor(canvas.pixel(8, y)), QColor(Qt::white));
        // The static part holds only images marked "none".
        QImage none(100, 120, QImage::Format_ARGB32);
        none.fill(Qt::white);
        QPainter q(&none);
        // The same frame drawn as the static part leaves row 55 white, although the first tile
        // covers it in the animated part.
        TutorialContentItem::drawFrameImages(&q, frame, QSize(100, 100), QPoint(0, 0), TutorialContentItem::StaticPart);
        q.end();
        QCOMPARE(QColor(none.pixel(8, 55)), QColor(Qt::white));
    }

    void alignedImage()
    {
        TutorialResource::instance()->setFolder(m_dir.path());
        // "align-width" is given as text and "align-height" as a number on purpose: both forms
        // must be understood.
        const QVariantMap frame{{"images", QVariantList{QVariantMap{{"name", "red"}, {"halign", "right"}, {"valign", "bottom"},
                                                                    {"align-width", "50"}, {"align-height", 40}}}}};
        QImage canvas(100, 120, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        TutorialContentItem::drawFrameImages(&p, frame, QSize(100, 100), QPoint(0, 0), TutorialContentItem::AnimatedPart);
        p.end();
        // Box 50 x 40 from (4, 52): the image's bottom right corner at (53, 91).
        QCOMPARE(QColor(canvas.pixel(53, 91)), QColor(Qt::red));
        // The 10 px picture in that corner spans x 44-53 and y 82-91, so this is its top left
        // pixel. The next two checks look one pixel to the left of it and one pixel beyond the
        // right side of the box.
        QCOMPARE(QColor(canvas.pixel(44, 82)), QColor(Qt::red));
        QCOMPARE(QColor(canvas.pixel(43, 82)), QColor(Qt::white));
        QCOMPARE(QColor(canvas.pixel(54, 91)), QColor(Qt::white));
    }

    // Tells a cached picture from a freshly read one by changing the file on disk: a size of 2 x 2
    // means it came from the cache, 3 x 3 that it was read again. The 31 different names must stay
    // more than RecentCapacity, or image 0 would not be pushed out.
    void recentCacheDropsLeastRecent()
    {
        for (int i = 0; i < 31; ++i)
            writeImage(QString("many/%1").arg(i), QSize(2, 2), Qt::blue);
        TutorialResource* resource = TutorialResource::instance();
        resource->setFolder(m_dir.path());
        for (int i = 0; i < 31; ++i)
            QVERIFY(!resource->loadImage(QString("many/%1").arg(i), false).isNull());
        QCOMPARE(resource->recentCacheSize(), TutorialResource::RecentCapacity);
        // Image 0 was dropped: changing its file shows on the next load.
        writeImage("many/0", QSize(3, 3), Qt::blue);
        QCOMPARE(resource->loadImage("many/0", false).size(), QSize(3, 3));
        writeImage("many/30", QSize(3, 3), Qt::blue);
        // The picture loaded last in the loop is still held, so the new 3 x 3 file goes unnoticed.
        QCOMPARE(resource->loadImage("many/30", false).size(), QSize(2, 2));
        // Unreadable names give a null image.
        QVERIFY(resource->loadImage("absent", true).isNull());
    }

    // Drives the card by calling its timeout handlers directly. The test never returns to the
    // event loop, so the real timers cannot add steps of their own and the counts are exact.
    void transitionTiming()
    {
        QVariantMap doc{{"display", QVariantList{QVariantMap{{"name", "g"}, {"list", QVariantList{QVariant(QVariantList{"t", "icon"})}}}}},
                        {"list", QVariantMap{{"t", QVariantMap{{"frames", QVariantList{
                                                                  QVariantMap{{"images", "red"}, {"timerTransition", 2}, {"frameTransition", 2}},
                                                                  QVariantMap{{"images", "red"}, {"gotoframe", -1}}}}}}}}};
        useDocument(doc);
        CoScrollArea area(Qt::Vertical);
        auto* frame = new TutorialContentFrame(&area);
        area.setWidget(frame);
        TutorialContentItem* item = frame->items().value(0);
        // items().value(0) is null when no card was built; this stops the test before the pointer
        // is used.
        QVERIFY(item);
        item->startHover();
        QVERIFY(item->isAnimating());
        // The two settings of 2 on frame 0 give 14 steps at an interval of 71. The fourteenth step
        // finishes the change: frame 1 becomes current and the step animation stops.
        QCOMPARE(item->steps(), 14);
        QCOMPARE(item->aniInterval(), 71);
        for (int k = 0; k < 14; ++k)
            item->onAniTimeout();
        QCOMPARE(item->current(), 1);
        QVERIFY(!item->isAnimating());
        // Frame 1 is the last: one immediate step, then "gotoframe" -1 rests on it.
        item->onTimeout();
        QVERIFY(!item->isAnimating());
        QCOMPARE(item->steps(), 1);
        item->onAniTimeout();
        QCOMPARE(item->current(), 1);
        // Leaving the card always brings frame 0 back, here from the resting last frame.
        item->stopHover();
        QCOMPARE(item->current(), 0);
    }

    // With one frame there is nothing to change to: the card does count as hovered, but no
    // transition is set up and the interval stays -1.
    void singleFrameNeverAnimates()
    {
        QVariantMap doc{{"display", QVariantList{QVariantMap{{"name", "g"}, {"list", QVariantList{QVariant(QVariantList{"t", "icon"})}}}}},
                        {"list", QVariantMap{{"t", QVariantMap{{"frames", QVariantList{QVariantMap{{"images", "red"}}}}}}}}};
        useDocument(doc);
        CoScrollArea area(Qt::Vertical);
        auto* frame = new TutorialContentFrame(&area);
        TutorialContentItem* item = frame->items().value(0);
        item->startHover();
        QVERIFY(item->isHovered());
        QCOMPARE(item->aniInterval(), -1);
    }

    void cardLayoutAndColumnHeight()
    {
        // Must exist before the frame is built, since the button takes its size, 40 x 20, from
        // this picture.
        writeImage("basic/tutorial_screencast_nor", QSize(40, 20), Qt::green);
        QVariantMap list = tutorials({"n"});
        list.insert("l", QVariantMap{{"type", "label"}, {"contentSize", "800,100"}, {"locationname", "cap"},
                                     {"frames", QVariantList{QVariantMap{}}}});
        list.insert("empty", QVariantMap{});
        // Six entries, two cards. "n" and "l" are built; dropped are the entry whose tutorial is
        // empty, the one without a picture name, the one marked "mac", and the whole second group,
        // which is marked "mac" too. The test therefore expects to run on another platform.
        QVariantMap doc{{"display", QVariantList{
                                        QVariantMap{{"name", "g"}, {"list", QVariantList{QVariant(QVariantList{"n", "icon"}), QVariant(QVariantList{"l", "icon"}),
                                                                                         QVariant(QVariantList{"empty", "icon"}), QVariant(QVariantList{"n"}),
                                                                                         QVariant(QVariantList{"n", "icon", 10, "x", "mac"})}}},
                                        QVariantMap{{"name", "mac"}, {"platform", "mac"}, {"list", QVariantList{QVariant(QVariantList{"n", "icon"})}}}}},
                        {"list", list}};
        useDocument(doc);
        CoScrollArea area(Qt::Vertical);
        auto* frame = new TutorialContentFrame(&area);
        QCOMPARE(frame->width(), 606);
        QCOMPARE(frame->items().size(), 2);
        TutorialContentItem* normal = frame->items().at(0);
        TutorialContentItem* label = frame->items().at(1);
        // A normal card is 8 wider than its picture area (586 + 8) and adds 108 to its height,
        // which makes 336.
        QCOMPARE(normal->rect(), QRect(0, 0, 594, 228 + 108));
        // The label card starts where the first one ends. Its content of 800 x 100 is shown as 600
        // x 75, so it is 608 wide and 137 high.
        QCOMPARE(label->rect(), QRect(0, 336, 608, 75 + 62));
        // The column is the sum of its cards plus 16: 336 + 137 + 16 = 489.
        QCOMPARE(frame->height(), 336 + 137 + 16);
        TutorialImageButton* cast = normal->button("tutorial_screencast");
        QVERIFY(cast);
        // The button ends at the right edge of the picture area, which starts at x = 4: 4 + 586 -
        // 40 = 550.
        QCOMPARE(cast->rect(), QRect(586 - 40 + 4, 228 + 60, 40, 20));
        QVERIFY(!normal->button("tutorial_location")); // no location texts
        // Button positions count from the card's own corner, not from the column: this card starts
        // at y = 336, yet its button is at y = 60.
        QCOMPARE(label->button("tutorial_screencast")->pos(), QPoint(12, 60));
    }

    // A press and release count as a click up to 15 px apart and no longer at 16. Scrolling the
    // column by 16 in between cancels the click as well, though the pointer has not moved.
    void clickInFrameAreaOpensHelp_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no movement") << QPoint(100, 100) << 0 << true;
        QTest::newRow("15 px") << QPoint(115, 100) << 0 << true;
        QTest::newRow("16 px") << QPoint(116, 100) << 0 << false;
        QTest::newRow("scrolled 16") << QPoint(100, 100) << 16 << false;
    }
    void clickInFrameAreaOpensHelp()
    {
        QFETCH(QPoint, release);
        QFETCH(int, scroll);
        QFETCH(bool, opens);
        useDocument({{"display", QVariantList{QVariantMap{{"name", "g"}, {"list", entries(3, "t")}}}}, {"list", tutorials({"t0", "t1", "t2"})}});
        CoScrollArea area(Qt::Vertical);
        area.resize(620, 300);
        auto* frame = new TutorialContentFrame(&area);
        area.setWidget(frame);
        area.show();
        TutorialContentItem* item = frame->items().at(0);
        item->mousePress(QPoint(100, 100), Qt::LeftButton);
        // Scrolls between press and release, while the release point is still given in the card's
        // own coordinates.
        area.verticalScrollBar()->setValue(scroll);
        item->mouseRelease(release, Qt::LeftButton);
        QCOMPARE(m_help.urls.size(), opens ? 1 : 0);
        // The address is the configured help address, then "/help.php?id=" and the help id of the
        // tutorial.
        if (opens)
            QCOMPARE(m_help.urls.first().toString(), QString("dmxhelp://help/help.php?id=t0"));
    }

    void screencastButtonOpensHelp()
    {
        writeImage("basic/tutorial_screencast_nor", QSize(40, 20), Qt::green);
        useDocument({{"display", QVariantList{QVariantMap{{"name", "g"}, {"list", entries(1, "t")}}}}, {"list", tutorials({"t0"})}});
        CoScrollArea area(Qt::Vertical);
        auto* frame = new TutorialContentFrame(&area);
        TutorialContentItem* item = frame->items().at(0);
        const QPoint inside = item->button("tutorial_screencast")->rect().center();
        item->mousePress(inside, Qt::LeftButton);
        // 40 px below the centre is outside a button 20 px high, so the press is dropped. Only
        // press and release on the button together open the page.
        item->mouseRelease(inside + QPoint(0, 40), Qt::LeftButton);
        QCOMPARE(m_help.urls.size(), 0);
        item->mousePress(inside, Qt::LeftButton);
        item->mouseRelease(inside, Qt::LeftButton);
        QCOMPARE(m_help.urls.size(), 1);
    }

    // On a label card the button lies inside the frame area, and both open help when clicked. One
    // click on the overlap must still open a single page.
    void labelCardButtonOpensHelpOnce()
    {
        writeImage("basic/tutorial_screencast_nor", QSize(40, 20), Qt::green);
        useDocument({{"display", QVariantList{QVariantMap{{"name", "g"}, {"list", entries(1, "t")}}}},
                     {"list", QVariantMap{{"t0", QVariantMap{{"type", "label"}, {"helpid", "lab"},
                                                             {"frames", QVariantList{QVariantMap{}, QVariantMap{}}}}}}}});
        CoScrollArea area(Qt::Vertical);
        auto* frame = new TutorialContentFrame(&area);
        TutorialContentItem* item = frame->items().at(0);
        const QPoint inside = item->button("tutorial_screencast")->rect().center();
        // Makes sure the overlap is really there; without it the count below would prove nothing.
        QVERIFY(item->frameRect().contains(inside));
        item->mousePress(inside, Qt::LeftButton);
        item->mouseRelease(inside, Qt::LeftButton);
        QCOMPARE(m_help.urls.size(), 1);
        // A click in the frame area beside the button still opens it.
        item->mousePress(QPoint(300, 100), Qt::LeftButton);
        item->mouseRelease(QPoint(300, 100), Qt::LeftButton);
        QCOMPARE(m_help.urls.size(), 2);
    }

    void pointerOverFrameAreaAnimates()
    {
        useDocument({{"display", QVariantList{QVariantMap{{"name", "g"}, {"list", entries(2, "t")}}}}, {"list", tutorials({"t0", "t1"})}});
        CoScrollArea area(Qt::Vertical);
        auto* frame = new TutorialContentFrame(&area);
        area.setWidget(frame);
        area.resize(620, 400);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        TutorialContentItem* item = frame->items().at(0);
        // Over the title the column already names card 0 as the one below the pointer, but the
        // card itself is not hovered. Animation and the hand cursor begin in the frame area.
        moveTo(frame, QPoint(50, 20)); // title
        QCOMPARE(frame->hoveredIndex(), 0);
        QVERIFY(!item->isHovered());
        moveTo(frame, QPoint(100, 100)); // frame area
        QVERIFY(item->isHovered());
        QVERIFY(item->isAnimating());
        QCOMPARE(frame->cursor().shape(), Qt::PointingHandCursor);
        // Moving back to the title stays within the same card, yet it stops the animation and
        // returns to frame 0.
        moveTo(frame, QPoint(50, 20));
        QVERIFY(!item->isHovered());
        QCOMPARE(item->current(), 0);
        QCOMPARE(frame->cursor().shape(), Qt::ArrowCursor);
        // Window deactivation stops a running card.
        moveTo(frame, QPoint(100, 100));
        QVERIFY(item->isAnimating());
        // Sent directly, with no pointer move, so the frame has to clear both the card's hover and
        // its own index by itself.
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(frame, &deactivate);
        QVERIFY(!item->isHovered());
        QCOMPARE(frame->hoveredIndex(), -1);
    }

    void animationRunsOnItsTimers()
    {
        // Very short times keep the test quick. No frame has a "gotoframe", so the last one leads
        // back to the first.
        const QVariantMap quick{{"images", "red"}, {"timerTransition", 0.05}, {"timerWait", 0.02}};
        useDocument({{"display", QVariantList{QVariantMap{{"name", "g"}, {"list", entries(1, "t")}}}},
                     {"list", QVariantMap{{"t0", QVariantMap{{"frames", QVariantList{quick, quick, quick}}}}}}});
        CoScrollArea area(Qt::Vertical);
        auto* frame = new TutorialContentFrame(&area);
        TutorialContentItem* item = frame->items().at(0);
        // The last frame shows only for its short wait, too briefly to poll for: every frame
        // the card reaches is recorded as it repaints.
        QList<int> shown;
        // Repaints that show the same frame again are left out: 0, 0, 1, 1, 2, 0 is recorded as 0,
        // 1, 2, 0.
        connect(item, &TutorialContentItem::update, this, [&] {
            if (shown.isEmpty() || shown.last() != item->current())
                shown.append(item->current());
        });
        item->startHover();
        // From the first frame through the others, and past the end it starts again.
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 4, 10000);
        // Compares the first four only, since the card keeps running and may have added more by
        // the time the wait ends.
        QCOMPARE(shown.mid(0, 4), (QList<int>{0, 1, 2, 0}));
        item->leave();
        QVERIFY(!item->isAnimating());
    }

    void wheelScrollsColumnAndFollowsHover()
    {
        useDocument({{"display", QVariantList{QVariantMap{{"name", "g"}, {"list", entries(3, "t")}}}}, {"list", tutorials({"t0", "t1", "t2"})}});
        // One line per notch and a single step of 100 make the -120 below scroll by exactly 100.
        // This setting belongs to the application and stays in force for the tests that follow.
        QApplication::setWheelScrollLines(1);
        CoScrollArea area(Qt::Vertical);
        area.verticalScrollBar()->setSingleStep(100);
        area.resize(620, 300);
        auto* frame = new TutorialContentFrame(&area);
        area.setWidget(frame);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // Card 1 covers y 336 to 671, so this point lies on it at 400, and still does at 500 after
        // the column has scrolled by 100.
        const QPoint p(100, 400);
        QWheelEvent wheel(QPointF(p), QPointF(frame->mapToGlobal(p)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(frame, &wheel);
        // Left unaccepted, so the scroll area gets it (a sent event does not travel up by itself).
        QVERIFY(!wheel.isAccepted());
        QWheelEvent up(QPointF(p), QPointF(frame->mapToGlobal(p)), QPoint(), QPoint(0, -120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area.viewport(), &up);
        QCOMPARE(area.verticalScrollBar()->value(), 100);
        QCOMPARE(frame->hoveredIndex(), 1);
        QVERIFY(frame->items().at(1)->isHovered());
    }

    void selectItemScrollsAndStarts()
    {
        // Four cards are needed: the column is then 4 * 336 + 16 = 1360 high and can scroll to
        // 960. With three it would end at 1024 - 400 = 624, short of the 640 expected below.
        useDocument({{"display", QVariantList{QVariantMap{{"name", "g"}, {"list", entries(4, "t")}}}}, {"list", tutorials({"t0", "t1", "t2", "t3"})}});
        CoScrollArea area(Qt::Vertical);
        area.resize(620, 400);
        auto* frame = new TutorialContentFrame(&area);
        area.setWidget(frame);
        area.show();
        frame->selectItem(2);
        TutorialContentItem* item = frame->items().at(2);
        // Cards are 336 high: margin = min((400 - 336) / 2, 336 / 2) = 32.
        QCOMPARE(area.verticalScrollBar()->value(), 2 * 336 - 32);
        QVERIFY(item->isAnimating());
        QCOMPARE(frame->hoveredIndex(), 2);
        // Selecting another card must stop the one that was running.
        frame->selectItem(0);
        QVERIFY(!item->isHovered());
    }

    // Cells are 66 px square, four to a row, so five entries take two rows: 264 x 132. The
    // tutorial list may be empty, because the grid is built from the display group alone.
    void gridLayout()
    {
        useDocument({{"display", QVariantList{QVariantMap{{"name", "g"}, {"list", entries(5, "t")}}}}, {"list", tutorials({})}});
        TutorialListWidget grid("g");
        QCOMPARE(grid.count(), 5);
        QCOMPARE(grid.size(), QSize(264, 132));
        QCOMPARE(grid.indexAt(QPoint(70, 10)), 1);
        QCOMPARE(grid.indexAt(QPoint(10, 70)), 4);
        // Row 1, column 1 would be cell 5, but the cells end at 4. The next point is past the
        // right edge at 264.
        QCOMPARE(grid.indexAt(QPoint(70, 70)), -1);
        QCOMPARE(grid.indexAt(QPoint(270, 10)), -1);
        grid.setSpacing(4);
        // Spacing goes between cells and not around them: three gaps across and one down. Cell 1
        // then starts at 66 + 4 = 70, with its picture 3 px further in.
        QCOMPARE(grid.size(), QSize(4 * 66 + 12, 2 * 66 + 4));
        QCOMPARE(grid.entries().at(1).value("rect").toRect(), QRect(70, 0, 66, 66));
        QCOMPARE(grid.entries().at(1).value("imageRect").toRect(), QRect(73, 3, 60, 60));
        QCOMPARE(grid.indexAt(QPoint(67, 10)), 0); // a gap counts for the cell before it
    }

    // An entry holds id, picture, font size, caption and platform, and the last three may be left
    // out. Without a caption the id is shown with its space turned into a line break, and the size
    // is 10. The "mac" entry is dropped and the "win" one kept.
    void gridCaptions()
    {
        const QVariantList list{QVariant(QVariantList{"two words", "icon"}), QVariant(QVariantList{"id", "icon", 12, "a\nb"}),
                                QVariant(QVariantList{"id", "icon", 12, "x", "mac"}), QVariant(QVariantList{"id", "icon", 12, "y", "win"})};
        useDocument({{"display", QVariantList{QVariantMap{{"name", "g"}, {"list", list}}}}});
        TutorialListWidget grid("g");
        QCOMPARE(grid.count(), 3);
        QCOMPARE(grid.entries().at(0).value("name").toString(), QString("two\r\nwords"));
        QCOMPARE(grid.entries().at(0).value("fontsize").toInt(), 10);
        // The path is put together from folder and name; no such picture is written here, and the
        // entry is built all the same.
        QCOMPARE(grid.entries().at(0).value("path").toString(), m_dir.filePath("icon.png"));
        QCOMPARE(grid.entries().at(1).value("name").toString(), QString("a\r\nb"));
        QCOMPARE(grid.entries().at(1).value("fontsize").toInt(), 12);
        QCOMPARE(grid.entries().at(2).value("name").toString(), QString("y"));
    }

    // While the button is held, the grid highlights just the cell that was pressed: over cell 1
    // the index is -1, back on cell 0 it is 0 again. A release over another cell selects nothing.
    void gridPressAndRelease()
    {
        useDocument({{"display", QVariantList{QVariantMap{{"name", "g"}, {"list", entries(5, "t")}}}}});
        TutorialListWidget grid("g");
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy selected(&grid, &TutorialListWidget::selected);
        QTest::mousePress(&grid, Qt::LeftButton, {}, QPoint(10, 10));
        moveTo(&grid, QPoint(80, 10), Qt::LeftButton);
        QCOMPARE(grid.hoverIndex(), -1);
        moveTo(&grid, QPoint(12, 10), Qt::LeftButton);
        QCOMPARE(grid.hoverIndex(), 0);
        QTest::mouseRelease(&grid, Qt::LeftButton, {}, QPoint(80, 10));
        QCOMPARE(selected.count(), 0);
        // Press and release on the same cell; x = 80 lies in cell 1, which spans 66 to 131, and
        // that index is what the signal carries.
        QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(80, 10));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().first().toInt(), 1);
    }

    void browserMatchesIconsToCards()
    {
        QStringList ids;
        for (int i = 0; i < 6; ++i)
            ids << QString("a%1").arg(i);
        for (int i = 0; i < 3; ++i)
            ids << QString("b%1").arg(i);
        // The hidden group reuses ids that do have tutorials, so its "mac" mark is the only thing
        // that keeps it out. If it came through, there would be three grids and eleven cards.
        useDocument({{"display", QVariantList{QVariantMap{{"name", "first"}, {"label", "$x/first$"}, {"list", entries(6, "a")}},
                                              QVariantMap{{"name", "hidden"}, {"platform", "mac"}, {"list", entries(2, "a")}},
                                              QVariantMap{{"name", "second"}, {"list", entries(3, "b")}}}},
                     {"list", tutorials(ids)}});
        // Inside a plain parent, so the frame can be made narrower than its layout wants.
        QWidget window;
        window.resize(1000, 600);
        // Declared after `window` so that it is destroyed first and leaves its parent. In the
        // opposite order the window would delete an object that lives on the stack.
        TutorialFrame browser;
        browser.setParent(&window);
        browser.resize(1000, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(browser.lists().size(), 2);
        QCOMPARE(browser.contentFrame()->items().size(), 9);
        QCOMPARE(browser.leftScrollArea()->width(), 264 + 8);
        // The offset is the number of cards before a grid's own: six from the first group. A click
        // on icon 1 of the second grid therefore leads to card 6 + 1 = 7.
        QCOMPARE(browser.offsetOf(browser.lists().at(1)), 6);
        TutorialListWidget* second = browser.lists().at(1);
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(70, 10));
        QCOMPARE(browser.contentFrame()->hoveredIndex(), 7);
        QVERIFY(browser.contentFrame()->items().at(7)->isAnimating());
        // Narrower than the card column plus the first grid: the left column hides.
        browser.resize(869, 600);
        QVERIFY(!browser.leftScrollArea()->isVisible());
        browser.resize(870, 600);
        QVERIFY(browser.leftScrollArea()->isVisible());
    }

    void shippedTutorialsBuild()
    {
        const QString folder = qEnvironmentVariable("DMX_SOURCE_DIR") + "/resources/res/raw/intro";
        if (!QFile::exists(folder + "/tutorial.json"))
            QSKIP("source tree not available");
        TutorialResource::instance()->setFolder(folder);
        QString error;
        // Checks the document on its own first, so that a broken file is not reported as missing
        // cards further down.
        QVERIFY(!TutorialResource::readDocument(folder + "/tutorial.json", &error).isEmpty());
        TutorialFrame browser;
        int icons = 0;
        for (TutorialListWidget* list : browser.lists()) {
            icons += list->count();
            for (const QVariantMap& entry : list->entries())
                QVERIFY2(QFile::exists(entry.value("path").toString()), qPrintable(entry.value("path").toString()));
        }
        QVERIFY(icons > 0);
        // Icons and cards are matched by position, so a single icon without a card would shift
        // every one after it.
        QCOMPARE(browser.contentFrame()->items().size(), icons);
        for (TutorialContentItem* item : browser.contentFrame()->items()) {
            // A card with one frame would never animate.
            QVERIFY(item->frames().size() >= 2);
            for (const QVariantMap& frame : item->frames()) {
                for (const QVariant& image : frame.value("images").toList()) {
                    const QString name = image.toMap().value("name").toString();
                    QVERIFY2(!TutorialResource::instance()->loadImage(name, false).isNull(), qPrintable(name));
                }
            }
        }
    }

    // The shipped grid cards draw their white caption on a plate of their own: readable on the
    // light ground of the Basic theme as on the dark one.
    void shippedCardCaptionsReadInEveryTheme_data() { TestSupport::addThemeRows(); }
    // Paints each shipped grid on the content colour of the row's theme and measures the ground
    // behind the captions against white.
    void shippedCardCaptionsReadInEveryTheme()
    {
        QFETCH(QString, theme);
        const QString folder = qEnvironmentVariable("DMX_SOURCE_DIR") + "/resources/res/raw/intro";
        if (!QFile::exists(folder + "/tutorial.json"))
            QSKIP("source tree not available");
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
        QVERIFY(selectTheme(theme));
        QWidget host;
        QVERIFY(TestSupport::applyThemeSheets(&host));
        // Expanded in place, so it must come after the row's theme is selected and before the
        // switch back to "basic": from then on `content` holds the theme's colour.
        QString content = QStringLiteral("[[color/content]]");
        expandStyleTemplate(content);
        selectTheme(QStringLiteral("basic"));
        TutorialResource::instance()->setFolder(folder);
        int cards = 0;
        for (const char* name : {"browse", "view", "edit"}) {
            TutorialListWidget grid(QString::fromLatin1(name));
            grid.resize(260, 200);
            QImage shot(grid.size(), QImage::Format_ARGB32_Premultiplied);
            // The first paint asks for the pictures; the next one draws them.
            grid.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
            auto* loader = grid.findChild<CoImageLoader*>();
            QVERIFY(loader);
            // Pictures arrive while the event loop runs, which this wait allows. Drawing before
            // all of them are cached would measure the bare ground instead of the cards.
            QTRY_COMPARE(loader->cacheLength(), grid.count());
            // Wipes the first pass and lays down the theme's colour. The render flags leave out
            // the window background, so this fill stays visible wherever a card does not cover it.
            shot.fill(QColor(content));
            grid.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
            for (const QVariantMap& entry : grid.entries()) {
                ++cards;
                // The ground the caption's letters stand on: the middle of the card.
                const QRect image = entry.value("imageRect").toRect();
                // For a picture of 60 x 60 at (3, 3) the centre is (32, 32), which gives an area
                // of 32 x 16 from (16, 24).
                const QRect middle(image.center() - QPoint(16, 8), QSize(32, 16));
                QRgb ground = 0;
                // Called for the ground colour it writes to `ground`; the value it returns is not
                // used.
                TestSupport::textContrast(shot.copy(middle), &ground);
                const double ratio = TestSupport::contrast(ground, qRgb(255, 255, 255));
                QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1: white on %2, %3")
                                                      .arg(entry.value("name").toString(), QColor(ground).name())
                                                      .arg(ratio)));
            }
        }
        // Guards against passing without a check: with empty grids the loop above would never run.
        QCOMPARE(cards, 6);
    }
};

// The application object comes first because the tests create widgets, and being declared first it
// is also destroyed last. The return value is Qt Test's result, zero when nothing failed.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestTutorial test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tutorial.moc"
