// The side menu beside the editor's view: its catalogue and buttons, groups, the favourites and
// macros menus, the favourite filters dialog and the quick-menu popup.
#include "editor/area/EditorArea.h"
#include "editor/core/ActionProperty.h"
#include "editor/core/HistoryManager.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectTextItem.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/pagebase/EditorPropertyBox.h"
#include "editor/shell/modes/EditorModeFrame.h"
#include "editor/pagebase/EditorPropertyWidget.h"
#include "editor/docking/EditorDockFrame.h"
#include "editor/shell/sidemenu/EditorFavoritesDialog.h"
#include "editor/shell/sidemenu/EditorQuickMenuFrame.h"
#include "editor/shell/sidemenu/EditorQuickMenuPopup.h"
#include "editor/shell/sidemenu/EditorSideFrame.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/shell/LangTable.h"
#include "common/sorting/ShortcutText.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/IconTools.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Holds the favourites as ids joined by commas. init() empties it before each test.
const QString FavoritesKey = QStringLiteral("Favorites/Filters");

// Looks a key up without a context. If no translator knows it, Qt returns the key itself, so the
// comparisons hold with and without a language loaded.
QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}

// The catalogue as the menu documents it: headings as "#title key", filters as their ids.
QStringList expectedCatalogue(bool tests)
{
    // "Color" stands before the first heading, as it is in the catalogue without being shown in a
    // group. Headings are kept as keys here and translated by the test that compares them.
    QStringList list = {"Color", "#basic", "RotateLeft", "RotateRight", "Rotate", "Straighten", "FlipH", "FlipV",
                        "Resize", "Crop", "Miniature", "MagicColor", "Bloom", "Hdr", "GrayScale", "Sepia",
                        "Bandicoot", "BlackAndWhite", "Negative", "#editor/adjustment"};
    // Each piece of the literal but the last ends in a blank. Without it the last id of one line
    // and the first of the next would be joined into one.
    list << QString("AutoColor AutoLevel AutoContrast LocalLaplacian Sharpen Blur Noise FilmGrain Denoise Despeckle "
                    "SmartBlur Bokeh Dehaze HighlightShadow ColorEmphasis HueReplacement WhiteBalance Vignette Fill "
                    "PatternFill Dilate Erode Curve Level ColorBalance ChannelMixer SelectiveColor HueSaturatioin "
                    "RemoveColorCast Colorize GradientFill GradientMap BWAdjust ChromaticAberration Opacity "
                    "GradientOpacity EnhanceScans")
                .split(' ');
    list << "#editor/effect";
    list << QString("Threshold Jitter Edge Embossing WatercolorPencil ColorPencil Posterization Cellophane Newsprint "
                    "Dither Stipple Strokes Mosaic Kaleidoscope Triangles Crystallize FrostedGlass StainedGlass "
                    "GlassTile Illusion MotionBlur ZoomBlur RadialBlur Swirl Wave Swim Lines Concentric "
                    "RadialSpeedLines Lightbeam")
                .split(' ');
    list << "#editor/transformations";
    list << QString("TinyPlanet TypeMask Stretch Cut Fisheye Reflection Perspective Margin Offset BorderLine "
                    "ReplaceImage Matte Lensfun LensCorrection Transform Warp 3DObject 3DPlane GeometricCollage")
                .split(' ');
    // These 25 ids exist only in testing mode and make the difference between the 104 and 129
    // filters counted in catalogueOrder().
    if (tests) {
        list << "#Tests";
        list << QString("Paper LensFlare Lightleak Overlaytest 3Dlut CompareImage Bilateral Leveltest Chromakey "
                        "ColorReplacement Crayon HistEqualization LocalLevelEnhancement CLAHE SuperResolution Film "
                        "Light Sunray Matting ArtisticST LightEmboss DirectionBlur ColorPanel AlphaTest GrayTest")
                    .split(' ');
    }
    return list;
}

// Brings a real catalogue into the form of expectedCatalogue(), so that order, headings and ids
// are compared in one go.
QStringList catalogueShape(const SideMenuEntryList& entries)
{
    QStringList shape;
    for (const SideMenuEntry& e : entries)
        shape << (e.isHeader ? QStringLiteral("#") + e.title : e.id);
    return shape;
}

// Skips headings and returns null for an unknown id. The pointer leads into the list passed in and
// must not be used after that list has changed or gone.
const SideMenuEntry* findEntry(const SideMenuEntryList& entries, const QString& id)
{
    for (const SideMenuEntry& e : entries) {
        if (!e.isHeader && e.id == id)
            return &e;
    }
    return nullptr;
}

// Asks for "_actionName" as well as the id, since an id alone does not make a button a filter's. A
// property that was never set is not valid, so such buttons are passed over; null means there is
// no button for the id.
CoIconButton* filterButton(QWidget* side, const QString& id)
{
    const QList<CoIconButton*> buttons = side->findChildren<CoIconButton*>();
    for (CoIconButton* b : buttons) {
        if (b->property("_id").toString() == id && b->property("_actionName").isValid())
            return b;
    }
    return nullptr;
}

// Runs `body` on the next popup menu once it shows (null when none shows within 5 s), then
// closes it.
void onNextMenu(std::function<void(QMenu*)> body)
{
    // Call this before the click that opens the menu: the menu runs its own event loop inside the
    // click, and the timer fires from there. The timer has no parent and removes itself after its
    // one use.
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto tries = std::make_shared<int>(0);
    // Captures by value because the function has returned long before the timer fires. What the
    // body itself refers to must still exist then.
    QObject::connect(timer, &QTimer::timeout, [timer, tries, body]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A try is counted only while no menu is up. With 5 ms between tries, 1000 of them make
        // the 5 s limit, after which the body gets null.
        if (!menu && ++*tries < 1000)
            return;
        // Stopped before the body runs: the body may open a dialog with an event loop of its own,
        // in which a running timer would fire again.
        timer->stop();
        timer->deleteLater();
        body(menu);
        // A body that chose an entry has already closed the menu; one that just looked at it has
        // not, and the click that opened it would not return.
        if (menu && menu->isVisible())
            menu->close();
    });
    timer->start();
}

void choose(QMenu* menu, QAction* action)
{
    // Making the action active and pressing Return takes the keyboard path of a user, so the menu
    // closes and triggers the action by itself.
    menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
}

QAction* actionStartingWith(QMenu* menu, const QString& prefix)
{
    const QList<QAction*> actions = menu->actions();
    for (QAction* a : actions) {
        if (a->text().startsWith(prefix))
            return a;
    }
    return nullptr;
}

// The texts of the favourite actions (after the three fixed ones and the separator).
QStringList favoriteTexts(QMenu* menu)
{
    QStringList texts;
    const QList<QAction*> actions = menu->actions();
    // Index 3 is the separator, which the check below skips. A menu with just the three fixed
    // actions gives an empty list.
    for (int i = 3; i < actions.size(); ++i) {
        if (!actions.at(i)->isSeparator())
            texts << actions.at(i)->text();
    }
    return texts;
}

// The side menu's titles are translated in their own context, unlike the keys that text() looks
// up.
QString titleOf(const QString& key)
{
    return QCoreApplication::translate("EditorSideFrame", key.toUtf8().constData());
}

// Builds a catalogue of one heading and one filter per title, with the title also used as the id.
// Dialog tests can then name rows by a single letter and do not depend on the real catalogue.
SideMenuEntryList letterCatalogue(const QStringList& titles)
{
    SideMenuEntryList entries;
    entries.append({true, QString(), QString(), "Letters"});
    for (const QString& t : titles)
        entries.append({false, t, QStringLiteral("editor_anonymous"), t});
    return entries;
}

// Clicks the rows in the order given. A click toggles its row and leaves the others alone, so ids
// that are already selected would be cleared.
void select(EditorFavoritesDialog& dialog, const QStringList& favorites)
{
    for (const QString& id : favorites)
        QTest::mouseClick(dialog.favoriteRowButton(id), Qt::LeftButton);
}

// The top edge of the tool tip a button shows for a hover, in global coordinates.
int tipTop(QWidget* button)
{
    // The event is sent directly, so no hover delay has to pass and the real mouse pointer plays
    // no part.
    QHelpEvent event(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(button, &event);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The tip's class is private to Qt, so it can be recognised only by its class name.
        if (w->inherits("QTipLabel") && w->isVisible())
            return w->geometry().top();
    }
    // Stands for "no tip visible". Callers check for it first, because it would pass a test for
    // "above the button".
    return INT_MIN;
}

// Builds sections with titles counted from 1 and actions named such as "S2 A1". The owner is the
// parent of the actions while the sections hold plain pointers, so it must outlive every use of
// the list.
QuickMenuSectionList sections(int count, QObject* owner, int actionsEach = 2)
{
    QuickMenuSectionList list;
    for (int i = 0; i < count; ++i) {
        QuickMenuSection s;
        s.title = QStringLiteral("Section %1").arg(i + 1);
        s.columns = 2;
        for (int k = 0; k < actionsEach; ++k)
            s.actions << new QAction(QStringLiteral("S%1 A%2").arg(i + 1).arg(k + 1), owner);
        list << s;
    }
    return list;
}

QList<QFrame*> columnsOf(EditorQuickMenuFrame* frame)
{
    // Goes through the layout instead of searching the children, because the layout gives the
    // columns in the order they are shown.
    QList<QFrame*> columns;
    for (int i = 0; i < frame->layout()->count(); ++i) {
        auto* w = qobject_cast<QFrame*>(frame->layout()->itemAt(i)->widget());
        if (w && w->objectName() == QLatin1String("content"))
            columns << w;
    }
    return columns;
}

int separatorsOf(EditorQuickMenuFrame* frame)
{
    int n = 0;
    for (int i = 0; i < frame->layout()->count(); ++i) {
        auto* w = qobject_cast<QFrame*>(frame->layout()->itemAt(i)->widget());
        // widget() is null for spacers, which is why the cast is tested first. Name and frame
        // shape together tell a dividing line from a column.
        if (w && w->objectName() == QLatin1String("separator") && w->frameShape() == QFrame::VLine)
            ++n;
    }
    return n;
}

QList<QLabel*> labelsOf(QFrame* column)
{
    // The labels directly in the column's layout are the section titles, from top to bottom.
    QList<QLabel*> labels;
    for (int i = 0; i < column->layout()->count(); ++i) {
        if (auto* l = qobject_cast<QLabel*>(column->layout()->itemAt(i)->widget()))
            labels << l;
    }
    return labels;
}

int stretchesOf(QFrame* column)
{
    int n = 0;
    for (int i = 0; i < column->layout()->count(); ++i) {
        // spacerItem() is null for widgets and nested layouts, so this counts the stretches alone.
        if (column->layout()->itemAt(i)->spacerItem())
            ++n;
    }
    return n;
}

// The side menu on an Xvfb screen with the adjustment group open.
int runScreenshotWindow(int argc, char** argv, const QString& out)
{
    // Runs in the child process, which needs a QApplication of its own. The exit codes tell the
    // failures apart: 4 for the bundle or theme, 3 for a group that was not found, 2 for a picture
    // that could not be saved.
    QApplication app(argc, argv);
    // The program's icons, theme and English titles, as the editor shows them.
    if (!registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc"))
        || !selectTheme(QStringLiteral("basic")))
        return 4;
    loadThemeDefines(themeImagePath(QStringLiteral("theme.define")));
    // This path lies inside the registered bundle, so the registration above must come first. The
    // area is built last, with icons, theme and texts already in place.
    CoLanguage::setLanguageBase(QStringLiteral(":/res"));
    CoLanguage::loadLanguage(QStringLiteral("en"));
    EditorArea area(nullptr);
    area.resize(900, 700);
    area.show();
    QTest::qWaitForWindowExposed(&area);
    // The group is found by its "_id" property and not by its title, which is translated in this
    // process.
    auto groups = area.sideFrame()->findChildren<EditorSideFrame_GroupFrame*>();
    QWidget* grid = nullptr;
    for (EditorSideFrame_GroupFrame* g : groups) {
        if (g->property("_id").toString() == QLatin1String("editor/adjustment")) {
            g->titleButton()->click();
            grid = g->content();
        }
    }
    if (!grid)
        return 3;
    // Gives the opened group time to be laid out; the row's position is read after this.
    QTest::qWait(200);
    QImage shot = area.sideFrame()->grab().toImage();
    // Where the open grid's first row lies on the shot, for the test to look at.
    const QRect row(grid->mapTo(area.sideFrame(), QPoint(0, 0)), QSize(grid->width(), 30));
    // Travels inside the picture as a text such as "0,210,180,30" for x, y, width and height. The
    // test splits it again, so the two processes need no other channel.
    shot.setText(QStringLiteral("row"), QStringLiteral("%1,%2,%3,%4").arg(row.x()).arg(row.y()).arg(row.width()).arg(row.height()));
    // PNG is named explicitly because it can carry the text set above.
    return shot.save(out, "PNG") ? 0 : 2;
}

// A mode that offers a fixed quick menu.
class QuickMode : public EditorModeFrame {
    Q_OBJECT
public:
    // Keeps the list as given. The actions in it belong to whoever made them and must live as long
    // as this mode is in use.
    QuickMode(EditorArea* area, QuickMenuSectionList list)
        : EditorModeFrame(area)
        , m_list(list)
    {
    }
    QString modeName() const override { return QStringLiteral("Quick"); }
    // Has to be there for the class to be complete; the tests that use this mode never replay a
    // step.
    void replay(const QImage&, const ActionProperty&) override {}
    QuickMenuSectionList quickMenuSections() override { return m_list; }

private:
    QuickMenuSectionList m_list;
};

// Shows the area with its side menu; the basic mode keeps the menu hidden until a photo is open.
bool showWithMenu(EditorArea& area, const QSize& size)
{
    area.resize(size);
    area.show();
    // A caller wraps this function in QVERIFY, so a window that does not come up ends the test
    // here and not at a click that goes nowhere.
    if (!QTest::qWaitForWindowExposed(&area))
        return false;
    // Shown after the area itself, which would otherwise keep the menu hidden while no photo is
    // open.
    area.sideFrame()->show();
    return true;
}

} // namespace

class TestSideMenu : public QObject {
    Q_OBJECT
private slots:
    void init();
    void catalogueOrder_data();
    void catalogueOrder();
    void catalogueIconsAndTitles_data();
    void catalogueIconsAndTitles();
    void everyTitleKeyInEnglish();
    void iconsDrawnAndDistinct();
    void basicRows();
    void groupsToggle();
    void filterButtonOpensPage();
    void openPageCoversTheMenu_data();
    void openPageCoversTheMenu();
    void favoriteNumbers_data();
    void favoriteNumbers();
    void favoriteIconsFollowMenuText();
    void favoritesMenuChooses();
    void shortcutsOpenMenusBelowButtons();
    void saveMacroNeedsSomething_data();
    void saveMacroNeedsSomething();
    void favoritesDialogFromMenu_data();
    void favoritesDialogFromMenu();
    void dialogMoves_data();
    void dialogMoves();
    void dialogCountsAndEnabling();
    void dialogAddRemoveAndDoubleClick();
    void dialogSort();
    void dialogRepeatedId();
    void quickMenuColumns_data();
    void quickMenuColumns();
    void quickMenuGrid();
    void quickMenuFromSideMenu();
    void quickMenuShowsTheBasicModesPresetsTranslated();
    void quickMenuPlacement_data();
    void quickMenuPlacement();
    void quickMenuPopupMeetsAnchor();
    void quickMenuDragAndChoose();
    void xvfbScreenshot();
};

void TestSideMenu::init()
{
    // Qt Test calls init() before each test function and before each data row. Testing mode and
    // favourites are global, so a test that changes them would otherwise affect the next one.
    setTestingMode(false);
    CoConfigStore::setValue(FavoritesKey, QString());
}

void TestSideMenu::catalogueOrder_data()
{
    QTest::addColumn<bool>("testing");
    QTest::newRow("testing mode off") << false;
    QTest::newRow("testing mode on") << true;
}

void TestSideMenu::catalogueOrder()
{
    QFETCH(bool, testing);
    // Set before the area is constructed, so that its side menu is made in this mode.
    setTestingMode(testing);
    EditorArea area(nullptr);
    const SideMenuEntryList& entries = area.sideFrame()->catalogue();
    QStringList expected = expectedCatalogue(testing);
    // Replaces the heading keys by their titles, since the real catalogue holds translated titles.
    // The ids need no change.
    for (QString& e : expected) {
        if (e.startsWith('#'))
            e = QStringLiteral("#") + titleOf(e.mid(1));
    }
    QCOMPARE(catalogueShape(entries), expected);
    int filters = 0;
    for (const SideMenuEntry& e : entries)
        filters += e.isHeader ? 0 : 1;
    // 104 filters and 25 more for testing, 129 together. The count is checked on its own, so a
    // change to the expected list cannot pass unnoticed.
    QCOMPARE(filters, testing ? 129 : 104);
    // Every filter but "Color" has exactly one button; "Color" has none.
    QVERIFY(!filterButton(area.sideFrame(), "Color"));
    for (const SideMenuEntry& e : entries) {
        if (!e.isHeader && e.id != QLatin1String("Color"))
            QVERIFY2(filterButton(area.sideFrame(), e.id), qPrintable(e.id));
    }
    // One id from the testing group stands for the whole group: its button must exist exactly when
    // the mode is on.
    QCOMPARE(bool(filterButton(area.sideFrame(), "AlphaTest")), testing);
    auto groups = area.sideFrame()->findChildren<EditorSideFrame_GroupFrame*>();
    // The "basic" heading has no group to open, so the four headings give three groups; the
    // testing group is the fourth.
    QCOMPARE(groups.size(), testing ? 4 : 3);
}

void TestSideMenu::catalogueIconsAndTitles_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("titleKey");
    // An empty style means that the button must not have the property at all.
    QTest::addColumn<QString>("colorStyle");
    QTest::newRow("pattern: Blur") << "Blur" << "editor_blur" << "filter/blur" << "";
    QTest::newRow("Color without button") << "Color" << "editor_color" << "color/color" << "";
    QTest::newRow("RotateLeft") << "RotateLeft" << "common_rotate270" << "rotate/left" << "";
    QTest::newRow("FlipV") << "FlipV" << "common_flipv" << "rotate/flipvertical" << "";
    QTest::newRow("Miniature styled") << "Miniature" << "editor_miniature" << "filter/miniature" << "g1a";
    QTest::newRow("MagicColor") << "MagicColor" << "editor_magic_color" << "filter/magiccolor" << "g1b";
    // The two bw filters share a title key but not an icon, so neither can be looked up by its
    // title.
    QTest::newRow("BlackAndWhite shares bw") << "BlackAndWhite" << "editor_bw" << "filter/bw" << "";
    QTest::newRow("BWAdjust shares bw") << "BWAdjust" << "editor_bwadjust" << "filter/bw" << "";
    QTest::newRow("HighlightShadow") << "HighlightShadow" << "editor_highlightshadow"
                                     << "highlights/highlightsshadows" << "g3b";
    // The id is spelled this way in the catalogue as well and has to match it letter by letter.
    QTest::newRow("HueSaturatioin") << "HueSaturatioin" << "editor_hs" << "color/huesaturation" << "";
    QTest::newRow("Opacity") << "Opacity" << "editor_opacity" << "opacity" << "";
    QTest::newRow("Threshold") << "Threshold" << "editor_threshold" << "threshold" << "g5a";
    QTest::newRow("Lightbeam") << "Lightbeam" << "editor_spotlight" << "filter/spotlight" << "";
    QTest::newRow("3DPlane") << "3DPlane" << "editor_3dplane" << "filter/3dplane" << "g1b";
    QTest::newRow("tests: Paper anonymous") << "Paper" << "editor_anonymous" << "filter/paper" << "";
    QTest::newRow("tests: LensFlare own icon") << "LensFlare" << "editor_lensflare" << "filter/lensflare" << "";
    QTest::newRow("tests: 3Dlut") << "3Dlut" << "editor_lut3d" << "filter/3dlut" << "";
    QTest::newRow("tests: ColorPanel") << "ColorPanel" << "editor_color" << "color/color" << "";
    QTest::newRow("tests: HistEqualization") << "HistEqualization" << "editor_anonymous"
                                             << "filter/histogramequalization" << "";
    QTest::newRow("tests: ColorReplacement") << "ColorReplacement" << "editor_anonymous"
                                             << "filter/colorreplacement" << "";
}

void TestSideMenu::catalogueIconsAndTitles()
{
    QFETCH(QString, id);
    QFETCH(QString, icon);
    QFETCH(QString, titleKey);
    QFETCH(QString, colorStyle);
    // Turned on for every row because some of the ids exist only in the testing group.
    setTestingMode(true);
    EditorArea area(nullptr);
    const SideMenuEntry* entry = findEntry(area.sideFrame()->catalogue(), id);
    QVERIFY(entry);
    QCOMPARE(entry->iconName, icon);
    QCOMPARE(entry->title, titleOf(titleKey));
    // Compares the button with its entry as well as with the table, so that the two cannot drift
    // apart.
    if (CoIconButton* button = filterButton(area.sideFrame(), id)) {
        QCOMPARE(button->iconName(), icon);
        QCOMPARE(button->property("_actionName").toString(), entry->title);
        // Checks that the property is set or not set before its value is looked at: an empty style
        // on the button would be wrong too.
        QCOMPARE(button->property("_colorStyle").isValid(), !colorStyle.isEmpty());
        if (!colorStyle.isEmpty())
            QCOMPARE(button->property("_colorStyle").toString(), colorStyle);
    } else {
        // "Color" is the one entry allowed to have no button; any other id that gets here fails.
        QCOMPARE(id, QStringLiteral("Color"));
    }
}

// Titles are looked up at run time, so the key scan does not see them.
void TestSideMenu::everyTitleKeyInEnglish()
{
    // Reads the language file straight from the source tree into a table of its own. No translator
    // is installed by this, which the test relies on below.
    CoLanguage::LangTable english;
    english.load(TestSupport::sourceDir() + "/resources/res/lang/en.ini", false);
    english.stripComments();
    english.applyPlatformVariants();
    english.resolveReferences();
    QVERIFY(!english.isEmpty());
    // Without a translator installed, a title is its key.
    setTestingMode(true);
    EditorArea area(nullptr);
    QStringList missing;
    int looked = 0;
    for (const SideMenuEntry& e : area.sideFrame()->catalogue()) {
        // An untranslated title is its key, and most keys contain a slash. Titles without one,
        // such as "opacity", are not checked.
        if (!e.title.contains('/'))
            continue;
        ++looked;
        // value() must give a null string for a key that the table does not have.
        if (english.value(e.title).isNull())
            missing << e.title;
    }
    // With translated titles hardly any would contain a slash, the loop would check next to
    // nothing and the test would pass. The lower limit on the count prevents that.
    QVERIFY2(looked > 100, "titles were translated: the keys cannot be checked here");
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
}

// Every icon the menu names is in the bundle, and no two names share a picture.
void TestSideMenu::iconsDrawnAndDistinct()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    QVERIFY(selectTheme(QStringLiteral("basic")));
    setTestingMode(true);
    EditorArea area(nullptr);
    // Starts with icons that are needed besides those of the catalogue, such as the ones on the
    // menu buttons.
    QStringList names = {"editor_star", "editor_macro", "editor_quickmenu", "editor_plus", "editor_anonymous",
                         "titlebar_close"};
    for (const SideMenuEntry& e : area.sideFrame()->catalogue()) {
        // Several entries share "editor_anonymous". Each name goes in once, otherwise an icon
        // would be reported as a copy of itself.
        if (!e.isHeader && !names.contains(e.iconName))
            names << e.iconName;
    }
    QVERIFY(names.size() > 100);
    QHash<QByteArray, QString> seen;
    for (const QString& name : names) {
        const QImage icon = loadThemeIconImage(name);
        QVERIFY2(!icon.isNull(), qPrintable(name));
        // The large version is asked for by its file name, since the loaded picture does not tell
        // whether it exists.
        QVERIFY2(QFileInfo::exists(themeImagePath(name + QStringLiteral("_ico@2x.png"))), qPrintable(name));
        // Only the alpha channel is compared. Two icons that differ in colour alone therefore
        // count as the same picture.
        QImage alpha = icon.convertToFormat(QImage::Format_Alpha8);
        // Copies the pixels, so the key in the hash stays valid after the image is gone.
        const QByteArray key(reinterpret_cast<const char*>(alpha.constBits()), int(alpha.sizeInBytes()));
        QVERIFY2(!seen.contains(key), qPrintable(name + " looks like " + seen.value(key)));
        seen.insert(key, name);
    }
}

void TestSideMenu::basicRows()
{
    EditorArea area(nullptr);
    // Leaves screen space above the window, where the tool tip of a button in the upper rows may
    // have to go.
    area.move(0, 60);
    QVERIFY(showWithMenu(area, QSize(700, 700)));
    EditorSideFrame* side = area.sideFrame();
    QCOMPARE(side->objectName(), QStringLiteral("editorSideFrame"));
    // Beside the view, before the dock frame.
    QLayout* centre = area.centreFrame()->layout();
    // The layout order is view, side menu, dock frame, each directly after the one before.
    QCOMPARE(centre->indexOf(side), centre->indexOf(area.view()) + 1);
    QCOMPARE(centre->indexOf(area.dockFrame()), centre->indexOf(side) + 1);
    CoIconButton* left = filterButton(side, "RotateLeft");
    QVERIFY(left);
    // The turning buttons show an icon alone, so the tool tip is what carries their title and
    // shortcut.
    QVERIFY(left->text().isEmpty());
    QCOMPARE(left->toolTip(), titleOf("rotate/left") + shortcutText(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)));
    const int below = tipTop(left);
    QVERIFY(below != INT_MIN);
    // This tip has to start below the middle of its button, in contrast to the one of "Sepia"
    // further down.
    QVERIFY(below > left->mapToGlobal(QPoint(0, left->height() / 2)).y());
    QCOMPARE(filterButton(side, "RotateRight")->toolTip(),
             titleOf("rotate/right") + shortcutText(QKeySequence(Qt::CTRL | Qt::Key_BracketRight)));
    // A filter without a shortcut has its plain title as the tip.
    QCOMPARE(filterButton(side, "FlipH")->toolTip(), titleOf("rotate/fliphorizontal"));
    CoIconButton* sepia = filterButton(side, "Sepia");
    QCOMPARE(sepia->toolTip(), titleOf("filter/sepia"));
    const int above = tipTop(sepia);
    QVERIFY(above != INT_MIN);
    // For this row the top of the tip must lie above the top edge of the button.
    QVERIFY(above < sepia->mapToGlobal(QPoint(0, 0)).y());
    // The looks row starts with the quick-menu button.
    auto* row = sepia->parentWidget();
    // QCOMPARE needs both sides to have the same type, hence the cast to QWidget.
    QCOMPARE(row->layout()->itemAt(0)->widget(), static_cast<QWidget*>(side->quickMenuButton()));
    QCOMPARE(side->quickMenuButton()->toolTip(), text("editor/quickmenu"));
    // The basic grid: two columns, six text buttons.
    CoIconButton* resize = filterButton(side, "Resize");
    auto* grid = qobject_cast<QGridLayout*>(resize->parentWidget()->layout());
    QVERIFY(grid);
    QCOMPARE(resize->text(), titleOf("resize/resize"));
    int r, c, rs, cs;
    grid->getItemPosition(grid->indexOf(filterButton(side, "Hdr")), &r, &c, &rs, &cs);
    // Points are written as column, row. "Hdr" is the sixth of the text buttons, index 5, so with
    // two columns it stands at column 5 % 2 = 1 and row 5 / 2 = 2.
    QCOMPARE(QPoint(c, r), QPoint(1, 2));
    // The menu buttons.
    QCOMPARE(side->favoritesButton()->property("_id").toString(), QStringLiteral("MenuFavorites"));
    QCOMPARE(side->favoritesButton()->iconName(), QStringLiteral("editor_star"));
    QCOMPARE(side->macrosButton()->property("_id").toString(), QStringLiteral("MenuMacros"));
    QCOMPARE(side->macrosButton()->text(), text("macro/macros"));
}

void TestSideMenu::groupsToggle()
{
    EditorArea area(nullptr);
    QVERIFY(showWithMenu(area, QSize(900, 700)));
    auto groups = area.sideFrame()->findChildren<EditorSideFrame_GroupFrame*>();
    QCOMPARE(groups.size(), 3);
    QStringList titles;
    // All groups must start closed, with the plus icon on their title.
    for (EditorSideFrame_GroupFrame* g : groups) {
        titles << g->titleButton()->text();
        QVERIFY(!g->content()->isVisible());
        QCOMPARE(g->titleButton()->iconName(), QStringLiteral("editor_plus"));
    }
    QCOMPARE(titles, QStringList({titleOf("editor/adjustment"), titleOf("editor/effect"),
                                  titleOf("editor/transformations")}));
    // Row breaks after full rows change nothing: "Curve" starts a row in the left column.
    auto* grid = qobject_cast<QGridLayout*>(groups[0]->content()->layout());
    int r, c, rs, cs;
    grid->getItemPosition(grid->indexOf(filterButton(area.sideFrame(), "Curve")), &r, &c, &rs, &cs);
    // 22 filters come before "Curve" in its group. With two columns they fill rows 0 to 10, so it
    // starts row 11 at the left.
    QCOMPARE(QPoint(c, r), QPoint(0, 11));

    // Opens the middle group first, so that an effect on the group before or after it would be
    // seen.
    QTest::mouseClick(groups[1]->titleButton(), Qt::LeftButton);
    QVERIFY(groups[1]->content()->isVisible());
    QCOMPARE(groups[1]->titleFrame()->property("_expanded").toBool(), true);
    QVERIFY(!groups[0]->content()->isVisible());
    QVERIFY(!groups[2]->content()->isVisible());
    // The groups are independent: opening this one must leave the other open, and closing that one
    // again must not close this one.
    QTest::mouseClick(groups[0]->titleButton(), Qt::LeftButton);
    QVERIFY(groups[0]->content()->isVisible());
    QVERIFY(groups[1]->content()->isVisible());
    QTest::mouseClick(groups[1]->titleButton(), Qt::LeftButton);
    QVERIFY(!groups[1]->content()->isVisible());
    QCOMPARE(groups[1]->titleFrame()->property("_expanded").toBool(), false);
    QVERIFY(groups[0]->content()->isVisible());
}

void TestSideMenu::filterButtonOpensPage()
{
    EditorArea area(nullptr);
    QVERIFY(showWithMenu(area, QSize(900, 700)));
    // menuSelected() has two overloads, so each spy has to name the one it listens to.
    QSignalSpy spy(area.sideFrame(), QOverload<QString, QString>::of(&EditorSideFrame::menuSelected));
    auto groups = area.sideFrame()->findChildren<EditorSideFrame_GroupFrame*>();
    // The group is opened first, since the button inside it has to be visible to take a mouse
    // click.
    QTest::mouseClick(groups[0]->titleButton(), Qt::LeftButton);
    CoIconButton* curve = filterButton(area.sideFrame(), "Curve");
    QTest::mouseClick(curve, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("Curve"));
    QCOMPARE(spy.at(0).at(1).toString(), titleOf("curves/curves"));
    // The work area opens the page of the chosen filter in its page box.
    QVERIFY(area.propertyBox()->currentPage());
    QCOMPARE(area.propertyBox()->pageName(area.propertyBox()->currentPage()), QStringLiteral("Curve"));
    // A page that asks for another page's settings reaches the box through the side menu.
    QSignalSpy reopen(area.sideFrame(),
                      QOverload<QString, ActionProperty, bool>::of(&EditorSideFrame::menuSelected));
    ActionProperty property;
    property.setId(QStringLiteral("Level"));
    // Emits the signal in the name of the open page. The spy shows that it passes through the side
    // menu, and the page name shows that it ends in the page box.
    emit area.propertyBox()->currentPage()->menuSelected(QStringLiteral("Level"), property, true);
    QCOMPARE(reopen.count(), 1);
    QCOMPARE(area.propertyBox()->pageName(area.propertyBox()->currentPage()), QStringLiteral("Level"));
}

void TestSideMenu::openPageCoversTheMenu_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("id");
    QTest::newRow("curve") << "editor/adjustment" << "Curve";
    // The rows of the "Tests" group need testing mode, which the test turns on for all rows.
    QTest::newRow("art styles") << "Tests" << "ArtisticST";
    QTest::newRow("lens flare") << "Tests" << "LensFlare";
    QTest::newRow("light leak") << "Tests" << "Lightleak";
}

void TestSideMenu::openPageCoversTheMenu()
{
    QFETCH(QString, group);
    QFETCH(QString, id);
    setTestingMode(true);
    EditorArea area(nullptr);
    QVERIFY(showWithMenu(area, QSize(1200, 800)));
    EditorSideFrame* side = area.sideFrame();
    // Opens just the group that holds the filter; the others stay closed.
    for (EditorSideFrame_GroupFrame* g : side->findChildren<EditorSideFrame_GroupFrame*>()) {
        if (g->property("_id").toString() == group)
            QTest::mouseClick(g->titleButton(), Qt::LeftButton);
    }
    CoIconButton* button = filterButton(side, id);
    QVERIFY(button);
    QTRY_VERIFY_WITH_TIMEOUT(button->isVisible(), 2000);
    QTest::mouseClick(button, Qt::LeftButton);
    EditorPropertyBox* box = area.propertyBox();
    EditorPropertyWidget* page = box->currentPage();
    QVERIFY(page);
    QCOMPARE(box->pageName(page), id);

    // Both rectangles are mapped to the area, since the menu and the page do not share a parent
    // whose coordinates could be used directly.
    const QRect menu(side->mapTo(&area, QPoint(0, 0)), side->size());
    // Polled, because the page may get its final size only after further events.
    QTRY_VERIFY_WITH_TIMEOUT(QRect(page->mapTo(&area, QPoint(0, 0)), page->size()).contains(menu), 2000);
    // No part of the menu shows: every point of it, the corners too, lies on the open page.
    const QList<QPoint> probes = {menu.topLeft(), menu.topRight(), menu.bottomLeft(), menu.bottomRight(),
                                  menu.center(), QPoint(menu.left() + 4, menu.bottom() - 40)};
    for (const QPoint& p : probes) {
        // childAt() returns the topmost visible child at that point, so a part of the menu lying
        // over the page would be found. The box around the page counts as covered too.
        QWidget* hit = area.childAt(p);
        QVERIFY2(hit && (hit == page || page->isAncestorOf(hit) || hit == box || box->isAncestorOf(hit)),
                 qPrintable(QStringLiteral("menu shows at %1,%2").arg(p.x()).arg(p.y())));
    }

    QTest::mouseClick(page->closeButton(), Qt::LeftButton);
    // Closing must clear the current page and hide the box, otherwise an empty box would go on
    // covering the menu.
    QCOMPARE(box->currentPage(), nullptr);
    QVERIFY(!box->isVisible());
    QVERIFY(side->isVisible());
    QWidget* hit = area.childAt(menu.center());
    QVERIFY(hit && side->isAncestorOf(hit));
    // The menu's own buttons take clicks again.
    QSignalSpy spy(side, QOverload<QString, QString>::of(&EditorSideFrame::menuSelected));
    // The same button again: it must react once and open the page as on the first click.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QVERIFY(box->currentPage());
    box->hidePropertyWidget();
}

void TestSideMenu::favoriteNumbers_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("expected");
    // Translates while the rows are made, so the expected texts use the same language state as the
    // menu.
    const auto t = [](const char* key) { return titleOf(key); };
    // QMenu shows the text after the tab in the shortcut column, and the "&" makes the digit a key
    // that chooses the entry.
    QTest::newRow("Blur,Sharpen") << "Blur,Sharpen"
                                  << QStringList{t("filter/blur") + "\t&1", t("filter/sharpen") + "\t&2"};
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("blank") << "   " << QStringList();
    QTest::newRow(",,,") << ",,," << QStringList();
    // Parts are not trimmed one by one: neither " Blur" nor "Blur " is an id.
    QTest::newRow(" Blur , Blur") << " Blur , Blur" << QStringList();
    QTest::newRow("surrounding blanks go") << "  Blur,Sharpen  "
                                           << QStringList{t("filter/blur") + "\t&1", t("filter/sharpen") + "\t&2"};
    // Numbers are given to the ids that are found: "Sharpen" is fifth in the setting and second in
    // the menu.
    QTest::newRow("unknown ids take no number")
        << "Nope,Blur,,Gone,Sharpen" << QStringList{t("filter/blur") + "\t&1", t("filter/sharpen") + "\t&2"};
    // An entry without a button in the side menu may still be a favourite.
    QTest::newRow("Color is listed") << "Color" << QStringList{t("color/color") + "\t&1"};
    // With testing mode off these ids are unknown, so "Blur" gets number 1.
    QTest::newRow("Tests ids with testing off") << "Paper,AlphaTest,Blur" << QStringList{t("filter/blur") + "\t&1"};
    // The ids and the title keys below belong together by index, so a change to one list needs the
    // same change in the other.
    QStringList twelveIds = {"Blur", "Sharpen", "Crop", "Resize", "Sepia", "Negative", "Curve", "Level",
                             "Swirl", "Wave", "Warp", "Matte"};
    QStringList twelve;
    const QStringList keys = {"filter/blur", "filter/sharpen", "crop/crop", "resize/resize", "filter/sepia",
                              "filter/negative", "curves/curves", "levels/levels", "filter/swirl", "filter/wave",
                              "filter/warp", "filter/matte"};
    // (i + 1) % 10 gives the digits 1 to 9 and then 0 for the tenth entry. The eleventh and
    // twelfth have no digit left and get their title alone.
    for (int i = 0; i < keys.size(); ++i)
        twelve << t(keys.at(i).toUtf8().constData()) + (i < 10 ? QStringLiteral("\t&%1").arg((i + 1) % 10) : QString());
    QTest::newRow("twelve") << twelveIds.join(',') << twelve;
    // No limit on the count: 500 ids (the twelve again and again) give 500 entries.
    QStringList many;
    QStringList manyTexts;
    // A repeated id is listed again each time; nothing is merged. The digits still stop after the
    // tenth entry.
    for (int i = 0; i < 500; ++i) {
        many << twelveIds.at(i % 12);
        manyTexts << t(keys.at(i % 12).toUtf8().constData()) + (i < 10 ? QStringLiteral("\t&%1").arg((i + 1) % 10) : QString());
    }
    QTest::newRow("500 ids") << many.join(',') << manyTexts;
}

void TestSideMenu::favoriteNumbers()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, expected);
    // Stored before it is read back by storedFavorites(), so the parsing of the setting is covered
    // as well.
    CoConfigStore::setValue(FavoritesKey, setting);
    EditorArea area(nullptr);
    QMenu menu;
    area.sideFrame()->addFavoriteActions(&menu, EditorSideFrame::storedFavorites());
    QStringList texts;
    bool separator = false;
    for (QAction* a : menu.actions()) {
        if (a->isSeparator())
            separator = true;
        else
            texts << a->text();
    }
    QCOMPARE(texts, expected);
    // The separator depends on the setting and not on what it yields: ",,," gives a separator
    // without entries, while blanks alone give neither.
    QCOMPARE(separator, !setting.trimmed().isEmpty());
}

void TestSideMenu::favoriteIconsFollowMenuText()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    QVERIFY(selectTheme(QStringLiteral("basic")));
    EditorArea area(nullptr);
    QMenu menu;
    QPalette palette = menu.palette();
    // The colour is set before the actions are added, because the icons are to take the menu's
    // text colour at that moment.
    palette.setColor(menu.foregroundRole(), QColor(200, 30, 40));
    menu.setPalette(palette);
    area.sideFrame()->addFavoriteActions(&menu, {"Blur", "Crop"});
    int opaque = 0;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        QVERIFY(!action->icon().isNull());
        const QImage icon = action->icon().pixmap(18, 18).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                const QColor c = icon.pixelColor(x, y);
                // Half transparent edge pixels may be rounded when alpha is multiplied in and out,
                // so only fully opaque ones are compared exactly.
                if (c.alpha() == 255) {
                    ++opaque;
                    QCOMPARE(c.rgb(), QColor(200, 30, 40).rgb());
                }
            }
        }
    }
    // Guards the comparison above: an icon without opaque pixels would pass it without a single
    // check.
    QVERIFY(opaque > 20);
}

void TestSideMenu::favoritesMenuChooses()
{
    CoConfigStore::setValue(FavoritesKey, QStringLiteral("Blur,Sharpen"));
    EditorArea area(nullptr);
    QVERIFY(showWithMenu(area, QSize(900, 700)));
    QSignalSpy spy(area.sideFrame(), QOverload<QString, QString>::of(&EditorSideFrame::menuSelected));
    QStringList fixed;
    QStringList favorites;
    bool keysDisabled = false;
    // Runs while the click on the favourites button further down is still waiting in the menu, so
    // the results are there when the click returns.
    onNextMenu([&](QMenu* menu) {
        // QVERIFY returns from the lambda alone. The test goes on, and the comparisons after the
        // click fail as well.
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        for (int i = 0; i < 3; ++i)
            fixed << actions.at(i)->text();
        keysDisabled = !actions.at(2)->isEnabled();
        QVERIFY(actions.at(3)->isSeparator());
        favorites = favoriteTexts(menu);
        // Index 3 is the separator and 4 is "Blur", so 5 chooses "Sharpen".
        choose(menu, actions.at(5));
    });
    QTest::mouseClick(area.sideFrame()->favoritesButton(), Qt::LeftButton);
    QCOMPARE(fixed, QStringList({text("favorites/editfavorites"), text("label/help"),
                                 text("label/keyboardshortcut") + shortcutText(QKeySequence(Qt::CTRL | Qt::Key_T))}));
    QVERIFY(keysDisabled);
    QCOMPARE(favorites.size(), 2);
    // Choosing a favourite sends the same signal, with id and title, as the filter's own button.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("Sharpen"));
    QCOMPARE(spy.at(0).at(1).toString(), titleOf("filter/sharpen"));
}

void TestSideMenu::shortcutsOpenMenusBelowButtons()
{
    EditorArea area(nullptr);
    QVERIFY(showWithMenu(area, QSize(900, 700)));
    for (CoIconButton* button : {area.sideFrame()->favoritesButton(), area.sideFrame()->macrosButton()}) {
        const bool favorites = button == area.sideFrame()->favoritesButton();
        // Shortcuts work in the active window only, and the menu of the previous round may have
        // taken the activation.
        area.activateWindow();
        QTRY_VERIFY(area.isActiveWindow());
        QPoint shownAt;
        int menuWidth = 0;
        QString first;
        // Position and width are read while the menu is open, since the helper closes it right
        // afterwards.
        onNextMenu([&](QMenu* menu) {
            QVERIFY(menu);
            shownAt = menu->pos();
            menuWidth = menu->width();
            first = menu->actions().value(0) ? menu->actions().at(0)->text() : QString();
        });
        // Sent to the area and not to the button, so the shortcut itself is tested.
        QTest::keyClick(&area, favorites ? Qt::Key_T : Qt::Key_K, Qt::ControlModifier);
        // animateClick releases the button after a moment.
        QTRY_VERIFY_WITH_TIMEOUT(!first.isEmpty(), 2000);
        QCOMPARE(first, text(favorites ? "favorites/editfavorites" : "save/savemacro"));
        // Below the button's bottom-left corner; the menu moves left only to stay on the screen.
        const QPoint corner = button->mapToGlobal(QPoint(0, button->height()));
        const QRect screen = button->screen()->geometry();
        // QRect::right() is the last column inside the screen, hence the + 1. With right() = 1023
        // and a menu 200 wide the limit is 824, and the menu covers 824 to 1023. A corner further
        // left than that is used as it is.
        QCOMPARE(shownAt, QPoint(qMin(corner.x(), screen.right() - menuWidth + 1), corner.y()));
    }
}

void TestSideMenu::saveMacroNeedsSomething_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("nothing") << "";
    QTest::newRow("a macro step") << "macro";
    // The step is in the history but cannot be replayed, so it must not enable the entry.
    QTest::newRow("a plain step without macro id") << "plain";
    QTest::newRow("a decoration") << "decoration";
    QTest::newRow("an object") << "object";
}

void TestSideMenu::saveMacroNeedsSomething()
{
    QFETCH(QString, what);
    EditorArea area(nullptr);
    QVERIFY(showWithMenu(area, QSize(900, 700)));
    QImage photo(60, 40, QImage::Format_ARGB32_Premultiplied);
    photo.fill(Qt::darkCyan);
    area.setImage(photo, 0);
    // Starts the history anew from the photo, so that the row's own change is the only thing to
    // save.
    area.historyManager()->reset(nullptr, photo, area.stateMap());
    if (what == QLatin1String("macro") || what == QLatin1String("plain")) {
        ActionProperty step;
        step.setId(QStringLiteral("Blur"));
        // The macro id is the sole difference between the "macro" and the "plain" row.
        if (what == QLatin1String("macro"))
            step.setMacroId(QStringLiteral("Blur"));
        area.historyManager()->add(nullptr, step, photo, 10, false, area.stateMap(), 0);
    } else if (what == QLatin1String("decoration")) {
        area.imageItem()->applyDecoration(
            QVariantMap{{"mode", "border"}, {"border", QVariantMap{{"margins", "4,4,4,4"}, {"marginsUnit", "%"}}}},
            true);
        // Makes sure that the decoration was accepted. Otherwise the row would test an undecorated
        // picture.
        QVERIFY(area.imageItem()->decorationMode() != 0);
    } else if (what == QLatin1String("object")) {
        area.objectItem()->addObject(new EditorObjectTextItem);
    }
    const bool expected = what == QLatin1String("macro") || what == QLatin1String("decoration")
        || what == QLatin1String("object");
    // -1 means that the menu never came up. It equals neither 0 nor 1, so the comparison fails in
    // that case too.
    int enabled = -1;
    QStringList texts;
    onNextMenu([&](QMenu* menu) {
        QVERIFY(menu);
        enabled = menu->actions().at(0)->isEnabled();
        for (QAction* a : menu->actions())
            texts << a->text();
    });
    QTest::mouseClick(area.sideFrame()->macrosButton(), Qt::LeftButton);
    QCOMPARE(enabled, int(expected));
    // The entries are the same for every row: what can be saved changes the state of the first one
    // and not the list.
    QCOMPARE(texts, QStringList({text("save/savemacro"), text("macro/playmacro"), text("label/help"),
                                 text("label/keyboardshortcut") + shortcutText(QKeySequence(Qt::CTRL | Qt::Key_K))}));
}

void TestSideMenu::favoritesDialogFromMenu_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("stored");
    // Removing the only favourite and accepting stores an empty setting.
    QTest::newRow("accepted empty list") << "Blur" << true << "";
    QTest::newRow("cancel leaves the setting") << "Blur" << false << "Blur";
    // Ids without a row come back on OK, in their place.
    QTest::newRow("rowless ids kept") << "Gone,Blur,Paper" << true << "Gone,Paper";
}

void TestSideMenu::favoritesDialogFromMenu()
{
    QFETCH(QString, setting);
    QFETCH(bool, accept);
    QFETCH(QString, stored);
    CoConfigStore::setValue(FavoritesKey, setting);
    EditorArea area(nullptr);
    QVERIFY(showWithMenu(area, QSize(900, 700)));
    bool sawDialog = false;
    onNextMenu([&](QMenu* menu) {
        QVERIFY(menu);
        // Queued before the entry is chosen, because the dialog is modal and choose() may not
        // return until it closes. The timer fires inside the dialog's event loop.
        QTimer::singleShot(0, [&]() {
            auto* dialog = qobject_cast<EditorFavoritesDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            sawDialog = true;
            // The row has to be selected first, as Remove works on the selection.
            QTest::mouseClick(dialog->favoriteRowButton("Blur"), Qt::LeftButton);
            dialog->removeButton()->click();
            dialog->buttonBox()->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        choose(menu, menu->actions().at(0));
    });
    QTest::mouseClick(area.sideFrame()->favoritesButton(), Qt::LeftButton);
    // Set only inside the nested callbacks, so a dialog that never opened cannot pass as a
    // cancelled one.
    QVERIFY(sawDialog);
    QCOMPARE(CoConfigStore::stringValue(FavoritesKey), stored);
}

void TestSideMenu::dialogMoves_data()
{
    QTest::addColumn<QStringList>("favorites");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QStringList>("expected");
    // The expected lists follow one rule. The selected ids are taken out and put back as one
    // block, in their order, one place before or after where the first of them stood, but not
    // before the start. For Down with A and C the rest is B, D; A stood at 0, so the block goes in
    // at 1: B, A, C, D.
    const QStringList abcd = {"A", "B", "C", "D"};
    QTest::newRow("Down with B") << abcd << QStringList{"B"} << false << QStringList{"A", "C", "B", "D"};
    QTest::newRow("Down with B and D") << abcd << QStringList{"B", "D"} << false << QStringList{"A", "C", "B", "D"};
    QTest::newRow("Up with B and D") << abcd << QStringList{"B", "D"} << true << QStringList{"B", "D", "A", "C"};
    QTest::newRow("Down with A and C") << abcd << QStringList{"A", "C"} << false << QStringList{"B", "A", "C", "D"};
    // A is at the top already, yet Up is possible because the block still has a gap: C closes up
    // to A.
    QTest::newRow("Up with 0 and 2") << abcd << QStringList{"A", "C"} << true << QStringList{"A", "C", "B", "D"};
    // X is not in the catalogue and has no row, but it counts as a place in the list. C goes from
    // index 3 to 2 and X stays at 1.
    QTest::newRow("rowless id keeps its place") << QStringList{"A", "X", "B", "C", "D"} << QStringList{"C"} << true
                                                << QStringList{"A", "X", "C", "B", "D"};
}

void TestSideMenu::dialogMoves()
{
    QFETCH(QStringList, favorites);
    QFETCH(QStringList, selected);
    QFETCH(bool, up);
    QFETCH(QStringList, expected);
    EditorFavoritesDialog dialog(letterCatalogue({"A", "B", "C", "D", "E"}));
    dialog.setFavorites(favorites);
    select(dialog, selected);
    // The button must be enabled first: click() on a disabled button does nothing, and the failure
    // would then look like a wrong order.
    QVERIFY((up ? dialog.upButton() : dialog.downButton())->isEnabled());
    (up ? dialog.upButton() : dialog.downButton())->click();
    QCOMPARE(dialog.favorites(), expected);
    QStringList rowed = expected;
    // The rows show what the list holds without X, so their order is checked against the list with
    // X taken out.
    rowed.removeAll("X");
    QCOMPARE(dialog.favoriteRowOrder(), rowed);
    // The moved block stays selected.
    for (const QString& id : selected)
        QVERIFY(dialog.favoriteRowButton(id)->isChecked());
}

void TestSideMenu::dialogCountsAndEnabling()
{
    // Takes the number out of a label that ends in brackets: from a text ending in "(3)" the last
    // section is "3)", and without its last character that is 3.
    const auto count = [](QLabel* label) { return label->text().section('(', -1).chopped(1).toInt(); };
    {
        EditorFavoritesDialog dialog(letterCatalogue({"A", "B", "C"}));
        dialog.setFavorites({});
        // With no favourites and nothing selected, none of these buttons has anything to work on.
        for (QPushButton* b : {dialog.removeButton(), dialog.upButton(), dialog.downButton(), dialog.sortButton(),
                               dialog.favoritesSelectAllButton(), dialog.favoritesSelectNoneButton(), dialog.addButton()})
            QVERIFY(!b->isEnabled());
        QCOMPARE(count(dialog.favoritesCountLabel()), 0);
        QCOMPARE(count(dialog.allCountLabel()), 3);
        QVERIFY(dialog.allSelectAllButton()->isEnabled());
        QVERIFY(!dialog.allSelectNoneButton()->isEnabled());
        // isHidden() and not isVisible(), because the dialog is never shown here and isVisible()
        // would be false for every widget in it.
        QVERIFY(dialog.allSelectionLabel()->isHidden());
        dialog.allSelectAllButton()->click();
        QVERIFY(!dialog.allSelectAllButton()->isEnabled());
        QVERIFY(dialog.allSelectNoneButton()->isEnabled());
        QVERIFY(dialog.addButton()->isEnabled());
        QVERIFY(!dialog.allSelectionLabel()->isHidden());
        QCOMPARE(count(dialog.allSelectionLabel()), 3);
        dialog.addButton()->click();
        // Every filter is a favourite now.
        QCOMPARE(count(dialog.allCountLabel()), 0);
        QVERIFY(!dialog.allSelectAllButton()->isEnabled());
        QVERIFY(!dialog.allSelectNoneButton()->isEnabled());
        QCOMPARE(count(dialog.favoritesCountLabel()), 3);
        // The rows that were added arrive selected, so they can be moved or removed at once.
        QCOMPARE(count(dialog.favoritesSelectionLabel()), 3);
        QVERIFY(dialog.sortButton()->isEnabled());
        // All three selected: the block is both at the top and at the bottom.
        QVERIFY(!dialog.upButton()->isEnabled());
        QVERIFY(!dialog.downButton()->isEnabled());
        dialog.favoritesSelectNoneButton()->click();
        QVERIFY(!dialog.removeButton()->isEnabled());
        QVERIFY(dialog.favoritesSelectionLabel()->isHidden());
    }
    {
        EditorFavoritesDialog dialog(letterCatalogue({"A", "B", "C"}));
        dialog.setFavorites({"A", "Gone", "B"});
        // The rowless id counts.
        QCOMPARE(count(dialog.favoritesCountLabel()), 3);
        // Of A, B and C only C is left to add; the id without a row takes nothing away from this
        // side.
        QCOMPARE(count(dialog.allCountLabel()), 1);
        select(dialog, {"A"});
        // A single row at the very top has nowhere to go.
        QVERIFY(!dialog.upButton()->isEnabled());
        QVERIFY(dialog.downButton()->isEnabled());
        // A click toggles only its own row: A stays selected, B joins it.
        select(dialog, {"B"});
        QVERIFY(dialog.favoriteRowButton("A")->isChecked());
        // A is still first, but "Gone" lies between A and B. The selection is therefore not one
        // block, and Up could still close the gap.
        QVERIFY(dialog.upButton()->isEnabled());
        QVERIFY(dialog.downButton()->isEnabled());
        // A stood at index 0, so the block goes in at 1 of what is left, which puts "Gone" in
        // front of it.
        dialog.downButton()->click();
        QCOMPARE(dialog.favorites(), QStringList({"Gone", "A", "B"}));
        // The selected block at the end: Down is disabled.
        QVERIFY(!dialog.downButton()->isEnabled());
    }
}

void TestSideMenu::dialogAddRemoveAndDoubleClick()
{
    EditorFavoritesDialog dialog(letterCatalogue({"A", "B", "C", "D"}));
    dialog.setFavorites({"Gone"});
    // Selected in the order D, B: added in catalogue order, selected on the right.
    QTest::mouseClick(dialog.allRowButton("D"), Qt::LeftButton);
    QTest::mouseClick(dialog.allRowButton("B"), Qt::LeftButton);
    dialog.addButton()->click();
    QCOMPARE(dialog.favorites(), QStringList({"Gone", "B", "D"}));
    QVERIFY(dialog.favoriteRowButton("B")->isChecked());
    QVERIFY(dialog.favoriteRowButton("D")->isChecked());
    // On the left the row is hidden and keeps its button, whereas on the right a row that is
    // removed is gone, as the null check further down shows.
    QVERIFY(dialog.allRowButton("B")->parentWidget()->isHidden());
    QVERIFY(!dialog.allRowButton("B")->isChecked());
    // Remove: the rows come back selected on the left.
    QTest::mouseClick(dialog.favoriteRowButton("D"), Qt::LeftButton);
    dialog.removeButton()->click();
    QCOMPARE(dialog.favorites(), QStringList({"Gone", "D"}));
    QVERIFY(!dialog.allRowButton("B")->parentWidget()->isHidden());
    QVERIFY(dialog.allRowButton("B")->isChecked());
    QVERIFY(!dialog.favoriteRowButton("B"));
    // A double-click with the right button does nothing; with the left one it moves the row.
    QTest::mouseDClick(dialog.allRowButton("A"), Qt::RightButton);
    QCOMPARE(dialog.favorites(), QStringList({"Gone", "D"}));
    QTest::mouseDClick(dialog.allRowButton("A"), Qt::LeftButton);
    QCOMPARE(dialog.favorites(), QStringList({"Gone", "D", "A"}));
    // Moving a row by double-click must not leave the earlier selection on the left, or the next
    // Add would take B along.
    QVERIFY(!dialog.allRowButton("B")->isChecked());
    QTest::mouseDClick(dialog.favoriteRowButton("D"), Qt::LeftButton);
    QCOMPARE(dialog.favorites(), QStringList({"Gone", "A"}));
    // A row that comes back by double-click is selected, just as after Remove.
    QVERIFY(dialog.allRowButton("D")->isChecked());
}

void TestSideMenu::dialogSort()
{
    EditorFavoritesDialog dialog(letterCatalogue({"b", "B", "a", "c"}));
    // "b" and "B" differ in case only, which shows the kind of comparison used. "Gone" stands at
    // index 1, and the sorted ids fill the places 0, 2, 3 and 4 around it.
    dialog.setFavorites({"b", "Gone", "c", "B", "a"});
    dialog.sortButton()->click();
    // Code-unit order puts upper case first; the rowless id keeps its index.
    QCOMPARE(dialog.favorites(), QStringList({"B", "Gone", "a", "b", "c"}));
    QCOMPARE(dialog.favoriteRowOrder(), QStringList({"B", "a", "b", "c"}));
}

void TestSideMenu::dialogRepeatedId()
{
    EditorFavoritesDialog dialog(letterCatalogue({"A", "B"}));
    dialog.setFavorites({"A", "B", "A", "Gone", "Gone"});
    // A second copy of an id that has a row is dropped when the list is set, whereas ids without a
    // row are kept as they are, repeats included.
    QCOMPARE(dialog.favorites(), QStringList({"A", "B", "Gone", "Gone"}));
    QCOMPARE(dialog.favoriteRowOrder(), QStringList({"A", "B"}));
    select(dialog, {"A"});
    dialog.removeButton()->click();
    // No orphaned copy stays behind in the list.
    QCOMPARE(dialog.favorites(), QStringList({"B", "Gone", "Gone"}));
    QVERIFY(!dialog.allRowButton("A")->parentWidget()->isHidden());
}

void TestSideMenu::quickMenuColumns_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("columns");
    // The separators are counted for the whole frame, the labels and stretches for each column, so
    // these two lists have one number per column.
    QTest::addColumn<int>("separators");
    QTest::addColumn<QList<int>>("labels");
    QTest::addColumn<QList<int>>("stretches");
    QTest::newRow("five sections") << 5 << 1 << 0 << QList<int>{5} << QList<int>{1};
    // A column holds nine sections. Nine fill it exactly: the separator and a second stretch are
    // already there, but no second column.
    QTest::newRow("nine sections") << 9 << 1 << 1 << QList<int>{9} << QList<int>{2};
    // The tenth section starts a new column, which gives 9 and 3 labels with one separator between
    // them.
    QTest::newRow("twelve sections") << 12 << 2 << 1 << QList<int>{9, 3} << QList<int>{1, 1};
}

void TestSideMenu::quickMenuColumns()
{
    QFETCH(int, count);
    QFETCH(int, columns);
    QFETCH(int, separators);
    QFETCH(QList<int>, labels);
    QFETCH(QList<int>, stretches);
    // Declared before the frame and so destroyed after it, which keeps the actions alive as long
    // as the frame's buttons refer to them.
    QObject owner;
    EditorQuickMenuFrame frame;
    frame.setMenus(sections(count, &owner));
    const QList<QFrame*> cols = columnsOf(&frame);
    // The number of columns is compared first, because the loop below uses it as an index into the
    // expected lists.
    QCOMPARE(cols.size(), columns);
    QCOMPARE(separatorsOf(&frame), separators);
    for (int i = 0; i < cols.size(); ++i) {
        const QList<QLabel*> l = labelsOf(cols.at(i));
        QCOMPARE(l.size(), labels.at(i));
        QCOMPARE(stretchesOf(cols.at(i)), stretches.at(i));
        // Each column marks its own first title, not just the first title of the menu.
        for (int k = 0; k < l.size(); ++k)
            QCOMPARE(l.at(k)->property("_top").toBool(), k == 0);
    }
    if (count == 12)
        QCOMPARE(labelsOf(cols.at(1)).at(0)->text(), QStringLiteral("Section 10"));
}

void TestSideMenu::quickMenuGrid()
{
    QObject owner;
    QuickMenuSection section;
    section.title = QStringLiteral("Looks");
    section.columns = 2;
    // The separator goes in before the third action, so the list is A1, A2, separator, A3, A4, A5.
    for (int i = 0; i < 5; ++i) {
        if (i == 2) {
            auto* separator = new QAction(&owner);
            separator->setSeparator(true);
            section.actions << separator;
        }
        section.actions << new QAction(QStringLiteral("A%1").arg(i + 1), &owner);
    }
    // Index 4 of the actions is A4, since the separator takes index 2.
    section.actions.at(4)->setEnabled(false);
    EditorQuickMenuFrame frame;
    frame.setMenus({section});
    QGridLayout* grid = frame.findChild<QGridLayout*>();
    QVERIFY(grid);
    // Five buttons for six actions: the separator gets no cell and does not start a new row
    // either.
    QCOMPARE(grid->count(), 5);
    QList<QPoint> cells;
    for (int i = 0; i < grid->count(); ++i) {
        int r, c, rs, cs;
        grid->getItemPosition(i, &r, &c, &rs, &cs);
        cells << QPoint(c, r);
        auto* button = qobject_cast<CoIconButton*>(grid->itemAt(i)->widget());
        QVERIFY(button);
        // Each button keeps its action in this property; it is used here to compare text and state
        // without relying on the index.
        QAction* action = button->property("_action").value<QAction*>();
        QCOMPARE(button->text(), action->text());
        QCOMPARE(button->isEnabled(), action->isEnabled());
    }
    // Column first, then row: two columns filled from left to right, with the fifth button alone
    // in the third row.
    QCOMPARE(cells, QList<QPoint>({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}));
    // The disabled fourth action (after the separator) shows disabled.
    QVERIFY(!qobject_cast<QWidget*>(grid->itemAt(3)->widget())->isEnabled());
    QSignalSpy spy(&frame, &EditorQuickMenuFrame::clicked);
    qobject_cast<CoIconButton*>(grid->itemAt(1)->widget())->click();
    QCOMPARE(spy.count(), 1);
    // The cell index equals the action index only before the separator. Item 1 is A2 on both
    // sides.
    QCOMPARE(spy.at(0).at(0).value<QAction*>(), section.actions.at(1));
}

void TestSideMenu::quickMenuFromSideMenu()
{
    EditorArea area(nullptr);
    area.move(0, 0);
    QVERIFY(showWithMenu(area, QSize(780, 560)));
    QObject owner;
    // The actions belong to the object above and are compared by address at the end, so the list
    // has to stay unchanged.
    const QuickMenuSectionList list = sections(3, &owner);
    // Without a mode the button does nothing (the area registers its basic mode; take it away).
    area.sideFrame()->setModeFrame(nullptr);
    area.sideFrame()->quickMenuButton()->click();
    QVERIFY(area.findChildren<EditorQuickMenuPopup*>().isEmpty());
    // Stays in use until the end of the test and, being declared after the area, is destroyed
    // before it.
    QuickMode mode(&area, list);
    area.sideFrame()->setModeFrame(&mode);
    area.sideFrame()->quickMenuButton()->click();
    const QList<EditorQuickMenuPopup*> popups = area.findChildren<EditorQuickMenuPopup*>();
    QCOMPARE(popups.size(), 1);
    // A QPointer turns null when the popup is deleted, which the last line of the test waits for.
    QPointer<EditorQuickMenuPopup> popup(popups.at(0));
    QVERIFY(popup->isVisible());
    QWidget* view = area.view();
    const QPoint topRight = view->mapToGlobal(QPoint(view->width(), 0));
    // The popup is placed by its right edge: its left side plus its width must meet the top right
    // corner of the view.
    QCOMPARE(QPoint(popup->pos().x() + popup->sizeHint().width(), popup->pos().y()), topRight);
    QSignalSpy spy(area.sideFrame(), &EditorSideFrame::quickMenuSelected);
    // value(2) is the grid of the third section, or null if there are fewer, which the next line
    // checks.
    QGridLayout* grid = popup->menuFrame()->findChildren<QGridLayout*>().value(2);
    QVERIFY(grid);
    qobject_cast<CoIconButton*>(grid->itemAt(1)->widget())->click();
    QCOMPARE(spy.count(), 1);
    // The signal must carry the very action of the section list, not a copy with the same text.
    QCOMPARE(spy.at(0).at(0).value<QAction*>(), list.at(2).actions.at(1));
    QTRY_VERIFY(popup.isNull());
}

void TestSideMenu::quickMenuShowsTheBasicModesPresetsTranslated()
{
    // The English texts from here on: a caption left as its key would show as such.
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    CoLanguage::loadLanguage(QStringLiteral("en"));
    // Built after the language is loaded, so that its captions are made in English.
    EditorArea area(nullptr);
    area.move(0, 0);
    QVERIFY(showWithMenu(area, QSize(900, 600)));
    // The area's own basic mode offers its real sections.
    area.sideFrame()->quickMenuButton()->click();
    const QList<EditorQuickMenuPopup*> popups = area.findChildren<EditorQuickMenuPopup*>();
    QCOMPARE(popups.size(), 1);
    QPointer<EditorQuickMenuPopup> popup(popups.at(0));
    QStringList texts;
    for (CoIconButton* button : popup->menuFrame()->findChildren<CoIconButton*>())
        texts << button->text();
    for (QLabel* label : popup->menuFrame()->findChildren<QLabel*>())
        texts << label->text();
    // Makes sure that the menu really has captions; the loops below would have little to check in
    // an empty one.
    QVERIFY(texts.size() > 20);
    // Matches words in small letters joined by slashes, as in "macro/savemacro". A caption such as
    // "Auto Color" does not match.
    const QRegularExpression rawKey(QStringLiteral("^[a-z]+(/[a-z0-9._]+)+"));
    for (const QString& text : texts)
        QVERIFY2(!rawKey.match(text).hasMatch(), qPrintable(text));
    // Auto colour, level and contrast, bloom and vignette each offer the three strengths.
    for (const char* level : {"Low", "Medium", "High"})
        QVERIFY2(texts.count(QLatin1String(level)) >= 5, level);
    QVERIFY(texts.contains(QStringLiteral("Auto Color")));
    popup->close();
    QTRY_VERIFY(popup.isNull());
}

void TestSideMenu::quickMenuPlacement_data()
{
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");
    // Available area 0,0 1000x800: right() 999, bottom() 799.
    QTest::newRow("inside: top-right meets the anchor") << QPoint(700, 100) << QSize(300, 200) << QPoint(400, 100);
    // The anchor is pulled back to right() = 999, which gives 999 - 300 = 699.
    QTest::newRow("anchor beyond the right end") << QPoint(1100, 100) << QSize(300, 200) << QPoint(699, 100);
    // 900 - 1200 would be -300. The left edge wins, so the start of the menu stays on the screen.
    QTest::newRow("wider than the area") << QPoint(900, 100) << QSize(1200, 200) << QPoint(0, 100);
    // The lowest top is 799 - 200 = 599, and the popup moves up to it without changing its x.
    QTest::newRow("beyond the bottom") << QPoint(700, 700) << QSize(300, 200) << QPoint(400, 599);
    QTest::newRow("above the top") << QPoint(700, -50) << QSize(300, 200) << QPoint(400, 0);
}

void TestSideMenu::quickMenuPlacement()
{
    QFETCH(QPoint, corner);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    // placement() works on plain numbers, so the corner cases need neither a window nor a screen
    // of that size.
    QCOMPARE(EditorQuickMenuPopup::placement(corner, size, QRect(0, 0, 1000, 800)), expected);
}

void TestSideMenu::quickMenuPopupMeetsAnchor()
{
    QWidget anchor;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Placed inside the available area, so that the popup has room and is not moved from the exact
    // corner compared below.
    anchor.setGeometry(available.left() + 20, available.top() + 40, 500, 300);
    anchor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));
    QObject owner;
    // Made with new because it deletes itself when closed; a local object would be destroyed a
    // second time.
    auto* popup = new EditorQuickMenuPopup(&anchor);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<EditorQuickMenuPopup> guard(popup);
    popup->popup(sections(3, &owner), &anchor);
    QVERIFY(popup->isVisible());
    const QPoint topRight = anchor.mapToGlobal(QPoint(anchor.width(), 0));
    QCOMPARE(popup->pos(), QPoint(topRight.x() - popup->sizeHint().width(), topRight.y()));
    // The popup draws its own title bar, whose title and close button are used next.
    QVERIFY(popup->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(popup->titleButton()->text(), text("editor/quickmenu"));
    // Closing only asks for the deletion, so the pointer is polled until it is null.
    popup->closeButton()->click();
    QTRY_VERIFY(guard.isNull());
}

void TestSideMenu::quickMenuDragAndChoose()
{
    QWidget anchor;
    anchor.resize(500, 300);
    anchor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));
    QObject owner;
    const QuickMenuSectionList list = sections(2, &owner);
    auto* popup = new EditorQuickMenuPopup(&anchor);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<EditorQuickMenuPopup> guard(popup);
    popup->popup(list, &anchor);
    // The popup has to be on the screen before its position is taken as the start of the drag.
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    const QPoint start = popup->pos();
    CoIconButton* title = popup->titleButton();
    const QPoint press(5, 5);
    // A click without moving leaves it where it is.
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, press);
    QCOMPARE(popup->pos(), start);
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, press);
    // Built by hand so that it carries the left button as held down and a global position 30, 20
    // further on.
    QMouseEvent move(QEvent::MouseMove, QPointF(press + QPoint(30, 20)), QPointF(title->mapToGlobal(press) + QPoint(30, 20)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &move);
    // The popup moves by exactly the distance of the pointer, so the title stays under it.
    QCOMPARE(popup->pos(), start + QPoint(30, 20));
    QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, press + QPoint(30, 20));

    // Choosing: selected with the button's action, then the popup closes and goes.
    QSignalSpy spy(popup, &EditorQuickMenuPopup::selected);
    bool closedAfterSignal = false;
    // Notes during the signal whether the popup still exists and is visible. Afterwards it could
    // not be told whether it closed before or after.
    connect(popup, &EditorQuickMenuPopup::selected, &owner, [&]() { closedAfterSignal = guard && guard->isVisible(); });
    // value(1) is the grid of the second section, so its first button belongs to list.at(1).
    QGridLayout* grid = popup->menuFrame()->findChildren<QGridLayout*>().value(1);
    QVERIFY(grid);
    qobject_cast<CoIconButton*>(grid->itemAt(0)->widget())->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QAction*>(), list.at(1).actions.at(0));
    QVERIFY2(closedAfterSignal, "selected comes before the popup closes");
    QTRY_VERIFY(guard.isNull());
}

void TestSideMenu::xvfbScreenshot()
{
    DMX_REQUIRE_XVFB();
    const QString out = TestSupport::screenshotPath(QStringLiteral("side-menu.png"), QDir::tempPath());
    // Starts this same program with the switch that main() looks for, and the output path right
    // behind it.
    QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("1000x800x24"), {QStringLiteral("--screenshot"), out}));
    QImage shot(out);
    QVERIFY(!shot.isNull());
    // The child stores the place of the row in the picture; without that text there would be one
    // empty part instead of four.
    const QStringList parts = shot.text(QStringLiteral("row")).split(',');
    QCOMPARE(parts.size(), 4);
    const QRect row(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    // Checked before counting, since a rectangle outside the picture would give a low count for
    // the wrong reason.
    QVERIFY2(shot.rect().contains(row), qPrintable(shot.text("row")));
    // The open grid's first row shows the titles of its buttons: dark text on the light ground.
    const int dark = TestSupport::pixelsNear(shot, row, QColor(0, 0, 0), 110);
    // Text gives many dark pixels, while an empty row on the light ground gives hardly any.
    QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
    // Smoothed text brings shades between ground and letters, so a row with just two flat colours
    // is not accepted.
    QVERIFY(TestSupport::distinctColours(shot.copy(row), 1) > 2);
}

int main(int argc, char** argv)
{
    // Handled before the QApplication below is made, because the child makes its own and a process
    // can have only one. The limit i + 1 < argc ensures that a path follows the switch.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--screenshot") == 0)
            return runScreenshotWindow(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
    }
    QApplication app(argc, argv);
    TestSideMenu test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sidemenu.moc"
