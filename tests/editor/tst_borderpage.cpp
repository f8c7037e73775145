// The border page on a real image item: controls are set as a user sets them, the item's
// border state is what is checked.
#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/pickers/CoColorButton.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "editor/decor/EditorBorderPropWidget.h"
#include "editor/scene/EditorImageItem.h"

#include <QFrame>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

namespace {

// Each number is a sum of feature bits: margin 1, round 2, stroke 4, shadow 8, ellipse 16. So 14
// is round, stroke and shadow, and 28 is stroke, shadow and ellipse. A sum left out here may still
// parse from text, as margin with shadow (9) does, but the page has no button for it.
const int AllTypes[] = {2, 10, 8, 1, 3, 6, 14, 12, 20, 28};

// The default size matters: percent margins and the stroke band are worked out from the short
// side, so 5 % is 15 pixels of 300. Change the size and the expected rectangles below change with
// it.
QImage photo(int w = 400, int h = 300)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // An opaque colour reads the same in premultiplied form, so no conversion is needed before the
    // fill.
    img.fill(0xff336699);
    return img;
}

// The page works on the item through a plain pointer. Members are destroyed in reverse order, so
// the item has to stay declared before the page to outlive it.
struct Fixture {
    Fixture()
    {
        // The picture and the border mode are in place before the page is built, because the
        // page's constructor already acts on the item.
        item.setImage(photo());
        item.setDecorationMode(EditorImageItem::ModeBorder);
        page = std::make_unique<EditorBorderPropWidget>(&item, nullptr);
        page->resize(320, 700);
    }
    // A failed check here leaves this helper but not the calling test, which runs on with the type
    // it had before. The click is delivered at once, so the item can be checked on the next line.
    void select(int type)
    {
        QAbstractButton* button = page->typeButton(type);
        QVERIFY(button);
        button->click();
    }
    EditorImageItem item;
    std::unique_ptr<EditorBorderPropWidget> page;
};

// Reads the border as the item would store it, not through its getters. A missing level gives an
// empty map, so an item without a border compares as having no keys.
QVariantMap borderMap(const EditorImageItem& item)
{
    return item.decoration().toMap().value(QStringLiteral("border")).toMap();
}

// An item whose state holds a border read from a decoration map, as a project or macro gives it.
void loadBorder(EditorImageItem* item, const QVariantMap& border)
{
    // The picture is set first, then the state goes in directly, past the page's controls. That is
    // how values outside the ranges of those controls can reach the item.
    item->setImage(photo());
    item->setState(QVariantMap{{QStringLiteral("decoration"),
                                QVariantMap{{QStringLiteral("mode"), QStringLiteral("border")},
                                            {QStringLiteral("border"), border}}}},
                   false);
}

} // namespace

// The class has no members, so nothing passes from one test to the next through it. Each slot with
// a twin ending in _data runs once per row of that twin.
class TestBorderPage : public QObject {
    Q_OBJECT
private slots:
    void typeWords_data();
    void typeWords();
    void typeButtonsSendTheirFeatures_data();
    void typeButtonsSendTheirFeatures();
    void syncMovesAllSidesInBothSets();
    void turningSyncOnEqualisesSides();
    void restoredSyncOffKeepsSidesEditable();
    void unitSwitchConvertsNothing();
    void shadowAfterMarginStartsFromDefaults();
    void typeChosenAgainRestoresUserValues();
    void ownTypeChangesNothing_data();
    void ownTypeChangesNothing();
    void noCornersStoreEmptyText();
    void blurAlwaysTravelsInPercent();
    void refreshWithoutTypeGivesRoundDefaults();
    void controlsDriveTheItem();
    void shadowImageArrives();
    void hugeValuesLimitedToPageRanges_data();
    void hugeValuesLimitedToPageRanges();
};

void TestBorderPage::typeWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("written");
    QTest::newRow("type 10 is round then shadow") << "round,shadow" << 10 << "round,shadow";
    QTest::newRow("words in any order") << "shadow,margin" << 9 << "margin,shadow";
    // Ellipse gives 16 and stroke 4, so the sum is 20; the empty part and the unknown word add
    // nothing. The text written back has stroke first although ellipse came first in the input.
    QTest::newRow("unknown and empty parts are ignored") << "ellipse,,Stroke,frame,stroke" << 20 << "stroke,ellipse";
    QTest::newRow("empty text is no type") << "" << 0 << "";
    QTest::newRow("all five") << "ellipse,shadow,stroke,round,margin" << 31 << "margin,round,stroke,shadow,ellipse";
}

void TestBorderPage::typeWords()
{
    QFETCH(QString, text);
    QFETCH(int, bits);
    QFETCH(QString, written);
    // The two directions are not mirror images: writing uses the fixed order margin, round,
    // stroke, shadow, ellipse. "shadow,margin" becomes 9, and 9 becomes "margin,shadow".
    QCOMPARE(EditorBorderPropWidget::typeFromText(text), bits);
    QCOMPARE(EditorBorderPropWidget::typeToText(bits), written);
}

void TestBorderPage::typeButtonsSendTheirFeatures_data()
{
    QTest::addColumn<int>("type");
    // The number goes into the row name, so a failure tells which button it was.
    for (int type : AllTypes)
        QTest::addRow("type %d", type) << type;
}

void TestBorderPage::typeButtonsSendTheirFeatures()
{
    QFETCH(int, type);
    Fixture f;
    // The sections are asked with isVisible() below, which is false for any child of a window that
    // is not shown.
    f.page->show();
    f.select(type);
    QCOMPARE(f.page->currentType(), type);
    QCOMPARE(f.item.borderType(), EditorBorderPropWidget::typeToText(type));
    QVERIFY(f.page->typeButton(type)->isChecked());

    // The expectations come from the bits alone. For type 10 round and shadow are true, and the
    // other three features must be back at their neutral values.
    const bool margin = type & EditorBorderPropWidget::Margin;
    const bool round = type & EditorBorderPropWidget::Round;
    const bool stroke = type & EditorBorderPropWidget::Stroke;
    const bool shadow = type & EditorBorderPropWidget::Shadow;
    const bool ellipse = type & EditorBorderPropWidget::Ellipse;
    QCOMPARE(f.page->marginSection()->isVisible(), margin);
    QCOMPARE(f.page->roundSection()->isVisible(), round);
    QCOMPARE(f.page->strokeSection()->isVisible(), stroke);
    QCOMPARE(f.page->shadowSection()->isVisible(), shadow);
    QVERIFY(f.page->backgroundSection()->isVisible());
    // isVisibleTo() also counts hidden parents between the switch and the page, so a hidden
    // section would hide the switch as well.
    QCOMPARE(f.page->circleSwitch()->isVisibleTo(f.page.get()), ellipse);

    // A type without margins must leave 0 px, not 0 %: percent is the start unit of types that
    // have margins, pixels the neutral one.
    QCOMPARE(f.item.margins(), margin ? QMargins(5, 5, 5, 5) : QMargins());
    QCOMPARE(f.item.marginsUnit(), QString(margin ? "%" : "px"));
    QCOMPARE(f.item.roundAmount(), round ? 10 : 0);
    // 15 is a mask with four bits set, one for each corner, so rounding starts on all of them.
    QCOMPARE(f.item.roundCorners(), round ? 15 : 0);
    QCOMPARE(f.item.strokeAmount(), stroke ? 20 : 0);
    // The circle switch starts checked: ellipse types draw a circle, the others follow the outline.
    QCOMPARE(f.item.strokeType(), ellipse ? 2 : 0);
    QCOMPARE(f.item.isShadowEnabled(), shadow);
    // Without a margin there is no band to colour and the brush is transparent. That is a brush
    // type of its own; the opacity stays 255 in both cases.
    QCOMPARE(f.item.backgroundBrush().type(), margin ? int(CoBrush::Color) : int(CoBrush::Transparent));
    QCOMPARE(f.item.backgroundBrush().opacity(), 255);
}

// Percent and pixel margins are two separate sets of four values. Sync has to move a whole set,
// and must leave the set not in use alone.
void TestBorderPage::syncMovesAllSidesInBothSets()
{
    Fixture f;
    f.select(1);
    QVERIFY(f.page->marginSyncSwitch()->isChecked());
    // While sync is on, side 0 leads and the other three are locked, so they cannot drift apart
    // from it.
    for (int side = 1; side < 4; ++side)
        QVERIFY(!f.page->marginStack(side)->isEnabled());
    QVERIFY(f.page->marginStack(0)->isEnabled());

    // The slider passes its value to the box beside it and on to the item, so moving one control
    // is enough to check the chain.
    f.page->marginSlider(0)->setValue(30);
    QCOMPARE(f.page->marginPercentBox(0)->value(), 30);
    QCOMPARE(f.item.margins(), QMargins(30, 30, 30, 30));
    QCOMPARE(f.item.marginsUnit(), QStringLiteral("%"));

    // Page 0 of each stack holds the percent controls and page 1 the pixel ones; the switch
    // changes both the page shown and the unit sent.
    f.page->marginUnitSwitch()->click();
    QCOMPARE(f.page->marginStack(0)->currentIndex(), 1);
    f.page->marginPixelBox(0)->setValue(70);
    QCOMPARE(f.item.margins(), QMargins(70, 70, 70, 70));
    QCOMPARE(f.item.marginsUnit(), QStringLiteral("px"));
    // Sides 1 to 3 followed in both units. The percent boxes still hold 30 after the pixel value
    // went to 70, which shows the sets do not overwrite each other.
    for (int side = 1; side < 4; ++side) {
        QCOMPARE(f.page->marginPercentBox(side)->value(), 30);
        QCOMPARE(f.page->marginPixelBox(side)->value(), 70);
    }
}

void TestBorderPage::turningSyncOnEqualisesSides()
{
    Fixture f;
    f.select(1);
    f.page->marginSyncSwitch()->click();
    QVERIFY(!f.page->marginSyncSwitch()->isChecked());
    for (int side = 1; side < 4; ++side)
        QVERIFY(f.page->marginStack(side)->isEnabled());
    // Sides run as in QMargins: 0 left, 1 top, 2 right, 3 bottom. The left one is set last to show
    // that with sync off it no longer pulls the others along.
    f.page->marginPercentBox(1)->setValue(10);
    f.page->marginPercentBox(2)->setValue(20);
    f.page->marginPercentBox(3)->setValue(30);
    f.page->marginPercentBox(0)->setValue(8);
    QCOMPARE(f.item.margins(), QMargins(8, 10, 20, 30));

    // Turning sync on copies side 0 over the rest, so 8, 10, 20, 30 becomes four times 8 in the
    // item and in the boxes.
    f.page->marginSyncSwitch()->click();
    QCOMPARE(f.item.margins(), QMargins(8, 8, 8, 8));
    for (int side = 1; side < 4; ++side)
        QCOMPARE(f.page->marginPercentBox(side)->value(), 8);
    // The sync flag is kept with the type's own values, which is what lets it differ between
    // types.
    QCOMPARE(f.page->typeState(1).value(QStringLiteral("marginSync")).toBool(), true);
}

void TestBorderPage::restoredSyncOffKeepsSidesEditable()
{
    Fixture f;
    f.select(3);
    // Type 3 gets uneven sides: 5, 5, 5 and 40 at the bottom.
    f.page->marginSyncSwitch()->click();
    f.page->marginPercentBox(3)->setValue(40);
    // Type 1 has not been touched, so it starts with its own defaults: sync on and 5 all round,
    // whatever type 3 was left with.
    f.select(1);
    QVERIFY(f.page->marginSyncSwitch()->isChecked());
    QVERIFY(!f.page->marginStack(3)->isEnabled());
    QCOMPARE(f.item.margins(), QMargins(5, 5, 5, 5));
    // Coming back has to restore the switch without running the equalising step that a user's
    // click runs. Otherwise the bottom margin would fall from 40 to 5.
    f.select(3);
    QVERIFY(!f.page->marginSyncSwitch()->isChecked());
    QVERIFY(f.page->marginStack(3)->isEnabled());
    QCOMPARE(f.item.margins(), QMargins(5, 5, 5, 40));
}

void TestBorderPage::unitSwitchConvertsNothing()
{
    Fixture f;
    f.select(1);
    QCOMPARE(f.item.margins(), QMargins(5, 5, 5, 5));
    // 5 % of the 300-pixel side against 50 pixels.
    const QRectF percentRect = f.item.decoratedRect(f.item.imageRect());
    // 5 % of 300 is 15 pixels a side, so 400 x 300 grows by 30 both ways to 430 x 330.
    QCOMPARE(percentRect.size(), QSizeF(430, 330));

    // The pixel set has its own start value, 50, and adds 100 both ways. A conversion of 5 % would
    // have given 15 pixels instead.
    f.page->marginUnitSwitch()->click();
    QCOMPARE(f.item.margins(), QMargins(50, 50, 50, 50));
    QCOMPARE(f.item.marginsUnit(), QStringLiteral("px"));
    QCOMPARE(f.item.decoratedRect(f.item.imageRect()).size(), QSizeF(500, 400));

    // Going back shows the percent set as it was left. Converting 50 pixels would have given
    // nearly 17 %.
    f.page->marginUnitSwitch()->click();
    QCOMPARE(f.item.margins(), QMargins(5, 5, 5, 5));
    QCOMPARE(f.item.marginsUnit(), QStringLiteral("%"));
    QCOMPARE(f.item.decoratedRect(f.item.imageRect()), percentRect);
}

void TestBorderPage::shadowAfterMarginStartsFromDefaults()
{
    Fixture f;
    f.select(1);
    // The shadow type has no margin, so the 5 % of the type before must not stay behind in the
    // item.
    f.select(8);
    QCOMPARE(f.item.borderType(), QStringLiteral("shadow"));
    QCOMPARE(f.item.margins(), QMargins());
    QCOMPARE(f.item.marginsUnit(), QStringLiteral("px"));
    QCOMPARE(f.item.roundType(), 0);
    QCOMPARE(f.item.roundAmount(), 0);
    QCOMPARE(f.item.roundCorners(), 0);
    QCOMPARE(f.item.strokeType(), 0);
    QCOMPARE(f.item.strokeAmount(), 0);
    QVERIFY(f.item.isShadowEnabled());
    QCOMPARE(f.item.shadowAngle(), 45);
    QCOMPARE(f.item.shadowDistance(), 10);
    QCOMPARE(f.item.shadowDistanceUnit(), QStringLiteral("%"));
    QCOMPARE(f.item.shadowBlurRadius(), 50);
    QCOMPARE(f.item.shadowBlurRadiusUnit(), QStringLiteral("%"));
    QCOMPARE(f.item.shadowColor(), QColor(0, 0, 0, 255));
    QCOMPARE(f.item.backgroundBrush().type(), int(CoBrush::Transparent));

    // The shadow type's own last values win over the defaults the next time.
    f.page->angleSlider()->setValue(120);
    // The colour is handed to the button directly, so no colour picker has to open in the test.
    f.page->shadowColorButton()->onColorChanged(QColor(200, 0, 0, 128));
    // Leaving for a type without a shadow switches it off in the item, while angle and colour stay
    // remembered with type 8.
    f.select(1);
    QVERIFY(!f.item.isShadowEnabled());
    f.select(8);
    QCOMPARE(f.item.shadowAngle(), 120);
    QCOMPARE(f.item.shadowColor(), QColor(200, 0, 0, 128));
}

void TestBorderPage::typeChosenAgainRestoresUserValues()
{
    Fixture f;
    f.select(3);
    // Sync is still on here, so one box sets 12 on four sides.
    f.page->marginPercentBox(0)->setValue(12);
    f.page->roundBox()->setValue(40);
    f.page->roundTypeSwitch()->click();
    f.page->backgroundButton()->colorButton()->onColorChanged(QColor(10, 200, 30));
    QCOMPARE(f.item.roundType(), 1);

    // Both types have rounding, yet type 2 starts at its own 10 and not at the 40 just set. Values
    // are remembered per type, not per feature.
    f.select(2);
    QCOMPARE(f.item.margins(), QMargins());
    QCOMPARE(f.item.roundAmount(), 10);
    f.page->roundBox()->setValue(70);

    f.select(3);
    QCOMPARE(f.item.margins(), QMargins(12, 12, 12, 12));
    QCOMPARE(f.item.roundAmount(), 40);
    QCOMPARE(f.item.roundType(), 1);
    QCOMPARE(f.item.backgroundBrush().color(), QColor(10, 200, 30));
    // The controls have to come back along with the item, or the next touch of the slider would
    // start from type 2's 70.
    QCOMPARE(f.page->roundSlider()->value(), 40);

    f.select(2);
    QCOMPARE(f.item.roundAmount(), 70);
    QCOMPARE(f.item.backgroundBrush().type(), int(CoBrush::Transparent));
}

// For types without a margin the second column decides the unit of the shadow distance alone.
void TestBorderPage::ownTypeChangesNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("pixels");
    QTest::newRow("margin and round in pixels") << 3 << true;
    QTest::newRow("round, stroke and shadow") << 14 << false;
    QTest::newRow("circle stroke with shadow in pixels") << 28 << true;
    QTest::newRow("margin in percent") << 1 << false;
}

// Loading a border into a fresh page must be a plain read. If refreshing sent back rounded,
// default or reordered values, opening the page would already change the user's picture.
void TestBorderPage::ownTypeChangesNothing()
{
    QFETCH(int, type);
    QFETCH(bool, pixels);
    // Declared outside the block, so the saved state outlives the first item and page.
    QVariant state;
    {
        // A border made on one page, with every value away from its default.
        Fixture f;
        f.select(type);
        if (type & EditorBorderPropWidget::Margin) {
            // Sync goes off first, or the four different values 7, 10, 13 and 16 would be pulled
            // together.
            f.page->marginSyncSwitch()->click();
            if (pixels)
                f.page->marginUnitSwitch()->click();
            for (int side = 0; side < 4; ++side)
                (pixels ? f.page->marginPixelBox(side) : f.page->marginPercentBox(side))->setValue(7 + side * 3);
        }
        if (type & EditorBorderPropWidget::Round) {
            f.page->roundBox()->setValue(33);
            f.page->cornerButton(1)->click();
        }
        if (type & EditorBorderPropWidget::Stroke) {
            f.page->strokeBox()->setValue(44);
            f.page->strokeColorButton()->onColorChanged(QColor(1, 2, 3, 200));
            if (type & EditorBorderPropWidget::Ellipse)
                f.page->circleSwitch()->click();
        }
        if (type & EditorBorderPropWidget::Shadow) {
            if (pixels)
                f.page->distanceUnitSwitch()->click();
            // Both distance boxes are set, the percent one last. Changing the box of the unit not
            // in use must not reach the item, which keeps 77 in the pixel rows.
            f.page->distancePixelBox()->setValue(77);
            f.page->distancePercentBox()->setValue(17);
            f.page->blurBox()->setValue(22);
            f.page->angleSlider()->setValue(200);
        }
        state = f.item.state();
    }
    EditorImageItem item;
    item.setImage(photo());
    item.setState(state, false);
    QSignalSpy spy(&item, &EditorImageItem::marginsChanged);
    EditorBorderPropWidget page(&item, nullptr);
    // The constructor's start-up margins touch the item before the panel loads the real state.
    item.setState(state, false);
    const QVariantMap before = borderMap(item);
    // Loading the state may have announced margins; from here on just the signals of the refresh
    // are counted.
    spy.clear();
    page.refreshFromItem();
    const QVariantMap after = borderMap(item);
    // Keys are compared one by one so that a failure names the key. The size check after the loop
    // catches keys the refresh would add.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key() + ": " + after.value(it.key()).toString()
                                                                + " != " + it.value().toString()));
    QCOMPARE(after.size(), before.size());
    // Sending equal margins back would leave the maps alike, so the signal count is checked as
    // well.
    QCOMPARE(spy.count(), 0);
    QCOMPARE(page.currentType(), type);

    const QVariantMap border = borderMap(item);
    if (type & EditorBorderPropWidget::Margin) {
        // The unit switch is checked for percent and unchecked for pixels, here and for the shadow
        // distance.
        QCOMPARE(page.marginUnitSwitch()->isChecked(), !pixels);
        QVERIFY(!page.marginSyncSwitch()->isChecked());
        for (int side = 0; side < 4; ++side)
            QCOMPARE((pixels ? page.marginPixelBox(side) : page.marginPercentBox(side))->value(), 7 + side * 3);
    }
    if (type & EditorBorderPropWidget::Round) {
        QCOMPARE(page.roundBox()->value(), 33);
        QVERIFY(!page.cornerButton(1)->isChecked());
        QVERIFY(page.cornerButton(0)->isChecked());
    }
    if (type & EditorBorderPropWidget::Stroke) {
        QCOMPARE(page.strokeBox()->value(), 44);
        QCOMPARE(page.strokeColorButton()->color(), QColor(1, 2, 3, 200));
        if (type & EditorBorderPropWidget::Ellipse) {
            // The unchecked circle switch means an ellipse: 1 from the item's getter, the word
            // "ellipse" in the stored map.
            QVERIFY(!page.circleSwitch()->isChecked());
            QCOMPARE(border.value(QStringLiteral("strokeType")).toString(), QStringLiteral("ellipse"));
        }
    }
    if (type & EditorBorderPropWidget::Shadow) {
        QCOMPARE(page.angleSlider()->value(), 200);
        QCOMPARE(page.blurBox()->value(), 22);
        QCOMPARE(page.distanceUnitSwitch()->isChecked(), !pixels);
        QCOMPARE((pixels ? page.distancePixelBox() : page.distancePercentBox())->value(), pixels ? 77 : 17);
    }
}

void TestBorderPage::noCornersStoreEmptyText()
{
    Fixture f;
    f.select(2);
    // The four corner buttons start checked, so one click on each leaves none.
    for (int corner = 0; corner < 4; ++corner)
        f.page->cornerButton(corner)->click();
    QCOMPARE(f.item.roundCorners(), 0);
    QCOMPARE(f.page->typeState(2).value(QStringLiteral("roundCorners")).toString(), QString());
    f.page->cornerButton(2)->click();
    // Corner 2 is "sw", and the stored text keeps a comma behind the last name. Code that splits
    // it has to expect an empty last part.
    QCOMPARE(f.page->typeState(2).value(QStringLiteral("roundCorners")).toString(), QStringLiteral("sw,"));
    f.page->cornerButton(2)->click();

    f.select(6);
    QCOMPARE(f.item.roundCorners(), 15);
    // No corners is a choice of the user and must come back as such. Were it taken for a missing
    // value, type 2 would return with the default of 15.
    f.select(2);
    for (int corner = 0; corner < 4; ++corner)
        QVERIFY(!f.page->cornerButton(corner)->isChecked());
    QCOMPARE(f.item.roundCorners(), 0);
}

void TestBorderPage::blurAlwaysTravelsInPercent()
{
    Fixture f;
    // Type 12 is stroke with shadow. The distance has two units, the blur just percent, so
    // switching the distance to pixels must not carry the blur's unit along.
    f.select(12);
    f.page->distanceUnitSwitch()->click();
    QCOMPARE(f.page->distanceStack()->currentIndex(), 1);
    QCOMPARE(f.item.shadowDistanceUnit(), QStringLiteral("px"));
    QCOMPARE(f.item.shadowDistance(), 50);
    f.page->blurSlider()->setValue(35);
    QCOMPARE(f.item.shadowBlurRadius(), 35);
    QCOMPARE(f.item.shadowBlurRadiusUnit(), QStringLiteral("%"));
    QCOMPARE(borderMap(f.item).value(QStringLiteral("shadowBlurRadiusUnit")).toString(), QStringLiteral("%"));
}

void TestBorderPage::refreshWithoutTypeGivesRoundDefaults()
{
    Fixture f;
    // Leftovers of three features are put on the item before its type is emptied, so the refresh
    // has something to clear.
    f.item.setShadowEnabled(true);
    f.item.setStroke(1, 30);
    f.item.setMargins(QMargins(9, 9, 9, 9), QStringLiteral("%"));
    f.item.setBorderType(QString());
    f.page->refreshFromItem();
    // Without a type the page falls back to round and writes that type's defaults to the item,
    // here in contrast to a refresh with a known type.
    QCOMPARE(f.page->currentType(), 2);
    QVERIFY(f.page->typeButton(2)->isChecked());
    QCOMPARE(f.item.borderType(), QStringLiteral("round"));
    QCOMPARE(f.item.roundType(), 0);
    QCOMPARE(f.item.roundAmount(), 10);
    QCOMPARE(f.item.roundCorners(), 15);
    QCOMPARE(f.item.margins(), QMargins());
    QCOMPARE(f.item.strokeAmount(), 0);
    QCOMPARE(f.item.strokeType(), 0);
    QVERIFY(!f.item.isShadowEnabled());
    QCOMPARE(f.item.backgroundBrush().type(), int(CoBrush::Transparent));

    // A type the page has no button for selects the first button too.
    f.item.setBorderType(QStringLiteral("margin,shadow"));
    f.page->refreshFromItem();
    QCOMPARE(f.page->currentType(), 2);
}

void TestBorderPage::controlsDriveTheItem()
{
    Fixture f;
    f.select(20);
    f.page->strokeSlider()->setValue(60);
    QCOMPARE(f.page->strokeBox()->value(), 60);
    QCOMPARE(f.item.strokeAmount(), 60);
    QCOMPARE(f.item.strokeType(), 2);
    f.page->circleSwitch()->click();
    QCOMPARE(f.item.strokeType(), 1);
    f.page->strokeColorButton()->onColorChanged(QColor(255, 0, 0, 128));
    QCOMPARE(f.item.strokeColor(), QColor(255, 0, 0, 128));
    // The ellipse outline is inscribed in the photo; the band grows it by a quarter of the short side.
    QCOMPARE(f.item.clipPath().boundingRect(), f.item.imageRect());
    // The full band is a quarter of the 300-pixel side, 75 pixels; 60 % of that is 45 on each
    // side, which makes 490 in width.
    QCOMPARE(f.item.strokePath().boundingRect().width(), 400 + 2 * 300 * 0.25 * 0.6);

    f.select(3);
    f.page->backgroundButton()->colorButton()->onColorChanged(QColor(0, 0, 255));
    QCOMPARE(f.item.backgroundBrush().type(), int(CoBrush::Color));
    QCOMPARE(f.item.backgroundBrush().color(), QColor(0, 0, 255));
    // The brush is remembered as text, and a CoBrush built from that text must give the colour
    // back.
    QCOMPARE(CoBrush(f.page->typeState(3).value(QStringLiteral("backgroundBrush")).toString()).color(),
             QColor(0, 0, 255));
}

void TestBorderPage::shadowImageArrives()
{
    Fixture f;
    f.select(8);
    // The shadow picture is not there right after the click, so the test polls, for at most ten
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!f.item.shadowImage().isNull(), 10000);
    const QImage shadow = f.item.shadowImage();
    // Angle 45 casts the shadow down and to the right; its middle is dense black.
    QCOMPARE(qAlpha(shadow.pixel(shadow.width() / 2, shadow.height() / 2)), 255);
    // The y axis points down, so a positive centre on both axes means right and down.
    QVERIFY(f.item.shadowRect().center().x() > 0);
    QVERIFY(f.item.shadowRect().center().y() > 0);
}

void TestBorderPage::hugeValuesLimitedToPageRanges_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("margins");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("distance");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("sentDistance");
    QTest::newRow("pixel margins past 1000") << "margin" << "100000,100000,100000,100000" << "px" << 0
                                             << "1000,1000,1000,1000" << 0;
    // Each side is limited on its own: -40 rises to 0, 2000000 falls to 1000, while 12 and 999 are
    // within the range and stay.
    QTest::newRow("uneven margins, negative and huge") << "margin,round" << "-40,2000000,12,999" << "px" << 0
                                                       << "0,1000,12,999" << 0;
    QTest::newRow("percent margins past 100") << "margin" << "500,500,500,500" << "%" << 0
                                              << "100,100,100,100" << 0;
    QTest::newRow("shadow distance past 1000") << "shadow" << "0,0,0,0" << "px" << 90000 << "0,0,0,0" << 1000;
}

void TestBorderPage::hugeValuesLimitedToPageRanges()
{
    QFETCH(QString, type);
    QFETCH(QString, margins);
    QFETCH(QString, unit);
    QFETCH(int, distance);
    QFETCH(QString, sent);
    QFETCH(int, sentDistance);
    EditorImageItem item;
    EditorBorderPropWidget page(&item, nullptr);
    // The oversized values are in the item's state at this point; the refresh below reads them
    // through the page's controls and sends the limited ones back.
    loadBorder(&item, {{QStringLiteral("type"), type},
                       {QStringLiteral("margins"), margins},
                       {QStringLiteral("marginsUnit"), unit},
                       {QStringLiteral("roundAmount"), 10},
                       {QStringLiteral("roundCorners"), QStringLiteral("nw,ne,sw,se")},
                       {QStringLiteral("shadowEnabled"), distance > 0},
                       {QStringLiteral("shadowDistance"), distance},
                       {QStringLiteral("shadowDistanceUnit"), unit},
                       {QStringLiteral("shadowAngle"), 45},
                       {QStringLiteral("shadowBlurRadius"), 10},
                       {QStringLiteral("shadowBlurRadiusUnit"), QStringLiteral("%")},
                       {QStringLiteral("shadowColor"), 0xff000000u}});
    page.refreshFromItem();
    QCOMPARE(page.currentType(), EditorBorderPropWidget::typeFromText(type));
    if (page.currentType() & EditorBorderPropWidget::Margin) {
        // The stored text is compared, so the item itself must hold the limited values and not
        // just the boxes.
        QCOMPARE(borderMap(item).value(QStringLiteral("margins")).toString(), sent);
        QCOMPARE(item.marginsUnit(), unit);
        const bool pixels = unit == QLatin1String("px");
        const QStringList shown = sent.split(QLatin1Char(','));
        for (int side = 0; side < 4; ++side)
            QCOMPARE((pixels ? page.marginPixelBox(side) : page.marginPercentBox(side))->value(), shown[side].toInt());
    }
    if (page.currentType() & EditorBorderPropWidget::Shadow) {
        QCOMPARE(item.shadowDistance(), sentDistance);
        QCOMPARE(page.distancePixelBox()->value(), sentDistance);
    }
    // The decorated photo stays within what the page's ranges allow.
    const QRectF outer = item.decoratedRect(item.imageRect());
    // The bound is 4400: the photo's 400, a margin of 1000 on both sides, and as much again for a
    // shadow.
    QVERIFY(outer.width() <= 400 + 2 * 1000 + 2 * 1000);
}

// The macro makes the application object and runs the slots. The moc output is included below it
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestBorderPage)
#include "tst_borderpage.moc"
