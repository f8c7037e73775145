/*
 * Checks the three light pages of the film panel (light leaks, bokeh, further lights) from their
 * preset lists to the pixels they render. Helpers write a small resource tree into a temporary
 * folder, and initTestCase() points the external resource path at it; tests of the bundled presets
 * drop that path for a while and put it back. A page test opens the panel through Page, picks a
 * preset with choose(), waits with idle() until no render is left, then reads the composed action
 * or the photo. Layers are also run through runFilm() directly, so a page's request or a history
 * entry can be replayed and compared pixel by pixel. The screenshot test starts this program again
 * with a switch that leads main() to runChild().
 */
#include "EditorPageFixture.h"
#include "FilmTestSupport.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorButton.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/film/EditorFilmBokehShapeButton.h"
#include "editor/film/EditorFilmBokehShapeListPopup.h"
#include "editor/film/EditorFilmBokehWidget.h"
#include "editor/film/EditorFilmControls.h"
#include "editor/pageparts/EditorFilmLightShapeButton.h"
#include "editor/film/EditorFilmLightsEtcWidget.h"
#include "editor/film/EditorFilmLightsWidget.h"
#include "editor/film/EditorFilmPanel.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/render/IesPhotometricData.h"
#include "editor/pageparts/LightControlBuilder.h"
#include "editor/pageparts/LightControlValues.h"
#include "editor/render/LightControls.h"
#include "editor/render/LightPreset.h"
#include "editor/render/LightPresetList.h"
#include "common/shell/AppLog.h"
#include "editor/shell/modes/EditorBasicMode.h"
#include "editor/pagebase/EditorPointSelectItem.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One flat colour for most page tests, so a difference in the photo can only come from the layer
// drawn on it.
const QColor Fill(30, 60, 150);

QImage solid(int w, int h, const QColor& colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size holds uninitialised pixels, so the fill is what makes the picture,
    // and every comparison with it, repeatable.
    image.fill(colour);
    return image;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    // The result of mkpath() needs no check here, because a folder that could not be made shows up
    // as a failed open() on the next line.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as a failure as well, since the byte count must equal the size of the
    // data.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

bool savePicture(const QImage& image, const QString& path)
{
    // With no format given, QImage::save() picks one from the suffix, so the same helper writes
    // the ".png" shapes and the ".jpg" star.
    return QDir().mkpath(QFileInfo(path).path()) && image.save(path);
}

// One preset folder of the resource tree: "category.ini" naming the prefix, and per preset its
// ".len" text and a thumbnail.
bool writePresetFolder(const QString& root, const QString& folder, const QString& prefix,
                       const QList<QPair<QString, QByteArray>>& presets)
{
    // Gives the external tree the same "/res/filter/<folder>" layout that the ":/res/filter/..."
    // paths in the tests use.
    const QString dir = root + QStringLiteral("/res/filter/") + folder;
    if (!writeFile(dir + QStringLiteral("/category.ini"), "[a]\ntitle = A\nprefix = " + prefix.toUtf8() + "\n"))
        return false;
    for (const auto& preset : presets) {
        // Preset and thumbnail share this stem: "leak-a" becomes "free/leak-a.len" and
        // "free/leak-a-t.png". thumb() builds its paths by the same rule, so the two have to
        // change together.
        const QString stem = dir + QStringLiteral("/free/") + preset.first;
        if (!writeFile(stem + QStringLiteral(".len"), preset.second)
            || !savePicture(solid(30, 20, Qt::gray), stem + QStringLiteral("-t.png")))
            return false;
    }
    // DotObjects names "dot.png" without a folder, so each preset folder gets its own copy next to
    // the ".len" files. Its warm, near-white colour shows on the dark blue photo.
    return solid(40, 40, QColor(250, 240, 200)).save(dir + QStringLiteral("/free/dot.png"));
}

// A piece of JSON without its outer braces. The callers wrap it, alone as "{" + DotObjects + "}"
// or after other keys and a comma, which keeps the objects the same in all the written presets.
const QByteArray DotObjects = "\"objects\": [{\"file\": \"dot.png\"}, {\"file\": \"dot.png\", \"pos\": \"-1\"}]";

// The resource tree of the three pages: light leaks, bokeh and further lights, with the
// bokeh shapes and one light shape with its IES and ".ini" files.
bool writeResources(const QString& root)
{
    // One leak has an anchor and the other has none, so the page tests can tell a point set by the
    // preset from the point item's own default.
    if (!writePresetFolder(root, "lightleak", "leak",
                           {{"leak-a", "{\"anchor-pos\": \"2,1\", " + DotObjects + "}"},
                            {"leak-b", "{" + DotObjects + "}"}}))
        return false;
    if (!writePresetFolder(root, "bokeh", "bokeh",
                           {{"bokeh-a", "{" + DotObjects + "}"}, {"bokeh-b", "{" + DotObjects + "}"}}))
        return false;
    // Mixes controls that build widgets (the slider and the light shape) with constants that build
    // none. The values are picked to be told apart later: "ies_number" starts at 3 and "size" at
    // 40, while the lamp's ".ini" below says 2 and 99.
    const QByteArray controls =
        "\"controls\": ["
        "{\"name\": \"size\", \"control\": \"sliderbox\", \"title\": \"scale\", \"range\": \"0,100\", \"default\": 40},"
        "{\"name\": \"ies_shape\", \"control\": \"lightshape\", \"title\": \"decoration/shapes\"},"
        "{\"name\": \"ies_offset\", \"control\": \"constant\", \"default\": 0.7},"
        "{\"name\": \"ies_number\", \"control\": \"constant\", \"default\": 3},"
        "{\"name\": \"$tint\", \"control\": \"constant\", \"default\": \"255,200,0\"}]";
    // "etc-a" has the full set of controls, "etc-b" has none but an anchor, and "etc-c" has a
    // "$tint" of two parts where a colour takes three.
    if (!writePresetFolder(root, "lightetc", "etc",
                           {{"etc-a", "{" + controls + ", " + DotObjects + "}"},
                            {"etc-b", "{\"anchor-pos\": \"1,1\", " + DotObjects + "}"},
                            {"etc-c", "{\"controls\": [{\"name\": \"$tint\", \"control\": \"constant\", "
                                      "\"default\": \"255,200\"}], " + DotObjects + "}"}}))
        return false;
    const QString bshape = root + QStringLiteral("/res/filter/bshape");
    // Two prefixes in one category: shapes that start with "bshape_t", and the single name "solo".
    if (!writeFile(bshape + "/category.ini", "[shapes]\ntitle = Shapes\nprefix = bshape_t, solo\n"))
        return false;
    // Of these five files three should be listed. The companion "bshape-001-circle-001" and
    // "other-1" match neither prefix, and the heart lies in "zud" to show that both folders are
    // read.
    for (const char* name : {"free/bshape_t-001-circle.png", "free/bshape-001-circle-001.png", "zud/bshape_t-003-heart.png",
                             "free/solo.png", "free/other-1.png"})
        if (!savePicture(solid(100, 60, Qt::white), bshape + "/" + QLatin1String(name)))
            return false;
    // A JPEG among PNG files, so the tests can check that the names derived from a shape keep its
    // own suffix and folder.
    if (!savePicture(solid(40, 40, Qt::white), bshape + "/zud/bshape_t-002-star.jpg"))
        return false;
    const QString shapes = root + QStringLiteral("/res/filter/lightshape");
    // The chain stops at the first write that fails. The IES text is close to the smallest
    // possible: two vertical angles (0 and 90) and one horizontal angle (0), hence two candela
    // values (5 5).
    return writeFile(shapes + "/category.ini", "[lamp]\ntitle = Lamps\nprefix = shape\n")
        && savePicture(solid(32, 32, Qt::white), shapes + "/free/shape-101.png")
        && writeFile(shapes + "/free/shape-101.ies", "IESNA:LM-63-2002\nTILT=NONE\n1 1 1 2 1 1 2 0 0 0\n1 1 0\n0 90\n0\n5 5\n")
        && writeFile(shapes + "/free/shape-101.ini", "{\"ies_number\": 2, \"size\": 99}");
}

QString thumb(const char* folder, const char* name)
{
    // Only the folder goes through toResourceUrl(); the file name is appended afterwards. The
    // result has to equal the list's own path character for character, because the tests compare
    // it with currentFilePath().
    return toResourceUrl(QStringLiteral(":/res/filter/") + QLatin1String(folder) + QStringLiteral("/free/"))
        + QLatin1String(name) + QStringLiteral("-t.png");
}

template <typename P>
void choose(P* page, const QString& path)
{
    // Sets the selection first, so the list already holds the new path when the slots of
    // fileSelected() run. The false stands for a single click; tests of a double click emit true
    // themselves. An empty path picks the "none" entry.
    page->listWidget()->setCurrentFilePath(path);
    emit page->listWidget()->fileSelected(path, false);
}

template <typename P>
bool idle(P* page)
{
    // All three conditions must hold in the same check, because a render may be scheduled without
    // having started, or be in flight. Gives false after 20 seconds, so callers wrap it in QVERIFY
    // and fail instead of hanging.
    return QTest::qWaitFor([page]() { return !page->isBusy() && page->runsInFlight() == 0 && !page->isTaskScheduled(); },
                           20000);
}

struct Page : EditorPageFixture {
    using EditorPageFixture::EditorPageFixture;
    // Null until open() is called. It may be set even when open() returns null, as the panel can
    // appear while its page does not.
    EditorFilmPanel* panel = nullptr;
    // Opens the light panel on the page of the given tab.
    template <typename P>
    P* open(int tab)
    {
        // The panel gets up to 20 seconds to become ready before its tabs are touched. A null
        // panel or a timeout ends in a null page, which each caller checks.
        panel = openPanel(mode()->lightButton());
        if (!panel || !QTest::qWaitFor([this]() { return panel->isReady(); }, 20000))
            return nullptr;
        // Switching the tab is not taken on trust: the widget of that id must have the expected
        // type and also be the current one. The final idle() lets the renders caused by opening
        // finish, so a test starts from a quiet page.
        panel->controls()->tabWidget()->setCurrentId(tab);
        auto* page = qobject_cast<P*>(panel->controls()->widget(tab));
        if (!page || panel->controls()->currentWidget() != page || !idle(page))
            return nullptr;
        return page;
    }
};

QPointF pointOf(EditorPointSelectItem* item, const char* key)
{
    // A missing key reads as (0, 0). No test expects that point, so a lost entry still fails its
    // comparison.
    return item->pointMap().value(QLatin1String(key)).toPointF();
}

// Shared by the test that starts the child process and by main(), which recognises it; both must
// use the same text.
const char* const ChildSwitch = "--under-xvfb";

// Under Xvfb: the light panel on its bokeh page; the shot must show the red end of palette 2's
// swatch where the button sits.
int runChild(const QString& output)
{
    // Each way to fail has its own exit code: 6 for the resource tree, 2 for a window that is not
    // exposed, 3 for the page, 4 for a button without red, and 1 for a picture that is not saved.
    // The tree, language and resource path are set up here again because this process does not go
    // through initTestCase().
    QTemporaryDir dir;
    if (!writeResources(dir.path()))
        return 6;
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    CoLanguage::loadLanguage("en");
    setExternalResourcePath(dir.path());
    Page f(solid(900, 600, Fill), QSize(780, 560));
    if (!QTest::qWaitForWindowExposed(&f.page))
        return 2;
    auto* page = f.open<EditorFilmBokehWidget>(EditorFilmControls::Bokeh);
    if (!page)
        return 3;
    QAbstractButton* button = page->modeGroup()->button(2);
    // Where the button itself draws pure red, in its own pixels.
    const QImage own = button->grab().toImage();
    // Starts as a null rectangle. Each match is united with it, so it grows into the bounding box
    // of the red pixels, and it stays empty when none is found.
    QRect red;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) {
            const QColor c = own.pixelColor(x, y);
            if (c.red() > 245 && c.green() < 12 && c.blue() < 12)
                red |= QRect(x, y, 1, 1);
        }
    if (red.isEmpty())
        return 4;
    // The grab is in device pixels while widget positions are logical. At a ratio of 2, red from x
    // = 10 with a width of 5 becomes x = 5 with a width of 2. The minimum of 1 keeps a thin strip
    // from shrinking to nothing.
    const double ratio = own.devicePixelRatio();
    const QRect local(int(red.x() / ratio), int(red.y() / ratio), qMax(1, int(red.width() / ratio)),
                      qMax(1, int(red.height() / ratio)));
    // The shot covers the whole screen, so the cell has to be in global coordinates.
    const QRect cell(button->mapToGlobal(local.topLeft()), local.size());
    auto scaled = [&f, &cell](const QImage& image) {
        // The shot may have more pixels than the screen has logical units. A 1280 pixel wide image
        // of a screen 1280 wide gives a factor of 1, one of 2560 pixels gives 2, and the cell is
        // scaled by it in both directions.
        const double k = double(image.width()) / f.page.screen()->geometry().width();
        return QRect(int(cell.x() * k), int(cell.y() * k), qMax(1, int(cell.width() * k)),
                     qMax(1, int(cell.height() * k)));
    };
    const QColor pure(255, 0, 0);
    // Takes shots until more than half of the cell is within 12 levels of pure red, which gives
    // the window time to be drawn. For a cell of 5 by 3 pixels the limit is 15 / 2 = 7, so 8
    // pixels have to match.
    QImage shot = TestSupport::grabScreenUntil([&](const QImage& image) {
        const QRect area = scaled(image);
        return TestSupport::pixelsNear(image, area, pure, 12) > area.width() * area.height() / 2;
    });
    // The cell is scaled once more for the final shot, so the note speaks of the same pixels as
    // the saved picture.
    TestSupport::writeCellNote(output, scaled(shot), pure);
    // The result is kept in a variable so that the panel is closed and the resource path dropped
    // before the exit code is returned, whether or not the save worked.
    const bool saved = shot.save(output, "PNG");
    f.panel->reject();
    setExternalResourcePath(QString());
    return saved ? 0 : 1;
}

// The "%" references of a preset's objects and elements that no control of it gives a type:
// the engine reads each of them as an empty value.
QStringList untypedReferences(const LightPreset& preset)
{
    // A work list takes the place of recursion. It starts with the objects and elements, and any
    // list found inside a map adds its items, so nested maps are visited at whatever depth they
    // lie.
    QList<QVariantMap> maps;
    for (const QVariant& object : preset.objects)
        maps << object.toMap();
    for (const QVariant& element : preset.resources)
        maps << element.toMap();
    QStringList bad;
    while (!maps.isEmpty()) {
        const QVariantMap map = maps.takeLast();
        // A range-for over a QVariantMap yields the values without their keys, which is enough
        // here because only the references matter.
        for (const QVariant& value : map) {
            if (value.type() == QVariant::List) {
                // An item that is not a map turns into an empty one and adds nothing when its turn
                // comes.
                for (const QVariant& item : value.toList())
                    maps << item.toMap();
                continue;
            }
            // Numbers and booleans become an empty text and are skipped by the next check.
            const QString text = value.type() == QVariant::String ? value.toString() : QString();
            if (!text.startsWith(QLatin1Char('%')))
                continue;
            // One value can hold several references: "%a,5,%b" looks up "a" and "b" and passes
            // over the 5. mid(1) removes the percent sign, as controls are named without it.
            for (const QString& part : text.split(QLatin1Char(',')))
                if (part.startsWith(QLatin1Char('%')) && controlValueType(part.mid(1), preset.controls) == LightValueType::None)
                    bad << part;
        }
    }
    return bad;
}

// Pixels of two pictures of one size that differ by more than a level.
int differingPixels(const QImage& a, const QImage& b)
{
    // Both pictures are brought to one format without premultiplied alpha, so the channel values
    // can be compared directly. The loops run over the size of the first picture, which is why the
    // two have to be equally large.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            // The comparison is added as 0 or 1, so a pixel counts once however many channels
            // differ. 100 against 101 is taken as equal, 100 against 102 is not; alpha is left
            // out.
            n += qAbs(qRed(p) - qRed(q)) > 1 || qAbs(qGreen(p) - qGreen(q)) > 1 || qAbs(qBlue(p) - qBlue(q)) > 1;
        }
    return n;
}

// Pixels whose green stands clearly above their red: none in a warm palette.
int greenPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The margin of 12 keeps neutral pixels out: the grey photo (40, 40, 40) counts
            // nothing. With red at 100, green has to reach 113.
            n += qGreen(p) > qRed(p) + 12;
        }
    return n;
}

// Drops the written tree for the bundled one while a test reads the shipped presets.
struct BundledResources {
    // Read before the constructor body changes the path, so the destructor can put back what was
    // in force. That also happens when a failed check leaves the test early.
    QString saved = externalResourcePath();
    // False when the bundle could not be registered; each user checks it before reading a preset.
    bool registered = registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc"));
    BundledResources() { setExternalResourcePath(QString()); }
    ~BundledResources() { setExternalResourcePath(saved); }
};

} // namespace

// Qt Test runs each private slot as a test, with the "_data" slots supplying rows to the slot of
// the same name. What the tests share is the temporary tree, the language and the external
// resource path, so a test that changes the path must restore it. Each page test makes its own
// fixture and so its own photo and history.
class TestLightPages : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Runs once before the tests. The language base is set before the language is loaded, and the
    // tree is complete before the path leads to it. A failure here keeps Qt Test from running any
    // of the tests, which would otherwise all fail for want of resources.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(writeResources(m_dir.path()));
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
        setExternalResourcePath(m_dir.path());
    }
    // The temporary folder goes away with this object, so the path must not keep pointing at it.
    void cleanupTestCase() { setExternalResourcePath(QString()); }
    // Runs after every test and data row, also after one that failed halfway, so a panel left open
    // does not reach the next one.
    void cleanup() { EditorPanel::rejectVisiblePanels(); }

    void lightPanelHoldsTheLightPagesInTabOrder()
    {
        // The controls are made alone, without a window or a photo: this test is about the tabs
        // and their order.
        EditorFilmControls controls(EditorFilmControls::Lights, nullptr);
        QVERIFY(qobject_cast<EditorFilmLightsWidget*>(controls.widget(EditorFilmControls::LightsPage)));
        QVERIFY(qobject_cast<EditorFilmBokehWidget*>(controls.widget(EditorFilmControls::Bokeh)));
        QVERIFY(qobject_cast<EditorFilmLightsEtcWidget*>(controls.widget(EditorFilmControls::LightsEtc)));
        // The label ends in the single character U+2475, a 2 in parentheses, so the comparison
        // needs the escape and not the three characters "(2)".
        QCOMPARE(controls.tabWidget()->widget(EditorFilmControls::LightsPage)->property("text").toString(),
                 QStringLiteral("Light Leaks \u2475"));
        QCOMPARE(controls.tabWidget()->widget(EditorFilmControls::Bokeh)->property("text").toString(),
                 QStringLiteral("Bokeh"));
        QCOMPARE(controls.tabWidget()->widget(EditorFilmControls::LightsEtc)->property("text").toString(),
                 QStringLiteral("Lights"));
        for (const char* mode : {"Lights", "Bokeh", "LightsEtc"}) {
            // A round trip: the mode in the action selects a page, and that page names the same
            // mode again. No preset has been chosen, yet actionProperty(true) still gives the
            // mode; with false, the bokeh test below gets a null property for "none".
            QVERIFY(controls.selectWidgetFor(ActionProperty("Film", {{"mode", mode}})));
            QCOMPARE(controls.currentWidget()->actionProperty(true).value("mode").toString(), QLatin1String(mode));
        }
    }

    // ---- Lights page ----

    void lightsPageStartsAtThePresetAnchor()
    {
        Page f(solid(200, 100, Fill));
        auto* page = f.open<EditorFilmLightsWidget>(EditorFilmControls::LightsPage);
        QVERIFY(page);
        // The lower end of the scale slider is 50, not 0.
        QCOMPARE(page->scaleBox()->minimum(), 50.0);
        choose(page, thumb("lightleak", "leak-a"));
        QVERIFY(page->pointItem()->isVisible());
        // Kept for the end of the test, where the point item is given its image rectangle a second
        // time.
        const QRectF rect = f.panel->view()->sceneRect();
        // "anchor-pos" 2,1: the header at (0.5, 0.25) of the image, the centre in the middle.
        QCOMPARE(pointOf(page->pointItem(), "headerpos"), QPointF(0.5, 0.25));
        QCOMPARE(pointOf(page->pointItem(), "centerpos"), QPointF(0.5, 0.5));
        QVERIFY(rect.isValid());
        const ActionProperty property = page->composeActionProperty();
        QCOMPARE(property.name(), QStringLiteral("Lights"));
        QCOMPARE(property.value("mode").toString(), QStringLiteral("Lights"));
        // The list works with thumbnails but the action names the preset itself, so "leak-a-t.png"
        // has to come out as "leak-a.len".
        QCOMPARE(property.value("path").toString(), toResourceUrl(":/res/filter/lightleak/free/leak-a.len"));
        QCOMPARE(property.value("angle").toInt(), 0);
        QCOMPARE(property.value("edgeglare").toInt(), 100);
        QCOMPARE(property.value("aspectratio").toInt(), 100);
        // Without an anchor the point item's own defaults apply.
        choose(page, thumb("lightleak", "leak-b"));
        // Emptying the map and setting the rectangle makes the item fill in its defaults afresh.
        // Getting the same points as before shows that "leak-b" did not keep the anchor of
        // "leak-a".
        const QVariantMap defaults = page->pointItem()->pointMap();
        page->pointItem()->setPointMap(QVariantMap());
        page->pointItem()->setImageRect(rect);
        QCOMPARE(page->pointItem()->pointMap(), defaults);
        // Lets the pending renders end before the fixture is destroyed at the end of the scope.
        QVERIFY(idle(page));
    }

    void lightsPageRemembersPointsPerPreset()
    {
        Page f(solid(200, 100, Fill));
        auto* page = f.open<EditorFilmLightsWidget>(EditorFilmControls::LightsPage);
        QVERIFY(page);
        choose(page, thumb("lightleak", "leak-a"));
        // Both points differ from the anchor (0.5, 0.25) and the centre (0.5, 0.5), so a later
        // check can tell remembered points from fresh ones.
        const QVariantMap moved{{"headerpos", QPointF(0.1, 0.9)}, {"centerpos", QPointF(0.3, 0.4)}};
        page->pointItem()->setPointMap(moved);
        page->pointItem()->setImageRect(f.panel->view()->sceneRect());
        page->brightnessBox()->setValue(35);
        choose(page, thumb("lightleak", "leak-b"));
        // "leak-b" has not been touched yet, so it shows the default and not the 35 carried over
        // from "leak-a".
        QCOMPARE(page->brightnessBox()->intValue(), 0);
        // Passing through "none" must neither lose nor overwrite what is remembered for "leak-a".
        choose(page, QString());
        QVERIFY(!page->pointItem()->isVisible());
        choose(page, thumb("lightleak", "leak-a"));
        QCOMPARE(page->brightnessBox()->intValue(), 35);
        QCOMPARE(pointOf(page->pointItem(), "headerpos"), QPointF(0.1, 0.9));
        QCOMPARE(pointOf(page->pointItem(), "centerpos"), QPointF(0.3, 0.4));
        // Reset goes back to the anchor, not to the moved points.
        QVERIFY(idle(page));
        page->reset();
        QCOMPARE(page->brightnessBox()->intValue(), 0);
        QCOMPARE(pointOf(page->pointItem(), "headerpos"), QPointF(0.5, 0.25));
        QVERIFY(idle(page));
    }

    void lightsLayerIsAppliedAndReopened()
    {
        Page f(solid(300, 200, Fill));
        // The photo and the history count are taken before the panel opens. The photo serves as
        // the input for the replay below, and the count makes the later check independent of how
        // many entries the fixture starts with.
        const QImage before = f.photo();
        const int entries = f.history()->count();
        auto* page = f.open<EditorFilmLightsWidget>(EditorFilmControls::LightsPage);
        QVERIFY(page);
        choose(page, thumb("lightleak", "leak-a"));
        // The filter name is the preset's name without its category prefix, "leak-a" giving "a".
        // It is polled because it may change only after a render is back.
        QTRY_COMPARE_WITH_TIMEOUT(f.panel->filterName(), QStringLiteral("a"), 20000);
        QVERIFY(idle(page));
        // Composed before the layer is applied, since the second half of the test reopens the page
        // from these parameters and compares the seed.
        const ActionProperty sent = page->composeActionProperty();
        f.panel->applyButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.history()->count(), entries + 1, 20000);
        // The history entry and the new photo are awaited separately, so the test does not depend
        // on which of them comes first.
        QTRY_VERIFY_WITH_TIMEOUT(f.photo() != before, 20000);
        const ActionProperty last = f.history()->actionList(false).last();
        QCOMPARE(last.value("mode").toString(), QStringLiteral("Lights"));
        // Running the recorded parameters over the old photo must give exactly the applied pixels;
        // the history entry then holds everything needed to repeat the step. Both sides are
        // converted because QImage also compares formats.
        QCOMPARE(f.photo().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 runFilm(before, last.parameters()).convertToFormat(QImage::Format_ARGB32_Premultiplied));

        // Entering with the stored layer brings its preset, values and points back.
        page->leave();
        QVERIFY(idle(page));
        QVariantMap layer = sent.parameters();
        // The slider shows whole numbers, and 21.6 has to be rounded to 22, not cut to 21.
        layer.insert("brightness", 21.6);
        layer.insert("pointparameters", QVariantMap{{"headerpos", QPointF(0.2, 0.3)}, {"centerpos", QPointF(0.6, 0.5)}});
        // enter() places the points itself and must not report that as a drag by the user, hence
        // the count of 0 right after the call.
        QSignalSpy changed(page->pointItem(), &EditorPointSelectItem::changed);
        page->enter(ActionProperty("Film", layer), false);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(page->listWidget()->currentFilePath(), thumb("lightleak", "leak-a"));
        QCOMPARE(page->brightnessBox()->intValue(), 22);
        // The stored seed comes back instead of a new one, as the random layout of the layer
        // depends on it.
        QCOMPARE(page->seed(), sent.value("seed").toInt());
        QCOMPARE(pointOf(page->pointItem(), "headerpos"), QPointF(0.2, 0.3));
        // Entering also puts the point item back into the scene of the panel's view after leave().
        QCOMPARE(page->pointItem()->scene(), f.panel->view()->scene());
        QVERIFY(idle(page));
    }

    // ---- Bokeh page ----

    void bokehColourModesNameTheirPalettes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("color1");
        QTest::addColumn<QString>("color2");
        // The last digits of a name are the mode, and the hundreds digit is the colour within the
        // palette: mode 5 gives 005, 105 and 205.
        QTest::newRow("automatic") << 0 << "color000" << "color100" << "color200";
        QTest::newRow("palette 5") << 5 << "color005" << "color105" << "color205";
        QTest::newRow("palette 8") << 8 << "color008" << "color108" << "color208";
    }

    void bokehColourModesNameTheirPalettes()
    {
        QFETCH(int, mode);
        QFETCH(QString, color);
        QFETCH(QString, color1);
        QFETCH(QString, color2);
        // No panel or photo is needed, since composing the action depends only on the state of the
        // page.
        EditorFilmBokehWidget page(nullptr);
        page.modeGroup()->button(mode)->click();
        QCOMPARE(page.mode(), mode);
        const QVariantMap controls = page.composeActionProperty().value("controlparameters").toMap();
        QCOMPARE(controls.value("color").toString(), color);
        // The first colour goes out under two names, "color" and "color0", and both must follow
        // the mode.
        QCOMPARE(controls.value("color0").toString(), color);
        QCOMPARE(controls.value("color1").toString(), color1);
        QCOMPARE(controls.value("color2").toString(), color2);
        const QString folder = EditorFilmBokehShapeButton::shapeRoot() + "/free/";
        // "shape000" is the chosen shape, here the default circle. The higher numbers are its
        // companions, whose names drop the "_t" and gain a number: "bshape-001-circle-003".
        QCOMPARE(controls.value("shape000").toString(), folder + "bshape_t-001-circle.png");
        QCOMPARE(controls.value("shape003").toString(), folder + "bshape-001-circle-003.png");
    }

    void bokehModeButtonsShowTheirSwatches()
    {
        EditorFilmBokehWidget page(nullptr);
        // Button 0 is the automatic palette and is checked from the start; buttons 1 to 8 stand
        // for the fixed palettes.
        QCOMPARE(page.modeGroup()->buttons().size(), 9);
        QVERIFY(page.modeGroup()->button(0)->isChecked());
        auto* button = qobject_cast<CoIconButton*>(page.modeGroup()->button(2));
        QVERIFY(button);
        QCOMPARE(button->property("_mode").toInt(), 2);
        // Palette 2 runs from red to orange: the swatch's left edge is red.
        QImage drawn(button->size(), QImage::Format_ARGB32_Premultiplied);
        // Black underneath means that a place the button leaves unpainted cannot pass for red.
        drawn.fill(Qt::black);
        button->render(&drawn);
        bool red = false;
        // Searches the left half only and stops at the first match. The limits are looser than in
        // runChild(), as one reddish pixel is enough here.
        for (int y = 0; y < drawn.height() && !red; ++y)
            for (int x = 0; x < drawn.width() / 2 && !red; ++x) {
                const QColor c = drawn.pixelColor(x, y);
                red = c.red() > 230 && c.green() < 40 && c.blue() < 40;
            }
        QVERIFY(red);
    }

    void bokehPageRestoresModeAndShape()
    {
        Page f(solid(200, 100, Fill));
        auto* page = f.open<EditorFilmBokehWidget>(EditorFilmControls::Bokeh);
        QVERIFY(page);
        const QString star = EditorFilmBokehShapeButton::shapeRoot() + "/zud/bshape_t-002-star.jpg";
        // The values differ from the defaults the reset test expects, so each check below shows
        // that the layer was read. The color name "color003" is the only trace of the mode in it.
        QVariantMap layer{{"mode", "Bokeh"},
                          {"path", toResourceUrl(":/res/filter/bokeh/free/bokeh-b.len")},
                          {"brightness", 10.0},
                          {"scale", 120.0},
                          {"angle", -30.4},
                          {"aspectratio", 200.0},
                          {"seed", 77},
                          {"tint", true},
                          {"tintcolor", 0xff102030u},
                          {"controlparameters", QVariantMap{{"shape000", star}, {"color", "color003"}}}};
        page->leave();
        page->enter(ActionProperty("Film", layer), false);
        QCOMPARE(page->listWidget()->currentFilePath(), thumb("bokeh", "bokeh-b"));
        QVERIFY(page->isSelectionCommitted());
        // The stored -30.4 is shown as -30.
        QCOMPARE(page->angleBox()->intValue(), -30);
        QCOMPARE(page->aspectBox()->intValue(), 200);
        QCOMPARE(page->seed(), 77);
        // The mode is worked out from the name "color003", and the button follows it.
        QCOMPARE(page->mode(), 3);
        QVERIFY(page->modeGroup()->button(3)->isChecked());
        QCOMPARE(page->shapeButton()->filePath(), star);
        // The upper byte of 0xff102030 is alpha, the other three are the channels.
        QCOMPARE(page->colorButton()->color(), QColor(0x10, 0x20, 0x30));
        const QVariantMap controls = page->composeActionProperty().value("controlparameters").toMap();
        // The companion is derived from the restored star, so it stays in "zud" and keeps the
        // ".jpg" suffix.
        QCOMPARE(controls.value("shape001").toString(),
                 EditorFilmBokehShapeButton::shapeRoot() + "/zud/bshape-002-star-001.jpg");
        QVERIFY(idle(page));
        // A layer without control values is the automatic palette.
        layer.remove("controlparameters");
        page->leave();
        page->enter(ActionProperty("Film", layer), false);
        QCOMPARE(page->mode(), 0);
        QVERIFY(page->modeGroup()->button(0)->isChecked());
        // Without a shape the request carries no control values at all.
        page->shapeButton()->setFilePath(QString());
        QVERIFY(!page->composeActionProperty().contains("controlparameters"));
        QVERIFY(idle(page));
    }

    void bokehModeChangeRendersAgain()
    {
        Page f(solid(200, 100, Fill));
        auto* page = f.open<EditorFilmBokehWidget>(EditorFilmControls::Bokeh);
        QVERIFY(page);
        choose(page, thumb("bokeh", "bokeh-a"));
        QVERIFY(page->pointItem()->isVisible());
        // Remembered to show that a new mode keeps the layout; choosing another preset at the end
        // of the test draws a new seed.
        const int seed = page->seed();
        QVERIFY(idle(page));
        // Created once the page is idle, so previews from opening the page and choosing the preset
        // are not counted.
        QSignalSpy previews(f.panel->controls(), &EditorFilmControls::previewImage);
        page->modeGroup()->button(4)->click();
        QCOMPARE(page->mode(), 4);
        // Exactly one preview is expected for one click on a mode button.
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 20000);
        QCOMPARE(page->seed(), seed);
        QVERIFY(idle(page));
        // A mode chosen while a run is in flight renders afresh once that run is back.
        page->brightnessBox()->setValue(10);
        // Guards the purpose of this step: the next click must fall into a running render,
        // otherwise the case would not be covered.
        QVERIFY(page->runsInFlight() > 0);
        page->modeGroup()->button(7)->click();
        QVERIFY(idle(page));
        QCOMPARE(page->composeActionProperty().value("controlparameters").toMap().value("color").toString(),
                 QStringLiteral("color007"));
        // "none" hides the point: its drags render nothing and no layer is given.
        choose(page, QString());
        QVERIFY(!page->pointItem()->isVisible());
        QVERIFY(idle(page));
        // Emitted by hand, as a drag of the point would do it.
        emit page->pointItem()->changed();
        QVERIFY(!page->isTaskScheduled() && !page->isBusy());
        QVERIFY(page->actionProperty(false).isNull());
        // A double click accepts at once.
        QSignalSpy accepted(page, &EditorFilmWidget::accepted);
        // choose() sends a single click, so the two steps are written out here with true for a
        // double click.
        page->listWidget()->setCurrentFilePath(thumb("bokeh", "bokeh-b"));
        emit page->listWidget()->fileSelected(thumb("bokeh", "bokeh-b"), true);
        QCOMPARE(accepted.count(), 1);
        QVERIFY(page->seed() != seed);
    }

    void bokehResetKeepsModeShapeAndTint()
    {
        Page f(solid(200, 100, Fill));
        auto* page = f.open<EditorFilmBokehWidget>(EditorFilmControls::Bokeh);
        QVERIFY(page);
        choose(page, thumb("bokeh", "bokeh-a"));
        // Sets values of both kinds before the reset: angle and aspect ratio go back to 0 and 100,
        // while mode and tint stay.
        page->modeGroup()->button(6)->click();
        page->angleBox()->setValue(45);
        page->aspectBox()->setValue(300);
        // Using the colour button switches the tint on, which the next check needs before the
        // reset can be shown to keep it.
        emit page->colorButton()->clicked(false);
        QVERIFY(page->tintBox()->isChecked());
        QVERIFY(idle(page));
        page->reset();
        QCOMPARE(page->angleBox()->intValue(), 0);
        QCOMPARE(page->aspectBox()->intValue(), 100);
        QCOMPARE(page->mode(), 6);
        QVERIFY(page->tintBox()->isChecked());
        QVERIFY(idle(page));
    }

    // ---- Bokeh shape picker ----

    void shapeSetNamesTheCompanions_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("set");
        // The folders "f" and "g" do not exist; the set is worked out from the file name alone.
        // The chosen file comes first, then companions 001 to 003 with the same folder and suffix.
        QTest::newRow("circle") << "f/bshape_t-001-circle.png"
                                << QStringList{"f/bshape_t-001-circle.png", "f/bshape-001-circle-001.png",
                                               "f/bshape-001-circle-002.png", "f/bshape-001-circle-003.png"};
        QTest::newRow("jpeg star") << "g/bshape_t-002-star.jpg"
                                   << QStringList{"g/bshape_t-002-star.jpg", "g/bshape-002-star-001.jpg",
                                                  "g/bshape-002-star-002.jpg", "g/bshape-002-star-003.jpg"};
    }

    void shapeSetNamesTheCompanions()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, set);
        EditorFilmBokehShapeButton button;
        button.setFilePath(file);
        QCOMPARE(button.shapeSet(), set);
    }

    void shapeListGroupsPrefixesOfBothFolders()
    {
        const QList<CoImageListCategory> groups =
            EditorFilmBokehShapeListPopup::loadShapeList(EditorFilmBokehShapeButton::shapeRoot());
        // The two prefixes stand in one section of "category.ini", so they make one group and not
        // two.
        QCOMPARE(groups.size(), 1);
        QStringList names, titles;
        for (const CoImageListItem& item : groups.first().items) {
            names << item.name;
            titles << item.title;
        }
        // Companions and "other" carry no category prefix; "solo" is named whole.
        QCOMPARE(names, (QStringList{"bshape_t-001-circle", "bshape_t-002-star", "bshape_t-003-heart", "solo"}));
        // The title drops the prefix and turns the remaining dash into a space:
        // "bshape_t-001-circle" becomes "001 circle".
        QCOMPARE(titles.first(), QStringLiteral("001 circle"));
        QCOMPARE(groups.first().items.first().color, QColor(Qt::darkGray));
        // A folder that does not exist gives an empty list.
        QVERIFY(EditorFilmBokehShapeListPopup::loadShapeList(m_dir.path() + "/nowhere").isEmpty());
    }

    void thumbnailIsHalvedOnce_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("shown");
        // 40 is small enough to stay as it is and 100 becomes 50. 200 stops at 100, although 100
        // as an original width would be halved.
        QTest::newRow("40 stays") << 40 << 40;
        QTest::newRow("100 halves") << 100 << 50;
        QTest::newRow("200 halves once") << 200 << 100;
    }

    void thumbnailIsHalvedOnce()
    {
        QFETCH(int, width);
        QFETCH(int, shown);
        QTemporaryDir dir;
        const QString path = dir.path() + "/bshape_t-9.png";
        QVERIFY(solid(width, 20, Qt::red).save(path));
        const QImage thumbnail = EditorFilmBokehShapeButton::loadThumbnail(path);
        QCOMPARE(thumbnail.width(), shown);
        // The file is an opaque PNG, yet the thumbnail comes back in the premultiplied format the
        // painting code works with.
        QCOMPARE(thumbnail.format(), QImage::Format_ARGB32_Premultiplied);
        QVERIFY(EditorFilmBokehShapeButton::loadThumbnail(dir.path() + "/missing.png").isNull());
    }

    void popupReportsHoverOnlyWithLivePreview_data()
    {
        QTest::addColumn<bool>("live");
        QTest::newRow("live") << true;
        QTest::newRow("quiet") << false;
    }

    void popupReportsHoverOnlyWithLivePreview()
    {
        QFETCH(bool, live);
        EditorFilmBokehShapeButton button;
        button.resize(40, 30);
        button.setLivePreview(live);
        // The button has to be shown, as the popup is then looked up among the children of its
        // window.
        button.show();
        QSignalSpy chosen(&button, &EditorFilmBokehShapeButton::fileSelected);
        button.click();
        auto* popup = button.window()->findChild<EditorFilmBokehShapeListPopup*>();
        QVERIFY(popup);
        QCOMPARE(popup->listWidget()->currentFilePath(), button.filePath());
        const QString star = EditorFilmBokehShapeButton::shapeRoot() + "/zud/bshape_t-002-star.jpg";
        emit popup->listWidget()->fileSelected(star, false);
        // A single click only tries a shape out, so it is reported with live preview and kept
        // quiet without.
        QCOMPARE(chosen.count(), live ? 1 : 0);
        // A double click accepts and closes.
        QPointer<EditorFilmBokehShapeListPopup> guard(popup);
        emit popup->listWidget()->fileSelected(star, true);
        // The accepting click is reported in both cases: the second signal with live preview, the
        // first without.
        QCOMPARE(chosen.count(), live ? 2 : 1);
        // Polled, because the popup may be deleted in a later turn of the event loop and not
        // inside the emit.
        QTRY_VERIFY(!guard);
        // The button draws the chosen shape inside its frame.
        QImage drawn(button.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::black);
        button.render(&drawn);
        // (20, 15) is the middle of the 40 by 30 button. The written shapes are plain white and
        // the picture starts black, so white there comes from the shape.
        QCOMPARE(drawn.pixelColor(20, 15), QColor(Qt::white));
    }

    // ---- Control panel ----

    void controlPanelBuildsIntoAGrid_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QVariantMap>("overrides");
        QTest::addColumn<QVariant>("value");
        // The default of 150 lies above the range of 0 to 100 and is brought down to 100.
        QTest::newRow("slider default clamped")
            << QByteArray("{\"name\": \"v\", \"control\": \"sliderbox\", \"range\": \"0,100\", \"default\": 150}")
            << QVariantMap() << QVariant(100.0);
        // Reversing concerns the slider and not the value: a default of 30 is read back as 30, not
        // as 70.
        QTest::newRow("reversed slider")
            << QByteArray("{\"name\": \"v\", \"control\": \"sliderbox\", \"range\": \"0,20,100\", \"default\": 30, "
                          "\"reverse\": true}")
            << QVariantMap() << QVariant(30.0);
        // The override of 60 takes the place of the default 5 and is read back unchanged although
        // the range has inner stops.
        QTest::newRow("slider override")
            << QByteArray("{\"name\": \"v\", \"control\": \"sliderbox\", \"range\": \"0,10,50,100\", \"default\": 5}")
            << QVariantMap{{"v", 60}} << QVariant(60.0);
        QTest::newRow("check box override")
            << QByteArray("{\"name\": \"v\", \"control\": \"checkbox\", \"default\": false}")
            << QVariantMap{{"v", true}} << QVariant(true);
        // The override comes without alpha and is returned opaque, 0xff8000 as 0xffff8000.
        QTest::newRow("colour override")
            << QByteArray("{\"name\": \"v\", \"control\": \"color\", \"default\": \"1,2,3\"}")
            << QVariantMap{{"v", 0xff8000u}} << QVariant(0xffff8000u);
        QTest::newRow("light shape override")
            << QByteArray("{\"name\": \"v\", \"control\": \"lightshape\"}")
            << QVariantMap{{"v", EditorFilmLightShapeButton::shapeRoot() + "/free/shape-101.ies"}}
            << QVariant(EditorFilmLightShapeButton::shapeRoot() + "/free/shape-101.ies");
    }

    void controlPanelBuildsIntoAGrid()
    {
        QFETCH(QByteArray, control);
        QFETCH(QVariantMap, overrides);
        QFETCH(QVariant, value);
        QTemporaryDir dir;
        const QString preset = dir.path() + "/p.len";
        // The preset holds the one control under test and an empty object list, as only the
        // controls are read here.
        QVERIFY(writeFile(preset, "{\"controls\": [" + control + "], \"objects\": []}"));
        QWidget page;
        auto* grid = new QGridLayout(&page);
        std::vector<QWidget*> widgets;
        // The page's own update() serves as the slot for changes, so no page class is needed to
        // build the panel.
        const QVariantList built = buildLightControlPanel(preset, grid, &widgets, &page, SLOT(update()), overrides);
        QCOMPARE(built.size(), 1);
        QVERIFY(built.first().toMap().contains("widget"));
        QVERIFY(!widgets.empty());
        // The value is read back from the built widget, so this checks both the building and the
        // collecting.
        QCOMPARE(collectLightControlValues(built).value("v"), value);
        // Collecting comes before clearing, since the entries in the built list refer to these
        // widgets.
        clearLightControls(&widgets);
        QVERIFY(widgets.empty());
    }

    void controlPanelPlacesPickersBesideTheControlBefore()
    {
        QTemporaryDir dir;
        const QString preset = dir.path() + "/p.len";
        // The last two controls are broken on purpose: a colour of two parts and a range with a
        // single number.
        QVERIFY(writeFile(preset, "{\"controls\": ["
                                  "{\"name\": \"on\", \"control\": \"checkbox\", \"title\": \"color/tint\"},"
                                  "{\"name\": \"c\", \"control\": \"color\", \"default\": \"1,2,3\", \"pos\": \"right\","
                                  " \"title\": [\"color/tint\", \"scale\"]},"
                                  "{\"name\": \"bad\", \"control\": \"color\", \"default\": \"1,2\"},"
                                  "{\"name\": \"few\", \"control\": \"sliderbox\", \"range\": \"5\"}], \"objects\": []}"));
        QWidget page;
        auto* grid = new QGridLayout(&page);
        std::vector<QWidget*> widgets;
        const QVariantList built = buildLightControlPanel(preset, grid, &widgets, &page, SLOT(update()), {});
        // All four controls keep an entry, including the broken ones, which are recognised by the
        // missing "widget" key. Code that walks the list must therefore check for that key.
        QCOMPARE(built.size(), 4);
        QVERIFY(!built.at(2).toMap().contains("widget"));
        QVERIFY(!built.at(3).toMap().contains("widget"));
        // Check box, then the colour's title and button.
        QCOMPARE(int(widgets.size()), 3);
        // Filled by getItemPosition(), which gives an item's place in the grid.
        int row, column, rows, columns;
        grid->getItemPosition(grid->indexOf(widgets[0]), &row, &column, &rows, &columns);
        const int checkRow = row;
        QCOMPARE(column, 0);
        grid->getItemPosition(grid->indexOf(widgets[1]), &row, &column, &rows, &columns);
        QCOMPARE(row, checkRow);
        // "pos": "right" puts the colour into the row of the check box, with its title in column 2
        // and its button in column 3, instead of starting a new row.
        QCOMPARE(column, 2);
        // A title given as a list is translated part by part and joined without a space: "Tint"
        // and "Scale" become "TintScale".
        QCOMPARE(qobject_cast<QLabel*>(widgets[1])->text(), QStringLiteral("TintScale"));
        grid->getItemPosition(grid->indexOf(widgets[2]), &row, &column, &rows, &columns);
        QCOMPARE(row, checkRow);
        QCOMPARE(column, 3);
        clearLightControls(&widgets);
    }

    void bundledPresetsAndShapesAreListed()
    {
        // Fails with a clear reason when the bundle is absent; otherwise the lists below would
        // just come out empty.
        if (!registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")))
            QFAIL("the resource bundle is not built");
        setExternalResourcePath(QString());
        // The other tests read the written tree again, whatever happens here.
        struct Restore {
            QString path;
            ~Restore() { setExternalResourcePath(path); }
        } restore{m_dir.path()};
        for (const char* folder : {":/res/filter/lightleak", ":/res/filter/bokeh", ":/res/filter/lightetc"}) {
            const QList<CoImageListCategory> categories = loadLightPresetList(QLatin1String(folder), false);
            QVERIFY2(!categories.isEmpty(), folder);
            // The path of an item is its thumbnail, and the preset is derived from it. Both files
            // must exist for an entry to be usable.
            for (const CoImageListItem& item : categories.first().items)
                QVERIFY2(QFile::exists(item.filePath) && QFile::exists(lightPresetOfThumbnail(item.filePath)),
                         qPrintable(item.filePath));
        }
        const QList<CoImageListCategory> shapes =
            EditorFilmBokehShapeListPopup::loadShapeList(EditorFilmBokehShapeButton::shapeRoot());
        QCOMPARE(shapes.size(), 1);
        // Counts the shapes in the bundle, so adding or removing one there means changing this
        // number.
        QCOMPARE(shapes.first().items.size(), 4);
        EditorFilmBokehShapeButton button;
        QVERIFY(!button.thumbnail().isNull());
        // The companions are derived from names and not from a folder listing, so a missing file
        // would go unnoticed without this check.
        for (const QString& file : button.shapeSet())
            QVERIFY2(QFile::exists(file), qPrintable(file));
        // Every bundled lamp's IES file reads.
        int lamps = 0;
        // Counted so that the loop cannot pass by finding no file at all; the check after it asks
        // for at least one.
        for (const char* sub : {"/free", "/zud"}) {
            const QDir folder(EditorFilmLightShapeButton::shapeRoot() + QLatin1String(sub));
            for (const QFileInfo& file : folder.entryInfoList({"*.ies"}, QDir::Files)) {
                QFile ies(file.filePath());
                QVERIFY(ies.open(QIODevice::ReadOnly));
                const QByteArray text = ies.readAll();
                IesPhotometricData data;
                QVERIFY2(parseIesData(text.constData(), text.size(), &data), qPrintable(file.fileName() + data.error));
                ++lamps;
            }
        }
        QVERIFY(lamps > 0);
        // The lamp preset offers the light shapes.
        QWidget page;
        auto* grid = new QGridLayout(&page);
        std::vector<QWidget*> widgets;
        const QVariantList built = buildLightControlPanel(":/res/filter/lightetc/free/etc-lamp.len", grid, &widgets,
                                                          &page, SLOT(update()), {});
        const QVariantMap values = collectLightControlValues(built);
        // With no override given, the control must offer a lamp that exists.
        QVERIFY(QFile::exists(values.value("ies_shape").toString()));
        clearLightControls(&widgets);
        // Rendered, the lamp lights a dark photo.
        const QVariantMap layer{{"mode", "LightsEtc"},
                                {"path", ":/res/filter/lightetc/free/etc-lamp.len"},
                                {"seed", 5},
                                {"brightness", 0.0},
                                {"scale", 100.0},
                                {"angle", 0.0},
                                {"aspectratio", 100.0},
                                {"edgeglare", 100},
                                {"pointparameters", QVariantMap{{"headerpos", QPointF(0.5, 0.3)}, {"centerpos", QPointF(0.5, 0.5)}}},
                                {"controlparameters", values}};
        const QImage lit = runFilm(solid(160, 120, Qt::black), layer);
        QVERIFY(!lit.isNull());
        int bright = 0;
        for (int y = 0; y < lit.height(); ++y)
            for (int x = 0; x < lit.width(); ++x)
                bright += qGray(lit.pixel(x, y)) > 40;
        QVERIFY2(bright > 100, qPrintable(QString::number(bright)));
    }

    void bundledPaintedPresetsRender_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("path");
        QTest::newRow("light leaks") << "Lights" << ":/res/filter/lightleak/free/leak-painted.len";
        QTest::newRow("bokeh") << "Bokeh" << ":/res/filter/bokeh/free/bokeh-painted.len";
        QTest::newRow("lights etc") << "LightsEtc" << ":/res/filter/lightetc/free/etc-painted.len";
    }
    void bundledPaintedPresetsRender()
    {
        QFETCH(QString, mode);
        QFETCH(QString, path);
        if (!registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")))
            QFAIL("the resource bundle is not built");
        // The path is changed before the Restore object exists, but no check stands between the
        // two, so nothing can return in the gap.
        setExternalResourcePath(QString());
        struct Restore {
            QString path;
            ~Restore() { setExternalResourcePath(path); }
        } restore{m_dir.path()};
        // Listed on its page, beside its thumbnail.
        const QString folder = QFileInfo(QFileInfo(path).path()).path();
        bool listed = false;
        // All categories are searched, as the preset may stand in any of them.
        for (const CoImageListCategory& category : loadLightPresetList(folder, false))
            for (const CoImageListItem& item : category.items)
                listed = listed || lightPresetOfThumbnail(item.filePath) == path;
        QVERIFY(listed);
        // Its elements are painted: a dark photo is lit, and replaying the layer gives the same pixels.
        const QVariantMap layer{{"mode", mode},
                                {"path", path},
                                {"seed", 5},
                                {"brightness", 0.0},
                                {"scale", 100.0},
                                {"angle", 0.0},
                                {"aspectratio", 100.0},
                                {"edgeglare", 100},
                                {"pointparameters", QVariantMap{{"headerpos", QPointF(0.5, 0.3)}, {"centerpos", QPointF(0.5, 0.5)}}}};
        const QImage lit = runFilm(solid(160, 120, Qt::black), layer);
        QVERIFY(!lit.isNull());
        int bright = 0;
        for (int y = 0; y < lit.height(); ++y)
            for (int x = 0; x < lit.width(); ++x)
                bright += qGray(lit.pixel(x, y)) > 40;
        QVERIFY2(bright > 100, qPrintable(QString::number(bright)));
        // Compared exactly, without a tolerance: the same seed and parameters must give identical
        // pixels.
        QCOMPARE(runFilm(solid(160, 120, Qt::black), layer), lit);
    }

    // ---- Shipped presets ----

    void shippedPresetsRender_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("path");
        // Needed here as well as in the test itself, because the rows are made by listing the
        // bundle and this object ends with the function.
        BundledResources bundle;
        QVERIFY(bundle.registered);
        // Pairs each folder with the mode its presets are rendered in. Lens flares are included
        // although this file has no test for their page.
        const QList<QPair<const char*, const char*>> folders{
            {"lensflare", "Lensflare"}, {"lightleak", "Lights"}, {"bokeh", "Bokeh"}, {"lightetc", "LightsEtc"}};
        for (const auto& folder : folders)
            for (const char* sub : {"free", "zud", "test"}) {
                // A subfolder that does not exist lists no files and so adds no rows.
                const QString dir = QStringLiteral(":/res/filter/%1/%2").arg(QLatin1String(folder.first), QLatin1String(sub));
                // Sorting by name keeps the rows in a steady order. Each row is tagged with
                // folder, subfolder and base name, so a failure names its preset; Qt copies the
                // tag, which allows a temporary string.
                for (const QFileInfo& file : QDir(dir).entryInfoList({"*.len"}, QDir::Files, QDir::Name))
                    QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3").arg(QLatin1String(folder.first), QLatin1String(sub), file.baseName())))
                        << QString::fromLatin1(folder.second) << file.filePath();
            }
    }
    // Every shipped preset resolves its references, and drawn with its controls at their
    // defaults on a 256 x 256 photo it changes the photo, the same way for one seed.
    void shippedPresetsRender()
    {
        QFETCH(QString, mode);
        QFETCH(QString, path);
        BundledResources bundle;
        QVERIFY(bundle.registered);
        const LightPreset preset = readLightPreset(path);
        QVERIFY(!preset.objects.isEmpty());
        // An empty list means that each reference has a control of a known type behind it. The
        // offending names become the failure message.
        const QStringList bad = untypedReferences(preset);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char(' '))));
        QWidget host;
        auto* grid = new QGridLayout(&host);
        std::vector<QWidget*> widgets;
        // Takes the defaults of the preset's own controls, as no overrides are passed. They are
        // collected into a map first, because the widgets are cleared right after.
        const QVariantMap values =
            collectLightControlValues(buildLightControlPanel(path, grid, &widgets, &host, SLOT(update()), {}));
        clearLightControls(&widgets);
        QImage photo(256, 256, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                photo.setPixel(x, y, qRgb(x / 4 + 20, y / 4 + 20, 60));
        QVariantMap layer{{"mode", mode},
                          {"path", path},
                          {"seed", 77},
                          {"brightness", 0.0},
                          {"scale", 100.0},
                          {"angle", 0.0},
                          {"aspectratio", 100.0},
                          {"edgeglare", 100},
                          {"pointparameters", QVariantMap{{"headerpos", QPointF(0.3, 0.3)}, {"centerpos", QPointF(0.5, 0.5)}}}};
        // A preset without controls gets no entry at all, the same form the page's request takes
        // in that case.
        if (!values.isEmpty())
            layer.insert("controlparameters", values);
        const QImage lit = runFilm(photo, layer);
        QCOMPARE(lit.size(), photo.size());
        const int changed = differingPixels(lit, photo);
        // More than 100 of the 65536 pixels must differ by more than one level, so rounding alone
        // cannot pass as a rendered preset.
        QVERIFY2(changed > 100, qPrintable(QString::number(changed)));
        QCOMPARE(differingPixels(runFilm(photo, layer), lit), 0);
    }

    // The shipped bokeh presets follow the page's shape and colour mode.
    void bokehPresetFollowsShapeAndColourMode()
    {
        // Declared before the fixture, so the page lists the bundled presets and is destroyed
        // before the written tree comes back.
        BundledResources bundle;
        QVERIFY(bundle.registered);
        Page f(solid(256, 256, QColor(40, 40, 40)));
        auto* page = f.open<EditorFilmBokehWidget>(EditorFilmControls::Bokeh);
        QVERIFY(page);
        const QString night = QStringLiteral(":/res/filter/bokeh/free/bokeh-night-t.png");
        // An absent file has the index -1, so this also shows that the preset is listed at all.
        QVERIFY(page->listWidget()->indexOf(night) > 0);
        choose(page, night);
        QVERIFY(idle(page));
        const QImage photo = solid(256, 256, QColor(40, 40, 40));
        const QString circle = EditorFilmBokehShapeButton::shapeRoot() + "/free/bshape_t-001-circle.png";
        QCOMPARE(page->shapeButton()->filePath(), circle);
        // One layout for every comparison: the page draws its seed from the clock.
        auto request = [page]() {
            QVariantMap parameters = page->composeActionProperty().parameters();
            parameters.insert("seed", 11);
            return parameters;
        };
        const QVariantMap own = request();
        QCOMPARE(own.value("controlparameters").toMap().value("color").toString(), QStringLiteral("color000"));
        const QImage round = runFilm(photo, own);
        QVERIFY2(differingPixels(round, photo) > 2000, qPrintable(QString::number(differingPixels(round, photo))));
        // No pixel may lean to green, which is the baseline for the check of palette 3.
        QCOMPARE(greenPixels(round), 0);

        // Another shape changes the discs' outline, not where they lie.
        page->shapeButton()->setFilePath(EditorFilmBokehShapeButton::shapeRoot() + "/zud/bshape_t-004-star.png");
        const QVariantMap starred = request();
        QCOMPARE(starred.value("controlparameters").toMap().value("shape000").toString(),
                 EditorFilmBokehShapeButton::shapeRoot() + "/zud/bshape_t-004-star.png");
        const QImage star = runFilm(photo, starred);
        // Measured against the round discs with the same seed and palette, so the shape is the
        // only thing that differs.
        const int rim = differingPixels(star, round);
        QVERIFY2(rim > 500, qPrintable(QString::number(rim)));

        // Palette 3 runs from orange to green; the preset's own palette is warm.
        page->modeGroup()->button(3)->click();
        QCOMPARE(page->mode(), 3);
        QVERIFY(idle(page));
        const QVariantMap third = request();
        const QImage palette = runFilm(photo, third);
        QVERIFY2(greenPixels(palette) > 200, qPrintable(QString::number(greenPixels(palette))));
        // Compared with the star picture because the star is still chosen; only the colour mode
        // has changed since.
        QVERIFY(differingPixels(palette, star) > 500);

        // Without a shape the page sends no control values and the preset draws its own look:
        // the default circles in its own palette.
        page->shapeButton()->setFilePath(QString());
        const QVariantMap bare = request();
        QVERIFY(!bare.contains("controlparameters"));
        // Leaving the controls out must look the same as the automatic mode with the default
        // circle, up to one level per channel.
        QCOMPARE(differingPixels(runFilm(photo, bare), round), 0);

        // A stored layer in colour mode 3 reopens on button 3 and replays its pixels.
        page->leave();
        // The shape was cleared a few lines above, so the page has to take both the star and the
        // mode from the stored layer to repeat these pixels. The seed of 11 comes along too, and
        // the request needs no change this time.
        page->enter(ActionProperty("Film", third), false);
        QCOMPARE(page->mode(), 3);
        QCOMPARE(page->modeGroup()->checkedId(), 3);
        QCOMPARE(page->seed(), 11);
        QCOMPARE(differingPixels(runFilm(photo, page->composeActionProperty().parameters()), palette), 0);
        QVERIFY(idle(page));
    }

    // In the testing mode the further lights list their test presets after the others.
    void lightsEtcListsTheTestPresetsWhenTesting()
    {
        BundledResources bundle;
        QVERIFY(bundle.registered);
        const QString rings = QStringLiteral(":/res/filter/lightetc/test/etc-rings-t.png");
        const QString lamp = QStringLiteral(":/res/filter/lightetc/free/etc-lamp-t.png");
        for (const bool testing : {false, true}) {
            // Set before the page is opened, as the list is filled on the way there. It is
            // switched off again straight after opening and before the first check, so a failure
            // cannot leave the mode on for later tests.
            setTestingMode(testing);
            Page f(solid(200, 100, Fill));
            auto* page = f.open<EditorFilmLightsEtcWidget>(EditorFilmControls::LightsEtc);
            setTestingMode(false);
            QVERIFY(page);
            const int normal = page->listWidget()->indexOf(lamp);
            QVERIFY(normal > 0);
            if (!testing) {
                // The normal preset is listed in both rounds, while the test preset must be absent
                // in this one.
                QCOMPARE(page->listWidget()->indexOf(rings), -1);
                continue;
            }
            QVERIFY(page->listWidget()->indexOf(rings) > normal);
            choose(page, rings);
            // This preset brings controls of its own, which the visible separator shows.
            QVERIFY(!page->separator()->isHidden());
            QVERIFY(idle(page));
        }
    }

    void screenshotOfTheBokehPage()
    {
        DMX_REQUIRE_XVFB();
        QTemporaryDir dir;
        // Starts this program again on a virtual screen of 1280 by 1024; the switch makes it run
        // runChild(), which saves the shot and the note on the cell to look at. An empty text
        // means success, any other becomes the failure message.
        const QString wrong = TestSupport::runScreenshotChild(ChildSwitch, QStringLiteral("1280x1024x24"),
                                                              QStringLiteral("bokeh-page.png"), dir.path(),
                                                              TestSupport::ShotCheck::CellShowsPicture);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // ---- Lights etc page ----

    void lightsEtcBuildsThePresetControls()
    {
        Page f(solid(200, 100, Fill));
        auto* page = f.open<EditorFilmLightsEtcWidget>(EditorFilmControls::LightsEtc);
        QVERIFY(page);
        // No preset is chosen yet, so there is nothing for the separator to set apart.
        QVERIFY(page->separator()->isHidden());
        choose(page, thumb("lightetc", "etc-a"));
        QVERIFY(!page->separator()->isHidden());
        // The slider with its label, the shape's label and its button.
        QCOMPARE(int(page->controlWidgets().size()), 3);
        EditorFilmLightShapeButton* shape = page->findChild<EditorFilmLightShapeButton*>();
        QVERIFY(shape);
        QVERIFY(shape->livePreview());
        // "$tint" 255,200,0 switches tint on with that colour.
        QVERIFY(page->tintBox()->isChecked());
        QCOMPARE(page->colorButton()->color(), QColor(255, 200, 0));
        const QVariantMap controls = page->composeActionProperty().value("controlparameters").toMap();
        const QString ies = EditorFilmLightShapeButton::shapeRoot() + "/free/shape-101.ies";
        // The control has no default in the preset, so the page falls back on the one lamp in the
        // written tree.
        QCOMPARE(controls.value("ies_shape").toString(), ies);
        // The group types follow the preset's three lights; the lamp's ".ini" then replaces the
        // constants it names (ies_number 2), not the slider it also names.
        QCOMPARE(controls.value("grouptype1").toString(), QStringLiteral("pos_13"));
        QCOMPARE(controls.value("grouptype3").toString(), QStringLiteral("pos_33"));
        QCOMPARE(controls.value("grouptype4").toString(), QStringLiteral("none"));
        QCOMPARE(controls.value("ies_number").toInt(), 2);
        QCOMPARE(controls.value("grouptype8").toString(), QStringLiteral("none"));
        QCOMPARE(controls.value("size").toDouble(), 40.0);
        QCOMPARE(controls.value("ies_center").toString(), QStringLiteral("0, 0.200000"));
        // A preset without controls drops them, the separator and the tint.
        QVERIFY(idle(page));
        choose(page, thumb("lightetc", "etc-b"));
        QVERIFY(page->controlWidgets().empty());
        QVERIFY(page->separator()->isHidden());
        QVERIFY(!page->tintBox()->isChecked());
        // The yellow came from the "$tint" of "etc-a", so it gives way to white together with the
        // tint itself.
        QCOMPARE(page->colorButton()->color(), QColor(Qt::white));
        QVERIFY(!page->composeActionProperty().contains("controlparameters"));
        // An anchor of 1,1 lands on (0.25, 0.25), as 2,1 landed on (0.5, 0.25) on the light leaks
        // page: one step is a quarter of the image.
        QCOMPARE(pointOf(page->pointItem(), "headerpos"), QPointF(0.25, 0.25));
        // A "$tint" without three parts switches tint on and keeps the colour.
        page->colorButton()->setColor(QColor(1, 2, 3));
        choose(page, thumb("lightetc", "etc-c"));
        QVERIFY(page->tintBox()->isChecked());
        QCOMPARE(page->colorButton()->color(), QColor(1, 2, 3));
        // The one control of this preset is a constant, which builds no widget, so the separator
        // has nothing to announce.
        QVERIFY(page->separator()->isHidden());
        QVERIFY(idle(page));
    }

    void lightsEtcRemembersSlidersAndReopensControls()
    {
        Page f(solid(200, 100, Fill));
        auto* page = f.open<EditorFilmLightsEtcWidget>(EditorFilmControls::LightsEtc);
        QVERIFY(page);
        choose(page, thumb("lightetc", "etc-a"));
        // Values other than the defaults, so coming back to "etc-a" shows whether they were
        // remembered or reset.
        page->brightnessBox()->setValue(-20);
        page->angleBox()->setValue(90);
        choose(page, thumb("lightetc", "etc-b"));
        QCOMPARE(page->brightnessBox()->intValue(), 0);
        choose(page, thumb("lightetc", "etc-a"));
        QCOMPARE(page->brightnessBox()->intValue(), -20);
        QCOMPARE(page->angleBox()->intValue(), 90);
        // Settings are kept by place in the list. Index 1 is "etc-a", the first preset, and index
        // 0 stays empty.
        QCOMPARE(page->presetSettings(1).value("angle").toDouble(), 90.0);
        QVERIFY(page->presetSettings(0).isEmpty());
        QVERIFY(idle(page));
        page->reset();
        // Reset also writes the defaults into what is remembered, so the old -20 does not return
        // when the preset is chosen again. The key is "aspect" here but "aspectratio" in a layer.
        QCOMPARE(page->presetSettings(1).value("brightness").toDouble(), 0.0);
        QCOMPARE(page->presetSettings(1).value("aspect").toDouble(), 100.0);
        QVERIFY(idle(page));

        // A stored layer rebuilds the controls with its values, and its tint wins.
        const QVariantMap layer{{"mode", "LightsEtc"},
                                {"path", toResourceUrl(":/res/filter/lightetc/free/etc-a.len")},
                                {"brightness", 5.0},
                                {"scale", 150.0},
                                {"angle", 0.0},
                                {"aspectratio", 100.0},
                                {"seed", 9},
                                {"tint", false},
                                {"tintcolor", 0xff000000u},
                                {"controlparameters", QVariantMap{{"size", 75}}}};
        page->leave();
        page->enter(ActionProperty("Film", layer), false);
        // The stored 75 replaces the preset's default of 40.
        QCOMPARE(page->composeActionProperty().value("controlparameters").toMap().value("size").toDouble(), 75.0);
        // The preset would switch the tint on through its "$tint"; the stored false has to be
        // applied after that.
        QVERIFY(!page->tintBox()->isChecked());
        QCOMPARE(page->scaleBox()->intValue(), 150);
        // Reopening a layer also updates what is remembered for the preset, not just the sliders.
        QCOMPARE(page->presetSettings(1).value("scale").toDouble(), 150.0);
        QVERIFY(idle(page));
    }

    void lightsEtcLayerIsApplied()
    {
        Page f(solid(300, 200, Fill));
        const QImage before = f.photo();
        const int entries = f.history()->count();
        auto* page = f.open<EditorFilmLightsEtcWidget>(EditorFilmControls::LightsEtc);
        QVERIFY(page);
        // A preset without controls, so this covers a layer sent without control values.
        choose(page, thumb("lightetc", "etc-b"));
        QTRY_COMPARE_WITH_TIMEOUT(f.panel->filterName(), QStringLiteral("b"), 20000);
        QVERIFY(idle(page));
        f.panel->applyButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.history()->count(), entries + 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(f.photo() != before, 20000);
        const ActionProperty last = f.history()->actionList(false).last();
        QCOMPARE(last.value("mode").toString(), QStringLiteral("LightsEtc"));
        // The recorded layer must repeat the applied photo exactly. Both pictures are brought to
        // one format first, since images of different formats do not compare as equal.
        QCOMPARE(f.photo().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 runFilm(before, last.parameters()).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
};

int main(int argc, char** argv)
{
    // Runs either the tests or, when started with the switch, runChild(). The function that
    // registers the meta type is passed along uncalled, so the set-up is left to the shared
    // helper.
    return TestSupport::mainWithScreenshotChild<TestLightPages>(argc, argv, ChildSwitch, runChild,
                                                                ActionProperty::registerMetaType);
}

#include "tst_lightpages.moc"
