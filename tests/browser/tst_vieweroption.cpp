// The viewer options panel on real widgets: its groups per asking view, the value each control
// sends, the setters' quiet filling, and the popup the viewer page opens from its options
// button and for the loupe and full-screen views, with the settings it writes.
#include "browser/viewer/ViewerOption.h"
#include "browser/viewer/ViewerWidget.h"

#include "browser/explorer/BackgroundStyleWidget.h"
#include "browser/explorer/StyleResource.h"
#include "browser/files/ImageFileModel.h"
#include "browser/fullscreen/FullScreenView.h"
#include "browser/handoff/ViewerHandoff.h"
#include "browser/loupe/LoupeView.h"

#include "TestSupport.h"
#include "ViewerPageSupport.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

namespace {

// One digit per flag, in the order frame, rotate, fill, spacing, filename, numbering, gpsbadge.
// This is not the order of the panel's check boxes, so a box index cannot serve as a digit
// position: box 0 (fill) is the third digit, and a style with only fill and spacing set gives
// 0011000.
QString bits(const StyleResource::IconStyle& s)
{
    QString out;
    for (bool b : {s.frame, s.rotate, s.fill, s.spacing, s.filename, s.numbering, s.gpsbadge})
        out += b ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

// Every signal of the panel as one line of text, in arrival order.
struct Recorder {
    QStringList lines;
    // The lambdas capture this and the connections have no receiver object, so they last as long
    // as the panel. The recorder must therefore stay where it was built, uncopied, and nothing may
    // make the panel emit after it is gone.
    explicit Recorder(ViewerOption* o)
    {
        QObject::connect(o, &ViewerOption::iconStyleChanged,
                         [this](StyleResource::IconStyle s) { lines << "icon:" + bits(s); });
        QObject::connect(o, &ViewerOption::backgroundStyleChanged,
                         [this](StyleResource::BackgroundStyle s) { lines << "background:" + s.name; });
        QObject::connect(o, &ViewerOption::effectChanged, [this](QString e) { lines << "effect:" + e; });
        QObject::connect(o, &ViewerOption::speedChanged, [this](QString s) { lines << "speed:" + s; });
        QObject::connect(o, &ViewerOption::fitDontEnlargeChanged,
                         [this](bool b) { lines << QStringLiteral("fit:%1").arg(int(b)); });
        QObject::connect(o, &ViewerOption::fullScreenShowInfoChanged,
                         [this](bool b) { lines << QStringLiteral("info:%1").arg(int(b)); });
        QObject::connect(o, &ViewerOption::fullScreenBackgroundStyleChanged,
                         [this](StyleResource::BackgroundStyle s) { lines << "fullbackground:" + s.name; });
        QObject::connect(o, &ViewerOption::loupeViewBackgroundStyleChanged,
                         [this](StyleResource::BackgroundStyle s) { lines << "loupebackground:" + s.name; });
    }
};

// The index must exist, as at() asserts its range. initTestCase() checks for at least three
// styles, which covers the indexes 1 and 2 used here. The name is also what the background setters
// take and what the pickers' _id property holds.
QString styleName(int i)
{
    return StyleResource::backgroundStyles().at(i).name;
}

// The panel of the page's open options popup, or null.
ViewerOption* openPanel(ViewerWidget& page)
{
    // findChildren() searches the whole tree, so it reaches a panel inside a popup that is a
    // window of its own but still a child of the page. Two panels also give null: a popup left
    // open by an earlier step makes the next check fail instead of the wrong panel being picked.
    const QList<ViewerOption*> panels = page.findChildren<ViewerOption*>();
    return panels.size() == 1 ? panels.first() : nullptr;
}

CoPopup* popupOf(ViewerOption* panel)
{
    return panel ? qobject_cast<CoPopup*>(panel->window()) : nullptr;
}

// Which of background, full-screen and loupe groups are visible, as "bfl" bits.
QString groupsShown(ViewerOption* o)
{
    QString out;
    // isHidden() rather than isVisible(), because modeGroups() never shows its panel: isVisible()
    // would then be false for all three groups, while isHidden() only reports a group that was
    // itself hidden. In loupe mode the result is 001.
    for (QGroupBox* g : {o->backgroundGroup(), o->fullScreenGroup(), o->loupeGroup()})
        out += g->isHidden() ? QLatin1Char('0') : QLatin1Char('1');
    return out;
}

bool closePopup(ViewerWidget& page)
{
    CoPopup* popup = popupOf(openPanel(page));
    if (!popup)
        return false;
    popup->close();
    // Deleted on close, through the event loop.
    for (int i = 0; i < 100 && !page.findChildren<ViewerOption*>().isEmpty(); ++i)
        QTest::qWait(20);
    // The wait ends after 100 rounds of 20 ms, about two seconds, so the page is searched once
    // more. The local popup pointer may dangle by now and must not be used for this.
    return page.findChildren<ViewerOption*>().isEmpty();
}

} // namespace

class TestViewerOption : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    int m_folders = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
        CoLanguage::loadLanguage(QStringLiteral("en"));
        QVERIFY(StyleResource::backgroundStyles().size() >= 3);
    }
    void init()
    {
        // Qt Test calls init() before each test function and before each data row. The settings
        // outlive a single case, so without the reset a value written by one case could fill the
        // panel of the next.
        CoConfigStore::reset();
        // The page has to start as the grid: optionsButtonOpensFilledPopup() expects the popup to
        // ask for mode 0.
        CoConfigStore::setValue(QStringLiteral("Viewer/ListMode"), QStringLiteral("icon"));
    }

    void layoutAndTexts()
    {
        ViewerOption o;
        QCOMPARE(o.thumbnailBoxes().size(), 7);
        QCOMPARE(o.thumbnailBoxes().first()->text(), QStringLiteral("Fill Screen"));
        QCOMPARE(o.thumbnailBoxes().last()->text(), QStringLiteral("Spacing"));
        const QList<QAbstractButton*> effects = o.effectButtons()->buttons();
        QCOMPARE(effects.size(), 3);
        QStringList names, texts;
        for (QAbstractButton* b : effects) {
            names << b->property("_effect").toString();
            texts << b->text();
        }
        // _effect holds the fixed key that the setter and the signal use; the button text is its
        // visible label. Both lists also pin the order by which the other tests click: 0 is none,
        // 1 slide, 2 fade.
        QCOMPARE(names, (QStringList{"none", "slide", "fade"}));
        QCOMPARE(texts, (QStringList{"None", "Slide", "Fade"}));
        QCOMPARE(o.speedButtons()->buttons(),
                 (QList<QAbstractButton*>{o.fastButton(), o.normalButton(), o.slowButton()}));
        for (QComboBox* box : {o.fullScreenFitBox(), o.loupeFitBox()}) {
            QCOMPARE(box->count(), 2);
            QCOMPARE(box->currentIndex(), 0);
            QCOMPARE(box->itemText(1), QStringLiteral("No enlargement"));
            QCOMPARE(box->maxVisibleItems(), 20);
        }
        // The fit label shows a single ampersand, not a mnemonic marker.
        const QList<QLabel*> labels = o.fullScreenGroup()->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), QStringLiteral("Fit & Fill"));
        QCOMPARE(labels.first()->property("_fontSize").toString(), QStringLiteral("semi-small"));
    }

    // The digits of shown are background, full-screen and loupe group. The grid and the details
    // list show the same group, and only the enabled flag tells them apart. The loupe and the
    // full-screen view each show their own group and leave the hidden background group disabled.
    void modeGroups_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("backgroundEnabled");
        QTest::newRow("grid") << 0 << "100" << true;
        QTest::newRow("details list") << 1 << "100" << false;
        QTest::newRow("loupe") << 2 << "001" << false;
        QTest::newRow("full screen") << 3 << "010" << false;
    }
    void modeGroups()
    {
        QFETCH(int, mode);
        QFETCH(QString, shown);
        QFETCH(bool, backgroundEnabled);
        ViewerOption o;
        o.setMode(mode);
        QCOMPARE(groupsShown(&o), shown);
        QCOMPARE(o.backgroundGroup()->isEnabled(), backgroundEnabled);
        for (QGroupBox* g : {o.thumbnailGroup(), o.effectGroup(), o.slideshowGroup()})
            QVERIFY(!g->isHidden());
        // An unknown mode only disables the background group and leaves what is shown.
        o.setMode(0);
        // Going through mode 0 first shows and enables the background group, so the repeated call
        // starts from the grid's state. In the grid row the group is still enabled when mode 7
        // arrives, which makes that row the one where the last check proves the disabling.
        o.setMode(mode);
        o.setMode(7);
        QCOMPARE(groupsShown(&o), shown);
        QVERIFY(!o.backgroundGroup()->isEnabled());
    }

    // A control is one or more steps parted by spaces, each a name with an optional index as its
    // last character. The expected lines follow from the state that controlsEmit() sets first: a
    // click flips one digit of 0001010, so box0, the fill box, gives 0011010. The signal carries
    // the complete style, not only the flag that changed.
    void controlsEmit_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QStringList>("expected");
        // Default style bits: frame rotate fill spacing filename numbering gpsbadge = 0001010.
        QTest::newRow("fill") << "box0" << QStringList{"icon:0011010"};
        QTest::newRow("file name") << "box1" << QStringList{"icon:0001110"};
        QTest::newRow("number") << "box2" << QStringList{"icon:0001000"};
        QTest::newRow("border") << "box3" << QStringList{"icon:1001010"};
        QTest::newRow("gps badge") << "box4" << QStringList{"icon:0001011"};
        QTest::newRow("rotate") << "box5" << QStringList{"icon:0101010"};
        QTest::newRow("spacing") << "box6" << QStringList{"icon:0000010"};
        QTest::newRow("effect slide") << "effect1" << QStringList{"effect:slide"};
        QTest::newRow("effect none") << "effect0" << QStringList{"effect:none"};
        // Fade is already checked before the first click. A click on a checked radio button
        // changes no state, so two lines can only arrive if the panel reports clicks and not
        // toggles.
        QTest::newRow("effect fade twice") << "effect2 effect2" << QStringList{"effect:fade", "effect:fade"};
        QTest::newRow("speed normal") << "normal" << QStringList{"speed:normal"};
        QTest::newRow("speed slow") << "slow" << QStringList{"speed:slow"};
        QTest::newRow("speed fast again") << "fast fast" << QStringList{"speed:fast", "speed:fast"};
        QTest::newRow("full-screen fit") << "fullfit1" << QStringList{"fit:1"};
        QTest::newRow("loupe fit, back") << "loupefit1 loupefit0" << QStringList{"fit:1", "fit:0"};
        QTest::newRow("full-screen info") << "info" << QStringList{"info:0"};
        QTest::newRow("grid background")
            << "background2" << QStringList{"background:" + styleName(2)};
        QTest::newRow("full-screen background")
            << "fullbackground1" << QStringList{"fullbackground:" + styleName(1)};
        QTest::newRow("loupe background")
            << "loupebackground2" << QStringList{"loupebackground:" + styleName(2)};
    }
    void controlsEmit()
    {
        QFETCH(QString, control);
        QFETCH(QStringList, expected);
        ViewerOption o;
        // A known start, set before the recorder is connected so that filling cannot add lines.
        // The rows rely on it: fade and fast are checked for the repeated clicks, and the info box
        // is on, so that its click sends info:0.
        o.setIconStyle(StyleResource::IconStyle());
        o.setEffect(QStringLiteral("fade"));
        o.setSpeed(QStringLiteral("fast"));
        o.setFullScreenShowInfo(true);
        Recorder rec(&o);
        for (const QString& step : control.split(QLatin1Char(' '))) {
            // The last character is the index: fullfit1 gives 1. Steps without a digit, such as
            // slow or info, get -1 and take a branch that does not read n.
            const int n = step.back().isDigit() ? step.back().digitValue() : -1;
            if (step.startsWith(QLatin1String("box")))
                o.thumbnailBoxes().at(n)->click();
            else if (step.startsWith(QLatin1String("effect")))
                o.effectButtons()->buttons().at(n)->click();
            else if (step == QLatin1String("normal"))
                o.normalButton()->click();
            else if (step == QLatin1String("slow"))
                o.slowButton()->click();
            else if (step == QLatin1String("fast"))
                o.fastButton()->click();
            else if (step.startsWith(QLatin1String("fullfit")))
                o.fullScreenFitBox()->setCurrentIndex(n);
            else if (step.startsWith(QLatin1String("loupefit")))
                o.loupeFitBox()->setCurrentIndex(n);
            else if (step == QLatin1String("info"))
                o.fullScreenInfoBox()->click();
            else if (step.startsWith(QLatin1String("background")))
                o.backgroundPicker()->buttonGroup()->buttons().at(n)->click();
            else if (step.startsWith(QLatin1String("fullbackground")))
                o.fullScreenBackgroundPicker()->buttonGroup()->buttons().at(n)->click();
            else if (step.startsWith(QLatin1String("loupebackground")))
                o.loupeBackgroundPicker()->buttonGroup()->buttons().at(n)->click();
            else
                QFAIL(qPrintable(step));
        }
        QCOMPARE(rec.lines, expected);
        // One fit box does not follow the other.
        if (control.startsWith(QLatin1String("fullfit")))
            QCOMPARE(o.loupeFitBox()->currentIndex(), 0);
    }

    void fillingIsQuiet()
    {
        ViewerOption o;
        // Connected before the setters run, unlike in controlsEmit(), so that a signal sent by
        // filling would be caught.
        Recorder rec(&o);
        StyleResource::IconStyle style;
        // Numbering is left at its default of on, which is why the third box is expected to be
        // checked next to border and GPS badge.
        style.frame = true;
        style.gpsbadge = true;
        style.spacing = false;
        o.setIconStyle(style);
        o.setBackgroundStyle(styleName(1));
        o.setEffect(QStringLiteral("slide"));
        o.setSpeed(QStringLiteral("slow"));
        o.setFullScreenShowInfo(false);
        o.setFullScreenBackgroundStyle(styleName(2));
        o.setLoupeViewBackgroundStyle(styleName(1));
        o.setMode(3);
        QCOMPARE(rec.lines, QStringList());

        QList<bool> checked;
        for (QCheckBox* box : o.thumbnailBoxes())
            checked << box->isChecked();
        // fill, file name, number, border, GPS badge, rotate, spacing
        QCOMPARE(checked, (QList<bool>{false, false, true, true, true, false, false}));
        QCOMPARE(o.effectButtons()->checkedButton()->property("_effect").toString(), QStringLiteral("slide"));
        QVERIFY(o.slowButton()->isChecked());
        QVERIFY(!o.fullScreenInfoBox()->isChecked());
        QCOMPARE(o.backgroundPicker()->buttonGroup()->checkedButton()->property("_id").toString(), styleName(1));
        QCOMPARE(o.fullScreenBackgroundPicker()->buttonGroup()->checkedButton()->property("_id").toString(),
                 styleName(2));
        QCOMPARE(o.loupeBackgroundPicker()->buttonGroup()->checkedButton()->property("_id").toString(),
                 styleName(1));

        // The fit setter goes through the combo boxes: one signal per box that changes.
        o.setFitDontEnlarge(true);
        // Both boxes move from 0 to 1 and each sends its own line. Code that fills a panel has to
        // expect these signals from this setter, whereas the setters called above stay silent.
        QCOMPARE(rec.lines, (QStringList{"fit:1", "fit:1"}));
        QCOMPARE(o.fullScreenFitBox()->currentIndex(), 1);
        QCOMPARE(o.loupeFitBox()->currentIndex(), 1);
        o.loupeFitBox()->setCurrentIndex(0);
        // Drops the fit:0 line of the step before. The full-screen box is still at 1, so the
        // setter now changes the loupe box alone and one line follows.
        rec.lines.clear();
        o.setFitDontEnlarge(true);
        QCOMPARE(rec.lines, QStringList{"fit:1"});
    }

    // The same value goes to both setters, so a row that is valid for one also checks the fallback
    // of the other: slide gives effect slide and speed fast, slow gives effect none and speed
    // slow. Matching is exact, so Slide counts as unknown.
    void setEffectAndSpeed_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("effect");
        QTest::addColumn<QString>("speed");
        QTest::newRow("empty") << "" << "none" << "fast";
        QTest::newRow("unknown") << "zoom" << "none" << "fast";
        QTest::newRow("other case") << "Slide" << "none" << "fast";
        QTest::newRow("slide") << "slide" << "slide" << "fast";
        QTest::newRow("normal") << "normal" << "none" << "normal";
        QTest::newRow("slow") << "slow" << "none" << "slow";
    }
    void setEffectAndSpeed()
    {
        QFETCH(QString, value);
        QFETCH(QString, effect);
        QFETCH(QString, speed);
        ViewerOption o;
        // Both start away from their fallbacks, none and fast. A setter that ignored an unknown
        // value would leave fade or slow checked and fail.
        o.setEffect(QStringLiteral("fade"));
        o.setSpeed(QStringLiteral("slow"));
        o.setEffect(value);
        o.setSpeed(value);
        QCOMPARE(o.effectButtons()->checkedButton()->property("_effect").toString(), effect);
        QRadioButton* expected = speed == QLatin1String("normal") ? o.normalButton()
                                 : speed == QLatin1String("slow") ? o.slowButton()
                                                                  : o.fastButton();
        QCOMPARE(o.speedButtons()->checkedButton(), expected);
    }

    void wheelLeavesFitBox()
    {
        ViewerOption o;
        o.show();
        QComboBox* box = o.loupeFitBox();
        QSignalSpy changed(&o, &ViewerOption::fitDontEnlargeChanged);
        const QPoint at = box->rect().center();
        // One notch down, which would normally move a combo box to the next entry. The box stands
        // at 0 of two entries, so an upward notch could not move it and would prove nothing.
        QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!wheel.isAccepted());
    }

    // The popup shows an unknown or empty stored effect as fade, while ViewerOption::setEffect()
    // turns such a value into none. The stored text therefore has to be translated before it
    // reaches the panel's setter.
    void optionsButtonOpensFilledPopup_data()
    {
        QTest::addColumn<QString>("storedEffect");
        QTest::addColumn<QString>("effect");
        QTest::newRow("slide") << "slide" << "slide";
        QTest::newRow("unknown counts as fade") << "wipe" << "fade";
        QTest::newRow("empty counts as fade") << "" << "fade";
    }
    void optionsButtonOpensFilledPopup()
    {
        QFETCH(QString, storedEffect);
        QFETCH(QString, effect);
        CoConfigStore::setValue(QStringLiteral("FullScreen/TransitionEffect"), storedEffect);
        CoConfigStore::setValue(QStringLiteral("FullScreen/SlideshowSpeed"), QStringLiteral("slow"));
        CoConfigStore::setValue(QStringLiteral("Viewer/ZoomFit"), true);
        CoConfigStore::setValue(QStringLiteral("FullScreen/ShowInfo"), false);
        StyleResource::IconStyle stored;
        stored.filename = true;
        CoConfigStore::setMapValue(QStringLiteral("Viewer/IconStyle"), stored.toMap());
        CoConfigStore::setMapValue(QStringLiteral("LoupeView/BackgroundStyle"),
                                   StyleResource::backgroundStyleToMap(styleName(2), QVariantMap()));

        ViewerWidget page;
        page.created();
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        CoIconButton* button = page.button(QStringLiteral("viewer_option"));
        QVERIFY(button);
        QVERIFY(!openPanel(page));
        button->click();
        ViewerOption* o = openPanel(page);
        QVERIFY(o);
        CoPopup* popup = popupOf(o);
        QVERIFY(popup);
        QCOMPARE(popup->parentWidget(), static_cast<QWidget*>(&page));
        QVERIFY(popup->isVisible());
        QVERIFY(popup->windowFlags() & Qt::Popup);
        // Closing destroys the panel along with the popup, so each opening needs a new one and o
        // must not be used after closePopup().
        QVERIFY(popup->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!popup->isCloseButtonVisible());
        QCOMPARE(popup->anchor(), static_cast<QWidget*>(button));

        // Filled from the page and the settings; the grid asks for mode 0.
        QCOMPARE(groupsShown(o), QStringLiteral("100"));
        QVERIFY(o->backgroundGroup()->isEnabled());
        QVERIFY(o->thumbnailBoxes().at(1)->isChecked());
        QCOMPARE(o->effectButtons()->checkedButton()->property("_effect").toString(), effect);
        QVERIFY(o->slowButton()->isChecked());
        QCOMPARE(o->fullScreenFitBox()->currentIndex(), 1);
        QCOMPARE(o->loupeFitBox()->currentIndex(), 1);
        QVERIFY(!o->fullScreenInfoBox()->isChecked());
        QCOMPARE(o->loupeBackgroundPicker()->buttonGroup()->checkedButton()->property("_id").toString(),
                 styleName(2));
        // Filling wrote nothing back.
        QCOMPARE(CoConfigStore::stringValue(QStringLiteral("FullScreen/TransitionEffect"), QString()), storedEffect);

        // Changes in the panel reach the settings and the grid.
        o->normalButton()->click();
        QCOMPARE(CoConfigStore::stringValue(QStringLiteral("FullScreen/SlideshowSpeed"), QString()),
                 QStringLiteral("normal"));
        o->loupeFitBox()->setCurrentIndex(0);
        // The default passed in is the opposite of the expected value, so a missing key would fail
        // too. Both fit boxes were filled from this one key, and a change in the loupe box alone
        // is enough to replace it.
        QCOMPARE(CoConfigStore::value(QStringLiteral("Viewer/ZoomFit"), true).toBool(), false);
        o->effectButtons()->buttons().at(0)->click();
        QCOMPARE(CoConfigStore::stringValue(QStringLiteral("FullScreen/TransitionEffect"), QString()),
                 QStringLiteral("none"));
        o->fullScreenInfoBox()->click();
        QCOMPARE(CoConfigStore::value(QStringLiteral("FullScreen/ShowInfo"), false).toBool(), true);
        o->thumbnailBoxes().at(4)->click();
        QVERIFY(page.iconStyle().gpsbadge);
        QVERIFY(StyleResource::IconStyle(CoConfigStore::mapValue(QStringLiteral("Viewer/IconStyle"))).gpsbadge);
        o->backgroundPicker()->buttonGroup()->buttons().at(1)->click();
        QCOMPARE(page.backgroundStyle().name, styleName(1));
        QCOMPARE(StyleResource::backgroundStyleFromMap(QStringLiteral("gridBackgroundStyle"),
                     CoConfigStore::mapValue(QStringLiteral("Viewer/BackgroundStyle"))).name,
                 styleName(1));
        o->fullScreenBackgroundPicker()->buttonGroup()->buttons().at(2)->click();
        QCOMPARE(StyleResource::backgroundStyleFromMap(QStringLiteral("fullBackgroundStyle"),
                     CoConfigStore::mapValue(QStringLiteral("FullScreen/BackgroundStyle"))).name,
                 styleName(2));
        QVERIFY(closePopup(page));
    }

    void detailsListAsksForMode1()
    {
        ViewerWidget page;
        page.created();
        page.show();
        page.onModeButtonClicked(1);
        page.onOptionAction();
        ViewerOption* o = openPanel(page);
        QVERIFY(o);
        // The grid shows the same groups, so this alone would not tell mode 1 from mode 0; the
        // disabled background group does.
        QCOMPARE(groupsShown(o), QStringLiteral("100"));
        QVERIFY(!o->backgroundGroup()->isEnabled());
        QVERIFY(closePopup(page));
    }

    void viewsAskForTheirModes()
    {
        const QString folder = m_dir.filePath(QStringLiteral("d%1").arg(m_folders++));
        QVERIFY(writePngFolder(folder, 2, QStringLiteral("p"), 60));
        ViewerWidget page;
        QVERIFY(showAndLoad(page, folder, QSize(800, 600)));
        page.selectionModel()->setCurrentIndex(page.fileModel()->index(0, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

        // The loupe.
        QVERIFY(page.handleAction(1));
        LoupeView* loupe = page.handoff()->loupe();
        QVERIFY(loupe && loupe->isVisible());
        // Emitted from outside in place of a request made in the view. The widget passed along
        // becomes the popup's anchor, while the popup still belongs to the page, where openPanel()
        // looks for it.
        emit loupe->optionRequested(loupe);
        ViewerOption* o = openPanel(page);
        QVERIFY(o);
        QCOMPARE(groupsShown(o), QStringLiteral("001"));
        QCOMPARE(popupOf(o)->anchor(), static_cast<QWidget*>(loupe));
        // The loupe's background choice reaches its setting.
        o->loupeBackgroundPicker()->buttonGroup()->buttons().at(1)->click();
        QCOMPARE(StyleResource::backgroundStyleFromMap(QStringLiteral("loupeBackgroundStyle"),
                     CoConfigStore::mapValue(QStringLiteral("LoupeView/BackgroundStyle"))).name,
                 styleName(1));
        // This popup must be gone before the full-screen view opens its own, or openPanel() would
        // find two panels and return null.
        QVERIFY(closePopup(page));

        // The full-screen view.
        QVERIFY(page.handleAction(2));
        FullScreenView* full = page.handoff()->fullScreen();
        QVERIFY(full && full->isVisible());
        emit full->optionRequested(full);
        o = openPanel(page);
        QVERIFY(o);
        QCOMPARE(groupsShown(o), QStringLiteral("010"));
        QCOMPARE(popupOf(o)->anchor(), static_cast<QWidget*>(full));
        QVERIFY(closePopup(page));
        // Called directly, so the result does not depend on which window has the keyboard focus.
        // The view is hidden and not deleted on the spot, as it is still read afterwards.
        full->handleKey(Qt::Key_Escape);
        QVERIFY(!full->isVisible());
    }
};

QTEST_MAIN(TestViewerOption)
#include "tst_vieweroption.moc"
