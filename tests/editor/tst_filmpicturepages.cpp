/*
 * Exercises the film editor's picture pages end to end with small generated images. Before each
 * test a temporary folder is filled with the resource layout and set as the external resource
 * path, so the pages list only pictures the test wrote there. A test then drives a page through
 * enter(), its sliders and buttons, or signals of its picture list, and checks the ActionProperty
 * layer the page builds and the preview it shows. Rendering finishes later, from the event loop,
 * so results are awaited with the QTRY macros before they are read. Listing, thumbnail toning and
 * the film controls that host the pages are checked along the same lines.
 */
#include "TestSupport.h"

#include "common/shell/Resources.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoImageListWidgetPrivate.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/film/EditorFilmControls.h"
#include "editor/film/EditorFilmCurveWidget.h"
#include "editor/pageparts/EditorFilmDirtItemDelegate.h"
#include "editor/film/EditorFilmDirtWidget.h"
#include "editor/film/EditorFilmMaskWidget.h"
#include "editor/film/EditorFilmNatureWidget.h"
#include "editor/film/EditorFilmOldPhotoWidget.h"
#include "editor/film/EditorFilmTextureWidget.h"
#include "editor/pageparts/EditorFilmWidget.h"
#include "editor/film/EditorPropertyFilms.h"
#include "editor/pageparts/FilmAssetListing.h"
#include "editor/film/TextureImageLoaderDelegate.h"
#include "editor/filter/FilterProcessor.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives each column its own red and each row its own green, so a shifted, flipped or tinted result
// differs from the input. Red reaches 60 + 5 * 39 = 255 at the last column of photo(40, 30); a
// wider picture would overflow the channel.
QImage photo(int w, int h)
{
    // QImage's == compares the format as well as the pixels, so a preview equals photo() only if
    // it comes back in this format.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(60 + 5 * x, 80 + 4 * y, 120));
    return image;
}

// A picture with bright and dark stripes, so every layer that uses it leaves a mark.
QImage stripes(int w, int h, bool alpha = false)
{
    QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // x / 2 makes each stripe two pixels wide: columns 0 and 1 are dark, 2 and 3 bright, 4 and 5
    // dark again. With alpha the dark stripes are fully transparent, so the top left corner is
    // see-through.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, (x / 2) % 2 ? qRgba(250, 250, 250, 255) : qRgba(10, 10, 10, alpha ? 0 : 255));
    return image;
}

// True only if the file opened and took the whole text. The folder must already exist, since QFile
// creates none. The file is closed when the local object goes out of scope, so callers can read it
// right after the call.
bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Joins the items of the categories in order, for checks that don't care which category an entry
// came from.
QList<CoImageListItem> allItems(const QList<CoImageListCategory>& categories)
{
    QList<CoImageListItem> items;
    for (const CoImageListCategory& category : categories)
        items += category.items;
    return items;
}

// Reaches the private list class, whose m_entries hold the laid-out image rectangles the mouse
// helpers aim at. The cast is unchecked, so it relies on listWidget() returning exactly that type.
CoImageListWidgetPrivate::ListWidget* inner(CoImageListWidget* list)
{
    return static_cast<CoImageListWidgetPrivate::ListWidget*>(list->listWidget());
}

// Moves the mouse onto entry i of the list, as hovering does.
void hover(CoImageListWidget* list, int i)
{
    auto* l = inner(list);
    // No button is held, which makes this a hover and not a drag. sendEvent() delivers it directly
    // and synchronously, without moving the real cursor, so the rectangle must already be laid
    // out; the test that hovers shows its page first.
    QMouseEvent move(QEvent::MouseMove, QPointF(l->m_entries.at(i).imageRect.center()), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(l, &move);
}

// Clicks entry i: it becomes current and the selection is committed.
void click(CoImageListWidget* list, int i)
{
    QTest::mouseClick(list->listWidget(), Qt::LeftButton, Qt::NoModifier, inner(list)->m_entries.at(i).imageRect.center());
}

// Catches the layers a page submits and the previews it shows.
struct Runs {
    // Create it before enter(), or the first run goes uncounted. The spy listens to the page and
    // the lambda to the page's processor, so both the layer sent in and the picture shown can be
    // checked.
    explicit Runs(EditorFilmWidget* page)
        : previews(page, &EditorFilmWidget::previewImage)
    {
        QObject::connect(page->processor(), &FilterProcessor::processFinished, page,
                         [this](QImage, ActionProperty property, int) { layers << property; });
    }
    // Argument 0 of each entry is the picture, argument 1 the title of the list entry it was made
    // with.
    QSignalSpy previews;
    // In the order the runs finished, so last() is the newest one.
    QList<ActionProperty> layers;
};

} // namespace

// Qt Test calls each private slot as a test, with init() and cleanup() around it and around each
// row of its _data function. The helpers in the plain private section are not slots and so are not
// run as tests.
class TestFilmPicturePages : public QObject {
    Q_OBJECT

private slots:
    // processFinished carries an ActionProperty, and Qt can pass such an argument through a queued
    // connection only once its type is registered.
    void initTestCase() { ActionProperty::registerMetaType(); }
    // Builds an empty resource tree for the coming test or data row, so no picture leaks from one
    // into the next.
    void init()
    {
        // Dropping the old QTemporaryDir also deletes its folder, so paths from an earlier test
        // are dead from here on.
        m_resources.reset(new QTemporaryDir);
        QVERIFY(m_resources->isValid());
        // Six folders, a "free" and a "zud" one for each kind of asset. The tests save straight
        // into them, and QImage::save() does not create missing folders.
        for (const char* folder : {"texture", "dirt", "oldphoto"})
            for (const char* sub : {"free", "zud"})
                QVERIFY(QDir(m_resources->path()).mkpath(QStringLiteral("res/overlay/%1/%2").arg(folder, sub)));
        // The picture of the none entries.
        QVERIFY(QDir(m_resources->path()).mkpath("res/themes/basic"));
        // Plain green occurs in no other test picture, so dirtListShowsTheBlackChoice() can
        // recognise the none entry by its colour.
        QImage none(4, 4, QImage::Format_RGB32);
        none.fill(qRgb(0, 255, 0));
        QVERIFY(none.save(m_resources->path() + "/res/themes/basic/overlay_none.png"));
        // From here ":/res/overlay/texture" is looked up as res/overlay/texture inside the
        // temporary folder, which is why listed items carry real file paths.
        setExternalResourcePath(m_resources->path());
    }
    // Runs after a failed test too, so the path never stays set to a folder that is gone. That
    // includes the separate folder shippedAssetsFillThePages() uses.
    void cleanup() { setExternalResourcePath(QString()); }

    // ---- asset listing ----
    void listingFollowsTheCategoryPrefixes()
    {
        const QString root = folder("texture");
        // Groups are numbered through all sections by prefix: canvas 0, stone 1, missing 2, grain
        // 3. The colour checks below depend on this order.
        QVERIFY(writeText(root + "/category.ini", "# groups\n[canvas]\ntitle=Canvas\nprefix=canvas, stone\n"
                                                  "[nothing]\nprefix=missing\n[grain]\nprefix=grain\n"));
        for (const char* name : {"free/canvas-b.png", "free/stone-1.jpg", "free/canvas-a.png", "free/orphan-1.png",
                                 "zud/canvas-0.png", "zud/grain-1.png"})
            QVERIFY(stripes(4, 4).save(root + "/" + name));
        // Matches the canvas prefix but is no picture, so it must not turn up in the list.
        QVERIFY(writeText(root + "/free/canvas-notes.txt", "no picture"));
        const QList<CoImageListCategory> lists = FilmAssetListing::listAssets(
            QStringLiteral(":/res/overlay/texture"), EditorFilmTextureWidget::listTextureFolder, "none", QVariant());
        // One list per section, in file order, even for the section whose prefix matches no file.
        QCOMPARE(lists.size(), 3);
        QStringList first;
        for (const CoImageListItem& item : lists[0].items)
            first << item.name;
        // Both folders share the canvas group, sorted by name; the unlisted "orphan" never shows.
        QCOMPARE(first, (QStringList{"", "canvas-0", "canvas-a", "canvas-b", "stone-1"}));
        // The none entry leads the first list only and borrows the colour of group 0; the grain
        // list below holds just its single picture.
        QCOMPARE(lists[0].items[0].color, EditorFilmWidget::groupColor(0));
        QCOMPARE(lists[0].items[0].title, QStringLiteral("none"));
        QCOMPARE(lists[0].items[1].filePath, root + "/zud/canvas-0.png");
        QCOMPARE(lists[0].items[4].color, EditorFilmWidget::groupColor(1));
        QVERIFY(lists[1].items.isEmpty());
        // The empty category still takes colour 2.
        QCOMPARE(lists[2].items.size(), 1);
        QCOMPARE(lists[2].items[0].color, EditorFilmWidget::groupColor(3));
        // The names stay empty even though the canvas section sets a title.
        for (const CoImageListCategory& list : lists)
            QVERIFY(list.name.isEmpty());
    }

    // Without a category.ini no prefix is known, so canvas-1.png belongs to no group and only the
    // none entry is left, recognised by its empty path.
    void listingWithoutCategoriesOffersNone()
    {
        QVERIFY(stripes(4, 4).save(folder("texture") + "/free/canvas-1.png"));
        const QList<CoImageListCategory> lists = FilmAssetListing::listAssets(
            QStringLiteral(":/res/overlay/texture"), EditorFilmTextureWidget::listTextureFolder, "none", QVariant());
        QCOMPARE(allItems(lists).size(), 1);
        QVERIFY(allItems(lists)[0].filePath.isEmpty());
    }

    void titlesPerLister_data()
    {
        QTest::addColumn<QString>("lister");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("texture: capital, hyphens become blanks") << "texture" << "canvas-fine-2.png" << "Canvas fine 2";
        QTest::newRow("texture: names are lower-cased") << "texture" << "Stone-Big.jpg" << "Stone big";
        // Exactly four characters are dropped, whatever follows them: "dirtdust-1" becomes
        // "dust-1".
        QTest::newRow("dirt: first four characters go") << "dirt" << "dirtdust-1.png" << "dust-1";
        // The marker "oldphoto_a-" turns into "A" wherever it stands, so the leading "x_"
        // survives: "x_oldphoto_a-01" becomes "x_A01".
        QTest::newRow("old photo: a and b markers") << "oldphoto" << "x_oldphoto_a-01.jpg" << "x_A01";
        QTest::newRow("old photo: a marker twice") << "oldphoto" << "oldphoto_a-oldphoto_a-.png" << "AA";
        QTest::newRow("old photo: b marker") << "oldphoto" << "oldphoto_b-7.png" << "B7";
    }
    // Calls the folder listers directly, without a category.ini. They collect items by group key;
    // sorting the groups into categories is left to listAssets().
    void titlesPerLister()
    {
        QFETCH(QString, lister);
        QFETCH(QString, file);
        QFETCH(QString, title);
        const QString dir = folder(lister) + "/free";
        QVERIFY(stripes(4, 4).save(dir + "/" + file));
        FilmAssetListing::ItemsByGroup items;
        // The dirt lister is called on an object because its items refer to that page's black
        // flag; the other two are called without one. The page therefore has to outlive the items.
        EditorFilmDirtWidget dirt;
        if (lister == "texture")
            EditorFilmTextureWidget::listTextureFolder(dir, &items);
        else if (lister == "dirt")
            dirt.listDirtFolder(dir, &items);
        else
            EditorFilmOldPhotoWidget::listOldPhotoFolder(dir, &items);
        QCOMPARE(items.size(), 1);
        const CoImageListItem item = items.begin().value().first();
        // The key is derived from the item's name, which is already lower case. "Stone-Big.jpg" is
        // named "stone-big", while filePath below keeps the spelling on disk.
        QCOMPARE(items.begin().key(), FilmAssetListing::groupKey(item.name));
        QCOMPARE(item.name, QFileInfo(file).completeBaseName().toLower());
        QCOMPARE(item.title, title);
        QCOMPARE(item.filePath, dir + "/" + file);
        // Only the dirt entries point at the page's black flag.
        QCOMPARE(item.data.isValid(), lister == "dirt");
    }

    // ---- texture page ----
    void textureCropKeepsThePixelScale()
    {
        const QString path = m_resources->path() + "/small.png";
        QVERIFY(stripes(4, 3, true).save(path));
        // Mode 0 places the 4 x 3 picture unscaled at the top left of a 6 x 5 canvas. Columns 2
        // and 3 of rows 0 to 2 are then bright, and the rest is transparent.
        const QImage crop = TextureImageLoaderDelegate::load(path, QSize(6, 5), 0);
        QCOMPARE(crop.size(), QSize(6, 5));
        QCOMPARE(crop.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(crop.pixel(2, 0), qRgba(250, 250, 250, 255));
        QCOMPARE(qAlpha(crop.pixel(0, 0)), 0);
        // Right of and below the picture the crop is transparent.
        QCOMPARE(crop.pixel(4, 1), 0u);
        QCOMPARE(crop.pixel(2, 4), 0u);
        // Keeping the aspect ratio sizes the crop like the picture.
        QCOMPARE(TextureImageLoaderDelegate::load(path, QSize(8, 8), 1).size(), QSize(8, 6));
        // Mode 2 covers the whole target: the height grows from 3 to 8, and the width 4 * 8 / 3 =
        // 10.67 is cut to 10.
        QCOMPARE(TextureImageLoaderDelegate::load(path, QSize(8, 8), 2).size(), QSize(10, 8));
        // An unreadable file gives a null image, not a transparent one of the wanted size, so
        // callers can tell the two apart.
        QVERIFY(TextureImageLoaderDelegate::load(m_resources->path() + "/gone.png", QSize(8, 8), 0).isNull());
    }

    // Follows a change from the controls through the delay to the finished layer and its preview.
    // The values are picked so that each control's conversion into the layer can be told apart.
    void textureRendersItsLayerAfterTheDelay()
    {
        const QString path = textureAssets();
        EditorFilmTextureWidget page;
        // A page that isn't immediate gathers changes for a while before it renders; the dirt and
        // old photo pages are immediate.
        QVERIFY(!page.isImmediate());
        page.setImages(photo(24, 16), photo(6, 4));
        Runs runs(&page);
        page.enter(ActionProperty(), true);
        QTRY_COMPARE_WITH_TIMEOUT(runs.previews.count(), 1, 10000);
        // The none entry renders the photo as it is.
        QCOMPARE(runs.previews.first().at(0).value<QImage>(), photo(24, 16));
        QCOMPARE(runs.previews.first().at(1).toString(), QStringLiteral("none"));
        // Selects the entry from code; the fileSelected signal emitted below then plays the part
        // of the user's click. Its second argument tells a double click (true) from a single one
        // (false).
        page.listWidget()->setCurrentFilePath(path);
        page.amountBox()->setValue(150);
        page.scaleBox()->setValue(75);
        emit page.listWidget()->fileSelected(path, false);
        QTRY_COMPARE_WITH_TIMEOUT(runs.previews.count(), 2, 10000);
        QTRY_VERIFY(!page.isBusy());
        // Three changes inside the delay made one run.
        QCOMPARE(runs.layers.size(), 2);
        const ActionProperty layer = runs.layers.last();
        QCOMPARE(layer.name(), QStringLiteral("Texture"));
        QCOMPARE(layer.value("mode").toString(), QStringLiteral("Texture"));
        QCOMPARE(layer.value("path").toString(), path);
        QCOMPARE(layer.value("amount").type(), QVariant::Double);
        QCOMPARE(layer.value("amount").toDouble(), 150.0);
        // Scale is stored as a factor, 75 / 100 = 0.75, while amount keeps the slider's number,
        // 150.
        QCOMPARE(layer.value("scale").toDouble(), 0.75);
        QCOMPARE(layer.value("base").type(), QVariant::Int);
        QCOMPARE(layer.value("base").toInt(), 128);
        QCOMPARE(layer.value("name").toString(), QStringLiteral("Canvas fine"));
        QCOMPARE(layer.text(), page.filterTitle() + " > Canvas fine");
        // Only shows that the layer changed something; the exact blend is not pinned here.
        QVERIFY(runs.previews.last().at(0).value<QImage>() != photo(24, 16));
        QCOMPARE(runs.previews.last().at(1).toString(), QStringLiteral("Canvas fine"));
    }

    // The first row has no path, because the file to point at exists only once the test body has
    // written it into the folder init() made.
    void textureRestoresAStoredLayer_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("found");
        QTest::newRow("scale 0.75 shows 75") << QVariantMap{{"amount", 40}, {"scale", 0.75}} << 40 << 75 << true;
        QTest::newRow("unknown path selects none")
            << QVariantMap{{"amount", 120}, {"scale", 1.5}, {"path", "/gone.png"}} << 120 << 150 << false;
    }
    // Checks the way back from a stored layer to the controls, and what remains when its picture
    // can't be found.
    void textureRestoresAStoredLayer()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(int, amount);
        QFETCH(int, scale);
        QFETCH(bool, found);
        const QString path = textureAssets();
        stored.insert("mode", "Texture");
        // A row that names its own path keeps it, which is how "/gone.png" stays unknown to the
        // list.
        if (!stored.contains("path"))
            stored.insert("path", path);
        EditorFilmTextureWidget page;
        page.setImages(photo(8, 8), photo(4, 4));
        QVERIFY(page.acceptsProperty(ActionProperty("Texture", stored)));
        // The name is the same in both calls, so the mode alone decides.
        QVERIFY(!page.acceptsProperty(ActionProperty("Texture", {{"mode", "Dirt"}})));
        page.enter(ActionProperty("Texture", stored), true);
        QCOMPARE(page.amountBox()->intValue(), amount);
        QCOMPARE(page.scaleBox()->intValue(), scale);
        // An unknown path falls back to the none entry, but the sliders still take their stored
        // values, here 120 and 150.
        QCOMPARE(page.listWidget()->currentFilePath(), found ? path : QString());
        // With false, a page on the none entry has no layer to give and returns null. With true it
        // returns its settings anyway, with an empty path.
        QCOMPARE(page.actionProperty(false).isNull(), !found);
        QCOMPARE(page.actionProperty(true).value("path").toString(), found ? path : QString());
        page.reset();
        QCOMPARE(page.amountBox()->intValue(), 100);
        QCOMPARE(page.scaleBox()->intValue(), 100);
        // Still true straight after a reset, so it does not mean that some value differs from its
        // default.
        QVERIFY(page.canReset());
    }

    // A double click emits accepted at once and must leave nothing behind: neither a render
    // waiting for the delay nor one in progress.
    void textureDoubleClickAcceptsWithoutARun()
    {
        const QString path = textureAssets();
        EditorFilmTextureWidget page;
        page.setImages(photo(8, 8), photo(4, 4));
        Runs runs(&page);
        page.enter(ActionProperty(), false);
        QTRY_COMPARE_WITH_TIMEOUT(runs.previews.count(), 1, 10000);
        // The first run has to be over, or the isBusy() check at the end could see that one and
        // not the double click's.
        QTRY_VERIFY(!page.isBusy());
        QSignalSpy accepted(&page, &EditorFilmWidget::accepted);
        emit page.listWidget()->fileSelected(path, true);
        // Compared without waiting, so the signal has to come while fileSelected is still being
        // handled.
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!page.isTaskScheduled());
        QVERIFY(!page.isBusy());
    }

    // ---- the picture controls every picture page shares ----
    void pictureControlsStartAndResetPerPage_data()
    {
        // The page string picks the class and also serves as name and mode of the stored layer.
        // The other columns are the page's start values, which reset() must bring back.
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("amount");
        QTest::addColumn<bool>("stretch");
        QTest::newRow("dirt") << QStringLiteral("Dirt") << 80 << true;
        QTest::newRow("old photo") << QStringLiteral("OldPhoto") << 80 << true;
        QTest::newRow("nature") << QStringLiteral("Nature") << 100 << false;
        QTest::newRow("mask") << QStringLiteral("Mask") << 100 << false;
    }

    // Runs one script over four pages through their common base class: start values, a stored
    // layer that differs in every control, then a reset.
    void pictureControlsStartAndResetPerPage()
    {
        QFETCH(QString, page);
        QFETCH(int, amount);
        QFETCH(bool, stretch);
        QScopedPointer<EditorFilmPicturePage> widget;
        if (page == "Dirt")
            widget.reset(new EditorFilmDirtWidget);
        else if (page == "OldPhoto")
            widget.reset(new EditorFilmOldPhotoWidget);
        else if (page == "Nature")
            widget.reset(new EditorFilmNatureWidget);
        else
            widget.reset(new EditorFilmMaskWidget);
        widget->setImages(photo(8, 8), photo(4, 4));
        // Used before enter() and again after reset(), so both must lead to the same state. The
        // scale, offset and transform defaults are common to the four pages.
        const auto expectStart = [&] {
            QCOMPARE(widget->amountBox()->intValue(), amount);
            QCOMPARE(widget->scaleBox()->intValue(), 100);
            QCOMPARE(widget->xBox()->intValue(), 0);
            QCOMPARE(widget->yBox()->intValue(), 0);
            QCOMPARE(widget->stretchBox()->isChecked(), stretch);
            QVERIFY(widget->pageTransform().isIdentity());
        };
        expectStart();
        // A failing QCOMPARE returns only from the lambda, so the test has to ask for the failure
        // and stop by itself.
        if (QTest::currentTestFailed())
            return;

        // Each value is off its default, and stretch is the opposite of the page's own start
        // value, so a control that ignored the layer would show up on each page.
        widget->enter(ActionProperty(page, {{"mode", page}, {"opacity", 40.9}, {"scale", 150}, {"offsetx", 10},
                                            {"offsety", 90}, {"stretch", !stretch},
                                            {"transform", QVariant::fromValue(QTransform::fromScale(-1, 1))}}),
                      false);
        // Whole numbers cut toward zero and kept in the sliders' ranges.
        QCOMPARE(widget->amountBox()->intValue(), 40);
        QCOMPARE(widget->scaleBox()->intValue(), 150);
        QCOMPARE(widget->xBox()->intValue(), 10);
        // The stored 90 lies beyond the slider's range and ends up at 50; actionProperty() then
        // returns 50 too, not the original number.
        QCOMPARE(widget->yBox()->intValue(), 50);
        QCOMPARE(widget->stretchBox()->isChecked(), !stretch);
        QCOMPARE(widget->pageTransform(), QTransform::fromScale(-1, 1));
        QVERIFY(widget->xBox()->isEnabled());
        // No picture is selected, so the layer is asked for with true to get the settings all the
        // same.
        const ActionProperty kept = widget->actionProperty(true);
        QCOMPARE(kept.value("opacity").toDouble(), 40.0);
        QCOMPARE(kept.value("scale").toDouble(), 150.0);
        QCOMPARE(kept.value("offsety").toDouble(), 50.0);
        QCOMPARE(kept.value("stretch").toBool(), !stretch);
        QCOMPARE(kept.value("transform").value<QTransform>(), QTransform::fromScale(-1, 1));
        // Lets a run that enter() may have started finish, so that reset() begins on an idle page.
        QTRY_VERIFY_WITH_TIMEOUT(!widget->isBusy(), 10000);

        widget->reset();
        expectStart();
        // Scale 100 leaves the offsets nothing to move only when the picture is stretched.
        QCOMPARE(widget->xBox()->isEnabled(), !stretch);
        QTRY_VERIFY_WITH_TIMEOUT(!widget->isBusy(), 10000);
    }

    // ---- dirt page ----
    void dirtOffsetsFollowScaleAndStretch()
    {
        EditorFilmDirtWidget page;
        page.setImages(photo(8, 8), photo(4, 4));
        // Before enter() the offsets are enabled although the page starts stretched at scale 100;
        // the rule is applied from enter() on.
        QVERIFY(page.xBox()->isEnabled() && page.yBox()->isEnabled());
        page.enter(ActionProperty("Dirt", {{"mode", "Dirt"}, {"scale", 100}, {"stretch", true}}), false);
        QVERIFY(!page.xBox()->isEnabled() && !page.yBox()->isEnabled());
        // One step above 100 is enough: the picture is then larger than the area it is stretched
        // to and can be moved.
        page.scaleBox()->setValue(101);
        QVERIFY(page.xBox()->isEnabled() && page.yBox()->isEnabled());
        page.scaleBox()->setValue(100);
        QVERIFY(!page.xBox()->isEnabled());
        // Unchecks stretch while the scale stays at 100, so either condition alone frees the
        // offsets.
        page.stretchBox()->click();
        QVERIFY(page.xBox()->isEnabled() && page.yBox()->isEnabled());
    }

    // Two amounts are remembered, one for black and one shared by grey and white. They start at 80
    // and 40, and switching colour puts the matching one into the slider.
    void dirtRemembersOneAmountPerColour()
    {
        EditorFilmDirtWidget page;
        page.setImages(photo(8, 8), photo(4, 4));
        page.enter(ActionProperty(), false);
        QCOMPARE(page.colorGroup()->checkedId(), int(EditorFilmDirtWidget::Gray));
        QCOMPARE(page.amountBox()->intValue(), 80);
        page.colorGroup()->button(EditorFilmDirtWidget::Black)->click();
        QVERIFY(page.isBlackSelected());
        QCOMPARE(page.amountBox()->intValue(), 40);
        page.amountBox()->setValue(55);
        page.colorGroup()->button(EditorFilmDirtWidget::Gray)->click();
        QCOMPARE(page.amountBox()->intValue(), 80);
        page.amountBox()->setValue(70);
        page.colorGroup()->button(EditorFilmDirtWidget::White)->click();
        // White shows the 70 that was set under grey, and black still has its 55 below.
        QCOMPARE(page.amountBox()->intValue(), 70);
        page.colorGroup()->button(EditorFilmDirtWidget::Black)->click();
        QCOMPARE(page.amountBox()->intValue(), 55);
        // Reset goes back to grey but keeps both remembered amounts.
        page.reset();
        QCOMPARE(page.colorGroup()->checkedId(), int(EditorFilmDirtWidget::Gray));
        QVERIFY(!page.isBlackSelected());
        // The slider shows the default 80 here, not the 70 last set for grey.
        QCOMPARE(page.amountBox()->intValue(), 80);
        QVERIFY(page.stretchBox()->isChecked());
        QVERIFY(!page.shadowBox()->isChecked());
        page.colorGroup()->button(EditorFilmDirtWidget::Black)->click();
        QCOMPARE(page.amountBox()->intValue(), 55);
    }

    // The checked column is the id of the colour button, the same number the layer stores as its
    // type: 1 for white, 3 for black.
    void dirtRestoresAStoredLayer_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<int>("checked");
        QTest::addColumn<bool>("black");
        QTest::newRow("type 3 is black") << QVariant(3) << 3 << true;
        QTest::newRow("type 1 is white") << QVariant(1) << 1 << false;
        // The expected button is the one left by the earlier enter() with type 3. The black flag
        // does not stay with it: it is false unless the new layer itself says 3.
        QTest::newRow("no type keeps the buttons") << QVariant() << 3 << false;
        QTest::newRow("type 9 keeps the buttons") << QVariant(9) << 3 << false;
    }
    // Enters twice on purpose, so that values kept from the first layer can be told from values
    // taken from the second.
    void dirtRestoresAStoredLayer()
    {
        QFETCH(QVariant, type);
        QFETCH(int, checked);
        QFETCH(bool, black);
        const QString path = dirtAssets();
        EditorFilmDirtWidget page;
        page.setImages(photo(8, 8), photo(4, 4));
        // Puts the page on black first; from the default grey, the rows that keep the buttons
        // would expect a different id.
        page.enter(ActionProperty("Dirt", {{"mode", "Dirt"}, {"type", 3}}), false);
        QVERIFY(page.isBlackSelected());
        // Scale is left out so the check below sees the default of 100, and opacity 33.7 shows the
        // cut to 33.
        QVariantMap stored{{"mode", "Dirt"},      {"opacity", 33.7}, {"offsetx", -20}, {"offsety", 12},
                           {"path", path},         {"stretch", false}, {"shadow", true},
                           {"transform", QVariant::fromValue(QTransform().rotate(90))}};
        if (type.isValid())
            stored.insert("type", type);
        page.enter(ActionProperty("Dirt", stored), false);
        QCOMPARE(page.colorGroup()->checkedId(), checked);
        QCOMPARE(page.isBlackSelected(), black);
        QCOMPARE(page.amountBox()->intValue(), 33);
        QCOMPARE(page.scaleBox()->intValue(), 100);
        QCOMPARE(page.xBox()->intValue(), -20);
        QCOMPARE(page.yBox()->intValue(), 12);
        QVERIFY(!page.stretchBox()->isChecked());
        QVERIFY(page.shadowBox()->isChecked());
        QCOMPARE(page.listWidget()->currentFilePath(), path);
        const ActionProperty layer = page.actionProperty(false);
        QCOMPARE(layer.name(), QStringLiteral("Dirt"));
        QCOMPARE(layer.value("transform").value<QTransform>(), QTransform().rotate(90));
        // The type is read back from the checked button, so the rows that keep the buttons give 3
        // here even though their black flag is false.
        QCOMPARE(layer.value("type").toInt(), checked);
        QCOMPARE(layer.value("opacity").type(), QVariant::Double);
        QCOMPARE(layer.value("shadow").toBool(), true);
        QCOMPARE(layer.value("stretch").toBool(), false);
        QCOMPARE(layer.value("path").toString(), path);
        QVERIFY(page.acceptsProperty(layer));
        QVERIFY(!page.acceptsProperty(ActionProperty("Overlay", {{"mode", "Overlay"}})));
    }

    // A flip or rotation applies to the selected picture only. Selecting another one clears it,
    // while merely hovering over another leaves it stored for when the current entry is shown
    // again.
    void dirtTransformBelongsToTheCurrentEntry()
    {
        const QString path = dirtAssets();
        const QString other = folder("dirt") + "/zud/dirtdust-2.png";
        EditorFilmDirtWidget page;
        // Clicks and hovers aim at image rectangles, so the page needs a size and must be on
        // screen before they make sense.
        page.resize(400, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.setImages(photo(24, 16), photo(6, 4));
        Runs runs(&page);
        page.enter(ActionProperty(), true);
        CoImageListWidget* list = page.listWidget();
        // Index 0 is the none entry. Scratches come before dust as in the prefix list, although
        // dust would sort first by name.
        QCOMPARE(list->indexOf(path), 1);
        QCOMPARE(list->indexOf(other), 2);
        click(list, 1);
        // Two layers, one from enter() and one from the click. Waiting for isBusy() alone could
        // succeed before the second run was counted.
        QTRY_VERIFY(!page.isBusy() && runs.layers.size() >= 2);
        runTransformCommand(&page, "flipX");
        QTRY_VERIFY(!page.isBusy() && runs.layers.last().value("transform").value<QTransform>() ==
                                          QTransform::fromScale(-1, 1));
        QCOMPARE(runs.layers.last().value("path").toString(), path);
        // Clicking another entry renders it without the flip.
        click(list, 2);
        // Waits for the path in the newest layer and not for a number of runs, so extra runs in
        // between do no harm.
        QTRY_VERIFY(!page.isBusy() && runs.layers.last().value("path").toString() == other);
        QVERIFY(runs.layers.last().value("transform").value<QTransform>().isIdentity());
        QVERIFY(page.pageTransform().isIdentity());
        runTransformCommand(&page, "rotate90");
        QTRY_VERIFY(!page.isBusy() && !runs.layers.last().value("transform").value<QTransform>().isIdentity());
        // While hovering previews, another entry renders untransformed and the current one
        // comes back turned.
        list->setSelectionCommitted(false);
        // Entry 2 stays current while the mouse is on entry 1, so the preview uses entry 1 without
        // the rotation that belongs to entry 2.
        hover(list, 1);
        QTRY_VERIFY(!page.isBusy() && runs.layers.last().value("path").toString() == path);
        QVERIFY(runs.layers.last().value("transform").value<QTransform>().isIdentity());
        hover(list, 2);
        QTRY_VERIFY(!page.isBusy() && runs.layers.last().value("path").toString() == other);
        // An exact comparison works because Qt builds a rotation by 90 degrees from plain 0 and 1,
        // without rounding.
        QCOMPARE(runs.layers.last().value("transform").value<QTransform>(), QTransform().rotate(90));
        // The page's own layer belongs to the current entry, whatever was hovered in between.
        QCOMPARE(page.actionProperty(false).value("transform").value<QTransform>(), QTransform().rotate(90));
    }

    // Entering with a stored layer is enough to render it; no click or slider change is needed.
    void dirtLayerMarksThePhoto()
    {
        const QString path = dirtAssets();
        EditorFilmDirtWidget page;
        QVERIFY(page.isImmediate());
        page.setImages(photo(24, 16), photo(6, 4));
        Runs runs(&page);
        page.enter(ActionProperty("Dirt", {{"mode", "Dirt"}, {"path", path}, {"opacity", 100}, {"type", 1},
                                           {"stretch", true}}),
                   false);
        QTRY_COMPARE_WITH_TIMEOUT(runs.previews.count(), 1, 10000);
        QCOMPARE(runs.layers.first().name(), QStringLiteral("Dirt"));
        // The preview carries the list title, so "dirtscratches-1" arrives without its first four
        // characters.
        QCOMPARE(runs.previews.first().at(1).toString(), QStringLiteral("scratches-1"));
        QVERIFY(runs.previews.first().at(0).value<QImage>() != photo(24, 16));
    }

    // Transparent areas lie on mid grey 128, and black dirt inverts the result: 255 - 128 = 127
    // and 255 - 255 = 0.
    void dirtThumbnailsLiftOntoGrey_data()
    {
        QTest::addColumn<QRgb>("picture");
        QTest::addColumn<bool>("black");
        QTest::addColumn<int>("shown");
        QTest::newRow("transparent shows mid grey") << QRgb(0) << false << 128;
        QTest::newRow("white stays white") << qRgba(255, 255, 255, 255) << false << 255;
        QTest::newRow("black dirt inverts white") << qRgba(255, 255, 255, 255) << true << 0;
        QTest::newRow("black dirt inverts transparent") << QRgb(0) << true << 127;
    }
    // Tests the toning on a plain image, without a list or any painting. With a single fill
    // colour, one pixel stands for the whole picture.
    void dirtThumbnailsLiftOntoGrey()
    {
        QFETCH(QRgb, picture);
        QFETCH(bool, black);
        QFETCH(int, shown);
        QImage source(3, 2, QImage::Format_ARGB32_Premultiplied);
        source.fill(picture);
        const QImage tone = EditorFilmDirtItemDelegate::toneThumbnail(source, black);
        QCOMPARE(tone.pixel(1, 1), qRgba(shown, shown, shown, 255));
    }

    // Checks by pixel what the list really paints, since the inversion happens only in the
    // thumbnails and not in the files or the items.
    void dirtListShowsTheBlackChoice()
    {
        const QString path = dirtAssets();
        EditorFilmDirtWidget page;
        page.resize(400, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.setImages(photo(8, 8), photo(4, 4));
        page.enter(ActionProperty(), true);
        auto* l = inner(page.listWidget());
        // The rectangle is in the list widget's own coordinates, the same ones its grab() uses, so
        // it can index the grabbed picture directly.
        const QRect tile = l->m_entries.at(page.listWidget()->indexOf(path)).imageRect;
        const QRect none = l->m_entries.at(0).imageRect;
        // The dirt picture is transparent at its corner: mid grey, dark grey once black is on.
        QTRY_COMPARE_WITH_TIMEOUT(QColor(l->grab().toImage().pixel(tile.topLeft() + QPoint(1, 1))).red(), 128, 10000);
        QCOMPARE(l->grab().toImage().pixel(none.center()), qRgb(0, 255, 0));
        // The dirt entries refer to the page's black flag, so the tiles already listed have to
        // change; the corner goes from 128 to 255 - 128 = 127.
        page.colorGroup()->button(EditorFilmDirtWidget::Black)->click();
        QTRY_COMPARE(QColor(l->grab().toImage().pixel(tile.topLeft() + QPoint(1, 1))).red(), 127);
        // The none entry is never inverted.
        QCOMPARE(l->grab().toImage().pixel(none.center()), qRgb(0, 255, 0));
    }

    // ---- old photo page ----
    void oldPhotoAcceptsItsOverlays_data()
    {
        // The mode has to be "Overlay". Beyond that, either the tab "OldPhoto" or a path in the
        // old photo folder is enough.
        QTest::addColumn<QVariantMap>("layer");
        QTest::addColumn<bool>("accepts");
        QTest::newRow("tab OldPhoto, any path") << QVariantMap{{"mode", "Overlay"}, {"tab", "OldPhoto"}, {"path", "/x.png"}}
                                                << true;
        QTest::newRow("other tab, old photo path")
            << QVariantMap{{"mode", "Overlay"}, {"tab", "Overlay"}, {"path", ":/res/overlay/oldphoto/free/a.png"}} << true;
        QTest::newRow("no tab, overlay path")
            << QVariantMap{{"mode", "Overlay"}, {"path", ":/res/overlay/overlay/free/a.png"}} << false;
        // With no tab the path must decide, and "OldPhoto" in capitals does not count as the
        // folder.
        QTest::newRow("path match is case-sensitive")
            << QVariantMap{{"mode", "Overlay"}, {"path", ":/res/Overlay/OldPhoto/a.png"}} << false;
        QTest::newRow("other mode") << QVariantMap{{"mode", "Dirt"}, {"tab", "OldPhoto"}} << false;
    }
    // The layer's name is the same in each row, so the verdict comes from its values.
    void oldPhotoAcceptsItsOverlays()
    {
        QFETCH(QVariantMap, layer);
        QFETCH(bool, accepts);
        EditorFilmOldPhotoWidget page;
        QCOMPARE(page.acceptsProperty(ActionProperty("OldPhoto", layer)), accepts);
    }

    void oldPhotoRestoresItsBlend_data()
    {
        QTest::addColumn<QVariant>("blend");
        QTest::addColumn<bool>("softLight");
        QTest::newRow("overlay") << QVariant("overlay") << false;
        // The page has just one box for the blend, so a stored "multiply" leaves it unchecked and
        // is written back as "overlay".
        QTest::newRow("multiply") << QVariant("multiply") << false;
        QTest::newRow("none given") << QVariant() << false;
        QTest::newRow("softlight") << QVariant("softlight") << true;
    }
    // Restores a layer, reads it back, and then resets. Stretch is on throughout, so scale 150
    // enables the offsets and the reset to 100 disables them again.
    void oldPhotoRestoresItsBlend()
    {
        QFETCH(QVariant, blend);
        QFETCH(bool, softLight);
        const QString path = oldPhotoAssets();
        EditorFilmOldPhotoWidget page;
        page.setImages(photo(8, 8), photo(4, 4));
        QVariantMap stored{{"mode", "Overlay"}, {"tab", "OldPhoto"}, {"path", path}, {"scale", 150}, {"stretch", true}};
        if (blend.isValid())
            stored.insert("blend", blend);
        page.enter(ActionProperty("OldPhoto", stored), false);
        QCOMPARE(page.softLightBox()->isChecked(), softLight);
        // No "opacity" gives the default amount.
        QCOMPARE(page.amountBox()->intValue(), 80);
        QCOMPARE(page.scaleBox()->intValue(), 150);
        QVERIFY(page.xBox()->isEnabled());
        const ActionProperty layer = page.actionProperty(false);
        QCOMPARE(layer.name(), QStringLiteral("OldPhoto"));
        QCOMPARE(layer.value("mode").toString(), QStringLiteral("Overlay"));
        QCOMPARE(layer.value("tab").toString(), QStringLiteral("OldPhoto"));
        QCOMPARE(layer.value("blend").toString(), softLight ? QStringLiteral("softlight") : QStringLiteral("overlay"));
        QCOMPARE(layer.value("reverseorder").toBool(), true);
        QCOMPARE(layer.value("path").toString(), path);
        // The title made from the file name "oldphoto_a-01", not the name itself.
        QCOMPARE(layer.value("name").toString(), QStringLiteral("A01"));
        page.reset();
        QVERIFY(!page.softLightBox()->isChecked());
        QCOMPARE(page.scaleBox()->intValue(), 100);
        QVERIFY(!page.xBox()->isEnabled());
    }

    // Compares the none entry, which must return the photo unchanged, with a chosen picture, which
    // must alter it.
    void oldPhotoLayerMarksThePhoto()
    {
        const QString path = oldPhotoAssets();
        EditorFilmOldPhotoWidget page;
        QVERIFY(page.isImmediate());
        page.setImages(photo(24, 16), photo(6, 4));
        Runs runs(&page);
        page.enter(ActionProperty(), true);
        QTRY_COMPARE_WITH_TIMEOUT(runs.previews.count(), 1, 10000);
        QCOMPARE(runs.previews.first().at(0).value<QImage>(), photo(24, 16));
        page.listWidget()->setCurrentFilePath(path);
        emit page.listWidget()->fileSelected(path, false);
        QTRY_COMPARE_WITH_TIMEOUT(runs.previews.count(), 2, 10000);
        QCOMPARE(runs.layers.last().name(), QStringLiteral("OldPhoto"));
        QVERIFY(runs.previews.last().at(0).value<QImage>() != photo(24, 16));
        // A double click only accepts.
        QTRY_VERIFY(!page.isBusy());
        // Created only now, so it counts just the double click and not the single one before it.
        QSignalSpy accepted(&page, &EditorFilmWidget::accepted);
        emit page.listWidget()->fileSelected(path, true);
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!page.isBusy());
    }

    // ---- where they live ----
    void filmControlsFindThePictureLayers_data()
    {
        // The numbers are tab positions in the film controls, so inserting or moving a tab there
        // means changing them here.
        QTest::addColumn<QVariantMap>("layer");
        QTest::addColumn<int>("tab");
        QTest::newRow("old photo overlay") << QVariantMap{{"mode", "Overlay"}, {"tab", "OldPhoto"}} << 4;
        QTest::newRow("dirt") << QVariantMap{{"mode", "Dirt"}} << 5;
        QTest::newRow("texture") << QVariantMap{{"mode", "Texture"}} << 6;
    }
    // Each layer is named "Film", which leaves the mode and the tab value to find the page.
    void filmControlsFindThePictureLayers()
    {
        QFETCH(QVariantMap, layer);
        QFETCH(int, tab);
        EditorFilmControls controls(EditorFilmControls::Films, nullptr);
        QVERIFY(controls.selectWidgetFor(ActionProperty("Film", layer)));
        QCOMPARE(controls.currentWidget(), controls.widget(tab));
        // The tab's label has to match the title of the page behind it, which fails if the two
        // were added in different orders.
        QCOMPARE(controls.tabWidget()->widget(tab)->property("text").toString(), controls.widget(tab)->filterTitle());
    }

    // Opens two stored layers one after the other in the same standalone page, to see that it
    // changes to the right sub-page and resets the one it leaves.
    void standaloneFilmPageRestoresATextureLayer()
    {
        const QString path = textureAssets();
        EditorPropertyFilms page(nullptr);
        QImage source = photo(40, 30);
        page.showStandalone(ActionProperty("Film", {{"mode", "Film"}, {"path", "@Cinema"}, {"strength", 1.2}}), &source);
        // The pointer is used again at the end, after the switch, to look at the page that is no
        // longer current.
        auto* looks = qobject_cast<EditorFilmCurveWidget*>(page.controls()->currentWidget());
        QVERIFY(looks);
        QCOMPARE(looks->strengthBox()->intValue(), 120);
        // The two values convert differently: amount 60 stays 60, while scale 2.0 becomes 200 on
        // its slider.
        page.showStandalone(ActionProperty("Film", {{"mode", "Texture"}, {"path", path}, {"amount", 60}, {"scale", 2.0}}),
                            &source);
        auto* texture = qobject_cast<EditorFilmTextureWidget*>(page.controls()->currentWidget());
        QVERIFY(texture);
        QCOMPARE(page.controls()->currentWidget(), page.controls()->widget(EditorFilmControls::Texture));
        QCOMPARE(texture->listWidget()->currentFilePath(), path);
        QCOMPARE(texture->amountBox()->intValue(), 60);
        QCOMPARE(texture->scaleBox()->intValue(), 200);
        QCOMPARE(page.buildActionProperty(true).value("mode").toString(), QStringLiteral("Texture"));
        // The page that was current before went back to its defaults.
        QCOMPARE(looks->strengthBox()->intValue(), 100);
    }

    // Uses the real generated assets in place of test pictures, to catch a category.ini that
    // matches no files or list entries that point to none.
    void shippedAssetsFillThePages()
    {
        // The overlay assets the build generates, seen as the resource tree.
        QTemporaryDir shipped;
        QVERIFY(QDir(shipped.path()).mkpath("res"));
        // QFile::link() does not create folders, hence the mkpath() above. A link can be made even
        // if its target is missing on Unix; the entry count further down then fails. Deleting the
        // temporary folder removes the link, not the assets.
        QVERIFY(QFile::link(TestSupport::buildDir() + "/resources/generated-overlay/overlay", shipped.path() + "/res/overlay"));
        setExternalResourcePath(shipped.path());
        EditorFilmTextureWidget texture;
        EditorFilmDirtWidget dirt;
        EditorFilmOldPhotoWidget oldPhoto;
        for (EditorFilmWidget* page : QList<EditorFilmWidget*>{&texture, &dirt, &oldPhoto}) {
            page->setImages(photo(8, 8), photo(4, 4));
            page->enter(ActionProperty(), true);
        }
        for (CoImageListWidget* list : {texture.listWidget(), dirt.listWidget(), oldPhoto.listWidget()}) {
            const auto& entries = inner(list)->m_entries;
            // The none entry plus at least two pictures; a list that found nothing would hold the
            // none entry alone.
            QVERIFY(entries.size() > 2);
            QVERIFY(entries.first().filePath.isEmpty());
            // Starts at 1 because entry 0 is the none entry, whose path is empty. The message
            // names the path that failed.
            for (int i = 1; i < entries.size(); ++i)
                QVERIFY2(QFileInfo(entries.at(i).filePath).isFile(), qPrintable(entries.at(i).filePath));
        }
    }

private:
    // Only builds the path. It is valid for the current test, as init() replaces the folder each
    // time.
    QString folder(const QString& name) const { return m_resources->path() + "/res/overlay/" + name; }

    // One texture, "canvas-fine.png", in the canvas category; returns its path.
    QString textureAssets()
    {
        const QString root = folder("texture");
        // QVERIFY expands to a bare return, which a function returning a QString can't contain, so
        // a failed write is reported as an empty path.
        if (!writeText(root + "/category.ini", "[canvas]\nprefix=canvas\n") || !stripes(8, 8).save(root + "/free/canvas-fine.png"))
            return QString();
        return root + "/free/canvas-fine.png";
    }
    // Two dirt pictures, transparent at their corners; returns the first one's path.
    QString dirtAssets()
    {
        const QString root = folder("dirt");
        // The prefix order decides the list order, so scratches get index 1 and dust index 2, as
        // dirtTransformBelongsToTheCurrentEntry() expects.
        if (!writeText(root + "/category.ini", "[dust]\nprefix=dirtscratches,dirtdust\n") ||
            !stripes(8, 8, true).save(root + "/free/dirtscratches-1.png") ||
            !stripes(8, 8, true).save(root + "/zud/dirtdust-2.png"))
            return QString();
        return root + "/free/dirtscratches-1.png";
    }
    // One opaque picture, listed with the title "A01"; returns its path, or an empty one if
    // writing failed.
    QString oldPhotoAssets()
    {
        const QString root = folder("oldphoto");
        if (!writeText(root + "/category.ini", "[paper]\nprefix=oldphoto_a\n") ||
            !stripes(8, 8).save(root + "/free/oldphoto_a-01.png"))
            return QString();
        return root + "/free/oldphoto_a-01.png";
    }
    // Presses a transform button as the user would. The buttons are found by their "_cmd"
    // property, anywhere below the page, so no accessor is needed and labels may change.
    void runTransformCommand(EditorFilmWidget* page, const char* command)
    {
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            if (button->property("_cmd").toString() == QLatin1String(command)) {
                button->click();
                return;
            }
        }
        // Reached only if no button matched. It marks the test as failed but returns only from
        // this helper, so the calling test goes on.
        QFAIL("no such command button");
    }

    // The resource tree of the running test. init() replaces it, and the last one is deleted
    // together with the test object.
    QScopedPointer<QTemporaryDir> m_resources;
};

// Creates the application object that widgets need and runs the slots. The .moc include after it
// is required because a Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFilmPicturePages)
#include "tst_filmpicturepages.moc"
