/*
 * Checks the film page that lays an overlay picture over a photo: how picture files become list
 * entries, and how control settings become a stored layer and a preview. Before each test a
 * temporary resource tree is set up, and the tests write small pictures and a category list into
 * it before they make a page. A page gets its images first and then a layer through enter(), which
 * starts a run in the background. Results arrive later as preview signals, so tests wait with
 * settled() before they read them. Several previews are compared with runFilm() on the same photo
 * and layer, which ties what is shown to what is stored.
 */
#include "FilmTestSupport.h"
#include "TestSupport.h"

#include "common/pickers/ResourceCategory.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/film/EditorFilmControls.h"
#include "editor/film/EditorFilmOverlayWidget.h"
#include "editor/pagebase/BlendModeComboBox.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterProcessor.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Red grows with x and green with y, so neighbouring pixels differ and a changed or moved picture
// shows up in a comparison. At 16 by 12 the highest values are red 165 and green 116, well inside
// the range of a byte. The result depends on the size alone, so a test can call it again to get
// the expected image.
QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(30 + 9 * x, 50 + 6 * y, 90));
    return image;
}

// Left half coloured, right half dark: a flip shows.
QImage halfLit(const QColor& colour)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(QColor(20, 20, 20));
    QPainter painter(&image);
    painter.fillRect(0, 0, 4, 6, colour);
    return image;
}

// The folder is made first because save() does not create one. The file format follows the suffix
// of the path. A jpg does not keep exact pixels, so tests compare results that both read the file,
// not the drawn image.
bool writePicture(const QString& path, const QImage& image = halfLit(QColor(250, 220, 120)))
{
    return QDir().mkpath(QFileInfo(path).path()) && image.save(path);
}

// A short write counts as a failure too, since the written byte count must equal the size of the
// text.
bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Covers three cases: one prefix with several files, a prefix that no file has, and two prefixes
// in one category. The prefixes are lower case while the file names are not, so matching works on
// the lowered name.
const QByteArray Categories = "[dusta]\ntitle=Dust A\nprefix=dust_a\n\n"
                              "[nothing]\ntitle=Nothing\nprefix=missing\n\n"
                              "[dustb]\ntitle=Dust B\nprefix=dust_b,leak\n";

// The names come in list order, so a comparison checks the sorting as well. The "none" entry shows
// up as an empty name.
QStringList namesOf(const CoImageListCategory& category)
{
    QStringList names;
    for (const CoImageListItem& item : category.items)
        names << item.name;
    return names;
}

} // namespace

class TestFilmOverlay : public QObject {
    Q_OBJECT

private:
    // Owns the resource tree of the running test. Replacing or destroying it deletes the folder
    // from disk.
    std::unique_ptr<QTemporaryDir> m_resources;
    // Ends with a slash, so file names are appended to it directly.
    QString m_folder;

    // Number 02 is written before 01, so the order that tests expect does not simply follow
    // creation. With Categories the flat list is: 0 none, 1 dust_a-01, 2 dust_a-02, 3 dust_b-02, 4
    // leak. Other-01 belongs to no category and must stay out. Indexes in the tests below rest on
    // this set, so a new picture here can shift them.
    void writeFolder()
    {
        QVERIFY(writeText(m_folder + "category.ini", Categories));
        QVERIFY(writePicture(m_folder + "free/Dust_A-02.jpg"));
        QVERIFY(writePicture(m_folder + "free/Dust_A-01.png", halfLit(QColor(60, 200, 250))));
        QVERIFY(writePicture(m_folder + "zud/Dust_B-02.jpg"));
        QVERIFY(writePicture(m_folder + "zud/Leak.png"));
        QVERIFY(writePicture(m_folder + "free/Other-01.png"));
    }

    // Gives a shown page that has finished its first run, with "none" selected because the layer
    // is empty. QVERIFY cannot be used in a function that returns a value, so failure is reported
    // as nullptr and each caller checks the pointer.
    std::unique_ptr<EditorFilmOverlayWidget> openPage()
    {
        auto page = std::make_unique<EditorFilmOverlayWidget>();
        page->resize(360, 560);
        page->show();
        // The tests send mouse events to the list, so the window has to be on screen first.
        if (!QTest::qWaitForWindowExposed(page.get()))
            return nullptr;
        // The images come before enter(), because enter() starts a run on them.
        page->setImages(photo(16, 12), photo(4, 3));
        page->enter(ActionProperty(), false);
        if (!settled(page.get()))
            return nullptr;
        return page;
    }

private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    // Runs before every test and every data row, so no row sees files of another one.
    void init()
    {
        m_resources.reset(new QTemporaryDir);
        QVERIFY(m_resources->isValid());
        m_folder = m_resources->path() + "/res/overlay/overlay/";
        QVERIFY(QDir().mkpath(m_folder));
        // The path is the root of the tree. The page looks for its pictures below it, in the
        // res/overlay/overlay folder that m_folder names.
        setExternalResourcePath(m_resources->path());
    }
    // Takes the path back after each test. The folder itself stays until the next init() replaces
    // it.
    void cleanup() { setExternalResourcePath(QString()); }

    // The name is the lowered file name without its suffix, and the prefix is the part before the
    // first hyphen. In a title, "Dust_A-02" loses its underscore to a space and its hyphen
    // altogether, giving "Dust A02". "Grain-Fine-1" has no such letter part, so it keeps its
    // hyphens and only its first letter is a capital.
    void namingRules_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("A and B parts read as words") << "Dust_A-02.jpg" << "dust_a-02" << "Dust A02" << "dust_a";
        QTest::newRow("B part") << "Film_B-01.png" << "film_b-01" << "Film B01" << "film_b";
        QTest::newRow("no hyphen is its own prefix") << "Leak.png" << "leak" << "Leak" << "leak";
        QTest::newRow("other hyphens stay") << "Grain-Fine-1.png" << "grain-fine-1" << "Grain-fine-1" << "grain";
    }
    // Lists the folder through the static method, so neither a page nor a category list is
    // involved. The name and title columns are not fetched here because QTEST reads them itself.
    void namingRules()
    {
        QFETCH(QString, file);
        QFETCH(QString, prefix);
        QVERIFY(writePicture(m_folder + "free/" + file));
        QHash<QString, QList<CoImageListItem>> byPrefix;
        EditorFilmOverlayWidget::listOverlayFolder(m_folder + "free", &byPrefix);
        // One file must give exactly one key, so a picture is never filed under a second prefix by
        // the listing.
        QCOMPARE(byPrefix.keys(), QStringList{prefix});
        const QList<CoImageListItem> items = byPrefix.value(prefix);
        QCOMPARE(items.size(), 1);
        QTEST(items[0].name, "name");
        QTEST(items[0].title, "title");
        QCOMPARE(items[0].filePath, m_folder + "free/" + file);
        QVERIFY(!items[0].data.isValid());
    }

    void categoriesGroupThePictures()
    {
        writeFolder();
        // Lies next to the pictures, and must not turn up as an entry.
        QVERIFY(writeText(m_folder + "free/notes.txt", "not a picture"));
        EditorFilmOverlayWidget page;
        page.setImages(photo(16, 12), photo(4, 3));
        page.enter(ActionProperty(), false);
        const QList<CoImageListCategory>& lists = page.categories();
        QCOMPARE(lists.size(), 3);
        // The "none" entry is not a category of its own. It is put at the front of the first one.
        QCOMPARE(namesOf(lists[0]), QStringList({"", "dust_a-01", "dust_a-02"}));
        // A category that matches no file still takes its colour.
        QCOMPARE(namesOf(lists[1]), QStringList());
        QCOMPARE(namesOf(lists[2]), QStringList({"dust_b-02", "leak"}));
        QCOMPARE(lists[0].items[0].title, QStringLiteral("none"));
        QCOMPARE(lists[0].items[0].filePath, QString());
        // Colour 0 belongs to "none", and categories count from 1 in file order. The empty
        // category uses up colour 2, so the third category has colour 3.
        QCOMPARE(lists[0].items[0].color, EditorFilmWidget::groupColor(0));
        QCOMPARE(lists[0].items[1].color, EditorFilmWidget::groupColor(1));
        QCOMPARE(lists[0].items[2].title, QStringLiteral("Dust A02"));
        QCOMPARE(lists[2].items[0].title, QStringLiteral("Dust B02"));
        QCOMPARE(lists[2].items[0].color, EditorFilmWidget::groupColor(3));
        QCOMPARE(lists[2].items[1].color, EditorFilmWidget::groupColor(3));
        // A picture whose prefix no category names is not listed.
        QCOMPARE(page.listWidget()->indexOf(m_folder + "free/Other-01.png"), -1);
        // The index runs through all categories: three entries in the first, none in the second,
        // then dust_b-02 at 3 and leak at 4.
        QCOMPARE(page.listWidget()->indexOf(m_folder + "zud/Leak.png"), 4);
        // Lets the run that enter() started come to its end before the page is destroyed.
        QVERIFY(settled(&page));
    }

    // The same file is listed under both categories, each time with the colour of that category: 1
    // for the first, 2 for the second. Only the first category also holds "none".
    void aPrefixInTwoCategoriesListsTwice()
    {
        QVERIFY(writeText(m_folder + "category.ini", "[a]\nprefix=dust_a\n\n[b]\nprefix=dust_a\n"));
        QVERIFY(writePicture(m_folder + "free/Dust_A-02.jpg"));
        EditorFilmOverlayWidget page;
        page.setImages(photo(16, 12), photo(4, 3));
        page.enter(ActionProperty(), false);
        QCOMPARE(page.categories().size(), 2);
        QCOMPARE(namesOf(page.categories()[0]), QStringList({"", "dust_a-02"}));
        QCOMPARE(namesOf(page.categories()[1]), QStringList({"dust_a-02"}));
        QCOMPARE(page.categories()[1].items[0].color, EditorFilmWidget::groupColor(2));
        QVERIFY(settled(&page));
    }

    // A picture is present but no category.ini, so nothing names its prefix. Entering still makes
    // one run, whose preview is the untouched photo, and the layer stays empty because "none" has
    // nothing to store.
    void withoutACategoryListOnlyNoneIsListed()
    {
        QVERIFY(writePicture(m_folder + "free/Dust_A-02.jpg"));
        EditorFilmOverlayWidget page;
        page.setImages(photo(16, 12), photo(4, 3));
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        page.enter(ActionProperty(), false);
        QCOMPARE(page.categories().size(), 1);
        QCOMPARE(namesOf(page.categories()[0]), QStringList{""});
        // The preview comes from a background run, so the test waits up to 20 seconds for it and
        // does not read it straight away.
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 20000);
        QCOMPARE(previews.first().at(0).value<QImage>(), photo(16, 12));
        QVERIFY(page.actionProperty(false).parameters().isEmpty());
    }

    void choosingAnEntryDrawsItsPicture()
    {
        writeFolder();
        auto page = openPage();
        QVERIFY(page);
        QSignalSpy previews(page.get(), &EditorFilmWidget::previewImage);
        RunLog log(page.get());
        const QString path = m_folder + "free/Dust_A-02.jpg";
        // On its way the mouse may preview the entries it passes; the click's run comes last.
        QVERIFY(pointAtEntry(page->listWidget(), path, QEvent::MouseButtonPress, 5));
        QVERIFY(settled(page.get()));
        QVERIFY(!previews.isEmpty());
        // Argument 0 of the signal is the image and argument 1 the name of the entry it shows.
        QCOMPARE(previews.last().at(1).toString(), QStringLiteral("dust_a-02"));
        QCOMPARE(log.runs.last().name(), QStringLiteral("Overlay"));

        const ActionProperty layer = page->actionProperty(false);
        QCOMPARE(layer.name(), QStringLiteral("Overlay"));
        QCOMPARE(layer.text(), QCoreApplication::translate("EditorFilmOverlayWidget", "filter/overlays")
                                   + QStringLiteral(" > dust_a-02"));
        // The complete layer of a fresh choice, so a new, renamed or dropped parameter fails here.
        // Values are the defaults of the page: opacity 90, scale 100, no offset, blend overlay,
        // stretched. The path is the full path of the file, not its entry name.
        const QVariantMap expected{{"mode", "Overlay"},
                                   {"tab", "Overlay"},
                                   {"name", "dust_a-02"},
                                   {"transform", QTransform()},
                                   {"opacity", 90.0},
                                   {"scale", 100.0},
                                   {"offsetx", 0.0},
                                   {"offsety", 0.0},
                                   {"blend", "overlay"},
                                   {"path", path},
                                   {"stretch", true},
                                   {"reverseorder", false}};
        QCOMPARE(layer.parameters(), expected);
        const QImage preview = previews.last().at(0).value<QImage>();
        QVERIFY(preview != photo(16, 12));
        // The stored layer alone must give the shown preview when applied to the same photo. A
        // setting that the page used but did not store would break this.
        QCOMPARE(preview, runFilm(photo(16, 12), layer.parameters()));
        QVERIFY(settled(page.get()));
    }

    void everyChangeRunsAtOnce()
    {
        writeFolder();
        auto page = openPage();
        QVERIFY(page);
        QVERIFY(pointAtEntry(page->listWidget(), m_folder + "free/Dust_A-02.jpg", QEvent::MouseButtonPress, 5));
        QVERIFY(settled(page.get()));
        // Set up after the click has settled, so it counts just the two changes below.
        QSignalSpy previews(page.get(), &EditorFilmWidget::previewImage);
        // Kept before the changes, to show that each run starts from the source image. If the
        // second run worked on the result of the first, the picture would be laid on twice and the
        // last comparison would fail.
        const QImage before = page->sourceImage();
        page->blendBox()->setBlendMode(ColorUtil::Screen);
        // No timer between the change and its run.
        QVERIFY(page->isBusy());
        QVERIFY(settled(page.get()));
        QCOMPARE(page->actionProperty(false).value("blend").toString(), QStringLiteral("screen"));
        page->reverseOrderBox()->click();
        QVERIFY(page->isBusy());
        QVERIFY(settled(page.get()));
        QCOMPARE(page->actionProperty(false).value("reverseorder").toBool(), true);
        QCOMPARE(previews.count(), 2);
        QCOMPARE(previews.last().at(0).value<QImage>(), runFilm(before, page->actionProperty(false).parameters()));
    }

    // At scale 100 with stretch on, the offsets are off. Either stretch off or a scale of 120 is
    // enough to enable them.
    void offsetsNeedRoomToMove_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("full size stretched") << 100 << true << false;
        QTest::newRow("stretch off") << 100 << false << true;
        QTest::newRow("scaled up") << 120 << true << true;
    }
    void offsetsNeedRoomToMove()
    {
        QFETCH(int, scale);
        QFETCH(bool, stretch);
        writeFolder();
        auto page = openPage();
        QVERIFY(page);
        // A fresh page has scale 100 and stretch on, so the offsets begin disabled. Only "none" is
        // selected here, so enabling them later does not depend on a chosen picture.
        QVERIFY(!page->offsetXBox()->isEnabled());
        page->scaleBox()->setValue(scale);
        // A click toggles the box, so it is made only when the box does not yet have the wanted
        // state.
        if (page->stretchBox()->isChecked() != stretch)
            page->stretchBox()->click();
        QTEST(page->offsetXBox()->isEnabled(), "enabled");
        QTEST(page->offsetYBox()->isEnabled(), "enabled");
        QVERIFY(settled(page.get()));
    }

    // A missing value is not always the default of a fresh choice: stretch reads off and blend
    // reads normal, while opacity still reads 90. Out of range numbers go to the nearest bound, so
    // opacity 400 becomes 100 and offset -90 becomes -50. Index 2 is dust_a-02 in the list that
    // writeFolder() gives.
    void enterRestoresTheLayer_data()
    {
        QTest::addColumn<QVariantMap>("layer");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<QString>("blend");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<int>("offsetx");
        // Relative, because Qt Test calls the data function before init(), when the folder of the
        // row does not exist yet. The test puts m_folder in front.
        const QString path = "free/Dust_A-02.jpg";
        QTest::newRow("full layer")
            << QVariantMap{{"mode", "Overlay"}, {"tab", "Overlay"}, {"path", path}, {"stretch", true},
                           {"blend", "multiply"}, {"opacity", 40}, {"offsetx", 20}, {"scale", 150}}
            << 2 << true << "multiply" << 40 << 20;
        QTest::newRow("missing stretch and blend read off and normal")
            << QVariantMap{{"mode", "Overlay"}, {"path", path}} << 2 << false << "normal" << 90 << 0;
        QTest::newRow("unknown blend reads normal")
            << QVariantMap{{"mode", "Overlay"}, {"path", path}, {"blend", "sparkle"}, {"stretch", true}} << 2 << true
            << "normal" << 90 << 0;
        QTest::newRow("out of range values are bounded")
            << QVariantMap{{"mode", "Overlay"}, {"path", path}, {"opacity", 400}, {"offsetx", -90}} << 2 << false
            << "normal" << 100 << -50;
        QTest::newRow("unknown path selects none")
            << QVariantMap{{"mode", "Overlay"}, {"path", "free/Gone.png"}, {"stretch", true}} << 0 << true << "normal"
            << 90 << 0;
    }
    // Covers the way back from a stored layer to the controls, and from there to the run.
    void enterRestoresTheLayer()
    {
        QFETCH(QVariantMap, layer);
        writeFolder();
        layer.insert("path", m_folder + layer.value("path").toString());
        EditorFilmOverlayWidget page;
        page.setImages(photo(16, 12), photo(4, 3));
        RunLog log(&page);
        page.enter(ActionProperty("Overlay", layer), false);
        QTEST(page.listWidget()->currentIndex(), "index");
        QTEST(page.selectedIndex(), "index");
        QTEST(page.stretchBox()->isChecked(), "stretch");
        // Asked with true because with false the layer is empty while "none" is selected, as in
        // the last row.
        QTEST(page.actionProperty(true).value("blend").toString(), "blend");
        QTEST(page.opacityBox()->intValue(), "opacity");
        QTEST(page.offsetXBox()->intValue(), "offsetx");
        // No row stores this value, so it must read as off.
        QVERIFY(!page.reverseOrderBox()->isChecked());
        QVERIFY(settled(&page));
        // Restoring sets many controls, yet it must start one run in all, not one for each
        // control. The next check shows that this run already used the restored blend.
        QCOMPARE(log.runs.size(), 1);
        QCOMPARE(log.runs.first().value("blend").toString(), page.actionProperty(true).value("blend").toString());
    }

    void enterRestoresTheTransform()
    {
        writeFolder();
        EditorFilmOverlayWidget page;
        page.setImages(photo(16, 12), photo(4, 3));
        const QString path = m_folder + "free/Dust_A-02.jpg";
        page.enter(ActionProperty("Overlay", {{"mode", "Overlay"}, {"path", path}, {"transform", QTransform().rotate(90)}}),
                   false);
        QCOMPARE(page.pageTransform(), QTransform().rotate(90));
        QVERIFY(settled(&page));
        // The same page is entered again with a text where a transform belongs. It must read as no
        // transform, and the quarter turn from the first enter() must not remain.
        page.enter(ActionProperty("Overlay", {{"mode", "Overlay"}, {"path", path}, {"transform", "turn"}}), false);
        QCOMPARE(page.pageTransform(), QTransform());
        QVERIFY(settled(&page));
    }

    // A flip is part of the page's state, and three events treat it differently. Hovering another
    // entry runs without it but keeps it, leaving the list brings it back, and clicking another
    // entry drops it.
    void flipsBelongToTheClickedEntry()
    {
        writeFolder();
        auto page = openPage();
        QVERIFY(page);
        const QString first = m_folder + "free/Dust_A-02.jpg";
        const QString second = m_folder + "zud/Dust_B-02.jpg";
        QSignalSpy previews(page.get(), &EditorFilmWidget::previewImage);
        QVERIFY(pointAtEntry(page->listWidget(), first, QEvent::MouseButtonPress, 5));
        QVERIFY(settled(page.get()));
        const QImage plain = previews.last().at(0).value<QImage>();
        commandButton(page.get(), "flipX")->click();
        QVERIFY(settled(page.get()));
        // Scaling x by -1 mirrors left and right. The picture is lit on its left half only, so the
        // flipped preview has to differ from the plain one.
        QCOMPARE(page->pageTransform(), QTransform().scale(-1, 1));
        const QImage flipped = previews.last().at(0).value<QImage>();
        QVERIFY(flipped != plain);
        QCOMPARE(flipped, runFilm(photo(16, 12), page->actionProperty(false).parameters()));

        // The hovered entry is shown without the clicked one's flips.
        page->setSelectionCommitted(false);
        RunLog log(page.get());
        QVERIFY(pointAtEntry(page->listWidget(), second, QEvent::MouseMove, 5));
        QVERIFY(settled(page.get()));
        QCOMPARE(log.runs.last().value("path").toString(), second);
        QCOMPARE(log.runs.last().value("transform").value<QTransform>(), QTransform());
        // Sent to the inner list by hand, as the pointer leaving it. The page must return to the
        // clicked entry, with its path and its flip together.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(page->listWidget()->listWidget(), &leave);
        QVERIFY(settled(page.get()));
        QCOMPARE(log.runs.last().value("path").toString(), first);
        QCOMPARE(log.runs.last().value("transform").value<QTransform>(), QTransform().scale(-1, 1));

        QVERIFY(pointAtEntry(page->listWidget(), second, QEvent::MouseButtonPress, 5));
        QVERIFY(settled(page.get()));
        // Only the click replaces the selection, so only now is the page's own transform back to
        // none.
        QCOMPARE(page->pageTransform(), QTransform());
    }

    // Moves the settings away from their defaults without waiting in between, then checks that one
    // reset brings them back. The chosen entry survives it: without an entry the layer would be
    // empty and opacity would read 0, not 90.
    void resetRestoresTheDefaults()
    {
        writeFolder();
        auto page = openPage();
        QVERIFY(page);
        QVERIFY(pointAtEntry(page->listWidget(), m_folder + "free/Dust_A-02.jpg", QEvent::MouseButtonPress, 5));
        page->opacityBox()->setValue(30);
        page->scaleBox()->setValue(170);
        // Set after the scale, because at scale 170 the offset has room and its box is enabled.
        page->offsetYBox()->setValue(25);
        page->blendBox()->setBlendMode(ColorUtil::Multiply);
        page->stretchBox()->click();
        page->reverseOrderBox()->click();
        commandButton(page.get(), "rotate270")->click();
        QVERIFY(settled(page.get()));
        QVERIFY(page->canReset());
        RunLog log(page.get());
        page->reset();
        QVERIFY(settled(page.get()));
        const QVariantMap layer = page->actionProperty(false).parameters();
        QCOMPARE(layer.value("opacity").toInt(), 90);
        QCOMPARE(layer.value("scale").toInt(), 100);
        QCOMPARE(layer.value("offsety").toInt(), 0);
        QCOMPARE(layer.value("blend").toString(), QStringLiteral("overlay"));
        QCOMPARE(layer.value("stretch").toBool(), true);
        QCOMPARE(layer.value("reverseorder").toBool(), false);
        QCOMPARE(page->pageTransform(), QTransform());
        // Scale 100 and stretch on leave no room again, so the box has to follow the reset values.
        QVERIFY(!page->offsetYBox()->isEnabled());
        // Seven settings go back, but they must share a single run.
        QCOMPARE(log.runs.size(), 1);
    }

    void resetBeforeTheFirstEntryIsHarmless()
    {
        // The film property page resets its current page before it has handed it any image.
        EditorFilmOverlayWidget page;
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        page.reset();
        QVERIFY(settled(&page));
        // Even without an image the run has to finish and report once, with a null image as its
        // preview.
        QCOMPARE(previews.count(), 1);
        QVERIFY(previews.first().at(0).value<QImage>().isNull());
    }

    // Calls the slot directly with a result whose property is not named "Overlay". The page has
    // already settled, so no run of its own can add a preview and the count must stay 0.
    void resultsOfOtherRunsAreIgnored()
    {
        writeFolder();
        auto page = openPage();
        QVERIFY(page);
        QSignalSpy previews(page.get(), &EditorFilmWidget::previewImage);
        page->onProcessFinished(photo(4, 4), ActionProperty("Thumbnail", {{"name", "x"}}), 0);
        QCOMPARE(previews.count(), 0);
    }

    // The mode has to be "Overlay" in every case, so a "Dirt" layer is refused even with the right
    // tab. A layer without a tab is judged by its path, which must hold the overlay folder in
    // lower case.
    void acceptsItsOwnOverlayLayers_data()
    {
        QTest::addColumn<QVariantMap>("layer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("overlay tab") << QVariantMap{{"mode", "Overlay"}, {"tab", "Overlay"}} << true;
        QTest::newRow("overlay folder without a tab")
            << QVariantMap{{"mode", "Overlay"}, {"path", ":/res/overlay/overlay/free/a.png"}} << true;
        QTest::newRow("another page's tab")
            << QVariantMap{{"mode", "Overlay"}, {"tab", "OldPhoto"}, {"path", ":/res/overlay/oldphoto/a.png"}} << false;
        QTest::newRow("path case matters") << QVariantMap{{"mode", "Overlay"}, {"path", "/x/Overlay/Overlay/a.png"}}
                                           << false;
        QTest::newRow("another mode") << QVariantMap{{"mode", "Dirt"}, {"tab", "Overlay"}} << false;
    }
    void acceptsItsOwnOverlayLayers()
    {
        QFETCH(QVariantMap, layer);
        EditorFilmOverlayWidget page;
        // The property is named "Film", not "Overlay", so acceptance depends on the parameters and
        // not on that name. The paths need not exist, since no files are written for this test.
        QTEST(page.acceptsProperty(ActionProperty("Film", layer)), "accepted");
    }

    void shippedPicturesAreAllListed()
    {
        const QString folder = TestSupport::buildDir() + "/resources/generated-filmoverlays/overlay/overlay";
        // The pictures are made by a build step that may not have run, so their absence skips the
        // test and does not fail it.
        if (!QFileInfo(folder + "/category.ini").isFile())
            QSKIP("the overlay pictures are not generated in this build");
        QHash<QString, QList<CoImageListItem>> byPrefix;
        EditorFilmOverlayWidget::listOverlayFolder(folder + "/free", &byPrefix);
        // Adds to the hash that the first call filled, so pictures from both folders are checked
        // together.
        EditorFilmOverlayWidget::listOverlayFolder(folder + "/zud", &byPrefix);
        QStringList named;
        for (const ResourceCategory& category : loadResourceCategories(folder))
            named << category.prefixes;
        // With an empty hash the first loop below would pass without checking anything.
        QVERIFY(!byPrefix.isEmpty());
        // Every shipped picture has a category to be listed under.
        for (auto it = byPrefix.cbegin(); it != byPrefix.cend(); ++it)
            QVERIFY2(named.contains(it.key()), qPrintable(it.key()));
        // The other direction: a prefix that no picture has would leave a gap in its category, so
        // the two sets must match exactly.
        for (const QString& prefix : named)
            QVERIFY2(byPrefix.contains(prefix), qPrintable(prefix));
    }

    void filmControlsHoldTheOverlayPage()
    {
        EditorFilmControls controls(EditorFilmControls::Films, nullptr);
        // The cast gives null when the widget at this position is of another class, so the check
        // below also proves the order of the pages.
        auto* page = qobject_cast<EditorFilmOverlayWidget*>(controls.widget(EditorFilmControls::Overlay));
        QVERIFY(page);
        QCOMPARE(controls.tabWidget()->widget(EditorFilmControls::Overlay)->property("text").toString(),
                 page->filterTitle());
        controls.setImages(photo(16, 12), photo(4, 3));
        // The layer names a tab but no path, so the tab alone has to lead to this page.
        QVERIFY(controls.selectWidgetFor(ActionProperty("Film", {{"mode", "Overlay"}, {"tab", "Overlay"}})));
        QCOMPARE(controls.currentWidget(), page);
    }
};

// Gives the test a QApplication, which widgets need. The moc file is included because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestFilmOverlay)
#include "tst_filmoverlay.moc"
