/*
 * Checks how ViewerHandoff turns a selection in a file list into an action: which page a tab
 * opens, which row is the next video, which row follows a delete, what the editor receives and
 * when a GIF plays in place. The choosing functions are static and are tested through tables of
 * rows. The rest builds a handoff on a model and its selection model, calls its slots and reads
 * the signals and the current index. Most lists hold made-up paths, since only the model's data
 * matters; the GIF test alone needs a real file.
 */
#include "browser/handoff/ViewerHandoff.h"

#include "browser/files/ImageFileModel.h"
#include "browser/player/GifPlayerWidget.h"
#include "browser/thumbnails/FileItem.h"

#include <QItemSelectionModel>
#include <QMimeData>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A list of files by type letters: p picture, v video, a audio.
QStandardItemModel* makeModel(const QString& types, QObject* parent)
{
    auto* model = new QStandardItemModel(parent);
    for (int i = 0; i < types.size(); ++i) {
        FileItem item;
        item.filePath = QStringLiteral("/f/%1.x").arg(i);
        item.fileName = QStringLiteral("%1.x").arg(i);
        // Any letter other than v or a counts as a picture: "vpa" gives the types 2, 0 and 3.
        item.fileType = types[i] == 'v' ? 2 : types[i] == 'a' ? 3 : 0;
        auto* row = new QStandardItem;
        // Both roles are filled, the plain path and the whole item, so code reading either one
        // sees the same file.
        row->setData(item.filePath, ImageFileModel::FilePathRole);
        row->setData(QVariant::fromValue(item), ImageFileModel::FileItemRole);
        model->appendRow(row);
    }
    return model;
}

} // namespace

// Objects on the stack are declared in the order page, selection, handoff, so they are destroyed
// in reverse and the handoff never outlives what it points to.
class TestHandoff : public QObject {
    Q_OBJECT

private slots:
    void openPage_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("page");
        QTest::newRow("full") << "viewer.full" << "full";
        QTest::newRow("editor") << "editor" << "editor";
        QTest::newRow("loupe") << "viewer.loupe" << "loupe";
        // Any name that is not known, like an empty one, falls back to the loupe.
        QTest::newRow("unknown") << "whatever" << "loupe";
        QTest::newRow("empty") << "" << "loupe";
    }

    void openPage()
    {
        QFETCH(QString, tab);
        QFETCH(QString, page);
        QCOMPARE(ViewerHandoff::openPage(tab), page);
        // The two functions must agree for every row: a tab opens in the loupe exactly when its
        // page is the loupe.
        QCOMPARE(ViewerHandoff::opensInLoupe(tab), page == QLatin1String("loupe"));
    }

    void findVideoRow_data()
    {
        QTest::addColumn<QString>("types");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("dir");
        QTest::addColumn<int>("row");
        // Rows 1 and 2 are pictures, so the step from 0 lands on 3. Audio counts as a stop too, as
        // the wrap from row 0 back to 4 shows.
        QTest::newRow("next skips pictures") << "vppva" << 0 << 1 << 3;
        QTest::newRow("next wraps to first") << "vppva" << 4 << 1 << 0;
        QTest::newRow("previous") << "vppva" << 3 << -1 << 0;
        QTest::newRow("previous wraps to last") << "vppva" << 0 << -1 << 4;
        // Tells the directions apart: going back from row 3 finds the video in row 1, going
        // forward would wrap to the audio in row 0.
        QTest::newRow("dir zero goes back") << "avpv" << 3 << 0 << 1;
        // The current row is no answer to its own search, so a lone video gives -1, the same as an
        // empty list.
        QTest::newRow("only one video") << "ppvp" << 2 << 1 << -1;
        QTest::newRow("empty list") << "" << 0 << 1 << -1;
    }

    void findVideoRow()
    {
        QFETCH(QString, types);
        QFETCH(int, current);
        QFETCH(int, dir);
        QFETCH(int, row);
        QObject owner;
        QCOMPARE(ViewerHandoff::findVideoRow(makeModel(types, &owner), current, dir), row);
    }

    void navigationUseful()
    {
        QObject owner;
        // Navigation needs two playable files, video or audio together: "pvp" has one and fails,
        // "vpa" has two and passes.
        QVERIFY(!ViewerHandoff::videoNavigationUseful(makeModel("v", &owner)));
        QVERIFY(!ViewerHandoff::videoNavigationUseful(makeModel("pvp", &owner)));
        QVERIFY(ViewerHandoff::videoNavigationUseful(makeModel("vpa", &owner)));
        QVERIFY(!ViewerHandoff::videoNavigationUseful(makeModel("", &owner)));
    }

    void rowAfterDelete_data()
    {
        QTest::addColumn<int>("noted");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("row");
        // Five files were listed and row 2 went: the file from row 3 moves up into row 2, so the
        // number stays the same.
        QTest::newRow("middle file: next takes its row") << 2 << 1 << 4 << -1 << 2;
        // Rows 0 to 3 are left, so the noted row 4 no longer exists and the choice goes back to
        // the top.
        QTest::newRow("last file: row 0") << 4 << 1 << 4 << -1 << 0;
        // With more than one file deleted the noted row 1 is not used; the model's current row, 3,
        // decides.
        QTest::newRow("several: current index") << 1 << 3 << 5 << 3 << 3;
        QTest::newRow("nothing left") << 0 << 1 << 0 << -1 << -1;
    }

    void rowAfterDelete()
    {
        QFETCH(int, noted);
        QFETCH(int, count);
        QFETCH(int, left);
        QFETCH(int, current);
        QFETCH(int, row);
        QCOMPARE(ViewerHandoff::rowAfterDelete(noted, count, left, current), row);
    }

    void editorGetsFirstSelectedFile()
    {
        QWidget page;
        auto* model = makeModel("ppp", &page);
        QItemSelectionModel selection(model);
        ViewerHandoff handoff(&page, nullptr, &selection);
        QSignalSpy tabs(&handoff, &ViewerHandoff::tabRequested);
        handoff.onEditorAction();
        QCOMPARE(tabs.count(), 0); // nothing selected
        // Row 2 is selected before row 1 on purpose: the editor must get the file picked first,
        // not the one highest in the list.
        selection.select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection.select(model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QMimeData* mime = handoff.editorMimeData();
        QVERIFY(mime);
        QCOMPARE(mime->urls().size(), 1);
        QCOMPARE(mime->urls().first().toLocalFile(), QStringLiteral("/f/2.x"));
        // The caller owns the returned data. It was not given to a drag or the clipboard, so it is
        // deleted here.
        delete mime;
        handoff.onEditorAction();
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(tabs.at(0).at(0).toString(), QStringLiteral("editor"));
        QCOMPARE(tabs.at(0).at(2).toString(), QStringLiteral("open"));
    }

    void videoNavigationMovesCurrentAndAnnounces()
    {
        QWidget page;
        auto* model = makeModel("vpva", &page);
        QItemSelectionModel selection(model);
        // Set before the handoff and the spy exist, so this first move is not counted among the
        // changes.
        selection.setCurrentIndex(model->index(2, 0), QItemSelectionModel::ClearAndSelect);
        ViewerHandoff handoff(&page, nullptr, &selection);
        QSignalSpy changes(&handoff, &ViewerHandoff::videoChange);
        handoff.onVideoNavigate(1);
        QCOMPARE(selection.currentIndex().row(), 3);
        // Row 3 is the last row, so the search wraps round and finds the video in row 0.
        handoff.onVideoNavigate(1);
        QCOMPARE(selection.currentIndex().row(), 0);
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.at(1).at(0).toString(), QStringLiteral("/f/0.x"));

        // This spy starts only now, so the single signal counted comes from the call below.
        QSignalSpy enabled(&handoff, &ViewerHandoff::videoNavigationEnabled);
        handoff.updateVideoNavigation();
        QCOMPARE(enabled.count(), 1);
        QVERIFY(enabled.at(0).at(0).toBool());
    }

    void animatedGifPlaysOverThePage()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg not usable here");
        QTemporaryDir dir;
        const QString gif = dir.filePath(QStringLiteral("anim.gif"));
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=40x30:d=1:r=10", gif});
        QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);

        QWidget page;
        // The page must be shown: a child reports isVisible only when its parents are visible too.
        page.resize(400, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QStandardItemModel model;
        FileItem item;
        item.filePath = gif;
        item.fileType = 0;
        // The count in the item marks the file as animated.
        item.imageCount = 10;
        item.width = 40;
        item.height = 30;
        auto* row = new QStandardItem;
        row->setData(gif, ImageFileModel::FilePathRole);
        row->setData(QVariant::fromValue(item), ImageFileModel::FileItemRole);
        model.appendRow(row);
        QItemSelectionModel selection(&model);
        ViewerHandoff handoff(&page, nullptr, &selection);
        handoff.playItem(model.index(0, 0));
        QVERIFY(handoff.gifPlayer()->isVisible());
        // Attached after playItem, which works because started comes only at the end of the zoom,
        // once the event loop runs.
        QSignalSpy started(handoff.gifPlayer(), &GifPlayerWidget::started);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);

        // A one-frame GIF is a picture: nothing plays.
        handoff.gifPlayer()->stopPlay();
        // Stopping takes time. Without this wait the player could still be visible from the first
        // run, and the last check would fail for the wrong reason.
        QTRY_VERIFY_WITH_TIMEOUT(handoff.gifPlayer()->isHidden(), 10000);
        // The file on disk still has its ten frames; only the item's count changes, and that is
        // enough to keep the player hidden.
        item.imageCount = 1;
        model.item(0)->setData(QVariant::fromValue(item), ImageFileModel::FileItemRole);
        handoff.playItem(model.index(0, 0));
        QVERIFY(handoff.gifPlayer()->isHidden());
    }
};

QTEST_MAIN(TestHandoff)
#include "tst_handoff.moc"
