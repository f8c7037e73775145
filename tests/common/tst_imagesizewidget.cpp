/*
 * Exercises the resolution list and the size editor through their accessors, without showing a
 * window. The size widget works in whole pixels: a typed length becomes pixels first, and the
 * other unit is then derived from pixels and dpi. Tests raise the maximum before setting a size,
 * and a signal spy is attached or cleared after the setup whose signals must not be counted.
 */
#include "common/widgets/DpiComboBox.h"
#include "common/widgets/ImageSizeWidget.h"
#include "common/widgets/StandardPixelSizes.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Replaces the text one key at a time, so the widget also sees the unfinished values: "1000"
// passes through 1, 10 and 100. The box must be editable, since lineEdit() is null otherwise.
void typeInto(QComboBox* box, const QString& text)
{
    box->lineEdit()->selectAll();
    QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(box->lineEdit(), text);
}
} // namespace

class TestImageSizeWidget : public QObject {
    Q_OBJECT

private slots:
    void nearestResolution_data();
    void nearestResolution();
    void noneItemComesAndGoes();
    void dpiChangedCarriesTheResolution();
    void pixelsGiveInchesAndCentimetres();
    void typedInchesBecomeWholePixels();
    void typedCentimetresAt72Dpi();
    void aspectLockFollowsEitherSide();
    void resolutionChangeKeepsPixels();
    void rejectedPixelTextChangesNothing_data();
    void rejectedPixelTextChangesNothing();
    void resolutionOnlyForPhysicalUnits();
    void presetListIsTheStandardSizes();
};

// 110 is 10 away from both 100 and 120, and the larger wins. A value of 0 selects the none entry
// only while that entry exists; otherwise it falls back to 300.
void TestImageSizeWidget::nearestResolution_data()
{
    QTest::addColumn<bool>("none");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("110 ties and goes to 120") << false << 110 << 120;
    QTest::newRow("109 is nearer 100") << false << 109 << 100;
    QTest::newRow("5000 takes the last") << false << 5000 << 2400;
    QTest::newRow("50 takes the first") << false << 50 << 72;
    QTest::newRow("0 without none is 300") << false << 0 << 300;
    QTest::newRow("0 with none is none") << true << 0 << 0;
    QTest::newRow("exact 600") << false << 600 << 600;
}

void TestImageSizeWidget::nearestResolution()
{
    QFETCH(bool, none);
    QFETCH(int, value);
    QFETCH(int, expected);
    DpiComboBox box(false);
    box.setNoneEnabled(none);
    // Moves off the first entry, because the rows expecting 72 or 0 end there and could otherwise
    // pass with setDpi doing nothing.
    box.setCurrentIndex(3);
    box.setDpi(value);
    QCOMPARE(box.dpi(), expected);
    QCOMPARE(box.currentData().toUInt(), unsigned(expected));
}

void TestImageSizeWidget::noneItemComesAndGoes()
{
    DpiComboBox box(true);
    QCOMPARE(box.count(), 19);
    QVERIFY(box.itemText(0).startsWith("72 "));
    QVERIFY(box.itemText(0).contains(" - "));
    QVERIFY(box.itemText(11).startsWith("300 "));
    QVERIFY(box.itemText(11).contains(" - "));
    QVERIFY(!box.itemText(1).contains(" - "));
    // The second call must not insert another none entry: 19 becomes 20, not 21. The entry sits in
    // front with data 0 and pushes the resolutions down one row.
    box.setNoneEnabled(true);
    box.setNoneEnabled(true);
    QCOMPARE(box.count(), 20);
    QCOMPARE(box.itemData(0).toUInt(), 0u);
    box.setNoneEnabled(false);
    QCOMPARE(box.count(), 19);
    QCOMPARE(box.itemData(0).toUInt(), 72u);
    box.setNoneEnabled(false);
    QCOMPARE(box.count(), 19);
}

void TestImageSizeWidget::dpiChangedCarriesTheResolution()
{
    DpiComboBox box(false);
    QSignalSpy spy(&box, &DpiComboBox::dpiChanged);
    box.setDpi(144);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).toInt(), 144);
    box.setDpi(144);
    QCOMPARE(spy.count(), 1);
}

// 3000 pixels at 300 dpi are 10 inches or 25.4 cm; 2000 / 300 is held to three decimals as 6.667.
// Setting both sides in one call sends one signal.
void TestImageSizeWidget::pixelsGiveInchesAndCentimetres()
{
    ImageSizeWidget w;
    w.setMaximumPixelSize(10000, 10000);
    w.setDpi(300);
    QSignalSpy spy(&w, &ImageSizeWidget::sizeChanged);
    w.setPixelSize(3000, 2000);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).toInt(), 3000);
    QCOMPARE(spy.last().at(1).toInt(), 2000);
    QCOMPARE(w.widthInches()->value(), 10.0);
    QCOMPARE(w.widthCentimetres()->value(), 25.4);
    QCOMPARE(w.heightInches()->value(), 6.667);
    QCOMPARE(w.pixelSize(), QSize(3000, 2000));
}

void TestImageSizeWidget::typedInchesBecomeWholePixels()
{
    ImageSizeWidget w;
    w.setMaximumPixelSize(10000, 10000);
    w.setDpi(300);
    w.setPixelSize(3000, 2000);
    QSignalSpy spy(&w, &ImageSizeWidget::sizeChanged);
    // 2.0 x 300 gives 600 pixels. Updating the pixel and centimetre fields must not count as
    // further edits, hence the single signal.
    w.widthInches()->setValue(2.0);
    QCOMPARE(w.widthBox()->currentText(), QString("600"));
    QCOMPARE(w.widthCentimetres()->value(), 5.08);
    QCOMPARE(w.widthInches()->value(), 2.0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).toInt(), 600);
    QCOMPARE(spy.last().at(1).toInt(), 2000);
}

void TestImageSizeWidget::typedCentimetresAt72Dpi()
{
    ImageSizeWidget w;
    w.setMaximumPixelSize(4000, 4000);
    w.setDpi(72);
    QCOMPARE(w.dpi(), 72);
    w.setPixelSize(100, 100);
    w.setUnit(ImageSizeWidget::Centimetres);
    // 10 / 2.54 x 72 is 283.46, rounded to 283 pixels. Inches come from those pixels, 283 / 72 =
    // 3.931, not from the typed length, which would give 3.937.
    w.widthCentimetres()->setValue(10.0);
    QCOMPARE(w.widthBox()->currentText(), QString("283"));
    QCOMPARE(w.widthInches()->value(), 3.931);
    // The edited field stays as typed.
    QCOMPARE(w.widthCentimetres()->value(), 10.0);
}

void TestImageSizeWidget::aspectLockFollowsEitherSide()
{
    ImageSizeWidget w;
    w.setMaximumPixelSize(8000, 8000);
    w.setPixelSize(4000, 100);
    // Setting the aspect acts at once: the width is kept and the height of 100 becomes 3000.
    w.setAspectSize(4000, 3000);
    QCOMPARE(w.pixelSize(), QSize(4000, 3000));
    QSignalSpy spy(&w, &ImageSizeWidget::sizeChanged);
    typeInto(w.widthBox(), "1000");
    QCOMPARE(w.pixelSize(), QSize(1000, 750));
    // 1001 x 4000 / 3000 is 1334.67, rounded to 1335, while the typed side keeps its exact value.
    // Only the last signal is compared, because unfinished numbers can send their own.
    typeInto(w.heightBox(), "1001");
    QCOMPARE(w.pixelSize(), QSize(1335, 1001));
    QCOMPARE(spy.last().at(0).toInt(), 1335);
    QCOMPARE(spy.last().at(1).toInt(), 1001);

    // Without the lock the sides are independent.
    w.setAspectSize(0, 0);
    typeInto(w.widthBox(), "500");
    QCOMPARE(w.pixelSize(), QSize(500, 1001));
}

void TestImageSizeWidget::resolutionChangeKeepsPixels()
{
    ImageSizeWidget w;
    w.setMaximumPixelSize(10000, 10000);
    w.setDpi(300);
    w.setPixelSize(3000, 2000);
    QSignalSpy spy(&w, &ImageSizeWidget::sizeChanged);
    // The pixels stay the same but the lengths change (3000 / 150 = 20), and sizeChanged is still
    // sent once. A receiver can't take the signal as proof of new pixel counts.
    w.setDpi(150);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(w.pixelSize(), QSize(3000, 2000));
    QCOMPARE(w.widthInches()->value(), 20.0);
    QCOMPARE(w.heightInches()->value(), 13.333);
}

void TestImageSizeWidget::rejectedPixelTextChangesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << "0";
    QTest::newRow("above the maximum") << "5000";
}

void TestImageSizeWidget::rejectedPixelTextChangesNothing()
{
    QFETCH(QString, text);
    ImageSizeWidget w;
    w.setMaximumPixelSize(4000, 4000);
    w.setDpi(100);
    w.setPixelSize(1000, 800);
    QSignalSpy spy(&w, &ImageSizeWidget::sizeChanged);
    // setText delivers the text in one change. Typing 5000 by key would pass through 5, 50 and
    // 500, which are within the maximum and would be taken as sizes.
    w.widthBox()->lineEdit()->setText(text);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(w.widthInches()->value(), 10.0);
    QCOMPARE(w.heightBox()->currentText(), QString("800"));
}

void TestImageSizeWidget::resolutionOnlyForPhysicalUnits()
{
    ImageSizeWidget w;
    QCOMPARE(w.unit(), int(ImageSizeWidget::Pixels));
    QVERIFY(!w.dpiBox()->isEnabled());
    w.setUnit(ImageSizeWidget::Inches);
    QCOMPARE(w.unit(), int(ImageSizeWidget::Inches));
    QVERIFY(w.dpiBox()->isEnabled());
    w.setUnit(ImageSizeWidget::Pixels);
    QVERIFY(!w.dpiBox()->isEnabled());
}

void TestImageSizeWidget::presetListIsTheStandardSizes()
{
    ImageSizeWidget w;
    const QList<int> sizes = standardPixelSizes();
    QCOMPARE(sizes.size(), 21);
    QCOMPARE(w.widthBox()->count(), sizes.size());
    for (int i = 0; i < sizes.size(); ++i)
        QCOMPARE(w.widthBox()->itemText(i), QString::number(sizes[i]));
    // Until a maximum is set only 1 is accepted, so choosing a preset is ignored.
    QSignalSpy spy(&w, &ImageSizeWidget::sizeChanged);
    w.widthBox()->setCurrentIndex(2);
    QCOMPARE(spy.count(), 0);
    // Within the maximum a chosen preset is a typed size.
    w.setMaximumPixelSize(4000, 4000);
    w.setDpi(100);
    // setDpi can send sizeChanged too, so earlier signals are dropped before the preset is
    // counted.
    spy.clear();
    w.widthBox()->setCurrentIndex(6);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).toInt(), 640);
    QCOMPARE(w.widthInches()->value(), 6.4);
    // Above the maximum it is ignored.
    w.widthBox()->setCurrentIndex(20);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(w.widthInches()->value(), 6.4);
}

QTEST_MAIN(TestImageSizeWidget)
#include "tst_imagesizewidget.moc"
