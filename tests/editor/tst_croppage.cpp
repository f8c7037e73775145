/*
 * Drives the editor's crop page through its widgets and its rubber band, then checks the image,
 * the history, the stored settings, saved files and the clipboard. A test opens the page on a
 * PageEditor, sets a rectangle or a quadrilateral, and applies, saves or copies it. That work
 * finishes later, so the tests wait for its visible result before they compare. The page keeps
 * settings under "Editor/Crop", which is emptied before each test so that none depends on another.
 * The screenshot test runs in a child process of this program, which reports back through its exit
 * code.
 */
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoBrushButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoToastHolder.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/basic/FilterCropWorker.h"
#include "editor/document/EditorDocument.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/shell/pages/EditorCropRubberBand.h"
#include "editor/shell/pages/EditorPropertyCrop.h"
#include "editor/shell/pages/EditorPropertyFactory.h"

#include <QApplication>
#include <QButtonGroup>
#include <QScreen>
#include <QClipboard>
#include <QGuiApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <memory>

namespace {

// A photo whose pixel (x, y) has red x and green y.
QImage gradientPhoto(int w, int h)
{
    // The colour tells where a pixel came from, which is how the tests recognise the crop's
    // origin. Both channels wrap at 256, so positions are unique up to that size. Opaque pixels
    // are the same premultiplied or not.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x & 255, y & 255, 128, 255));
    return image;
}

// The caller owns the page, and the result can be null. Declare the editor before the page, so
// that the page is destroyed first.
std::unique_ptr<EditorPropertyCrop> openCrop(PageEditor& editor)
{
    return openShownPage<EditorPropertyCrop>(editor, "Crop");
}

// Has to be the same for runScreenshotChild(), which starts the child, and for main(), which picks
// runChild() by it.
const char* const ChildSwitch = "--under-xvfb";

// A circle cut from a red photo under a real X server: the view shows red in the middle of the
// result (above the empty-editor hint of this bare area) and the background in its transparent
// corner.
int runChild(const QString& output)
{
    // Each step that fails returns a code of its own, from 2 for a page that did not open to 7 for
    // red in the corner; 1 means the picture could not be written.
    setExternalResourcePath(TestSupport::sourceDir() + "/resources");
    selectTheme("basic");
    // init() belongs to the test class and does not run here, so the child empties the stored
    // settings itself.
    CoConfigStore::setMapValue(QStringLiteral("Editor/Crop"), QVariantMap());
    const QImage photo = filledPhoto(QSize(300, 200), qRgb(230, 20, 20));
    PageEditor editor(photo);
    auto page = openCrop(editor);
    if (!page)
        return 2;
    page->setGeometry(600, 0, 300, 500);
    if (!QTest::qWaitForWindowExposed(&editor.host))
        return 3;
    page->circularBox()->click();
    page->rubberBand()->setRect(QRect(50, 20, 160, 160));
    // Applying ends after click() has returned. The new history entry is the sign that the cropped
    // image is in place, so the count is taken beforehand.
    const int entries = editor.area->historyManager()->count();
    page->applyButton()->click();
    if (!QTest::qWaitFor([&] { return editor.area->historyManager()->count() == entries + 1; }, 10000))
        return 4;
    if (editor.area->currentImage().size() != QSize(160, 160))
        return 5;
    QWidget* viewport = editor.area->view()->viewport();
    // The result is 160 x 160 with the circle's centre at (80, 80) and radius 80. Point (75, 30)
    // is about 50 from the centre, inside the circle; (1, 1) is about 112 away, outside it.
    const QRect centre(viewport->mapToGlobal(viewPointOf(editor.area, 75, 30)), QSize(10, 10));
    const QRect corner(viewport->mapToGlobal(viewPointOf(editor.area, 1, 1)), QSize(4, 4));
    const QColor red(230, 20, 20);
    QImage shot = TestSupport::grabScreenUntil([&](const QImage& image) {
        return TestSupport::pixelsNear(image, centre, red, 4) > 90;
    });
    // Kept on failure too, for a look at what the view showed.
    shot.save(output, "PNG");
    // The wait above can end without the red having appeared, so the last shot is judged again.
    // More than 90 of the 100 pixels must match.
    if (TestSupport::pixelsNear(shot, centre, red, 4) <= 90)
        return 6;
    // The corner uses the wider tolerance of 40, so even a faint remainder of the photo's red
    // counts as a failure.
    if (TestSupport::pixelsNear(shot, corner, red, 40) > 0)
        return 7;
    return shot.save(output, "PNG") ? 0 : 1;
}

// The texts of the toasts a spy on the toast holder caught.
// The toast holder, made by a first empty message so that a spy can watch it.
CoToastHolder* toastHolder()
{
    // A spy needs an existing object, and the holder may not have been made yet.
    if (!CoToastHolder::holder())
        CoToastHolder::postMessage(QPoint(), QString());
    return CoToastHolder::holder();
}

// Lists the texts in the order they were requested. The text is the second argument of
// requested(), so a change to that signal's parameters has to be followed here.
QStringList toastTexts(const QSignalSpy& spy)
{
    QStringList texts;
    for (const auto& call : spy)
        texts << call.at(1).toString();
    return texts;
}

// Looks the key up in the page's own translation context, so that the comparisons hold in
// whichever language is loaded.
QString cropText(const char* key)
{
    return QCoreApplication::translate("EditorPropertyCrop", key);
}

} // namespace

// Every test builds its own editor and page, so the stored settings and the clipboard are what
// could carry over between them.
class TestCropPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setExternalResourcePath(TestSupport::sourceDir() + "/resources"); }
    void init();
    void opensWithoutARectangle();
    void originalSetsTheImageRatio();
    void perspectiveDisablesTheOptions();
    void concaveQuadrilateralDisablesApply();
    void arrowsNudge();
    void gridAndBrushAreKept();
    void applyRecordsOneCropAndMovesObjects();
    void storedTransparentCircleReloads();
    void rememberedCropFitsOrIsDropped_data();
    void rememberedCropFitsOrIsDropped();
    void cropSaveWritesAndReports();
    void trimNeedsATransparentBorder();
    void cropClipboardCopiesTheCrop();
    void circleCropScreenshot();

private:
    // Receives the screenshot of the child process, and is removed together with the test object.
    QTemporaryDir m_dir;
};

void TestCropPage::init()
{
    // Qt Test calls this before each test function and each data row. Without it, a brush, grid or
    // crop remembered by one test would show up in the next page opened.
    CoConfigStore::setMapValue(QStringLiteral("Editor/Crop"), QVariantMap());
}

void TestCropPage::opensWithoutARectangle()
{
    PageEditor editor(gradientPhoto(200, 100));
    auto page = openCrop(editor);
    QVERIFY(page);
    QCOMPARE(page->helpId(), QStringLiteral("editor_crop"));
    QVERIFY(page->rubberBand()->rect().isEmpty());
    QVERIFY(!page->applyButton()->isEnabled());
    QVERIFY(!page->saveButton()->isEnabled());
    QVERIFY(!page->copyButton()->isEnabled());
    // One pair of brackets round each key.
    QVERIFY(page->saveButton()->text().endsWith(QStringLiteral(" (") + QKeySequence(Qt::CTRL + Qt::Key_A).toString(QKeySequence::NativeText) + ")"));
    QVERIFY(page->copyButton()->text().endsWith(QStringLiteral(" (") + QKeySequence(Qt::CTRL + Qt::Key_B).toString(QKeySequence::NativeText) + ")"));
    QVERIFY(!page->saveButton()->text().contains(QStringLiteral("( (")));
    QVERIFY(page->rubberBand()->scene());
    // free, custom, original, display, then the file's entries.
    QStandardItemModel* model = page->ratioModel();
    QVERIFY(model->rowCount() > 4);
    QCOMPARE(model->item(0)->data(EditorPropertyCrop::RatioRole).toSize(), QSize(-3, -3));
    QCOMPARE(model->item(1)->data(EditorPropertyCrop::RatioRole).toSize(), QSize(-2, -2));
    QCOMPARE(model->item(2)->data(EditorPropertyCrop::RatioRole).toSize(), QSize(200, 100));
    QVERIFY(model->item(2)->text().contains(QStringLiteral("(200 x 100)")));
    // The scroll range follows the layout, which may settle after the page is shown, so this check
    // is repeated for a while.
    QCOMPARE(page->ratioList()->currentIndex().row(), 0);
    // The whole list shows: nothing to scroll.
    QTRY_COMPARE(page->ratioList()->verticalScrollBar()->maximum(), 0);

    // Setting a rectangle is enough to enable all three buttons; the page follows the band without
    // further calls.
    page->rubberBand()->setRect(QRect(10, 10, 50, 40));
    QVERIFY(page->applyButton()->isEnabled());
    QVERIFY(page->saveButton()->isEnabled());
    QVERIFY(page->copyButton()->isEnabled());
    page->deactivate();
    QVERIFY(!page->rubberBand()->scene());
}

void TestCropPage::originalSetsTheImageRatio()
{
    PageEditor editor(gradientPhoto(300, 120));
    auto page = openCrop(editor);
    page->rubberBand()->setRect(QRect(10, 10, 50, 40));
    const QModelIndex original = page->ratioModel()->index(2, 0);
    page->onListItemClicked(original);
    QCOMPARE(page->rubberBand()->ratio(), QSize(300, 120));
    // Choosing a ratio drops the rectangle drawn before, and with it the permission to apply.
    QVERIFY(page->rubberBand()->rect().isEmpty());
    QVERIFY(!page->applyButton()->isEnabled());
    page->onListItemClicked(page->ratioModel()->index(0, 0));
    // The list and the band use different codes for a free ratio: the item holds (-3, -3), the
    // band (-1, -1).
    QCOMPARE(page->rubberBand()->ratio(), QSize(-1, -1));
}

void TestCropPage::perspectiveDisablesTheOptions()
{
    PageEditor editor(gradientPhoto(200, 100));
    auto page = openCrop(editor);
    page->circularBox()->click();
    QCOMPARE(page->rubberBand()->cropShape(), int(EditorCropRubberBand::EllipseShape));
    // Visibility is asked relative to the page, so the answer does not depend on the windows
    // around it.
    QVERIFY(page->brushRow()->isVisibleTo(page.get()));
    page->perspectiveBox()->click();
    QCOMPARE(page->rubberBand()->cropShape(), int(EditorCropRubberBand::PerspectiveShape));
    QVERIFY(!page->optionPanel()->isEnabled());
    QVERIFY(!page->ratioList()->isEnabled());
    QVERIFY(!page->circularBox()->isEnabled());
    page->perspectiveBox()->click();
    // Perspective overrides the circle without unchecking its box. Switching perspective off
    // therefore returns to the ellipse and not to a plain rectangle.
    QCOMPARE(page->rubberBand()->cropShape(), int(EditorCropRubberBand::EllipseShape));
    QVERIFY(page->optionPanel()->isEnabled());
    QVERIFY(page->circularBox()->isChecked());
}

void TestCropPage::concaveQuadrilateralDisablesApply()
{
    PageEditor editor(gradientPhoto(200, 100));
    auto page = openCrop(editor);
    page->perspectiveBox()->click();
    EditorCropRubberBand* band = page->rubberBand();
    band->setPoints({QPoint(10, 10), QPoint(190, 10), QPoint(190, 90), QPoint(10, 90)});
    // The page is told by hand that the points have changed, so that it checks the new shape
    // before the buttons are looked at.
    page->onRubberBandChanged();
    QVERIFY(page->applyButton()->isEnabled());
    // The third corner pulled inside past the diagonal.
    band->setPoints({QPoint(10, 10), QPoint(190, 10), QPoint(40, 30), QPoint(10, 90)});
    page->onRubberBandChanged();
    // The diagonal from (190, 10) to (10, 90) passes x = 40 at about y = 77. The moved corner has
    // y = 30, on the same side as (10, 10), so the outline bends inwards there.
    QVERIFY(!band->isConvex());
    QVERIFY(!page->applyButton()->isEnabled());
    QVERIFY(!page->saveButton()->isEnabled());
}

void TestCropPage::arrowsNudge()
{
    PageEditor editor(gradientPhoto(200, 100));
    auto page = openCrop(editor);
    page->rubberBand()->setRect(QRect(20, 20, 40, 30));
    const double zoom = editor.area->view()->zoom();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // A new QKeyEvent starts out accepted. Ignoring it first makes isAccepted() show what the page
    // did with it.
    right.ignore();
    page->onSceneKeyEvent(&right);
    QVERIFY(right.isAccepted());
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    down.ignore();
    page->onSceneKeyEvent(&down);
    // One step is one pixel of the view measured in image pixels, rounded down: at zoom 0.5 it is
    // 2, at zoom 0.3 it is 3.
    const int step = int(1 / zoom);
    QCOMPARE(page->rubberBand()->rect().topLeft(), QPoint(20 + step, 20 + step));
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    other.ignore();
    page->onSceneKeyEvent(&other);
    // A key the page has no use for must stay ignored, so that others can still handle it.
    QVERIFY(!other.isAccepted());
}

void TestCropPage::gridAndBrushAreKept()
{
    {
        // The inner block destroys the first editor and page, so the second page can get its brush
        // and grid from the store alone.
        PageEditor editor(gradientPhoto(100, 100));
        auto page = openCrop(editor);
        page->gridGroup()->button(0)->click();
        CoBrush brush(QColor(10, 200, 30), QString(), 255);
        page->onBrushChanged(brush);
    }
    const QVariantMap stored = CoConfigStore::mapValue(QStringLiteral("Editor/Crop"));
    // The button with id 0 is stored by the name "2x2" and not by its number.
    QCOMPARE(stored.value("gridType").toString(), QStringLiteral("2x2"));
    PageEditor editor(gradientPhoto(100, 100));
    auto page = openCrop(editor);
    QVERIFY(page->gridGroup()->button(0)->isChecked());
    QCOMPARE(page->rubberBand()->backgroundBrush().color(), QColor(10, 200, 30));
    QCOMPARE(page->brushButton()->brush().color(), QColor(10, 200, 30));
}

void TestCropPage::applyRecordsOneCropAndMovesObjects()
{
    const QImage photo = gradientPhoto(200, 100);
    PageEditor editor(photo);
    auto* shape = new EditorObjectShapeItem(QStringLiteral("rect-fill"));
    shape->setRefSize(QSizeF(200, 100));
    // The shape's rectangle is centred on its own origin, so pos() is the middle of the object.
    shape->setRect(QRectF(-5, -5, 10, 10));
    shape->setPos(50, 40);
    editor.area->objectItem()->addObject(shape);
    const QPointF before = shape->pos();

    auto page = openCrop(editor);
    const int entries = editor.area->historyManager()->count();
    page->rubberBand()->setRect(QRect(20, 10, 60, 40));
    page->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->historyManager()->count(), entries + 1, 10000);
    const QList<ActionProperty> actions = editor.area->historyManager()->actionList(false);
    QCOMPARE(actions.last().id(), QStringLiteral("Crop"));
    QCOMPARE(actions.last().value("rect").toRect(), QRect(20, 10, 60, 40));
    // QRect::center() works with the last pixel inside: (20 + 79) / 2 = 49 and (10 + 49) / 2 = 29.
    // Objects move by the image's centre minus the crop's centre, here from (50, 40) to (101, 61).
    const QPoint translation = actions.last().value("objectTranslation").toPoint();
    // (200 / 2 - 49, 100 / 2 - 29)
    QCOMPARE(translation, QPoint(51, 21));
    QCOMPARE(editor.area->currentImage().size(), QSize(60, 40));
    // The top left pixel of the result shows that the crop was taken from the rectangle's corner
    // without an offset.
    QCOMPARE(editor.area->currentImage().pixel(0, 0), photo.pixel(20, 10));
    QCOMPARE(shape->pos(), before + QPointF(translation));
}

void TestCropPage::storedTransparentCircleReloads()
{
    PageEditor editor(gradientPhoto(200, 100));
    // Made through the factory because the stored action has to be set before activate(), while
    // openCrop() hands back a page that is already open.
    std::unique_ptr<EditorPropertyCrop> page(
        qobject_cast<EditorPropertyCrop*>(EditorPropertyFactory::create("Crop", editor.area, editor.area)));
    CoBrush clear(QColor(255, 0, 0), QString(), 0);
    ActionProperty stored(QStringLiteral("Crop"), {{"mode", "circular"},
                                                   {"rect", QRect(10, 10, 80, 60)},
                                                   {"backgroundBrush", clear.toString()},
                                                   {"cropType", QSize(-3, -3)},
                                                   {"ratio", QSize(-1, -1)}});
    page->setDefinedProperty(stored);
    editor.host.show();
    page->show();
    page->activate();
    QCOMPARE(page->rubberBand()->cropShape(), int(EditorCropRubberBand::EllipseShape));
    QVERIFY(page->circularBox()->isChecked());
    QCOMPARE(page->rubberBand()->rect(), QRect(10, 10, 80, 60));
    // The stored brush was red with opacity 0. It comes back as the Transparent type at full
    // opacity, not as a colour that cannot be seen.
    QCOMPARE(page->rubberBand()->backgroundBrush().type(), int(CoBrush::Transparent));
    QCOMPARE(page->rubberBand()->backgroundBrush().opacity(), 255);
    QVERIFY(page->applyButton()->isEnabled());
}

void TestCropPage::rememberedCropFitsOrIsDropped_data()
{
    QTest::addColumn<bool>("perspective");
    QTest::addColumn<QSize>("second");
    QTest::addColumn<bool>("restored");
    // Remembered on 200 x 100: rectangle (0, 0, 150, 80), quadrilateral with a corner at (150, 80).
    QTest::newRow("rectangle fits") << false << QSize(150, 80) << true;
    // A rectangle 150 wide from x = 0 ends at pixel 149, so it just fits an image of width 150 and
    // is one pixel too wide for 149.
    QTest::newRow("rectangle one pixel past") << false << QSize(149, 80) << false;
    // The quadrilateral's corners are points on the pixel borders, so x = 150 is still the right
    // edge of an image 150 wide.
    QTest::newRow("corner at W, H") << true << QSize(150, 80) << true;
    QTest::newRow("corner past W") << true << QSize(149, 80) << false;
}

void TestCropPage::rememberedCropFitsOrIsDropped()
{
    QFETCH(bool, perspective);
    QFETCH(QSize, second);
    QFETCH(bool, restored);
    PageEditor editor(gradientPhoto(200, 100));
    auto page = openCrop(editor);
    const QList<QPoint> quad{QPoint(0, 0), QPoint(150, 0), QPoint(150, 80), QPoint(0, 80)};
    if (perspective) {
        page->perspectiveBox()->click();
        page->rubberBand()->setPoints(quad);
    } else {
        page->rubberBand()->setRect(QRect(0, 0, 150, 80));
    }
    // The crop is remembered when the page is left and tested against the image when it is entered
    // again, so the image is exchanged in between.
    page->deactivate();
    editor.area->setImage(gradientPhoto(second.width(), second.height()), 0);
    page->activate();
    if (perspective) {
        QCOMPARE(page->rubberBand()->cropShape() == EditorCropRubberBand::PerspectiveShape, restored);
        if (restored)
            QCOMPARE(page->rubberBand()->points(), quad);
    } else {
        QCOMPARE(page->rubberBand()->rect() == QRect(0, 0, 150, 80), restored);
        // A crop that no longer fits is dropped entirely; it is not cut down to the smaller image.
        QCOMPARE(page->rubberBand()->rect().isEmpty(), !restored);
    }
    QCOMPARE(page->applyButton()->isEnabled(), restored);
}

void TestCropPage::cropSaveWritesAndReports()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QImage photo = gradientPhoto(120, 80);
    PageEditor editor(photo);
    auto page = openCrop(editor);
    page->rubberBand()->setRect(QRect(10, 20, 30, 40));
    // The spy is attached after toastHolder() has posted its empty message, which would otherwise
    // spoil the exact comparison of texts below.
    QSignalSpy toasts(toastHolder(), &CoToastHolder::requested);

    // The save as the button builds it once the dialog returned.
    ActionProperty save = page->buildActionProperty(true);
    save.setName(QStringLiteral("CropSave"));
    const QString path = dir.filePath("photo-crop.png");
    save[QStringLiteral("filePath")] = path;
    save[QStringLiteral("fileFormat")] = QStringLiteral("png");
    page->processImage(page->sourceImage(), save);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 10000);
    // The file can exist before the page has finished with the run, so the page is waited for as
    // well.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing() && page->runsInFlight() == 0, 10000);
    QImage written(path);
    QCOMPARE(written.size(), QSize(30, 40));
    QCOMPARE(written.pixel(0, 0), photo.pixel(10, 20));
    QCOMPARE(editor.area->currentImage(), photo);
    // Saving a crop leaves the document alone: the history still has its one entry from opening.
    QCOMPARE(editor.area->historyManager()->count(), 1);
    QVERIFY(page->isActive());

    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(toasts), QStringList{cropText("msg/saved")}, 10000);

    // A write over that file that fails half-way (the disk full: past the file-size limit, which
    // binds root too) leaves the old file whole and no temporary beside it.
    const QByteArray old = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // An empty file would make the later comparison of the bytes meaningless.
    QVERIFY(!old.isEmpty());
    toasts.clear();
    page->rubberBand()->setRect(QRect(0, 0, 50, 50));
    ActionProperty failing = page->buildActionProperty(true);
    failing.setName(QStringLiteral("CropSave"));
    failing[QStringLiteral("filePath")] = path;
    failing[QStringLiteral("fileFormat")] = QStringLiteral("png");
    {
        // The limit holds for this block alone. The wait stays inside it because the write happens
        // in the background and must meet the limit.
        TestSupport::FileSizeLimit full(16);
        QVERIFY(full.isActive());
        page->processImage(page->sourceImage(), failing);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing() && page->runsInFlight() == 0, 10000);
    }
    // With its reason, in a box that stays until it is read: no toast, gone after a second.
    QTRY_VERIFY_WITH_TIMEOUT(TestSupport::openRefusalNotice(), 10000);
    QMessageBox* notice = TestSupport::openRefusalNotice();
    // The message is the page's own text, a space, and the shared reason with the system's wording
    // for EFBIG filled in.
    QCOMPARE(notice->text(), cropText("msg/failedtosave") + QLatin1Char(' ')
                                 + QCoreApplication::translate("FS", "error/writereason")
                                       .arg(QString::fromLocal8Bit(strerror(EFBIG))));
    QCOMPARE(toastTexts(toasts), QStringList());
    QVERIFY(TestSupport::refusalNoticeStays(notice));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    // Hidden files are listed too, so a leftover temporary whose name starts with a dot would be
    // noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"photo-crop.png"});
    QCOMPARE(editor.area->currentImage(), photo);
    QVERIFY(page->isActive());
}

void TestCropPage::trimNeedsATransparentBorder()
{
    {
        PageEditor editor(gradientPhoto(60, 40));
        auto page = openCrop(editor);
        QVERIFY(!page->trimButton()->isEnabled());
    }
    QImage framed = gradientPhoto(60, 40);
    // One transparent row at the top is border enough to enable the button.
    for (int x = 0; x < 60; ++x)
        framed.setPixel(x, 0, 0);
    PageEditor editor(framed);
    auto page = openCrop(editor);
    QVERIFY(page->trimButton()->isEnabled());
    QSignalSpy menus(page.get(), &EditorPropertyWidget::menuSelected);
    // The page does not trim by itself: it asks for the "Trim" menu once and closes.
    page->trimButton()->click();
    QCOMPARE(menus.count(), 1);
    QCOMPARE(menus.first().at(0).toString(), QStringLiteral("Trim"));
    QVERIFY(!page->isActive());

    // Under keep-redo the editor's trim runs as a menu action of its own: no button here.
    PageEditor keeping(framed);
    // Set before the page opens, so that the page finds the mode in place when it builds its
    // buttons.
    keeping.area->historyManager()->setKeepRedoHistory(true);
    auto again = openCrop(keeping);
    QVERIFY(again->trimButton()->isHidden());
}

void TestCropPage::cropClipboardCopiesTheCrop()
{
    const QImage photo = gradientPhoto(120, 80);
    PageEditor editor(photo);
    // The document gives the image its file name, from which the name offered on the clipboard is
    // derived.
    auto* document = new EditorDocument(editor.area);
    document->openImage(QStringLiteral("/photos"), QStringLiteral("photo.png"), IMG::Image(photo));
    auto page = openCrop(editor);
    // Emptied first, so that the wait below ends with this copy and not with an image left from
    // earlier.
    QGuiApplication::clipboard()->clear();
    QSignalSpy toasts(toastHolder(), &CoToastHolder::requested);
    page->rubberBand()->setRect(QRect(5, 6, 20, 10));
    page->copyButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::clipboard()->image().isNull(), 10000);
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(20, 10));
    // The colours are compared without alpha, as the clipboard may hand back the image in another
    // pixel format.
    QCOMPARE(copied.pixel(0, 0) & 0xffffff, photo.pixel(5, 6) & 0xffffff);
    // The copy is offered under the photo's name with "-crop" before the suffix.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(QString::fromUtf8(data->data(QStringLiteral("application/x-duskmeadow-filename"))),
             QStringLiteral("photo-crop.png"));
    QTRY_VERIFY_WITH_TIMEOUT(toastTexts(toasts).contains(
                                 QCoreApplication::translate("ClipboardServices", "clipboard/copycomplete")), 10000);
    QCOMPARE(editor.area->currentImage(), photo);
    QVERIFY(page->isActive());
}

void TestCropPage::circleCropScreenshot()
{
    DMX_REQUIRE_XVFB();
    // Starts this program again with ChildSwitch, which leads to runChild(). The text returned
    // describes what went wrong and is empty on success.
    const QString problem = TestSupport::runScreenshotChild(
        ChildSwitch, QStringLiteral("1000x800x24"), QStringLiteral("circle-crop.png"), m_dir.path(),
        TestSupport::ShotCheck::Written);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Replaces Qt Test's usual main macro, because the same executable serves both as the test and as
// the screenshot child.
int main(int argc, char** argv)
{
    return TestSupport::mainWithScreenshotChild<TestCropPage>(argc, argv, ChildSwitch, runChild,
                                                              ActionProperty::registerMetaType);
}
#include "tst_croppage.moc"
