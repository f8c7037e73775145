// Path history and the path bar over real folders.
#include "browser/favorites/DirFavManager.h"
#include "browser/pathbar/PathHistory.h"
#include "browser/pathbar/PathView.h"
#include "browser/pathbar/PathViewTextWidget.h"
#include "common/widgets/CoIconButton.h"
#include "TestSupport.h"
#include "common/shell/CoLanguage.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/CoToastWidget.h"

#include <QFile>
#include <QLineEdit>
#include <QShortcut>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The tests drive PathHistory by itself, PathView attached to a history, and PathViewTextWidget by
// itself. Qt Test runs all slots on one object, so folders made by one test are still there for
// the next. Histories and widgets are local to each test, which keeps one test's navigation out of
// another's, but the favourites list is shared by the whole process.
class TestPathBar : public QObject {
    Q_OBJECT

private:
    // Root of every folder and file the tests create. The tree is removed from disk when the test
    // object is destroyed.
    QTemporaryDir m_dir;

    // mkpath creates missing parents and also succeeds for a folder that already exists, so
    // "Two/Three" works in one call and each data row can ask for the same folders again.
    FS::PathInfo folder(const QString& name)
    {
        QDir().mkpath(m_dir.path() + "/" + name);
        return FS::PathInfo::fromPath(m_dir.path() + "/" + name);
    }

    // Keeps the order of the list, so comparing the result checks the order of the entries as well
    // as their names.
    static QStringList namesOf(const QList<FS::PathInfo>& list)
    {
        QStringList names;
        for (const FS::PathInfo& path : list)
            names << path.fileName();
        return names;
    }

private slots:
    void backForwardAndPush()
    {
        PathHistory history;
        QSignalSpy changed(&history, &PathHistory::changed);
        const FS::PathInfo a = folder("A"), b = folder("B"), c = folder("C"), d = folder("D");
        QVERIFY(history.push(a));
        // Pushing the folder that is already current is refused and must not signal: after two
        // calls the spy still holds one change.
        QVERIFY(!history.push(a));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(history.backCount(), 0);
        history.push(b);
        history.push(c);
        // Three pushes leave C current with B and A behind it. Two steps back reach A, and a third
        // has nowhere to go, so it returns false and leaves A current.
        QVERIFY(history.back());
        QVERIFY(history.back());
        QVERIFY(!history.back());
        QCOMPARE(history.current(), a);
        // The forward list starts with the entry closest to the current one: from A the next step
        // is B, then C.
        QCOMPARE(namesOf(history.forwardList()), QStringList({"B", "C"}));
        QCOMPARE(history.backCount(), 0);
        // A push after going back drops everything ahead: B and C are forgotten, leaving A behind
        // and D current.
        history.push(d);
        QCOMPARE(history.forwardCount(), 0);
        QCOMPARE(namesOf(history.backList()), QStringList({"A"}));
        QVERIFY(history.back());
        QVERIFY(history.forward());
        QCOMPARE(history.current(), d);
    }

    void saveAndRestore()
    {
        PathHistory history;
        for (const char* name : {"A", "B", "C", "D", "E"})
            history.push(folder(name));
        history.back();
        history.back(); // current C, back [B, A], forward [D, E]
        const QByteArray saved = history.save();
        PathHistory second;
        QSignalSpy restored(&second, &PathHistory::restored);
        // restore returns the path that was current when the bytes were saved, here C.
        QCOMPARE(second.restore(saved).fileName(), QString("C"));
        QCOMPARE(restored.count(), 1);
        // A restored history has no forward part. The saved forward entries D and E are put in
        // front of the back entries B and A, so they stay reachable through the back list.
        QCOMPARE(namesOf(second.backList()), QStringList({"D", "E", "B", "A"}));
        QCOMPARE(second.forwardCount(), 0);
    }

    void saveKeepsTen()
    {
        PathHistory history;
        for (int i = 0; i < 15; ++i)
            history.push(folder(QString("F%1").arg(i)));
        PathHistory second;
        second.restore(history.save());
        // Fifteen pushes leave F14 current with fourteen entries behind it. Ten entries survive
        // the round trip: the current one and the nine closest to it, F13 down to F5.
        QCOMPARE(second.backCount(), 9);
        QCOMPARE(second.current().fileName(), QString("F14"));
        QCOMPARE(second.backList().last().fileName(), QString("F5"));
    }

    // Each row holds bytes that are not a usable saved history; the test expects the same outcome
    // for all of them.
    void restoreOfBadBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("not a path list");
        QTest::newRow("huge count") << QByteArray::fromHex("00abcdef000000007fffffff");
    }

    void restoreOfBadBytes()
    {
        QFETCH(QByteArray, bytes);
        PathHistory history;
        history.push(folder("X"));
        QSignalSpy restored(&history, &PathHistory::restored);
        // Input that cannot be read gives a path without levels and still emits restored once, so
        // a listener hears about the restore even when nothing came back.
        QCOMPARE(history.restore(bytes).levelCount(), 0);
        QCOMPARE(restored.count(), 1);
        QCOMPARE(history.backCount(), 0);
        // A history that never had a push saves to no bytes at all, which is what the first data
        // row feeds to restore.
        QVERIFY(PathHistory().save().isEmpty());
    }

    void barFollowsOnlyAttachedHistory()
    {
        PathView bar;
        PathHistory first, second;
        bar.setHistory(&first);
        // Attaching a second history replaces the first. The push to the first one below must not
        // reach the bar, which still has no levels afterwards.
        bar.setHistory(&second);
        first.push(folder("One"));
        QCOMPARE(bar.currentPath().levelCount(), 0);
        second.push(folder("Two"));
        QCOMPARE(bar.currentPath().fileName(), QString("Two"));
        // With a single entry there is nothing to go back to; the button becomes usable only after
        // the second push.
        QVERIFY(!bar.backButton()->isEnabled());
        second.push(folder("Two/Three"));
        QVERIFY(bar.backButton()->isEnabled());
        QVERIFY(bar.upButton()->isEnabled());
        // Up opens the parent as a new step instead of going back. The history is then Two, Three,
        // Two, so the Back click that follows leads to Three.
        bar.upButton()->click();
        QCOMPARE(second.current().fileName(), QString("Two"));
        bar.backButton()->click();
        QCOMPARE(second.current().fileName(), QString("Three"));
        QSignalSpy reload(&bar, &PathView::reloadRequeted);
        bar.refreshButton()->click();
        QCOMPARE(reload.count(), 1);
    }

    void upToolTip()
    {
        PathView bar;
        PathHistory history;
        bar.setHistory(&history);
        history.push(FS::PathInfo::fromPath("/"));
        // The root folder has no parent, so Up is disabled and its tooltip falls back to the
        // general text without a folder name.
        QVERIFY(!bar.upButton()->isEnabled());
        QCOMPARE(bar.upButton()->toolTip(), QCoreApplication::translate("PathView", "folder/gotoparentfolder"));
        // Sixty characters is the longest text returned whole. With 61 the result is "..."
        // followed by 60 characters.
        QCOMPARE(PathView::shortDisplayPath(QString(61, 'x')), "..." + QString(60, 'x'));
        QCOMPARE(PathView::shortDisplayPath(QString(60, 'x')), QString(60, 'x'));
    }

    void starFollowsFavourites()
    {
        PathView bar;
        PathHistory history;
        bar.setHistory(&history);
        // Without a current folder there is nothing to mark, so the star stays disabled until the
        // first push.
        QVERIFY(!bar.starButton()->isEnabled());
        const FS::PathInfo f = folder("Fav");
        history.push(f);
        QVERIFY(bar.starButton()->isEnabled());
        QVERIFY(!bar.starButton()->isChecked());
        // The change goes straight to the shared manager and not through the bar, and the star is
        // read at once with no waiting, so the bar has to follow the manager's changes
        // immediately. The remove below also takes the folder out of the shared list again for
        // later tests.
        QVERIFY(DirFavManager::instance()->add(f, DirFavManager::End, FS::PathInfo()));
        QVERIFY(bar.starButton()->isChecked());
        QVERIFY(DirFavManager::instance()->remove(f));
        QVERIFY(!bar.starButton()->isChecked());
    }

    void breadcrumbElidesAtLeft()
    {
        PathViewTextWidget text;
        const FS::PathInfo path = folder("level-one/level-two/last");
        text.resize(2000, 30);
        text.show();
        text.setPath(path);
        QVERIFY(!text.isElided());
        const int full = text.preferredWidth();
        QVERIFY(full > 0);
        // Measured while everything fits, because the narrower size set next is computed from it.
        const int lastWidth = text.segments().last().rect.width();
        // Leaves room for "...", the whole last level and 20 pixels more, so the levels at the
        // left have to go while the last one stays.
        text.resize(text.ellipsisWidth() + lastWidth + 20, 30);
        QVERIFY(text.isElided());
        const auto& segments = text.segments();
        QVERIFY(!segments.first().visible);
        QCOMPARE(segments.last().text, QString("last"));
        QVERIFY(segments.last().visible);
        // "..." takes up the first ellipsisWidth() pixels, so a visible level that started further
        // left would be drawn over it.
        for (const auto& segment : segments) {
            if (segment.visible)
                QVERIFY(segment.rect.left() >= text.ellipsisWidth());
        }

        // Press on one segment and release on another selects nothing; on the same one its level.
        text.resize(2000, 30);
        QSignalSpy selected(&text, &PathViewTextWidget::pathSelected);
        // Read after the resize, since a new width lays the levels out again and moves their
        // rectangles.
        const QPoint last = text.segments().last().rect.center();
        const QPoint before = text.segments().at(text.segments().size() - 2).rect.center();
        QTest::mousePress(&text, Qt::LeftButton, {}, last);
        QTest::mouseRelease(&text, Qt::LeftButton, {}, before);
        QCOMPARE(selected.count(), 0);
        QTest::mousePress(&text, Qt::LeftButton, {}, before);
        QTest::mouseRelease(&text, Qt::LeftButton, {}, before);
        QCOMPARE(selected.count(), 1);
        // The signal carries the path up to the clicked level: a click on the one before the last
        // gives the parent folder.
        QCOMPARE(selected.at(0).at(0).value<FS::PathInfo>(), path.parent());

        // With levels switched off, setPath builds no segments and the widget asks for no width.
        text.setSegmentsEnabled(false);
        text.setPath(path);
        QVERIFY(text.segments().isEmpty());
        QCOMPARE(text.preferredWidth(), 0);
    }

    void breadcrumbCutsWholeLeadingCharacters()
    {
        PathViewTextWidget text;
        const FS::PathInfo path = folder("abcdefghij/last");
        text.resize(2000, 30);
        text.show();
        text.setPath(path);
        // The level names, left edge and widths are taken at full width as a reference. Index n -
        // 2 is the level "abcdefghij", the one that will be cut.
        const int n = text.segments().size();
        const QRect cut = text.segments().at(n - 2).rect;
        const int x = text.preferredWidth();
        const int e = text.ellipsisWidth();
        const QFontMetrics fm(text.font());
        const int wa = fm.horizontalAdvance(QChar('a'));
        const int wb = fm.horizontalAdvance(QChar('b'));
        const int wc = fm.horizontalAdvance(QChar('c'));
        // "a" and "b" end exactly at the ellipsis' edge, "c" crosses it: all three go.
        const int left = e - wa - wb;
        // Narrowing by some pixels shifts the levels left by as many, so this width puts the cut
        // level's left edge at left. For example, with a left edge of 300, a full width of 400,
        // "..." 12 wide and "a" and "b" 7 each, left is -2 and the width 98: 300 - (400 - 98) =
        // -2.
        text.resize(left - cut.left() + x, 30);
        QVERIFY(text.isElided());
        const auto& segments = text.segments();
        for (int i = 0; i < n - 2; ++i)
            QVERIFY(!segments.at(i).visible);
        QCOMPARE(segments.at(n - 2).text, QString("defghij"));
        QVERIFY(segments.at(n - 2).visible);
        // The cut level is then moved left to start right after "...".
        QCOMPARE(segments.at(n - 2).rect.left(), e);
        // Only the advances of the three dropped characters are lost; the rest of the level's
        // width is unchanged.
        QCOMPARE(segments.at(n - 2).rect.width(), cut.width() - wa - wb - wc);
        QCOMPARE(segments.last().text, QString("last"));
        // Grabbing makes the widget paint itself, so the drawing of a cut level is run too.
        QVERIFY(!text.grab().isNull());
    }

    void breadcrumbBeforeFirstResize()
    {
        // No resize has been seen yet: the available width is 0 and nothing fits beside "...".
        PathViewTextWidget text;
        text.setPath(folder("unshown"));
        // The preferred width comes from the path's text and not from the widget's size, so it is
        // known before any layout.
        QVERIFY(text.preferredWidth() > 0);
        QVERIFY(text.isElided());
        for (const auto& segment : text.segments())
            QVERIFY(!segment.visible);
    }

    // A click beside the levels of the path bar turns it into a text field holding the path:
    // Enter opens a typed folder, refuses one that does not exist with a message and keeps the
    // field, and Escape gives the levels back. Both bars: levels shown (viewer) and not (browser).
    void typedPath_data()
    {
        QTest::addColumn<bool>("levelsShown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("refused");
        // The opened column is the name of the folder that must be current after the key press.
        // "Start" means that no navigation took place, either because the entry was refused or
        // because Escape was pressed.
        QTest::newRow("existing folder") << true << "Typed/Inner" << int(Qt::Key_Return) << "Inner" << false;
        QTest::newRow("relative to the folder shown") << true << "Child" << int(Qt::Key_Return) << "Child" << false;
        QTest::newRow("no such folder") << true << "Typed/Missing" << int(Qt::Key_Return) << "Start" << true;
        // This path exists on disk, so a check for existence alone would accept it.
        QTest::newRow("a file, not a folder") << true << "Typed/file.txt" << int(Qt::Key_Return) << "Start" << true;
        QTest::newRow("Escape") << true << "Typed/Inner" << int(Qt::Key_Escape) << "Start" << false;
        QTest::newRow("browser bar without levels") << false << "Typed/Inner" << int(Qt::Key_Return) << "Inner" << false;
    }
    void typedPath()
    {
        QFETCH(bool, levelsShown);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, opened);
        QFETCH(bool, refused);
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
        folder("Typed/Inner");
        folder("Start/Child");
        QFile file(m_dir.filePath("Typed/file.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const FS::PathInfo start = folder("Start");
        PathHistory history;
        PathView bar;
        bar.setPathTextVisible(levelsShown);
        bar.setHistory(&history);
        history.push(start);
        // The viewer page has Return and Escape shortcuts of its own (full screen, close).
        QShortcut pageReturn(QKeySequence(Qt::Key_Return), &bar);
        QShortcut pageEscape(QKeySequence(Qt::Key_Escape), &bar);
        // These spies count how often the page shortcuts fire, which must not happen while the
        // field handles the keys.
        QSignalSpy stolenReturn(&pageReturn, &QShortcut::activated);
        QSignalSpy stolenEscape(&pageEscape, &QShortcut::activated);
        bar.resize(700, 30);
        bar.show();
        // The field can only take the keyboard focus in a window that is on screen and active, so
        // both are arranged before the click.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        bar.activateWindow();
        PathViewTextWidget* text = bar.textWidget();
        QVERIFY(text->width() > 100);
        // Beside the levels: right of the last one, or anywhere when none is shown.
        const QPoint beside(text->width() - 5, text->height() / 2);
        // -1 means that no level lies at this point. It confirms that the click below really lands
        // beside the levels.
        QCOMPARE(text->segmentAt(beside), -1);
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, beside);
        auto* edit = text->findChild<QLineEdit*>();
        QVERIFY(edit);
        QVERIFY(edit->isVisible());
        QCOMPARE(edit->text(), start.filePath());
        QTRY_VERIFY(edit->hasFocus());
        // "Child" is typed as it stands, to be resolved against the folder shown; the other
        // entries become absolute paths under the temporary folder.
        const QString path = typed.startsWith("Child") ? typed : m_dir.filePath(typed);
        // The field opens with the current path in it. Selecting all makes the typed text replace
        // that path instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, path);
        QTest::keyClick(edit, Qt::Key(key));
        QCOMPARE(history.current().fileName(), opened);
        // An accepted path or Escape hides the field; a refused path leaves it open with the typed
        // text still there to correct.
        QCOMPARE(edit->isVisible(), refused);
        if (refused) {
            QCOMPARE(edit->text(), path);
            // The toast appears some time after the key press. The holder and its widget are
            // tested for null first because they may not exist yet while the condition is polled.
            QTRY_VERIFY_WITH_TIMEOUT(CoToastHolder::holder() && CoToastHolder::holder()->toastWidget()
                                         && CoToastHolder::holder()->toastWidget()->isVisible()
                                         && CoToastHolder::holder()->toastWidget()->currentText().contains(path),
                                     5000);
            QTest::keyClick(edit, Qt::Key_Escape);
            QVERIFY(!edit->isVisible());
        }
        // Return and Escape are window shortcuts here, and Qt offers a key to shortcuts before the
        // focused widget unless that widget claims it. The field has to claim both, including the
        // Escape that follows a refusal.
        QCOMPARE(stolenReturn.count() + stolenEscape.count(), 0);
        // The levels show the folder of the history again.
        if (levelsShown)
            QCOMPARE(text->segments().last().text, opened);
        QCOMPARE(bar.currentPath(), history.current());
    }
};

QTEST_MAIN(TestPathBar)
#include "tst_pathbar.moc"
