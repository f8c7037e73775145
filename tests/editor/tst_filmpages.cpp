/*
 * Checks how a film page schedules, merges and ends its runs, and how the looks page lists presets
 * and renders thumbnails and previews. A minimal page with counters exercises the shared base: a
 * request starts a run at once or after a delay, the result comes back through the event loop, and
 * finishing it releases a held request or a pending leave. The looks page is then driven through
 * its list and slider, over preset folders in a temporary directory. Results are asynchronous, so
 * spies are set up before the step they watch.
 */
#include "TestSupport.h"

#include "common/shell/Resources.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/film/EditorFilmCurveItemDelegate.h"
#include "editor/film/EditorFilmCurveWidget.h"
#include "editor/pageparts/EditorFilmWidget.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/FilterProcessor.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The smallest page: one run of the film worker per task, counted.
class TestPage : public EditorFilmWidget {
    Q_OBJECT
public:
    // An immediate page starts its run inside requestTask(); otherwise the request waits for a
    // short delay. The flag lets each test choose whether a request is running or merely
    // scheduled.
    explicit TestPage(bool immediate)
    {
        setImmediate(immediate);
        m_worker = new FilterFilmWorker;
    }
    ~TestPage() override
    {
        // A run may still be using the worker, so runs are stopped before it is deleted. This has
        // to happen here: the base destructor runs later, when the worker is already gone.
        stopRuns();
        delete m_worker;
    }

    QString filterTitle() const override { return QStringLiteral("test"); }
    ActionProperty actionProperty(bool) override { return ActionProperty(); }
    bool acceptsProperty(const ActionProperty&) const override { return false; }
    bool isSelectionCommitted() const override { return false; }
    void setSelectionCommitted(bool) override {}
    void loadData() override { ++loads; }

    // The counters separate runs started, results delivered and lists loaded, so a test can see a
    // run that has begun but not yet answered.
    int runs = 0;
    int results = 0;
    int loads = 0;

public slots:
    // finishTask() comes last because it ends the task: a held request may start or a pending
    // leave complete from there, and by then the result has been counted and shown.
    void onProcessFinished(QImage image, ActionProperty, int) override
    {
        ++results;
        emitPreviewImage(image, QStringLiteral("test"));
        finishTask();
    }

protected:
    void runTask() override
    {
        ++runs;
        // The property has no path and so no look, which makes the worker return the picture
        // unchanged; a test compares the preview with its source on that ground.
        submit(m_worker, sourceImage(), ActionProperty(QStringLiteral("Film"), {{"mode", "Film"}}));
    }

private:
    FilterFilmWorker* m_worker = nullptr;
};

// Up to 16 x 16 each pixel has its own colour, with red at most 190 and green at most 165. In
// larger pictures qRgb() keeps the low eight bits, so at x = 22 the red of 260 wraps to 4; the
// 2000 x 2000 picture is used for its size alone.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(40 + 10 * x, 60 + 7 * y, 128));
    return image;
}

bool touch(const QString& path)
{
    QFile file(path);
    // The length is passed explicitly because the text starts with a zero byte and would count as
    // empty as a C string. The listing tests need the file to exist, not to hold a real curve.
    return file.open(QIODevice::WriteOnly) && file.write("\0\0", 2) == 2;
}

} // namespace

// The first group of tests covers the page base through TestPage, the second the looks page with
// its delegate. Every test starts with preset folders that exist but are empty.
class TestFilmPages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    void init()
    {
        m_resources.reset(new QTemporaryDir);
        QVERIFY(m_resources->isValid());
        // The folders are made below the temporary directory. Tests add preset files where they
        // need them, and the fixed looks are listed without any.
        for (const char* folder : {"res/curves/basic", "res/curves/free", "res/curves/zud"})
            QVERIFY(QDir(m_resources->path()).mkpath(QString::fromLatin1(folder)));
        setExternalResourcePath(m_resources->path());
    }
    void cleanup() { setExternalResourcePath(QString()); }

    // ---- page base ----
    void groupColorsRepeatEveryNine()
    {
        QCOMPARE(EditorFilmWidget::groupColor(0), QColor(0xa5acb2));
        // Nine colours are in use, so index 9 wraps to index 0.
        QCOMPARE(EditorFilmWidget::groupColor(9), EditorFilmWidget::groupColor(0));
        QCOMPARE(EditorFilmWidget::groupColor(4), QColor(0x1e69a2));
        QCOMPARE(EditorFilmWidget::gridMargins(), QMargins(8, 0, 8, 0));
    }

    void enteringTwiceBuildsTheListOnce()
    {
        TestPage page(false);
        // The two pictures differ in size so that results can be told apart: the first is the
        // source of the preview, the second that of the thumbnails.
        page.setImages(picture(8, 8), picture(4, 4));
        page.enter(ActionProperty(), false);
        page.enter(ActionProperty(), true);
        // The list is loaded on the first enter() and kept, even though the second call passes
        // another flag.
        QCOMPARE(page.loads, 1);
    }

    void requestsWithinTheDelayGiveOneRun()
    {
        TestPage page(false);
        page.setImages(picture(8, 8), picture(4, 4));
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        page.requestTask();
        page.requestTask();
        page.requestTask();
        // Nothing has run yet, since the requests merely wait for the delay, which needs the event
        // loop. QTRY_COMPARE below spins that loop until the one merged run has delivered.
        QCOMPARE(page.runs, 0);
        QTRY_COMPARE(page.results, 1);
        QVERIFY(!page.isBusy());
        QVERIFY(!page.isTaskScheduled());
        QCOMPARE(page.runs, 1);
        QCOMPARE(previews.count(), 1);
        QCOMPARE(previews.first().at(0).value<QImage>(), picture(8, 8));
    }

    void requestDuringAnImmediateRunRunsAfterIt()
    {
        TestPage page(true);
        page.setImages(picture(8, 8), picture(4, 4));
        page.requestTask();
        QCOMPARE(page.runs, 1);
        QVERIFY(page.isBusy());
        // A request during a run is remembered, not started, so the count stays at 1 until the
        // first result is in. Then exactly one more run follows.
        page.requestTask();
        QCOMPARE(page.runs, 1);
        QTRY_COMPARE(page.results, 2);
        QCOMPARE(page.runs, 2);
        QVERIFY(!page.isTaskScheduled());
    }

    void leaveWhenIdleFinishesAtOnce()
    {
        TestPage page(false);
        QSignalSpy finished(&page, &EditorFilmWidget::finished);
        // The page is not immediate, so this request is scheduled but not running. That counts as
        // idle, and leave() can finish without waiting.
        page.requestTask();
        page.leave();
        QCOMPARE(finished.count(), 1);
        // The scheduled run was dropped with the leave.
        QVERIFY(!page.isTaskScheduled());
        QCOMPARE(page.runs, 0);
    }

    void leaveDuringARunFinishesAfterItsResult()
    {
        TestPage page(true);
        page.setImages(picture(8, 8), picture(4, 4));
        QSignalSpy finished(&page, &EditorFilmWidget::finished);
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        page.requestTask();
        QVERIFY(page.isBusy());
        page.leave();
        // The run cannot be cut short, so the leave is held until its result arrives. A second
        // leave() in the meantime must not bring a second finished signal.
        QVERIFY(page.isLeavePending());
        page.leave();
        QCOMPARE(finished.count(), 0);
        // A request while the leave is pending is dropped.
        page.requestTask();
        QTRY_COMPARE(finished.count(), 1);
        // The result of the run under way is still shown, although the page is being left.
        QCOMPARE(previews.count(), 1);
        QCOMPARE(page.results, 1);
        QVERIFY(!page.isLeavePending());
        QVERIFY(!page.isTaskScheduled());
        QCOMPARE(page.runs, 1);
    }

    void enteringAgainDuringALeaveKeepsTheNextRequest()
    {
        TestPage page(true);
        page.setImages(picture(8, 8), picture(4, 4));
        page.requestTask();
        page.leave();
        QVERIFY(page.isLeavePending());
        // Entering withdraws the pending leave. The request after it is therefore held for when
        // the first run ends, where the same request during a leave would be dropped; hence two
        // results.
        page.enter(ActionProperty(), false);
        page.requestTask();
        QTRY_COMPARE(page.results, 2);
        QCOMPARE(page.runs, 2);
    }

    void pageDestroyedMidRunWaitsForTheRun()
    {
        // A big enough picture that the run is still under way when the page goes.
        auto* page = new TestPage(true);
        page->setImages(picture(2000, 2000), picture(4, 4));
        // Fetched while the page is alive; the spy keeps what it recorded after the page is
        // deleted.
        FilterProcessor* processor = page->processor();
        QSignalSpy done(processor, &FilterProcessor::processFinished);
        page->requestTask();
        QCOMPARE(page->runsInFlight(), 1);
        // No event loop runs between this line and the check, so the finished signal counted there
        // has to be delivered while the destructor waits for the run.
        delete page;
        // The run had returned before the worker went: nothing is left in flight.
        QCOMPARE(done.count(), 1);
    }

    // ---- looks page ----
    void emptyFoldersListTheNamedLooks()
    {
        EditorFilmCurveWidget page(false);
        page.setImages(picture(8, 8), picture(4, 4));
        page.enter(ActionProperty(), false);
        const QList<FilmCurveItem*>& entries = page.entries();
        // The nine fixed entries are listed whether or not their files exist: "none", "@Cinema"
        // and seven names that point into the basic folder.
        QCOMPARE(entries.size(), 9);
        const QStringList names{"", "@Cinema", "crossprocess.acv", "velvia.acv", "provia.acv",
                                "portra.acv", "agfa.acv", "Kinsfolk.acv", "Primavera.acv"};
        const QString basic = m_resources->path() + "/res/curves/basic/";
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(entries[i]->name, names[i]);
            // The first two entries are not files: "none" has an empty path and "@Cinema" is its
            // own path.
            if (i >= 2)
                QCOMPARE(entries[i]->path, basic + names[i]);
        }
        QCOMPARE(entries[0]->path, QString());
        QCOMPARE(entries[0]->title, QStringLiteral("none"));
        QCOMPARE(entries[1]->path, QStringLiteral("@Cinema"));
        QCOMPARE(entries[7]->title, QStringLiteral("Kinsfolk"));
        QCOMPARE(entries[8]->title, QStringLiteral("Primavera"));
        QCOMPARE(entries[0]->color, EditorFilmWidget::groupColor(0));
        QCOMPARE(entries[8]->color, EditorFilmWidget::groupColor(1));
        QCOMPARE(page.listWidget()->indexOf(basic + "agfa.acv"), 6);
    }

    void folderPresetsSortAndGroup()
    {
        const QString free = m_resources->path() + "/res/curves/free/";
        const QString zud = m_resources->path() + "/res/curves/zud/";
        for (const char* name : {"b.acv", "B-Warm.acv", "Alpha-Cold.acv", "notes.txt"})
            QVERIFY(touch(free + name));
        // A folder with the preset suffix must not be listed, and neither must notes.txt. That
        // leaves three files in free and one in zud, so 9 + 4 = 13 entries.
        QVERIFY(QDir(free).mkdir("Sub.acv"));
        QVERIFY(touch(zud + "b.acv"));
        EditorFilmCurveWidget page(false);
        page.setImages(picture(8, 8), picture(4, 4));
        page.enter(ActionProperty(), false);
        const QList<FilmCurveItem*>& entries = page.entries();
        QCOMPARE(entries.size(), 13);
        struct Row {
            const char* group;
            const char* title;
            QString path;
        };
        // The folder entries follow the nine fixed ones, free before zud, and are sorted within
        // each folder. Groups "B" and "b" count as different.
        const Row rows[] = {{"Alpha", "Cold", free + "Alpha-Cold.acv"},
                            {"B", "BWarm", free + "B-Warm.acv"},
                            {"b", "b", free + "b.acv"},
                            {"b", "b", zud + "b.acv"}};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(entries[9 + i]->group, QString::fromLatin1(rows[i].group));
            QCOMPARE(entries[9 + i]->title, QString::fromLatin1(rows[i].title));
            QCOMPARE(entries[9 + i]->path, rows[i].path);
        }
        // The fixed looks use colours 0 and 1, so the first folder group, Alpha, gets 2 and the
        // next, B, gets 3.
        QCOMPARE(entries[9]->color, EditorFilmWidget::groupColor(2));
        QCOMPARE(entries[10]->color, EditorFilmWidget::groupColor(3));
        // The same group across the two folders keeps one colour.
        QCOMPARE(entries[12]->color, entries[11]->color);
    }

    // The position of the hyphen decides. At 0 the group is empty; at 1 the letter before it is
    // the group but the title keeps it, so "B-Warm" gives "B" and "BWarm"; further on, as in
    // "Vintage-Warm", the name splits into group and title.
    void hyphenRules_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("title");
        QTest::newRow("no hyphen names both") << "Plain.acv" << "Plain" << "Plain";
        QTest::newRow("hyphen at 1 drops it") << "B-Warm.acv" << "B" << "BWarm";
        QTest::newRow("hyphen later splits") << "Vintage-Warm.acv" << "Vintage" << "Warm";
        QTest::newRow("leading hyphen has no group") << "-Warm.acv" << "" << "Warm";
    }
    void hyphenRules()
    {
        QFETCH(QString, file);
        QFETCH(QString, group);
        QFETCH(QString, title);
        const QString folder = m_resources->path() + "/res/curves/free";
        QVERIFY(touch(folder + "/" + file));
        const QList<FilmCurveItem*> items = EditorFilmCurveWidget::listCurveFolder(folder);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0]->group, group);
        QCOMPARE(items[0]->title, title);
        // listCurveFolder() hands its items to the caller, who has to delete them.
        qDeleteAll(items);
    }

    void thumbnailsRenderNoneFirstThenThePreview()
    {
        EditorFilmCurveWidget page(false);
        page.setImages(picture(16, 16), picture(4, 4));
        QStringList order;
        // Connected before enter(), so the first result is recorded too. The property's name tells
        // a thumbnail from a preview, and its path tells which look was rendered.
        connect(page.processor(), &FilterProcessor::processFinished, &page,
                [&order](QImage, ActionProperty property, int) {
                    order << property.name() + ":" + property.value("path").toString();
                });
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        page.enter(ActionProperty(), false);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 10000);
        // Nine thumbnails and one preview. The preview comes last, so its signal also means that
        // the whole chain is done.
        QCOMPARE(order.size(), 10);
        QCOMPARE(order.first(), QStringLiteral("Thumbnail:"));
        QCOMPARE(order[1], QStringLiteral("Thumbnail:@Cinema"));
        QCOMPARE(order.last(), QStringLiteral("Film:"));
        for (const FilmCurveItem* entry : page.entries())
            QVERIFY(!entry->thumbnail.isNull());
        // "none" changes nothing, so its thumbnail is exactly the small picture given to
        // setImages().
        QCOMPARE(page.entries()[0]->thumbnail, picture(4, 4));
        // "@Cinema" is a look: its thumbnail differs from the photo.
        QVERIFY(page.entries()[1]->thumbnail != picture(4, 4));
        QCOMPARE(previews.first().at(1).toString(), QStringLiteral("none"));
        QVERIFY(!page.isBusy());
        // -1 means that no thumbnail is being rendered.
        QCOMPARE(page.thumbnailIndex(), -1);
    }

    void clickRendersOnlyThePreview()
    {
        EditorFilmCurveWidget page(false);
        page.setImages(picture(16, 16), picture(4, 4));
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        page.enter(ActionProperty(), false);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 10000);
        QStringList names;
        // Connected after the first chain has ended, so the list holds nothing but the run caused
        // by the click. A single "Film" entry proves that the thumbnails were not rendered again.
        connect(page.processor(), &FilterProcessor::processFinished, &page,
                [&names](QImage, ActionProperty property, int) { names << property.name(); });
        emit page.listWidget()->fileSelected(QStringLiteral("@Cinema"), false);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 2, 10000);
        QCOMPARE(names, QStringList{"Film"});
        QCOMPARE(previews.last().at(1).toString(), page.entries()[1]->title);
        QVERIFY(previews.last().at(0).value<QImage>() != picture(16, 16));
        QCOMPARE(page.renderedIndex(), 1);
    }

    void doubleClickAcceptsWithoutARun()
    {
        EditorFilmCurveWidget page(false);
        page.setImages(picture(16, 16), picture(4, 4));
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        page.enter(ActionProperty(), false);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 10000);
        QSignalSpy accepted(&page, &EditorFilmWidget::accepted);
        // The second argument marks a double click, which accepts the look and leaves the page
        // idle; the same signal with false would render a preview.
        emit page.listWidget()->fileSelected(QStringLiteral("@Cinema"), true);
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!page.isBusy());
        QVERIFY(!page.isTaskScheduled());
    }

    void strengthChangeMidChainRunsOneMoreChain()
    {
        EditorFilmCurveWidget page(false);
        page.setImages(picture(16, 16), picture(4, 4));
        int thumbnails = 0;
        connect(page.processor(), &FilterProcessor::processFinished, &page,
                [&](QImage, ActionProperty property, int) {
                    if (property.name() != QLatin1String("Thumbnail"))
                        return;
                    // The count passes 2 once, so the slider is moved a single time, with two
                    // different values in a row. Both changes fall into the running chain and must
                    // be merged into one further chain.
                    if (++thumbnails == 2) {
                        page.strengthBox()->setValue(120);
                        page.strengthBox()->setValue(130);
                    }
                });
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        page.enter(ActionProperty(), false);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 2, 10000);
        QTRY_VERIFY(!page.isBusy());
        QVERIFY(!page.isTaskScheduled());
        // Two full chains make 2 * 9 = 18 thumbnails: the first is completed, not broken off. One
        // chain for each slider change would have made 27.
        QCOMPARE(thumbnails, 2 * page.entries().size());
        QCOMPARE(previews.count(), 2);
    }

    // The slider shows percent, bounded to 50 to 150. The stored factor is multiplied by 100 and
    // cut off, not rounded, so 0.999 gives 99.9 and shows 99.
    void storedStrengthShowsOnTheSlider_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("2.0 is bounded to 150") << 2.0 << 150;
        QTest::newRow("0.3 is bounded to 50") << 0.3 << 50;
        QTest::newRow("0.999 truncates to 99") << 0.999 << 99;
    }
    void storedStrengthShowsOnTheSlider()
    {
        QFETCH(double, stored);
        QFETCH(int, shown);
        EditorFilmCurveWidget page(false);
        page.setImages(picture(8, 8), picture(4, 4));
        page.enter(ActionProperty(QStringLiteral("Film"),
                                  {{"mode", "Film"}, {"path", "@Cinema"}, {"strength", stored}}),
                   true);
        QCOMPARE(page.strengthBox()->intValue(), shown);
        QCOMPARE(page.listWidget()->currentFilePath(), QStringLiteral("@Cinema"));
        const ActionProperty property = page.actionProperty(false);
        QCOMPARE(property.name(), QStringLiteral("Film"));
        QCOMPARE(property.value("mode").toString(), QStringLiteral("Film"));
        QCOMPARE(property.value("path").toString(), QStringLiteral("@Cinema"));
        // The property is built from the slider, not from the stored value, so a stored 2.0 comes
        // back as 1.5.
        QCOMPARE(property.value("strength").toDouble(), shown / 100.0);
        QVERIFY(!property.contains("histogram"));
    }

    void unknownPathSelectsNone()
    {
        EditorFilmCurveWidget page(false);
        page.setImages(picture(8, 8), picture(4, 4));
        // Selecting "@Cinema" first makes the fallback visible: if the unknown path were ignored,
        // that look would stay current.
        page.enter(ActionProperty(QStringLiteral("Film"), {{"mode", "Film"}, {"path", "@Cinema"}}), false);
        page.enter(ActionProperty(QStringLiteral("Film"), {{"mode", "Film"}, {"path", "/gone.acv"}}), false);
        QCOMPARE(page.listWidget()->currentFilePath(), QString());
        // With "none" current, false gives a null property, while true gives one that carries the
        // title.
        QVERIFY(page.actionProperty(false).isNull());
        QCOMPARE(page.actionProperty(true).value("title").toString(), QStringLiteral("none"));
    }

    void modesAccepted_data()
    {
        QTest::addColumn<bool>("duotone");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("accepts");
        QTest::newRow("film takes Film") << false << "Film" << true;
        QTest::newRow("film rejects Duotone") << false << "Duotone" << false;
        QTest::newRow("duotone takes Duotone") << true << "Duotone" << true;
        QTest::newRow("duotone rejects Film") << true << "Film" << false;
    }
    void modesAccepted()
    {
        QFETCH(bool, duotone);
        QFETCH(QString, mode);
        QFETCH(bool, accepts);
        // The constructor flag picks the mode the page works for, and it accepts layers of that
        // mode alone.
        EditorFilmCurveWidget page(duotone);
        QCOMPARE(page.acceptsProperty(ActionProperty(QStringLiteral("Film"), {{"mode", mode}})), accepts);
    }

    void delegateCoversTheTile()
    {
        // Covering takes the larger of the two scales and centres the overhang. Here max(100 /
        // 200, 100 / 100) = 1 keeps the size, and x becomes 10 + (100 - 200) / 2 = -40.
        const QRectF wide = EditorFilmCurveItemDelegate::coverRect(QSize(200, 100), QRect(10, 20, 100, 100));
        QCOMPARE(wide, QRectF(-40, 20, 200, 100));
        // The scale is max(100 / 50, 100 / 100) = 2, so the picture becomes 100 x 200 and y is
        // (100 - 200) / 2 = -50.
        const QRectF tall = EditorFilmCurveItemDelegate::coverRect(QSize(50, 100), QRect(0, 0, 100, 100));
        QCOMPARE(tall, QRectF(0, -50, 100, 200));
    }

private:
    // Holds the folder of the current test; init() replaces it, which removes the old one from
    // disk.
    QScopedPointer<QTemporaryDir> m_resources;
};

QTEST_MAIN(TestFilmPages)
#include "tst_filmpages.moc"
