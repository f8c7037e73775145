// The colour brush: its channel tables, the tonal effect on premultiplied pixels, the colour
// modes through the colour worker, the strength per mode with its stored values, the opacity
// the engine blends with, and a default stroke dragged on the editor page.
#include "BrushPageFixture.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/brush/EditorBrushColor.h"
#include "editor/brush/EditorBrushControlItem.h"
#include "editor/brush/EditorBrushEngine.h"
#include "editor/brush/EditorBrushPropertyDialog.h"
#include "editor/workers/FilterColorWorker.h"
#include "editor/docking/EditorDockFrame.h"
#include "editor/document/EditorDocument.h"
#include "editor/page/EditorWidget.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorBrushMode.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The config entry that holds the strengths as one map, with keys such as "Dodge.strength".
const QString kKey = QStringLiteral("Editor/Brush.ColorBlends");

QImage ramp()
{
    // Every channel value once, with opaque, half and clear alphas.
    QImage image(256, 3, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 256; ++x) {
        // In a premultiplied image no channel may exceed its alpha. The opaque row can use the
        // full range, while the next row caps at 128: x = 200 gives red 128 and green 55 there.
        image.setPixel(x, 0, qRgba(x, 255 - x, x / 2, 255));
        image.setPixel(x, 1, qRgba(qMin(x, 128), qMin(255 - x, 128), 0, 128));
        image.setPixel(x, 2, 0);
    }
    return image;
}

// Looks through the button groups below the page's parent, so the page must have been created with
// one. Returns the first radio button that has the mode as its id, or null when no group has it.
QRadioButton* modeButton(QWidget* page, int mode)
{
    for (QButtonGroup* group : page->parentWidget()->findChildren<QButtonGroup*>()) {
        if (auto* button = qobject_cast<QRadioButton*>(group->button(mode)))
            return button;
    }
    return nullptr;
}

} // namespace

// The table and process() tests call the tool directly and compare exact pixels. The strength
// tests go through the options page and the config store, and the stroke test runs the whole page.
class TestBrushColor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    }
    // Runs before every data row, so strengths stored by one row are gone for the next.
    void init() { CoConfigStore::reset(); }

    void defaultStrokeOnThePage_data()
    {
        // A hardness of -1 means that the slider is left alone. The two other columns bound the
        // red value accepted inside the stroke.
        QTest::addColumn<int>("hardness");
        QTest::addColumn<int>("least");
        QTest::addColumn<int>("most");
        // The default hardness 0 blurs the pen by the whole brush size: the stroke's middle still
        // comes close to the full effect.
        QTest::newRow("default hardness") << -1 << 180 << 192;
        // A hard stroke is a full mask inside: brighten (screen) at strength 100 makes 128 192.
        QTest::newRow("hard") << 100 << 191 << 193;
    }

    // The tool as it starts (brighten, strength 100) dragged across a grey photo on the page.
    void defaultStrokeOnThePage()
    {
        QFETCH(int, hardness);
        QFETCH(int, least);
        QFETCH(int, most);
        QImage photo(300, 200, QImage::Format_ARGB32);
        // By the screen formula, 255 - (127 * 127 >> 8) = 255 - 63 = 192, the value the hard row
        // allows one step around.
        photo.fill(qRgb(128, 128, 128));
        BrushPageFixture brushes(photo);
        EditorArea* area = brushes.area;
        EditorBrushControlItem* item = brushes.item;
        EditorBrushPropertyDialog* dialog = brushes.dialog;
        auto* tool = brushes.choose<EditorBrushColor>(6);
        QVERIFY(tool);
        QCOMPARE(tool->mode(), 0);
        QCOMPARE(tool->parameters().value("opacity").toInt(), 100);
        QVERIFY(dialog->hardnessSlider()->isVisible());
        QCOMPARE(item->hardness(), 0);
        if (hardness >= 0)
            dialog->hardnessSlider()->setValue(hardness);
        // The slider counts in screen pixels, so a brush of 20 photo pixels is scaled by the zoom:
        // at zoom 0.5 the slider gets 10.
        dialog->sizeSlider()->setValue(qRound(20 * area->view()->zoom()));

        brushes.dragRow(100, 60, 240, 4);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->applyButton()->isEnabled(), 20000);
        dialog->applyButton()->click();
        // The applied picture arrives later than the click, so the test polls one pixel in the
        // stroke until it is no longer the photo's 128.
        QTRY_VERIFY_WITH_TIMEOUT(qRed(area->currentImage().pixel(150, 100)) != 128, 20000);
        const QImage after = area->currentImage().convertToFormat(QImage::Format_ARGB32);
        // Nine rows around the stroke's centre line at seven columns, well inside its ends. Equal
        // channels are required too, since a tonal mode must not tint a grey.
        for (int y = 96; y <= 104; ++y) {
            for (int x = 120; x <= 180; x += 10) {
                const QRgb p = after.pixel(x, y);
                QVERIFY2(qRed(p) >= least && qRed(p) <= most && qGreen(p) == qRed(p) && qBlue(p) == qRed(p),
                         qPrintable(QStringLiteral("%1 at %2,%3").arg(qRed(p)).arg(x).arg(y)));
            }
        }
        // Outside the stroke nothing changed.
        QCOMPARE(after.pixel(150, 150), qRgb(128, 128, 128));
        QCOMPARE(after.pixel(20, 100), qRgb(128, 128, 128));
    }

    void tables_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        // Multiplying a value by itself with a shift of 8 never quite reaches white: 255 * 255 >>
        // 8 = 254. The screen rows mirror this at the dark end, where 0 becomes 1.
        QTest::newRow("darken 255") << 1 << 255 << 254;
        QTest::newRow("darken 0") << 1 << 0 << 0;
        QTest::newRow("brighten 0") << 0 << 0 << 1;
        QTest::newRow("brighten 255") << 0 << 255 << 255;
        // Below the middle the value is squared: 64 * 64 >> 7 = 32. Above it the distance to white
        // is squared: for 200 that is 255 - (3025 >> 7) = 232.
        QTest::newRow("deepen 64") << 2 << 64 << (64 * 64 >> 7);
        QTest::newRow("deepen 200") << 2 << 200 << 255 - ((200 - 255) * (200 - 255) >> 7);
        // 255 needs a row of its own, because the dodge division by 255 - value would divide by
        // zero there. Burn has the same edge at 0.
        QTest::newRow("dodge 255") << 3 << 255 << 255;
        // 100 * 255 / 155 = 164 in whole numbers. For burn, -55 * 255 / 200 is cut to -70, so 200
        // becomes 185.
        QTest::newRow("dodge 100") << 3 << 100 << qMin(255, 100 * 255 / 155);
        QTest::newRow("burn 0") << 4 << 0 << 0;
        QTest::newRow("burn 200") << 4 << 200 << qMax(0, (200 - 255) * 255 / 200 + 255);
        // Both vivid rows hit a limit: 51000 / 111 = 459 is capped at 255, and -414 + 255 = -159
        // is raised to 0.
        QTest::newRow("vivid 200") << 5 << 200 << qMin(255, 200 * 255 / (511 - 400));
        QTest::newRow("vivid 60") << 5 << 60 << qMax(0, (60 - 255) * 255 / 120 + 255);
        QTest::newRow("negative mode is screen") << -3 << 0 << 1;
    }
    void tables()
    {
        QFETCH(int, mode);
        QFETCH(int, in);
        QFETCH(int, out);
        // The entry is cast to int because QCOMPARE wants the same type on both sides.
        QCOMPARE(int(EditorBrushColor::lut(mode)[size_t(in)]), out);
    }

    void tonalEffectStaysPremultiplied()
    {
        EditorBrushColor tool;
        const QImage source = ramp();
        // Modes 0 to 5 are the ones with a channel table. The modes from 6 on go through the
        // colour worker and have their own test below.
        for (int mode = 0; mode <= 5; ++mode) {
            const QImage out = tool.process(source, source.rect(), {{"method", mode}, {"strength", 100}}, 0, 100);
            QCOMPARE(out.size(), source.size());
            const auto& table = EditorBrushColor::lut(mode);
            for (int x = 0; x < 256; ++x) {
                for (int y = 0; y < 3; ++y) {
                    const QRgb s = source.pixel(x, y), r = out.pixel(x, y);
                    const int a = qAlpha(s);
                    QCOMPARE(qAlpha(r), a);
                    // The expected value is the table entry capped at the pixel's alpha. In
                    // brighten a channel of 128 at alpha 128 would become 192 and is held at 128.
                    // In the clear row 0 would become 1 and is held at 0.
                    QCOMPARE(qRed(r), qMin(int(table[size_t(qRed(s))]), a));
                    QCOMPARE(qGreen(r), qMin(int(table[size_t(qGreen(s))]), a));
                    QCOMPARE(qBlue(r), qMin(int(table[size_t(qBlue(s))]), a));
                }
                QCOMPARE(out.pixel(x, 2), 0u); // clear stays clear
            }
        }
        // A block of the picture gives that block of the whole.
        const QRect block(100, 1, 50, 2);
        // The block covers columns 100 to 149 of the half-clear and clear rows. Equality shows
        // that a pixel's result doesn't depend on which part of the picture was asked for.
        const QImage whole = tool.process(source, source.rect(), {{"method", 3}, {"strength", 50}}, 0, 100);
        QCOMPARE(tool.process(source, block, {{"method", 3}, {"strength", 50}}, 0, 100), whole.copy(block));
    }

    void colourModesRunTheColourWorker_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVariantMap>("worker");
        // The strength of 70 shows up in the vibrance and saturation settings alone. The filter
        // modes pass just a filter name, and mode 11 passes no setting beyond the colour mode.
        QTest::newRow("grey") << 6 << QVariantMap{{"mode", "Color"}, {"colorFilter", "GrayScale"}};
        QTest::newRow("sepia") << 7 << QVariantMap{{"mode", "Color"}, {"colorFilter", "Sepia"}};
        QTest::newRow("black and white") << 9 << QVariantMap{{"mode", "Color"}, {"colorFilter", "BlackAndWhite"}};
        QTest::newRow("vibrance") << 10 << QVariantMap{{"mode", "Color"}, {"vibrance", 70}};
        QTest::newRow("saturation") << 12 << QVariantMap{{"mode", "Color"}, {"saturation", 70}};
        QTest::newRow("unused 11") << 11 << QVariantMap{{"mode", "Color"}};
    }
    void colourModesRunTheColourWorker()
    {
        QFETCH(int, mode);
        QFETCH(QVariantMap, worker);
        EditorBrushColor tool;
        const QImage source = ramp();
        const QRect rect(10, 0, 200, 2);
        const QImage out = tool.process(source, rect, {{"method", mode}, {"strength", 70}}, 0, 100);
        FilterColorWorker direct;
        // The worker itself supplies the expected pixels, so this test pins how a mode is
        // translated into worker settings and not the colour arithmetic.
        const QImage expected = direct.process(source.copy(rect), worker, 0, 100);
        QCOMPARE(out.size(), rect.size());
        QCOMPARE(out.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void strengthPerModeAndOpacity()
    {
        EditorBrushColor tool;
        QWidget parent;
        // The page needs a parent here, because modeButton() searches from the page's parent
        // downwards.
        QWidget* page = tool.createOptionsWidget(&parent);
        QCOMPARE(tool.mode(), 0);
        QVERIFY(modeButton(page, 0)->isChecked());
        QCOMPARE(tool.parameters().value("opacity").toInt(), 100);

        // Dodge starts at half strength, and the strength is the blend opacity.
        QSignalSpy changed(&tool, &EditorBrush::parameterChanged);
        modeButton(page, 3)->click();
        QCOMPARE(tool.strength(), 50);
        QCOMPARE(tool.slider()->intValue(), 50);
        QCOMPARE(tool.parameters().value("opacity").toInt(), 50);
        QCOMPARE(tool.parameters().value("method").toInt(), 3);
        // One switch of mode, one signal, although strength, slider and parameters all moved with
        // it.
        QCOMPARE(changed.count(), 1);
        // Switching modes stores nothing.
        QVERIFY(CoConfigStore::mapValue(kKey).isEmpty());

        tool.slider()->setValue(30);
        // Polled because the tool may take up the slider's value a little later. Once it has, the
        // value is stored under the current mode's name.
        QTRY_COMPARE(tool.strength(), 30);
        QCOMPARE(CoConfigStore::mapValue(kKey).value("Dodge.strength").toInt(), 30);

        // Saturation takes the strength as its amount and blends at full opacity.
        modeButton(page, 12)->click();
        // Saturation starts at its own 100 and not at the 30 just set for dodge: strengths are
        // kept per mode.
        QCOMPARE(tool.strength(), 100);
        QCOMPARE(tool.parameters().value("opacity").toInt(), 100);
        tool.slider()->setValue(40);
        QTRY_COMPARE(tool.strength(), 40);
        // Blending at 40 percent on top of a saturation amount of 40 would weaken the effect
        // twice, so the opacity stays at 100.
        QCOMPARE(tool.parameters().value("opacity").toInt(), 100);
        QCOMPARE(tool.parameters().value("strength").toInt(), 40);

        // Back to dodge: its own strength again.
        modeButton(page, 3)->click();
        QCOMPARE(tool.strength(), 30);
    }

    void storedStrengths_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        // Numbers count as stored, also when written as text, and 900 is cut to 100. Text that is
        // no number, or no entry at all, gives dodge's default of 50.
        QTest::newRow("number") << QVariant(60) << 60;
        QTest::newRow("text number") << QVariant("45") << 45;
        QTest::newRow("not a number") << QVariant("soft") << 50;
        QTest::newRow("missing") << QVariant() << 50;
        QTest::newRow("too large") << QVariant(900) << 100;
    }
    void storedStrengths()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        QVariantMap map;
        // An invalid variant stands for the missing row: the key is left out of the map
        // altogether.
        if (stored.isValid())
            map.insert("Dodge.strength", stored);
        // Stored before the tool and its page exist, as it would be at program start.
        CoConfigStore::setMapValue(kKey, map);
        EditorBrushColor tool;
        QWidget parent;
        QWidget* page = tool.createOptionsWidget(&parent);
        QCOMPARE(tool.strength(), 100); // the brighten mode starts at its default
        modeButton(page, 3)->click();
        QCOMPARE(tool.strength(), expected);
    }
};

QTEST_MAIN(TestBrushColor)
#include "tst_brushcolor.moc"
