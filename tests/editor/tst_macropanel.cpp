// The macro player over macro files written by the editor's own writer, and the basic mode's
// panels: which panel an action opens and what its end records.
#include "common/pickers/CoBrush.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "VariantPaths.h"
#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoWaitingWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/decor/EditorDecorationPanel.h"
#include "editor/distort/EditorTransformPanelBase.h"
#include "editor/threed/Editor3DCurlPanel.h"
#include "editor/threed/Editor3DPanel.h"
#include "editor/decor/EditorDecorationPropWidget.h"
#include "editor/decor/EditorFramePropWidget.h"
#include "editor/film/EditorFilmPanel.h"
#include "editor/macro/MacroFile.h"
#include "editor/mask/EditorMaskContext.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/page/EditorWidget.h"
#include "editor/project/ProjectEntries.h"
#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectWriter.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/shell/bars/EditorBottomFrame.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/macro/EditorMacroPanel.h"
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/shell/pages/EditorPropertyFactory.h"
#include "editor/pagebase/EditorPropertyBox.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/pagebase/EditorPropertyWidget.h"
#include "editor/shell/modes/EditorBasicMode.h"
#include "editor/shell/panels/EditorRotatePanel.h"
#include "editor/shell/sidemenu/EditorSideFrame.h"
#include "editor/render/OpenglSurfaceContainer.h"
#include "image/Image.h"

#include "EditorPageFixture.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QCheckBox>
#include <functional>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QtTest>
#include <QOffscreenSurface>

#include <limits>
#include <memory>

namespace {

// Red follows x and green follows y, with blue fixed at 90, so a flip on either axis changes the
// picture and no pixel is ever black. At 60 x 40 the pixel (59, 0) is (255, 0, 90) and (0, 39) is
// (0, 255, 90). qMax(1, ...) keeps a width or height of one from dividing by zero.
QImage gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 255) / qMax(1, w - 1), (y * 255) / qMax(1, h - 1), 90));
    return image;
}

// A page with a photo open, driven through the signal its side menu emits, so a test takes the
// route from the menu to the panel without needing the menu's widgets. Each test builds its own
// Page, so history and photo start fresh.
struct Page : EditorPageFixture {
    Page(const QImage& image = gradient(60, 40)) : EditorPageFixture(image) {}
    void choose(const QString& id, const QString& text = QString())
    {
        emit area()->sideFrame()->menuSelected(id, text);
    }
    // Hands the macro over as a map that is already read. The visible panel is taken as soon as
    // the emit returns, so this counts on the player opening within the emit. It returns null when
    // the visible panel is not a macro player, which is why callers verify the pointer first.
    EditorMacroPanel* play(const QVariantMap& macro)
    {
        emit area()->sideFrame()->menuSelected(QStringLiteral("Macro"), macro);
        return qobject_cast<EditorMacroPanel*>(EditorPanel::visiblePanel());
    }
};

// Builds one step as the history would hold it. The macro id picks the worker, and mid(6) drops
// the six characters of "BASIC_" for the plain id: "BASIC_FlipH" gives "FlipH". The name doubles
// as the text shown to the user, which later checks on left-out steps rely on. A time of 0 means
// that none was recorded.
ActionProperty step(const QString& name, const QVariantMap& parameters, const QString& macroId, qint64 time = 0)
{
    ActionProperty action(name, parameters);
    action.setMacroId(macroId);
    action.setId(macroId.mid(6));
    action.setText(name);
    action.setProcessingTime(time);
    return action;
}

// The left-right flip. Two of them cancel out, and one equals source.mirrored(true, false), so
// tests can compute the expected photo without the filter code.
ActionProperty flip(qint64 time = 0)
{
    return step("Flip", {{"direction", "x"}}, "BASIC_FlipH", time);
}

// Turns each colour channel into 255 minus itself: (200, 90, 40) becomes (55, 165, 215), the
// colour the mask test and the screenshot look for.
ActionProperty negative(qint64 time = 0)
{
    return step("Color", {{"mode", "Negative"}}, "BASIC_Negative", time);
}

// Writes the steps as the editor saves a macro, and reads the file back as the editor does.
QVariantMap macroFile(const QString& folder, const QList<ActionProperty>& steps, const QSize& size = QSize(60, 40))
{
    // The content holds a plain pointer to this image, so the image has to live until writeMacro
    // has run. Its size is the one the macro is written for, and callers pass their page's size
    // when it is not 60 x 40.
    IMG::Image edited(gradient(size.width(), size.height()));
    ProjectContent content;
    content.edited = &edited;
    ProjectWriter writer;
    ProjectEntries::writeMacro(&writer, content, steps, {});
    // The name is fixed, so a second call with the same folder overwrites the first file. That
    // does no harm to a macro already in use, since the steps are returned as a map read back from
    // the file. The test that opens a macro by its path relies on the file staying there
    // afterwards.
    const QString path = folder + QStringLiteral("/test.dmxmcr");
    QString error;
    // A failed write or read gives an empty map rather than a message. Callers notice it through
    // isEmpty(), or through the panel or row count they verify next.
    if (!writer.writeFile(path, &error))
        return {};
    ProjectReader reader;
    if (!reader.readFile(path, &error))
        return {};
    return readMacroMap(&reader);
}

// One step saved as a macro file, played on the page and previewed to its end; null when the file
// could not be written or read back, or the preview did not end.
EditorMacroPanel* previewAsMacro(Page& page, const ActionProperty& recorded)
{
    // The folder is removed when this function returns. The macro is already in memory as a map by
    // then, so the panel handed back does not depend on the file.
    QTemporaryDir folder;
    const QVariantMap macro = macroFile(folder.path(), {recorded}, QSize(64, 48));
    EditorMacroPanel* panel = macro.isEmpty() ? nullptr : page.play(macro);
    if (!panel)
        return nullptr;
    panel->previewButton()->click();
    // The preview runs on after the click, so the event loop has to turn until the player is both
    // done and no longer busy. After 20 seconds the wait gives up and the caller gets null. The
    // panel stays open on success, and the caller has to close it.
    return QTest::qWaitFor([panel] { return panel->isDone() && !panel->isBusy(); }, 20000) ? panel : nullptr;
}

// A stored step's values as a damaged file leaves them: every number (nested maps and points
// too) not a number, a word, or far past any range.
enum class Damage { Missing, NaN, Word, Huge, HugeNegative };

// Returns a damaged copy and leaves the map it was given alone. Maps and lists are walked to any
// depth, and a value that is neither number, point, map nor list is copied as it stands, so a step
// keeps its words, such as its mode, while its numbers are spoiled.
QVariantMap damaged(const QVariantMap& map, Damage damage)
{
    // Missing drops the whole parameter map at the top call, so the walk below only deals with the
    // other four damages.
    if (damage == Damage::Missing)
        return {};
    const double far = damage == Damage::Huge ? 1e6 : -1e6;
    QVariantMap out;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QVariant& v = it.value();
        QVariant value = v;
        // The kind comes from the player's own catalogue, so the test and the player agree on what
        // counts as a number or a point.
        const QString kind = MACRO::MacroFilterContainer::kindOf(v);
        if (kind == QLatin1String("number")) {
            // A huge value keeps the stored type: a double 0.5 becomes 1e6 and a whole number 5
            // becomes the int 1000000. The player therefore meets the type it would find in a real
            // file, and the rounding of whole numbers at a range's end is tried as well. NaN and
            // the word replace the type too.
            if (damage == Damage::NaN)
                value = std::numeric_limits<double>::quiet_NaN();
            else if (damage == Damage::Word)
                value = QStringLiteral("word");
            else if (v.type() == QVariant::Double || int(v.type()) == QMetaType::Float)
                value = far;
            else
                value = int(far);
        } else if (kind == QLatin1String("point")) {
            // One coordinate that is not a number is enough to spoil a point, so y stays 0 here.
            // The player must not accept a point because half of it is sound.
            if (damage == Damage::NaN)
                value = QPointF(std::numeric_limits<double>::quiet_NaN(), 0);
            else if (damage == Damage::Word)
                value = QStringLiteral("word");
            else
                value = QPointF(far, far);
        } else if (kind == QLatin1String("map")) {
            value = damaged(v.toMap(), damage);
        } else if (kind == QLatin1String("list")) {
            // A list's entries as the map's own values: the Color step keeps its sliders there.
            QVariantList list = v.toList();
            // Each entry is wrapped in a map of one key, damaged by the same rules and taken out
            // again, which saves a second set of rules for lists. A list holding {"parameters":
            // {"brightness": 5}} comes back with brightness 1000000 under Huge.
            for (QVariant& entry : list)
                entry = damaged({{QString(), entry}}, damage).value(QString());
            value = list;
        }
        out.insert(it.key(), value);
    }
    return out;
}

// The paths of the words in a step (a list on the way stands for each of its entries), as the
// catalogue's ranges name them.
void wordPaths(const QVariant& value, const QString& path, QStringList* out)
{
    // Collects the strings only. The caller compares the paths with the catalogue's ranges, where
    // a path that has a range is one that needs a number.
    TestSupport::valuePaths(value, path, [](const QVariant& v) { return v.type() == QVariant::String; }, out);
}

// A place of a value in a stored step: the keys (and, in a list, the entry's index) to it, its
// path as the catalogue's rows name it and the kind it is of.
struct Place {
    // Address and path differ where a list is on the way. The contrast of the Color step has the
    // address "filterList", 0, "parameters", "contrast" and the path
    // "filterList/parameters/contrast". The address finds the value again, and the path finds its
    // row in the catalogue.
    QVariantList address;
    QString path;
    QString kind;
};

// Every value of the step with its place; of a list its first entry stands for all.
void placesOf(const QVariant& value, const QVariantList& address, const QString& path, QList<Place>* out)
{
    // The step's own map has no address and is not a place. A nested map or list is recorded
    // before its contents, so the container itself is later swapped for another kind too.
    if (!address.isEmpty())
        out->append({address, path, MACRO::MacroFilterContainer::kindOf(value)});
    if (value.type() == QVariant::Map) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            placesOf(it.value(), address + QVariantList{it.key()},
                     path.isEmpty() ? it.key() : path + QLatin1Char('/') + it.key(), out);
    } else if (value.type() == QVariant::List && !value.toList().isEmpty()) {
        // The index goes in as an int, which is how replacedAt tells a list position from a map
        // key. An empty list has no first entry and adds nothing below itself. The path is passed
        // on unchanged, since rows of the catalogue do not name list positions.
        placesOf(value.toList().first(), address + QVariantList{0}, path, out);
    }
}

// The step with `with` at the place.
QVariant replacedAt(const QVariant& tree, const QVariantList& address, int depth, const QVariant& with)
{
    // Goes down the address one level a call and rebuilds the containers on the way back up. Qt's
    // containers copy on write, so the tree given stays as it was and can serve for the next
    // place.
    if (depth == address.size())
        return with;
    if (address.at(depth).type() == QVariant::Int) {
        QVariantList list = tree.toList();
        const int i = address.at(depth).toInt();
        // The entry has to exist already, as operator[] does not grow a list. Addresses from
        // placesOf keep to this, because they hold an index only for a list that was not empty.
        list[i] = replacedAt(list.at(i), address, depth + 1, with);
        return list;
    }
    QVariantMap map = tree.toMap();
    const QString key = address.at(depth).toString();
    map.insert(key, replacedAt(map.value(key), address, depth + 1, with));
    return map;
}

// Blank, one-coloured (transparent included) or a line: what a step must never leave.
QString blankness(const QImage& image)
{
    // An empty answer means the picture has content, and anything else describes what is wrong
    // with it, ready for a failure message. A picture one pixel wide or high counts as blank
    // whatever its colours.
    if (image.width() <= 1 || image.height() <= 1)
        return QStringLiteral("%1 x %2").arg(image.width()).arg(image.height());
    // In the premultiplied format each fully transparent pixel is 0, whatever colour was left
    // under its zero alpha. A wiped photo that still carries old colours is therefore seen as one
    // colour.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (TestSupport::distinctColours(argb, 1) > 1)
        return QString();
    // Eight hex digits of alpha, red, green and blue, so a picture gone opaque red reads "all
    // ffff0000" and a transparent one "all 00000000".
    return QStringLiteral("all %1").arg(argb.pixel(0, 0), 8, 16, QLatin1Char('0'));
}

// Where a page's own range end makes a flat picture, that is the filter's result: no opacity
// (the photo's, its gradient's or the photo's over a matte), a spotlight with neither diffuse,
// ambient nor specular light, a mixer with every weight at one end, lightness at an end, a
// threshold at its top, the pattern fill's plain colour at full strength, the colour page's
// lowest contrast; the light emboss and
// the direction shadow draw from an outline that an opaque photo lacks.
bool flatAtItsOwnLimit(const ActionProperty& step, const QImage& result)
{
    // Judged by the action as it was played, after the player has held its values, not as the file
    // stored it. A stored 1e6 has by then become the page's own end, and that is the number
    // compared here.
    const QString id = step.macroId();
    if (id == QLatin1String("ChannelMixer")) {
        const QVariantMap values = step.parameters();
        bool allAtAnEnd = true;
        // Every value except mono has to sit at 200 or -200, and the signs may differ from weight
        // to weight. A single weight at 150 makes this false, and a flat picture is then reported
        // as a failure.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            allAtAnEnd = allAtAnEnd && (it.key() == QLatin1String("mono") || std::abs(it.value().toDouble()) == 200);
        return allAtAnEnd;
    }
    // The colour page's contrast at its low end leaves one grey.
    const QVariantList colour = step.value("filterList").toList();
    if (id == QLatin1String("Color") && !colour.isEmpty() &&
        colour.first().toMap().value("parameters").toMap().value("contrast").toDouble() == -100)
        return true;
    // The absolute value covers both ends: lightness 100 leaves plain white and -100 plain black.
    if (id == QLatin1String("HueSaturatioin") && std::abs(step.value("lightness0").toDouble()) == 100)
        return true;
    if (id == QLatin1String("Threshold") && step.value("threshold").toDouble() == 254)
        return true;
    if (id == QLatin1String("PatternFill") && step.value("alpha").toDouble() == 100)
        return true;
    if (id == QLatin1String("DirectionBlur") && step.value("type").toInt() == 1 && qAlpha(result.pixel(0, 0)) == 255)
        return true;
    // A value that is absent also reads as 0 and would match here, and in the checks for alpha and
    // light below. The caller that plays steps with missing values asks this question only for
    // steps marked as past their range, so a missing opacity cannot excuse a blank picture.
    if ((id == QLatin1String("Opacity") || id == QLatin1String("Matte")) && step.value("opacity").toDouble() == 0)
        return true;
    if (id == QLatin1String("GradientOpacity") && step.value("alpha").toDouble() == 0)
        return true;
    if (id == QLatin1String("Lightbeam") && step.value("diffuse").toDouble() == 0 &&
        step.value("ambient").toDouble() == 0 && step.value("specular").toDouble() == 0)
        return true;
    return id == QLatin1String("LightEmboss") && qAlpha(result.pixel(0, 0)) == 255;
}

// The argument that turns this program into the screenshot's child process. The screenshot test
// passes it and main looks for it, so both use this one constant.
const char* const ChildSwitch = "--under-xvfb";

// The macro player on a real X server after a preview run of a negative: the preview in the
// middle of its view shows the inverted colour.
int runChild(const QString& folder, const QString& output)
{
    // The child runs apart from the test process and sets up its own resources and theme before
    // the first widget is made. Its exit code tells how far it got: 3 the window did not show, 4
    // no player opened, 5 the preview did not end, 1 the shot was not saved, 0 all well.
    setExternalResourcePath(TestSupport::sourceDir() + "/resources");
    selectTheme("basic");
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    // One flat colour, so the centre of the view shows the same whatever the zoom, and the flip
    // after the negative changes nothing there. The expected colour is 255 minus each channel:
    // (55, 165, 215).
    image.fill(QColor(200, 90, 40));
    Page f(image);
    if (!QTest::qWaitForWindowExposed(&f.page))
        return 3;
    EditorMacroPanel* panel = f.play(macroFile(folder, {negative(), flip()}));
    if (!panel)
        return 4;
    panel->previewButton()->click();
    if (!QTest::qWaitFor([&]() { return panel->isDone() && !panel->isBusy(); }, 10000))
        return 5;
    const QColor colour(55, 165, 215);
    QWidget* viewport = panel->view()->viewport();
    // A square of 40 by 40 around the middle of the view, in screen coordinates because the shot
    // is of the whole screen. It is written down together with the colour, beside the output, for
    // the parent's check.
    const QRect cell(viewport->mapToGlobal(viewport->rect().center() - QPoint(20, 20)), QSize(40, 40));
    TestSupport::writeCellNote(output, cell, colour);
    // Painting on a real server lags behind the widget, so the screen is grabbed again until the
    // cell fits. More than 800 of its 1600 pixels must lie within 3 of the expected colour.
    const QImage shot = TestSupport::grabScreenUntil([&](const QImage& image) {
        return TestSupport::pixelsNear(image, cell, colour, 3) > cell.width() * cell.height() / 2;
    });
    return shot.save(output, "PNG") ? 0 : 1;
}

} // namespace

// QtTest runs the private slots in the order declared here, initTestCase before the others, and
// calls a slot's _data partner for its rows. A test that adds rows needs both declarations, under
// matching names.
class TestMacroPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rowsPerStepAndIncludeRows();
    void macroChosenByFileOpensThePlayer();
    void sharesFollowRecordedTimes();
    void okRunsCheckedStepsAndRecordsEach();
    void playedMacroIsUndoneAndRedoneThroughTheBar_data();
    void playedMacroIsUndoneAndRedoneThroughTheBar();
    void threeDStepFindsTheSurfaceMadeOnTheGuiThread();
    void nothingCheckedAcceptsAtOnce();
    void escapeDuringRunRecordsNothing();
    void maskStepBlendsThroughItsFittedBitmap();
    void malformedSteps_data();
    void malformedSteps();
    void damagedStepsNeverWipeThePhoto();
    void stepsWithoutAPlayerAreNamed();
    void stepsNamingWhatIsNotHereAreLeftOut_data();
    void stepsNamingWhatIsNotHereAreLeftOut();
    void colorStepDamagedInItsFile_data();
    void colorStepDamagedInItsFile();
    void everyLeftOutStepIsShownToTheEnd();
    void leftOutStepsOfOneTitleAreToldApart();
    void toolPanelStepsDamagedInTheirFile_data();
    void toolPanelStepsDamagedInTheirFile();
    void rotateAppliedRecordsRotate();
    void cancelledPanelRecordsNothingAndClearsKeepRedo();
    void warpRecordsTransform();
    void filmShowsTheSamePanelEveryTime();
    void objectLayerHidesWhileAPanelShows();
    void decorationChangeKeepsPixelsAndUndoRestores();
    void decorationPanelAppliesTheFrameItsTabMade();
    void screenshot();

private:
    // Shared by the tests that do not need a folder of their own, and removed with the test
    // object. They write their macros to one file name in it, so each test has to write its macro
    // before it plays one.
    QTemporaryDir m_dir;
};

void TestMacroPanel::initTestCase()
{
    // The tests compare messages both with looked-up texts and with English sentences spelled out
    // in their rows, so the language has to be loaded before any of them runs, and it has to be
    // English.
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    CoLanguage::loadLanguage("en");
    // Test mode moves Qt's standard locations to separate test folders, so running these tests
    // leaves the user's own settings and data alone.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

void TestMacroPanel::rowsPerStepAndIncludeRows()
{
    Page f;
    // Three kinds of step in one macro: a basic one, one with a filter page, and one whose id
    // nothing knows. The unknown step still has to get its row, so the user sees that it is there.
    const QVariantMap macro =
        macroFile(m_dir.path(), {flip(), step("Blur", {{"radius", 3}}, "Blur"), step("Nothing", {}, "NoSuchStep")});
    QCOMPARE(macro.value("filter").toList().size(), 3);
    EditorMacroPanel* panel = f.play(macro);
    QVERIFY(panel);
    QCOMPARE(panel->steps().size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Rows are looked up by the step's position written as text, "0" to "2", and every step
        // starts checked.
        QVERIFY(panel->checkBox(QString::number(i)));
        QVERIFY(panel->checkBox(QString::number(i))->isChecked());
    }
    QList<int> edits;
    // The edit buttons are told apart by their caption, and _slotIndex carries the row they belong
    // to. Just the Blur step at index 1 has one: the flip is a basic step with no values to edit,
    // and the unknown step has no page.
    for (CoIconButton* button : panel->findChildren<CoIconButton*>()) {
        if (button->text() == QLatin1String(" ... "))
            edits.append(button->property("_slotIndex").toInt());
    }
    QCOMPARE(edits, QList<int>{1});
    // The rows stand together at the list's spacing; the spare room stays below the last.
    QCoreApplication::processEvents();
    for (int i = 1; i < 3; ++i) {
        auto row = [panel](int n) {
            QWidget* box = panel->checkBox(QString::number(n));
            // The check box sits two levels below its row, so the row is its grandparent. A change
            // to how the row nests its widgets has to be followed here and a few lines further
            // down.
            return box->parentWidget()->parentWidget()->geometry();
        };
        // QRect::bottom() is the last row of pixels inside the rectangle, hence the extra 1. A row
        // covering 0 to 29 followed by one starting at 32 gives 32 - 29 - 1 = 2. A negative gap
        // means that the rows overlap.
        const int gap = row(i).top() - row(i - 1).bottom() - 1;
        QVERIFY2(gap >= 0 && gap <= 4, qPrintable(QStringLiteral("gap %1 above row %2").arg(gap).arg(i)));
        QWidget* above = panel->checkBox(QString::number(i - 1))->parentWidget()->parentWidget();
        // Rows with right gaps could still be stretched to fill the list, so the height is held to
        // within 4 pixels of what the row asks for.
        QVERIFY2(above->height() <= above->sizeHint().height() + 4,
                 qPrintable(QStringLiteral("row %1 is %2 high").arg(i - 1).arg(above->height())));
    }
    // The macro holds neither a decoration nor objects: their rows are off and disabled.
    for (const char* key : {"decoration", "object"}) {
        QCheckBox* box = panel->checkBox(key);
        QVERIFY2(box, key);
        QVERIFY(!box->isChecked());
        // isEnabledTo(panel) asks about the box and the parents between it and the panel, leaving
        // out the state of the panel itself.
        QVERIFY(!box->isEnabledTo(panel));
    }
    panel->reject();
}

void TestMacroPanel::macroChosenByFileOpensThePlayer()
{
    Page f;
    QVERIFY(!macroFile(m_dir.path(), {flip(), negative()}).isEmpty());
    // With a path in place of the steps, the editor has to read the file first, so the player does
    // not have to be there when the emit returns. That is why this test waits for it and does not
    // use play().
    emit f.area()->sideFrame()->menuSelected(QStringLiteral("Macro"),
                                             QVariantMap{{"path", m_dir.filePath("test.dmxmcr")}});
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<EditorMacroPanel*>(EditorPanel::visiblePanel()), 10000);
    auto* panel = qobject_cast<EditorMacroPanel*>(EditorPanel::visiblePanel());
    QCOMPARE(panel->steps().size(), 2);
    // The second step's id shows that the steps arrive in the order of the file, not merely in the
    // right number.
    QCOMPARE(panel->steps().at(1).macroId(), QStringLiteral("BASIC_Negative"));
    panel->reject();
}

void TestMacroPanel::sharesFollowRecordedTimes()
{
    Page f;
    // The last step has no recorded time and still needs a share of the progress bar. It counts as
    // 200, the mean of 100 and 300, which gives a total of 600 and the shares 100/600, 300/600 and
    // 200/600 compared below.
    EditorMacroPanel* panel = f.play(macroFile(m_dir.path(), {flip(100), negative(300), flip(0)}));
    QVERIFY(panel);
    panel->previewButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(panel->isDone(), 10000);
    const QList<WeightedStepPlan::Step> steps = panel->plan().steps();
    QCOMPARE(steps.size(), 3);
    double total = 0;
    // The rates are compared as parts of their sum, so the test does not depend on the scale the
    // plan uses for them.
    for (const WeightedStepPlan::Step& s : steps)
        total += s.rate;
    const double shares[] = {1.0 / 6, 1.0 / 2, 1.0 / 3};
    for (int i = 0; i < 3; ++i) {
        // The plan names its steps by their position in the macro, which ties each share to its
        // step.
        QCOMPARE(steps.at(i).name, QByteArray::number(i));
        QVERIFY(std::abs(steps.at(i).rate / total - shares[i]) < 1e-9);
    }
    panel->reject();
}

void TestMacroPanel::okRunsCheckedStepsAndRecordsEach()
{
    const QImage source = gradient(60, 40);
    Page f(source);
    const int before = f.history()->count();
    EditorMacroPanel* panel = f.play(macroFile(m_dir.path(), {flip(), negative(), flip()}));
    QVERIFY(panel);
    // Leaves out the negative in the middle. If it ran after all, the colours would be inverted,
    // and the comparison at the end would show it even though the two flips cancel.
    panel->checkBox("1")->setChecked(false);
    // Connected before the click, as the signal may come at any time after it.
    QSignalSpy finished(panel, &EditorPanel::finished);
    panel->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    // One entry for each step that ran, not one for the whole macro, so the user can undo them
    // singly.
    QTRY_COMPARE(f.history()->count(), before + 2);
    const QList<ActionProperty> actions = f.history()->actionList(false);
    QCOMPARE(actions.last().name(), QStringLiteral("Flip"));
    QCOMPARE(actions.at(actions.size() - 2).macroId(), QStringLiteral("BASIC_FlipH"));
    // Flipped twice: the photo is back where it was.
    QCOMPARE(f.photo().convertToFormat(QImage::Format_ARGB32), source.convertToFormat(QImage::Format_ARGB32));
}

void TestMacroPanel::playedMacroIsUndoneAndRedoneThroughTheBar_data()
{
    QTest::addColumn<bool>("previewFirst");
    QTest::addColumn<bool>("withBorder");
    QTest::newRow("OK runs and applies") << false << false;
    QTest::newRow("preview, then OK, with a border") << true << true;
}

void TestMacroPanel::playedMacroIsUndoneAndRedoneThroughTheBar()
{
    QFETCH(bool, previewFirst);
    QFETCH(bool, withBorder);
    const QImage source = gradient(60, 40);
    Page f(source);
    const QImage before = f.photo();
    // Steps of the basic mode and of a filter page, each recorded by its own owner.
    const ActionProperty sharpen = step("Sharpen", {{"radius", 3}, {"threshold", 0}, {"amount", 100}}, "Sharpen");
    // Three steps, so the history ends at index 3 after the run, counting the opened photo as
    // index 0. The border, when there is one, adds a fourth entry.
    QVariantMap macro = macroFile(m_dir.path(), {negative(), sharpen, flip()});
    // The border is put into the map after reading, since macroFile writes the steps alone. A
    // margin of 6 pixels a side is enough to make the item report a decoration.
    if (withBorder)
        macro.insert("decoration", QVariantMap{{"mode", "border"},
                                               {"border", QVariantMap{{"margins", "6,6,6,6"}, {"marginsUnit", "px"}}}});
    EditorMacroPanel* panel = f.play(macro);
    QVERIFY(panel);
    QVERIFY(!f.area()->sideFrame()->isVisible());
    QSignalSpy finished(panel, &EditorPanel::finished);
    // OK has two ways to go: with no preview it has to run the steps itself, and after one there
    // are results already. Both have to leave the same entries in the history.
    if (previewFirst) {
        panel->previewButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(panel->isDone() && !panel->isBusy(), 10000);
    }
    panel->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    // One entry a step, and one for the border.
    const int last = withBorder ? 4 : 3;
    QTRY_COMPARE(f.history()->count(), last + 1);
    const QImage played = f.photo();
    QVERIFY(played != before);
    QCOMPARE(f.area()->imageItem()->decorationMode() != 0, withBorder);
    // The panel is gone and nothing else is open: the side menu is back.
    QTRY_VERIFY(f.area()->sideFrame()->isVisible());
    EditorBottomFrame* bar = f.area()->bottomBar();
    QTRY_VERIFY(bar->undoButton()->isEnabled());
    QVERIFY(bar->revertButton()->isEnabled());
    QVERIFY(!bar->redoButton()->isEnabled());
    // What the item on screen shows, as opposed to the photo the editor holds, so an undo that
    // changes the history but not the picture fails. Both sides are turned into one format because
    // QImage finds pictures of different formats unequal.
    const auto shown = [&f]() { return f.area()->imageItem()->image().convertToFormat(QImage::Format_ARGB32); };
    // The index alone may move before the picture has followed, so the editor must have stopped
    // waiting too. Clicking on before that would start a step while the last is still being worked
    // on.
    const auto settledAt = [&f](int index) {
        return f.history()->currentIndex() == index && !f.area()->isWaiting();
    };
    // Undo, the first time by its key, walks back to the photo as it was before the macro.
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    // A shortcut needs an active window, so the key is not sent until the page is exposed and
    // active.
    f.page.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &f.page);
    QTest::keyClick(&f.page, Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(settledAt(last - 1), 10000);
    // The key has already gone from last to last - 1. With the border the clicks then go to 2, 1
    // and 0, without it to 1 and 0.
    for (int index = last - 2; index >= 0; --index) {
        bar->undoButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(settledAt(index), 10000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(shown(), before.convertToFormat(QImage::Format_ARGB32), 10000);
    QCOMPARE(f.area()->imageItem()->decorationMode(), 0);
    QVERIFY(!bar->undoButton()->isEnabled());
    // Redo replays the steps: the played picture comes back.
    for (int index = 1; index <= last; ++index) {
        // Waits for the button on each round, because a click on a disabled button does nothing
        // and the wait for the index would then run out.
        QTRY_VERIFY(bar->redoButton()->isEnabled());
        bar->redoButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(settledAt(index), 10000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(shown(), played.convertToFormat(QImage::Format_ARGB32), 10000);
    QCOMPARE(f.area()->imageItem()->decorationMode() != 0, withBorder);
    // Revert goes back to the opened photo in one click.
    bar->revertButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(shown(), before.convertToFormat(QImage::Format_ARGB32), 10000);
}

void TestMacroPanel::threeDStepFindsTheSurfaceMadeOnTheGuiThread()
{
    const QImage source = gradient(60, 40);
    Page f(source);
    // The 3D step comes first, so nothing else in this macro can have made the surface before it.
    EditorMacroPanel* panel =
        f.play(macroFile(m_dir.path(), {step("3D", {{"mode", 1}}, "BASIC_3DObject"), flip()}));
    QVERIFY(panel);
    QSignalSpy finished(panel, &EditorPanel::finished);
    panel->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    // Had the step reached the worker first, the surface would belong to the filter thread.
    QOffscreenSurface* surface = Filter3dEngine::OpenglSurfaceContainer::instance()->surface();
    QVERIFY(surface);
    // A QObject belongs to the thread it is created on. Qt asks for an offscreen surface to be
    // created on the GUI thread, since on some platforms it is backed by a window.
    QCOMPARE(surface->thread(), qApp->thread());
    QCOMPARE(Filter3dEngine::OpenglSurfaceContainer::instance()->thread(), qApp->thread());
}

void TestMacroPanel::nothingCheckedAcceptsAtOnce()
{
    const QImage source = gradient(60, 40);
    Page f(source);
    const int before = f.history()->count();
    EditorMacroPanel* panel = f.play(macroFile(m_dir.path(), {flip(), negative()}));
    QVERIFY(panel);
    panel->checkBox("0")->setChecked(false);
    panel->checkBox("1")->setChecked(false);
    QSignalSpy finished(panel, &EditorPanel::finished);
    panel->applyButton()->click();
    // Compared at once, without waiting: with no step to run, the panel has to finish within the
    // click itself. It counts as accepted, yet the history and the photo stay as they were.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(f.history()->count(), before);
    QCOMPARE(f.photo().convertToFormat(QImage::Format_ARGB32), source.convertToFormat(QImage::Format_ARGB32));
}

void TestMacroPanel::escapeDuringRunRecordsNothing()
{
    // A larger photo and four steps give the run something to do, so that Escape arrives while it
    // is under way.
    const QImage source = gradient(300, 200);
    Page f(source);
    const int before = f.history()->count();
    EditorMacroPanel* panel = f.play(macroFile(m_dir.path(), {flip(), negative(), flip(), negative()}));
    QVERIFY(panel);
    QSignalSpy finished(panel, &EditorPanel::finished);
    panel->applyButton()->click();
    // Escape, as the panel's shortcut delivers it.
    QShortcut* escape = nullptr;
    // The signal is emitted on the panel's own shortcut, which needs no active window and no
    // keyboard focus, unlike a real key press.
    for (QShortcut* shortcut : panel->findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(Qt::Key_Escape))
            escape = shortcut;
    }
    QVERIFY(escape);
    emit escape->activated();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    // False means rejected. The run may need a moment to stop, hence the wait for the signal
    // before this line.
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // Turns the event loop once more, so that an entry still queued for the history would be
    // counted by the next check.
    QTest::qWait(0);
    QCOMPARE(f.history()->count(), before);
    QCOMPARE(f.photo().convertToFormat(QImage::Format_ARGB32), source.convertToFormat(QImage::Format_ARGB32));
}

void TestMacroPanel::maskStepBlendsThroughItsFittedBitmap()
{
    // The macro was recorded on a photo half this size: its bitmap is fitted before the blend.
    QImage source(120, 80, QImage::Format_ARGB32_Premultiplied);
    source.fill(QColor(200, 90, 40));
    Page f(source);
    QVariantMap macro = macroFile(m_dir.path(), {negative()});
    // One byte a pixel at half the photo's size: the left 30 columns are 255 and the right 30 stay
    // 0. Fitted to 120 pixels, the border between them lies at x = 60.
    QImage bitmap(60, 40, QImage::Format_Alpha8);
    bitmap.fill(0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x)
            bitmap.scanLine(y)[x] = 255;
    // Values taken out of a QVariant are copies. The parameters, the entry, the list and the macro
    // therefore each have to be put back into the level above, or the mask would never reach the
    // player.
    QVariantList filters = macro.value(QStringLiteral("filter")).toList();
    QVERIFY(!filters.isEmpty());
    QVariantMap entry = filters.first().toMap();
    QVariantMap parameters = entry.value(QStringLiteral("parameters")).toMap();
    parameters.insert(QStringLiteral("_mask"), EditorMaskContext::bitmapMaskMap(QSize(60, 40), bitmap));
    entry.insert(QStringLiteral("parameters"), parameters);
    filters[0] = entry;
    macro.insert(QStringLiteral("filter"), filters);

    EditorMacroPanel* panel = f.play(macro);
    QVERIFY(panel);
    QSignalSpy finished(panel, &EditorPanel::finished);
    panel->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    const QImage result = f.area()->currentImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(result.size(), QSize(120, 80));
    // Filtered where the fitted mask is 255, the source where it is 0.
    QCOMPARE(result.pixelColor(10, 40), QColor(55, 165, 215));
    QCOMPARE(result.pixelColor(110, 40), QColor(200, 90, 40));
    // The stored step keeps its mask for a replay.
    QVERIFY(f.history()->actionList(false).last().contains(QStringLiteral("_mask")));
}

void TestMacroPanel::malformedSteps_data()
{
    QTest::addColumn<QVariantMap>("entry");
    // How many entries the run must add to the history: 1 for a step that is played, 0 for one
    // left out, and -1 where the row leaves the number open. With 0 the photo must also be
    // unchanged to the pixel.
    QTest::addColumn<int>("entries");
    QTest::addColumn<QStringList>("droppedKeys");
    const QVariantMap flipEntry{{"action", "Flip"}, {"macroId", "BASIC_FlipH"}, {"id", "FlipH"}};
    QVariantMap withPointers = flipEntry;
    // Numbers under names that the program uses for its own objects. They have to be gone from the
    // step as soon as the player has opened, before anything runs, while the sound "direction"
    // beside them lets the flip play.
    withPointers["parameters"] = QVariantMap{{"direction", "x"},
                                             {"sourceImagePtr", 1234},
                                             {"_maskSourcePtr", 5678},
                                             {"engine", 99}};
    QTest::newRow("pointer keys are dropped") << withPointers << 1 << QStringList{"sourceImagePtr", "_maskSourcePtr", "engine"};
    QVariantMap noWorker{{"action", "Nothing"}, {"macroId", "NoSuchStep"}};
    QTest::newRow("a step without a worker is skipped") << noWorker << 0 << QStringList{};
    QVariantMap badMode{{"action", "Color"}, {"macroId", "BASIC_Negative"}, {"parameters", QVariantMap{{"mode", 42}}}};
    QTest::newRow("unknown colour mode keeps the photo") << badMode << -1 << QStringList{};
    QVariantMap negativeTime = flipEntry;
    negativeTime["parameters"] = QVariantMap{{"direction", "x"}};
    // Time sits beside the parameters in an entry, not among them. Minus 500 must not reach the
    // sharing out of the progress bar, so the test asks for a processing time of at least 0.
    negativeTime["time"] = -500;
    QTest::newRow("a negative time counts as none") << negativeTime << 1 << QStringList{};
    QVariantMap cutWithoutShape{{"action", "Cut"}, {"macroId", "BASIC_Cut"}, {"id", "Cut"},
                                {"parameters", QVariantMap{{"type", 1}, {"distance", 10}}}};
    QTest::newRow("a cut step without its shape is left out") << cutWithoutShape << 0 << QStringList{};
    QVariantMap steepTilt{{"action", "Perspective"}, {"macroId", "Perspective"}, {"id", "Perspective"},
                          {"parameters", QVariantMap{{"perspectiveX", 30.0}, {"perspectiveY", 0.0}, {"size", 0.0},
                                                     {"angle", 0}}}};
    QTest::newRow("a tilt past the page's range is played at its end") << steepTilt << 1 << QStringList{};
    // The same tilt of 30 stored as whole numbers. Holding it to the range must not round the
    // limit up to the next whole number, which would lie outside the range again.
    QVariantMap wholeTilt = steepTilt;
    wholeTilt["parameters"] = QVariantMap{{"perspectiveX", 30}, {"perspectiveY", 0}, {"size", 0}, {"angle", 0}};
    QTest::newRow("a whole-number tilt is not rounded past the range's end") << wholeTilt << 1 << QStringList{};
    QVariantMap cutWithLostShape = cutWithoutShape;
    cutWithLostShape["parameters"] = QVariantMap{{"type", 1}, {"distance", 10}, {"path", "/nowhere/lost-shape.svg"}};
    QTest::newRow("a cut naming a shape file that is gone is left out") << cutWithLostShape << 0 << QStringList{};
    QVariantMap wordTurn{{"action", "Rotate"}, {"macroId", "BASIC_RotateLeft"}, {"id", "RotateLeft"},
                         {"parameters", QVariantMap{{"angle", "left"}}}};
    QTest::newRow("a turn with a word for its angle is left out") << wordTurn << 0 << QStringList{};
}

void TestMacroPanel::malformedSteps()
{
    QFETCH(QVariantMap, entry);
    QFETCH(int, entries);
    QFETCH(QStringList, droppedKeys);
    const QImage source = gradient(60, 40);
    Page f(source);
    const int before = f.history()->count();
    // The map is made by hand and skips the writer, so the entry reaches the player just as the
    // row spells it.
    EditorMacroPanel* panel = f.play({{"filter", QVariantList{entry}}});
    QVERIFY(panel);
    for (const QString& key : droppedKeys)
        QVERIFY2(!panel->steps().at(0).contains(key), qPrintable(key));
    QVERIFY(panel->steps().at(0).processingTime() >= 0);
    QSignalSpy finished(panel, &EditorPanel::finished);
    panel->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QTRY_VERIFY(!f.area()->isWaiting());
    QVERIFY(!f.photo().isNull());
    // Never a blank picture: some pixel still differs from the first.
    const QImage played = f.photo().convertToFormat(QImage::Format_ARGB32);
    // The source is a gradient, so a picture in which no pixel differs from the first one has been
    // wiped. The loops stop at the first difference.
    bool varied = false;
    for (int y = 0; y < played.height() && !varied; ++y)
        for (int x = 0; x < played.width() && !varied; ++x)
            varied = played.pixel(x, y) != played.pixel(0, 0);
    QVERIFY(varied);
    QVERIFY2(played.width() > 1 && played.height() > 1, qPrintable(QStringLiteral("%1 x %2").arg(played.width()).arg(played.height())));
    if (entries >= 0)
        QCOMPARE(f.history()->count(), before + entries);
    if (entries == 0)
        QCOMPARE(f.photo().convertToFormat(QImage::Format_ARGB32), source.convertToFormat(QImage::Format_ARGB32));
}

// Every macro id with its values removed, not numbers, words or far past their ranges, played
// one step at a time through the player's preview: each step either gives a picture that is
// not blank, or is left out and named with why. Then with a value of another kind at each
// place: each is left out, named with its place.
void TestMacroPanel::damagedStepsNeverWipeThePhoto()
{
    // The catalogue supplies the ids, the ranges, the kinds and the titles, so a filter added to
    // it is tried here without any change to this test.
    MACRO::MacroFilterContainer* catalogue = MACRO::MacroFilterContainer::instance();
    // One page serves all ids. This works because each player is cancelled and nothing is applied,
    // so each id starts from the same photo.
    Page f(gradient(64, 48));
    const QList<std::pair<Damage, const char*>> damages = {
        {Damage::Missing, "missing"}, {Damage::NaN, "NaN"}, {Damage::Word, "a word"},
        {Damage::Huge, "+1e6"}, {Damage::HugeNegative, "-1e6"}};
    // Findings are gathered and reported together at the end, so one bad filter does not hide the
    // ones after it. The verifications inside the loop are for cases in which going on makes no
    // sense.
    QStringList failures;
    int played = 0, wrongKinds = 0;
    const QStringList ids = catalogue->titleKeys().keys();
    for (const QString& id : ids) {
        // Ids without a worker cannot play at all, and the BASIC_ steps are recorded by panels and
        // buttons instead of filter pages. Other tests here cover both.
        FilterWorker* worker = catalogue->workers()->worker(id);
        if (!worker || id.startsWith(QLatin1String("BASIC_")))
            continue;
        // The keys a step of the id stores: its page's, else its presets'.
        QVariantMap keys = worker->presetProperty().parameters();
        // The page is made without being shown, just to ask which values it would store. These are
        // laid over the preset's, so a key found in both has the page's value. It is destroyed
        // before the player opens, so that it cannot act on the editor while the steps run.
        std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create(id, f.area(), f.area()));
        if (page) {
            const QVariantMap built = page->buildActionProperty(false).parameters();
            for (auto it = built.cbegin(); it != built.cend(); ++it)
                keys.insert(it.key(), it.value());
        }
        page.reset();
        QVariantList entries;
        // Five steps for an id, named for instance "Blur NaN" or "Blur +1e6". The name comes back
        // in the results and the messages, and it is also how the check below recognises a value
        // past its range.
        for (const auto& damage : damages)
            entries << QVariantMap{{"action", id}, {"macroId", id}, {"id", id},
                                   {"actionName", QStringLiteral("%1 %2").arg(id, QLatin1String(damage.second))},
                                   {"parameters", damaged(keys, damage.first)}};
        EditorMacroPanel* panel = f.play({{"filter", entries}});
        QVERIFY2(panel, qPrintable(id));
        // What the run checked left: a played step's picture, or the left-out step named.
        const auto check = [&](int expected) {
            QStringList found;
            const QList<EditorMacroPanel::StepResult> results = panel->results();
            const QStringList leftOut = panel->leftOutSteps();
            for (const QString& line : leftOut) {
                // A line equal to the bare pattern would mean that the name and the reason were
                // never filled in.
                if (!line.contains(catalogue->title(id)) || line == CoLanguage::lookup("macro/stepleftout"))
                    found << id + QStringLiteral(": left out without its name: ") + line;
            }
            // A step must end up on one of the two lists. One on neither would have vanished
            // without the user hearing of it.
            if (results.size() + leftOut.size() != expected)
                found << id + QStringLiteral(": %1 played and %2 left out of %3").arg(results.size()).arg(leftOut.size()).arg(expected);
            for (const EditorMacroPanel::StepResult& result : results) {
                // A word where a number belongs is refused, never played as 0 or as nothing.
                QStringList words;
                // The action in a result holds the values that were really used, so a word that is
                // still there at a path with a range went into the filter where a number belongs.
                wordPaths(result.action.parameters(), QString(), &words);
                const QVariantMap ranges = catalogue->stepRanges(id);
                for (const QString& path : qAsConst(words)) {
                    if (ranges.contains(path))
                        found << result.action.text() + QStringLiteral(": played with a word for ") + path;
                }
                const QString blank = blankness(result.image);
                // Only a value past the range is played at the page's own end; a missing value,
                // a NaN or a word never stands for one.
                const bool past = result.action.text().endsWith(QLatin1String("1e6"));
                // A flat picture passes under two conditions together: the value was past its
                // range, and the page itself gives a flat picture at that end. One that came from
                // a missing value or a NaN always counts as a failure.
                if (!blank.isEmpty() && !(past && flatAtItsOwnLimit(result.action, result.image))) {
                    QString values;
                    QDebug(&values) << result.action.parameters();
                    found << result.action.text() + QStringLiteral(": ") + blank + QStringLiteral(" from ") + values;
                }
            }
            return found;
        };
        // Holds panel by reference, as check does, so the same lambda later drives the second
        // player opened for this id.
        const auto run = [&]() {
            panel->previewButton()->click();
            return QTest::qWaitFor([&]() { return panel->isDone() && !panel->isBusy(); }, 20000);
        };
        // All five in one run; a flat picture at a page's own limit would feed the next steps,
        // so an id with any finding is played again one step at a time.
        QVERIFY2(run(), qPrintable(id));
        played += damages.size();
        // What the common run finds is not kept, since a flat picture from one step spoils the
        // input of the next. Only what shows up again when a step runs alone goes into the
        // failures.
        if (!check(damages.size()).isEmpty()) {
            for (int i = 0; i < damages.size(); ++i) {
                panel->resetButton()->click();
                // Checks step i and clears the other four, so that this run starts from the photo
                // itself.
                for (int j = 0; j < damages.size(); ++j)
                    panel->checkBox(QString::number(j))->setChecked(j == i);
                QVERIFY2(run(), qPrintable(id));
                failures << check(1);
            }
        }
        panel->cancelButton()->click();
        // The old panel must be gone before the next one is asked for. The pointer is only
        // compared here and never followed.
        QTRY_VERIFY(EditorPanel::visiblePanel() != panel);
        // A value of each other kind at every place of the step, in its maps and in its lists'
        // entries: a number for a point, a list for a colour, a word for a list or a map...
        // Each such step is left out and named with the value's path (or, when the step as its
        // page stores it is refused already or names an item not here, with that reason).
        ActionProperty asStored(id, keys);
        asStored.setMacroId(id);
        // Asked before prepareStep, which gets the step by pointer and may change it. Both answers
        // describe the step with nothing replaced, so a refusal it earns anyway can be told from
        // one caused by the wrong kind.
        const QString storedMissing = catalogue->missingItem(asStored);
        QString storedRefusal;
        const bool storedPlays = catalogue->prepareStep(&asStored, &storedRefusal);
        const QVariantMap kinds = catalogue->stepKinds(id);
        // One value for each of the five kinds: number, text, list, map and point. A place that
        // holds a number is tried with the other four.
        const QVariantList others{7, QStringLiteral("abc"), QVariantList{7, 7}, QVariantMap{{"x", 7}}, QPointF(7, 7)};
        QList<Place> places;
        placesOf(keys, {}, QString(), &places);
        QVariantList wrongEntries;
        QStringList wrongPaths;
        for (const Place& place : qAsConst(places)) {
            for (const QVariant& other : others) {
                const QString kind = MACRO::MacroFilterContainer::kindOf(other);
                // Some places take a point or a number. Neither is wrong there, so such a place is
                // left with text, list and map.
                const bool either = kinds.value(place.path) == QLatin1String("pointornumber") &&
                                    (kind == QLatin1String("point") || kind == QLatin1String("number"));
                if (kind == place.kind || either)
                    continue;
                wrongEntries << QVariantMap{{"action", id}, {"macroId", id}, {"id", id},
                                            {"actionName", QStringLiteral("%1 %2 as %3").arg(id, place.path, kind)},
                                            {"parameters", replacedAt(keys, place.address, 0, other)}};
                // Kept in step with wrongEntries, so the path at index i belongs to the entry at
                // index i and to the line that should name it.
                wrongPaths << place.path;
            }
        }
        if (wrongEntries.isEmpty())
            continue;
        panel = f.play({{"filter", wrongEntries}});
        QVERIFY2(panel, qPrintable(id));
        QVERIFY2(run(), qPrintable(id));
        wrongKinds += wrongEntries.size();
        const QStringList leftOut = panel->leftOutSteps();
        for (const EditorMacroPanel::StepResult& result : panel->results())
            failures << result.action.text() + QStringLiteral(": played");
        if (leftOut.size() != wrongEntries.size())
            failures << id + QStringLiteral(": %1 of %2 of another kind left out").arg(leftOut.size()).arg(wrongEntries.size());
        // The smaller of the two sizes, because a difference was noted just above and must not
        // lead to reading past the end of either list.
        for (int i = 0; i < std::min(leftOut.size(), wrongPaths.size()); ++i) {
            // Three reasons are accepted: the path in quotes, the refusal the step gets even with
            // its stored values, or the item it names that is not here. The last two count only if
            // they applied before anything was replaced.
            const bool named = leftOut.at(i).contains(QStringLiteral("\"%1\"").arg(wrongPaths.at(i))) ||
                               (!storedPlays && leftOut.at(i).contains(storedRefusal)) ||
                               (!storedMissing.isEmpty() && leftOut.at(i).contains(storedMissing));
            if (!leftOut.at(i).contains(catalogue->title(id)) || !named)
                failures << id + QStringLiteral(": ") + wrongPaths.at(i) + QStringLiteral(" of another kind: ") + leftOut.at(i);
        }
        panel->cancelButton()->click();
        QTRY_VERIFY(EditorPanel::visiblePanel() != panel);
    }
    // Each failure gets a line of its own in the log, as the joined text in the final check can be
    // very long.
    for (const QString& failure : qAsConst(failures))
        qWarning("%s", qPrintable(failure));
    // Guards against a loop that skips everything and so passes. With five steps an id, more than
    // 500 played means that over 100 ids were really tried.
    QVERIFY(wrongKinds > 1000);
    QVERIFY(played > 500);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

// A step of a page that has no player of its own is left out of the run and named with why.
void TestMacroPanel::stepsWithoutAPlayerAreNamed()
{
    const QImage source = gradient(60, 40);
    Page f(source);
    // The step that cannot play comes first, so the test also shows that the flip after it still
    // runs. One result and one line make up the two steps.
    EditorMacroPanel* panel = f.play({{"filter", QVariantList{QVariantMap{{"action", "Chromakey"},
                                                                           {"macroId", "Chromakey"},
                                                                           {"actionName", "Chroma Key"},
                                                                           {"parameters", QVariantMap{{"hr0", 10}}}},
                                                              QVariantMap{{"action", "Flip"},
                                                                          {"macroId", "BASIC_FlipH"},
                                                                          {"parameters", QVariantMap{{"direction", "x"}}}}}}});
    QVERIFY(panel);
    panel->previewButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(panel->isDone() && !panel->isBusy(), 10000);
    QCOMPARE(panel->results().size(), 1);
    // The full sentence is compared: the step's number counted from 1, the name the macro gives
    // it, and the reason.
    QCOMPARE(panel->leftOutSteps(), QStringList{CoLanguage::lookup("macro/stepleftoutat")
                                                    .arg(QStringLiteral("1"), QStringLiteral("Chroma Key"),
                                                         CoLanguage::lookup("macro/noworker"))});
}

namespace {

// A 2-point table that swaps red and blue.
const QByteArray SwappingCube = "LUT_3D_SIZE 2\n"
                                "0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n";

QByteArray pngBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    gradient(8, 8).save(&buffer, "PNG");
    return bytes;
}

// Files that are there but not of the kind a step's key names: each kind's reader gets an empty
// file, a text file with the kind's extension, and a file of another kind under that extension.
const QString& filesOfTheWrongKind()
{
    // Static, because the rows keep paths into this folder and are run after the function that
    // made them has returned. The files are written once, on the first call.
    static QTemporaryDir folder;
    static const QString path = [] {
        // Just real.cube is what its name says. The table files hold LUT text under picture
        // extensions, and the picture files hold PNG data under the extensions of other kinds.
        const QList<std::pair<QString, QByteArray>> files{
                {"real.cube", SwappingCube}, {"table.png", SwappingCube}, {"table.jpg", SwappingCube},
                {"picture.cube", pngBytes()}, {"picture.crv", pngBytes()}, {"picture.svg", pngBytes()},
                {"picture.acv", pngBytes()}, {"picture.len", pngBytes()}};
        for (const auto& file : files) {
            QFile out(folder.path() + QLatin1Char('/') + file.first);
            if (out.open(QIODevice::WriteOnly))
                out.write(file.second);
        }
        // A texture of the user's own, smaller than the sheet the shipped ones are cut from.
        gradient(300, 200).save(folder.path() + QStringLiteral("/small-texture.png"), "PNG");
        // For each extension an empty file and one of plain words, so that each reader meets both.
        // An extension used by a new kind in the rows has to be added here, or its rows would name
        // files that do not exist.
        for (const char* extension : {"cube", "crv", "svg", "png", "jpg", "acv", "len"}) {
            QFile empty(folder.path() + QStringLiteral("/empty.") + QLatin1String(extension));
            if (empty.open(QIODevice::WriteOnly))
                empty.close();
            QFile text(folder.path() + QStringLiteral("/text.") + QLatin1String(extension));
            if (text.open(QIODevice::WriteOnly))
                text.write("These are words, not the file its name promises.\n");
        }
        return folder.path();
    }();
    return path;
}

// Fills are stored in a step as text made by CoBrush, not as a bare path. A pattern has its own
// setter, and any other type passed in is treated as a texture.
QString fillText(CoBrush::Type type, const QString& path)
{
    CoBrush fill;
    fill.setType(type);
    if (type == CoBrush::Pattern)
        fill.setPattern(path);
    else
        fill.setTexture(path);
    return fill.toString();
}

} // namespace

void TestMacroPanel::stepsNamingWhatIsNotHereAreLeftOut_data()
{
    QTest::addColumn<QString>("macroId");
    QTest::addColumn<QVariantMap>("parameters"); // none: the step the page records at its defaults
    QTest::addColumn<QString>("why");             // none: the step plays
    CoBrush lostPattern;
    lostPattern.setType(CoBrush::Pattern);
    lostPattern.setPattern(QStringLiteral("/nowhere/lost-pattern.svg"));
    QTest::newRow("a LUT file that is not here")
        << "3Dlut" << QVariantMap{{"lutpath", "/nowhere/lost-table.cube"}, {"strength", 1.0}}
        << "its \"lutpath\" names no file here";
    QTest::newRow("a pattern file that is not here")
        << "PatternFill" << QVariantMap{{"pattern", lostPattern.toString()}, {"alpha", 100}, {"blend", "Normal"}}
        << "its \"pattern\" names no file here";
    QTest::newRow("a fill that names none")
        << "PatternFill" << QVariantMap{{"pattern", "abc"}, {"alpha", 100}, {"blend", "Normal"}}
        << "its \"pattern\" names nothing known here";
    QTest::newRow("a curve file that is not here")
        << "DirectionBlur" << QVariantMap{{"curve", "/nowhere/lost-curve.crv"}, {"radius", 10}, {"angle", 0}}
        << "its \"curve\" names no file here";

    // Each kind of file a step names, read by its own reader before the step plays.
    const QString files = filesOfTheWrongKind() + QLatin1Char('/');
    // Written out in English where other rows look the sentence up, so these rows also check the
    // wording the user reads.
    const auto notOfKind = [](const char* key, const char* kind) {
        return QStringLiteral("its \"%1\" names a file that is not %2").arg(QLatin1String(key), QLatin1String(kind));
    };
    // One kind of file with a step that uses it. The function builds the whole step around a given
    // path, with its other values sound, so the file is the one thing wrong with it.
    struct Kind {
        const char* name;
        const char* extension;
        const char* otherKind; // a file of another kind under the extension
        const char* words;
        std::function<std::pair<QString, QVariantMap>(const QString&)> step;
        const char* key;
    };
    const QList<Kind> kinds{
            {"LUT", "cube", "picture.cube", "a LUT",
             [](const QString& f) { return std::make_pair(QStringLiteral("3Dlut"), QVariantMap{{"lutpath", f}}); }, "lutpath"},
            {"curve", "crv", "picture.crv", "a curve",
             [](const QString& f) {
                 return std::make_pair(QStringLiteral("DirectionBlur"), QVariantMap{{"radius", 10}, {"angle", 0}, {"curve", f}});
             },
             "curve"},
            {"pattern", "svg", "picture.svg", "a pattern",
             [](const QString& f) {
                 return std::make_pair(QStringLiteral("PatternFill"),
                                       QVariantMap{{"alpha", 100}, {"blend", "Normal"}, {"pattern", fillText(CoBrush::Pattern, f)}});
             },
             "pattern"},
            {"texture", "jpg", "table.jpg", "a texture",
             [](const QString& f) {
                 return std::make_pair(QStringLiteral("Margin"),
                                       QVariantMap{{"margin", 20}, {"backgroundBrush", fillText(CoBrush::Texture, f)}});
             },
             "backgroundBrush"},
            {"cut shape", "svg", "picture.svg", "a shape",
             [](const QString& f) {
                 // A cut needs more than its shape file: the photo's rectangle, here 60 x 40 like
                 // the test photo, and the part to cut. Without them it might be refused for
                 // another reason than the file.
                 return std::make_pair(QStringLiteral("Cut"),
                                       QVariantMap{{"type", 1}, {"orgRect", QRectF(0, 0, 60, 40)},
                                                   {"parameters", QVariantMap{{"rect", QRectF(0, 10, 60, 10)}}}, {"path", f}});
             },
             "path"},
            {"film look", "acv", "picture.acv", "a film look",
             [](const QString& f) {
                 return std::make_pair(QStringLiteral("Film"), QVariantMap{{"mode", "Film"}, {"strength", 1.0}, {"path", f}});
             },
             "path"},
            {"film table", "cube", "picture.cube", "a LUT",
             [](const QString& f) { return std::make_pair(QStringLiteral("Film"), QVariantMap{{"mode", "3dlut"}, {"path", f}}); },
             "path"},
            {"film overlay", "png", "table.png", "a picture",
             [](const QString& f) {
                 return std::make_pair(QStringLiteral("Film"),
                                       QVariantMap{{"mode", "Overlay"}, {"blend", "Normal"}, {"opacity", 100}, {"path", f}});
             },
             "path"},
            {"film texture", "png", "table.png", "a picture",
             [](const QString& f) {
                 return std::make_pair(QStringLiteral("Film"), QVariantMap{{"mode", "Texture"}, {"opacity", 100}, {"path", f}});
             },
             "path"},
            {"film mask", "png", "table.png", "a mask",
             [](const QString& f) {
                 return std::make_pair(QStringLiteral("Film"), QVariantMap{{"mode", "Mask"}, {"opacity", 100}, {"path", f}});
             },
             "path"},
            {"light leak", "png", "table.png", "a picture",
             [](const QString& f) {
                 return std::make_pair(QStringLiteral("Light"), QVariantMap{{"mode", "LightLeak"}, {"opacity", 100}, {"path", f}});
             },
             "path"},
            {"lens flare", "len", "picture.len", "a light preset",
             [](const QString& f) {
                 return std::make_pair(QStringLiteral("Light"), QVariantMap{{"mode", "Lensflare"}, {"seed", 1}, {"path", f}});
             },
             "path"},
    };
    // Twelve kinds with three bad files each give 36 rows, named for example "an empty file as the
    // LUT".
    for (const Kind& kind : kinds) {
        const QString extension = QLatin1String(kind.extension);
        const std::pair<QString, QString> files_[] = {
                {QStringLiteral("an empty"), files + QStringLiteral("empty.") + extension},
                {QStringLiteral("a text"), files + QStringLiteral("text.") + extension},
                {QStringLiteral("another kind's"), files + QLatin1String(kind.otherKind)}};
        for (const auto& file : files_) {
            const auto step = kind.step(file.second);
            QTest::newRow(qPrintable(QStringLiteral("%1 file as the %2").arg(file.first, QLatin1String(kind.name))))
                << step.first << step.second << notOfKind(kind.key, kind.words);
        }
    }

    // A macro's decoration: its shape and frame files and its fills, read as the steps' are.
    for (const auto& file : {std::make_pair(QStringLiteral("an empty"), files + "empty.svg"),
                             std::make_pair(QStringLiteral("a text"), files + "text.svg"),
                             std::make_pair(QStringLiteral("another kind's"), files + "picture.svg")}) {
        // The decoration is not a step of the filter list. Its made-up id tells the test to put
        // these values under the macro's "decoration" key, and the reason names the path inside
        // it, such as "shape/file".
        QTest::newRow(qPrintable(file.first + QStringLiteral(" file as the decoration's shape")))
            << "EXTRA_Decoration" << QVariantMap{{"mode", "shape"}, {"shape", QVariantMap{{"file", file.second}}}}
            << notOfKind("shape/file", "a shape");
        QTest::newRow(qPrintable(file.first + QStringLiteral(" file as the decoration's frame")))
            << "EXTRA_Decoration" << QVariantMap{{"mode", "frame"}, {"frame", QVariantMap{{"file", file.second}}}}
            << notOfKind("frame/file", "a frame");
    }
    QTest::newRow("a text file as the decoration border's texture")
        << "EXTRA_Decoration"
        << QVariantMap{{"mode", "border"},
                       {"border", QVariantMap{{"margins", "6,6,6,6"}, {"marginsUnit", "px"},
                                              {"backgroundBrush", fillText(CoBrush::Texture, files + "text.jpg")}}}}
        << notOfKind("border/backgroundBrush", "a texture");
    QTest::newRow("a border decoration plays")
        << "EXTRA_Decoration"
        << QVariantMap{{"mode", "border"}, {"border", QVariantMap{{"margins", "6,6,6,6"}, {"marginsUnit", "px"}}}}
        << QString();

    // What plays: a family not installed draws with the page's stand-in, as on the page.
    QTest::newRow("Type Mask's own default step plays") << "TypeMask" << QVariantMap() << QString();
    QTest::newRow("a font family not here plays with its stand-in")
        << "TypeMask" << QVariantMap{{"fontname", "No Such Family 4711"}, {"text", "A"}, {"size", 100}} << QString();
    // The table swaps red and blue, so the played photo differs from a plain flip, which is what
    // the test asks of a step that plays.
    QTest::newRow("a LUT file that reads plays") << "3Dlut" << QVariantMap{{"lutpath", files + "real.cube"}} << QString();
    // The path names a PNG under a .cube name, which the rows above show being refused. With the
    // chart switched on the path is not used, so it must not stop the step either.
    QTest::newRow("a HALD chart plays whatever its path")
        << "3Dlut" << QVariantMap{{"hald", true}, {"haldsize", 2}, {"lutpath", files + "picture.cube"}} << QString();
    QTest::newRow("a look the program draws plays")
        << "Film" << QVariantMap{{"mode", "Film"}, {"strength", 1.0}, {"path", "@Cinema"}} << QString();

    // Items looked up by name: a look drawn here (by its case), a camera and lens of the lens
    // database (the test's own, built in).
    const auto noItem = [](const char* key, const char* what) {
        return CoLanguage::lookup(QByteArray("macro/") + what).arg(QLatin1String(key));
    };
    QTest::newRow("a look not drawn here")
        << "Film" << QVariantMap{{"mode", "Film"}, {"strength", 1.0}, {"path", "@NoSuchLook"}} << noItem("path", "nolook");
    // Names are matched by case: "@Cinema" plays and "@cinema" does not.
    QTest::newRow("a look drawn here named in another case")
        << "Film" << QVariantMap{{"mode", "Duotone"}, {"strength", 1.0}, {"path", "@cinema"}} << noItem("path", "nolook");
    // Three names and sound numbers for the rest, so each row below can spoil one name and expect
    // the message about that one.
    const auto lens = [](const char* make, const char* model, const char* lensModel) {
        return QVariantMap{{"lensinfo", QVariantMap{{"make", make}, {"model", model}, {"lensmodel", lensModel},
                                                    {"focallength", 24.0}, {"aperture", 2.8}, {"distance", 10.0}}},
                           {"vignetting", true}, {"chromatic", true}, {"distortion", true}, {"scale", false}};
    };
    const char* heldLens = "Quillfield Zoom 24-70mm f/2.8";
    QTest::newRow("a lens the database holds corrects")
        << "Lensfun" << lens("Quillfield", "QF 10", heldLens) << QString();
    QTest::newRow("a lens the database does not hold")
        << "Lensfun" << lens("Quillfield", "QF 10", "Quillfield Nowhere 9mm f/1.1") << noItem("lensinfo/lensmodel", "nolens");
    QTest::newRow("a camera the database does not hold")
        << "Lensfun" << lens("Quillfield", "QF 99", heldLens) << noItem("lensinfo/model", "nocamera");
    QTest::newRow("a maker the database has no camera of")
        << "Lensfun" << lens("Nowhere Optics", "QF 10", heldLens) << noItem("lensinfo/make", "nocamera");
    QTest::newRow("the page's placeholders, nothing chosen")
        << "Lensfun" << lens("<Make>", "<Model>", "<Lens>") << noItem("lensinfo/make", "nocamera");
    // lensfun takes an empty name for any: played, the first camera and lens would correct.
    QTest::newRow("no names at all") << "Lensfun" << lens("", "", "") << noItem("lensinfo/make", "nocamera");
    QTest::newRow("no lens named") << "Lensfun" << lens("Quillfield", "QF 10", "") << noItem("lensinfo/lensmodel", "nolens");

    // A word outside a choice, one row per family of workers that would play it as some
    // default, the photo back or another picture.
    const auto notAChoice = [](const char* key) { return CoLanguage::lookup("macro/notachoice").arg(QLatin1String(key)); };
    // "Hardmix" here against "hardmix" in the next row: the words of a choice are matched letter
    // by letter, and a near miss is left out instead of being played as some other blend.
    QTest::newRow("the posterizing blend in another case")
        << "Posterization" << QVariantMap{{"blend", "Hardmix"}, {"alpha", 100}, {"blur", 0}} << notAChoice("blend");
    QTest::newRow("the posterizing blend as its page writes it plays")
        << "Posterization" << QVariantMap{{"blend", "hardmix"}, {"alpha", 100}, {"blur", 0}} << QString();
    QTest::newRow("an auto colour mode not offered")
        << "AutoColor" << QVariantMap{{"mode", "abc"}, {"threshold", 50}} << notAChoice("mode");
    QTest::newRow("a bloom blend not offered")
        << "Bloom" << QVariantMap{{"blendMode", "abc"}, {"alpha", 80}, {"radius", 20}, {"contrast", 50}} << notAChoice("blendMode");
    QTest::newRow("a fill blend not offered")
        << "Fill" << QVariantMap{{"blend", "abc"}, {"alpha", 100}, {"color", 0xff2040c0u}} << notAChoice("blend");
    // The wrong word is one level down, and the message has to give the path "tonemap/type", as
    // the step has a "type" of its own as well.
    QTest::newRow("a tone-mapping operator not offered")
        << "LocalLaplacian" << QVariantMap{{"type", 1}, {"amount", 50}, {"radius", 100},
                                           {"tonemap", QVariantMap{{"type", "abc"}, {"amount", 50}}}}
        << notAChoice("tonemap/type");
    QTest::newRow("a bokeh shape not offered")
        << "Bokeh" << QVariantMap{{"bokehtype", "abc"}, {"radius", 10}, {"amount", 10}} << notAChoice("bokehtype");
    QTest::newRow("a line cap not offered")
        << "Lines" << QVariantMap{{"type", "grid"}, {"density", 50}, {"thickness", 50}, {"cap", "abc"}} << notAChoice("cap");
    QTest::newRow("a dash pattern that is none")
        << "Lines" << QVariantMap{{"type", "grid"}, {"density", 50}, {"thickness", 50}, {"pattern", "abc"}} << notAChoice("pattern");
    QTest::newRow("a resampling not offered")
        << "Resize" << QVariantMap{{"size", QSize(30, 20)}, {"interpolation", "abc"}, {"scaleMode", "stretch"}}
        << notAChoice("interpolation");
    QTest::newRow("a miniature mode not offered")
        << "Miniature" << QVariantMap{{"mode", "abc"}, {"amount", 50}} << notAChoice("mode");
    QTest::newRow("a flip in no direction")
        << "FlipV" << QVariantMap{{"direction", "z"}} << notAChoice("direction");
    // The number 7 where a word belongs is reported as the wrong kind. The message about a choice
    // is kept for words that are not on the list.
    QTest::newRow("a quick tone's mode of another kind")
        << "BASIC_Brighten" << QVariantMap{{"mode", 7}, {"blendMode", "screen"}, {"alpha", 50}}
        << CoLanguage::lookup("macro/wrongkind").arg(QStringLiteral("mode"), CoLanguage::lookup("macro/kindtext"));
    // A key a step written by hand or by another version lacks: a number the worker would read
    // as 0, outside its range, is held into it; a word of a choice its worker needs leaves the
    // step out by that key, one row per family of workers that would give the photo back.
    const auto lacks = [](const char* key) { return CoLanguage::lookup("macro/lacks").arg(QLatin1String(key)); };
    QTest::newRow("a surrealistic tone mapping without its gamma plays held")
        << "LocalLaplacian"
        << QVariantMap{{"type", 1}, {"amount", 50}, {"radius", 100}, {"brightness", 0}, {"vibrance", 0},
                       {"tonemap", QVariantMap{{"type", "laplacian"}, {"amount", 100}, {"alpha", 1.0}, {"beta", 0.5},
                                               {"iteration", 10}, {"sigma", 0.1}}}}
        << QString();
    // The size is a number with a range, so its absence is repaired by holding it to that range.
    // The rows after this one lack a word, which has no nearest value, and so their steps are left
    // out.
    QTest::newRow("a type mask without its size plays held")
        << "TypeMask" << QVariantMap{{"text", "AB"}, {"fontname", "Impact"}, {"alignment", 1}} << QString();
    QTest::newRow("a colour step without its mode")
        << "Clarity" << QVariantMap{{"amount", 50}, {"radius", 2.0}, {"threshold", 0}} << lacks("mode");
    QTest::newRow("an auto colour step without its method")
        << "AutoColor" << QVariantMap{{"threshold", 50}} << lacks("mode");
    QTest::newRow("a posterization without its blend")
        << "Posterization" << QVariantMap{{"alpha", 100}, {"blur", 0}} << lacks("blend");
    QTest::newRow("a film step without its mode")
        << "Film" << QVariantMap{{"path", "@Cinema"}, {"strength", 1.0}} << lacks("mode");
    // Both points are sound here, so the message can be about the shape's number alone.
    QTest::newRow("a miniature's focus of shape -1")
        << "Miniature"
        << QVariantMap{{"mode", "all"}, {"amount", 50},
                       {"miniatureParameters",
                        QVariantMap{{"mode", "shape"},
                                    {"shapeParameters", QVariantMap{{"mode", -1}, {"innerPoint", QPointF(5, 5)}, {"outerPoint", QPointF(20, 20)}}}}}}
        << CoLanguage::lookup("macro/notashapemode").arg(QStringLiteral("miniatureParameters/shapeParameters/mode"));
    QTest::newRow("a texture smaller than the sheet textures are cut from fills as the page fills it")
        << "Margin"
        << QVariantMap{{"marginLeft", 15}, {"marginTop", 15}, {"marginRight", 15}, {"marginBottom", 15},
                       {"backgroundBrush", fillText(CoBrush::Texture, files + "small-texture.png")}}
        << QString();
    // Here the focus's mode is sound and the outer value is the wrong kind: the number 20.0 where
    // this shape needs a point. The reason gives the whole path down to it.
    QTest::newRow("a circular focus given a distance")
        << "Miniature"
        << QVariantMap{{"mode", "all"}, {"amount", 50},
                       {"miniatureParameters",
                        QVariantMap{{"mode", "shape"},
                                    {"shapeParameters", QVariantMap{{"mode", 0}, {"innerPoint", QPointF(5, 5)}, {"outerPoint", 20.0}}}}}}
        << CoLanguage::lookup("macro/wrongkind")
               .arg(QStringLiteral("miniatureParameters/shapeParameters/outerPoint"), CoLanguage::lookup("macro/kindpoint"));
}

// A macro made on another machine: the step is left out and named with its key, the steps after
// it still play, and the photo never shows the page's default in its place. A step that can
// play plays, recorded with the flip after it.
void TestMacroPanel::stepsNamingWhatIsNotHereAreLeftOut()
{
    QFETCH(QString, macroId);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, why);
    const QImage source = gradient(60, 40);
    Page f(source);
    // A row without parameters stands for what the page itself would record, so the page is
    // opened, asked for its step and cancelled before the macro is played.
    if (parameters.isEmpty()) {
        // The step as the page records it when nothing on it is changed.
        f.choose(macroId);
        EditorPropertyWidget* page = nullptr;
        QTRY_VERIFY((page = f.area()->propertyBox()->page(macroId)) && page->isVisible());
        parameters = page->buildActionProperty(false).parameters();
        parameters.remove(QStringLiteral("mask"));
        // Shows that the page was read when it was ready: a step taken too early would not name
        // the font that this row is about.
        QCOMPARE(parameters.value("fontname").toString(), QStringLiteral("Impact"));
        page->cancelButton()->click();
        QTRY_VERIFY(!page->isVisible());
    }
    const int before = f.history()->count();
    QTemporaryDir folder;
    // A decoration goes with the flip; a step is played before it.
    const bool decoration = macroId == QLatin1String("EXTRA_Decoration");
    // The bad step goes first and the flip second, so the flip proves that the run goes on. For a
    // decoration the flip is the only step.
    QVariantMap macro = macroFile(folder.path(), decoration ? QList<ActionProperty>{flip()}
                                                            : QList<ActionProperty>{step("Lost", parameters, macroId), flip()});
    if (decoration)
        macro.insert(QStringLiteral("decoration"), parameters);
    EditorMacroPanel* panel = f.play(macro);
    QVERIFY(panel);
    panel->applyButton()->click();
    if (why.isEmpty()) {
        // Two entries in both cases: the step and the flip, or the flip and the decoration.
        QTRY_COMPARE_WITH_TIMEOUT(f.history()->count(), before + 2, 20000);
        QCOMPARE(f.area()->imageItem()->decorationMode() != 0, decoration);
        QTRY_VERIFY(!f.area()->isWaiting());
        // The box is named so that tests can find it. Should it exist and be visible, its text
        // goes into the failure message, which then tells why the step was refused.
        QMessageBox* box = f.page.window()->findChild<QMessageBox*>(QStringLiteral("macroLeftOutBox"));
        QVERIFY2(!box || !box->isVisible(), qPrintable(box ? box->text() : QString()));
        // Played, it is a picture: never one flat colour, and a fill's texture covers its area.
        QVERIFY2(blankness(f.photo()).isEmpty(), qPrintable(blankness(f.photo())));
        if (CoBrush(parameters.value(QStringLiteral("backgroundBrush")).toString()).type() == CoBrush::Texture) {
            const QImage played = f.photo().convertToFormat(QImage::Format_ARGB32);
            int clear = 0;
            // Counts pixels that are not opaque or are pure black, which is how an area missed by
            // the fill would look. The test photo and the texture both have blue at 90, so neither
            // brings in black of its own.
            for (int y = 0; y < played.height(); ++y)
                for (int x = 0; x < played.width(); ++x)
                    clear += qAlpha(played.pixel(x, y)) < 255 || (played.pixel(x, y) & 0xffffff) == 0;
            QCOMPARE(clear, 0);
        }
        // A played step changes the photo; a decoration is drawn around it.
        QVERIFY(decoration
                || f.photo().convertToFormat(QImage::Format_ARGB32)
                       != source.mirrored(true, false).convertToFormat(QImage::Format_ARGB32));
        return;
    }
    QMessageBox* box = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((box = f.page.window()->findChild<QMessageBox*>(QStringLiteral("macroLeftOutBox")))
                                 && box->isVisible(),
                             20000);
    const QString title = MACRO::MacroFilterContainer::instance()->title(macroId);
    // A title known to the catalogue wins over the name in the macro. "Lost", the name given to
    // the step above, is used when there is no title.
    const QString name = title.isEmpty() ? QStringLiteral("Lost") : title;
    // A step by its number in the macro; the decoration, which has none, by its title.
    QCOMPARE(box->text(), decoration ? CoLanguage::lookup("macro/stepleftout").arg(name, why)
                                     : CoLanguage::lookup("macro/stepleftoutat").arg(QStringLiteral("1"), name, why));
    QTRY_VERIFY(!f.area()->isWaiting());
    // Only the flip is played and recorded.
    QCOMPARE(f.history()->count(), before + 1);
    QCOMPARE(f.area()->imageItem()->decorationMode(), 0);
    // Exactly the mirrored source: had the player put the page's default in place of what is
    // missing, some pixel would differ.
    QCOMPARE(f.photo().convertToFormat(QImage::Format_ARGB32),
             source.mirrored(true, false).convertToFormat(QImage::Format_ARGB32));
    box->button(QMessageBox::Ok)->click();
}

void TestMacroPanel::colorStepDamagedInItsFile_data()
{
    // The damage travels as an int and is cast back in the test, as the enum is not registered
    // with Qt's type system.
    QTest::addColumn<int>("damage");
    QTest::newRow("numbers at 1e6") << int(Damage::Huge);
    QTest::newRow("numbers at -1e6") << int(Damage::HugeNegative);
    QTest::newRow("numbers as words") << int(Damage::Word);
}

// COLOR, a slider moved, Apply; the step saved as a macro with its numbers damaged in the
// file, then played: held to the page's sliders, or left out with the value named, never a
// photo turned one colour.
void TestMacroPanel::colorStepDamagedInItsFile()
{
    QFETCH(int, damage);
    Page f(gradient(64, 48));
    f.choose("Color");
    EditorPropertyWidget* page = nullptr;
    QTRY_VERIFY((page = f.area()->propertyBox()->page(QStringLiteral("Color"))) && page->isVisible());
    const QList<CoSliderBox*> sliders = page->findChildren<CoSliderBox*>();
    // The numbers of this page are reached through its sliders, so a page with few of them would
    // make the comparisons below empty.
    QVERIFY(sliders.size() > 20);
    // Moves one slider off its start so that Apply has a change to record.
    sliders.first()->setValue(sliders.first()->maximum() / 2);
    const int before = f.history()->count();
    page->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.history()->count(), before + 1, 10000);
    ActionProperty recorded = f.history()->actionList(false).last();
    QCOMPARE(recorded.macroId(), QStringLiteral("Color"));
    QVERIFY(recorded.value("filterList").toList().size() == 1);
    recorded.setParameters(damaged(recorded.parameters(), Damage(damage)));
    // Makes sure the damage got through the list and the two maps to a real slider value. Without
    // it a change in how the step is stored would leave the file undamaged and the test passing.
    QVERIFY(recorded.value("filterList").toList().first().toMap().value("parameters").toMap().value("brightness") !=
            0);
    EditorMacroPanel* panel = previewAsMacro(f, recorded);
    QVERIFY(panel);
    // A word cannot be held to a range, so the step has to be left out and the message has to give
    // the path of the value. The rest of the test is about numbers.
    if (Damage(damage) == Damage::Word) {
        QCOMPARE(panel->results().size(), 0);
        QCOMPARE(panel->leftOutSteps().size(), 1);
        QVERIFY2(panel->leftOutSteps().first().contains(QLatin1String("filterList/parameters/")),
                 qPrintable(panel->leftOutSteps().first()));
        return;
    }
    QVERIFY2(panel->results().size() == 1, qPrintable(panel->leftOutSteps().join(QLatin1Char('\n'))));
    const QImage result = panel->results().first().image;
    QVERIFY2(blankness(result).isEmpty() || flatAtItsOwnLimit(panel->results().first().action, result),
             qPrintable(blankness(result)));
    const QVariantMap held =
        panel->results().first().action.value("filterList").toList().first().toMap().value("parameters").toMap();
    // Each slider carries the key it is stored under in _name. Sliders without one, or with one
    // the step does not store, have nothing to compare.
    for (CoSliderBox* slider : sliders) {
        const QString key = slider->property("_name").toString();
        if (key.isEmpty() || !held.contains(key))
            continue;
        const double value = held.value(key).toDouble();
        QVERIFY2(value >= slider->minimum() && value <= slider->maximum(), qPrintable(key));
    }
    // Every number as the page itself stores it with each slider and choice at that end.
    panel->cancelButton()->click();
    QTRY_VERIFY(EditorPanel::visiblePanel() != panel);
    const bool top = Damage(damage) == Damage::Huge;
    // Two passes, so that a slider which was moved or limited while others were being set still
    // reaches its own end.
    for (int pass = 0; pass < 2; ++pass) {
        for (CoSliderBox* slider : sliders)
            slider->setValue(top ? slider->maximum() : slider->minimum());
    }
    // Only choices whose data are numbers are moved, since damaged() changes numbers and leaves
    // words as they are.
    for (QComboBox* box : page->findChildren<QComboBox*>()) {
        if (box->count() > 0 && box->itemData(0).type() == QVariant::Int)
            box->setCurrentIndex(top ? box->count() - 1 : 0);
    }
    // What the page would store with its controls at that end. The held step must match it number
    // for number, which is stricter than lying inside the sliders' ranges.
    const QVariantMap own =
        page->buildActionProperty(true).value("filterList").toList().first().toMap().value("parameters").toMap();
    int compared = 0;
    for (auto it = own.cbegin(); it != own.cend(); ++it) {
        if (it.value().type() != QVariant::Int && it.value().type() != QVariant::Double)
            continue;
        QVERIFY2(held.value(it.key()).toDouble() == it.value().toDouble(),
                 qPrintable(QStringLiteral("%1: %2, the page %3").arg(it.key(), held.value(it.key()).toString(),
                                                                      it.value().toString())));
        ++compared;
    }
    // More than 20 values must really have been compared, or a renamed key could empty the loop
    // without a failure.
    QVERIFY(compared > 20);
}

void TestMacroPanel::toolPanelStepsDamagedInTheirFile_data()
{
    QTest::addColumn<QString>("tool"); // the side menu's entry, whose panel records the step
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("stored"); // what the damaged file holds at path
    QTest::addColumn<QVariant>("held");   // what the step is played with; none: left out by path's name

    // A million is held to 180, the end of the slider. The rows with minus a million check the
    // other end in the same way.
    QTest::newRow("3D object turned past its slider") << "3DObject" << "rotateX" << QVariant(1000000) << QVariant(180);
    QTest::newRow("3D object lit past its slider")
            << "3DObject" << "lights/shininess" << QVariant(-1000000) << QVariant(0);
    QTest::newRow("3D object of no type") << "3DObject" << "mode" << QVariant(1000000) << QVariant(8);
    QTest::newRow("3D object with a word for its offset") << "3DObject" << "offsetX" << QVariant("far") << QVariant();
    QTest::newRow("3D plane curled past its slider") << "3DPlane" << "curlheight" << QVariant(-1000000) << QVariant(0);
    QTest::newRow("3D plane with a word for its distance") << "3DPlane" << "distance" << QVariant("far") << QVariant();
    // The two 3D tools share the key "mode" but not its range: a 3D object's is held to at most 8
    // and a 3D plane's to at least 10.
    QTest::newRow("3D plane of no shape") << "3DPlane" << "mode" << QVariant(-1000000) << QVariant(10);
    QTest::newRow("transform of no type") << "Transform" << "transformParameters/mode" << QVariant(1000000)
                                          << QVariant(2);
    QTest::newRow("transform with a word for a corner")
            << "Transform" << "transformParameters/topLeft" << QVariant("far") << QVariant();
    // The same key again with a range that depends on the tool. Transform is held to 2 at the top,
    // while a warp given 0 is played as 3, so a damaged file cannot turn it into another
    // transform.
    QTest::newRow("warp of another type") << "Warp" << "transformParameters/mode" << QVariant(0) << QVariant(3);
    QTest::newRow("warp with a word for a handle")
            << "Warp" << "transformParameters/warpleft1" << QVariant("far") << QVariant();
}

// A step a tool panel recorded, saved, damaged at one number in its file and played: the number
// is held to the panel's control, or the step is left out by that number's name.
void TestMacroPanel::toolPanelStepsDamagedInTheirFile()
{
    QFETCH(QString, tool);
    QFETCH(QString, path);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, held);
    Page f(gradient(64, 48));
    f.choose(tool);
    EditorPanel* recorder = EditorPanel::visiblePanel();
    QVERIFY(recorder);
    // The action the panel hands the editor on Apply, named as the editor records it.
    const auto building = [recorder]() {
        if (auto* object = qobject_cast<Editor3DPanel*>(recorder))
            return object->currentAction().parameters();
        if (auto* plane = qobject_cast<Editor3DCurlPanel*>(recorder))
            return plane->workingAction().parameters();
        if (auto* transform = qobject_cast<EditorTransformPanelBase*>(recorder))
            return transform->workingAction().parameters();
        return QVariantMap();
    };
    // The panel may still be setting itself up after it opens, so its action is asked for until it
    // holds something.
    QTRY_VERIFY_WITH_TIMEOUT(!building().isEmpty(), 20000);
    // The panel is rejected below, so the step never goes through the history. Its name and macro
    // id are put together here: "3DObject" gives the name "3D" and the id "BASIC_3DObject".
    ActionProperty recorded = step(tool.startsWith(QLatin1String("3D")) ? QStringLiteral("3D") : QStringLiteral("Transform"),
                                   building(), QStringLiteral("BASIC_") + tool);
    recorder->reject();
    QTRY_VERIFY(EditorPanel::visiblePanel() != recorder);
    const QStringList parts = path.split(QLatin1Char('/'));
    QVariant there = recorded.parameters();
    for (const QString& part : parts)
        there = there.toMap().value(part);
    QString all;
    QDebug(&all) << recorded.parameters();
    // The path must exist in the step as recorded. Otherwise the damage would add a key that
    // nobody reads, and the test would prove nothing. The message lists the whole step to help
    // find the new name.
    QVERIFY2(there.isValid(), qPrintable(all));
    // Replaces one value and rebuilds the maps above it, since maps taken from a QVariant are
    // copies. It is a std::function because a lambda held in auto cannot call itself by name.
    const std::function<QVariant(const QVariant&, int)> put = [&](const QVariant& at, int depth) -> QVariant {
        if (depth == parts.size())
            return stored;
        QVariantMap map = at.toMap();
        map.insert(parts.at(depth), put(map.value(parts.at(depth)), depth + 1));
        return map;
    };
    recorded.setParameters(put(recorded.parameters(), 0).toMap());
    EditorMacroPanel* panel = previewAsMacro(f, recorded);
    QVERIFY(panel);
    if (!held.isValid()) {
        QCOMPARE(panel->results().size(), 0);
        QCOMPARE(panel->leftOutSteps().size(), 1);
        QVERIFY2(panel->leftOutSteps().first().contains(path), qPrintable(panel->leftOutSteps().first()));
    } else {
        QVERIFY2(panel->results().size() == 1, qPrintable(panel->leftOutSteps().join(QLatin1Char('\n'))));
        QVariant played = panel->results().first().action.parameters();
        for (const QString& part : parts)
            played = played.toMap().value(part);
        // Compared as doubles, because the player may hand back a whole number or a fraction for
        // the same value.
        QCOMPARE(played.toDouble(), held.toDouble());
        QVERIFY(blankness(panel->results().first().image).isEmpty());
    }
    panel->cancelButton()->click();
    QTRY_VERIFY(EditorPanel::visiblePanel() != panel);
}

// Three steps left out: each is named with its reason, whole, in a box that stays until it is
// closed; the histogram equalization page's step by its own name.
void TestMacroPanel::everyLeftOutStepIsShownToTheEnd()
{
    Page f(gradient(60, 40));
    std::unique_ptr<EditorPropertyWidget> equalize(
        EditorPropertyFactory::create(QStringLiteral("HistEqualization"), f.area(), f.area()));
    QVERIFY(equalize);
    ActionProperty equalized = equalize->buildActionProperty(true);
    equalize.reset();
    equalized.setMacroId(QStringLiteral("HistEqualization"));
    // The page stores the text its history entry reads; the player names the step by its page.
    QCOMPARE(equalized.text(), CoLanguage::lookup("filter/hdr"));
    const QString equalizedName = CoLanguage::lookup("filter/histogramequalization");
    // Each of the three is left out for a different cause: what the equalization step stores, a
    // word where dehaze_shadow needs a number, and a page without a player. The flip at the end is
    // sound.
    ActionProperty dehaze = step("Dehaze", {{"dehaze_shadow", "much"}}, "Dehaze");
    ActionProperty chroma = step("Chroma Key", {{"hr0", 10}}, "Chromakey");
    QTemporaryDir folder;
    EditorMacroPanel* panel = f.play(macroFile(folder.path(), {equalized, dehaze, chroma, flip()}));
    QVERIFY(panel);
    // Its row in the player's step list carries the same name.
    QCheckBox* equalizedRow = nullptr;
    // A box without the property returns an invalid value, and toInt() turns that into 0. Checking
    // the type first keeps such a box from being taken for the row of step 0.
    for (QCheckBox* box : panel->findChildren<QCheckBox*>())
        if (box->property("_slotIndex").type() == QVariant::Int && box->property("_slotIndex").toInt() == 0)
            equalizedRow = box;
    QVERIFY(equalizedRow);
    QCOMPARE(equalizedRow->text(), equalizedName);
    panel->applyButton()->click();
    QMessageBox* box = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((box = f.page.window()->findChild<QMessageBox*>(QStringLiteral("macroLeftOutBox"))) &&
                                 box->isVisible(),
                             20000);
    const QStringList lines = box->text().split(QLatin1Char('\n'));
    // One line for each step left out. The flip was played and is not mentioned.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.at(0).contains(equalizedName), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).contains(QLatin1String("dehaze_shadow")), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(2).contains(QLatin1String("Chroma Key")), qPrintable(lines.at(2)));
    // Every line is drawn whole inside the box: its label is as wide and as tall as they need.
    QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    QTRY_VERIFY(label->isVisible());
    // The font's own measures decide: room for three lines in height, and each line no wider than
    // the label unless it wraps. Where it wraps, the height needed at the present width has to fit
    // as well.
    const QFontMetrics metrics(label->font());
    QVERIFY(label->height() >= 3 * metrics.height());
    for (const QString& line : lines)
        QVERIFY2(metrics.horizontalAdvance(line) <= label->width() || label->wordWrap(), qPrintable(line));
    QTRY_VERIFY(label->heightForWidth(label->width()) <= label->height());
    // It outlives the player, which closes at the end of the run, and stays until closed.
    QTRY_VERIFY(EditorPanel::visiblePanel() != panel);
    QVERIFY(box->isVisible());
    box->button(QMessageBox::Ok)->click();
    // Closing the box must also destroy it, and that can take a turn of the event loop, so its
    // absence is waited for.
    QTRY_VERIFY(!f.page.window()->findChild<QMessageBox*>(QStringLiteral("macroLeftOutBox")));
    // A later run that leaves nothing out takes down the box an earlier run left open.
    panel = f.play(macroFile(folder.path(), {dehaze, flip()}));
    QVERIFY(panel);
    panel->applyButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT((box = f.page.window()->findChild<QMessageBox*>(QStringLiteral("macroLeftOutBox"))) &&
                                 box->isVisible(),
                             20000);
    QTRY_VERIFY(EditorPanel::visiblePanel() != panel);
    // The box may be destroyed while the next player opens. The QPointer then becomes null, where
    // the plain pointer would be left dangling.
    QPointer<QMessageBox> earlier = box;
    panel = f.play(macroFile(folder.path(), {flip()}));
    QVERIFY(panel);
    // The next player opens without the earlier list drawn over it, before anything is run.
    QVERIFY(!earlier || !earlier->isVisible());
    panel->applyButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(EditorPanel::visiblePanel() != panel, 20000);
    // After a run with nothing left out the box has to be gone altogether, not just hidden.
    QTRY_VERIFY(!f.page.window()->findChild<QMessageBox*>(QStringLiteral("macroLeftOutBox")));
}

// Two film steps left out for the same reason: each line names its step by its number in the
// macro and its title, so the user can tell which is which.
void TestMacroPanel::leftOutStepsOfOneTitleAreToldApart()
{
    Page f(gradient(60, 40));
    // Both steps have the same title and fail over the same key, so the texts would be identical
    // but for the number.
    const ActionProperty look = step("Film", {{"mode", "Film"}, {"strength", 1.0}, {"path", "/nowhere/lost-look.acv"}}, "Film");
    const ActionProperty overlay =
        step("Film", {{"mode", "Overlay"}, {"opacity", 100}, {"blend", "normal"}, {"path", "/nowhere/lost-overlay.png"}}, "Film");
    QTemporaryDir folder;
    EditorMacroPanel* panel = f.play(macroFile(folder.path(), {look, flip(), overlay}));
    QVERIFY(panel);
    panel->applyButton()->click();
    QMessageBox* box = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((box = f.page.window()->findChild<QMessageBox*>(QStringLiteral("macroLeftOutBox"))) &&
                                 box->isVisible(),
                             20000);
    const QString title = MACRO::MacroFilterContainer::instance()->title(QStringLiteral("Film"));
    const QString why = CoLanguage::lookup("macro/nofile").arg(QStringLiteral("path"));
    const QStringList lines = box->text().split(QLatin1Char('\n'));
    // The numbers are 1 and 3: the flip between them counts as step 2 although it was played. They
    // are places in the macro, not in the list of steps left out.
    QCOMPARE(lines, (QStringList{CoLanguage::lookup("macro/stepleftoutat").arg(QStringLiteral("1"), title, why),
                                 CoLanguage::lookup("macro/stepleftoutat").arg(QStringLiteral("3"), title, why)}));
    QVERIFY(lines.at(0) != lines.at(1));
    QTRY_VERIFY(EditorPanel::visiblePanel() != panel);
    box->button(QMessageBox::Ok)->click();
}

void TestMacroPanel::rotateAppliedRecordsRotate()
{
    Page f;
    const int before = f.history()->count();
    f.choose("Rotate", "Rotate");
    auto* panel = qobject_cast<EditorRotatePanel*>(EditorPanel::visiblePanel());
    QVERIFY(panel);
    QCOMPARE(panel->property("_id").toString(), QStringLiteral("Rotate"));
    panel->angleBox()->setValue(90);
    // With the size kept, a quarter turn would have to fit into 60 x 40 again. Without it the
    // photo becomes 40 x 60, which the last line checks.
    panel->keepSizeCheckBox()->setChecked(false);
    panel->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.history()->count(), before + 1, 10000);
    const ActionProperty last = f.history()->actionList(false).last();
    QCOMPARE(last.name(), QStringLiteral("Rotate"));
    // The text is translated in the context of the basic mode, which records the step, so the test
    // looks it up there too.
    QCOMPARE(last.text(), QCoreApplication::translate("EditorBasicMode", "rotate/rotate"));
    QCOMPARE(last.macroId(), QStringLiteral("BASIC_Rotate"));
    QCOMPARE(last.id(), QStringLiteral("Rotate"));
    QTRY_COMPARE(f.photo().size(), QSize(40, 60));
}

void TestMacroPanel::cancelledPanelRecordsNothingAndClearsKeepRedo()
{
    Page f;
    const int before = f.history()->count();
    // Set by hand before the panel opens, to see that the end of a panel clears it even when it is
    // cancelled. Were it left on, it would reach over into the next edit.
    f.history()->setKeepRedoHistory(true);
    f.choose("Straighten");
    auto* panel = qobject_cast<EditorStraightenPanel*>(EditorPanel::visiblePanel());
    QVERIFY(panel);
    QPointer<EditorPanel> alive(panel);
    panel->angleBox()->setValue(3);
    panel->cancelButton()->click();
    // The panel is deleted after it closes, not inside the click. Its destruction is the sign that
    // the clean-up checked below has had its chance to run.
    QTRY_VERIFY(!alive);
    QCOMPARE(f.history()->count(), before);
    QVERIFY(!f.history()->keepRedoHistory());
}

void TestMacroPanel::warpRecordsTransform()
{
    Page f;
    const int before = f.history()->count();
    f.choose("Warp");
    EditorPanel* panel = EditorPanel::visiblePanel();
    QVERIFY(panel);
    QCOMPARE(panel->metaObject()->className(), "EditorWarpPanel");
    // Accepted without moving a handle, and it still has to record one entry. The warp shares the
    // action name "Transform" with the other transform tools, and the macro id tells them apart.
    panel->accept();
    QTRY_COMPARE_WITH_TIMEOUT(f.history()->count(), before + 1, 10000);
    const ActionProperty last = f.history()->actionList(false).last();
    QCOMPARE(last.name(), QStringLiteral("Transform"));
    QCOMPARE(last.macroId(), QStringLiteral("BASIC_Warp"));
}

void TestMacroPanel::filmShowsTheSamePanelEveryTime()
{
    Page f;
    f.mode()->filmButton()->click();
    auto* first = qobject_cast<EditorFilmPanel*>(EditorPanel::visiblePanel());
    QVERIFY(first);
    QCOMPARE(first->kind(), int(EditorFilmPanel::Film));
    QVERIFY(f.mode()->filmButton()->isChecked());
    // The button works as a switch: a click while the panel shows hides it and releases the
    // button. The third click must bring back the very same object, not a new one, hence the
    // comparison of pointers.
    f.mode()->filmButton()->click();
    QTRY_VERIFY(!first->isVisible());
    QVERIFY(!f.mode()->filmButton()->isChecked());
    f.mode()->filmButton()->click();
    QCOMPARE(EditorPanel::visiblePanel(), first);
    first->reject();
}

void TestMacroPanel::objectLayerHidesWhileAPanelShows()
{
    Page f;
    EditorObjectControlItem* layer = f.area()->objectItem();
    QVERIFY(layer->isVisible());
    f.choose("Rotate");
    EditorPanel* panel = EditorPanel::visiblePanel();
    QVERIFY(panel);
    // The object layer and a panel must not show together. The layer is hidden as soon as the
    // panel opens, but its return is waited for, since the panel closes on its own time.
    QVERIFY(!layer->isVisible());
    panel->reject();
    QTRY_VERIFY(layer->isVisible());
}

void TestMacroPanel::decorationChangeKeepsPixelsAndUndoRestores()
{
    Page f;
    const QImage before = f.photo();
    const int entries = f.history()->count();
    QCOMPARE(f.area()->imageItem()->decorationMode(), 0);
    f.mode()->frameButton()->click();
    auto* panel = qobject_cast<EditorDecorationPanel*>(EditorPanel::visiblePanel());
    QVERIFY(panel);
    // The change is made on the panel's preview item. The photo's own item has to follow only when
    // Apply is clicked.
    panel->previewItem()->setDecorationMode(2);
    panel->applyButton()->click();
    QCOMPARE(panel->result(), QStringLiteral("change"));
    QTRY_COMPARE(f.history()->count(), entries + 1);
    const ActionProperty last = f.history()->actionList(false).last();
    QCOMPARE(last.name(), QStringLiteral("Decoration"));
    QCOMPARE(last.value("cmd").toString(), QStringLiteral("change"));
    QCOMPARE(last.text(), QCoreApplication::translate("EditorBasicMode", "decoration/shapes"));
    QCOMPARE(f.area()->imageItem()->decorationMode(), 2);
    // The frame is drawn around the photo and does not go into its pixels. The pictures must be
    // equal both after the change and after the undo, while the item's mode goes from 0 to 2 and
    // back.
    QCOMPARE(f.photo(), before);
    f.history()->undo();
    QTRY_COMPARE(f.area()->imageItem()->decorationMode(), 0);
    QCOMPARE(f.photo(), before);
}

void TestMacroPanel::decorationPanelAppliesTheFrameItsTabMade()
{
    Page f;
    f.mode()->frameButton()->click();
    auto* panel = qobject_cast<EditorDecorationPanel*>(EditorPanel::visiblePanel());
    QVERIFY(panel);
    EditorFramePropWidget* frames = panel->propWidget()->framePage();
    QVERIFY(frames);
    QVERIFY(panel->findChildren<EditorFramePropWidget*>().contains(frames));
    // A frame the generator made lands on the panel's item; apply hands it to the photo.
    QImage frame(60, 40, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    // Calls the slot that receives a finished frame, so the test needs neither the generator nor a
    // frame file on disk.
    frames->onFrameGenerated(QStringLiteral("free/classic-01.frt"), frame, {});
    QCOMPARE(panel->previewItem()->frameFile(), QStringLiteral("free/classic-01.frt"));
    // Until the tab is accepted the frame belongs to the panel's preview, and the photo's item
    // still has none.
    QCOMPARE(f.area()->imageItem()->frameFile(), QString());
    emit frames->accepted();
    QTRY_COMPARE(f.area()->imageItem()->frameFile(), QStringLiteral("free/classic-01.frt"));
    QCOMPARE(f.history()->actionList(false).last().name(), QStringLiteral("Decoration"));
}

void TestMacroPanel::screenshot()
{
    DMX_REQUIRE_XVFB();
    const QString output = TestSupport::screenshotPath(QStringLiteral("macro-player.png"), m_dir.path());
    // Starts this same program again on a virtual display. The switch comes first, then the folder
    // for the macro file and the path of the shot, which reach runChild in that order.
    QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("1100x850x24"),
                                      {QString::fromLatin1(ChildSwitch), m_dir.path(), output}));
    QVERIFY(!QImage(output).isNull());
    // The shot is checked to be readable first. The check then judges the cell against the colour
    // that the child noted beside it.
    const QString problem = TestSupport::checkCellShowsPicture(output);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

int main(int argc, char** argv)
{
    // With the switch among the arguments the program runs runChild, and without it the tests. The
    // metatype registration is handed over as a set-up step, since ActionProperty has to be known
    // to Qt's type system to travel inside a QVariant or a queued signal.
    return TestSupport::mainWithScreenshotChild<TestMacroPanel>(argc, argv, ChildSwitch, runChild,
                                                                [] { ActionProperty::registerMetaType(); });
}
#include "tst_macropanel.moc"
