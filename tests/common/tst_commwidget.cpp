/*
 * Checks how a page works with the explorer and the busy overlay attached to it. Two small
 * subclasses stand in for the real widgets: the explorer notes the last call it received, and the
 * page logs the notices it gets. Signals of the explorer travel to the page's hooks, while calls
 * on the page travel to the explorer or overlay. Attaching another one, or null, must cut the link
 * to the one before. The explorers are declared before the page, so they outlive it.
 */
#include "common/pages/CommExplorer.h"
#include "common/pages/CommWidget.h"
#include "common/widgets/CoWaitingWidget.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// A small browser that only answers and emits; enough for the page contract.
class TestExplorer : public CommExplorer {
public:
    using CommExplorer::CommExplorer;
    // Set by navigateTo() and handed back by currentPath(), so a test can see a path make the
    // round trip through the page.
    FS::PathInfo path;
    // Holds just the latest recorded call with its arguments, so it has to be compared before the
    // next call overwrites it.
    QString lastCall;
    void setWaitingWidget(CoWaitingWidget*) override {}
    FS::PathInfo currentPath() const override { return path; }
    PathHistory* pathHistory() const override { return nullptr; }
    void navigateTo(const FS::PathInfo& to, int requestId) override
    {
        // Stored before the signal goes out, so a receiver that asks for currentPath() already
        // gets the new path.
        path = to;
        lastCall = QStringLiteral("navigateTo %1").arg(requestId);
        emit pathChanged(to, requestId);
    }
    void stepImage(const QString& file, int direction) override { lastCall = QStringLiteral("step %1 %2").arg(file).arg(direction); }
    void setPreview(const QString& file) override { lastCall = QStringLiteral("preview ") + file; }
    void selectImage(const QString& file) override { lastCall = QStringLiteral("select ") + file; }
    void saveState() override {}
    void setPendingLayout(int) override {}
    void applyPendingLayout() override {}
    // Answers true because a page without an explorer answers false; the test can thus tell that
    // the call was forwarded.
    bool onDirListPathChanged(FS::PathInfo) override { return true; }
    void pauseThumbnail() override {}
    void resumeThumbnail() override {}
};

class TestPage : public CommWidget {
public:
    using CommWidget::CommWidget;
    // One entry per explorer event, as name and value, such as "imageClicked /tmp/a.jpg".
    QStringList events;
    // Kept apart from events, because a click reaches this hook only while the page is visible.
    QStringList clicks;
    QList<bool> visibility;
    QList<bool> waiting;
    int cancels = 0;
    void processMimeData(const QMimeData&, QString) override {}
    void explorerImageClicked(QString path) override { clicks << path; }
    void visibilityChanged(bool visible) override { visibility << visible; }
    void waitingVisibilityChanged(bool visible) override { waiting << visible; }
    void waitingCancelRequested() override { ++cancels; }

protected:
    void explorerEvent(const QString& name, const QVariant& value) override
    {
        // A value that cannot become a string, such as the path of pathChanged, is logged as a
        // fixed marker.
        events << name + QLatin1Char(' ') + (value.canConvert<QString>() ? value.toString() : QStringLiteral("<path>"));
    }
};
}

class TestCommWidget : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void hiddenPageHearsOnlyTheEvent();
    void secondExplorerReplacesFirst();
    void forwardingToTheExplorer();
    void busyOverlayForwarding();
    void visibilityNotices();
};

void TestCommWidget::defaults()
{
    TestPage page;
    QCOMPARE(page.minimumWidth(), 600);
    QVERIFY(!page.explorer());
    QVERIFY(!page.waitingWidget());
    QVERIFY(!page.mainFrame());
    QVERIFY(page.confirmQuit(nullptr));
    // Without attachments every forward is a no-op with an empty answer.
    QVERIFY(!page.isWaiting());
    page.showWaiting(true, 500);
    page.hideWaiting();
    QCOMPARE(page.explorerPath().levelCount(), 0);
    QVERIFY(!page.explorerPathHistory());
    QVERIFY(!page.explorerDirListPathChanged(FS::PathInfo()));
    page.lockExplorerFloating(true);
    page.setExplorerVisibilityMode(true);
    // The meta-object carries exactly the two page signals of its own.
    const QMetaObject* meta = &CommWidget::staticMetaObject;
    // methodOffset() skips the inherited methods and the type check skips slots, which leaves the
    // signals declared by CommWidget itself, in order. Adding, renaming or reordering one makes
    // this comparison fail until the list is updated.
    QStringList signalNames;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            signalNames << QString::fromLatin1(meta->method(i).methodSignature());
    QCOMPARE(signalNames, QStringList({"restartRequested(bool)", "tabRequested(QString,QMimeData,QString)"}));
}

// A click in the explorer always arrives as an event, but explorerImageClicked() must not be
// called while the page is hidden. The same signal is sent before and after show() to compare the
// two.
void TestCommWidget::hiddenPageHearsOnlyTheEvent()
{
    TestExplorer explorer;
    TestPage page;
    page.setExplorer(&explorer);
    emit explorer.imageClicked(QStringLiteral("/tmp/a.jpg"));
    QCOMPARE(page.events, QStringList{"imageClicked /tmp/a.jpg"});
    QVERIFY(page.clicks.isEmpty());

    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    emit explorer.imageClicked(QStringLiteral("/tmp/b.jpg"));
    QCOMPARE(page.clicks, QStringList{"/tmp/b.jpg"});
    emit explorer.pathChanged(FS::PathInfo::fromPath(QStringLiteral("/tmp")), 7);
    emit explorer.imageDoubleClicked(QStringLiteral("d"));
    emit explorer.previewClicked(QStringLiteral("p"));
    emit explorer.previewLoaded(QStringLiteral("l"));
    // Skips the two imageClicked entries logged above, one from the hidden and one from the
    // visible page.
    QCOMPARE(page.events.mid(2), (QStringList{"pathChanged <path>", "imageDoubleClicked d", "previewClicked p",
                                             "previewLoaded l"}));
}

void TestCommWidget::secondExplorerReplacesFirst()
{
    TestExplorer first;
    TestExplorer second;
    TestPage page;
    page.setExplorer(&first);
    page.setExplorer(&second);
    emit first.imageClicked(QStringLiteral("first"));
    // The first explorer is still alive and emitting, so an empty log shows that it was
    // disconnected when the second one took over.
    QVERIFY(page.events.isEmpty());
    emit second.imageClicked(QStringLiteral("second"));
    QCOMPARE(page.events, QStringList{"imageClicked second"});
    page.setExplorer(nullptr);
    emit second.imageClicked(QStringLiteral("again"));
    // Null detaches without a replacement: the log stays at the one entry from before.
    QCOMPARE(page.events.size(), 1);
}

void TestCommWidget::forwardingToTheExplorer()
{
    TestExplorer explorer;
    TestPage page;
    page.setExplorer(&explorer);
    // These two requests reach the explorer as signals of its own rather than as virtual calls, so
    // spies catch them instead of lastCall.
    QSignalSpy lock(&explorer, &CommExplorer::lockFloatingRequested);
    QSignalSpy mode(&explorer, &CommExplorer::setVisibilityModeRequested);
    const FS::PathInfo tmp = FS::PathInfo::fromPath(QStringLiteral("/tmp"));
    page.setExplorerPath(tmp, 100);
    QCOMPARE(explorer.lastCall, QStringLiteral("navigateTo 100"));
    // The page asks the explorer for its path, so this holds only because navigateTo() stored it.
    QVERIFY(page.explorerPath() == tmp);
    page.stepExplorerImage(QStringLiteral("x.jpg"), -1);
    QCOMPARE(explorer.lastCall, QStringLiteral("step x.jpg -1"));
    page.setExplorerPreview(QString());
    QCOMPARE(explorer.lastCall, QStringLiteral("preview "));
    page.selectExplorerImage(QStringLiteral("y.jpg"));
    QCOMPARE(explorer.lastCall, QStringLiteral("select y.jpg"));
    QVERIFY(page.explorerDirListPathChanged(tmp));
    // One request carries true and the other false, so mixing up the two signals or their values
    // would show.
    page.lockExplorerFloating(true);
    page.setExplorerVisibilityMode(false);
    QCOMPARE(lock.count(), 1);
    QCOMPARE(lock.at(0).at(0).toBool(), true);
    QCOMPARE(mode.count(), 1);
    QCOMPARE(mode.at(0).at(0).toBool(), false);
}

void TestCommWidget::busyOverlayForwarding()
{
    QWidget window;
    window.resize(300, 200);
    auto* first = new CoWaitingWidget(&window);
    auto* second = new CoWaitingWidget(&window);
    // Declared after its parent window, so it is destroyed first and leaves the window's child
    // list; otherwise the window would try to delete an object on the stack. The two overlays are
    // on the heap and belong to the window.
    TestPage page(&window);
    window.show();
    page.setWaitingWidget(first);
    page.setWaitingWidget(second);
    // Goes to the overlay attached last. The window is already shown, so isVisible() can tell the
    // two overlays apart.
    page.showWaiting(false, 500);
    QVERIFY(page.isWaiting());
    QVERIFY(second->isVisible());
    QVERIFY(!first->isVisible());
    second->setCancelable(true);
    // Making the overlay cancelable adds no notice; the one entry comes from showing it.
    QCOMPARE(page.waiting, QList<bool>{true});
    page.setWaitingCancelable(false);
    page.hideWaiting();
    QVERIFY(!page.isWaiting());
    QCOMPARE(page.waiting, (QList<bool>{true, false}));
    // The replaced overlay still exists, but its cancel request must no longer reach the page, so
    // the count stays 0 until the second one asks.
    emit first->cancelRequested();
    QCOMPARE(page.cancels, 0);
    emit second->cancelRequested();
    QCOMPARE(page.cancels, 1);
}

// Nothing spins the event loop between the calls, so the notices have to arrive during show() and
// hide() themselves, one for each.
void TestCommWidget::visibilityNotices()
{
    TestPage page;
    page.show();
    page.hide();
    QCOMPARE(page.visibility, (QList<bool>{true, false}));
}

QTEST_MAIN(TestCommWidget)
#include "tst_commwidget.moc"
