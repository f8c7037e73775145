/*
 * Drives the crop dialog through its spin boxes, group boxes and OK button, then checks what it
 * reports through cropRect, ratio and isRatioMode and what it leaves in CoConfigStore. The store
 * outlives each dialog, so init puts the ratio back to 1:1 before each test and each data row. The
 * language is loaded once before that, because the window title is compared as English text.
 */
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "editor/dialogs/CropRatioDialog.h"

#include "TestSupport.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

// A failed QVERIFY returns from this helper only, so the calling test still runs on to its own
// checks.
void clickOk(CropRatioDialog& dialog)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    buttons->button(QDialogButtonBox::Ok)->click();
}

} // namespace

class TestCropRatioDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void limitsBelowOne();
    void secondLimitsClamp_data();
    void secondLimitsClamp();
    void oneBoxStaysChecked();
    void acceptedRatioIsRemembered();
    void acceptedSizeIsNotStored();
    void badSizeKeepsItOpen();
};

void TestCropRatioDialog::initTestCase()
{
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    CoLanguage::loadLanguage("en");
    // When this comparison fails, QtTest runs none of the test functions.
    QCOMPARE(CropRatioDialog().windowTitle(), QStringLiteral("Custom"));
}

void TestCropRatioDialog::init()
{
    CoConfigStore::setValue("Editor/CropRatioX", 1);
    CoConfigStore::setValue("Editor/CropRatioY", 1);
}

void TestCropRatioDialog::limitsBelowOne()
{
    CropRatioDialog dialog;
    // Zero and negative limits both count as 1, which gives a size range of 1 to 1 and a position
    // range of 0 to 1.
    dialog.setLimits(0, -5);
    QCOMPARE(dialog.widthSpin()->minimum(), 1);
    QCOMPARE(dialog.widthSpin()->maximum(), 1);
    QCOMPARE(dialog.heightSpin()->maximum(), 1);
    QCOMPARE(dialog.widthSpin()->value(), 1);
    QCOMPARE(dialog.xSpin()->minimum(), 0);
    QCOMPARE(dialog.xSpin()->maximum(), 1);
    QCOMPARE(dialog.ySpin()->maximum(), 1);
    QCOMPARE(dialog.widthMaxLabel()->text(), QStringLiteral("(max. 1)"));
    QCOMPARE(dialog.heightMaxLabel()->text(), QStringLiteral("(max. 1)"));
}

void TestCropRatioDialog::secondLimitsClamp_data()
{
    QTest::addColumn<int>("userWidth");
    QTest::addColumn<int>("userX");
    QTest::addColumn<QRect>("expected");
    // 80 is cut to the limit 50, which leaves 50 - 50 = 0 as the largest x.
    QTest::newRow("width clamped to 50, x moved to 0") << 80 << 3000 << QRect(0, 0, 50, 100);
    // The width 30 fits, so x may go up to 50 - 30 = 20 and the 40 comes down to that.
    QTest::newRow("width kept, x moved so x + width is 50") << 30 << 40 << QRect(20, 0, 30, 100);
    QTest::newRow("both fit and stay") << 30 << 10 << QRect(10, 0, 30, 100);
}

void TestCropRatioDialog::secondLimitsClamp()
{
    QFETCH(int, userWidth);
    QFETCH(int, userX);
    QFETCH(QRect, expected);
    CropRatioDialog dialog;
    dialog.setLimits(4000, 3000);
    QCOMPARE(dialog.cropRect(), QRect(0, 0, 100, 100));
    dialog.widthSpin()->setValue(userWidth);
    dialog.xSpin()->setValue(userX);
    // Only the width limit shrinks, so the height stays at 100 in each row.
    dialog.setLimits(50, 3000);
    QCOMPARE(dialog.cropRect(), expected);
    QCOMPARE(dialog.widthMaxLabel()->text(), QStringLiteral("(max. 50)"));
    QCOMPARE(dialog.heightMaxLabel()->text(), QStringLiteral("(max. 3000)"));
}

void TestCropRatioDialog::oneBoxStaysChecked()
{
    CropRatioDialog dialog;
    QVERIFY(dialog.ratioBox()->isChecked());
    QVERIFY(!dialog.sizeBox()->isChecked());
    QVERIFY(dialog.isRatioMode());
    // Checking one box clears the other, and clearing the checked one checks the other, so one
    // mode is in force after each step.
    dialog.sizeBox()->setChecked(true);
    QVERIFY(!dialog.ratioBox()->isChecked());
    QVERIFY(!dialog.isRatioMode());
    dialog.sizeBox()->setChecked(false);
    QVERIFY(dialog.ratioBox()->isChecked());
    dialog.ratioBox()->setChecked(false);
    QVERIFY(dialog.sizeBox()->isChecked());
    dialog.ratioBox()->setChecked(true);
    QVERIFY(!dialog.sizeBox()->isChecked());
}

void TestCropRatioDialog::acceptedRatioIsRemembered()
{
    {
        // The inner block destroys this dialog before the second one is built, so the ratio has to
        // travel through the store.
        CropRatioDialog dialog;
        dialog.setLimits(4000, 3000);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.ratioXSpin()->setValue(16);
        dialog.ratioYSpin()->setValue(9);
        clickOk(dialog);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.ratio(), QSize(16, 9));
    }
    QCOMPARE(CoConfigStore::intValue("Editor/CropRatioX"), 16);
    QCOMPARE(CoConfigStore::intValue("Editor/CropRatioY"), 9);
    // Also across runs: the values reach the settings file.
    CoConfigStore::flushNow();
    CropRatioDialog next;
    QCOMPARE(next.ratio(), QSize(16, 9));
}

void TestCropRatioDialog::acceptedSizeIsNotStored()
{
    CropRatioDialog dialog;
    dialog.setLimits(4000, 3000);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.sizeBox()->setChecked(true);
    // The ratio boxes are changed too, to show that the size mode keeps even an edited ratio out
    // of the store.
    dialog.ratioXSpin()->setValue(4);
    dialog.ratioYSpin()->setValue(3);
    dialog.widthSpin()->setValue(640);
    dialog.heightSpin()->setValue(480);
    dialog.xSpin()->setValue(10);
    dialog.ySpin()->setValue(20);
    clickOk(dialog);
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!dialog.isRatioMode());
    QCOMPARE(dialog.cropRect(), QRect(10, 20, 640, 480));
    QCOMPARE(CoConfigStore::intValue("Editor/CropRatioX"), 1);
    QCOMPARE(CoConfigStore::intValue("Editor/CropRatioY"), 1);
    QCOMPARE(CropRatioDialog().ratio(), QSize(1, 1));
}

void TestCropRatioDialog::badSizeKeepsItOpen()
{
    // Before any limits the largest size is 1 x 1; a larger size is refused.
    CropRatioDialog dialog;
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.sizeBox()->setChecked(true);
    // The spin box takes 50 because setLimits has not narrowed its range yet; the refusal comes at
    // OK.
    dialog.widthSpin()->setValue(50);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    clickOk(dialog);
    QCOMPARE(accepted.count(), 0);
    QVERIFY(dialog.isVisible());
    // Only the width is corrected here, so the height must already fit the 1 x 1 limit.
    dialog.widthSpin()->setValue(1);
    clickOk(dialog);
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestCropRatioDialog)
#include "tst_cropratiodialog.moc"
