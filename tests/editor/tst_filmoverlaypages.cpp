// The nature and mask pages of the film panel on real widgets, over small resource folders.
#include "FilmTestSupport.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoImageListWidgetPrivate.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/film/EditorFilmControls.h"
#include "editor/film/EditorFilmMaskItemDelegate.h"
#include "editor/film/EditorFilmMaskWidget.h"
#include "editor/film/EditorFilmNatureItemDelegate.h"
#include "editor/film/EditorFilmNatureWidget.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Red runs from 20 at x = 0 to 158 at x = 23 and green from 30 to 105, so no channel is at 255 and
// a lightening layer has room to show. Pixels are opaque, so premultiplied storage keeps these
// values exactly.
QImage photo()
{
    QImage image(24, 16, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(20 + 6 * x, 30 + 5 * y, 60));
    return image;
}

// A picture whose left half is bright and right half dark, so a flip moves the light.
QImage halfPicture(QRgb bright)
{
    // The bright half is columns 0 to 11, the dark half 12 to 23. The tests sample x = 2 and x =
    // 20, well away from the seam, so smoothing there cannot sway a check. The size equals that of
    // photo().
    QImage image(24, 16, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x < 12 ? bright : qRgb(0, 0, 0));
    return image;
}

// True only if the file opened and every byte was written; a failed write returns -1, which no
// size equals. The folder must exist already, since QFile creates the file but not its path. An
// existing file is replaced.
bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Gives the tests the inner grid with its entries and hit rectangles. The cast is unchecked, so it
// holds only as long as listWidget() returns this private class.
CoImageListWidgetPrivate::ListWidget* grid(CoImageListWidget* list)
{
    return static_cast<CoImageListWidgetPrivate::ListWidget*>(list->listWidget());
}

// The mouse over (move) or on (press) the list's tile of that index.
void mouseAt(CoImageListWidget* list, int index, QEvent::Type type)
{
    auto* widget = grid(list);
    // The centre of the tile is taken in the grid's own coordinates, so the list must have laid
    // out its tiles before. The index must exist, as at() asserts on one out of range.
    const QPoint pos = widget->m_entries.at(index).hitRect.center();
    // A hover carries no button and a press carries the left one; the list can tell pointing at a
    // tile from choosing it by this and by the event type.
    QMouseEvent event(type, pos, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers synchronously: the grid has handled the event when this returns, while
    // the rendering it causes arrives later and has to be waited for.
    QApplication::sendEvent(widget, &event);
}

// Screen with black keeps a pixel up to the kernel's rounding.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 2 && qAbs(qGreen(a) - qGreen(b)) <= 2 && qAbs(qBlue(a) - qBlue(b)) <= 2;
}

// The signal's first argument is the picture and its second the item title. The spy must hold at
// least one signal, so callers wait for the expected count first.
QImage lastPreview(const QSignalSpy& spy)
{
    return spy.last().at(0).value<QImage>();
}

} // namespace

// Each test writes a small resource folder, enters a page and compares its list, controls and
// previews with known values. Previews come asynchronously, so the tests count previewImage
// signals: a step that should render raises the count by one, and the picture is read after that.
class TestFilmOverlayPages : public QObject {
    Q_OBJECT

private:
    // Replaced before every test, which deletes the previous folder along with its files.
    QScopedPointer<QTemporaryDir> m_resources;
    // Set by makeNatureFolder(), and m_mask by makeMaskFolder(); each is meaningful only in a test
    // that has called its helper.
    QString m_nature;
    QString m_mask;

    // A failing QVERIFY in here leaves only this helper; the failure is recorded, but the calling
    // test goes on.
    void makeNatureFolder()
    {
        m_nature = m_resources->path() + "/res/overlay/nature";
        QVERIFY(QDir().mkpath(m_nature + "/free"));
        QVERIFY(QDir().mkpath(m_nature + "/zud"));
        // The three sections cover an enlarged thumbnail, a category that matches no file, and a
        // prefix list with spaces around its names, which have to be trimmed for "rain" and "sky"
        // to match.
        QVERIFY(writeText(m_nature + "/category.ini",
                          "[sky]\ntitle=Sky\nprefix=sky\nthumbscale=2\n\n"
                          "[empty]\ntitle=Empty\nprefix=nothing\n\n"
                          "[weather]\ntitle=Weather\nprefix= rain , sky\n"));
        QVERIFY(halfPicture(qRgb(200, 40, 40)).save(m_nature + "/free/sky-blue.png"));
        QVERIFY(halfPicture(qRgb(40, 200, 40)).save(m_nature + "/zud/sky-alpha-two.png"));
        // The capitals check that the lower-case prefix "rain" finds the file while the entry
        // keeps the file's own spelling.
        QVERIFY(halfPicture(qRgb(40, 40, 200)).save(m_nature + "/free/Rain-Drops.png"));
        QVERIFY(halfPicture(qRgb(90, 90, 90)).save(m_nature + "/free/other.png"));
        QVERIFY(writeText(m_nature + "/free/notes.txt", "not a picture"));
    }

    void makeMaskFolder()
    {
        m_mask = m_resources->path() + "/res/overlay/mask";
        QVERIFY(QDir().mkpath(m_mask + "/free"));
        QVERIFY(QDir().mkpath(m_mask + "/zud"));
        // The section names the folder "free", yet bar.ini is put in "zud" and the page is
        // expected to list it too. The prefix order, half before bar, is also the expected order
        // of the entries.
        QVERIFY(writeText(m_mask + "/category.ini", "[shapes]\ntitle=Shapes\nfolder=free\nprefix=half, bar\n"));
        // A mask is listed by its .ini file, and its picture is the .png of the same stem beside
        // it, so the two have to be written as a pair.
        QVERIFY(writeText(m_mask + "/free/half.ini", "# plain\n"));
        QVERIFY(halfPicture(qRgb(255, 255, 255)).save(m_mask + "/free/half.png"));
        QVERIFY(writeText(m_mask + "/zud/bar.ini", "# plain\n"));
        QVERIFY(halfPicture(qRgb(128, 128, 128)).save(m_mask + "/zud/bar.png"));
    }

private slots:
    // Runs once before all tests. Property values travel as signal arguments, and spies and queued
    // connections need the type registered for that.
    void initTestCase() { ActionProperty::registerMetaType(); }
    void init()
    {
        // Runs before each test and each data row, so no row sees files another one wrote.
        m_resources.reset(new QTemporaryDir);
        QVERIFY(m_resources->isValid());
        // Has to come before a page is entered, because the page looks for its res/overlay folders
        // below this path.
        setExternalResourcePath(m_resources->path());
    }
    // Runs after a failed test as well, so the path of a finished test is not carried into the
    // next one.
    void cleanup() { setExternalResourcePath(QString()); }

    void natureListsCategoriesByPrefix()
    {
        makeNatureFolder();
        EditorFilmNatureWidget page;
        page.setImages(photo(), photo());
        page.enter(ActionProperty(), false);
        CoImageListWidget* list = page.listWidget();
        const auto& entries = grid(list)->m_entries;
        QStringList paths;
        for (const auto& entry : entries)
            paths << (entry.filePath.isEmpty() ? QString() : QFileInfo(entry.filePath).fileName());
        // "none" heads the first category; names are lower-cased and sorted within a prefix;
        // "sky" is named by two categories and shows in both; "other" has no category.
        QCOMPARE(paths, (QStringList{"", "sky-alpha-two.png", "sky-blue.png", "Rain-Drops.png", "sky-alpha-two.png",
                                     "sky-blue.png"}));
        // Titles come from the file name without its suffix: hyphens become spaces, the first
        // letter is upper case and the rest lower case, so "Rain-Drops.png" reads "Rain drops".
        QCOMPARE(entries[0].title, QStringLiteral("none"));
        QCOMPARE(entries[1].title, QStringLiteral("Sky alpha two"));
        QCOMPARE(entries[3].title, QStringLiteral("Rain drops"));
        // "none" has colour 0 to itself, so the categories count from 1: Sky takes 1, Empty 2 and
        // Weather 3.
        QCOMPARE(entries[0].color, EditorFilmWidget::groupColor(0));
        QCOMPARE(entries[1].color, EditorFilmWidget::groupColor(1));
        // The empty category still takes its colour.
        QCOMPARE(entries[3].color, EditorFilmWidget::groupColor(3));
        // An entry's data is the thumbscale of its category: 2 as written for Sky, 1 for Weather,
        // which gives none. The "none" entry carries no value at all.
        QCOMPARE(entries[1].data.toInt(), 2);
        QCOMPARE(entries[3].data.toInt(), 1);
        QVERIFY(!entries[0].data.isValid());
        // The empty path is the none entry's.
        list->setCurrentFilePath(m_nature + "/free/sky-blue.png");
        // The file is listed twice, at 2 under Sky and at 5 under Weather; looking it up by path
        // gives the first.
        QCOMPARE(list->currentIndex(), 2);
        list->setCurrentFilePath(QString());
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(list->currentFilePath(), QString());
        // Lets a run started by enter() end before the page goes out of scope.
        QTRY_VERIFY(!page.isBusy());
    }

    // An empty text leaves out even the root folder, and "-" makes the root without a
    // category.ini. A category with a prefix brings the "none" entry though no file matches, hence
    // 1 item; a section without a prefix is no category, hence 0.
    void missingFoldersGiveAnEmptyListAndTheBarePhoto_data()
    {
        QTest::addColumn<QString>("categoryText");
        QTest::addColumn<int>("items");
        QTest::newRow("no root") << QString() << 0;
        QTest::newRow("root without category.ini") << QStringLiteral("-") << 0;
        QTest::newRow("categories without files") << QStringLiteral("[sky]\nprefix=sky\n") << 1;
        QTest::newRow("sections without prefixes") << QStringLiteral("[ThumbnailScale]\nsky=2\n") << 0;
    }

    void missingFoldersGiveAnEmptyListAndTheBarePhoto()
    {
        QFETCH(QString, categoryText);
        QFETCH(int, items);
        const QString root = m_resources->path() + "/res/overlay/nature";
        if (!categoryText.isEmpty()) {
            QVERIFY(QDir().mkpath(root));
            if (categoryText != "-")
                QVERIFY(writeText(root + "/category.ini", categoryText.toUtf8()));
        }
        EditorFilmNatureWidget page;
        page.setImages(photo(), photo());
        // Created before enter(), so the preview that entering causes is counted.
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        page.enter(ActionProperty(), true);
        QCOMPARE(grid(page.listWidget())->m_entries.size(), items);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 10000);
        // Exact equality: with no picture chosen the photo comes back untouched, also when the
        // list has no entry at all.
        QCOMPARE(lastPreview(previews), photo());
        // The argument decides what "none" gives: false yields a null property, so no layer
        // results, while true yields a property with an empty path.
        QVERIFY(page.actionProperty(false).isNull());
        QCOMPARE(page.actionProperty(true).value("path").toString(), QString());
    }

    void choosingAPictureChangesThePreview()
    {
        makeNatureFolder();
        EditorFilmNatureWidget page;
        // mouseAt() aims at the tiles' hit rectangles, so the page gets a size and is shown before
        // the mouse is used.
        page.resize(350, 600);
        page.show();
        page.setImages(photo(), photo());
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        page.enter(ActionProperty(), true);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 10000);
        QCOMPARE(lastPreview(previews), photo());
        QCOMPARE(previews.last().at(1).toString(), QStringLiteral("none"));

        // Index 2 is sky-blue.png, after "none" and sky-alpha-two.png.
        mouseAt(page.listWidget(), 2, QEvent::MouseButtonPress);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 2, 10000);
        const ActionProperty property = page.actionProperty(false);
        QCOMPARE(property.name(), QStringLiteral("Nature"));
        // The text joins the page's filterTitle() and the item's title with " > ".
        QCOMPARE(property.text(), QStringLiteral("filter/nature > Sky blue"));
        QCOMPARE(property.value("mode").toString(), QStringLiteral("Overlay"));
        QCOMPARE(property.value("tab").toString(), QStringLiteral("Nature"));
        QCOMPARE(property.value("blend").toString(), QStringLiteral("screen"));
        QCOMPARE(property.value("reverseorder").toBool(), false);
        QCOMPARE(property.value("opacity").toDouble(), 100.0);
        QCOMPARE(property.value("scale").toDouble(), 100.0);
        QVERIFY(property.value("path").toString().endsWith("/free/sky-blue.png"));
        // The preview is the film worker's layer of exactly that property.
        const QImage expected = runFilm(photo(), property.parameters());
        QCOMPARE(lastPreview(previews), expected);
        // Without this, the comparison above would also pass if both pictures were the bare photo.
        // At (2, 8) the photo's red is 20 + 6 * 2 = 32; screened with 200 it becomes 255 - (223 *
        // 55) / 255, about 207.
        QVERIFY(expected != photo());
        // Screen mode only lightens: the red picture raises the red of its bright half.
        QVERIFY(qRed(lastPreview(previews).pixel(2, 8)) > qRed(photo().pixel(2, 8)));
        // Column 20 lies in the black half. Screening red 140 with 0 gives 255 - (115 * 255) / 255
        // = 140, the value it had.
        QVERIFY(near(lastPreview(previews).pixel(20, 8), photo().pixel(20, 8)));
    }

    void flipIsKeptForTheCurrentItemOnly()
    {
        makeNatureFolder();
        EditorFilmNatureWidget page;
        page.resize(350, 600);
        page.show();
        page.setImages(photo(), photo());
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        // The stored path selects the item on entering, so the test has a current picture without
        // a click. There is no transform in the property, so the first preview is unflipped.
        ActionProperty stored(QStringLiteral("Nature"),
                              {{"mode", "Overlay"}, {"tab", "Nature"}, {"opacity", 100}, {"scale", 100},
                               {"path", m_nature + "/free/sky-blue.png"}});
        page.enter(stored, false);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 10000);
        QCOMPARE(page.listWidget()->currentIndex(), 2);
        const QImage plain = lastPreview(previews);

        QList<CoIconButton*> buttons = page.findChildren<CoIconButton*>();
        CoIconButton* flip = nullptr;
        // The flip button is recognised by its "_cmd" property, the key that tells the icon
        // buttons apart.
        for (CoIconButton* button : buttons)
            if (button->property("_cmd").toString() == "flipX")
                flip = button;
        QVERIFY(flip);
        QCOMPARE(flip->property("_style").toString(), QStringLiteral("minIcon"));
        flip->click();
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 2, 10000);
        // A scale of -1 in x mirrors left and right and leaves y alone.
        QCOMPARE(page.pictureTransform(), QTransform::fromScale(-1, 1));
        const QImage flipped = lastPreview(previews);
        QVERIFY(flipped != plain);
        // The light moved to the right half.
        QVERIFY(qRed(flipped.pixel(20, 8)) > qRed(photo().pixel(20, 8)));

        // Hovering another item previews it untransformed.
        mouseAt(page.listWidget(), 1, QEvent::MouseMove);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 3, 10000);
        // The previewed index follows the mouse, whereas the transform belongs to the chosen item,
        // still number 2 here.
        QCOMPARE(page.previewedIndex(), 1);
        QCOMPARE(previews.last().at(1).toString(), QStringLiteral("Sky alpha two"));
        // The green picture is dark at column 20 when unflipped. Had the flip been carried over,
        // its bright half would lie here and lift green from 70 to about 215.
        QVERIFY(near(lastPreview(previews).pixel(20, 8), photo().pixel(20, 8)));
        // Back over the current item: flipped again.
        mouseAt(page.listWidget(), 2, QEvent::MouseMove);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 4, 10000);
        // Exact equality with the earlier flipped preview shows that hovering elsewhere did not
        // lose or alter the transform.
        QCOMPARE(lastPreview(previews), flipped);
        // Clicking another item resets the transform.
        mouseAt(page.listWidget(), 3, QEvent::MouseButtonPress);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 5, 10000);
        QVERIFY(page.pictureTransform().isIdentity());
        // A press commits the item, so the kept index moves to 3, which the hovers before did not
        // do.
        QCOMPARE(page.keptIndex(), 3);
    }

    // A missing opacity loads as 0 but a missing scale as 100. The offsets are disabled only when
    // stretch is on and the scale is exactly 100; at 101 they are enabled again.
    void storedValuesLoadIntoTheControls_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<bool>("offsetsEnabled");
        QTest::newRow("missing opacity and scale") << QVariantMap{{"mode", "Overlay"}, {"tab", "Nature"}} << 0 << 100
                                                   << false << true;
        QTest::newRow("stretch at 100 %") << QVariantMap{{"opacity", 40}, {"scale", 100}, {"stretch", true}} << 40
                                          << 100 << true << false;
        QTest::newRow("stretch at 101 %") << QVariantMap{{"opacity", 40}, {"scale", 101}, {"stretch", true}} << 40
                                          << 101 << true << true;
    }

    void storedValuesLoadIntoTheControls()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(int, amount);
        QFETCH(int, scale);
        QFETCH(bool, stretch);
        QFETCH(bool, offsetsEnabled);
        makeNatureFolder();
        EditorFilmNatureWidget page;
        page.setImages(photo(), photo());
        page.enter(ActionProperty(QStringLiteral("Nature"), parameters), false);
        QCOMPARE(page.amountBox()->intValue(), amount);
        QCOMPARE(page.scaleBox()->intValue(), scale);
        QCOMPARE(page.stretchBox()->isChecked(), stretch);
        QCOMPARE(page.offsetXBox()->isEnabled(), offsetsEnabled);
        QCOMPARE(page.offsetYBox()->isEnabled(), offsetsEnabled);
        // A path that no item has makes "none" current.
        QCOMPARE(page.listWidget()->currentIndex(), 0);
        QTRY_VERIFY(!page.isBusy());
        // reset() has its own defaults: the amount returns to 100, not to the 0 that a property
        // without opacity loads as. Clearing stretch also enables the offsets again.
        page.reset();
        QCOMPARE(page.amountBox()->intValue(), 100);
        QCOMPARE(page.scaleBox()->intValue(), 100);
        QVERIFY(!page.stretchBox()->isChecked());
        QVERIFY(page.offsetXBox()->isEnabled());
        QTRY_VERIFY(!page.isBusy());
    }

    // The mode must be Overlay, and then either the tab "Nature" or a path containing
    // "/overlay/nature/" in that exact case is enough. The tab does not help a layer of mode Mask.
    void natureAcceptsItsLayers_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("tab") << QVariantMap{{"mode", "Overlay"}, {"tab", "Nature"}} << true;
        QTest::newRow("path only") << QVariantMap{{"mode", "Overlay"}, {"path", ":/res/overlay/nature/free/a.png"}}
                                   << true;
        QTest::newRow("other tab, nature path")
                << QVariantMap{{"mode", "Overlay"}, {"tab", "Texture"}, {"path", "/x/overlay/nature/a.png"}} << true;
        QTest::newRow("other tab") << QVariantMap{{"mode", "Overlay"}, {"tab", "Texture"}, {"path", "/x/a.png"}}
                                   << false;
        QTest::newRow("path case differs") << QVariantMap{{"mode", "Overlay"}, {"path", "/x/Overlay/Nature/a.png"}}
                                           << false;
        QTest::newRow("mask mode") << QVariantMap{{"mode", "Mask"}, {"tab", "Nature"}} << false;
    }

    void natureAcceptsItsLayers()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(bool, accepted);
        EditorFilmNatureWidget page;
        // The property is named "x" to show that its name plays no part in the decision.
        QCOMPARE(page.acceptsProperty(ActionProperty(QStringLiteral("x"), parameters)), accepted);
        EditorFilmMaskWidget mask;
        // For these rows the mask page goes by the mode alone, so it takes the last one although
        // its tab says "Nature".
        QCOMPARE(mask.acceptsProperty(ActionProperty(QStringLiteral("x"), parameters)),
                 parameters.value("mode").toString() == "Mask");
    }

    void doubleClickAccepts()
    {
        makeNatureFolder();
        EditorFilmNatureWidget page;
        page.setImages(photo(), photo());
        page.enter(ActionProperty(), false);
        // Entering renders a preview of its own; the spies are created after the page is idle so
        // that it is not counted.
        QTRY_VERIFY(!page.isBusy());
        QSignalSpy accepted(&page, &EditorFilmWidget::accepted);
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        // The second argument marks a double click. Emitting the signal directly needs no tile
        // geometry, so the page is not shown.
        emit page.listWidget()->fileSelected(m_nature + "/free/sky-blue.png", true);
        QCOMPARE(accepted.count(), 1);
        // Accepting starts no run and schedules none: a closing panel has no use for another
        // preview.
        QVERIFY(!page.isBusy());
        QVERIFY(!page.isTaskScheduled());
        QCOMPARE(previews.count(), 0);
    }

    void thumbScaleDrawsTheEnlargedCentre()
    {
        QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        // The temporary painter is destroyed at the end of this statement, so painting is finished
        // before the image is read. The white area covers columns 10 to 29 and rows 5 to 14.
        QPainter(&image).fillRect(QRect(10, 5, 20, 10), Qt::white);
        // The centre half of a picture enlarged twice is the picture's inner quarter.
        const QImage part = EditorFilmNatureItemDelegate::centrePart(image, QSize(20, 10));
        // The inner 20 x 10 part starts at ((40 - 20) / 2, (20 - 10) / 2) = (10, 5), which is just
        // the white area. A cut shifted by one pixel would show black in one of the two corners
        // checked.
        QCOMPARE(part.size(), QSize(20, 10));
        QCOMPARE(part.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(part.pixel(19, 9), qRgb(255, 255, 255));
        QCOMPARE(part.format(), image.format());
    }

    // The scale is handed to paint() as the entry's data. The corner pixel tells the cases apart:
    // black when the whole picture is drawn, white when its centre is enlarged twice.
    void delegatesDrawTheLoadedPictures_data()
    {
        QTest::addColumn<bool>("mask");
        QTest::addColumn<int>("thumbScale");
        QTest::addColumn<QRgb>("corner");
        QTest::newRow("nature plain") << false << 1 << qRgb(0, 0, 0);
        QTest::newRow("nature enlarged centre") << false << 2 << qRgb(255, 255, 255);
        QTest::newRow("mask picture") << true << 0 << qRgb(0, 0, 0);
    }

    // A picture white in its inner quarter: drawn whole its corner is black, its centre
    // enlarged twice is white throughout.
    void delegatesDrawTheLoadedPictures()
    {
        QFETCH(bool, mask);
        QFETCH(int, thumbScale);
        QFETCH(QRgb, corner);
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        QPainter(&picture).fillRect(QRect(10, 5, 20, 10), Qt::white);
        // Both files are written in every case; the nature delegate is given the .png, the mask
        // delegate the .ini, from which it has to find the picture.
        const QString stem = m_resources->path() + "/shape";
        QVERIFY(picture.save(stem + ".png"));
        QVERIFY(writeText(stem + ".ini", "# plain\n"));
        QScopedPointer<CoImageListFileItemDelegate> delegate;
        if (mask)
            delegate.reset(new EditorFilmMaskItemDelegate);
        else
            delegate.reset(new EditorFilmNatureItemDelegate);
        const QString path = stem + (mask ? ".ini" : ".png");
        QImage tile(20, 10, QImage::Format_ARGB32_Premultiplied);
        auto paint = [&] {
            // This colour is neither black nor white, so a tile the delegate left unpainted fails
            // both pixel checks.
            tile.fill(qRgb(1, 2, 3));
            QPainter painter(&tile);
            delegate->paint(&painter, path, thumbScale, tile.size(), tile.rect(), false);
        };
        // The first paint finds no picture yet and starts its loading; imageLoaded tells when the
        // second paint can draw it. The spy must exist before the first paint or the signal could
        // be missed.
        QSignalSpy loaded(delegate.data(), &CoImageListItemDelegate::imageLoaded);
        paint();
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, 10000);
        paint();
        QCOMPARE(tile.pixel(0, 0), corner);
        QCOMPARE(tile.pixel(10, 5), qRgb(255, 255, 255));
    }

    void maskPageCoversWithTheFill()
    {
        makeMaskFolder();
        EditorFilmMaskWidget page;
        page.resize(350, 600);
        page.show();
        page.setImages(photo(), photo());
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        page.enter(ActionProperty(), true);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 10000);
        QCOMPARE(lastPreview(previews), photo());
        const auto& entries = grid(page.listWidget())->m_entries;
        QCOMPARE(entries.size(), 3);
        QVERIFY(entries[1].filePath.endsWith("/free/half.ini"));
        QVERIFY(entries[2].filePath.endsWith("/zud/bar.ini"));
        QVERIFY(!entries[1].data.isValid());
        // The fill button may be no wider than the slider of the amount box.
        QCOMPARE(page.fillButton()->maximumWidth(), page.amountBox()->sliderWidth());

        mouseAt(page.listWidget(), 1, QEvent::MouseButtonPress);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 2, 10000);
        ActionProperty property = page.actionProperty(false);
        QCOMPARE(property.name(), QStringLiteral("Mask"));
        QCOMPARE(property.value("mode").toString(), QStringLiteral("Mask"));
        QCOMPARE(property.value("tab").toString(), QStringLiteral("Mask"));
        // Unlike a nature layer, a mask layer stores neither a blend mode nor a reversed order; it
        // has an invert flag and a background fill instead.
        QVERIFY(!property.contains("blend"));
        QVERIFY(!property.contains("reverseorder"));
        QCOMPARE(property.value("invert").toBool(), false);
        // The fill is stored as text, and a CoBrush built from that text gives it back. The
        // default is opaque white.
        const CoBrush fill(property.value("background").toString());
        QCOMPARE(fill.type(), int(CoBrush::Color));
        QCOMPARE(fill.color(), QColor(Qt::white));
        QCOMPARE(fill.opacity(), 255);
        QImage masked = lastPreview(previews);
        QCOMPARE(masked, runFilm(photo(), property.parameters()));
        QVERIFY(masked != photo());

        // Changing the box renders again by itself, without another choice in the list.
        page.invertBox()->click();
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 3, 10000);
        property = page.actionProperty(false);
        QCOMPARE(property.value("invert").toBool(), true);
        QCOMPARE(lastPreview(previews), runFilm(photo(), property.parameters()));
        QVERIFY(lastPreview(previews) != masked);

        // A red fill, loaded from a stored layer.
        CoBrush red;
        red.setColor(Qt::red);
        // Leaving and entering again loads another layer into the same page, as happens when a
        // panel page is reopened.
        page.leave();
        page.enter(ActionProperty(QStringLiteral("Mask"), {{"mode", "Mask"}, {"path", entries[1].filePath},
                                                           {"opacity", 100}, {"background", red.toString()}}),
                   false);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 4, 10000);
        QCOMPARE(page.fillButton()->brush().color(), QColor(Qt::red));
        // The stored layer has no "invert" value, so the tick set earlier by the click must be
        // cleared and not carried over.
        QVERIFY(!page.invertBox()->isChecked());
        property = page.actionProperty(false);
        QCOMPARE(lastPreview(previews), runFilm(photo(), property.parameters()));

        page.reset();
        QCOMPARE(page.fillButton()->brush().color(), QColor(Qt::white));
        QCOMPARE(page.fillButton()->brush().opacity(), 255);
        QTRY_VERIFY(!page.isBusy());
    }

    void shippedPicturesAndMasksAreListed()
    {
        setExternalResourcePath(QString());
        // Reads the resource bundle from the build folder, so the test needs that bundle to have
        // been built first.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
        EditorFilmNatureWidget nature;
        nature.setImages(photo(), photo());
        nature.enter(ActionProperty(), false);
        EditorFilmMaskWidget mask;
        mask.setImages(photo(), photo());
        mask.enter(ActionProperty(), false);
        // The casts give the initializer list one element type, as the two pages share only their
        // base class.
        for (EditorFilmPictureWidget* page : {static_cast<EditorFilmPictureWidget*>(&nature),
                                              static_cast<EditorFilmPictureWidget*>(&mask)}) {
            const auto& entries = grid(page->listWidget())->m_entries;
            QVERIFY(entries.size() >= 4);
            QCOMPARE(entries[0].filePath, QString());
            // Starts at 1 because entry 0 is "none" and has no file. The path is the failure
            // message, so a missing file is named.
            for (int i = 1; i < entries.size(); ++i)
                QVERIFY2(QFileInfo::exists(entries[i].filePath), qPrintable(entries[i].filePath));
            QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), 10000);
        }
        // A shipped picture changes the photo.
        QSignalSpy previews(&nature, &EditorFilmWidget::previewImage);
        const QString path = grid(nature.listWidget())->m_entries.at(1).filePath;
        // Making the item current and emitting the signal by hand stands in for a single click, as
        // this page is never shown.
        nature.listWidget()->setCurrentFilePath(path);
        emit nature.listWidget()->fileSelected(path, false);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 10000);
        QVERIFY(lastPreview(previews) != photo());
    }

    void controlsHostThePages()
    {
        EditorFilmControls films(EditorFilmControls::Films, nullptr);
        auto* mask = qobject_cast<EditorFilmMaskWidget*>(films.widget(EditorFilmControls::Mask));
        QVERIFY(mask);
        QCOMPARE(mask->filterTitle(), QStringLiteral("filter/extras"));
        // True means that some page accepted the property; its tab must then be the current one.
        QVERIFY(films.selectWidgetFor(ActionProperty(QStringLiteral("Mask"), {{"mode", "Mask"}})));
        QCOMPARE(films.tabWidget()->currentId(), int(EditorFilmControls::Mask));

        // Declared before the controls that hold its address, so it is destroyed after them.
        GraphicsView view;
        EditorFilmControls lights(EditorFilmControls::Lights, &view);
        auto* nature = qobject_cast<EditorFilmNatureWidget*>(lights.widget(EditorFilmControls::Nature));
        QVERIFY(nature);
        QCOMPARE(nature->filterTitle(), QStringLiteral("filter/nature"));
        // This property has no tab value, so the nature page is found by the path alone.
        QVERIFY(lights.selectWidgetFor(
                ActionProperty(QStringLiteral("Nature"), {{"mode", "Overlay"}, {"path", "/r/overlay/nature/a.png"}})));
        QCOMPARE(lights.tabWidget()->currentId(), int(EditorFilmControls::Nature));
    }
};

// Supplies main() with an application object for the widgets. The generated .moc below is needed
// because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFilmOverlayPages)
#include "tst_filmoverlaypages.moc"
