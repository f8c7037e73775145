/*
 * Tests the lens flare property page, the worker that draws the flares and the button and popup
 * that choose a light shape, on real widgets with real rendering. A one-time setup writes small
 * flare descriptions and lamp pictures into a temporary folder and makes it the external resource
 * path. Page tests open the page over a plain photo, take a flare through its thumbnail, wait
 * until the page has settled and rendered, then compare the recorded property or the result's
 * pixels. That resource path is shared by the whole run, so a test that wants the built-in
 * resources clears it for a moment and sets it back.
 */
#include "PropertyPageSupport.h"

#include "common/pickers/CoColorButton.h"
#include "common/shell/AppLog.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/basic/EditorPropertyLensFlare.h"
#include "editor/workers/FilterLensFlareWorker.h"
#include "editor/pageparts/EditorFilmLightShapeButton.h"
#include "editor/pageparts/EditorFilmLightShapeListPopup.h"
#include "editor/render/LightControls.h"
#include "editor/pagebase/EditorPointSelectItem.h"
#include "FilmTestSupport.h"
#include "TestSupport.h"
#include "TickGaps.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QImageWriter>
#include <QGridLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A grey square picture beside the descriptions, drawn at the light point.
const char* const Glow = "\"objects\": [{\"file\": \"dot.png\"}]";

// Sends a mouse event to the list's grid at the first point whose item is the path; false when
// no item of the grid shows it.

EditorFilmLightShapeListPopup* openShapePopup(EditorFilmLightShapeButton* button)
{
    // The click builds the popup somewhere below the button's window, and the search there returns
    // one popup of that type. A popup from an earlier call could be found instead, so callers wait
    // until the old one is deleted before opening another.
    button->click();
    auto* popup = button->window()->findChild<EditorFilmLightShapeListPopup*>();
    // Gives null both when no popup was found and when it was not exposed in time, so one check in
    // the caller covers the two.
    if (popup && !QTest::qWaitForWindowExposed(popup))
        return nullptr;
    return popup;
}

// Adds the grey levels of the pixels, which compares the overall light of two pictures of equal
// size. The photo of 480 by 320 pixels in (20, 20, 30) has grey 21, as qGray takes (20*11 + 20*16
// + 30*5) / 32, so its sum is 153600 * 21 = 3225600. A null image gives 0.
qint64 lightSum(const QImage& image)
{
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum;
}

} // namespace

// The page over a resource folder of its own: flares "flare-plain" (no controls), "flare-tint"
// (a "$tint" control) and "flare-lights" (the "ies_number" light count and "ies_rotate").
class TestLensFlaresPage : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. When a check fails in here, Qt Test skips the test functions, so
    // none of them runs on a half-written folder.
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        // The bundle is read from the build directory, so it has to be built before the tests run.
        // The tests named "shipped" find their flares and lamps in it.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
        QVERIFY(m_dir.isValid());
        const QString folder = m_dir.path() + "/res/filter/lensflare";
        QVERIFY(QDir().mkpath(folder + "/test"));
        // The prefix ties files to the category: the descriptions below start with "flare" and so
        // belong to the title "Flares".
        QVERIFY(write(folder + "/category.ini", "[f]\ntitle = Flares\nprefix = flare\n"));
        // Joined, the text is {"objects": [{"file": "dot.png"}]}, a flare with one picture and no
        // "controls" key.
        write(folder + "/test/flare-plain.len", "{" + QByteArray(Glow) + "}");
        // The control's name "$tint" is what links it to the page's own tint box and colour, which
        // tintControlOfTheFlare relies on.
        write(folder + "/test/flare-tint.len", "{" + QByteArray(Glow) +
                                                   ", \"controls\": [{\"name\": \"$tint\", \"control\": \"color\","
                                                   " \"default\": \"255,0,0\"}]}");
        // The default of 3 lies inside the range 1 to 8. groupTypes reads it back as the starting
        // value and then moves the count up to the range's end.
        write(folder + "/test/flare-lights.len",
              "{" + QByteArray(Glow) +
                  ", \"controls\": [{\"name\": \"ies_number\", \"control\": \"sliderbox\", \"range\": \"1,8\","
                  " \"default\": 3}, {\"name\": \"ies_rotate\", \"control\": \"checkbox\", \"default\": false}]}");
        // One control for each case that controlPanelOfTheFlare checks: a reversed range, a range
        // of four numbers, a check box, a colour, a colour with too few numbers and a constant.
        // Changing an entry here changes the widget count and the values expected there.
        write(folder + "/test/flare-panel.len",
              "{" + QByteArray(Glow) +
                  ", \"controls\": [{\"name\": \"level\", \"title\": [\"Glow \", \"level\"], \"control\": \"sliderbox\","
                  " \"range\": \"0,20,100\", \"reverse\": true, \"default\": 30},"
                  " {\"name\": \"steps\", \"control\": \"sliderbox\", \"range\": \"0,10,50,100\", \"default\": 50},"
                  " {\"name\": \"wide\", \"title\": \"Wide\", \"control\": \"checkbox\", \"default\": true},"
                  " {\"name\": \"warm\", \"title\": \"Warm\", \"control\": \"color\", \"default\": \"255,128,0\"},"
                  " {\"name\": \"odd\", \"control\": \"color\", \"default\": \"1,2\"},"
                  " {\"name\": \"k\", \"control\": \"constant\", \"default\": 4}]}");
        // The lamp has no default, so the button's own first shape is the value that the page
        // reports after this flare is taken.
        write(folder + "/test/flare-lamp.len",
              "{" + QByteArray(Glow) + ", \"controls\": [{\"name\": \"lamp\", \"title\": \"Lamp\","
                                        " \"control\": \"lightshape\"}]}");
        // Light shapes: two in "/free", one in "/zud" of the same prefix, one of another prefix.
        const QString shapes = m_dir.path() + "/res/filter/lightshape";
        QVERIFY(QDir().mkpath(shapes + "/free") && QDir().mkpath(shapes + "/zud"));
        QVERIFY(write(shapes + "/category.ini", "[lamps]\ntitle = Lamps\nprefix = shape\n"));
        // The widths are what the thumbnail tests measure: 100 and 200 get halved to 50 and 100,
        // while 40 stays. The names matter as well, since lightShapeList expects them sorted and
        // titled, with "beam-1" left out.
        const struct {
            const char* file;
            int width;
        } lamps[] = {{"/free/shape-101.png", 100}, {"/free/shape-205-wide.png", 200}, {"/zud/shape-150.jpg", 40},
                     {"/free/beam-1.png", 20}};
        // The pictures are plain white, which lets lightShapeThumbnail recognise the drawn picture
        // by a single white pixel.
        for (const auto& lamp : lamps) {
            QImage picture(lamp.width, 30, QImage::Format_RGB32);
            picture.fill(Qt::white);
            QVERIFY(picture.save(shapes + lamp.file));
        }
        // A flare is listed by its thumbnail, the "-t.png" beside the ".len" of the same name. A
        // new description needs its name added to this loop before pick() can find it.
        QImage thumb(14, 10, QImage::Format_RGB32);
        thumb.fill(Qt::gray);
        for (const char* name : {"flare-plain", "flare-tint", "flare-lights", "flare-lamp", "flare-panel"})
            QVERIFY(thumb.save(folder + "/test/" + name + "-t.png"));
        // The one picture that the descriptions above draw. It is 96 pixels square, so it covers
        // only part of a 480 by 320 photo but more than the whole of a 40 by 30 one.
        QImage dot(96, 96, QImage::Format_RGB32);
        dot.fill(qRgb(100, 100, 100));
        QVERIFY(dot.save(folder + "/test/dot.png"));
        // Set last, when the files are in place. From here on toResourceUrl() leads to this
        // folder, and the tests that clear the path have to set this same value again.
        setExternalResourcePath(m_dir.path());
    }
    // Qt Test calls this before each test function and each of its data rows. The fixed size keeps
    // the layout independent of the screen the tests run on, and cleanup() takes the override back
    // with an invalid QSize.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void pageOpens();
    void sameFlareKeepsItsSeed();
    void groupTypes_data();
    void groupTypes();
    void tintControlOfTheFlare();
    void brightnessRecolours();
    void resetKeepsTheFlare();
    void pageApplies();
    void testingModeTimings();
    void shippedTestFlaresList();
    void lightShapeControlOfTheFlare();
    void lightShapeHoverIsTakenBack();
    void lightShapeList();
    void lightShapeThumbnail_data();
    void lightShapeThumbnail();
    void largeLampPictureDecodesOffTheWindowThread();
    void shippedLightShapes();
    void controlPanelOfTheFlare();
    void shippedPaintedFlaresRender();
    void paintedRainbowFadesOut();

private:
    // The grid a box-mode picker and its title were given, inside the page.
    static QGridLayout* rowOf(QWidget* page, QWidget* picker)
    {
        // Several grids may lie inside the page, so two things decide: the grid holds the picker
        // directly, and its parent is a vertical box layout rather than a widget. Returns null
        // when no grid meets both.
        for (QGridLayout* grid : page->findChildren<QGridLayout*>())
            if (grid->indexOf(picker) >= 0 && grid->parent() && qobject_cast<QVBoxLayout*>(grid->parent()))
                return grid;
        return nullptr;
    }
    static bool write(const QString& path, const QByteArray& bytes)
    {
        // True only when the file opened and the full number of bytes was taken. An existing file
        // is overwritten, and the folder has to exist already, as opening does not create it.
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    QString thumbnail(const char* name) const
    {
        // For "flare-tint" this gives the external folder's form of
        // ":/res/filter/lensflare/test/flare-tint-t.png", the form in which the list holds its
        // items. The result depends on the external resource path at the time of the call.
        return toResourceUrl(QStringLiteral(":/res/filter/lensflare/test/%1-t.png").arg(QLatin1String(name)));
    }
    // Takes the list item of the flare as a click would.
    void pick(EditorPropertyLensFlare* page, const char* name)
    {
        // Selects the item, then emits the list's signal by hand so that the page reacts as to a
        // click. A failed check in here returns from this helper alone: the failure is recorded,
        // but the calling test goes on with its next line.
        const QString path = thumbnail(name);
        QVERIFY(page->flareList()->indexOf(path) >= 0);
        page->flareList()->setCurrentFilePath(path);
        emit page->flareList()->fileSelected(path, false);
        // Waits in two steps, first for the page to settle and then for its processing to end.
        // Without both, a caller could read the picture or the property of the run before.
        QVERIFY(pageSettled(page));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    }
    static QWidget* controlNamed(EditorPropertyLensFlare* page, const QString& name)
    {
        // Looks through the page's control list, whose entries are maps with a "name" and a
        // "widget" kept as a bare pointer. Returns null for a name without a widget entry, which
        // is how the tests see that a control was not built.
        for (const QVariant& entry : page->controlList()) {
            const QVariantMap map = entry.toMap();
            // A void pointer carries no type, so it has to be cast back to the type it was stored
            // as. It goes to QObject first and then down to QWidget, because QWidget has a second
            // base class and a direct cast from void would skip any pointer adjustment.
            if (map.value("name").toString() == name)
                return static_cast<QWidget*>(static_cast<QObject*>(map.value("widget").value<void*>()));
        }
        return nullptr;
    }

    // Holds the resource folder for as long as the test object lives; QTemporaryDir deletes the
    // folder with it.
    QTemporaryDir m_dir;
};

// Follows one page through its life: opened without a flare, the default values of its boxes, one
// flare taken, and the page deactivated.
void TestLensFlaresPage::pageOpens()
{
    const QImage photo = filledPhoto(QSize(480, 320), qRgb(20, 20, 30));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyLensFlare>(editor, "LensFlare");
    QVERIFY(page);
    // The page renders without being asked, so a result has to appear even while no flare is
    // taken.
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    // No flare is taken yet: none is drawn and none is recorded.
    QVERIFY(page->buildActionProperty(false).value("path").toString().isEmpty());
    // Equal sums mean that the run without a flare left the photo's light as it was.
    QCOMPARE(lightSum(page->resultImage()), lightSum(photo));
    QCOMPARE(page->actionName(), QStringLiteral("LensFlare"));
    QCOMPARE(page->flareList()->indexOf(thumbnail("flare-plain")) >= 0, true);
    // The table pairs a box with its expected minimum, maximum and starting value. A change of a
    // default on the page has to be followed here and in resetKeepsTheFlare.
    struct Row {
        CoSliderBox* box;
        double minimum, maximum, value;
    };
    for (const Row& row : {Row{page->brightnessBox(), -100, 100, 0}, Row{page->scaleBox(), 10, 1000, 100},
                           Row{page->angleBox(), -180, 180, 0}, Row{page->aspectRatioBox(), 10, 1000, 100},
                           Row{page->edgeGlareBox(), 0, 100, 100}}) {
        QCOMPARE(row.box->minimum(), row.minimum);
        QCOMPARE(row.box->maximum(), row.maximum);
        QCOMPARE(row.box->value(), row.value);
        // With tracking on, the box reports while it is being dragged and not just on release,
        // which is what lets the picture follow the slider.
        QVERIFY(row.box->hasTracking());
    }
    QVERIFY(!page->tintBox()->isChecked());
    QVERIFY(page->tintColorButton()->isHidden());
    QVERIFY(page->pointItem()->scene());
    QVERIFY(!page->isModified());
    // Reset is available only with something to reset, so it is disabled on a page that is not
    // modified.
    QVERIFY(!page->resetButton()->isEnabled());
    QVERIFY(page->findChild<QFrame*>("separator"));

    pick(page.get(), "flare-plain");
    QVERIFY(page->separator()->isHidden());
    const ActionProperty property = page->buildActionProperty(false);
    QCOMPARE(property.text(), QStringLiteral("filter/lensflare"));
    // The parameters are a QVariantMap, whose keys come out sorted, so the expected list is
    // alphabetical. "controlparameters" is absent because this flare has no controls.
    QCOMPARE(property.parameters().keys(),
             (QStringList{"angle", "aspectratio", "brightness", "edgeglare", "path", "pointparameters", "scale",
                          "seed", "tint", "tintcolor"}));
    // The list handed over the thumbnail, but the record names the description:
    // "flare-plain-t.png" has become "flare-plain.len".
    QCOMPARE(property.value("path").toString(), toResourceUrl(":/res/filter/lensflare/test/flare-plain.len"));
    // The record keeps the seed as an unsigned number, although page->seed() returns an int. That
    // is why other tests convert before they compare the two.
    QCOMPARE(property.value("seed").userType(), int(QMetaType::UInt));
    // Opaque white as alpha, red, green and blue, the colour of an unused tint.
    QCOMPARE(property.value("tintcolor").toUInt(), 0xffffffffu);
    QCOMPARE(property.value("edgeglare").toDouble(), 100.0);
    // The square lies over the dark photo.
    QVERIFY(lightSum(page->resultImage()) > lightSum(photo));
    // Deactivating takes the point item off the scene and drops the result, so anything a test
    // wants from the page has to be read before this call.
    page->deactivate();
    QVERIFY(!page->pointItem()->scene());
    QVERIFY(page->resultImage().isNull());
}

// The seed belongs to the act of changing the flare: taking the current flare again keeps it,
// while a different flare brings a new one.
void TestLensFlaresPage::sameFlareKeepsItsSeed()
{
    PageEditor editor(filledPhoto(QSize(40, 30), qRgb(10, 10, 10)));
    auto page = openShownPage<EditorPropertyLensFlare>(editor, "LensFlare");
    QVERIFY(pageSettled(page.get()));
    pick(page.get(), "flare-plain");
    const int seed = page->seed();
    pick(page.get(), "flare-plain");
    QCOMPARE(page->seed(), seed);
    pick(page.get(), "flare-tint");
    const int other = page->seed();
    QVERIFY(other != seed);
    pick(page.get(), "flare-plain");
    // Coming back to the first flare does not bring its old seed back. Both earlier seeds are
    // ruled out, so the page neither remembers a seed per flare nor keeps the last one.
    QVERIFY(page->seed() != seed);
    QVERIFY(page->seed() != other);
    QCOMPARE(page->buildActionProperty(false).value("seed").toUInt(), uint(page->seed()));
    page->deactivate();
}

// The expected texts follow a pattern: "pos_", the light's number, the light count, and a final 1
// when rotated. The second of three lights is "pos_23", or "pos_231" with rotation, and the places
// beyond the count hold "none".
void TestLensFlaresPage::groupTypes_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("rotate");
    QTest::addColumn<QStringList>("groups");
    QTest::newRow("3 lights") << 3 << false
                              << QStringList{"pos_13", "pos_23", "pos_33", "none", "none", "none", "none", "none"};
    QTest::newRow("3 lights rotated")
        << 3 << true << QStringList{"pos_131", "pos_231", "pos_331", "none", "none", "none", "none", "none"};
    // Eight is the top of the control's range, so here no place is left for "none".
    QTest::newRow("8 lights") << 8 << false
                              << QStringList{"pos_18", "pos_28", "pos_38", "pos_48", "pos_58", "pos_68", "pos_78",
                                             "pos_88"};
}

// Sets the two light controls and checks that the page derives eight "grouptype" values from them
// and records these beside the controls' own values.
void TestLensFlaresPage::groupTypes()
{
    QFETCH(int, number);
    QFETCH(bool, rotate);
    QFETCH(QStringList, groups);
    PageEditor editor(filledPhoto(QSize(40, 30), qRgb(10, 10, 10)));
    auto page = openShownPage<EditorPropertyLensFlare>(editor, "LensFlare");
    QVERIFY(pageSettled(page.get()));
    pick(page.get(), "flare-lights");
    QVERIFY(!page->separator()->isHidden());
    auto* count = qobject_cast<CoSliderBox*>(controlNamed(page.get(), "ies_number"));
    auto* turn = qobject_cast<QCheckBox*>(controlNamed(page.get(), "ies_rotate"));
    QVERIFY(count && turn);
    // The count starts at the default in the description, so setting 3 in the first rows changes
    // nothing.
    QCOMPARE(count->value(), 3.0);
    count->setValue(number);
    // The box reports the user's click, as the panel connects it.
    if (rotate != turn->isChecked())
        turn->click();
    QCOMPARE(turn->isChecked(), rotate);
    // A control's value counts as a modification when it differs from the flare's default. The row
    // with 3 lights and no rotation therefore expects an unmodified page, and the other two rows a
    // modified one.
    QCOMPARE(page->isModified(), number != 3 || rotate);
    const QVariantMap values = page->buildActionProperty(false).value("controlparameters").toMap();
    QCOMPARE(values.value("ies_number").toInt(), number);
    QCOMPARE(values.value("ies_rotate").toBool(), rotate);
    // The keys run from "grouptype1" to "grouptype8" while the list starts at 0, hence i - 1.
    for (int i = 1; i <= 8; ++i)
        QCOMPARE(values.value(QString("grouptype%1").arg(i)).toString(), groups.at(i - 1));
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

// A "$tint" control acts on the page's own tint: taking the flare checks the box and sets the
// colour to the control's default. The test then switches the tint off and on, and at last takes a
// flare without the control.
void TestLensFlaresPage::tintControlOfTheFlare()
{
    PageEditor editor(filledPhoto(QSize(40, 30), qRgb(10, 10, 10)));
    auto page = openShownPage<EditorPropertyLensFlare>(editor, "LensFlare");
    QVERIFY(pageSettled(page.get()));
    pick(page.get(), "flare-tint");
    QVERIFY(page->tintBox()->isChecked());
    QCOMPARE(page->tintColorButton()->color(), QColor(255, 0, 0));
    QVERIFY(!page->tintColorButton()->isHidden());
    QVERIFY(!page->separator()->isHidden());
    // The colour's title and its button.
    QCOMPARE(page->controlWidgets().size(), size_t(2));
    // Unchecking hides the colour button but must not lose the colour. After the box is checked
    // again, the record still holds red, 0xffff0000 with its opaque alpha.
    page->tintBox()->setChecked(false);
    QVERIFY(page->tintColorButton()->isHidden());
    page->tintBox()->setChecked(true);
    QVERIFY(!page->tintColorButton()->isHidden());
    QCOMPARE(page->buildActionProperty(false).value("tintcolor").toUInt(), 0xffff0000u);
    // A flare without the control unchecks the tint and whitens the colour, and drops the controls.
    pick(page.get(), "flare-plain");
    QVERIFY(!page->tintBox()->isChecked());
    QCOMPARE(page->tintColorButton()->color(), QColor(Qt::white));
    QVERIFY(page->controlWidgets().empty());
    QVERIFY(page->separator()->isHidden());
    QVERIFY(!page->buildActionProperty(false).contains("controlparameters"));
    page->deactivate();
}

// Checks that a brightness change is worked out from pictures already in the worker's cache and
// does not render the flare's elements again.
void TestLensFlaresPage::brightnessRecolours()
{
    PageEditor editor(filledPhoto(QSize(480, 320), qRgb(0, 0, 0)));
    auto page = openShownPage<EditorPropertyLensFlare>(editor, "LensFlare");
    QVERIFY(pageSettled(page.get()));
    pick(page.get(), "flare-plain");
    page->brightnessBox()->setValue(-50);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    const QImage dim = page->resultImage();
    // The counts are taken after the first run has ended, so whatever differs later comes from the
    // second change alone.
    const int renders = page->worker()->cache().renderCount();
    const int copies = page->worker()->cache().processedCount();
    QVERIFY(copies > 0);
    page->brightnessBox()->setValue(60);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    // The recoloured copies were dropped before the run: the square is brighter, not reloaded.
    const QImage bright = page->resultImage();
    QCOMPARE(bright.size(), dim.size());
    QVERIFY(lightSum(bright) > lightSum(dim));
    // An equal render count shows that the source picture was reused. An equal number of processed
    // copies, together with a brighter result, shows that new copies took the place of the old
    // ones and were not added to them.
    QCOMPARE(page->worker()->cache().renderCount(), renders);
    QCOMPARE(page->worker()->cache().processedCount(), copies);
    page->deactivate();
}

// Reset brings the page's own boxes back to their defaults but leaves the choice of flare alone:
// its path, its seed and the values of its controls.
void TestLensFlaresPage::resetKeepsTheFlare()
{
    PageEditor editor(filledPhoto(QSize(40, 30), qRgb(10, 10, 10)));
    auto page = openShownPage<EditorPropertyLensFlare>(editor, "LensFlare");
    QVERIFY(pageSettled(page.get()));
    pick(page.get(), "flare-lights");
    auto* count = qobject_cast<CoSliderBox*>(controlNamed(page.get(), "ies_number"));
    QVERIFY(count);
    // Moved away from the default of 3, so that the check after the reset can tell a kept value
    // from a restored one.
    count->setValue(5);
    const int seed = page->seed();
    page->scaleBox()->setValue(300);
    page->edgeGlareBox()->setValue(20);
    page->angleBox()->setValue(45);
    page->tintBox()->setChecked(true);
    QVERIFY(page->resetButton()->isEnabled());
    // Lets the run with the changed values finish first, so that the reset acts on a page at rest.
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->resetButton()->click();
    // The page counts as unmodified even though the light count is still 5, because after a reset
    // the kept control values are the new starting point.
    QVERIFY(!page->isModified());
    QVERIFY(!page->resetButton()->isEnabled());
    QCOMPARE(page->scaleBox()->value(), 100.0);
    QCOMPARE(page->edgeGlareBox()->value(), 100.0);
    QCOMPARE(page->angleBox()->value(), 0.0);
    QVERIFY(!page->tintBox()->isChecked());
    QVERIFY(page->tintColorButton()->isHidden());
    QCOMPARE(page->seed(), seed);
    QCOMPARE(count->value(), 5.0);
    QCOMPARE(page->buildActionProperty(false).value("path").toString(),
             toResourceUrl(":/res/filter/lensflare/test/flare-lights.len"));
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

// Applies a flare and checks that the history receives the same values the page was showing.
void TestLensFlaresPage::pageApplies()
{
    const QImage photo = filledPhoto(QSize(40, 30), qRgb(10, 10, 10));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyLensFlare>(editor, "LensFlare");
    QVERIFY(pageSettled(page.get()));
    pick(page.get(), "flare-plain");
    page->scaleBox()->setValue(200);
    // The last property follows the box with a delay. Waiting for the scale of 200 to arrive there
    // makes sure that the change has reached a run before apply is clicked.
    QTRY_COMPARE_WITH_TIMEOUT(page->lastProperty().value("scale").toDouble(), 200.0, 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The history already has one entry for the opened photo, so the applied flare brings it to
    // two and stands at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("LensFlare"));
    QCOMPARE(recorded.value("scale").toDouble(), 200.0);
    QCOMPARE(recorded.value("seed").toUInt(), uint(page->seed()));
    QCOMPARE(recorded.value("resourceMap").toInt(), 0);
}

// Runs the worker without a page and checks the timing text that testing mode writes over the
// picture.
void TestLensFlaresPage::testingModeTimings()
{
    const QString path = m_dir.path() + "/timed.len";
    // The object refers to the resource "e", whose type "x" draws nothing, as the first run below
    // confirms. On a black photo, any light in the second run is therefore the timing text.
    QVERIFY(write(path, "{\"resources\": {\"e\": {\"type\": \"x\"}}, \"objects\": [{\"file\": \"$e\"}]}"));
    const QImage photo = filledPhoto(QSize(400, 120), qRgb(0, 0, 0));
    const QVariantMap parameters{{"path", path}, {"seed", 4u}, {"scale", 100}, {"aspectratio", 100}};
    // Whether any pixel of the rectangle is lit.
    const auto lit = [](const QImage& image, const QRect& rect) {
        // Both ends are included, as QRect::right() and bottom() name the last column and row
        // inside: QRect(20, 4, 150, 18) covers x from 20 to 169 and y from 4 to 21. The threshold
        // of 100 passes over the faint edges of smoothed letters, and the first lit pixel ends the
        // search.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (qGray(image.pixel(x, y)) > 100)
                    return true;
        return false;
    };
    FilterLensFlareWorker worker;
    QVERIFY(!lit(worker.process(photo, parameters, 0, 100), photo.rect()));
    setTestingMode(true);
    // Empties the worker's cache between the two runs, so that the second starts from nothing as
    // the first did.
    worker.resetCache(QVariant());
    const QImage timed = worker.process(photo, parameters, 0, 100);
    // Testing mode is global, so it is switched off before the checks. A failing check leaves the
    // function at once and would otherwise carry the mode into the tests after it.
    setTestingMode(false);
    // The total on the first line; the picture's name, then its size and time, on the next.
    QVERIFY(lit(timed, QRect(20, 4, 150, 18)));
    QVERIFY(lit(timed, QRect(20, 28, 40, 18)));
    // The dark stretch from x 100 to 209 separates the name on the left from the size and time
    // that start further right. The last check wants everything from y 60 down dark, which limits
    // the text to two lines.
    QVERIFY(!lit(timed, QRect(100, 28, 110, 18)));
    QVERIFY(lit(timed, QRect(220, 28, 150, 18)));
    QVERIFY(!lit(timed, QRect(0, 60, 400, 60)));
}

// Opens the page on the built-in resources and renders one of the flares listed there.
void TestLensFlaresPage::shippedTestFlaresList()
{
    // The path is cleared just while the page is built, since that is when the list is filled. It
    // is restored before the first check, so that a failure here cannot leave later tests without
    // their folder.
    setExternalResourcePath(QString());
    const QImage photo = filledPhoto(QSize(480, 320), qRgb(0, 0, 0));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyLensFlare>(editor, "LensFlare");
    setExternalResourcePath(m_dir.path());
    QVERIFY(pageSettled(page.get()));
    // Written out in full, because toResourceUrl() would now give a path in the temporary folder.
    // That also rules out thumbnail() and pick() for this test.
    const QString glow = ":/res/filter/lensflare/test/test-glow-t.png";
    QVERIFY(page->flareList()->indexOf(glow) >= 0);
    QVERIFY(page->flareList()->indexOf(":/res/filter/lensflare/test/test-ring-t.png") >= 0);
    page->flareList()->setCurrentFilePath(glow);
    emit page->flareList()->fileSelected(glow, false);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    QCOMPARE(page->lastProperty().value("path").toString(), QStringLiteral(":/res/filter/lensflare/test/test-glow.len"));
    QVERIFY(lightSum(page->resultImage()) > lightSum(photo));
    page->deactivate();
}

// Follows a lamp control from its first value to a shape chosen in the popup, and checks that the
// page records the photometric file and not the picture.
void TestLensFlaresPage::lightShapeControlOfTheFlare()
{
    PageEditor editor(filledPhoto(QSize(40, 30), qRgb(10, 10, 10)));
    auto page = openShownPage<EditorPropertyLensFlare>(editor, "LensFlare");
    QVERIFY(pageSettled(page.get()));
    pick(page.get(), "flare-lamp");
    auto* button = qobject_cast<EditorFilmLightShapeButton*>(controlNamed(page.get(), "lamp"));
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QVERIFY(button->livePreview());
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QCOMPARE(button->minimumSize(), QSize(32, 24));
    // The title shares the button's row of its own.
    auto* row = rowOf(page.get(), button);
    QVERIFY(row);
    auto* title = qobject_cast<QLabel*>(row->itemAtPosition(0, 0)->widget());
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Lamp"));
    // A new button shows the first lamp of "/free"; the control reports its IES file.
    const QString root = toResourceUrl(":/res/filter/lightshape");
    QCOMPARE(button->filePath(), root + "/free/shape-101.png");
    // The lamp picture is 100 pixels wide and its thumbnail is half of that.
    QCOMPARE(button->thumbnail().width(), 50);
    QCOMPARE(page->buildActionProperty(false).value("controlparameters").toMap().value("lamp").toString(),
             root + "/free/shape-101.ies");

    // Clicking a shape in the popup takes it and closes the popup; the page renders with it.
    EditorFilmLightShapeListPopup* popup = openShapePopup(button);
    QVERIFY(popup);
    // The pointer turns null when the popup is deleted, so waiting on it covers both the closing
    // and the deletion.
    QPointer<EditorFilmLightShapeListPopup> alive(popup);
    QCOMPARE(popup->listWidget()->currentFilePath(), button->filePath());
    QSignalSpy chosen(button, &EditorFilmLightShapeButton::fileSelected);
    // A press on the item is enough to choose it. No release and no click on "ok" is sent.
    QVERIFY(pointAtEntry(popup->listWidget(), root + "/zud/shape-150.jpg", QEvent::MouseButtonPress));
    QTRY_VERIFY(!alive);
    QCOMPARE(button->filePath(), root + "/zud/shape-150.jpg");
    QCOMPARE(chosen.last().at(0).toString(), root + "/zud/shape-150.jpg");
    // The picture "shape-150.jpg" is recorded as "shape-150.ies": the folder and base name stay
    // and the extension changes. The wait is needed because the last property changes with a later
    // run.
    QTRY_COMPARE_WITH_TIMEOUT(page->lastProperty().value("controlparameters").toMap().value("lamp").toString(),
                              root + "/zud/shape-150.ies", 10000);
    QVERIFY(page->isModified());
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

// With live preview, moving over a shape changes the button and the page at once, yet the shape is
// not taken until it is pressed. The test leaves the popup by three ways and expects the committed
// shape to be back after each.
void TestLensFlaresPage::lightShapeHoverIsTakenBack()
{
    PageEditor editor(filledPhoto(QSize(40, 30), qRgb(10, 10, 10)));
    auto page = openShownPage<EditorPropertyLensFlare>(editor, "LensFlare");
    QVERIFY(pageSettled(page.get()));
    pick(page.get(), "flare-lamp");
    auto* button = qobject_cast<EditorFilmLightShapeButton*>(controlNamed(page.get(), "lamp"));
    QVERIFY(button);
    const QString root = toResourceUrl(":/res/filter/lightshape");
    const QString first = root + "/free/shape-101.png", wide = root + "/free/shape-205-wide.png";

    // The first pass leaves through "ok" and the second by closing the popup. Both have hovered
    // over another shape before, and both have to end with the first one.
    for (const bool viaOk : {true, false}) {
        EditorFilmLightShapeListPopup* popup = openShapePopup(button);
        QVERIFY(popup);
        QPointer<EditorFilmLightShapeListPopup> alive(popup);
        QVERIFY(popup->livePreview());
        // Hovering previews the shape at once, through the page's own run.
        QVERIFY(pointAtEntry(popup->listWidget(), wide, QEvent::MouseMove));
        QCOMPARE(button->filePath(), wide);
        QTRY_COMPARE_WITH_TIMEOUT(page->lastProperty().value("controlparameters").toMap().value("lamp").toString(),
                                  root + "/free/shape-205-wide.ies", 10000);
        // Created after the preview has arrived, so it records just what leaving the popup
        // reports.
        QSignalSpy chosen(button, &EditorFilmLightShapeButton::fileSelected);
        if (viaOk)
            popup->findChild<CoIconButton*>("apply")->click();
        else
            popup->close(); // as a click outside the popup closes it
        QTRY_VERIFY(!alive);
        // "ok" after only hovering, or closing, reports the committed shape again.
        QVERIFY(!chosen.isEmpty());
        QCOMPARE(chosen.last().at(0).toString(), first);
        QCOMPARE(button->filePath(), first);
        QTRY_COMPARE_WITH_TIMEOUT(page->lastProperty().value("controlparameters").toMap().value("lamp").toString(),
                                  root + "/free/shape-101.ies", 10000);
        // The page has to be at rest before the next pass opens a popup and previews again.
        QVERIFY(pageSettled(page.get()));
    }

    // "cancel" straight after opening changes nothing.
    EditorFilmLightShapeListPopup* popup = openShapePopup(button);
    QVERIFY(popup);
    QPointer<EditorFilmLightShapeListPopup> alive(popup);
    QSignalSpy chosen(button, &EditorFilmLightShapeButton::fileSelected);
    popup->findChild<CoIconButton*>("cancel")->click();
    QTRY_VERIFY(!alive);
    // Nothing was hovered over here, so there is no preview to undo and no signal is due. In the
    // passes above, a report was needed to take the preview back.
    QVERIFY(chosen.isEmpty());
    QCOMPARE(button->filePath(), first);
    page->deactivate();
}

// Checks the list of shapes as data first, then the popup of a button that stands outside the
// page.
void TestLensFlaresPage::lightShapeList()
{
    const QString root = toResourceUrl(":/res/filter/lightshape");
    // Reads the folder without a popup or a button. The result is a single group without a name,
    // although the shapes lie in two folders.
    const QList<CoImageListCategory> groups = EditorFilmLightShapeListPopup::loadShapeList(root);
    QCOMPARE(groups.size(), 1);
    QVERIFY(groups.first().name.isEmpty());
    QStringList names, titles, files;
    for (const CoImageListItem& item : groups.first().items) {
        names << item.name;
        titles << item.title;
        files << item.filePath;
        QCOMPARE(item.color, QColor(Qt::darkGray));
    }
    // "/free" and "/zud" merged and sorted by name; "beam-1" has no category.
    QCOMPARE(names, (QStringList{"shape-101", "shape-150", "shape-205-wide"}));
    // The title is the name without its category prefix and first dash, with a further dash turned
    // into a space: "shape-205-wide" becomes "205 wide".
    QCOMPARE(titles, (QStringList{"101", "150", "205 wide"}));
    QCOMPARE(files.at(1), root + "/zud/shape-150.jpg");
    // A folder that does not exist gives an empty list and not a list with one empty group.
    QCOMPARE(EditorFilmLightShapeListPopup::loadShapeList(m_dir.path() + "/none").size(), 0);

    // A plain widget as host gives the button a known place near the top of the screen, with room
    // for the popup below it. The host owns the button and deletes it at the end of the function.
    QWidget host;
    host.setGeometry(100, 0, 400, 300);
    auto* button = new EditorFilmLightShapeButton(&host);
    button->setGeometry(180, 2, 40, 24);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto* popup = openShapePopup(button);
    QVERIFY(popup);
    QVERIFY(!popup->isCloseButtonVisible());
    QVERIFY(popup->findChild<QFrame*>("bottom"));
    QCOMPARE(popup->findChild<CoIconButton*>("apply")->text(), popup->tr("ok"));
    QCOMPARE(popup->findChild<CoIconButton*>("cancel")->text(), popup->tr("cancel"));
    // The button was not told to preview, so its popup does not either. On the page, the same
    // button has live preview on.
    QVERIFY(!popup->livePreview());
    QCOMPARE(popup->listWidget()->indexOf(root + "/free/shape-205-wide.png"), 2);
    // The popup hangs centred below the button.
    const QRect anchor(button->mapToGlobal(QPoint()), button->size());
    // QRect::center() rounds down to whole pixels, so the centres of an even and an odd width may
    // differ by one.
    QVERIFY(qAbs(popup->geometry().center().x() - anchor.center().x()) <= 1);
    const QPoint below = CoPopup::anchorPoint(anchor, Qt::AlignHCenter | Qt::AlignBottom,
                                              Qt::AlignHCenter | Qt::AlignTop, popup->size());
    // Checked before the position, since the comparison that follows rests on a popup that fits
    // between the button and the bottom of the screen.
    QVERIFY(below.y() + popup->height() <= QApplication::primaryScreen()->availableGeometry().bottom());
    QCOMPARE(popup->pos(), below);
    popup->reject();
}

// The widths tell one halving from a fit to a fixed size: 200 becomes 100 and is not halved again
// to 50, while 40 stays as it is.
void TestLensFlaresPage::lightShapeThumbnail_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("width");
    QTest::newRow("100 wide is halved") << "/free/shape-101.png" << 50;
    QTest::newRow("200 wide is halved once") << "/free/shape-205-wide.png" << 100;
    QTest::newRow("40 wide is kept") << "/zud/shape-150.jpg" << 40;
    // The file does not exist. A null image has width 0, and the test uses that value as its sign
    // for "no picture".
    QTest::newRow("unreadable gives no picture") << "/free/missing.png" << 0;
}

// Checks one file in three ways: loaded by the static function, set on a button, and drawn by that
// button into an image.
void TestLensFlaresPage::lightShapeThumbnail()
{
    QFETCH(QString, file);
    QFETCH(int, width);
    const QString path = toResourceUrl(":/res/filter/lightshape") + file;
    const QImage thumbnail = EditorFilmLightShapeButton::loadThumbnail(path);
    QCOMPARE(thumbnail.width(), width);
    // The row without a picture has no pixel format to compare.
    if (width)
        QCOMPARE(thumbnail.format(), QImage::Format_ARGB32_Premultiplied);
    // setFilePath shows the file without reporting it.
    EditorFilmLightShapeButton button;
    QSignalSpy chosen(&button, &EditorFilmLightShapeButton::fileSelected);
    button.setFilePath(path);
    QCOMPARE(button.filePath(), path);
    QCOMPARE(button.thumbnail().width(), width);
    // Silence matters to the callers: a button set from stored values must not look like a choice
    // made by the user.
    QVERIFY(chosen.isEmpty());
    QImage face(40, 30, QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent, so an opaque pixel afterwards can only come from drawContent().
    face.fill(0);
    QPainter painter(&face);
    button.drawContent(&painter, QRectF(0, 0, 40, 30));
    painter.end();
    // The frame is always drawn; the picture fills the inset rectangle when there is one.
    QCOMPARE(qAlpha(face.pixel(0, 15)), 255);
    // The middle of the face is white exactly when there is a picture, because the lamp pictures
    // are white. The comparison on the left has to agree with width > 0 in both directions.
    QCOMPARE(face.pixel(20, 15) == qRgb(255, 255, 255), width > 0);
}

// A stored lamp may name any picture: one of the user's that takes long to decode is decoded on a
// pool thread behind the page's busy ring, the window's thread keeps serving, and the button
// shows it when it arrives.
void TestLensFlaresPage::largeLampPictureDecodesOffTheWindowThread()
{
    // A folder apart from the resource folder, as a user's own picture would be.
    QTemporaryDir own;
    QVERIFY(own.isValid());
    const QString path = own.filePath("lamp.jpg");
    {
        // Grained above, flat red below; progressive, so that decoding it costs more.
        QImage picture(8000, 4000, QImage::Format_RGB32);
        // The fixed start value gives the same grain on each run. The unsigned product wraps at 32
        // bits, and the top three bytes become the colour: the first step gives 7 * 1664525 +
        // 1013904223 = 1025555898, which is the pixel (61, 32, 189).
        quint32 seed = 7;
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                // The grain takes long to decode, and the flat red half gives a colour that can
                // still be recognised after lossy compression and halving.
                line[x] = y < 2000 ? qRgb(seed >> 24, (seed >> 16) & 255, (seed >> 8) & 255) : qRgb(255, 0, 0);
            }
        }
        QVERIFY(TestSupport::writeSlowJpeg(path, picture));
    }
    QElapsedTimer clock;
    clock.start();
    // The static function decodes on the calling thread, which gives the time to compare with. The
    // size shows one halving, from 8000 by 4000 to 4000 by 2000. The time is only printed, as it
    // depends on the machine.
    QCOMPARE(EditorFilmLightShapeButton::loadThumbnail(path).size(), QSize(4000, 2000));
    const qint64 decodeMs = clock.elapsed();

    PageEditor editor(filledPhoto(QSize(40, 30), qRgb(10, 10, 10)));
    auto page = openShownPage<EditorPropertyLensFlare>(editor, "LensFlare");
    QVERIFY(pageSettled(page.get()));
    pick(page.get(), "flare-lamp");
    auto* button = qobject_cast<EditorFilmLightShapeButton*>(controlNamed(page.get(), "lamp"));
    QVERIFY(button);
    // The turns the window serves while the picture decodes: none if its thread waits for it.
    TestSupport::TickGaps gaps;
    // Limits the count to turns during which the button is loading, so that turns before and after
    // do not add to it. The function holds a plain pointer, and the button has to outlive the
    // counting.
    gaps.countWhile([button] { return button->isLoading(); });
    gaps.start();
    button->setFilePath(path);
    // The path changes at once while the picture follows later, so a record made in between
    // already names the new lamp.
    QCOMPARE(button->filePath(), path);
    // No event has been processed since the call, so the finished picture cannot have been
    // delivered yet.
    QVERIFY(button->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!button->isLoading(), 30000);
    gaps.stop();
    qDebug() << "the picture takes" << decodeMs << "ms;" << gaps.servedWhileBusy << "turns served meanwhile";
    // Were the picture decoded on the window's thread, the event loop would stand still and no
    // turn would be counted. Two turns are enough to show that it kept running, without asking for
    // a particular speed.
    QVERIFY2(gaps.servedWhileBusy >= 2,
             qPrintable(QStringLiteral("the window served %1 turns while the picture decoded").arg(gaps.servedWhileBusy)));
    const QImage thumbnail = button->thumbnail();
    QCOMPARE(thumbnail.size(), QSize(4000, 2000));
    QCOMPARE(thumbnail.format(), QImage::Format_ARGB32_Premultiplied);
    // Row 1800 of the thumbnail is row 3600 of the picture, well inside the red half that starts
    // at 2000. The limits of 240 and 16 leave room for the changes JPEG makes to colours.
    const QRgb red = thumbnail.pixel(2000, 1800);
    QVERIFY2(qRed(red) > 240 && qGreen(red) < 16 && qBlue(red) < 16, qPrintable(QString::number(red, 16)));
    // Another lamp asked for meanwhile wins: the slower answer is dropped.
    button->setFilePath(path);
    // Follows directly on the slow request, so the large picture is still being decoded when the
    // small one is asked for. The button shows this one without a loading phase.
    button->setFilePath(toResourceUrl(":/res/filter/lightshape") + "/free/shape-101.png");
    QVERIFY(!button->isLoading());
    QCOMPARE(button->thumbnail().width(), 50);
    // Waiting for the pool ends the decoding but delivers no events. The short qWait() after it
    // runs the event loop, so that a late answer would arrive here and change the width from 50 if
    // it were accepted.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QTest::qWait(20);
    QCOMPARE(button->thumbnail().width(), 50);
    // A button closed while its picture decodes takes nothing.
    auto* closing = new EditorFilmLightShapeButton;
    closing->setFilePath(path);
    QVERIFY(closing->isLoading());
    delete closing;
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QTest::qWait(20);
    page->deactivate();
}

// Checks the built-in lamps instead of those in the temporary folder.
void TestLensFlaresPage::shippedLightShapes()
{
    // Both the new button and the list look up their folder while the path is cleared. What they
    // found stays valid after the path is set back.
    setExternalResourcePath(QString());
    EditorFilmLightShapeButton button;
    const QList<CoImageListCategory> groups =
        EditorFilmLightShapeListPopup::loadShapeList(EditorFilmLightShapeButton::shapeRoot());
    setExternalResourcePath(m_dir.path());
    QCOMPARE(button.filePath(), QStringLiteral(":/res/filter/lightshape/free/shape-101.png"));
    // These pictures are narrower than those the setup writes, whose first lamp gives a thumbnail
    // of 50.
    QCOMPARE(button.thumbnail().width(), 32);
    QVERIFY(!groups.isEmpty());
    int listed = 0;
    for (const CoImageListCategory& group : groups) {
        for (const CoImageListItem& item : group.items) {
            ++listed;
            // Every listed lamp has its photometric file beside it.
            QVERIFY2(QFile::exists(lightShapeIesPath(item.filePath)), qPrintable(item.filePath));
        }
    }
    // Without this, an empty list would pass the loop above unnoticed.
    QVERIFY(listed > 1);
}

// Takes a flare with six controls, checks the widgets and values made from them, and then checks
// that another flare removes them completely.
void TestLensFlaresPage::controlPanelOfTheFlare()
{
    PageEditor editor(filledPhoto(QSize(40, 30), qRgb(10, 10, 10)));
    auto page = openShownPage<EditorPropertyLensFlare>(editor, "LensFlare");
    QVERIFY(pageSettled(page.get()));
    pick(page.get(), "flare-plain");
    // Widgets and layouts released by deleteLater() stay children of the page until the deferred
    // deletion is delivered. Delivering it now keeps leftovers out of the count below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The number of grids without any controls, to which the page has to return at the end.
    const int grids = page->findChildren<QGridLayout*>().size();
    pick(page.get(), "flare-panel");

    // A title list joins its keys' translations; a reversed three-number range mirrors its
    // middle stop and shows the default 30 as 70, and the page records 30.
    auto* level = qobject_cast<CoSliderBox*>(controlNamed(page.get(), "level"));
    QVERIFY(level);
    QVERIFY(level->isVisible());
    QCOMPARE(level->slider()->label(), QStringLiteral("Glow level"));
    QCOMPARE(level->value(), 70.0);
    QVERIFY(level->hasTracking());
    QCOMPARE(page->buildActionProperty(false).value("controlparameters").toMap().value("level").toDouble(), 30.0);
    // Four numbers: minimum, stops, maximum.
    auto* steps = qobject_cast<CoSliderBox*>(controlNamed(page.get(), "steps"));
    QVERIFY(steps);
    QCOMPARE(steps->minimum(), 0.0);
    QCOMPARE(steps->maximum(), 100.0);
    QCOMPARE(steps->value(), 50.0);

    // A check box reports clicks; the colour sits on a row of its own beside its title.
    auto* wide = qobject_cast<QCheckBox*>(controlNamed(page.get(), "wide"));
    QVERIFY(wide && wide->isChecked());
    QCOMPARE(wide->text(), QStringLiteral("Wide"));
    auto* warm = qobject_cast<CoColorButton*>(controlNamed(page.get(), "warm"));
    QVERIFY(warm);
    QCOMPARE(warm->color(), QColor(255, 128, 0));
    // The colour and its title share a small grid of their own, with the title in the first cell.
    QGridLayout* row = rowOf(page.get(), warm);
    QVERIFY(row);
    QCOMPARE(qobject_cast<QLabel*>(row->itemAtPosition(0, 0)->widget())->text(), QStringLiteral("Warm"));
    // A colour of two numbers builds nothing; a constant no widget, but its value travels.
    QVERIFY(!controlNamed(page.get(), "odd"));
    // The two sliders and the check box count one each, and the colour counts two with its title.
    // The colour "odd" and the constant "k" add none.
    QCOMPARE(page->controlWidgets().size(), size_t(5));
    const QVariantMap values = page->buildActionProperty(false).value("controlparameters").toMap();
    // Opaque alpha followed by 255, 128 and 0 in hexadecimal.
    QCOMPARE(values.value("warm").toUInt(), 0xffff8000u);
    QCOMPARE(values.value("k").toInt(), 4);
    QCOMPARE(values.value("wide").toBool(), true);
    // The rejected colour leaves no value either, so the worker is not handed half a colour.
    QVERIFY(!values.contains("odd"));

    wide->click();
    // The click has to travel through a run of the page before the last property shows it.
    QTRY_VERIFY_WITH_TIMEOUT(!page->lastProperty().value("controlparameters").toMap().value("wide").toBool(), 10000);
    QVERIFY(pageSettled(page.get()));

    // Another flare drops the controls and the colour's row with them.
    pick(page.get(), "flare-plain");
    // The removed controls are deleted late as well, so the comparison with the first count needs
    // the same delivery again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(page->controlWidgets().empty());
    QCOMPARE(page->findChildren<QGridLayout*>().size(), grids);
    page->deactivate();
}

// Renders three built-in flares and checks where their light falls, then replays the recorded
// property and compares pixels.
void TestLensFlaresPage::shippedPaintedFlaresRender()
{
    setExternalResourcePath(QString());
    const QImage photo = filledPhoto(QSize(256, 256), qRgb(0, 0, 0));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyLensFlare>(editor, "LensFlare");
    setExternalResourcePath(m_dir.path());
    QVERIFY(pageSettled(page.get()));
    // Every painted type but the gradient's; the one-glow preset and the rays keep to the light.
    for (const char* name : {"test/test-painted", "test/test-softglow", "test/test-rays"}) {
        // False for "test-painted" alone, whose elements may reach the corners of the picture.
        const bool keepsToTheLight = QLatin1String(name) != QLatin1String("test/test-painted");
        const QString thumb = QStringLiteral(":/res/filter/lensflare/%1-t.png").arg(QLatin1String(name));
        QVERIFY2(page->flareList()->indexOf(thumb) >= 0, name);
        page->flareList()->setCurrentFilePath(thumb);
        emit page->flareList()->fileSelected(thumb, false);
        QVERIFY(pageSettled(page.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 20000);
        const QImage result = page->resultImage();
        // Brightest at the light point, black in the corners.
        const QPointF light = page->lastProperty().value("pointparameters").toMap().value("headerpos").toPointF();
        QPoint brightest;
        // Starts below any grey level, so even a black picture sets a position. Of equally bright
        // pixels, the first one in reading order is kept.
        int most = -1;
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x)
                if (qGray(result.pixel(x, y)) > most) {
                    most = qGray(result.pixel(x, y));
                    brightest = QPoint(x, y);
                }
        const QPointF at(light.x() * result.width(), light.y() * result.height());
        // The rays' brightest streak may run a little off the point; the glows peak on it.
        const bool rays = QLatin1String(name) == QLatin1String("test/test-rays");
        // Required of all three flares, the rays included: the point itself is clearly lit, even
        // where the brightest pixel lies elsewhere.
        QVERIFY(qGray(result.pixel(at.toPoint())) > 150);
        QVERIFY2(rays || QLineF(at, brightest).length() < 12,
                 qPrintable(QString("%1: %2,%3 vs %4,%5").arg(name).arg(brightest.x()).arg(brightest.y()).arg(at.x()).arg(at.y())));
        QVERIFY(most > 200);
        // On black, a corner of grey 16 or more would mean that a glow or a ray runs on to the
        // edge of the picture.
        for (const QPoint& corner : {QPoint(0, 0), QPoint(255, 0), QPoint(0, 255), QPoint(255, 255)})
            QVERIFY2(!keepsToTheLight || qGray(result.pixel(corner)) < 16, qPrintable(QString("%1 corner %2,%3: %4").arg(name).arg(corner.x())
                                                                       .arg(corner.y()).arg(qGray(result.pixel(corner)))));
        // The recorded property replayed twice by a bare worker gives the same pixels, and they
        // are the pixels the page showed (its softened elements included).
        const QVariantMap recorded = page->lastProperty().parameters();
        // Each replay uses a worker of its own, so equal pixels cannot come from a shared cache.
        // They show that the recorded values, seed included, decide the picture fully.
        const QImage replayed = FilterLensFlareWorker().process(photo, recorded, 0, 100);
        QCOMPARE(FilterLensFlareWorker().process(photo, recorded, 0, 100), replayed);
        // The page may hold its result in another pixel format, so the replay is converted first;
        // images in different formats need not compare as equal.
        QCOMPARE(replayed.convertToFormat(result.format()), result);
    }
    page->deactivate();
}

// The shipped painted preset through the page on a photo the size of the one it was seen on:
// the rainbow ring (mirrored through the axis centre) fades out above its top, with no hard
// straight edge where its picture ended.
void TestLensFlaresPage::paintedRainbowFadesOut()
{
    // Cleared for opening the page and restored right after, so that its list shows the built-in
    // flares.
    setExternalResourcePath(QString());
    const QImage photo = filledPhoto(QSize(1600, 1067), qRgb(0, 0, 0));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyLensFlare>(editor, "LensFlare");
    setExternalResourcePath(m_dir.path());
    QVERIFY(pageSettled(page.get()));
    const QString thumb = QStringLiteral(":/res/filter/lensflare/test/test-painted-t.png");
    QVERIFY(page->flareList()->indexOf(thumb) >= 0);
    // The points are placed before the flare is taken, so that its first run already uses them.
    page->pointItem()->setPointMap({{"headerpos", QPointF(0.29, 0.19)}, {"centerpos", QPointF(0.5, 0.5)}});
    page->pointItem()->applyPointMap();
    page->flareList()->setCurrentFilePath(thumb);
    emit page->flareList()->fileSelected(thumb, false);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 30000);
    const QVariantMap points = page->lastProperty().value("pointparameters").toMap();
    // Makes sure that the run used the point set above, as the columns further down are worked out
    // from it. A difference of 0.001 is 1.6 pixels on a width of 1600.
    QVERIFY(QLineF(points.value("headerpos").toPointF(), QPointF(0.29, 0.19)).length() < 1e-3);
    const QImage result = page->resultImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(result.size(), photo.size());
    // Mirrors the light through the centre: twice (0.5, 0.5) minus (0.29, 0.19) is (0.71, 0.81),
    // which is about pixel 1136, 864 on this photo.
    const QPointF mirrored = points.value("centerpos").toPointF() * 2 - points.value("headerpos").toPointF();
    const QPoint centre(int(mirrored.x() * result.width()), int(mirrored.y() * result.height()));
    // Columns just right of the ring's gap, from well above the ring down into its outer band
    // (the ring's radius is 0.45 of the photo's short side).
    const int radius = int(0.45 * result.height());
    // Takes the strongest channel and not the grey level, because a band of one pure colour looks
    // dark in grey: blue 200 has a grey of 31 but a level of 200.
    const auto level = [&](int x, int y) {
        const QRgb p = result.pixel(x, y);
        return qMax(qRed(p), qMax(qGreen(p), qBlue(p)));
    };
    // Six columns, 8 to 48 pixels right of the ring's centre. With the centre at row 864, each is
    // read from row 304 to 413, and the look at y + 1 reaches row 414, all inside the photo.
    for (int x = centre.x() + 8; x <= centre.x() + 48; x += 8) {
        int brightest = 0, step = 0;
        for (int y = centre.y() - radius - 80; y < centre.y() - radius + 30; ++y) {
            brightest = qMax(brightest, level(x, y));
            // Keeps the largest difference between two neighbouring pixels of the column. A hard
            // edge shows as one large step, a fade as many small ones.
            step = qMax(step, qAbs(level(x, y + 1) - level(x, y)));
        }
        // Proves that the column does cross the ring. On a black column the check for small steps
        // would pass without saying anything.
        QVERIFY2(brightest > 20, qPrintable(QString("column %1: brightest %2").arg(x).arg(brightest)));
        // Up to 8 of 255 levels between neighbours counts as a smooth fade.
        QVERIFY2(step <= 8, qPrintable(QString("column %1: a step of %2 levels").arg(x).arg(step)));
    }
    page->deactivate();
}

// Builds a main function with a QApplication, which the widgets in these tests need. The generated
// moc file is included below it because the class with Q_OBJECT is declared in a source file and
// not in a header.
QTEST_MAIN(TestLensFlaresPage)

#include "tst_lensflarespage.moc"
