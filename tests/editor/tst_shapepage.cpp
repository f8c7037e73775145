/*
 * Checks the shape page of the editor, from its list, sliders, buttons and brush to the image item
 * they drive, against a small set of drawings written afresh for each test. Tests either work a
 * control and read the item back, or set the item, call syncFromItem() and read the controls back.
 * Where the outcome is a picture, they render the item or grab the list and compare single pixels.
 * Later tests cover the image object's frame, a slow drawing read in the background, and the
 * shapes in the built resource bundle.
 */
#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoBrushButton.h"
#include "common/shell/AppLog.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoImageListWidgetPrivate.h"
#include "common/widgets/CoSlider.h"
#include "editor/pageparts/EditorShapeListItemDelegate.h"
#include "editor/pageparts/EditorShapeListWidget.h"
#include "editor/decor/EditorShapePropWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/objectpanels/EditorObjectImagePropFrame.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/scene/EditorImageItem.h"
#include "common/graphics/SvgGuard.h"
#include "TestSupport.h"
#include "TickGaps.h"
#include "SlowPictures.h"
#include "RenderedItem.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QButtonGroup>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Creates the parent folders as needed and replaces whatever was in the file. A failed open is
// recorded as a test failure, but QVERIFY returns only from this helper, so the caller runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Wraps path data in a 100 x 100 drawing, so the coordinates in d read as percentages of the
// shape: "M0 0H50V50H0Z" is the top-left quarter.
QByteArray svg(const QByteArray& d)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
           "<path fill='#000000' d='" + d + "'/></svg>";
}

// A photo with a horizontal and a vertical ramp, so any mirroring shows.
QImage photo(int w, int h)
{
    // Red grows with x and green with y from 40, and blue stays at 120, so no pixel can equal the
    // pure red or blue the tests use as brushes. Keep both sides at 216 or less: beyond that 40 +
    // x passes 255 and wraps.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(40 + x, 40 + y, 120));
    return img;
}

// Opaque red as 0xAARRGGBB, the form QImage::pixel() returns, so it can be compared without a
// conversion.
const QRgb Red = 0xffff0000;

// A drawing whose silhouette, the top-left quarter, is a 4096 x 4096 picture at 16 bits a sample:
// a good quarter second to decode. A few lighter columns keep the data from being one flat run.
QByteArray slowShapeDrawing()
{
    const QByteArray png = TestSupport::slowBluePng();
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='100' "
           "height='100' viewBox='0 0 100 100'><image width='50' height='50' xlink:href='data:image/png;base64,"
           + png.toBase64() + "'/></svg>";
}

// Gives the tests the inner widget, whose m_entries hold the file, title and rectangles of each
// tile. The cast is unchecked, so listWidget() must really return this type.
CoImageListWidgetPrivate::ListWidget* listOf(CoImageListWidget* w)
{
    return static_cast<CoImageListWidgetPrivate::ListWidget*>(w->listWidget());
}

// Searches all descendants by object name and yields null when none matches. The callers use the
// result at once, so a renamed button ends in a crash here rather than a failed comparison.
QAbstractButton* buttonNamed(QWidget* page, const QString& name)
{
    return page->findChild<QAbstractButton*>(name);
}

} // namespace

// Qt Test calls init() and cleanup() around every test function and again for each data row, so no
// row sees an item changed by the one before. A slot ending in _data fills the table for the slot
// of the same name.
class TestShapePage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listCategories_data();
    void listCategories();
    void marginSliderDrivesItem();
    void draggingUsesFastMode();
    void syncShowsItemWithoutCallingBack();
    void syncUnlistedShapeTakesFirst();
    void stretchButtons_data();
    void stretchButtons();
    void stretchClickReachesItem();
    void flips_data();
    void flips();
    void doubleClickApplies();
    void selectShape();
    void brushReachesItem();
    void selectedShapeTinted();
    void chosenShapeShowsOnItsTile_data();
    void chosenShapeShowsOnItsTile();
    void sizeHintFloor();
    void imageObjectFrameTakesShape();
    void slowUserShapeKeepsTheWindowServing_data();
    void slowUserShapeKeepsTheWindowServing();
    void shippedShapes();

private:
    // Takes the folder and base name, so "free/basic-01" becomes <m_shapes>/free/basic-01.svg. It
    // is valid only once init() has set m_shapes.
    QString shape(const QString& name) const { return m_shapes + "/" + name + ".svg"; }

    // Lives as long as the test object, so files outside the shapes folder, such as copied themes,
    // stay from one row to the next.
    QTemporaryDir m_dir;
    QString m_shapes;
    // Owns m_item once it has been added; deleting the scene deletes the item.
    GraphicsScene* m_scene = nullptr;
    EditorImageItem* m_item = nullptr;
};

// Rebuilds the shapes folder from nothing, then a scene with one item showing a 100 x 80 photo.
// Item coordinates have their origin at the photo's centre, so it spans -50 to 50 across and -40
// to 40 down; the pixel checks rely on that.
void TestShapePage::init()
{
    setExternalResourcePath(m_dir.path());
    m_shapes = m_dir.path() + "/res/shapes";
    QDir(m_shapes).removeRecursively();
    // The prefixes pick files by the start of their names. "nothing" matches no file, so that
    // category must leave no trace in the list, while "zud,basic" tests that two prefixes are
    // taken in the order given.
    writeFile(m_shapes + "/category.ini",
              "[basic]\ntitle = Basic\nprefix = basic\n\n[none]\ntitle = None\nprefix = nothing\n\n"
              "[mixed]\ntitle = Mixed\nprefix = zud,basic\n");
    writeFile(shape("free/basic-02"), svg("M0 0H50V50H0Z"));   // the top-left quarter
    writeFile(shape("free/basic-01"), svg("M0 0H100V100H0Z"));
    // Matches no prefix above, so it exists on disk but is never listed;
    // syncUnlistedShapeTakesFirst() needs such a file.
    writeFile(shape("free/other-01"), svg("M0 0H100V100H0Z"));
    writeFile(shape("zud/zud-01"), svg("M50 0L100 100H0Z"));
    // Matches the prefix "basic" but lies in the "test" folder, so it would show up in
    // listCategories() if that folder were read.
    writeFile(shape("test/basic-09"), svg("M0 0H100V100H0Z"));
    setTestingMode(false);
    m_scene = new GraphicsScene;
    m_item = new EditorImageItem;
    m_scene->addItem(m_item);
    m_item->setImage(photo(100, 80));
}

// Runs after a failed test too. The pages and views are locals of the tests and are gone by now,
// so nothing still points at the item when the scene deletes it. The path and testing mode are
// global and have to be put back by hand.
void TestShapePage::cleanup()
{
    delete m_scene;
    m_scene = nullptr;
    m_item = nullptr;
    setExternalResourcePath(QString());
    setTestingMode(false);
}

void TestShapePage::listCategories_data()
{
    QTest::addColumn<bool>("testing");
    QTest::newRow("normal") << false;
    // The testing mode shows names but adds no "test" category for shapes.
    QTest::newRow("testing") << true;
}

void TestShapePage::listCategories()
{
    QFETCH(bool, testing);
    // Set before the page is built, since the list is filled and laid out under this mode.
    setTestingMode(testing);
    EditorShapePropWidget page(m_item, nullptr);
    page.resize(400, 500);
    page.buildList();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const auto& entries = listOf(page.list())->m_entries;
    QStringList paths;
    for (const auto& e : entries)
        paths << e.filePath;
    // Basic gives its two files sorted by name, though init() wrote 02 first. None gives nothing,
    // and Mixed gives zud before basic. A file may thus stand in the list twice, at indexes 0 and
    // 3 for basic-01.
    QCOMPARE(paths, (QStringList{shape("free/basic-01"), shape("free/basic-02"), shape("zud/zud-01"),
                                 shape("free/basic-01"), shape("free/basic-02")}));
    QCOMPARE(entries[0].categoryTitle, QString("Basic"));
    // Headers always, the first included; cells 60 x 60 laid out at size plus 8.
    QVERIFY(!entries[0].headerRect.isNull());
    QCOMPARE(entries[0].tileRect.width(), 60 + 8);
    // One comparison for both rows: the height must be 68 in normal mode and must differ from 68
    // in testing mode, where the tile also shows a name.
    QCOMPARE(entries[0].tileRect.height() == 60 + 8, !testing);
    QVERIFY(qobject_cast<EditorShapeListItemDelegate*>(page.list()->itemDelegate()));
}

// The slider runs opposite to the margin: margin = 100 - value. A slider at 30 gives a margin of
// 70, and 100 gives 0. The value must also reach the decoration map, which is what gets stored.
void TestShapePage::marginSliderDrivesItem()
{
    m_item->setDecorationMode(EditorImageItem::ModeShape);
    EditorShapePropWidget page(m_item, nullptr);
    page.marginSlider()->setValue(30);
    QCOMPARE(m_item->shapeMargin(), 70);
    QCOMPARE(m_item->decoration().toMap().value("shape").toMap().value("margin").toInt(), 70);
    page.marginSlider()->setValue(100);
    QCOMPARE(m_item->shapeMargin(), 0);
}

void TestShapePage::draggingUsesFastMode()
{
    GraphicsView view;
    view.setScene(m_scene);
    // Gives a known starting state, so the check after the press proves that the press switched
    // the mode on.
    view.leaveFastMode();
    m_item->setDecorationMode(EditorImageItem::ModeShape);
    EditorShapePropWidget page(m_item, &view);
    page.resize(400, 500);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    CoSlider* slider = page.marginSlider();
    const QPoint middle(slider->width() / 2, slider->height() / 2);
    // Pressing in the middle also moves the slider there, so the margin ends near 50. The
    // tolerance of 5 below leaves room for the handle's size and rounding.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, middle);
    QVERIFY(view.isFastMode());
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, middle);
    QVERIFY(!view.isFastMode());
    QVERIFY(qAbs(m_item->shapeMargin() - 50) <= 5);
    // The background's opacity slider too.
    emit page.brushButton()->opacitySliderPressed();
    QVERIFY(view.isFastMode());
    emit page.brushButton()->opacitySliderReleased();
    QVERIFY(!view.isFastMode());
    // Without a view nothing is asked of one.
    EditorShapePropWidget bare(m_item, nullptr);
    // These emits pass by not crashing: the handlers must cope with a null view.
    emit bare.brushButton()->opacitySliderPressed();
    emit bare.marginSlider()->sliderPressed();
}

// Sets the item behind the page's back, then checks that a sync moves every control without any of
// them reporting a change. A signal sent during the sync would write back to the item while it is
// still being read.
void TestShapePage::syncShowsItemWithoutCallingBack()
{
    EditorShapePropWidget page(m_item, nullptr);
    page.buildList();
    m_item->setShapeMargin(70);
    m_item->setShapeStretch(1);
    const CoBrush green(QColor(Qt::green), QString(), 255);
    m_item->setShapeBrush(green);
    m_item->setShapeFile(shape("zud/zud-01"));
    // The spies are created after the setup and right before the sync, so they count only what the
    // sync itself sends.
    QSignalSpy sliderMoved(page.marginSlider(), &CoSlider::valueChanged);
    QSignalSpy brushSent(page.brushButton(), &CoBrushButton::brushChanged);
    QSignalSpy fitClicked(page.stretchGroup(), &QButtonGroup::idClicked);
    page.syncFromItem();
    QCOMPARE(page.marginSlider()->value(), 30);
    QCOMPARE(sliderMoved.count(), 0);
    QCOMPARE(brushSent.count(), 0);
    QCOMPARE(fitClicked.count(), 0);
    QCOMPARE(page.brushButton()->brush().toString(), green.toString());
    QCOMPARE(page.currentShape(), shape("zud/zud-01"));
    QCOMPARE(page.stretchGroup()->checkedId(), 1);
    QCOMPARE(m_item->shapeMargin(), 70);
}

// Tries an empty file name and a file that exists but is not listed. The page falls back to
// showing the first entry, and that choice must stay in the page and not overwrite the item's
// file.
void TestShapePage::syncUnlistedShapeTakesFirst()
{
    EditorShapePropWidget page(m_item, nullptr);
    page.buildList();
    for (const QString& file : {QString(), shape("free/other-01")}) {
        // Moves the page to another shape first; otherwise the second round would already stand on
        // the first entry and prove nothing.
        m_item->setShapeFile(shape("zud/zud-01"));
        page.syncFromItem();
        QCOMPARE(page.currentShape(), shape("zud/zud-01"));
        m_item->setShapeFile(file);
        page.syncFromItem();
        QCOMPARE(page.currentShape(), shape("free/basic-01"));
        // The item keeps its own file.
        QCOMPARE(m_item->shapeFile(), file);
    }
}

// The ids 0, 1 and 2 belong to the three buttons; any other value shows as the first one.
void TestShapePage::stretchButtons_data()
{
    QTest::addColumn<int>("stretch");
    QTest::addColumn<QString>("checked");
    QTest::newRow("0") << 0 << "shape_nostretch";
    QTest::newRow("1") << 1 << "shape_stretch";
    QTest::newRow("2") << 2 << "shape_crop";
    QTest::newRow("5 is none of them") << 5 << "shape_nostretch";
    QTest::newRow("-1 is none of them") << -1 << "shape_nostretch";
}

void TestShapePage::stretchButtons()
{
    QFETCH(int, stretch);
    QFETCH(QString, checked);
    m_item->setShapeStretch(stretch);
    // At construction and on a sync alike.
    EditorShapePropWidget page(m_item, nullptr);
    QVERIFY(buttonNamed(&page, checked)->isChecked());
    // Checks a button other than the expected one, 2 when the item has 1 and otherwise 1, so the
    // sync has something to correct.
    page.stretchGroup()->button(stretch == 1 ? 2 : 1)->setChecked(true);
    page.syncFromItem();
    QVERIFY(buttonNamed(&page, checked)->isChecked());
    QCOMPARE(page.stretchGroup()->checkedButton(), buttonNamed(&page, checked));
    // Holds for 5 and -1 as well: the page shows the no-stretch button but leaves the odd value in
    // the item.
    QCOMPARE(m_item->shapeStretch(), stretch);
}

// The item keeps the mode as a number and stores it as a word, 2 becoming "crop". Returning to
// stretch brings back the full 100 x 80 bounds, so cropping must not cut the photo itself.
void TestShapePage::stretchClickReachesItem()
{
    m_item->setDecorationMode(EditorImageItem::ModeShape);
    m_item->setShapeStretch(0);
    m_item->setShapeMargin(0);
    EditorShapePropWidget page(m_item, nullptr);
    page.selectShape(shape("free/basic-01"));
    QTest::mouseClick(buttonNamed(&page, "shape_crop"), Qt::LeftButton);
    QCOMPARE(m_item->shapeStretch(), 2);
    QCOMPARE(m_item->decoration().toMap().value("shape").toMap().value("stretch").toString(), QString("crop"));
    // Cut to the centred 80 x 80 square of the 100 x 80 photo.
    QCOMPARE(m_item->boundingRect().size(), QSizeF(80, 80));
    QTest::mouseClick(buttonNamed(&page, "shape_stretch"), Qt::LeftButton);
    QCOMPARE(m_item->shapeStretch(), 1);
    QCOMPARE(m_item->boundingRect().size(), QSizeF(100, 80));
}

void TestShapePage::flips_data()
{
    // The points are in item coordinates. Stretched over the photo, the quarter covers x from -50
    // to 0 and y from -40 to 0; flipped vertically it covers y from 0 to 40, which takes in (-40,
    // 30).
    QTest::addColumn<QString>("button");
    QTest::addColumn<QPointF>("shownAfterOne");
    QTest::addColumn<QTransform>("transform");
    // The top-left quarter moves to the bottom-left or the top-right.
    QTest::newRow("vertical") << "common_flipv" << QPointF(-40, 30) << QTransform::fromScale(1, -1);
    QTest::newRow("horizontal") << "common_fliph" << QPointF(40, -30) << QTransform::fromScale(-1, 1);
}

// Compares two points that swap roles: the photo shows at (-40, -30) and the red brush at the
// other, and after one flip it is the reverse. A second flip must give the first picture back
// pixel for pixel.
void TestShapePage::flips()
{
    QFETCH(QString, button);
    QFETCH(QPointF, shownAfterOne);
    QFETCH(QTransform, transform);
    m_item->setDecorationMode(EditorImageItem::ModeShape);
    m_item->setShapeStretch(1);
    m_item->setShapeMargin(0);
    m_item->setShapeBrush(CoBrush(QColor(Qt::red), QString(), 255));
    EditorShapePropWidget page(m_item, nullptr);
    page.buildList();
    // The shape is chosen before any flip, because choosing one resets the mirroring.
    page.selectShape(shape("free/basic-02"));
    const RenderedItem before = renderItem(m_item);
    QVERIFY(before.at(-40, -30) != Red);   // the photo inside the shape
    QCOMPARE(before.at(shownAfterOne.x(), shownAfterOne.y()), Red);
    QTest::mouseClick(buttonNamed(&page, button), Qt::LeftButton);
    QCOMPARE(m_item->shapeTransform(), transform);
    const RenderedItem once = renderItem(m_item);
    QCOMPARE(once.at(-40, -30), Red);
    QVERIFY(once.at(shownAfterOne.x(), shownAfterOne.y()) != Red);
    QTest::mouseClick(buttonNamed(&page, button), Qt::LeftButton);
    QVERIFY(m_item->shapeTransform().isIdentity());
    QCOMPARE(renderItem(m_item).image, before.image);
}

// A single click already puts the shape on the item, but only a double click sends accepted, and
// exactly once although it contains clicks of its own.
void TestShapePage::doubleClickApplies()
{
    m_item->setDecorationMode(EditorImageItem::ModeShape);
    EditorShapePropWidget page(m_item, nullptr);
    page.resize(400, 500);
    page.buildList();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QSignalSpy accepted(&page, &EditorShapePropWidget::accepted);
    auto* list = listOf(page.list());
    const auto& entries = list->m_entries;
    // Index 2 is the first tile of the Mixed category. This guards the click position below
    // against a change in the list's order.
    QCOMPARE(entries[2].filePath, shape("zud/zud-01"));
    const QPoint centre = entries[2].tileRect.center();
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(m_item->shapeFile(), shape("zud/zud-01"));
    QCOMPARE(accepted.count(), 0);
    QTest::mouseDClick(list, Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(m_item->shapeFile(), shape("zud/zud-01"));
    QCOMPARE(m_item->selectedShapeFile(), shape("zud/zud-01"));
    QCOMPARE(m_item->decoration(true).toMap().value("shape").toMap().value("file").toString(), shape("zud/zud-01"));
}

void TestShapePage::selectShape()
{
    EditorShapePropWidget page(m_item, nullptr);
    page.buildList();
    // Mirrors the item beforehand, so the identity check at the end shows a real reset.
    m_item->flipShape(true);
    page.selectShape(shape("free/basic-02"));
    QCOMPARE(page.currentShape(), shape("free/basic-02"));
    QCOMPARE(m_item->shapeFile(), shape("free/basic-02"));
    QCOMPARE(m_item->selectedShapeFile(), shape("free/basic-02"));
    // A new shape starts unmirrored.
    QVERIFY(m_item->shapeTransform().isIdentity());
}

void TestShapePage::brushReachesItem()
{
    m_item->setDecorationMode(EditorImageItem::ModeShape);
    m_item->setShapeStretch(1);
    m_item->setShapeMargin(0);
    EditorShapePropWidget page(m_item, nullptr);
    page.selectShape(shape("free/basic-02"));
    const CoBrush blue(QColor(Qt::blue), QString(), 255);
    page.brushButton()->setBrush(blue);
    // Sent by hand, as when the user picks a brush, so that the page passes it on to the item.
    emit page.brushButton()->brushChanged(blue);
    QCOMPARE(m_item->shapeBrush().toString(), blue.toString());
    // The point lies in the bottom-right quarter, outside the shape, where only the brush paints.
    // The value is opaque blue.
    QCOMPARE(renderItem(m_item).at(40, 30), 0xff0000ffu);
    const QVariantMap stored = m_item->decoration().toMap().value("shape").toMap();
    QCOMPARE(stored.value("brush").toString(), blue.toString());
    QCOMPARE(stored.value("backgroundMode").toString(), QString());
}

// The list paints each silhouette in the item colour and the chosen one in the selected colour.
// The test follows one tile of each kind, then moves the selection and expects the two colours to
// swap.
void TestShapePage::selectedShapeTinted()
{
    EditorShapePropWidget page(m_item, nullptr);
    page.resize(400, 500);
    page.list()->setItemColor(QColor(0, 0, 255));
    page.list()->setItemSelectedColor(QColor(255, 0, 0));
    page.buildList();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.selectShape(shape("free/basic-02"));
    auto* list = listOf(page.list());
    const auto& entries = list->m_entries;
    // basic-01 fills its cell; basic-02 fills the top-left quarter of its own.
    const QPoint full = entries[0].imageRect.center();
    // Trims 4 pixels from each side and samples at a quarter and at three quarters of what is
    // left. A 60-pixel cell leaves 52, so the points lie 13 pixels in from opposite corners: one
    // inside the filled quarter, the other well outside it.
    const QRect quarterCell = entries[1].imageRect.adjusted(4, 4, -4, -4);
    const QPoint quarter = quarterCell.topLeft() + QPoint(quarterCell.width() / 4, quarterCell.height() / 4);
    const QPoint outside = quarterCell.bottomRight() - QPoint(quarterCell.width() / 4, quarterCell.height() / 4);
    // Grabs afresh on each try for up to five seconds, because the tinted pictures need not be
    // there at the first paint.
    QTRY_VERIFY_WITH_TIMEOUT(QColor(list->grab().toImage().pixel(full)) == QColor(0, 0, 255) &&
                                 QColor(list->grab().toImage().pixel(quarter)) == QColor(255, 0, 0),
                             5000);
    QVERIFY(QColor(list->grab().toImage().pixel(outside)) != QColor(255, 0, 0));
    // The selection moves, and so do the colours.
    page.selectShape(shape("free/basic-01"));
    QTRY_VERIFY_WITH_TIMEOUT(QColor(list->grab().toImage().pixel(full)) == QColor(255, 0, 0) &&
                                 QColor(list->grab().toImage().pixel(quarter)) == QColor(0, 0, 255),
                             5000);
}

void TestShapePage::chosenShapeShowsOnItsTile_data()
{
    QTest::addColumn<QString>("theme");
    for (const char* theme : {"basic", "darkgray"})
        QTest::newRow(theme) << QString::fromLatin1(theme);
}

// With a shipped theme's style sheets the chosen tile's shape stands out from the tile.
void TestShapePage::chosenShapeShowsOnItsTile()
{
    QFETCH(QString, theme);
    // The theme files beside the test's shapes, in the resource folder the test reads.
    const QString source = TestSupport::sourceDir() + QStringLiteral("/resources/res/themes/");
    const QString themes = m_dir.path() + QStringLiteral("/res/themes/");
    QVERIFY(QDir().mkpath(themes + theme) && QDir().mkpath(themes + QStringLiteral("basic")));
    const QStringList sheetNames{"common.css", "theme.css", "dialog.css", "common_post.css"};
    // Each target is removed before the copy, as QFile::copy() never overwrites. The files stay
    // from the previous row, and for the basic theme the list names basic/theme.define twice.
    for (const QString& name : QStringList{"themes.ini"} + QStringList{theme + "/theme.define", "basic/theme.define"}
                                  + QStringList{theme + "/theme.css"}) {
        QFile::remove(themes + name);
        QVERIFY2(QFile::copy(source + name, themes + name), qPrintable(name));
    }
    for (const QString& name : sheetNames) {
        // A sheet the basic theme does not have is skipped, whereas the files in the list above
        // must exist.
        if (QFile::exists(source + "basic/" + name)) {
            QFile::remove(themes + "basic/" + name);
            QVERIFY2(QFile::copy(source + "basic/" + name, themes + "basic/" + name), qPrintable(name));
        }
    }
    // The order matters: the cached theme list is dropped so that the copied themes.ini is read,
    // then the theme is selected, and its defines are loaded before the style sheets are applied.
    clearThemeListCache();
    QVERIFY(selectTheme(theme));
    loadThemeDefines(themeImagePath(QStringLiteral("theme.define")));
    QStringList sheets;
    for (const QString& name : sheetNames)
        sheets << themeImagePath(name);

    EditorShapePropWidget page(m_item, nullptr);
    QVERIFY(applyStyleSheets(&page, sheets));
    page.resize(400, 500);
    page.buildList();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.selectShape(shape("free/basic-02"));
    auto* list = listOf(page.list());
    // basic-02 fills the top-left quarter of its cell: inside it the shape, outside the tile.
    const QRect cell = list->m_entries[1].imageRect.adjusted(4, 4, -4, -4);
    const QPoint inside = cell.topLeft() + QPoint(cell.width() / 4, cell.height() / 4);
    const QPoint outside = cell.bottomRight() - QPoint(cell.width() / 4, cell.height() / 4);
    // Sums the differences of the three channels, giving 0 to 765. Grey 40 against grey 90 gives
    // 150 and passes the limit of 120; grey 40 against grey 70 gives 90 and does not.
    const auto apart = [&]() {
        const QImage shot = list->grab().toImage();
        const QColor a(shot.pixel(inside)), b(shot.pixel(outside));
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
    };
    QTRY_VERIFY2_WITH_TIMEOUT(apart() > 120, qPrintable(QString::number(apart())), 5000);
    // The selected theme is global, so later tests would otherwise run with this row's one.
    clearThemeListCache();
    selectTheme(QStringLiteral("basic"));
}

void TestShapePage::sizeHintFloor()
{
    EditorShapePropWidget page(m_item, nullptr);
    page.buildList();
    QVERIFY(page.sizeHint().height() >= 128);
    // The page asks for its layout's height without the list's share, but at least 128. A layout
    // of 500 with a list of 400 leaves 100, so the hint is 128. The qualified call gets around the
    // page's own override.
    QCOMPARE(page.sizeHint().height(),
             qMax(128, page.QWidget::sizeHint().height() - page.list()->sizeHint().height()));
}

// The frame fills its shape list by itself, shows the shape of the object it is given and writes a
// chosen file back to it. Built with true as the last argument, it has no shape list at all.
void TestShapePage::imageObjectFrameTakesShape()
{
    EditorObjectImagePropFrame frame(QString(), nullptr, nullptr, false);
    QVERIFY(frame.shapeList());
    QVERIFY(frame.shapeList()->indexOf(shape("zud/zud-01")) >= 0);
    // Handed to the scene below, which deletes it in cleanup(), after the frame on the stack is
    // gone.
    auto* object = new EditorObjectImageItem;
    QVERIFY(!object->setImage(photo(40, 30)).isEmpty());
    object->setShapeFile(shape("zud/zud-01"));
    m_scene->addItem(object);
    frame.setItems({object});
    QCOMPARE(frame.shapeList()->currentFilePath(), shape("zud/zud-01"));
    emit frame.shapeList()->fileSelected(shape("free/basic-02"), false);
    QCOMPARE(object->shapeFile(), shape("free/basic-02"));
    EditorObjectImagePropFrame multi(QString(), nullptr, nullptr, true);
    QVERIFY(!multi.shapeList());
}

void TestShapePage::slowUserShapeKeepsTheWindowServing_data()
{
    // Three ways into the same background read: through a stored decoration, through
    // setShapeFile(), and with the work area destroyed before the read ends.
    QTest::addColumn<QString>("road");
    QTest::newRow("decoration of a project applied") << "decoration";
    QTest::newRow("shape file set") << "file";
    QTest::newRow("page closed while it reads") << "closed";
}

// A shape drawing from outside the program's own (a project's, a macro's) is read on a pool
// thread behind the work area's busy ring, and the shape arrives whole.
void TestShapePage::slowUserShapeKeepsTheWindowServing()
{
    QFETCH(QString, road);
    QTemporaryDir user;
    const QString path = user.filePath("mine.svg");
    // Static, so the large drawing is built once and shared by the three rows.
    static const QByteArray drawing = slowShapeDrawing();
    writeFile(path, drawing);
    // Reads the drawing once directly to measure it. A machine that needs less than 150 ms could
    // finish before any turn is counted, so the test stops here with the measured time.
    QElapsedTimer clock;
    clock.start();
    {
        QSvgRenderer renderer;
        QVERIFY(SvgGuard::loadFile(renderer, path));
    }
    const qint64 readMs = clock.elapsed();
    // The fixture is only worth its time where reading it is slow.
    QVERIFY2(readMs >= 150, qPrintable(QString::number(readMs)));

    // Held by pointer so that the "closed" row can destroy it in the middle of the read. The item
    // belongs to the area and dies with it.
    auto area = std::make_unique<EditorArea>(nullptr);
    EditorImageItem* item = area->imageItem();
    item->setImage(photo(100, 80));
    const CoBrush red(QColor(Qt::red), QString(), 255);
    const QVariantMap decoration{{"mode", "shape"},
                                 {"shape", QVariantMap{{"file", path}, {"stretch", "stretch"}, {"margin", 0},
                                                       {"brush", red.toString()}}}};
    // Sets by hand what the decoration map carries, so the picture checked at the end is the same
    // for both roads.
    if (road != "decoration") {
        item->setDecorationMode(EditorImageItem::ModeShape);
        item->setShapeStretch(1);
        item->setShapeMargin(0);
        item->setShapeBrush(red);
    }
    QSignalSpy reading(item, &EditorImageItem::shapeReadingChanged);
    // The turns the window serves while the drawing is read: none if its thread waits for it.
    TestSupport::TickGaps gaps;
    // The area is tested first because item dangles once the area is reset, and the counter keeps
    // running for a while after that.
    gaps.countWhile([&] { return area && item->isShapeReading(); });
    gaps.start();
    if (road == "decoration")
        item->setState(QVariantMap{{"decoration", decoration}}, false);
    else
        item->setShapeFile(path);
    // The new path is reported at once, before the drawing has been read.
    QCOMPARE(item->shapeFile(), path);
    if (road == "closed") {
        // The page goes mid-read, once the window has served a few turns of it: the drawing
        // read takes nothing and nothing breaks.
        QTRY_VERIFY_WITH_TIMEOUT(gaps.servedWhileBusy >= 2 || !item->isShapeReading(), 20000);
        QVERIFY2(item->isShapeReading(), qPrintable(QString("read after %1 turns").arg(gaps.servedWhileBusy)));
        area.reset();
        // Waits until the pool thread is done, so a result that arrives for a destroyed item is
        // part of the test and the temporary folder outlives the read.
        QTRY_VERIFY_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount() == 0, 20000);
        gaps.stop();
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!item->isShapeReading(), 20000);
    gaps.stop();
    QVERIFY2(gaps.servedWhileBusy >= 2, qPrintable(QString("%1 turns served while it read").arg(gaps.servedWhileBusy)));
    // The ring went up and down again.
    QCOMPARE(reading.count(), 2);
    QCOMPARE(reading.at(0).at(0).toBool(), true);
    QCOMPARE(reading.at(1).at(0).toBool(), false);
    // The photo inside the drawing's quarter, the brush around it.
    const QRectF bounds = item->sceneBoundingRect();
    QImage shown(bounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(0);
    {
        QPainter painter(&shown);
        item->scene()->render(&painter, QRectF(QPointF(0, 0), bounds.size()), bounds);
    }
    // Maps an item point to the scene and takes off the corner of the bounds to get a pixel. With
    // unscaled bounds of 100 x 80, (-40, -30) becomes pixel (10, 10) and (40, 30) becomes (90,
    // 70).
    const auto at = [&](double x, double y) {
        return shown.pixel((item->mapToScene(QPointF(x, y)) - bounds.topLeft()).toPoint());
    };
    QVERIFY(at(-40, -30) != Red);
    QCOMPARE(at(40, 30), Red);
}

void TestShapePage::shippedShapes()
{
    // Takes back the folder set by init(), so that the shapes come from the bundle registered
    // next.
    setExternalResourcePath(QString());
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    QVERIFY(QFileInfo(":/res/shapes/category.ini").isFile());
    for (const char* icon : {"shape_nostretch", "shape_stretch", "shape_crop", "common_merge"})
        QVERIFY2(!QImage(QString(":/res/themes/basic/%1_ico.png").arg(icon)).isNull(), icon);
    int count = 0;
    for (const char* folder : {"free", "zud"}) {
        QDirIterator it(QString(":/res/shapes/") + folder, {"*.svg"}, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            ++count;
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray text = f.readAll();
            QCOMPARE(text.count("<path"), 1);
            QSvgRenderer renderer(path);
            QVERIFY2(renderer.isValid(), qPrintable(path));
            // A silhouette: a good part opaque, clear in at least one corner.
            QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
            image.fill(0);
            QPainter p(&image);
            renderer.render(&p, QRectF(0, 0, 100, 100));
            p.end();
            int opaque = 0;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x)
                    opaque += qAlpha(image.pixel(x, y)) == 255;
            // Out of 10000 pixels, more than 2000 and fewer than 9900 must be fully opaque, which
            // rules out a nearly empty drawing and a filled square. Half-covered edge pixels do
            // not count.
            QVERIFY2(opaque > 2000 && opaque < 9900, qPrintable(path));
            // Only two opposite corners are looked at, each one pixel in from the edge.
            QVERIFY2(qAlpha(image.pixel(1, 1)) == 0 || qAlpha(image.pixel(98, 98)) == 0, qPrintable(path));
        }
    }
    // Guards against the loop passing because it found no files at all.
    QVERIFY(count >= 8);
    EditorShapeListWidget list;
    buildShapeList(&list);
    QVERIFY(list.indexOf(":/res/shapes/free/basic-01.svg") >= 0);
    QVERIFY(list.indexOf(":/res/shapes/zud/zud-01.svg") >= 0);
    // The headers the shapes tab shows: words a user reads, not the folder's name.
    QStringList titles;
    // Collects each title once in the order it first appears, and skips entries without one, so
    // the comparison covers the order of the categories too.
    for (const auto& e : listOf(&list)->m_entries) {
        if (!e.categoryTitle.isEmpty() && !titles.contains(e.categoryTitle))
            titles << e.categoryTitle;
    }
    QCOMPARE(titles, (QStringList{"Basic", "Nature", "Symbols"}));
}

// Supplies main() with an application object. The moc file is included because the Q_OBJECT class
// is declared in this source file and not in a header.
QTEST_MAIN(TestShapePage)
#include "tst_shapepage.moc"
