// The decoration panel in the editor's basic mode on generated photos: what its preview shows,
// what its buttons hand back, and what the editor records and bakes from it.
#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/pickers/CoPatternButton.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoTabWidget.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/decor/EditorDecorationPanel.h"
#include "editor/decor/EditorDecorationPropWidget.h"
#include "editor/decor/EditorFramePropWidget.h"
#include "editor/decor/EditorShapePropWidget.h"
#include "editor/document/EditorDocument.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/page/EditorWidget.h"
#include "editor/project/ProjectEntries.h"
#include "editor/project/ProjectWriter.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorBasicMode.h"
#include "image/DecodeLimits.h"
#include "image/Image.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Quadrants of distinct colours, so a shifted or scaled bake shows.
QImage photo(int w, int h)
{
    // Green fills the whole image first, then red covers the top left and blue the bottom right,
    // so green stays visible at the top right and bottom left.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(40, 160, 90));
    QPainter painter(&image);
    painter.fillRect(0, 0, w / 2, h / 2, QColor(200, 60, 40));
    // The width and height are taken as remainders so odd sizes leave no uncovered strip: for w =
    // 5 the red part is 2 wide and the blue one 3. With h = 1 the red rectangle is empty, and blue
    // takes the right half.
    painter.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(30, 70, 200));
    return image;
}

// Creates missing parent folders and replaces an existing file. A file that can't be opened is
// skipped without a message, so such a failure only shows later, when a test looks for the
// resource.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// The even-odd rule turns the inner square into a hole: the ring is 20 of 100 units wide on each
// side, the same figure as the margins in the .frt files, and the middle stays open.
const QByteArray RingSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
                           "<path fill='#ff0000' fill-rule='evenodd' d='M0 0H100V100H0Z M20 20H80V80H20Z'/></svg>";
// A circle of radius 48 around (50, 50). The arc ends at 50.01 instead of 50 because an SVG arc
// whose two end points coincide draws nothing. The corners of the 100 x 100 box stay outside the
// disc, which the pattern test relies on.
const QByteArray DiscSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
                           "<path d='M50 2A48 48 0 1 0 50.01 2Z'/></svg>";

// Two frame templates and two shapes in a resource folder of the test's own.
void writeResources(const QString& root)
{
    const QString frames = root + "/res/frames";
    // The prefix matches the start of the template names written below. Tests expect classic-01 to
    // be the first frame offered, and basic-01 the first shape, so renaming files or adding
    // earlier ones changes their results.
    writeFile(frames + "/category.ini", "[one]\ntitle = One\nprefix = classic\n");
    for (const char* name : {"classic-01", "classic-02"}) {
        writeFile(frames + "/free/" + name + ".frt", "margin = 20 20 20 20\n");
        writeFile(frames + "/free/" + name + ".svg", RingSvg);
        QImage thumb(16, 16, QImage::Format_RGB32);
        thumb.fill(Qt::blue);
        thumb.save(frames + "/free/" + name + "-t.png");
    }
    const QString shapes = root + "/res/shapes";
    writeFile(shapes + "/category.ini", "[basic]\ntitle = Basic\nprefix = basic\n");
    writeFile(shapes + "/free/basic-01.svg", DiscSvg);
    writeFile(shapes + "/free/basic-02.svg", DiscSvg);
}

// Builds a complete border state in the nested form that EditorImageItem::state() gives and
// setState() takes: "decoration" holds "mode" and "border". Callers name just the fields they want
// to differ; the rest describe a border with no margins, rounding, stroke or shadow.
QVariantMap borderState(const QVariantMap& fields)
{
    QVariantMap border{{"type", "margin"}, {"margins", "0,0,0,0"}, {"marginsUnit", "px"}, {"roundType", "rounded"},
                       {"roundAmount", 0}, {"roundCorners", "nw,ne,sw,se"}, {"strokeAmount", 0},
                       {"backgroundBrush", CoBrush(QColor(Qt::white), QString(), 0).toString()},
                       {"shadowEnabled", false}, {"shadowDistance", 10}, {"shadowDistanceUnit", "%"},
                       {"shadowAngle", 45}, {"shadowBlurRadius", 10}, {"shadowBlurRadiusUnit", "%"},
                       {"shadowColor", uint(0xff000000)}};
    // Inserted after the defaults, because QVariantMap::insert replaces the value of an existing
    // key. A misspelt key would be added beside the default and leave the default in force.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        border.insert(it.key(), it.value());
    return QVariantMap{{"decoration", QVariantMap{{"mode", "border"}, {"border", border}}}};
}

// A shown editor with one generated photo open, plus shortcuts to the parts the tests read. The
// widget is a member, so the editor, its history and its panel go when the test function returns.
struct Page {
    EditorWidget page;
    // The leading :: is needed: inside the struct, the plain name photo finds the member function,
    // which takes no size.
    explicit Page(const QImage& image = ::photo(120, 80))
    {
        page.setWaitingWidget(new CoWaitingWidget(&page));
        page.resize(1100, 800);
        page.show();
        page.document()->openImage(QStringLiteral("/nowhere"), QStringLiteral("photo.png"), IMG::Image(image));
    }
    EditorArea* area() { return page.area(); }
    EditorBasicMode* mode() { return area()->topFrame()->basicMode(); }
    HistoryManager* history() { return area()->historyManager(); }
    EditorImageItem* item() { return area()->imageItem(); }
    QImage photo() { return area()->currentImage(); }
    // Opens the panel and waits for its preview.
    EditorDecorationPanel* open()
    {
        // The click goes through the basic mode's own button, so the mode is connected to the
        // panel and records what it returns. The cast gives null when no decoration panel came up.
        mode()->frameButton()->click();
        auto* panel = qobject_cast<EditorDecorationPanel*>(EditorPanel::visiblePanel());
        // The preview image arrives some time after the panel shows, so the wait runs the event
        // loop for up to 20 seconds. A null return covers both a missing panel and a preview that
        // never came; callers must check it.
        if (panel && !QTest::qWaitFor([panel]() { return !panel->previewItem()->image().isNull(); }, 20000))
            return nullptr;
        return panel;
    }
};

// Gives the photo a border through the panel, as a user does, so the history holds it.
bool applyBorder(Page& f, const QMargins& margins)
{
    // Read before the panel opens, so that the wait at the end can ask for exactly one new entry.
    const int entries = f.history()->count();
    EditorDecorationPanel* panel = f.open();
    if (!panel)
        return false;
    // The tab ids are the same numbers as the item's decoration modes: 1 for borders, 2 for
    // shapes, 3 for frames.
    qobject_cast<QAbstractButton*>(panel->propWidget()->tabs()->widget(1))->click();
    panel->previewItem()->setMargins(margins, QStringLiteral("px"));
    panel->applyButton()->click();
    // Waits for the new entry and for the panel to be hidden, since callers open the panel again
    // straight away and look it up as the visible one.
    return QTest::qWaitFor([&]() { return f.history()->count() == entries + 1 && !panel->isVisible(); }, 10000);
}

// As the first argument, it makes main() run runChild() instead of the test class. screenshots()
// passes it when it starts this program again on a virtual X server.
const char* const ChildSwitch = "--under-xvfb";

// The panel on a 1920 x 1080 X server: a 4000 x 3000 photo is edited as a 1440 x 1080 copy,
// and each tab shows the photo in the middle of the preview.
int runChild(const QStringList& outputs)
{
    // The child doesn't run initTestCase(), so it has no test resource folder and loads the built
    // resource bundle instead. Each failing step in this function returns its own number, so the
    // exit code tells where it stopped.
    if (!registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")))
        return 2;
    selectTheme("basic");
    EditorWidget page;
    page.setWaitingWidget(new CoWaitingWidget(&page));
    page.resize(1920, 1040);
    page.show();
    // The shots are taken from the screen, so the window has to be really on it before anything
    // else is judged.
    if (!QTest::qWaitForWindowExposed(&page))
        return 3;
    page.document()->openImage(QStringLiteral("/nowhere"), QStringLiteral("photo.png"), IMG::Image(photo(4000, 3000)));
    page.area()->topFrame()->basicMode()->frameButton()->click();
    auto* panel = qobject_cast<EditorDecorationPanel*>(EditorPanel::visiblePanel());
    if (!panel || !QTest::qWaitFor([panel]() { return !panel->previewItem()->image().isNull(); }, 30000))
        return 4;
    // The budget is the screen less 350 in width: 1570 x 1080. At full width a 4:3 photo would be
    // 1177 high, so the height decides, and 1080 * 4 / 3 gives 1440.
    if (panel->previewItem()->image().size() != QSize(1440, 1080))
        return 5;
    // 1440 / 4000 and 1080 / 3000 are both 0.36. The comparison is fuzzy because the scale is a
    // computed floating-point value.
    if (!qFuzzyCompare(panel->previewItem()->unitScale(), 0.36))
        return 6;
    // Frames, shapes, borders: the order must match the file names in screenshots(), because each
    // tab takes its output path by its position here.
    const struct {
        int id;
    } tabs[] = {{3}, {2}, {1}};
    if (outputs.size() != 3)
        return 7;
    // The centre of the photo is where its blue and green quadrants meet: a cell inside the green one.
    const QColor green(40, 160, 90);
    for (const auto& tab : tabs) {
        qobject_cast<QAbstractButton*>(panel->propWidget()->tabs()->widget(tab.id))->click();
        // Gives 11 to 13, and a failed save below gives 21 to 23, so the exit code names both the
        // step and the tab.
        if (panel->previewItem()->decorationMode() != tab.id)
            return 10 + tab.id;
        QWidget* viewport = panel->view()->viewport();
        const QPoint centre = viewport->mapToGlobal(viewport->rect().center());
        // Starts 20 right of and 60 above the centre and is 40 on a side, so it ends 20 above the
        // centre line. It lies wholly in the top right, green quadrant and keeps clear of both
        // colour edges.
        const QRect cell(centre + QPoint(20, -60), QSize(40, 40));
        const QString output = outputs.value(int(&tab - tabs));
        // Records which cell should have which colour for this picture, from the same values that
        // the wait below uses.
        TestSupport::writeCellNote(output, cell, green);
        // Painting may lag behind the tab click, so the screen is grabbed repeatedly until more
        // than half of the cell, over 800 of its 1600 pixels, is close to green.
        const QImage shot = TestSupport::grabScreenUntil([&](const QImage& image) {
            return TestSupport::pixelsNear(image, cell, green, 8) > cell.width() * cell.height() / 2;
        });
        if (!shot.save(output, "PNG"))
            return 20 + tab.id;
    }
    // Ends the panel before the page it belongs to is destroyed on return.
    panel->reject();
    return 0;
}

} // namespace

// Qt Test runs the private slots in the order declared, with init() before each test function and
// each data row. A slot ending in _data supplies the rows for the test of the same name. Each test
// builds its own Page, so the tests share just the resource folder and can be run singly.
class TestDecorationPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void firstOpeningShowsTheFirstFrame();
    void deleteWithoutDecorationRejects();
    void deleteOnBorderGivesChangeToNone();
    void applyOnUnchangedFrameRejects();
    void tabsGiveTheirDecoration_data();
    void tabsGiveTheirDecoration();
    void largePhotoIsReducedAndLabelled();
    void changeRecordsOneEntryAndUndoRestores();
    void mergeBakesShiftsAndReplays();
    void failedReductionClosesThePanel();
    void closeDuringReductionEndsOnce();
    void floatingPanelWithoutMerge();
    void storedValuesKeepToThePageRanges_data();
    void storedValuesKeepToThePageRanges();
    void renderRefusesPicturesPastTheDecodeLimit();
    void projectWithHugeMarginsOpensWithinRange();
    void shapeOnAPatternHidesThePhotoOutside();
    void zoomIsKeptAfterADecoration_data();
    void zoomIsKeptAfterADecoration();
    void screenshots();

private:
    // Holds the generated frames and shapes as well as the project and the pattern that single
    // tests write. QTemporaryDir removes it with the test object.
    QTemporaryDir m_dir;
};

void TestDecorationPanel::initTestCase()
{
    // Sends QStandardPaths to separate test locations, so that running the tests leaves the user's
    // own settings and data alone.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    writeResources(m_dir.path());
    setExternalResourcePath(m_dir.path());
}

// Page::open() takes whatever panel is visible, so a panel still up from an earlier test has to be
// closed first.
void TestDecorationPanel::init()
{
    EditorPanel::rejectVisiblePanels();
}

void TestDecorationPanel::cleanupTestCase()
{
    // The folder is deleted with the test object, so the resource path must stop pointing into it.
    setExternalResourcePath(QString());
}

// An undecorated photo opens the panel on the frames tab with a template already in the preview,
// so Apply without any choice counts as a change and records one entry.
void TestDecorationPanel::firstOpeningShowsTheFirstFrame()
{
    Page f;
    QCOMPARE(f.item()->decorationMode(), 0);
    const int entries = f.history()->count();
    EditorDecorationPanel* panel = f.open();
    QVERIFY(panel);
    QCOMPARE(panel->propWidget()->tabs()->currentId(), 3);
    QCOMPARE(panel->previewItem()->decorationMode(), 3);
    const QString first = panel->propWidget()->framePage()->currentFrame();
    QVERIFY2(first.endsWith(QLatin1String("classic-01.frt")), qPrintable(first));
    QCOMPARE(panel->previewItem()->frameFile(), first);
    // The template's ring grows the preview beyond the photo.
    QVERIFY(panel->previewItem()->boundingRect().width() > panel->previewItem()->imageRect().width());
    // The spy must exist before the click, or it would miss a signal sent at once. The first
    // argument of finished tells whether the panel was accepted.
    QSignalSpy finished(panel, &EditorPanel::finished);
    panel->applyButton()->click();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(panel->result(), QStringLiteral("change"));
    QCOMPARE(f.item()->decorationMode(), 3);
    QCOMPARE(f.item()->frameFile(), first);
    QCOMPARE(f.history()->count(), entries + 1);
    // The expected text goes through the same translation context and key, so the comparison
    // doesn't depend on the language in use.
    QCOMPARE(f.history()->actionList(false).last().text(),
             QCoreApplication::translate("EditorBasicMode", "decoration/frames"));
}

// There is nothing to remove from an undecorated photo, so Delete ends like a cancel:
// finished(false), and the history stays as it was, although the preview was already showing a
// frame.
void TestDecorationPanel::deleteWithoutDecorationRejects()
{
    Page f;
    const int entries = f.history()->count();
    EditorDecorationPanel* panel = f.open();
    QVERIFY(panel);
    QSignalSpy finished(panel, &EditorPanel::finished);
    panel->deleteButton()->click();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(f.item()->decorationMode(), 0);
    QCOMPARE(f.history()->count(), entries);
}

// Removing an existing decoration is an ordinary change to mode 0, not a command of its own, and
// one undo brings back the whole border state.
void TestDecorationPanel::deleteOnBorderGivesChangeToNone()
{
    Page f;
    QVERIFY(applyBorder(f, QMargins(10, 10, 10, 10)));
    QCOMPARE(f.item()->margins(), QMargins(10, 10, 10, 10));
    // The whole state is kept, not just the mode, so that the last comparison also catches an undo
    // that loses a single border field.
    const QVariant bordered = f.item()->state(false);
    const int entries = f.history()->count();
    EditorDecorationPanel* panel = f.open();
    QVERIFY(panel);
    // The panel remembers the mode it was opened on and starts on the tab with the same id.
    QCOMPARE(panel->openMode(), 1);
    QCOMPARE(panel->propWidget()->tabs()->currentId(), 1);
    QCOMPARE(panel->previewItem()->decorationMode(), 1);
    QSignalSpy finished(panel, &EditorPanel::finished);
    panel->deleteButton()->click();
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(finished.at(0).at(0).toBool());
    QCOMPARE(panel->result(), QStringLiteral("change"));
    QCOMPARE(f.item()->decorationMode(), 0);
    QCOMPARE(f.history()->count(), entries + 1);
    QCOMPARE(f.history()->actionList(false).last().value("cmd").toString(), QStringLiteral("change"));
    f.history()->undo();
    QTRY_COMPARE(f.item()->decorationMode(), 1);
    QCOMPARE(f.item()->state(false), bordered);
}

// Apply compares with what the photo already has: the first time it gives the frame, the second
// time, with the same frame in the preview, it ends as a rejection.
void TestDecorationPanel::applyOnUnchangedFrameRejects()
{
    Page f;
    EditorDecorationPanel* panel = f.open();
    QVERIFY(panel);
    panel->applyButton()->click();
    QTRY_VERIFY(!panel->isVisible());
    QCOMPARE(f.item()->decorationMode(), 3);
    // Counted after the first apply, whose entry is therefore included; the second one must add
    // none.
    const int entries = f.history()->count();
    // Opened again on the frame it gave: nothing to apply.
    panel = f.open();
    QVERIFY(panel);
    QCOMPARE(panel->previewItem()->decorationMode(), 3);
    QSignalSpy finished(panel, &EditorPanel::finished);
    panel->applyButton()->click();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(f.history()->count(), entries);
}

// The id serves both as the tab to click and as the decoration mode expected on the item.
void TestDecorationPanel::tabsGiveTheirDecoration_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("shapes: the first shape") << 2;
    QTest::newRow("borders: the round default") << 1;
    QTest::newRow("frames again: the frame kept") << 3;
}

void TestDecorationPanel::tabsGiveTheirDecoration()
{
    QFETCH(int, id);
    Page f;
    EditorDecorationPanel* panel = f.open();
    QVERIFY(panel);
    const QString frame = panel->previewItem()->frameFile();
    if (id != 3)
        qobject_cast<QAbstractButton*>(panel->propWidget()->tabs()->widget(2))->click();
    qobject_cast<QAbstractButton*>(panel->propWidget()->tabs()->widget(id))->click();
    EditorImageItem* preview = panel->previewItem();
    QCOMPARE(preview->decorationMode(), id);
    if (id == 2) {
        QVERIFY2(preview->shapeFile().endsWith(QLatin1String("basic-01.svg")), qPrintable(preview->shapeFile()));
        QCOMPARE(preview->shapeFile(), panel->propWidget()->shapePage()->currentShape());
    } else if (id == 1) {
        // A border chosen for the first time starts as the round type with an amount of 10,
        // without any input on the page.
        QCOMPARE(preview->borderType(), QStringLiteral("round"));
        QCOMPARE(preview->roundAmount(), 10);
    } else {
        QCOMPARE(preview->frameFile(), frame);
    }
    // The size label follows the preview's geometry.
    QVERIFY(panel->sizeLabel()->text().startsWith(QLatin1String("120 x 80")));
    panel->applyButton()->click();
    QTRY_COMPARE(f.item()->decorationMode(), id);
}

// Follows the working copy of a large photo: its size, its scale, the label and geometry worked
// out from it, and its release on closing.
void TestDecorationPanel::largePhotoIsReducedAndLabelled()
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // The same budget that the panel applies: the primary screen's width less 350, and its full
    // height. The expected size is worked out from the real screen, so the test doesn't depend on
    // one resolution.
    const QSize budget(screen.width() - 350, screen.height());
    const QSize large(4000, 3000);
    // Checks the precondition: on a screen wide enough for the photo there would be no reduction
    // to test.
    QVERIFY(large.width() > budget.width());
    Page f(photo(large.width(), large.height()));
    EditorDecorationPanel* panel = f.open();
    QVERIFY(panel);
    const QSize reduced = large.scaled(budget, Qt::KeepAspectRatio);
    QCOMPARE(panel->previewItem()->image().size(), reduced);
    QVERIFY(reduced.width() <= budget.width() && reduced.height() <= budget.height());
    // QSize::scaled cuts to whole pixels, so the two ratios can differ slightly and the smaller
    // one counts. A budget of 450 x 800 gives 450 x 337, with ratios of 0.1125 and about 0.1123.
    QCOMPARE(panel->previewItem()->unitScale(),
             qMin(double(reduced.width()) / large.width(), double(reduced.height()) / large.height()));
    // The reduced copy keeps the photo's look.
    const QImage preview = panel->previewItem()->image();
    QCOMPARE(QColor(preview.pixel(reduced.width() / 4, reduced.height() / 4)), QColor(200, 60, 40));

    // The preview item is changed directly, without the page's controls, so the label has to react
    // to the item itself.
    EditorImageItem* item = panel->previewItem();
    item->setDecorationMode(1);
    // The label shows the photo's real size, not that of the reduced copy.
    QCOMPARE(panel->sizeLabel()->text(), QStringLiteral("4000 x 3000"));
    item->setMargins(QMargins(200, 200, 200, 200), QStringLiteral("px"));
    // 200 on each side adds 400 to both dimensions, counted in the photo's own pixels.
    QCOMPARE(panel->sizeLabel()->text(), QStringLiteral("4000 x 3000 \u2192 4400 x 3400"));
    // On the reduced copy the 200 pixels keep their share of the photo.
    const int scaled = int(200 * item->unitScale());
    // With a scale of 0.36 the 200 pixels become int(72.0) = 72, cut to whole pixels for each
    // side, so a 1440 wide copy has bounds 1584 wide.
    QCOMPARE(item->boundingRect().width(), reduced.width() + 2.0 * scaled);
    panel->reject();
    QTRY_VERIFY(!panel->isVisible());
    // The reduced copy is let go with the panel.
    QVERIFY(panel->previewItem()->image().isNull());

    // A photo that fits the screen next: edited at its own size.
    f.page.document()->openImage(QStringLiteral("/nowhere"), QStringLiteral("small.png"), IMG::Image(photo(100, 80)));
    QTRY_COMPARE(f.photo().size(), QSize(100, 80));
    panel = f.open();
    QVERIFY(panel);
    // 100 x 80 lies within the budget, so no scale is left over from the large photo and the
    // preview holds the very same pixels.
    QCOMPARE(panel->previewItem()->unitScale(), 1.0);
    QCOMPARE(panel->previewItem()->image(), f.photo());
    panel->reject();
}

// Replaces a border by a shape. Apply alters the item's decoration state while the photo's pixels
// stay the same, both after the change and after its undo.
void TestDecorationPanel::changeRecordsOneEntryAndUndoRestores()
{
    Page f;
    QVERIFY(applyBorder(f, QMargins(10, 10, 10, 10)));
    const QVariant before = f.item()->state(false);
    const QImage pixels = f.photo();
    const int entries = f.history()->count();
    EditorDecorationPanel* panel = f.open();
    QVERIFY(panel);
    qobject_cast<QAbstractButton*>(panel->propWidget()->tabs()->widget(2))->click();
    panel->applyButton()->click();
    QTRY_COMPARE(f.history()->count(), entries + 1);
    const ActionProperty last = f.history()->actionList(false).last();
    QCOMPARE(last.name(), QStringLiteral("Decoration"));
    QCOMPARE(last.value("cmd").toString(), QStringLiteral("change"));
    QCOMPARE(last.text(), QCoreApplication::translate("EditorBasicMode", "decoration/shapes"));
    QCOMPARE(f.item()->decorationMode(), 2);
    QCOMPARE(f.photo(), pixels);
    f.history()->undo();
    QTRY_COMPARE(f.item()->decorationMode(), 1);
    QCOMPARE(f.item()->state(false), before);
    QCOMPARE(f.photo(), pixels);
}

void TestDecorationPanel::mergeBakesShiftsAndReplays()
{
    const QImage original = photo(120, 80);
    Page f(original);
    auto* shape = new EditorObjectShapeItem(QStringLiteral("rect-fill"));
    shape->setRefSize(QSizeF(120, 80));
    // The rectangle is centred on the item's own origin, so pos() is the centre of the shape.
    shape->setRect(QRectF(-5, -5, 10, 10));
    shape->setPos(20, 10);
    f.area()->objectItem()->addObject(shape);
    const QPointF objectBefore = shape->pos();
    // Read after the object is added, so that only the decoration and the steps after it are
    // counted. The merge therefore ends up at index entries.
    const int entries = f.history()->count();

    EditorDecorationPanel* panel = f.open();
    QVERIFY(panel);
    EditorImageItem* preview = panel->previewItem();
    preview->setDecorationMode(1);
    preview->setBorderType(QStringLiteral("margin"));
    preview->setBackgroundBrush(CoBrush(QColor(250, 250, 0), QString(), 255));
    // Only a left margin: the photo's centre moves right by half of it in the baked picture.
    preview->setMargins(QMargins(30, 0, 0, 0), QStringLiteral("px"));
    panel->mergeButton()->click();
    QTRY_COMPARE(f.history()->count(), entries + 1);
    QCOMPARE(panel->result(), QStringLiteral("merge"));

    const ActionProperty last = f.history()->actionList(false).last();
    QCOMPARE(last.name(), QStringLiteral("Decoration"));
    QCOMPARE(last.value("cmd").toString(), QStringLiteral("merge"));
    // The entry keeps the decoration that was baked in, since the item itself is back at mode 0
    // afterwards; undo and replay depend on this record.
    const QVariantMap kept = last.value("prevImageState").toMap().value("decoration").toMap();
    QCOMPARE(kept.value("mode").toString(), QStringLiteral("border"));
    QCOMPARE(kept.value("border").toMap().value("margins").toString(), QStringLiteral("30,0,0,0"));
    QCOMPARE(f.item()->decorationMode(), 0);

    const QImage merged = f.photo();
    // 120 + 30 wide and still 80 high.
    QCOMPARE(merged.size(), QSize(150, 80));
    // x = 10 lies in the new left margin, which covers 0 to 29 and shows the background brush.
    QCOMPARE(QColor(merged.pixel(10, 40)), QColor(250, 250, 0));
    for (const QPoint p : {QPoint(5, 5), QPoint(100, 70), QPoint(60, 20)})
        QCOMPARE(merged.pixel(p + QPoint(30, 0)), original.pixel(p));
    // The photo's centre was at 60 of 120 and is now at 30 + 60 = 90 in a picture whose centre is
    // 75. Objects are placed relative to the picture's centre, so they move by the difference, 15,
    // to stay on the same part of the photo.
    QCOMPARE(shape->pos(), objectBefore + QPointF(15, 0));

    // Two more steps drop the merge's snapshot; going back recomputes it by replaying.
    f.mode()->dispatchAction(QStringLiteral("GrayScale"), QStringLiteral("g"), ActionProperty());
    // Each step must be recorded before the next one is sent, or the count wouldn't show that both
    // went through.
    QTRY_COMPARE(f.history()->count(), entries + 2);
    f.mode()->dispatchAction(QStringLiteral("GrayScale"), QStringLiteral("g"), ActionProperty());
    QTRY_COMPARE(f.history()->count(), entries + 3);
    QVERIFY(f.history()->snapshot(entries).isNull());
    // Two undos lead from index entries + 2 back to the merge at entries, whose result is no
    // longer stored.
    f.history()->undo();
    f.history()->undo();
    QTRY_COMPARE(f.history()->currentIndex(), entries);
    QTRY_COMPARE(f.photo().size(), QSize(150, 80));
    // Replaying the merge from its record must give exactly the picture of the first run, pixel
    // for pixel.
    QCOMPARE(f.photo(), merged);

    // Undoing the merge gives back the photo and the objects where they were.
    f.history()->undo();
    QTRY_COMPARE(f.photo().size(), original.size());
    QCOMPARE(f.photo(), original);
    QTRY_COMPARE(f.area()->objectItem()->objectItems(false).value(0)->pos(), objectBefore);
}

void TestDecorationPanel::failedReductionClosesThePanel()
{
    Page f(photo(4000, 3000));
    // Clicked directly instead of through open(), which would wait until the copy had arrived;
    // this test has to act before that.
    f.mode()->frameButton()->click();
    auto* panel = qobject_cast<EditorDecorationPanel*>(EditorPanel::visiblePanel());
    QVERIFY(panel);
    QSignalSpy finished(panel, &EditorPanel::finished);
    // Counts real results from the processor. The slot call below bypasses this signal, so the
    // count reaches 1 only when the true copy arrives.
    QSignalSpy copies(panel->processor(), &FilterProcessor::processFinished);
    // A cancelled or failed "Scale" comes back null: nothing to edit, so the panel closes.
    panel->onProcessFinished(QImage(), ActionProperty(QStringLiteral("Scale"), QVariantMap()), 1);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!panel->isVisible());
    // The copy still on its way changes nothing on the closed panel.
    QTRY_COMPARE_WITH_TIMEOUT(copies.count(), 1, 20000);
    QVERIFY(panel->previewItem()->image().isNull());
    // The late copy must not end the panel a second time.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(f.item()->decorationMode(), 0);
}

void TestDecorationPanel::closeDuringReductionEndsOnce()
{
    Page f(photo(4000, 3000));
    f.mode()->frameButton()->click();
    auto* panel = qobject_cast<EditorDecorationPanel*>(EditorPanel::visiblePanel());
    QVERIFY(panel);
    // Makes sure the copy is still being made; otherwise the reject below would be a plain close.
    QVERIFY(panel->previewItem()->image().isNull());
    QSignalSpy finished(panel, &EditorPanel::finished);
    // Cancelled while the copy is made: the close waits for it and then ends once, with no preview,
    // even when the copy fails.
    panel->reject();
    // Still visible right after reject(): the close is put off until the pending copy has reported
    // back.
    QVERIFY(panel->isVisible());
    panel->onProcessFinished(QImage(), ActionProperty(QStringLiteral("Scale"), QVariantMap()), 1);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!panel->isVisible());
    QVERIFY(panel->previewItem()->image().isNull());
    QCOMPARE(f.item()->decorationMode(), 0);
}

// Uses the panel without an editor around it: a host widget, an image item outside any scene, and
// no Merge. Nothing records the change here, so the caller takes the state from the panel itself.
void TestDecorationPanel::floatingPanelWithoutMerge()
{
    QWidget host;
    host.resize(1000, 700);
    host.show();
    EditorImageItem source;
    source.setImage(photo(90, 60));
    auto* panel = new EditorDecorationPanel(&host, QMargins(), EditorPanel::Float);
    panel->setMergeVisible(false);
    panel->setImageItem(&source);
    panel->showPanel();
    QTRY_VERIFY(!panel->previewItem()->image().isNull());
    QVERIFY(panel->isVisible());
    QVERIFY(!panel->mergeButton()->isVisible());
    QVERIFY(panel->deleteButton()->isVisible());
    // The floating panel sizes its preview from the room it is given.
    QVERIFY(panel->view()->width() >= 100);
    QVERIFY(panel->view()->height() > 0);
    qobject_cast<QAbstractButton*>(panel->propWidget()->tabs()->widget(1))->click();
    panel->applyButton()->click();
    QTRY_VERIFY(!panel->isVisible());
    QCOMPARE(panel->result(), QStringLiteral("change"));
    // The opener copies the state into its own item.
    source.setState(panel->previewState(), true);
    QCOMPARE(source.decorationMode(), 1);
    // Deleted by hand because the panel was given a pointer to source. Locals are destroyed in
    // reverse order, so source would otherwise go before host, which owns the panel.
    delete panel;
}

// Each row replaces a few border fields with values outside the page's ranges and gives the bounds
// after they are limited. In the first row the margins, read as left, top, right, bottom, become
// 1000, 5, 1000, 1000: x = -50 - 1000, y = -25 - 5, width 100 + 2000, height 50 + 1005.
void TestDecorationPanel::storedValuesKeepToThePageRanges_data()
{
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<QRectF>("bounds");
    // Photo 100 x 50 around the origin: (-50, -25, 100, 50).
    QTest::newRow("huge pixel margins stop at 1000")
        << QVariantMap{{"margins", "99999999,5,2000000000,1000"}} << QRectF(-1050, -30, 2100, 1055);
    QTest::newRow("negative pixel margins are none")
        << QVariantMap{{"margins", "-500,-1,0,0"}} << QRectF(-50, -25, 100, 50);
    // 5000 % is limited to 100 %, which comes to 50 units on this photo, so the left edge moves
    // from -50 to -100.
    QTest::newRow("percent margins stop at 100")
        << QVariantMap{{"margins", "5000,0,0,0"}, {"marginsUnit", "%"}} << QRectF(-100, -25, 150, 50);
    // At 90 degrees the shadow falls to the right: the photo's rectangle moved by 1000 starts at
    // (950, -25), and a blur of 1000 on every side makes it (-50, -1025, 2100, 2050), which also
    // covers the photo.
    QTest::newRow("huge shadow distance and blur stop at 1000")
        << QVariantMap{{"shadowEnabled", true}, {"shadowDistance", 90000000}, {"shadowDistanceUnit", "px"},
                       {"shadowAngle", 90}, {"shadowBlurRadius", 70000000}, {"shadowBlurRadiusUnit", "px"}}
        << QRectF(-50, -1025, 2100, 2050);
}

void TestDecorationPanel::storedValuesKeepToThePageRanges()
{
    QFETCH(QVariantMap, fields);
    QFETCH(QRectF, bounds);
    EditorImageItem item;
    item.setImage(photo(100, 50));
    item.setState(borderState(fields), false);
    QCOMPARE(item.boundingRect(), bounds);
    // What was read is what the page shows and stores again.
    const QVariantMap border = item.state(false).toMap().value("decoration").toMap().value("border").toMap();
    for (const char* key : {"shadowDistance", "shadowBlurRadius"})
        QVERIFY(border.value(key).toInt() <= 1000);
    // The bake of such a state stays a picture of the bounds' size.
    QPointF offset;
    // renderDecorated() takes ownership of the item it is given and deletes it, so this item on
    // the stack is passed as a clone.
    const QImage baked = EditorDecorationPanel::renderDecorated(item.clone(true), &offset);
    QCOMPARE(baked.size(), bounds.size().toSize());
}

void TestDecorationPanel::renderRefusesPicturesPastTheDecodeLimit()
{
    // A long thin photo with the largest margins the page allows asks for more pixels than any
    // decoder would give: nothing is allocated and the item is gone.
    auto* item = new EditorImageItem;
    item->setImage(photo(300000, 1));
    // Makes bounds of 302000 x 2001, about 604 million pixels, from a photo that has only 300000
    // itself.
    item->setState(borderState({{"margins", "1000,1000,1000,1000"}}), false);
    const QRectF bounds = item->boundingRect();
    // Checks the precondition, so the test fails visibly if the limit is ever raised above this
    // size.
    QVERIFY(bounds.width() * bounds.height() > double(IMG::MaxDecodePixels));
    // The QPointer turns null when the item is destroyed, which shows that the refusing path
    // deletes it too.
    QPointer<EditorImageItem> watch(item);
    // Starts away from zero so that the reset of the offset on refusal can be seen.
    QPointF offset(7, 7);
    QVERIFY(EditorDecorationPanel::renderDecorated(item, &offset).isNull());
    QCOMPARE(offset, QPointF());
    QVERIFY(watch.isNull());

    // Within the limit the bake is the bounds' size and the offset moves the photo's centre.
    item = new EditorImageItem;
    item->setImage(photo(40, 20));
    item->setState(borderState({{"margins", "0,6,0,0"}}), false);
    const QImage baked = EditorDecorationPanel::renderDecorated(item, &offset);
    QCOMPARE(baked.size(), QSize(40, 26));
    // 6 more rows at the top push the photo's centre down by half of that, 3, against the centre
    // of the baked picture.
    QCOMPARE(offset, QPointF(0, 3));
}

void TestDecorationPanel::projectWithHugeMarginsOpensWithinRange()
{
    // A project whose border asks for margins of millions of pixels, as a forged file would.
    const QString path = m_dir.filePath("huge.dmxprj");
    IMG::Image edited(photo(60, 40));
    ProjectContent content;
    content.edited = &edited;
    // The decoration goes into the project straight from the map, never through an item, so the
    // margins reach the file without being limited.
    content.decoration =
        borderState({{"margins", "5000000,5000000,5000000,5000000"}}).value("decoration");
    ProjectWriter writer;
    ProjectEntries::writeProject(&writer, content, {edited.image()});
    QString error;
    QVERIFY2(writer.writeFile(path, &error), qPrintable(error));

    Page f;
    f.page.loadImage(path);
    QTRY_COMPARE_WITH_TIMEOUT(f.item()->decorationMode(), 1, 10000);
    // The limit is applied on reading, so the item holds 1000 on each side.
    QCOMPARE(f.item()->margins(), QMargins(1000, 1000, 1000, 1000));
    // 60 + 2 * 1000 by 40 + 2 * 1000; the label and the baked picture below must give the same
    // size.
    QCOMPARE(f.item()->boundingRect().size(), QSizeF(2060, 2040));
    // The panel opens on it and bakes a picture of that size.
    const int entries = f.history()->count();
    EditorDecorationPanel* panel = f.open();
    QVERIFY(panel);
    QCOMPARE(panel->sizeLabel()->text(), QStringLiteral("60 x 40 \u2192 2060 x 2040"));
    panel->mergeButton()->click();
    QTRY_COMPARE(f.history()->count(), entries + 1);
    QCOMPARE(f.photo().size(), QSize(2060, 2040));
}

// Shapes tab, a grid pattern as the background, Apply: outside the shape the work area and the
// saved picture show the pattern on its ground, never the photo between the grid's lines.
void TestDecorationPanel::shapeOnAPatternHidesThePhotoOutside()
{
    const QString grid = m_dir.filePath(QStringLiteral("grid.svg"));
    writeFile(grid, "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='120' viewBox='0 0 120 120'>"
                    "<path stroke='#0000ff' stroke-width='6' fill='none' d='M0 0V120M60 0V120M0 0H120M0 60H120'/></svg>");
    Page f(photo(360, 240));
    EditorDecorationPanel* panel = f.open();
    QVERIFY(panel);
    qobject_cast<QAbstractButton*>(panel->propWidget()->tabs()->widget(2))->click();
    auto* patterns = panel->propWidget()->shapePage()->brushButton()->findChild<CoPatternButton*>();
    QVERIFY(patterns);
    // What a pick in the pattern popup sends.
    emit patterns->patternChanged(grid);
    QCOMPARE(panel->previewItem()->shapeBrush().type(), int(CoBrush::Pattern));
    panel->applyButton()->click();
    QTRY_COMPARE(f.item()->decorationMode(), 2);

    // The corner left of the disc lies on the photo's red quadrant.
    const QColor red(200, 60, 40);
    // Counts the pixels in the cell whose red, green and blue differences from the red quadrant
    // add up to less than 30. The bounds are inclusive because QRect::bottom() and right() name
    // the last row and column.
    auto photoPixels = [&](const QImage& image, const QRect& cell) {
        int n = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += qAbs(c.red() - red.red()) + qAbs(c.green() - red.green()) + qAbs(c.blue() - red.blue()) < 30;
            }
        return n;
    };
    const QImage saved = f.page.document()->composedDocument().image();
    // The shape takes the middle 240 x 240 of the 360 x 240 photo, so x = 0 here is x = 60 in the
    // photo.
    QCOMPARE(saved.size(), QSize(240, 240));
    // The nearest pixel of this cell is about 137 from the centre at (120, 120), beyond the disc's
    // radius of 0.48 * 240 = 115. In the photo it lies in the red quadrant, so red here would be
    // the photo showing.
    QCOMPARE(photoPixels(saved, QRect(0, 0, 24, 24)), 0);
    // The disc still shows the photo.
    QVERIFY(photoPixels(saved, QRect(60, 60, 10, 10)) > 90);

    GraphicsView* view = f.area()->view();
    // At zoom 1 a scene unit is one view pixel, so the offsets used on the saved picture hold on
    // the screen as well.
    view->setZoom(1.0);
    QApplication::processEvents();
    const QImage shown = view->viewport()->grab().toImage();
    const QPoint corner = view->mapFromScene(f.item()->mapToScene(f.item()->boundingRect().topLeft()));
    // Starts 2 pixels inside the corner, so rounding of the mapped position can't bring in pixels
    // from outside the item.
    QCOMPARE(photoPixels(shown, QRect(corner + QPoint(2, 2), QSize(20, 20))), 0);
    QVERIFY(photoPixels(shown, QRect(corner + QPoint(60, 60), QSize(10, 10))) > 90);
}

void TestDecorationPanel::zoomIsKeptAfterADecoration_data()
{
    QTest::addColumn<bool>("merge");
    QTest::newRow("apply") << false;
    QTest::newRow("merge") << true;
}

// A user looking at the photo at 100 % applies or merges a frame: the view stays at 100 % on
// the same part of the photo.
void TestDecorationPanel::zoomIsKeptAfterADecoration()
{
    QFETCH(bool, merge);
    Page f(photo(2400, 1600));
    GraphicsView* view = f.area()->view();
    // The photo is larger than the 1100 x 800 page and opens fitted to the view. The test waits
    // for that, so a late fit can't undo the zoom set next.
    QTRY_VERIFY(f.area()->isFitZoom());
    view->setZoom(1.0);
    QApplication::processEvents();
    QVERIFY(!f.area()->isFitZoom());
    // Remembered in the item's own coordinates, which can be compared later even if the item has
    // moved in the scene.
    const QPointF photoPoint = f.item()->mapFromScene(view->mapToScene(view->viewport()->rect().center()));
    EditorDecorationPanel* panel = f.open();
    QVERIFY(panel);
    const int entries = f.history()->count();
    (merge ? panel->mergeButton() : panel->applyButton())->click();
    QTRY_COMPARE(f.history()->count(), entries + 1);
    QTRY_VERIFY(!panel->isVisible());
    QApplication::processEvents();
    QCOMPARE(view->zoom(), 1.0);
    // The same photo pixel in the middle of the view: the test frame is as wide on every side, so
    // the baked picture keeps the photo's centre where it was.
    const QPointF centre = f.item()->mapFromScene(view->mapToScene(view->viewport()->rect().center()));
    // Allows less than 3 units in total, since scroll positions and viewport centres are whole
    // pixels.
    QVERIFY2((centre - photoPoint).manhattanLength() < 3,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(centre.x()).arg(centre.y()).arg(photoPoint.x()).arg(photoPoint.y())));
}

void TestDecorationPanel::screenshots()
{
    DMX_REQUIRE_XVFB();
    // The switch comes first and the three output paths follow, in the order in which runChild()
    // goes through its tabs.
    QStringList arguments{QString::fromLatin1(ChildSwitch)};
    for (const char* name : {"decoration-frames.png", "decoration-shapes.png", "decoration-borders.png"})
        arguments << TestSupport::screenshotPath(QString::fromLatin1(name), m_dir.path());
    QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("1920x1080x24"), arguments));
    // Starts at 1 to pass over the switch. The check returns a description of the problem, and an
    // empty one means the picture shows the expected cell.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString problem = TestSupport::checkCellShowsPicture(arguments.at(i));
        QVERIFY2(problem.isEmpty(), qPrintable(arguments.at(i) + ": " + problem));
    }
}

// One program with two roles: normally it runs the test class, and with ChildSwitch as its first
// argument it takes the pictures and returns runChild()'s code. argc is tested first, so argv[1]
// is read only when it exists.
int main(int argc, char** argv)
{
    return TestSupport::mainWithChild<TestDecorationPanel>(
        argc, argv, argc >= 2 && qstrcmp(argv[1], ChildSwitch) == 0,
        [](char** args) {
            QStringList outputs;
            // The paths start after the program name and the switch; argv ends with a null
            // pointer, which stops the loop.
            for (int i = 2; args[i]; ++i)
                outputs << QString::fromLocal8Bit(args[i]);
            return runChild(outputs);
        },
        ActionProperty::registerMetaType, nullptr);
}
#include "tst_decorationpanel.moc"
