// The page box of the work area, driven with two real pages through the area's own key,
// shortcut and cancel entries.
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/page/EditorWidget.h"
#include "editor/pagebase/EditorPropertyBox.h"
#include "editor/pagebase/EditorPropertyWidget.h"

#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A page that records what the box asks of it; its "more" part makes it taller when shown.
class RecordingPage : public EditorPropertyWidget {
    Q_OBJECT
public:
    // The page's height comes from its layout: a 40 pixel label that is always shown, plus a 120
    // pixel filler that counts only once a test shows it. The compare and apply buttons are there
    // so that Space has a button to press.
    RecordingPage(EditorArea* area, const QString& name)
        : EditorPropertyWidget(area)
    {
        setActionName(name);
        auto* label = new QLabel(name, contentFrame());
        label->setFixedHeight(40);
        contentLayout()->addWidget(label);
        more = new QWidget(contentFrame());
        more->setFixedHeight(120);
        // A hidden widget takes no room in its layout, so the page starts at its short height.
        more->hide();
        contentLayout()->addWidget(more);
        addCompareButton(1);
        addApplyButton();
    }

    void activate() override
    {
        ++activations;
        EditorPropertyWidget::activate();
        // Taken after the base call, so it holds the property in force at activation. A later show
        // that does not activate the page again leaves it untouched, which is how the tests tell a
        // reload from a request that was ignored.
        loadedProperty = actionProperty();
    }
    void deactivate() override
    {
        ++deactivations;
        EditorPropertyWidget::deactivate();
    }
    bool compareButtonPressed(bool down) override
    {
        // Recorded before the base class decides, so a refused press would be listed too.
        compares.append(down);
        return EditorPropertyWidget::compareButtonPressed(down);
    }
    bool keyPressed(const QKeySequence& sequence) override
    {
        keys.append(sequence);
        // Return is the one sequence the page claims. Everything else is recorded and reported as
        // not handled, so a test can check both answers of the relay.
        return sequence == QKeySequence(Qt::Key_Return);
    }
    void cancelProcessing() override
    {
        ++cancels;
        EditorPropertyWidget::cancelProcessing();
    }
    // This and the empty overrides below keep image work out of the page: nothing is computed, so
    // the tests see only what the box does.
    ActionProperty buildActionProperty(bool) override { return ActionProperty(actionName(), {}); }
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}

    // Emits the signal directly, so a test can put a page into the running state, or end it,
    // without starting a worker.
    void reportTask(bool running) { emit taskChanged(running); }

    QWidget* more = nullptr;
    int activations = 0;
    int deactivations = 0;
    int cancels = 0;
    QList<bool> compares;
    QList<QKeySequence> keys;
    ActionProperty loadedProperty;
};

// An area with a page factory that knows two names. The factory captures this fixture, so it may
// be called only while the fixture is alive, and it must be installed before the first page is
// requested.
struct Fixture {
    Fixture()
    {
        area.resize(900, 700);
        box = area.propertyBox();
        box->setPageFactory([this](const QString& id, EditorArea* a, QWidget* parent) -> EditorPropertyWidget* {
            // Noted before the name is checked, so unknown names are listed as well. A name that
            // appears twice would mean that the box asked again for something it should have
            // remembered.
            made.append(id);
            if (id != QLatin1String("Alpha") && id != QLatin1String("Beta"))
                return nullptr;
            auto* page = new RecordingPage(a, id);
            // The page is built on the area and then moved to the parent the box passes in.
            // QWidget::setParent() also hides the widget, so the page stays out of sight until the
            // box shows it.
            if (parent)
                page->setParent(parent);
            return page;
        });
        area.show();
    }
    // The cast holds because the factory makes nothing but RecordingPage objects; an unknown name
    // gives null. Asking for a known page that does not exist yet creates it, without showing it.
    RecordingPage* page(const QString& id) { return static_cast<RecordingPage*>(box->page(id)); }

    EditorArea area{nullptr};
    EditorPropertyBox* box = nullptr;
    QStringList made;
};

QImage photo()
{
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    // Alpha is 0xff, so the premultiplied format stores the colour unchanged.
    image.fill(0xff806040u);
    return image;
}

// Calls the area's handler directly, with no focus or event loop in between, and returns its
// answer: true when the key was used. The event lives on the stack and is gone after the call.
bool sendKey(EditorArea& area, QEvent::Type type, int key, bool autoRepeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    return area.handleKeyEvent(&event);
}

} // namespace

// Each slot builds its own area or editor, so counters start at zero and a slot can run alone or
// in any order.
class TestPropertyBox : public QObject {
    Q_OBJECT

private slots:
    void makesEachPageOnceAndKeepsIt();
    void unknownNameIsRememberedAsNull();
    void showsOnePageAtATime();
    void showingTheCurrentPageAgainKeepsIt();
    void toggles();
    void escapeClosesWithoutApplying();
    void growsWithItsPage();
    void placementAndHeightWithoutPage();
    void topRowSetsTheTopMargin();
    void relaysSpaceReturnAndCancel();
    void relaysWithoutPageReportNotHandled();
    void runningTaskOfTheCurrentPageOnly();
    void closingThePageThroughItsOwnCloseForgetsIt();
    void pagesOfTheFilterPageFactory();
    void overlayCancelReachesTheOpenPage();
};

void TestPropertyBox::makesEachPageOnceAndKeepsIt()
{
    Fixture f;
    EditorPropertyWidget* alpha = f.box->page("Alpha");
    QVERIFY(alpha);
    QCOMPARE(f.box->page("Alpha"), alpha);
    f.box->showPropertyWidget("Alpha");
    f.box->hidePropertyWidget();
    f.box->showPropertyWidget("Alpha");
    QCOMPARE(f.box->currentPage(), alpha);
    // Four requests, two through page() and two through showPropertyWidget(), led to one call of
    // the factory.
    QCOMPARE(f.made, QStringList{"Alpha"});
    QCOMPARE(f.box->pageName(alpha), QStringLiteral("Alpha"));
    // The page sits two levels down: inside a container widget that is itself a child of the box.
    QCOMPARE(alpha->parentWidget()->parentWidget(), static_cast<QWidget*>(f.box));
    QVERIFY(!alpha->property("_propertyWidgetHeight").isNull());
    QCOMPARE(f.box->pageName(nullptr), QString());
}

void TestPropertyBox::unknownNameIsRememberedAsNull()
{
    Fixture f;
    f.box->showPropertyWidget("Alpha");
    QVERIFY(f.box->isVisible());
    QCOMPARE(f.box->page("Nothing"), nullptr);
    QCOMPARE(f.box->page("Nothing"), nullptr);
    // Showing an unknown name still closes the open page, so the box ends up hidden. It is the
    // third request for this name, yet the list below holds it once, because the null result is
    // kept like a page.
    f.box->showPropertyWidget("Nothing");
    QVERIFY(!f.box->isVisible());
    QCOMPARE(f.made, (QStringList{"Alpha", "Nothing"}));
    // The page it hid is closed with it and comes back when asked for.
    RecordingPage* alpha = f.page("Alpha");
    QCOMPARE(f.box->currentPage(), nullptr);
    QCOMPARE(alpha->deactivations, 1);
    QVERIFY(!alpha->isActive());
    // Toggling an unknown name does nothing at all.
    f.box->showPropertyWidget("Alpha");
    QCOMPARE(alpha->activations, 2);
    // Toggling differs from showing here: the open page stays as it is.
    f.box->togglePropertyWidget("Nothing");
    QVERIFY(f.box->isVisible());
    QCOMPARE(f.box->currentPage(), f.box->page("Alpha"));
}

void TestPropertyBox::showsOnePageAtATime()
{
    Fixture f;
    // Attached before the first show, so the whole sequence is caught.
    QSignalSpy visibility(f.box, &EditorPropertyBox::propertyWidgetVisibilityChanged);
    f.box->showPropertyWidget("Alpha");
    RecordingPage* alpha = f.page("Alpha");
    QVERIFY(f.box->isVisible());
    QVERIFY(alpha->isVisible());
    QVERIFY(alpha->isActive());
    QCOMPARE(alpha->activations, 1);
    QCOMPARE(alpha->deactivations, 0);

    f.box->showPropertyWidget("Beta");
    RecordingPage* beta = f.page("Beta");
    QCOMPARE(f.box->currentPage(), static_cast<EditorPropertyWidget*>(beta));
    QVERIFY(!alpha->isVisible());
    QVERIFY(!alpha->isActive());
    QVERIFY(beta->isVisible());
    QCOMPARE(alpha->activations, 1);
    QCOMPARE(alpha->deactivations, 1);
    QCOMPARE(beta->activations, 1);
    QCOMPARE(beta->deactivations, 0);

    f.box->hidePropertyWidget();
    QVERIFY(!f.box->isVisible());
    QCOMPARE(f.box->currentPage(), nullptr);
    QCOMPARE(beta->deactivations, 1);
    // Still one: Alpha was deactivated by the switch to Beta, and hiding the box must not
    // deactivate it again.
    QCOMPARE(alpha->deactivations, 1);

    // Two pages opened and closed give four signals. The order counts as well: Alpha's false comes
    // before Beta's true, so a listener is not told of two open pages at once.
    QCOMPARE(visibility.count(), 4);
    const QList<QPair<QString, bool>> expected{{"Alpha", true}, {"Alpha", false}, {"Beta", true}, {"Beta", false}};
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(visibility.at(i).at(0).toString(), expected.at(i).first);
        QCOMPARE(visibility.at(i).at(1).toBool(), expected.at(i).second);
    }
}

void TestPropertyBox::showingTheCurrentPageAgainKeepsIt()
{
    Fixture f;
    const ActionProperty first("Alpha", {{"amount", 1}});
    const ActionProperty second("Alpha", {{"amount", 2}});
    f.box->showPropertyWidget("Alpha", first);
    RecordingPage* alpha = f.page("Alpha");
    QCOMPARE(alpha->loadedProperty.value("amount").toInt(), 1);
    f.box->showPropertyWidget("Alpha", second);
    // The page is already open, so the second request neither activates it again nor replaces its
    // property: amount stays 1, and the 2 is dropped. Edits under way in an open page are
    // therefore not overwritten.
    QCOMPARE(alpha->activations, 1);
    QCOMPARE(alpha->actionProperty().value("amount").toInt(), 1);
    f.box->hidePropertyWidget();
    // With the page closed in between, the same call activates it and amount becomes 2.
    f.box->showPropertyWidget("Alpha", second);
    QCOMPARE(alpha->activations, 2);
    QCOMPARE(alpha->loadedProperty.value("amount").toInt(), 2);
}

void TestPropertyBox::toggles()
{
    Fixture f;
    f.box->togglePropertyWidget("Alpha");
    RecordingPage* alpha = f.page("Alpha");
    QCOMPARE(f.box->currentPage(), static_cast<EditorPropertyWidget*>(alpha));
    f.box->togglePropertyWidget("Alpha");
    QCOMPARE(f.box->currentPage(), nullptr);
    QVERIFY(!f.box->isVisible());
    QCOMPARE(alpha->deactivations, 1);

    f.box->togglePropertyWidget("Alpha");
    // Toggling another name while a page is open switches to it instead of closing the box. Alpha
    // has then been opened and closed twice, and Beta receives its property with the activation.
    f.box->togglePropertyWidget("Beta", ActionProperty("Beta", {{"level", 5}}));
    RecordingPage* beta = f.page("Beta");
    QCOMPARE(f.box->currentPage(), static_cast<EditorPropertyWidget*>(beta));
    QCOMPARE(alpha->deactivations, 2);
    QCOMPARE(alpha->activations, 2);
    QCOMPARE(beta->loadedProperty.value("level").toInt(), 5);
    QVERIFY(f.box->isVisible());
}

void TestPropertyBox::escapeClosesWithoutApplying()
{
    Fixture f;
    f.area.setImage(photo(), 0);
    // Read after the image is set, so whatever setImage() adds to the history is already counted
    // and any later difference would come from Escape.
    const int entries = f.area.historyManager()->count();
    // With no page open the box leaves Escape unhandled.
    QVERIFY(!sendKey(f.area, QEvent::KeyPress, Qt::Key_Escape));

    f.box->showPropertyWidget("Alpha");
    RecordingPage* alpha = f.page("Alpha");
    QVERIFY(sendKey(f.area, QEvent::KeyPress, Qt::Key_Escape));
    QCOMPARE(f.box->currentPage(), nullptr);
    QVERIFY(!f.box->isVisible());
    QVERIFY(!alpha->isVisible());
    QCOMPARE(alpha->deactivations, 1);
    QCOMPARE(f.area.historyManager()->count(), entries);
    // A second Escape has nothing left to close and goes on to the editor.
    QVERIFY(!sendKey(f.area, QEvent::KeyPress, Qt::Key_Escape));
}

void TestPropertyBox::growsWithItsPage()
{
    Fixture f;
    f.box->showPropertyWidget("Alpha");
    RecordingPage* alpha = f.page("Alpha");
    // The height settles through layout events, so it is polled while the event loop runs rather
    // than read once.
    QTRY_COMPARE_WITH_TIMEOUT(f.box->height(), alpha->height(), 2000);
    const int before = f.box->height();
    QVERIFY(before > 1);
    alpha->more->show();
    // The filler adds 120 pixels; asking for a rise of 80 leaves 40 for differences in layout.
    QTRY_VERIFY_WITH_TIMEOUT(f.box->height() >= before + 80, 2000);
    // Three values must agree: the height of the box, the height recorded in the page's dynamic
    // property and the real height of the page.
    QCOMPARE(f.box->height(), alpha->property("_propertyWidgetHeight").toInt());
    QCOMPARE(f.box->height(), alpha->height());
    // The box keeps to the area's right edge as it grows.
    QCOMPARE(f.box->x() + f.box->width(), f.area.width());
}

void TestPropertyBox::placementAndHeightWithoutPage()
{
    Fixture f;
    f.area.resize(800, 500);
    // Below the mode bar in the top row.
    const int below = 500 - f.area.topRow()->height();
    QTRY_COMPARE_WITH_TIMEOUT(f.box->availableHeight(), below, 2000);
    QCOMPARE(f.box->height(), below);
    QCOMPARE(f.box->x() + f.box->width(), 800);
    // The first margin is measured from the right edge, the second from the top. In an area 500
    // high, a top margin of 50 leaves 450.
    f.box->setMargins(10, 50);
    QCOMPARE(f.box->availableHeight(), 450);
    QCOMPARE(f.box->height(), 450);
    QCOMPARE(f.box->y(), 50);
    QCOMPARE(f.box->x(), f.area.width() - 10 - f.box->width());
    // Pages are granted the available height.
    EditorPropertyWidget* alpha = f.box->page("Alpha");
    QCOMPARE(alpha->pageHeight(), 450);
    // 500 - 600 would be -100, so the height is held at 1. The page exists already, so this also
    // shows that a margin change is passed on to pages made earlier, not just to new ones.
    f.box->setMargins(0, 600);
    QCOMPARE(f.box->availableHeight(), 1);
    QCOMPARE(alpha->pageHeight(), 1);
}

void TestPropertyBox::topRowSetsTheTopMargin()
{
    Fixture f;
    QTRY_COMPARE_WITH_TIMEOUT(f.box->y(), f.area.topRow()->height(), 2000);
    const int modeBar = f.area.topRow()->height();
    auto* bar = new QWidget;
    bar->setFixedHeight(36);
    // Adding the bar to the layout gives it the row as parent, which then owns it. With a mode bar
    // of 40 pixels, the box would move down to 40 + 36 = 76 and lose the same 36 pixels of
    // available height.
    f.area.topRow()->layout()->addWidget(bar);
    QTRY_COMPARE_WITH_TIMEOUT(f.box->y(), modeBar + 36, 2000);
    QCOMPARE(f.box->availableHeight(), f.area.height() - modeBar - 36);
}

void TestPropertyBox::relaysSpaceReturnAndCancel()
{
    Fixture f;
    f.area.setImage(photo(), 0);
    // Alpha is opened and then replaced, so it exists but is not current. That makes the checks at
    // the end meaningful: a relay that went to all pages would reach it.
    f.box->showPropertyWidget("Alpha");
    f.box->showPropertyWidget("Beta");
    RecordingPage* alpha = f.page("Alpha");
    RecordingPage* beta = f.page("Beta");

    QVERIFY(sendKey(f.area, QEvent::KeyPress, Qt::Key_Space));
    QVERIFY(beta->compareButton()->isDown());
    QVERIFY(sendKey(f.area, QEvent::KeyRelease, Qt::Key_Space));
    QVERIFY(!beta->compareButton()->isDown());
    QCOMPARE(beta->compares, (QList<bool>{true, false}));

    QVERIFY(f.area.handleShortcut(QKeySequence(Qt::Key_Return)));
    // The page is asked about this sequence too, as the recorded list shows, but its refusal has
    // to come back to the caller so that the shortcut can be used elsewhere.
    QVERIFY(!f.area.handleShortcut(QKeySequence(Qt::CTRL + Qt::Key_B)));
    QCOMPARE(beta->keys, (QList<QKeySequence>{QKeySequence(Qt::Key_Return), QKeySequence(Qt::CTRL + Qt::Key_B)}));

    f.area.cancelProcessing();
    QCOMPARE(beta->cancels, 1);

    // Only the current page hears them.
    QVERIFY(alpha->compares.isEmpty());
    QVERIFY(alpha->keys.isEmpty());
    QCOMPARE(alpha->cancels, 0);
}

void TestPropertyBox::relaysWithoutPageReportNotHandled()
{
    Fixture f;
    QVERIFY(!sendKey(f.area, QEvent::KeyPress, Qt::Key_Space));
    QVERIFY(!f.box->pressCompare(true));
    QVERIFY(!f.area.handleShortcut(QKeySequence(Qt::Key_Return)));
    QVERIFY(!f.box->closeOnEscape());
    // No check follows: the step passes if cancelling without a page simply returns.
    f.area.cancelProcessing();
    f.box->showPropertyWidget("Alpha");
    f.box->hidePropertyWidget();
    // Alpha still exists but is closed, so the cancel must not reach it.
    f.area.cancelProcessing();
    QCOMPARE(f.page("Alpha")->cancels, 0);
}

void TestPropertyBox::runningTaskOfTheCurrentPageOnly()
{
    Fixture f;
    QSignalSpy task(f.box, &EditorPropertyBox::propertyWidgetTaskChanged);
    // This creates Alpha without opening it, so the task it reports below has to be ignored.
    RecordingPage* alpha = f.page("Alpha");
    f.box->showPropertyWidget("Beta");
    RecordingPage* beta = f.page("Beta");
    alpha->reportTask(true);
    QCOMPARE(task.count(), 0);
    QVERIFY(!f.area.preloaderLabel()->isVisible());

    beta->reportTask(true);
    QCOMPARE(task.count(), 1);
    QCOMPARE(task.last().at(0).toBool(), true);
    QVERIFY(f.box->isCurrentPageRunning());
    QVERIFY(f.area.preloaderLabel()->isVisible());

    // Escape ends the running state with the page.
    QVERIFY(f.box->closeOnEscape());
    // The page never reported the end of its task. Closing it makes the box send the false itself;
    // otherwise the preloader would stay on screen.
    QCOMPARE(task.count(), 2);
    QCOMPARE(task.last().at(0).toBool(), false);
    QVERIFY(!f.box->isCurrentPageRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!f.area.preloaderLabel()->isVisible(), 2000);

    // A running page replaced by another does not leave the box running.
    f.box->showPropertyWidget("Alpha");
    alpha->reportTask(true);
    f.box->showPropertyWidget("Beta");
    QCOMPARE(task.last().at(0).toBool(), false);
    QVERIFY(!f.box->isCurrentPageRunning());
}

void TestPropertyBox::closingThePageThroughItsOwnCloseForgetsIt()
{
    Fixture f;
    f.box->showPropertyWidget("Alpha");
    RecordingPage* alpha = f.page("Alpha");
    // The close starts at the page, not at the box. If the box kept it as current, the next show
    // would take it for a page already open and leave it hidden.
    alpha->closePage();
    QCOMPARE(f.box->currentPage(), nullptr);
    QVERIFY(!f.box->isVisible());
    QCOMPARE(alpha->deactivations, 1);
    f.box->showPropertyWidget("Alpha");
    QCOMPARE(alpha->activations, 2);
    QVERIFY(alpha->isVisible());
}

void TestPropertyBox::pagesOfTheFilterPageFactory()
{
    // No factory is set here, so the box uses the one it comes with, and the pages are real filter
    // pages.
    EditorArea area(nullptr);
    area.resize(900, 700);
    area.show();
    EditorPropertyBox* box = area.propertyBox();
    EditorPropertyWidget* blur = box->page("Blur");
    QVERIFY(blur);
    // The class is checked by its meta-object name, so its header is not needed.
    QCOMPARE(blur->metaObject()->className(), "EditorPropertyBlur");
    QCOMPARE(box->page("Blur"), blur);
    QCOMPARE(box->page("NoSuchFilter"), nullptr);
    box->showPropertyWidget("Blur");
    box->showPropertyWidget("Sharpen");
    EditorPropertyWidget* sharpen = box->page("Sharpen");
    QVERIFY(sharpen);
    QCOMPARE(box->currentPage(), sharpen);
    QVERIFY(sharpen->isVisible());
    QVERIFY(!blur->isVisible());
    QVERIFY(!blur->isActive());
    QVERIFY(sendKey(area, QEvent::KeyPress, Qt::Key_Escape));
    QVERIFY(!box->isVisible());
    QVERIFY(!sharpen->isActive());
}

void TestPropertyBox::overlayCancelReachesTheOpenPage()
{
    EditorWidget editor;
    auto* waiting = new CoWaitingWidget(&editor);
    editor.setWaitingWidget(waiting);
    EditorPropertyBox* box = editor.area()->propertyBox();
    // Any name yields a RecordingPage, which is what makes the cast below valid.
    box->setPageFactory([](const QString& id, EditorArea* a, QWidget*) -> EditorPropertyWidget* {
        return new RecordingPage(a, id);
    });
    editor.resize(900, 700);
    editor.show();
    box->showPropertyWidget("Alpha");
    auto* alpha = static_cast<RecordingPage*>(box->page("Alpha"));
    editor.showWaiting(true, 0);
    editor.setWaitingCancelable(true);
    // Found by object name. If the name changed, findChild() would return null and the check below
    // would fail before the click.
    auto* cancel = waiting->findChild<CoIconButton*>(QStringLiteral("close"));
    QVERIFY(cancel);
    cancel->click();
    QCOMPARE(alpha->cancels, 1);
    editor.hideWaiting();
}

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TestPropertyBox)
#include "tst_propertybox.moc"
