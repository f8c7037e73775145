// The Draw and Scatter tools: their option page, the brush files applied to the engine, the
// per-brush memory, settings, the engine commands, the sample stroke preview, and the road a
// user takes through a real editor page.
#include "BrushPageFixture.h"
#include "TestSupport.h"
#include "TickGaps.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/brush/BrushPreviewWidget.h"
#include "editor/brush/EditorBrushControlFrame.h"
#include "editor/brush/EditorBrushControlItem.h"
#include "editor/brush/EditorBrushDraw.h"
#include "editor/brush/EditorBrushEngine.h"
#include "editor/brush/EditorBrushPropertyDialog.h"
#include "editor/brush/engines/BrushDrawEngine.h"
#include "editor/docking/EditorDockFrame.h"
#include "editor/document/EditorDocument.h"
#include "editor/filter/ColorUtil.h"
#include "editor/pagebase/CompositionModeComboBox.h"
#include "editor/page/EditorWidget.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorBrushMode.h"
#include "image/Image.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace {

// QVariant has no const pointer form that the commands take here, so the const is cast away and
// the bare address is passed as void*. Nothing is copied or owned: the image must outlive the
// command that receives it.
QVariant pointer(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

// The folder is created first, because opening a file for writing does not make its parents. A
// short write counts as failure; empty text succeeds (0 bytes written of 0) and leaves an empty
// file.
bool writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// A white disc on black: the renderer reads the grey level as coverage.
bool writeDisc(const QString& path)
{
    // The disc spans 4 to 60 of 64 pixels, so a black rim of 4 pixels stays on each side and the
    // edge of the tip has no coverage.
    QImage tip(64, 64, QImage::Format_RGB32);
    tip.fill(Qt::black);
    QPainter p(&tip);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(4, 4, 56, 56));
    // Painting is ended explicitly so that nothing is still drawing on the image when it is saved.
    p.end();
    return tip.save(path);
}

QImage grey(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(40, 40, 40));
    return image;
}

// Counts pixels that differ in any way, even by one level. QRect's bottom and right are inclusive,
// hence the <= in both loops; the area must lie inside both images.
int changedPixels(const QImage& a, const QImage& b, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The largest difference in any one channel of any pixel, for comparisons that allow rounding.
// Images of unequal size give 256, above the 255 a channel can reach, so every tolerance fails on
// them.
int maxDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

// A brush folder in an external resource folder: the tools' ":/res/brushes/..." resolve there.
struct Library {
    // Deletes the folder with everything in it when the struct goes, so paths taken from it are
    // good only as long as the Library lives.
    QTemporaryDir dir;
    explicit Library(const QString& tool = QStringLiteral("draw"))
    {
        const QString root = dir.path() + "/res/brushes/" + tool;
        // The prefix list names the same seven brushes as the table below; keep the two in step
        // when adding one.
        writeText(root + "/category.ini", "[all]\ntitle=All\nprefix=a,b,fix,size,hue,abs,color\n");
        // Each definition exercises one rule: a size of its own, a strength range, a fixed
        // spacing, a hue range left to the user, absolute hues, and a brush with its own colours.
        const QList<QPair<QString, QByteArray>> files = {
            {"a", "brush-size=10\n"},
            {"b", "strength-range=20,60\n"},
            {"fix", "spacing=30\n"},
            {"size", "brush-size=25\n"},
            {"hue", "jitter-userhue=1\njitter-hue=-40, 40\n"},
            {"abs", "jitter-colortype=absolute\njitter-hue=0, 360\n"},
            {"color", "mode=color\njitter-color=255, 0, 0, 0, 0, 255\n"},
        };
        // Every definition gets a tip picture of the same base name beside it, since the engine's
        // tip path is the definition's path with .ini turned into .png.
        for (const auto& f : files) {
            writeText(root + "/basic/" + f.first + ".ini", f.second);
            writeDisc(root + "/basic/" + f.first + ".png");
        }
        // Set last, when the files are all in place. A test has to create its Library before its
        // Tool, so that the tool's list is built from this folder.
        setExternalResourcePath(dir.path());
    }
    // The body runs before the members are destroyed, so the resource path is cleared while the
    // folder still exists. Clearing it also keeps one test's brushes out of the next.
    ~Library() { setExternalResourcePath(QString()); }
    // Builds the path without checking it, so it can also name a brush that does not exist, such
    // as "gone".
    QString path(const QString& name, const QString& tool = QStringLiteral("draw")) const
    {
        return dir.path() + "/res/brushes/" + tool + "/basic/" + name + ".ini";
    }
};

// A tool with its page, activated as the brush mode does on first use.
struct Tool {
    // The order of these two members matters: the page is built from the tool, and as the later
    // member it is destroyed first, while the tool it belongs to is still alive.
    EditorBrushDraw tool;
    std::unique_ptr<QWidget> page;
    // The page is created without a parent, which is why the unique_ptr may own it.
    explicit Tool(int kind = 0)
        : tool(kind)
        , page(tool.createOptionsWidget(nullptr))
    {
        // Activation comes after the page exists, since the brush list it works with is part of
        // that page.
        tool.activate();
    }
    // Stands in for a click on a brush: the list's current path is set, then its signal is emitted
    // by hand so that the tool's handler runs. With a direct connection the engine is up to date
    // on return.
    void choose(const QString& path)
    {
        tool.brushList()->setCurrentFilePath(path);
        emit tool.brushList()->fileSelected(path, false);
    }
};

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name. initTestCase runs once, init before every test and every row. Tests
// without a Library use the shipped brushes from the registered bundle; the others point the
// resource path at a temporary folder. Most drive the tool directly through sliders, signals and
// command(), and the last goes through the editor's own window.
class TestBrushDrawTool : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void kinds_data();
    void kinds();
    void pageStartsFromTheEngine();
    void definitionSpacingForcesSpacing();
    void rememberedBrushSize_data();
    void rememberedBrushSize();
    void switchingBackRestoresTheBrush();
    void definitionReachesTheEngine();
    void colourAndHueControls_data();
    void colourAndHueControls();
    void loadSettingsResetsBlendAndOpacity_data();
    void loadSettingsResetsBlendAndOpacity();
    void slidersAndBlendWriteSettings();
    void strokeCommands();
    void undoRedoAndRestore();
    void previewPaintsAStroke();
    void previewColour();
    void previewDecodesALargeTipOffTheWindowThread();
    void drawThroughTheEditor_data();
    void drawThroughTheEditor();
};

void TestBrushDrawTool::initTestCase()
{
    // The shipped brushes come from this bundle. A failure here makes QtTest skip the remaining
    // tests instead of letting each fail on an empty list.
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestBrushDrawTool::init()
{
    // Tools store their path and strength as soon as they change, so without this reset one row's
    // choice would be the starting state of the next.
    CoConfigStore::reset();
}

void TestBrushDrawTool::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("folder");
    QTest::newRow("draw") << 0 << "Draw" << "editor_draw" << ":/res/brushes/draw";
    QTest::newRow("scatter") << 1 << "Scatter" << "editor_scatter" << ":/res/brushes/scatter";
    // A kind that is neither 0 nor 1 behaves as Draw.
    QTest::newRow("other") << 7 << "Draw" << "editor_draw" << ":/res/brushes/draw";
}

void TestBrushDrawTool::kinds()
{
    QFETCH(int, kind);
    QFETCH(QString, type);
    QFETCH(QString, icon);
    QFETCH(QString, folder);
    // The names, icon and folder need no page, so a bare tool is enough here; the brush list
    // further down needs the full Tool.
    EditorBrushDraw tool(kind);
    QCOMPARE(tool.typeName(), type);
    QCOMPARE(tool.iconName(), icon);
    QCOMPARE(tool.brushFolder(), folder);
    QCOMPARE(tool.flags(), 0x18a);
    QVERIFY(tool.toolIconName().isEmpty());
    QCOMPARE(tool.title(), type == "Draw" ? tool.tr("brush/draw") : tool.tr("brush/scatter"));
    // The shipped library lists brushes for both tools.
    Tool t(kind);
    QVERIFY(t.tool.brushList()->indexOf(t.tool.brushList()->activeFilePath()) >= 0);
    // The slash after the folder makes sure the path lies inside it, not in a sibling whose name
    // merely starts the same way.
    QVERIFY(t.tool.currentPath().startsWith(folder + "/"));
}

void TestBrushDrawTool::pageStartsFromTheEngine()
{
    // Stored before any tool is made, because the constructor reads the settings: the amount is
    // already 20 before there is a page.
    CoConfigStore::setMapValue("Editor/Brush.Scatter", {{"amount", 20}});
    CoConfigStore::setMapValue("Editor/Brush.Draw", {{"amount", 20}});
    for (int kind : {0, 1}) {
        // Built by hand instead of through Tool, so that the engine can be looked at between
        // construction and the creation of the page.
        EditorBrushDraw tool(kind);
        QCOMPARE(tool.engine()->amount(), 20);
        std::unique_ptr<QWidget> page(tool.createOptionsWidget(nullptr));
        // Scatter's page always starts at full strength, in yellow.
        QCOMPARE(tool.engine()->amount(), kind == 1 ? 100 : 20);
        QCOMPARE(tool.strengthSlider()->intValue(), kind == 1 ? 100 : 20);
        QCOMPARE(tool.colorButton()->color(), kind == 1 ? QColor(Qt::yellow) : QColor(Qt::white));
        QCOMPARE(tool.engine()->color(), kind == 1 ? QColor(Qt::yellow) : QColor(Qt::white));
        // isHidden() is asked, not isVisible(): the page is never shown, so isVisible() would be
        // false for every control on it, whether the tool hid it or not.
        QCOMPARE(tool.angleSlider()->isHidden(), kind == 1);
        QCOMPARE(tool.hueRangeSlider()->isHidden(), kind != 1);
        QVERIFY(tool.morePanel()->isHidden());
        tool.moreOptionsToggled(0, true);
        QVERIFY(!tool.morePanel()->isHidden());
        QCOMPARE(tool.preview()->height(), 70);
        QCOMPARE(tool.spacingSlider()->isEnabled(), tool.engine()->useSpacing());
    }
}

void TestBrushDrawTool::definitionSpacingForcesSpacing()
{
    Library lib;
    Tool t;
    // This definition fixes spacing at 30, so the page withdraws both spacing controls and the
    // engine uses spacing whatever the user set before.
    t.choose(lib.path("fix"));
    QVERIFY(t.tool.spacingSlider()->isHidden());
    QVERIFY(t.tool.spacingCheck()->isHidden());
    QVERIFY(t.tool.engine()->useSpacing());
    QCOMPARE(t.tool.engine()->spacing(), 30);
    // The user turns spacing off on the brush... (the controls are hidden, but the memory keeps
    // what they show)
    t.tool.spacingCheck()->click();
    // click() and setValue() work on hidden widgets too. After these two lines the controls say
    // "off, 70", while the definition says "on, 30".
    t.tool.spacingSlider()->setValue(70);
    QVERIFY(!t.tool.engine()->useSpacing());
    t.choose(lib.path("a"));
    // The memory is keyed by the full path of the definition and is read after another brush was
    // chosen, when the settings of "fix" have been put away.
    QCOMPARE(t.tool.brushMemory().value(lib.path("fix")).toMap().value("spacing").toInt(), 70);
    QVERIFY(!t.tool.spacingSlider()->isHidden());
    QVERIFY(!t.tool.spacingCheck()->isHidden());
    // ... and the file still wins when the brush comes back.
    t.choose(lib.path("fix"));
    // Coming back, the definition is applied over the memory: the remembered 70 and the unchecked
    // box give way to 30 and checked.
    QVERIFY(t.tool.engine()->useSpacing());
    QVERIFY(t.tool.spacingCheck()->isChecked());
    QCOMPARE(t.tool.engine()->spacing(), 30);
}

void TestBrushDrawTool::rememberedBrushSize_data()
{
    QTest::addColumn<QString>("brush");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("expected"); // -1: no size proposed
    QTest::newRow("remembered") << "size" << 45 << 45;
    QTest::newRow("above 60") << "size" << 80 << 60;
    // A negative radius counts as remembered and is then raised to 0, while a plain 0 counts as
    // nothing remembered and lets the file's 25 through. The upper limit works the same way: 80
    // becomes 60.
    QTest::newRow("negative") << "size" << -4 << 0;
    QTest::newRow("zero is not remembered") << "size" << 0 << 25;
    QTest::newRow("no brush-size") << "b" << 45 << -1;
}

void TestBrushDrawTool::rememberedBrushSize()
{
    QFETCH(QString, brush);
    QFETCH(int, radius);
    QFETCH(int, expected);
    Library lib;
    Tool t;
    // Attached before the first choice, since the size is proposed during the choice itself.
    QSignalSpy sizes(&t.tool, &EditorBrush::brushSizeChanged);
    t.choose(lib.path(brush));
    QCOMPARE(sizes.size(), brush == "size" ? 1 : 0);
    // takeFirst() also empties the spy. With nothing remembered yet, the proposal is the file's
    // brush-size of 25.
    if (brush == "size")
        QCOMPARE(sizes.takeFirst().first().toInt(), 25);
    // The radius is remembered for the brush in use, so it is sent while that brush is still
    // chosen. Going over to "fix" and back then makes the tool look it up.
    t.tool.command(EditorBrush::RadiusCommand, radius);
    t.choose(lib.path("fix"));
    // Drops whatever the detour produced, so that the count below belongs to the return alone.
    sizes.clear();
    t.choose(lib.path(brush));
    QCOMPARE(sizes.size(), expected < 0 ? 0 : 1);
    if (expected >= 0)
        QCOMPARE(sizes.first().first().toInt(), expected);
}

void TestBrushDrawTool::switchingBackRestoresTheBrush()
{
    Library lib;
    Tool t;
    t.choose(lib.path("a"));
    // Four edits made while "a" is chosen: angle 30, aspect -40, spacing 70 and spacing off. The
    // click unchecks a box that starts checked.
    t.tool.angleSlider()->setValue(30);
    t.tool.aspectSlider()->setValue(-40);
    t.tool.spacingSlider()->setValue(70);
    t.tool.spacingCheck()->click();
    QCOMPARE(t.tool.engine()->angle(), 30);
    QVERIFY(!t.tool.engine()->useSpacing());

    t.choose(lib.path("b"));
    // "b" has no memory yet, so each control must fall back to its default; a value left over from
    // "a" would show here as 30, -40 or unchecked.
    QCOMPARE(t.tool.angleSlider()->intValue(), 0);
    QCOMPARE(t.tool.aspectSlider()->intValue(), 0);
    QVERIFY(t.tool.spacingCheck()->isChecked());
    QCOMPARE(t.tool.engine()->spacing(), 1);
    QCOMPARE(t.tool.engine()->angle(), 0);
    // A different edit on "b" shows that the two memories stay apart: "a" must return with 30 and
    // "b" with -10.
    t.tool.angleSlider()->setValue(-10);

    t.choose(lib.path("a"));
    QCOMPARE(t.tool.angleSlider()->intValue(), 30);
    QCOMPARE(t.tool.aspectSlider()->intValue(), -40);
    QCOMPARE(t.tool.spacingSlider()->intValue(), 70);
    QVERIFY(!t.tool.spacingCheck()->isChecked());
    // With spacing off the slider is disabled but keeps its 70, and that value still reaches the
    // engine for when spacing is switched on again.
    QVERIFY(!t.tool.spacingSlider()->isEnabled());
    QCOMPARE(t.tool.engine()->angle(), 30);
    QCOMPARE(t.tool.engine()->aspect(), -40);
    QCOMPARE(t.tool.engine()->spacing(), 70);
    QVERIFY(!t.tool.engine()->useSpacing());
    t.choose(lib.path("b"));
    QCOMPARE(t.tool.engine()->angle(), -10);
}

void TestBrushDrawTool::definitionReachesTheEngine()
{
    Library lib;
    Tool t;
    // Set before the brush is chosen, so that the choice has to map it again. At 100 it lands on
    // the upper end of the range 20 to 60, which is a strength of 0.6.
    t.tool.strengthSlider()->setValue(100);
    t.choose(lib.path("b"));
    const QVariantMap p = t.tool.engine()->parameters();
    QCOMPARE(p.value("amountMin").toInt(), 20);
    QCOMPARE(p.value("amountMax").toInt(), 60);
    // The strength is taken again, so the new range applies at once.
    QCOMPARE(p.value("strength").toDouble(), 0.6);
    QCOMPARE(p.value("path").toString(), lib.path("b").replace(".ini", ".png"));
    // Mode 1 is a tip image painted in the chosen colour; the "color" definition gives mode 2.
    QCOMPARE(p.value("mode").toInt(), 1);
    QCOMPARE(p.value("maskType").toInt(), 0);
    QCOMPARE(p.value("spaceMin").toDouble(), 0.01);
    QCOMPARE(p.value("spaceMax").toDouble(), 2.0);
    QCOMPARE(t.tool.currentPath(), lib.path("b"));
    // The choice is stored with the strength.
    const QVariantMap stored = CoConfigStore::mapValue("Editor/Brush.Draw", QVariantMap());
    QCOMPARE(stored.value("path").toString(), lib.path("b"));
    QCOMPARE(stored.value("amount").toInt(), 100);

    // A file that cannot be read: the defaults of an image brush.
    const QString missing = lib.path("gone");
    // Written and then removed before it is selected, so the choice meets a path that has no file
    // behind it.
    QVERIFY(writeText(missing, ""));
    EditorBrushDraw other(0);
    std::unique_ptr<QWidget> page(other.createOptionsWidget(nullptr));
    other.activate();
    QFile::remove(missing);
    // The list is replaced by a single entry for the lost file, so the selection refers to an item
    // the list knows.
    other.brushList()->setItems({CoImageListCategory{QString(), {CoImageListItem{"gone", "Gone", missing, {}, {}}}}});
    emit other.brushList()->fileSelected(missing, false);
    QCOMPARE(other.engine()->mode(), 1);
    // The tip path comes from the definition's name alone, so it is set even when the definition
    // could not be read.
    QCOMPARE(other.engine()->path(), lib.path("gone").replace(".ini", ".png"));
    QVERIFY(!other.spacingCheck()->isHidden());
    QVERIFY(!other.colorButton()->isHidden());
}

void TestBrushDrawTool::colourAndHueControls_data()
{
    QTest::addColumn<QString>("brush");
    QTest::addColumn<bool>("colourShown");
    QTest::addColumn<int>("hueRange"); // -1: hidden
    QTest::newRow("plain") << "a" << true << -1;
    // jitter-userhue=1 hands the range to the user, and "-40, 40" becomes a slider value of 40.
    // Without that key the hue slider stays away.
    QTest::newRow("user hue") << "hue" << true << 40;
    QTest::newRow("absolute") << "abs" << false << -1;
    QTest::newRow("brush colours") << "color" << false << -1;
}

void TestBrushDrawTool::colourAndHueControls()
{
    QFETCH(QString, brush);
    QFETCH(bool, colourShown);
    QFETCH(int, hueRange);
    // Both tools follow the same rules once a brush is chosen. Scatter's fresh page shows the hue
    // slider, so for it the "plain" row also proves that choosing a brush hides the slider.
    for (int kind : {0, 1}) {
        // Made anew in each pass, since the folder is named after the tool and only one external
        // resource folder is set at a time.
        Library lib(kind == 1 ? "scatter" : "draw");
        Tool t(kind);
        t.choose(lib.path(brush, kind == 1 ? "scatter" : "draw"));
        QCOMPARE(!t.tool.colorButton()->isHidden(), colourShown);
        QCOMPARE(!t.tool.hueRangeSlider()->isHidden(), hueRange >= 0);
        if (hueRange >= 0) {
            QCOMPARE(t.tool.hueRangeSlider()->intValue(), hueRange);
            QCOMPARE(t.tool.engine()->hueRange(), hueRange);
        }
        QCOMPARE(t.tool.engine()->mode(), brush == "color" ? 2 : 1);
    }
}

void TestBrushDrawTool::loadSettingsResetsBlendAndOpacity_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("amount");
    QTest::newRow("empty") << QVariantMap() << 50;
    QTest::newRow("amount") << QVariantMap{{"amount", 70}, {"path", "x.ini"}} << 70;
    // Amounts are held to at most 100, and text that is no number falls back to 50 as if nothing
    // were stored.
    QTest::newRow("too much") << QVariantMap{{"amount", 500}} << 100;
    QTest::newRow("text") << QVariantMap{{"amount", "lots"}} << 50;
}

void TestBrushDrawTool::loadSettingsResetsBlendAndOpacity()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, amount);
    EditorBrushDraw tool(0);
    // Values other than the defaults, so that the reset by loadSettings() can be seen.
    tool.engine()->setBlendMode(3);
    tool.engine()->setOpacity(40);
    tool.loadSettings(stored);
    QCOMPARE(tool.engine()->blendMode(), 0);
    QCOMPARE(tool.engine()->opacity(), 100);
    QCOMPARE(tool.engine()->amount(), amount);
    // The path is taken as stored, without a check that the file exists: "x.ini" names no real
    // brush.
    QCOMPARE(tool.currentPath(), stored.value("path").toString());
    QVariantMap saved;
    tool.saveSettings(saved);
    // The whole map is compared, so an additional key would fail as well: blend mode and opacity
    // are not saved, and a path that was not stored is written as an empty string.
    QCOMPARE(saved, (QVariantMap{{"amount", amount}, {"path", stored.value("path").toString()}}));
}

void TestBrushDrawTool::slidersAndBlendWriteSettings()
{
    Library lib;
    Tool t;
    t.tool.opacitySlider()->setValue(35);
    QCOMPARE(t.tool.engine()->opacity(), 35);
    t.tool.strengthSlider()->setValue(64);
    // The slider writes to the store at once, with no call to saveSettings() from here.
    QCOMPARE(CoConfigStore::mapValue("Editor/Brush.Draw", QVariantMap()).value("amount").toInt(), 64);
    // "screen" through the composition mode row: the engine gets the blend mode id.
    const int row = t.tool.blendCombo()->findText(t.tool.blendCombo()->itemText(1));
    t.tool.blendCombo()->setCurrentIndex(row);
    // The expected id is worked out from the row through the mode's name, because a row number in
    // the list is not itself a blend mode id.
    QCOMPARE(t.tool.engine()->blendMode(),
             ColorUtil::blendModeFromName(ColorUtil::compositionModeName(ColorUtil::compositionModeAt(row))));
    // The list opens with all its rows, without scrolling.
    QCOMPARE(t.tool.blendCombo()->maxVisibleItems(), t.tool.blendCombo()->count());
}

void TestBrushDrawTool::strokeCommands()
{
    Library lib;
    Tool t;
    t.choose(lib.path("a"));
    const QImage source = grey(200, 120);
    // Shares its pixels with the source until it is written to; the tool draws through the pointer
    // given to init(), so the source stays as the reference and the result must outlive the
    // drawing.
    QImage result = source;
    t.tool.init(source, &result);
    t.tool.setBrushSize(8);
    QCOMPARE(t.tool.engine()->parameters().value("radius").toInt(), 16);
    QCOMPARE(t.tool.engine()->parameters().value("orgRadius").toInt(), 30);
    // A press alone has nothing to repaint yet. The move returns the area of the segment, from the
    // pressed point to the new one.
    QCOMPARE(t.tool.command(EditorBrush::PressCommand, QPoint(40, 60)).toRect(), QRect());
    const QRect area = t.tool.command(EditorBrush::MoveCommand, QPoint(120, 70)).toRect();
    // For size 8 the dab at the start covers x 32 to 47 and y 52 to 67. A smaller area would leave
    // parts of the stroke unpainted on screen.
    QVERIFY(area.contains(QPoint(40, 60)) && area.contains(QPoint(120, 70)));
    // Wide enough for a dab centred on either end.
    QVERIFY(area.contains(QRect(40 - 8, 60 - 8, 16, 16)));
    QCOMPARE(t.tool.command(EditorBrush::ReleaseCommand, QPoint(120, 70)).toRect(), QRect());
    // The stroke may still be in the making after the release, so the result is read only once the
    // engine is idle.
    QTRY_VERIFY(t.tool.engine()->isIdle());
    // The strip along the path holds 80 x 15 = 1200 pixels; more than 100 have to change, while
    // the corner far from the stroke must not.
    QVERIFY(changedPixels(result, source, QRect(40, 55, 80, 15)) > 100);
    QCOMPARE(changedPixels(result, source, QRect(0, 0, 20, 20)), 0);
    QCOMPARE(t.tool.command(EditorBrush::ModifiedCommand, {}).toBool(), true);
    QCOMPARE(t.tool.command(EditorBrush::UndoCountCommand, {}).toInt(), 1);
    QCOMPARE(t.tool.command(EditorBrush::RedoCountCommand, {}).toInt(), 0);
    // One entry per stroke: these parameters are what RestoreCommand later draws from.
    QCOMPARE(t.tool.parameters().value("data").toList().size(), 1);
    QCOMPARE(t.tool.parameters().value("opacity").toInt(), 100);
    // Codes the tool does not answer give an invalid QVariant, not false, so a caller can tell
    // "not handled" from "no".
    QVERIFY(!t.tool.command(EditorBrush::WorkerProcessCommand, {}).isValid());
    QVERIFY(!t.tool.command(99, {}).isValid());
    t.tool.command(EditorBrush::ModeCommand, 2);
    QCOMPARE(t.tool.engine()->drawMode(), 1);
    t.tool.command(EditorBrush::ModeCommand, 0);
    QCOMPARE(t.tool.engine()->drawMode(), 0);

    // Undoing everything moves the stroke to the redo side, which is why one redo is counted next.
    // A second call finds nothing and returns false.
    QVERIFY(t.tool.command(EditorBrush::UndoAllCommand, {}).toBool());
    QCOMPARE(t.tool.command(EditorBrush::ModifiedCommand, {}).toBool(), false);
    QCOMPARE(t.tool.command(EditorBrush::RedoCountCommand, {}).toInt(), 1);
    QVERIFY(!t.tool.command(EditorBrush::UndoAllCommand, {}).toBool());
}

void TestBrushDrawTool::undoRedoAndRestore()
{
    Library lib;
    Tool t;
    t.choose(lib.path("a"));
    const QImage source = grey(160, 100);
    QImage result = source;
    t.tool.init(source, &result);
    t.tool.setBrushSize(6);
    t.tool.command(EditorBrush::PressCommand, QPoint(20, 50));
    t.tool.command(EditorBrush::MoveCommand, QPoint(140, 50));
    t.tool.command(EditorBrush::ReleaseCommand, QPoint(140, 50));
    QTRY_VERIFY(t.tool.engine()->isIdle());
    const QImage drawn = result;
    QVERIFY(drawn != source);

    // Undo and redo arrive on the filter controller's thread and wait for the engine there.
    auto onWorker = [&](int code) {
        std::atomic<bool> done{false};
        QVariant answer;
        std::thread worker([&] {
            answer = t.tool.command(code, QVariantMap{{"resultImage", pointer(&result)}});
            done = true;
        });
        const bool finished = QTest::qWaitFor([&] { return done.load(); }, 10000);
        // Joined before any return, because destroying a std::thread that is still joinable ends
        // the program.
        worker.join();
        if (!finished)
            return false;
        return answer.toBool();
    };
    QVERIFY(onWorker(EditorBrush::UndoCommand));
    QCOMPARE(result, source);
    QVERIFY(onWorker(EditorBrush::RedoCommand));
    // Drawn in other batches than live, the rims may round apart by one.
    QVERIFY(maxDifference(result, drawn) <= 1);
    // The single stroke is already back, so there is nothing more to redo.
    QVERIFY(!onWorker(EditorBrush::RedoCommand));
    // There is a stroke to undo at this point; the command is refused because the map carries no
    // result image.
    QVERIFY(!t.tool.command(EditorBrush::UndoCommand, QVariantMap()).toBool());

    // An applied result restored from history: the recorded strokes are drawn again.
    const QVariantMap parameters = t.tool.parameters();
    // This tool has no page, no brush chosen and no init(): the brush and the strokes have to come
    // from the recorded parameters alone.
    EditorBrushDraw other(0);
    QImage fresh = source;
    // Restoring finishes before it returns, so the image is compared without a wait.
    other.command(EditorBrush::RestoreCommand,
                  QVariantMap{{"sourceImage", pointer(&source)}, {"resultImage", pointer(&fresh)},
                              {"brushParameters", parameters}});
    QVERIFY(maxDifference(fresh, drawn) <= 1);
    // Without images nothing is drawn and nothing breaks.
    QVERIFY(!other.command(EditorBrush::RestoreCommand, QVariantMap{{"brushParameters", parameters}}).isValid());
}

void TestBrushDrawTool::previewPaintsAStroke()
{
    Library lib;
    Tool t;
    t.choose(lib.path("a"));
    // The sample has a radius of its own: it is 20 below although the tool's size is 50.
    t.tool.setBrushSize(50);
    BrushPreviewWidget preview;
    preview.resize(300, 70);
    // Called before the widget is shown. The parameters can be read at once, but there is no
    // picture until the widget appears.
    preview.updateFromEngine(t.tool.engine());
    // Not shown yet: the parameters wait.
    QVERIFY(preview.display().isNull());
    QCOMPARE(preview.previewParameters().value("radius").toInt(), 20);
    QCOMPARE(preview.previewParameters().value("orgRadius").toInt(), 40);
    QCOMPARE(preview.previewParameters().value("drawmode").toInt(), 0);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // The tip file is decoded on a pool thread first.
    QTRY_VERIFY_WITH_TIMEOUT(!preview.isLoading(), 20000);
    const QImage first = preview.display();
    QCOMPARE(first.size(), QSize(300, 70));
    int painted = 0;
    // Counts columns with any paint, wherever the stroke runs in height. Of the 260 columns looked
    // at, at most 9 may be clear.
    for (int x = 20; x < 280; ++x) {
        bool any = false;
        for (int y = 0; y < 70; ++y)
            any = any || qAlpha(first.pixel(x, y)) > 0;
        painted += any;
    }
    // A stroke across the whole width.
    QVERIFY2(painted > 250, qPrintable(QString::number(painted)));
    // The stroke starts 11.5 pixels in: the first column is clear.
    for (int y = 0; y < 70; ++y)
        QCOMPARE(qAlpha(first.pixel(0, y)), 0);
    // What the widget shows is the sample.
    const QImage shown = preview.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QVERIFY(shown.pixel(150, 35) != shown.pixel(1, 1));
    // Each render starts the random sequence again.
    preview.updateFromEngine(t.tool.engine());
    // An exact comparison works because the jitter is repeated from the same start; a sequence
    // that ran on would give another picture.
    QCOMPARE(preview.display(), first);

    // A smaller sample scale draws a thinner stroke.
    preview.setPreviewScale(0.5);
    // The new scale is followed by an update, which yields the radius 20 x 0.5 = 10.
    preview.updateFromEngine(t.tool.engine());
    QCOMPARE(preview.previewParameters().value("radius").toInt(), 10);
    int thin = 0;
    // Row 5 lies near the upper edge of the sample, where a thicker stroke reaches in at least as
    // many columns as a thin one.
    for (int x = 20; x < 280; ++x)
        thin += qAlpha(preview.display().pixel(x, 5)) > 0;
    int wide = 0;
    for (int x = 20; x < 280; ++x)
        wide += qAlpha(first.pixel(x, 5)) > 0;
    QVERIFY(thin <= wide);
}

void TestBrushDrawTool::previewColour()
{
    Library lib;
    Tool t;
    BrushPreviewWidget preview;
    preview.resize(200, 70);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    t.choose(lib.path("a"));
    preview.updateFromEngine(t.tool.engine());
    // The colour goes into the parameters at once, without another update from the engine.
    preview.setBrushColor(QColor(255, 0, 0));
    QCOMPARE(preview.previewParameters().value("color").value<QColor>(), QColor(255, 0, 0));
    // A brush that brings its own colours keeps them.
    t.choose(lib.path("color"));
    preview.updateFromEngine(t.tool.engine());
    const QColor before = preview.previewParameters().value("color").value<QColor>();
    preview.setBrushColor(QColor(0, 255, 0));
    QCOMPARE(preview.previewParameters().value("color").value<QColor>(), before);
    // The widget still remembers the colour it was given, although the parameters for this brush
    // keep the old one.
    QCOMPARE(preview.brushColor(), QColor(0, 255, 0));
}

// A tip picture of the user's that takes long to decode is decoded on a pool thread behind the
// page's busy ring: the window's thread keeps serving, and the sample follows with that tip.
void TestBrushDrawTool::previewDecodesALargeTipOffTheWindowThread()
{
    Library lib;
    // Replaces the small tip the Library wrote, so brush "a" uses the large picture under its
    // usual name.
    const QString tip = QFileInfo(lib.path("a")).absolutePath() + "/a.png";
    {
        // A white disc on black, grained so that it packs poorly, in a file named as tips are.
        QImage large(8000, 8000, QImage::Format_Grayscale8);
        // A fixed seed gives the same picture on every run. The unsigned 32-bit arithmetic below
        // is meant to wrap around, which is well defined.
        quint32 seed = 1;
        for (int y = 0; y < large.height(); ++y) {
            uchar* line = large.scanLine(y);
            // Scaled so that the disc's edge lies at distance 1: the centre is 4000 and the radius
            // 3800, leaving 200 dark pixels on each side.
            const double dy = (y - 4000) / 3800.0;
            for (int x = 0; x < large.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const double dx = (x - 4000) / 3800.0;
                // Shifting by 25 leaves 0 to 127, so the disc has greys from 128 to 255. Shifting
                // by 29 leaves 0 to 7, a nearly black ground. At x = 100 in the middle row dx is
                // about -1.03, which is outside.
                line[x] = dx * dx + dy * dy < 1.0 ? uchar(128 + (seed >> 25)) : uchar(seed >> 29);
            }
        }
        // Progressive, so that decoding it costs more than showing it.
        QVERIFY(TestSupport::writeSlowJpeg(tip, large));
    }
    // Decodes once on this thread to make sure the file can be read, and to have a time for the
    // message below; no check depends on that time.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(IMG::loadImage(tip).size(), QSize(8000, 8000));
    const qint64 decodeMs = clock.elapsed();

    Tool t;
    BrushPreviewWidget* preview = t.tool.preview();
    // Attached before the brush is chosen, so it sees the whole busy period from start to end.
    QSignalSpy waiting(&t.tool, &EditorBrush::waitingChanged);
    // The turns the window serves while the tip decodes: none if its thread waits for it.
    TestSupport::TickGaps gaps;
    // Turns are counted only while the preview is loading, so time spent before and after cannot
    // hide a blocked thread.
    gaps.countWhile([preview] { return preview->isLoading(); });
    gaps.start();
    t.choose(lib.path("a"));
    t.page->resize(300, 400);
    t.page->show();
    QVERIFY(QTest::qWaitForWindowExposed(t.page.get()));
    // Relies on the decoding taking longer than the window needs to appear, which is what the
    // large picture is for.
    QVERIFY(preview->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!preview->isLoading(), 30000);
    gaps.stop();
    qDebug() << "the tip takes" << decodeMs << "ms;" << gaps.servedWhileBusy << "turns served meanwhile";
    QVERIFY2(gaps.servedWhileBusy >= 2,
             qPrintable(QStringLiteral("the window served %1 turns while the tip decoded").arg(gaps.servedWhileBusy)));
    // Exactly one pair, on and then off. A stray "on" would leave the busy ring turning.
    QCOMPARE(waiting.count(), 2);
    QCOMPARE(waiting.at(0).at(0).toBool(), true);
    QCOMPARE(waiting.at(1).at(0).toBool(), false);
    // The sample is drawn with the large tip: a stroke across the width.
    const QImage shown = preview->display();
    QVERIFY(!shown.isNull());
    int painted = 0;
    // The preview's width comes from the page's layout, so the limits are relative: 20 columns are
    // skipped at either end, and of the rest at most 19 may be clear.
    for (int x = 20; x < shown.width() - 20; ++x) {
        bool any = false;
        for (int y = 0; y < shown.height(); ++y)
            any = any || qAlpha(shown.pixel(x, y)) > 0;
        painted += any;
    }
    QVERIFY2(painted > shown.width() - 60, qPrintable(QString::number(painted)));
    // Drawn again, the kept tip gives the same sample at once.
    preview->updateFromEngine(t.tool.engine());
    QVERIFY(!preview->isLoading());
    QCOMPARE(preview->display(), shown);

    // A page closed while a tip decodes takes nothing.
    {
        // A second folder gives the picture a new path, so it has to be decoded again. Creating it
        // also moves the external resource path away from the first Library.
        Library other;
        // QFile::copy() does not overwrite, so the small tip has to go first.
        QVERIFY(QFile::remove(QFileInfo(other.path("a")).absolutePath() + "/a.png"));
        QVERIFY(QFile::copy(tip, QFileInfo(other.path("a")).absolutePath() + "/a.png"));
        // Declared after the Library, so at the end of the block the tool and its page are
        // destroyed first, with the decoding still under way.
        auto closing = std::make_unique<Tool>();
        closing->choose(other.path("a"));
        closing->page->show();
        QVERIFY(closing->tool.preview()->isLoading());
    }
    // The pool thread outlives the page, so its end is awaited here. The short wait after it lets
    // queued results be delivered, which is when a use of the destroyed page would show.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QTest::qWait(20);
}

void TestBrushDrawTool::drawThroughTheEditor_data()
{
    QTest::addColumn<int>("type");
    // These are the page numbers in the brush window, 1 for Draw and 2 for Scatter, not the kinds
    // 0 and 1 of the constructor.
    QTest::newRow("draw") << 1;
    QTest::newRow("scatter") << 2;
}

// The road a user takes: the tool's button in the brush window, its page with the shipped brush
// list, a drag over the photo in the view, Apply; then undo and redo of the applied step.
void TestBrushDrawTool::drawThroughTheEditor()
{
    QFETCH(int, type);
    QImage photo(300, 200, QImage::Format_ARGB32);
    photo.fill(qRgb(30, 40, 50));
    BrushPageFixture brushes(photo);
    EditorArea* area = brushes.area;
    EditorBrushControlItem* item = brushes.item;
    EditorBrushPropertyDialog* dialog = brushes.dialog;
    auto* tool = brushes.choose<EditorBrushDraw>(type);
    QVERIFY(tool);
    QCOMPARE(tool->title(), type == 1 ? tool->tr("brush/draw") : tool->tr("brush/scatter"));
    QWidget* options = dialog->controlFrame()->page(type);
    QVERIFY(options && options->isVisible());
    QVERIFY(tool->brushList()->isVisible());
    QVERIFY(tool->preview()->isVisible());
    QVERIFY(!tool->brushList()->activeFilePath().isEmpty());

    // Converted here and at each later comparison, because QImage treats pictures of different
    // formats as unequal even when they look the same.
    const QImage before = area->currentImage().convertToFormat(QImage::Format_ARGB32);
    dialog->sizeSlider()->setValue(20);
    // The middle of the photo, taken from item to scene to view coordinates, since the drag works
    // with positions in the view.
    const QPoint start = area->view()->mapFromScene(item->mapToScene(item->itemRect().center()));
    QVector<QPoint> stroke{start};
    // Twelve steps of (4, 2), so the stroke ends 48 to the right of and 24 below the start.
    for (int i = 1; i <= 12; ++i)
        stroke.append(start + QPoint(i * 4, i * 2));
    brushes.drag(stroke);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->applyButton()->isEnabled(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(tool->engine()->isIdle(), 10000);

    // Undo and redo of the stroke before it is applied; each waits for the one before.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->undoButton()->isEnabled(), 10000);
    dialog->undoButton()->click();
    // With its only stroke undone there is nothing to apply, so Apply must go off as Redo comes
    // on.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->redoButton()->isEnabled() && !dialog->applyButton()->isEnabled(), 10000);
    dialog->redoButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->undoButton()->isEnabled() && dialog->applyButton()->isEnabled(), 10000);

    dialog->applyButton()->click();
    // Applying finishes later, so the page's image is watched until it differs from the one
    // before.
    QTRY_VERIFY_WITH_TIMEOUT(area->currentImage().convertToFormat(QImage::Format_ARGB32) != before, 10000);
    const QImage after = area->currentImage().convertToFormat(QImage::Format_ARGB32);
    // The change lies under the stroke, the far corner is as it was.
    const QRect strokeArea = QRect(150 - 70, 100 - 70, 48 + 140, 24 + 140).intersected(after.rect());
    QVERIFY(changedPixels(after, before, strokeArea) > 0);
    QCOMPARE(changedPixels(after, before, QRect(0, 0, 30, 30)), 0);
    // The count over the whole image equals the count in the stroke's area, so nothing changed
    // outside it.
    QCOMPARE(changedPixels(after, before, after.rect()), changedPixels(after, before, strokeArea));

    // The applied step undone and redone from history renders the strokes again.
    area->undo();
    // Undo has to bring back the exact picture, with no tolerance for rounding.
    QTRY_COMPARE_WITH_TIMEOUT(area->currentImage().convertToFormat(QImage::Format_ARGB32), before, 10000);
    area->redo();
    // The same pixels change; live segments and the replay's batches may round a rim apart.
    QTRY_COMPARE_WITH_TIMEOUT(changedPixels(area->currentImage().convertToFormat(QImage::Format_ARGB32), before,
                                            after.rect()),
                              changedPixels(after, before, after.rect()), 10000);
    QVERIFY(maxDifference(area->currentImage().convertToFormat(QImage::Format_ARGB32), after) <= 2);
}

// Supplies main() with an application object for the widgets. The .moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestBrushDrawTool)
#include "tst_brushdrawtool.moc"
