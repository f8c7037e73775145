/*
 * Drives the light leak page as a user would and compares its list, runs, previews and stored
 * layer with pictures written for the test. Most tests write small PNG files into a temporary
 * resource tree, enter the page so that it builds its list, and wait while it renders thumbnails
 * and then a preview. Spies and run logs watch that chain, so they are connected before the action
 * they measure, and after openPage where the opening chain must not count. The resource path and
 * the testing mode are shared by the whole process, so init and cleanup set them around the tests.
 */
#include "FilmTestSupport.h"
#include "TestSupport.h"

#include "common/shell/AppLog.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/film/EditorFilmControls.h"
#include "editor/film/EditorFilmLightLeakItemDelegate.h"
#include "editor/film/EditorFilmLightLeakWidget.h"
#include "editor/render/LayerPicture.h"
#include "editor/pagebase/CompositionModeComboBox.h"
#include "editor/filter/FilterProcessor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Red depends on the column and green on the row, so a flip or a picture of the wrong size shows
// in a comparison. The sums stay within a byte at the sizes used: at 16 by 12 the last pixel has
// red 30 + 9 * 15 = 165 and green 50 + 6 * 11 = 116. The pixels are opaque, so qRgb values are
// valid in a premultiplied image as they stand.
QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(30 + 9 * x, 50 + 6 * y, 90));
    return image;
}

// Left half coloured, right half black: a flip shows.
QImage halfLit(const QColor& colour)
{
    // Columns 0 to 3 take the colour and columns 4 to 7 stay black. With the Screen mode, which
    // the page uses by default, black leaves the photo unchanged, so the leak brightens one side
    // alone.
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.fillRect(0, 0, 4, 6, colour);
    return image;
}

// QImage::save does not create folders, so the path is made first; mkpath also succeeds when the
// folder is already there. PNG is lossless, so the page reads back the exact pixels. The result is
// false when either step fails, and callers wrap it in QVERIFY.
bool writePicture(const QString& path, const QImage& image = halfLit(QColor(255, 120, 40)))
{
    return QDir().mkpath(QFileInfo(path).path()) && image.save(path, "PNG");
}

// Looks the key up in the page's own translation context. Without a loaded translation Qt hands
// back the key itself, so a comparison made with this text holds in both cases.
QString pageText(const char* key)
{
    return QCoreApplication::translate("EditorFilmLightLeakWidget", key);
}

} // namespace

// Qt Test calls the private slots in the order they are declared, with init and cleanup around
// each data row. A _data function runs before the init of its rows, so m_free and m_zud do not yet
// point at the row's folder there; rows therefore hold bare file names, and the test body adds the
// folder.
class TestFilmLightLeakPage : public QObject {
    Q_OBJECT

private:
    // Owns the folder on disk: replacing or destroying the object removes the folder with its
    // pictures, so no picture of one row is left for the next.
    std::unique_ptr<QTemporaryDir> m_resources;
    // Both folder paths end in a slash, so a file name can be appended directly and the result
    // compared with the path of an entry.
    QString m_free;
    QString m_zud;

    // A shown page with its list built and the first chain of runs done.
    std::unique_ptr<EditorFilmLightLeakWidget> openPage()
    {
        // Pictures must be on disk before this helper is called, because the page builds its list
        // while it is entered. A null result means that the window was not exposed or the runs did
        // not settle, so callers check the pointer before using it.
        auto page = std::make_unique<EditorFilmLightLeakWidget>();
        page->resize(360, 520);
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get()))
            return nullptr;
        // The first image is the source of the preview and the second, smaller one the source of
        // the thumbnails. Both are handed over before enter, which starts the rendering.
        page->setImages(photo(16, 12), photo(4, 3));
        page->enter(ActionProperty(), false);
        if (!settled(page.get()))
            return nullptr;
        return page;
    }

private slots:
    // Qt can carry a custom type through queued signals, and through the arguments a spy records,
    // only once its meta-type is known, so this runs before the first test.
    void initTestCase() { ActionProperty::registerMetaType(); }
    void init()
    {
        m_resources.reset(new QTemporaryDir);
        QVERIFY(m_resources->isValid());
        m_free = m_resources->path() + "/res/lightleaks/free/";
        m_zud = m_resources->path() + "/res/lightleaks/zud/";
        // Both folders exist but are empty at the start of a row; a test adds the files it needs,
        // or removes the folders to see the page cope without them.
        QVERIFY(QDir().mkpath(m_free) && QDir().mkpath(m_zud));
        setExternalResourcePath(m_resources->path());
        setTestingMode(false);
    }
    void cleanup()
    {
        // Runs after a failed row too, so a test that stops early does not leave its resource path
        // or the testing mode to the next one.
        setExternalResourcePath(QString());
        setTestingMode(false);
    }

    void namingRules_data()
    {
        // The part after the last hyphen is cut from the base name, and a lower-case f there
        // selects the fill type. The title then loses the first hyphen that remains: "Sun-Glow-2"
        // becomes the name "Sun-Glow" and the title "SunGlow". The case of the letter matters, so
        // "-F" is cut like a number but keeps the stretch type.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("type");
        QTest::newRow("final -f fills") << "Sunset-f.png" << "Sunset" << "Sunset" << "fill";
        QTest::newRow("final -F is cut but stretches") << "Sunset-F.png" << "Sunset" << "Sunset" << "stretch";
        QTest::newRow("last part cut, first hyphen dropped from the title")
            << "Sun-Glow-2.png" << "Sun-Glow" << "SunGlow" << "stretch";
        QTest::newRow("fill with a two-part name") << "Warm-Sun-f.png" << "Warm-Sun" << "WarmSun" << "fill";
        QTest::newRow("numbered copy") << "Glow-1.png" << "Glow" << "Glow" << "stretch";
        QTest::newRow("no hyphen") << "Glow.png" << "Glow" << "Glow" << "stretch";
    }
    void namingRules()
    {
        QFETCH(QString, file);
        QVERIFY(writePicture(m_free + file));
        // The function can be called without a page, and the caller owns the items it returns,
        // hence the qDeleteAll at the end.
        const QList<LightLeakItem*> items = EditorFilmLightLeakWidget::listLightLeakFolder(m_free);
        QCOMPARE(items.size(), 1);
        QTEST(items[0]->name, "name");
        QTEST(items[0]->title, "title");
        QTEST(items[0]->type, "type");
        QCOMPARE(items[0]->path, m_free + file);
        // Listing a folder reads names only. The picture and the thumbnail stay null until the
        // page needs them, which keeps a long folder cheap to list.
        QVERIFY(!items[0]->imageLoaded);
        QVERIFY(items[0]->image.isNull() && items[0]->thumbnail.isNull());
        qDeleteAll(items);
    }

    // The pictures the program ships: each has a caption of its own, so no two entries of the
    // list read the same.
    void shippedCaptionsAreDistinct()
    {
        // Undoes the temporary path set by init, so that the pictures come from the registered
        // bundle and not from the empty test folders.
        setExternalResourcePath(QString());
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
        EditorFilmLightLeakWidget page;
        page.setImages(photo(16, 12), photo(4, 3));
        page.enter(ActionProperty(), false);
        QStringList titles;
        for (const LightLeakItem* entry : page.entries())
            titles << entry->title;
        // One entry is the "none" entry, so more than two titles means at least two pictures; with
        // fewer the check for duplicates would prove little.
        QVERIFY2(titles.size() > 2, qPrintable(titles.join(", ")));
        // A set drops repeated titles, so its size equals the size of the list only when no two
        // captions are the same.
        QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), titles.size());
        QVERIFY(settled(&page));
    }


    void foldersMergeBeforeSorting()
    {
        // The names overlap on purpose. Glow-1 and Glow-2 shorten to the same name, and both must
        // stay in the list. Sunset-f and Sunset-F differ only in case, so they lie in different
        // folders, which also works on a file system that ignores case.
        for (const char* name : {"Blue.png", "Sunset-f.png", "Glow-1.png", "Glow-2.png", "Sun-Glow-2.png"})
            QVERIFY(writePicture(m_free + name));
        for (const char* name : {"Amber.png", "Sunset-F.png"})
            QVERIFY(writePicture(m_zud + name));
        // Two things that must not be listed: a file that is no picture, and a folder whose name
        // ends in .png. The second would slip through a filter that looks at names alone.
        QVERIFY(QFile(m_free + "notes.txt").open(QIODevice::WriteOnly));
        QVERIFY(QDir(m_free).mkdir("Folder.png"));

        EditorFilmLightLeakWidget page;
        page.setImages(photo(16, 12), photo(4, 3));
        page.enter(ActionProperty(), false);
        const QList<LightLeakItem*>& entries = page.entries();
        QStringList names;
        for (const LightLeakItem* entry : entries)
            names << entry->name;
        // Five files from one folder and two from the other, after the empty name of "none", give
        // eight entries. Amber comes from the second folder and still stands before Blue from the
        // first, which shows one sort over the merged list, not one per folder.
        QCOMPARE(names, QStringList({"", "Amber", "Blue", "Glow", "Glow", "Sun-Glow", "Sunset", "Sunset"}));
        QCOMPARE(entries[0]->path, QString());
        QCOMPARE(entries[0]->title, QStringLiteral("none"));
        QCOMPARE(entries[0]->type, QStringLiteral("stretch"));
        QCOMPARE(entries[1]->path, m_zud + "Amber.png");
        QCOMPARE(entries[5]->title, QStringLiteral("SunGlow"));
        // The two Sunset entries have equal names, so their order is left open. The type is
        // checked against the folder each one came from: the free folder holds the "-f" file.
        for (int i = 6; i < 8; ++i)
            QCOMPARE(entries[i]->type, entries[i]->path.startsWith(m_free) ? QStringLiteral("fill") : QStringLiteral("stretch"));
        QCOMPARE(entries[0]->color, EditorFilmWidget::groupColor(0));
        // The folder has no influence on the colour: "none" has the first group colour, and the
        // pictures of both folders share the second.
        for (int i = 1; i < entries.size(); ++i)
            QCOMPARE(entries[i]->color, EditorFilmWidget::groupColor(1));
        // The list widget and entries() use the same positions, so an index from one can be used
        // with the other.
        QCOMPARE(page.listWidget()->indexOf(m_zud + "Amber.png"), 1);
        QVERIFY(settled(&page));
    }

    void emptyFoldersListNoneAlone()
    {
        QVERIFY(QDir(m_resources->path() + "/res/lightleaks").removeRecursively());
        EditorFilmLightLeakWidget page;
        page.setImages(photo(16, 12), photo(4, 3));
        // Connected before enter, because the one preview expected here belongs to the chain that
        // enter starts.
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        page.enter(ActionProperty(), false);
        QCOMPARE(page.entries().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 20000);
        // With "none" the preview is the source photo, pixel for pixel, and the layer has no
        // parameters, so nothing would be stored.
        QCOMPARE(previews.first().at(0).value<QImage>(), photo(16, 12));
        QVERIFY(page.actionProperty(false).parameters().isEmpty());
    }

    void thumbnailsRenderEveryEntryThenThePreview()
    {
        QVERIFY(writePicture(m_free + "Amber.png"));
        // A second colour is needed so that the two thumbnails can differ; with the default
        // picture both would come out the same and the check further down would fail.
        QVERIFY(writePicture(m_free + "Blue.png", halfLit(QColor(40, 90, 255))));
        EditorFilmLightLeakWidget page;
        page.setImages(photo(16, 12), photo(4, 3));
        RunLog log(&page);
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        page.enter(ActionProperty(), false);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 20000);
        QStringList order;
        for (const ActionProperty& run : log.runs)
            order << run.name() + ":" + run.value("title").toString();
        // Three entries give three thumbnail runs in list order, and the preview of the current
        // entry closes the chain as a fourth run with another name.
        QCOMPARE(order, QStringList({"Thumbnail:none", "Thumbnail:Amber", "Thumbnail:Blue", "Film:none"}));
        // Thumbnails carry the picture itself, never a transform.
        for (const ActionProperty& run : log.runs) {
            QVERIFY(run.contains("image") && !run.contains("path"));
            QCOMPARE(run.value("transform").value<QTransform>(), QTransform());
        }
        // The entry for "none" keeps the small source as it is, while each picture must change it.
        // The comparison between the two pictures catches a thumbnail drawn from the wrong entry.
        QCOMPARE(page.entries()[0]->thumbnail, photo(4, 3));
        QVERIFY(page.entries()[1]->thumbnail != photo(4, 3));
        QVERIFY(page.entries()[2]->thumbnail != page.entries()[1]->thumbnail);
        QVERIFY(page.entries()[1]->imageLoaded && !page.entries()[1]->image.isNull());
        QCOMPARE(previews.first().at(1).toString(), QStringLiteral("none"));
        // The index of the thumbnail being rendered goes back to -1 once the chain is over, which
        // tells an idle page from one still working on the first entry, index 0.
        QCOMPARE(page.thumbnailIndex(), -1);
        QVERIFY(settled(&page));
    }

    void choosingAnEntryDrawsItsPicture()
    {
        QVERIFY(writePicture(m_free + "Amber.png"));
        QVERIFY(writePicture(m_free + "Blue-f.png", halfLit(QColor(40, 90, 255))));
        auto page = openPage();
        QVERIFY(page);
        // The spy and the log are made after openPage, so the opening chain is not counted and the
        // numbers below belong to the click alone.
        QSignalSpy previews(page.get(), &EditorFilmWidget::previewImage);
        RunLog log(page.get());
        QVERIFY(pointAtEntry(page->listWidget(), m_free + "Blue-f.png", QEvent::MouseButtonPress));
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 20000);
        QCOMPARE(previews.last().at(1).toString(), QStringLiteral("Blue"));
        // A new choice changes no thumbnail, so a single preview run is enough. The index is 2
        // because "none" and Amber come first.
        QCOMPARE(log.runs.size(), 1);
        QCOMPARE(log.runs.first().name(), QStringLiteral("Film"));
        QCOMPARE(page->selectedIndex(), 2);

        const ActionProperty layer = page->actionProperty(false);
        QCOMPARE(layer.name(), QStringLiteral("Film"));
        QCOMPARE(layer.text(), pageText("filter/lightleaks") + QStringLiteral(" \u2474 > Blue"));
        // Comparing the whole map also catches a key too many, such as the picture held in memory:
        // the layer names its picture by path. Opacity 90, scale 100 and Screen are the page's
        // defaults, and "fill" comes from the file name.
        const QVariantMap expected{{"mode", "LightLeak"},
                                   {"title", "Blue"},
                                   {"transform", QTransform()},
                                   {"path", m_free + "Blue-f.png"},
                                   {"type", "fill"},
                                   {"opacity", 90.0},
                                   {"scale", 100.0},
                                   {"compositionMode", int(QPainter::CompositionMode_Screen)}};
        QCOMPARE(layer.parameters(), expected);
        // The preview drawn from the picture in memory is the picture the stored layer gives.
        const QImage preview = previews.last().at(0).value<QImage>();
        // Without this check the next one could pass with two untouched photos, for example if
        // neither side had found the picture.
        QVERIFY(preview != photo(16, 12));
        QCOMPARE(preview, runFilm(photo(16, 12), layer.parameters()));
        QVERIFY(settled(page.get()));
    }

    void doubleClickAcceptsWithoutARun()
    {
        QVERIFY(writePicture(m_free + "Amber.png"));
        auto page = openPage();
        QVERIFY(page);
        QSignalSpy accepted(page.get(), &EditorFilmWidget::accepted);
        // The signal is emitted directly with true as its second argument, in place of a real
        // double click. The page must answer at once with accepted, and neither have a run going
        // nor one scheduled.
        emit page->listWidget()->fileSelected(m_free + "Amber.png", true);
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!page->isBusy() && !page->isTaskScheduled());
    }

    void commandsAccumulate_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QTransform>("expected");
        QTest::newRow("flipX twice is as before") << QStringList{"flipX", "flipX"} << QTransform();
        QTest::newRow("rotate90 then rotate270 is as before") << QStringList{"rotate90", "rotate270"} << QTransform();
        QTest::newRow("flipY") << QStringList{"flipY"} << QTransform().scale(1, -1);
        // QTransform applies the step added last to a point first, so the order shows in the
        // result. Flip then turn takes the point (1, 0) to (0, 1); turning first and flipping
        // second would take it to (0, -1).
        QTransform flipThenTurn;
        flipThenTurn.scale(-1, 1);
        flipThenTurn.rotate(90);
        QTest::newRow("flipX then rotate90 compose in order") << QStringList{"flipX", "rotate90"} << flipThenTurn;
    }
    void commandsAccumulate()
    {
        QFETCH(QStringList, commands);
        QFETCH(QTransform, expected);
        QVERIFY(writePicture(m_free + "Amber.png"));
        auto page = openPage();
        QVERIFY(page);
        // A picture is chosen first and its run awaited, because a click on an entry drops the
        // transform; the commands must come after it.
        QVERIFY(pointAtEntry(page->listWidget(), m_free + "Amber.png", QEvent::MouseButtonPress));
        QVERIFY(settled(page.get()));
        for (const QString& command : commands) {
            QVERIFY(commandButton(page.get(), command));
            // The clicks follow one another without waiting for a run, so each command has to
            // build on the page's current transform, not on the one last rendered.
            commandButton(page.get(), command)->click();
        }
        // Checked before waiting: the transform changes with the click itself, not with the result
        // of the run. The fuzzy comparison allows for rounding in multiplied matrices.
        QVERIFY(qFuzzyCompare(page->pageTransform(), expected));
        QVERIFY(settled(page.get()));
        QVERIFY(qFuzzyCompare(page->actionProperty(false).value("transform").value<QTransform>(), expected));
    }

    void flipDrawsTheMirroredPicture()
    {
        QVERIFY(writePicture(m_free + "Amber.png"));
        auto page = openPage();
        QVERIFY(page);
        QSignalSpy previews(page.get(), &EditorFilmWidget::previewImage);
        QVERIFY(pointAtEntry(page->listWidget(), m_free + "Amber.png", QEvent::MouseButtonPress));
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 20000);
        QVERIFY(settled(page.get()));
        // Keeps the unflipped preview, which is then compared with the second one. The wait for
        // exactly two previews shows that one click draws the picture once.
        const QImage plain = previews.last().at(0).value<QImage>();
        commandButton(page.get(), "flipX")->click();
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 2, 20000);
        const QImage flipped = previews.last().at(0).value<QImage>();
        QVERIFY(flipped != plain);
        QVariantMap layer = page->actionProperty(false).parameters();
        QCOMPARE(layer.value("transform").value<QTransform>(), QTransform().scale(-1, 1));
        QCOMPARE(flipped, runFilm(photo(16, 12), layer));
        // The lit half moved from the left to the right.
        QVERIFY(qRed(plain.pixel(1, 6)) > qRed(plain.pixel(14, 6)));
        QVERIFY(qRed(flipped.pixel(14, 6)) > qRed(flipped.pixel(1, 6)));
        QVERIFY(settled(page.get()));
    }

    void unknownCommandStartsNoRun()
    {
        QVERIFY(writePicture(m_free + "Amber.png"));
        auto page = openPage();
        QVERIFY(page);
        CoIconButton* flip = commandButton(page.get(), "flipX");
        // The button's command is read from this property at the time of the click, so changing it
        // here is enough to send a command the page does not know. The page must leave its
        // transform alone and schedule nothing.
        flip->setProperty("_cmd", QStringLiteral("spin"));
        flip->click();
        QCOMPARE(page->pageTransform(), QTransform());
        QVERIFY(!page->isBusy() && !page->isTaskScheduled());
    }

    void anotherClickDropsTheTransformAndHoverPreviewsWithoutIt()
    {
        QVERIFY(writePicture(m_free + "Amber.png"));
        QVERIFY(writePicture(m_free + "Blue.png", halfLit(QColor(40, 90, 255))));
        auto page = openPage();
        QVERIFY(page);
        QVERIFY(pointAtEntry(page->listWidget(), m_free + "Amber.png", QEvent::MouseButtonPress));
        QVERIFY(settled(page.get()));
        commandButton(page.get(), "rotate90")->click();
        QVERIFY(settled(page.get()));
        // Remembered to show below that hovering over another entry leaves the chosen entry's
        // transform in place, both in the page and in the run that follows the leave event.
        const QTransform turned = page->pageTransform();
        QVERIFY(!turned.isIdentity());

        // Before the selection is committed the preview follows the mouse.
        page->setSelectionCommitted(false);
        RunLog log(page.get());
        QVERIFY(pointAtEntry(page->listWidget(), m_free + "Blue.png", QEvent::MouseMove));
        QVERIFY(settled(page.get()));
        QCOMPARE(log.runs.last().value("title").toString(), QStringLiteral("Blue"));
        QCOMPARE(log.runs.last().value("transform").value<QTransform>(), QTransform());
        QCOMPARE(page->pageTransform(), turned);
        // Moving off the entries shows the current entry with its transform again.
        QEvent leave(QEvent::Leave);
        // The event goes to the inner list widget, the one that follows the mouse, and not to the
        // page's wrapper around it.
        QApplication::sendEvent(page->listWidget()->listWidget(), &leave);
        QVERIFY(settled(page.get()));
        QCOMPARE(log.runs.last().value("title").toString(), QStringLiteral("Amber"));
        QCOMPARE(log.runs.last().value("transform").value<QTransform>(), turned);

        // A click on another entry drops the flips and rotations.
        QVERIFY(pointAtEntry(page->listWidget(), m_free + "Blue.png", QEvent::MouseButtonPress));
        QVERIFY(settled(page.get()));
        QCOMPARE(page->pageTransform(), QTransform());
        QCOMPARE(log.runs.last().value("title").toString(), QStringLiteral("Blue"));
    }

    void sliderChangeRendersThumbnailsAgain()
    {
        QVERIFY(writePicture(m_free + "Amber.png"));
        auto page = openPage();
        QVERIFY(page);
        // Keeps the old pixels: QImage shares its data until one side changes, so this copy stays
        // as it is when the page replaces the thumbnail.
        const QImage before = page->entries()[1]->thumbnail;
        RunLog log(page.get());
        page->opacityBox()->setValue(40);
        QVERIFY(settled(page.get()));
        QStringList names;
        for (const ActionProperty& run : log.runs)
            names << run.name();
        // Opacity affects every thumbnail, so the chain runs again for "none" and Amber and ends
        // with the preview. The first run already carries the new value of 40.
        QCOMPARE(names, QStringList({"Thumbnail", "Thumbnail", "Film"}));
        QCOMPARE(log.runs.first().value("opacity").toDouble(), 40.0);
        QVERIFY(page->entries()[1]->thumbnail != before);
    }

    void enterRestoresBoundedValues_data()
    {
        // Opacity is held between 20 and 100 and scale between 100 and 200. A key missing from the
        // stored layer gives the default, so a row with only an opacity expects scale 100, and a
        // row with only a scale expects opacity 90.
        QTest::addColumn<QVariantMap>("layer");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<int>("scale");
        QTest::newRow("opacity 5 reads 20") << QVariantMap{{"mode", "LightLeak"}, {"opacity", 5}} << 20 << 100;
        QTest::newRow("opacity 150 reads 100") << QVariantMap{{"mode", "LightLeak"}, {"opacity", 150}} << 100 << 100;
        QTest::newRow("scale 250 reads 200") << QVariantMap{{"mode", "LightLeak"}, {"scale", 250}} << 90 << 200;
        QTest::newRow("scale 50 reads 100") << QVariantMap{{"mode", "LightLeak"}, {"scale", 50.0}} << 90 << 100;
        QTest::newRow("values in range stay")
            << QVariantMap{{"mode", "LightLeak"}, {"opacity", 55}, {"scale", 130}} << 55 << 130;
    }
    void enterRestoresBoundedValues()
    {
        QFETCH(QVariantMap, layer);
        QVERIFY(writePicture(m_free + "Amber.png"));
        EditorFilmLightLeakWidget page;
        page.setImages(photo(16, 12), photo(4, 3));
        layer.insert("path", m_free + "Amber.png");
        page.enter(ActionProperty("Film", layer), false);
        // Read straight after enter: the boxes, the current file and the selected index are
        // restored at once, before the runs are awaited.
        QTEST(page.opacityBox()->intValue(), "opacity");
        QTEST(page.scaleBox()->intValue(), "scale");
        QCOMPARE(page.listWidget()->currentFilePath(), m_free + "Amber.png");
        QCOMPARE(page.selectedIndex(), 1);
        QVERIFY(settled(&page));
    }

    void enterRestoresTheTransformAndEntry_data()
    {
        QTest::addColumn<QVariant>("transform");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QTransform>("expected");
        QTest::addColumn<int>("index");
        // The stored value may be missing or of the wrong type. Both give the identity, since a
        // text does not convert to a QTransform. A path that matches no entry falls back to index
        // 0, which is "none".
        QTest::newRow("stored transform") << QVariant::fromValue(QTransform().rotate(90)) << "Amber.png"
                                          << QTransform().rotate(90) << 1;
        QTest::newRow("no transform gives the identity") << QVariant() << "Amber.png" << QTransform() << 1;
        QTest::newRow("a text is not a transform") << QVariant("rotate") << "Amber.png" << QTransform() << 1;
        QTest::newRow("unknown path selects none") << QVariant() << "Missing.png" << QTransform() << 0;
    }
    void enterRestoresTheTransformAndEntry()
    {
        QFETCH(QVariant, transform);
        QFETCH(QString, file);
        QVERIFY(writePicture(m_free + "Amber.png"));
        EditorFilmLightLeakWidget page;
        page.setImages(photo(16, 12), photo(4, 3));
        QVariantMap layer{{"mode", "LightLeak"}, {"path", m_free + file}};
        // An invalid variant stands for a layer without the key, so nothing is inserted, which is
        // not the same as storing an empty value.
        if (transform.isValid())
            layer.insert("transform", transform);
        RunLog log(&page);
        page.enter(ActionProperty("Film", layer), false);
        QTEST(page.pageTransform(), "expected");
        QTEST(page.listWidget()->currentIndex(), "index");
        QVERIFY(settled(&page));
        // The stored entry is rendered with its transform.
        QCOMPARE(log.runs.last().name(), QStringLiteral("Film"));
        QTEST(log.runs.last().value("transform").value<QTransform>(), "expected");
    }

    void resetKeepsTheCompositionMode()
    {
        // Set before the page is built, because the composition mode box and its label are shown
        // in the testing mode only.
        setTestingMode(true);
        QVERIFY(writePicture(m_free + "Amber.png"));
        auto page = openPage();
        QVERIFY(page);
        QVERIFY(page->compositionModeBox()->isVisibleTo(page.get()));
        QVERIFY(page->compositionModeLabel()->isVisibleTo(page.get()));
        QVERIFY(pointAtEntry(page->listWidget(), m_free + "Amber.png", QEvent::MouseButtonPress));
        // Moves each setting away from its default, so that the checks after reset can tell a
        // restored value from one that was not touched. Reset puts back opacity, scale and
        // transform and leaves Multiply in place.
        page->compositionModeBox()->setCompositionMode(QPainter::CompositionMode_Multiply);
        page->opacityBox()->setValue(30);
        page->scaleBox()->setValue(180);
        commandButton(page.get(), "flipY")->click();
        QVERIFY(settled(page.get()));
        QVERIFY(page->canReset());
        RunLog log(page.get());
        page->reset();
        QCOMPARE(page->opacityBox()->intValue(), 90);
        QCOMPARE(page->scaleBox()->intValue(), 100);
        QCOMPARE(page->pageTransform(), QTransform());
        QCOMPARE(page->compositionModeBox()->compositionMode(), int(QPainter::CompositionMode_Multiply));
        QVERIFY(settled(page.get()));
        // Reset changes the sliders and so renders the thumbnails again before the preview, which
        // must still use the kept mode.
        QCOMPARE(log.runs.first().name(), QStringLiteral("Thumbnail"));
        QCOMPARE(log.runs.last().value("compositionMode").toInt(), int(QPainter::CompositionMode_Multiply));
    }

    void resetBeforeTheFirstEntryIsHarmless()
    {
        EditorFilmLightLeakWidget page;
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        // Neither images nor enter came before this call. Reset still ends in one preview, whose
        // image is null as there is no source, and it does not build the list.
        page.reset();
        QVERIFY(settled(&page));
        QCOMPARE(previews.count(), 1);
        QVERIFY(previews.first().at(0).value<QImage>().isNull());
        QVERIFY(page.entries().isEmpty());
    }

    void compositionModeHiddenOutsideTheTestingMode()
    {
        QVERIFY(writePicture(m_free + "Amber.png"));
        auto page = openPage();
        QVERIFY(page);
        QVERIFY(!page->compositionModeBox()->isVisibleTo(page.get()));
        QVERIFY(!page->compositionModeLabel()->isVisibleTo(page.get()));
        QVERIFY(pointAtEntry(page->listWidget(), m_free + "Amber.png", QEvent::MouseButtonPress));
        QVERIFY(settled(page.get()));
        // Hiding the box does not remove the mode from the layer: Screen is still written, so
        // rendering does not depend on the testing mode.
        QCOMPARE(page->actionProperty(false).value("compositionMode").toInt(), int(QPainter::CompositionMode_Screen));
    }

    void noneGivesNoLayerUnlessForced()
    {
        EditorFilmLightLeakWidget page;
        page.setImages(photo(16, 12), photo(4, 3));
        page.enter(ActionProperty(), true);
        QVERIFY(page.actionProperty(false).parameters().isEmpty());
        // The argument true asks for the layer even when it would have no effect: the path is
        // empty, but the mode and the title are there.
        const ActionProperty forced = page.actionProperty(true);
        QCOMPARE(forced.value("mode").toString(), QStringLiteral("LightLeak"));
        QCOMPARE(forced.value("path").toString(), QString());
        QCOMPARE(forced.value("title").toString(), QStringLiteral("none"));
        QVERIFY(settled(&page));
    }

    void acceptsLightLeakLayersOnly_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("accepted");
        // The mode is compared letter for letter. The layer's name cannot decide, because
        // Lensflare and LightLeak layers are both called "Film" here.
        QTest::newRow("LightLeak") << "LightLeak" << true;
        QTest::newRow("lower case") << "lightleak" << false;
        QTest::newRow("Overlay") << "Overlay" << false;
        QTest::newRow("Lensflare") << "Lensflare" << false;
    }
    void acceptsLightLeakLayersOnly()
    {
        QFETCH(QString, mode);
        EditorFilmLightLeakWidget page;
        QTEST(page.acceptsProperty(ActionProperty("Film", {{"mode", mode}})), "accepted");
    }

    void delegateCoversTheTileWithTheThumbnail()
    {
        LightLeakItem item;
        // The shape differs from the tile on purpose. Covering 10 by 10 takes a scale of 5, giving
        // 20 by 10 with the sides cut off; fitting it inside would give 10 by 5 and leave the
        // corners white.
        item.thumbnail = QImage(4, 2, QImage::Format_ARGB32_Premultiplied);
        item.thumbnail.fill(Qt::red);
        QImage tile(10, 10, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::white);
        EditorFilmLightLeakItemDelegate delegate;
        {
            QPainter painter(&tile);
            // The delegate receives the entry as a plain pointer inside a variant and does not own
            // it, so the item has to outlive the call. The block ends the painter before the tile
            // is read.
            delegate.paint(&painter, QString(), QVariant::fromValue(static_cast<void*>(&item)), QSize(10, 10),
                           QRect(0, 0, 10, 10), false);
        }
        QCOMPARE(tile.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(tile.pixelColor(9, 9), QColor(Qt::red));
        // Without a thumbnail the tile stays as it was.
        item.thumbnail = QImage();
        tile.fill(Qt::white);
        {
            QPainter painter(&tile);
            delegate.paint(&painter, QString(), QVariant::fromValue(static_cast<void*>(&item)), QSize(10, 10),
                           QRect(0, 0, 10, 10), false);
        }
        QCOMPARE(tile.pixelColor(5, 5), QColor(Qt::white));
    }

    void shippedPicturesReadAsDesigned()
    {
        const QString folder = TestSupport::buildDir() + "/resources/generated-filmoverlays/lightleaks";
        if (!QFileInfo(folder + "/free").isDir())
            QSKIP("the light leak pictures are not generated in this build");
        QStringList fills;
        int count = 0;
        for (const char* sub : {"/free", "/zud"}) {
            // The folder is passed without a closing slash here, unlike in namingRules, and the
            // paths of the items must still open.
            const QList<LightLeakItem*> items = EditorFilmLightLeakWidget::listLightLeakFolder(folder + sub);
            QVERIFY(!items.isEmpty());
            for (const LightLeakItem* item : items) {
                ++count;
                QVERIFY2(!readLayerPicture(item->path).isNull(), qPrintable(item->path));
                if (item->type == QLatin1String("fill"))
                    fills << item->name;
            }
            qDeleteAll(items);
        }
        QVERIFY(count >= 4);
        // The cover fit is asked for by a file name, and shipped.
        QVERIFY(!fills.isEmpty());
    }

    void lightControlsOpenOnTheLightLeakPage()
    {
        QVERIFY(writePicture(m_free + "Amber.png"));
        // The panel opens on the light leak page with no selection made. The two selectWidgetFor
        // calls then move to another tab and back, going by the mode of the layer.
        EditorFilmControls controls(EditorFilmControls::Lights, nullptr);
        auto* page = qobject_cast<EditorFilmLightLeakWidget*>(controls.widget(EditorFilmControls::LightLeak));
        QVERIFY(page);
        QCOMPARE(controls.currentWidget(), page);
        QCOMPARE(controls.tabWidget()->widget(EditorFilmControls::LightLeak)->property("text").toString(),
                 page->filterTitle());
        QVERIFY(controls.selectWidgetFor(ActionProperty("Film", {{"mode", "Lensflare"}})));
        QCOMPARE(controls.tabWidget()->currentId(), int(EditorFilmControls::Lensflare));
        QVERIFY(controls.selectWidgetFor(ActionProperty("Film", {{"mode", "LightLeak"}})));
        QCOMPARE(controls.currentWidget(), page);
    }

    // What the user reads under the shipped pictures: words of the language table, not the
    // file names' joined words. Last, as it loads the language the rows above run without.
    void shippedCaptionsComeFromTheLanguageTable()
    {
        setExternalResourcePath(QString());
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        // With the table loaded the first title reads "None"; the other tests see the bare key
        // "none". Titles are looked up while the list is built, so the language is loaded before
        // the page is entered.
        CoLanguage::loadLanguage("en");
        EditorFilmLightLeakWidget page;
        page.setImages(photo(16, 12), photo(4, 3));
        page.enter(ActionProperty(), false);
        QStringList titles;
        for (const LightLeakItem* entry : page.entries())
            titles << entry->title;
        // The exact list ties this test to the shipped pictures: adding, removing or renaming one,
        // or changing its words in the language table, means changing this line too.
        QCOMPARE(titles, QStringList({"None", "Amber", "Blue Corner", "Golden Streak", "Rose Flare", "Side Glow",
                                      "Top Glow"}));
        QVERIFY(settled(&page));
    }
};

// Creates the application object that the widgets need and runs the slots. The .moc file is
// included after it because a Q_OBJECT class declared in a .cpp file needs its generated code in
// the same unit.
QTEST_MAIN(TestFilmLightLeakPage)
#include "tst_filmlightleak.moc"
