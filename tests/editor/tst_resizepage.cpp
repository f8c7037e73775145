/*
 * Tests the resize page from its controls to the recorded step. Slider, typed sizes and presets
 * all lead to one pixel size, which the size widget, the percentage and the labels must agree on,
 * while the photo stays as it is until apply. Further cases cover the way to super resolution with
 * its size limit and its model file, the settings written on leaving, and the worker's own limit.
 * Settings live in a store shared by the whole process, so they are cleared before each test.
 */
#include "PropertyPageSupport.h"
#include "TestSupport.h"
#include "TinyModels.h"

#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/ImageSizeWidget.h"
#include "editor/basic/EditorPropertyResize.h"
#include "editor/filter/TensorInterpreter.h"
#include "editor/workers/FilterResizeWorker.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/shell/pages/EditorPropertyFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

std::unique_ptr<EditorPropertyResize> openResize(PageEditor& editor)
{
    return openShownPage<EditorPropertyResize>(editor, "Resize");
}

// One flat colour is enough, because the tests look at sizes and not at pixels.
QImage grey(int w, int h)
{
    return filledPhoto(QSize(w, h), qRgb(120, 130, 140));
}

} // namespace

class TestResizePage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setExternalResourcePath(TestSupport::sourceDir() + "/resources");
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }
    // Qt Test calls this before each test function, whereas initTestCase runs once at the start.
    void init();
    void opensAtTheSourceSize();
    void sliderSetsThePercentage_data();
    void sliderSetsThePercentage();
    void ratioFollowsTypedSizes_data();
    void ratioFollowsTypedSizes();
    void presetsBelowTheLongerSide();
    void superResolutionLimit();
    void superResolutionWithoutItsModel();
    void applyScalesObjects();
    void keepRedoAppliesAtTheSourceSize();
    void leavingWritesTheSettings();
    void macroSizeIsLimited();
};

void TestResizePage::init()
{
    // A test with its own resource folder clears the setting as it ends.
    setExternalResourcePath(TestSupport::sourceDir() + "/resources");
    // The page writes these settings when it is left, so without clearing them one test's unit or
    // resampling choice would show up in the next.
    CoConfigStore::setMapValue(QStringLiteral("Editor/resize"), QVariantMap());
    CoConfigStore::setValue(QStringLiteral("Editor/Resize.LastUsedType"), 0);
}

void TestResizePage::opensAtTheSourceSize()
{
    PageEditor editor(grey(3000, 2000));
    auto page = openResize(editor);
    QVERIFY(page);
    QCOMPARE(page->sourceLabel()->text(), QStringLiteral("3000 x 2000"));
    QCOMPARE(page->resultLabel()->text(), QStringLiteral("3000 x 2000"));
    QCOMPARE(page->ratioSlider()->value(), 100.0);
    // At 100 percent there is nothing to change, so apply is off until a size is chosen.
    QVERIFY(!page->applyButton()->isEnabled());
    QVERIFY(page->superResolutionButton()->isVisibleTo(page.get()));
    QCOMPARE(page->sizeWidget()->pixelSize(), QSize(3000, 2000));
}

void TestResizePage::sliderSetsThePercentage_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("half") << QSize(3000, 2000) << 50 << QSize(1500, 1000);
    // 33 percent of 1001 is 330.33, which rounds down.
    QTest::newRow("a third of 1001") << QSize(1001, 1001) << 33 << QSize(330, 330);
    // 50.5 becomes 51 and 25.5 becomes 26: halves go up on each side separately.
    QTest::newRow("half rounds up") << QSize(101, 51) << 50 << QSize(51, 26);
}

void TestResizePage::sliderSetsThePercentage()
{
    QFETCH(QSize, source);
    QFETCH(int, percent);
    QFETCH(QSize, expected);
    PageEditor editor(grey(source.width(), source.height()));
    auto page = openResize(editor);
    // Calls the slot directly with a percentage, in place of dragging the slider.
    page->onSliderValueChanged(percent);
    QCOMPARE(page->sizeWidget()->pixelSize(), expected);
    QCOMPARE(page->resultLabel()->text(), QStringLiteral("%1 x %2").arg(expected.width()).arg(expected.height()));
    QVERIFY(page->applyButton()->isEnabled());
}

void TestResizePage::ratioFollowsTypedSizes_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<bool>("typeWidth");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("ratio");
    QTest::newRow("width of a landscape") << QSize(3000, 2000) << true << "1500" << QSize(1500, 1000) << 50.0;
    // The typed height sets the width as well: 750 of 3000 is 25 percent, and 25 percent of 2000
    // is 500.
    QTest::newRow("height of a portrait") << QSize(2000, 3000) << false << "750" << QSize(500, 750) << 25.0;
    // Sizes above the source are accepted, and the percentage goes beyond 100.
    QTest::newRow("twice the width") << QSize(400, 300) << true << "800" << QSize(800, 600) << 200.0;
}

void TestResizePage::ratioFollowsTypedSizes()
{
    QFETCH(QSize, source);
    QFETCH(bool, typeWidth);
    QFETCH(QString, typed);
    QFETCH(QSize, size);
    QFETCH(double, ratio);
    PageEditor editor(grey(source.width(), source.height()));
    auto page = openResize(editor);
    QComboBox* box = typeWidth ? page->sizeWidget()->widthBox() : page->sizeWidget()->heightBox();
    QVERIFY(box->lineEdit());
    // Selecting the text first makes the digits replace the old number instead of adding to it.
    // They arrive one by one, so the page also passes through 1, 15 and 150 on the way to 1500.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), typed);
    QCOMPARE(page->sizeWidget()->pixelSize(), size);
    // The slider follows the typed size and must not write a rounded size back into the boxes.
    QCOMPARE(page->ratioSlider()->value(), ratio);
    QVERIFY(page->applyButton()->isEnabled());
}

void TestResizePage::presetsBelowTheLongerSide()
{
    PageEditor editor(grey(1200, 800));
    auto page = openResize(editor);
    page->presetsButton()->click();
    // The popup is waited for, since it need not exist yet when the click returns.
    QTRY_VERIFY(page->presetsPopup());
    CoPopup* popup = page->presetsPopup();
    int enabled = 0, disabled = 0;
    QSize largestEnabled;
    for (QAbstractButton* button : popup->findChildren<QAbstractButton*>()) {
        // Buttons without this property are no presets and are passed over.
        const QVariant size = button->property("_size");
        if (!size.isValid())
            continue;
        // Only the pixel levels: their texts are plain numbers.
        bool number = false;
        const int edge = button->text().toInt(&number);
        if (!number)
            continue;
        if (button->isEnabled()) {
            ++enabled;
            // The limit is the longer side of the photo, 1200. A level equal to it is off too,
            // since it would change nothing.
            QVERIFY2(edge < 1200, qPrintable(button->text()));
            largestEnabled = largestEnabled.expandedTo(QSize(edge, edge));
        } else {
            ++disabled;
            QVERIFY2(edge >= 1200, qPrintable(button->text()));
        }
    }
    // Makes sure that the loop met levels of both kinds; with no matching button at all the checks
    // inside it would never run.
    QVERIFY(enabled > 0 && disabled > 0);
    QCOMPARE(largestEnabled.width(), 1080);
    // A level sets the size; the run waits for apply.
    for (QAbstractButton* button : popup->findChildren<QAbstractButton*>()) {
        if (button->text() == QLatin1String("1080")) {
            button->click();
            break;
        }
    }
    // The level applies to the longer side, and the other one follows: 800 * 1080 / 1200 = 720.
    QCOMPARE(page->sizeWidget()->pixelSize(), QSize(1080, 720));
    QTRY_VERIFY(!page->presetsPopup());
    QCOMPARE(editor.area->currentImage().size(), QSize(1200, 800));
}

void TestResizePage::superResolutionLimit()
{
    {
        // One pixel over the limit in width, while the height is well within it: one side is
        // enough to refuse.
        PageEditor editor(grey(1025, 700));
        auto page = openResize(editor);
        QSignalSpy menus(page.get(), &EditorPropertyWidget::menuSelected);
        QString shown;
        // Set up before the click, because the message box blocks the click until someone closes
        // it.
        auto answering = TestSupport::answerModals([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                shown = box->text();
                box->accept();
                return false;
            }
            return true;
        });
        page->superResolutionButton()->click();
        QVERIFY(shown.contains(page->tr("msg/imagetoolarge")));
        QCOMPARE(shown, page->tr("msg/imagetoolarge") + QLatin1Char('\n') +
                            page->tr("msg/dimensionlimit").arg(1024).arg(1024));
        // A refusal leaves the page open and asks for no other page.
        QCOMPARE(menus.count(), 0);
        QVERIFY(page->isVisible());
    }
    // With the model in place (any file: the button only asks whether it is there).
    TinyModels::ResourceFolder folder;
    // The model lies in subfolders, which must exist before the file can be created.
    QDir().mkpath(QFileInfo(folder.file(TinyModels::SuperResolutionModel)).absolutePath());
    QFile model(folder.file(TinyModels::SuperResolutionModel));
    QVERIFY(model.open(QIODevice::WriteOnly));
    model.close();
    // Exactly the limit on both sides, which is still allowed.
    PageEditor editor(grey(1024, 1024));
    auto page = openResize(editor);
    QSignalSpy menus(page.get(), &EditorPropertyWidget::menuSelected);
    page->superResolutionButton()->click();
    QCOMPARE(menus.count(), 1);
    QCOMPARE(menus.first().at(0).toString(), QStringLiteral("SuperResolution"));
    // On success the page hands over: it names the next page in the signal and is no longer
    // active.
    QVERIFY(!page->isActive());
}

// Without the model the button says that it is not installed and where it is looked for, and
// the photo stays as it was: no enlargement of unenlarged tiles.
void TestResizePage::superResolutionWithoutItsModel()
{
    PageEditor editor(grey(200, 150));
    auto page = openResize(editor);
    QSignalSpy menus(page.get(), &EditorPropertyWidget::menuSelected);
    QString shown;
    auto answering = TestSupport::answerModals([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown = box->text();
            box->accept();
            return false;
        }
        return true;
    });
    page->superResolutionButton()->click();
    // The message shows the path with the platform's separators, so the expected one is converted
    // in the same way.
    const QString where = QDir::toNativeSeparators(TestSupport::sourceDir() +
                                                   "/resources/res/filter/tensorflow/edsr-16-x4.tflite");
    QCOMPARE(shown, TensorInterpreter::missingModelText(QString::fromLatin1(TensorInterpreter::SuperResolutionModel)));
    QVERIFY2(shown.contains(where), qPrintable(shown));
    QCOMPARE(menus.count(), 0);
    QVERIFY(page->isVisible());
    // No work was started on the photo, as its unchanged size shows.
    QCOMPARE(editor.area->currentImage().size(), QSize(200, 150));
}

void TestResizePage::applyScalesObjects()
{
    PageEditor editor(grey(400, 300));
    auto* shape = new EditorObjectShapeItem(QStringLiteral("rect-fill"));
    shape->setRefSize(QSizeF(400, 300));
    shape->setRect(QRectF(-20, -20, 40, 40));
    shape->setPos(100, 50);
    editor.area->objectItem()->addObject(shape);
    // Taken in scene coordinates, since apply has to change how large the object appears on the
    // photo.
    const QRectF before = shape->mapRectToScene(shape->rect());
    auto page = openResize(editor);
    const int entries = editor.area->historyManager()->count();
    page->onSliderValueChanged(50);
    page->applyButton()->click();
    // Apply finishes later through the event loop. The new history entry marks its end, so the
    // image and the object are looked at after it.
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->historyManager()->count(), entries + 1, 10000);
    QCOMPARE(editor.area->currentImage().size(), QSize(200, 150));
    const ActionProperty last = editor.area->historyManager()->actionList(false).last();
    // The step holds the final size in pixels and not the 50 percent it came from.
    QCOMPARE(last.value("size").toSize(), QSize(200, 150));
    QCOMPARE(last.value("scaleMode").toString(), QStringLiteral("stretch"));
    QVERIFY(last.macroId().isEmpty());
    const QRectF after = shape->mapRectToScene(shape->rect());
    QVERIFY2(qAbs(after.width() - before.width() * 0.5) < 1.0, qPrintable(QString::number(after.width())));
}

void TestResizePage::keepRedoAppliesAtTheSourceSize()
{
    PageEditor editor(grey(300, 200));
    // Set before the page opens, because the page is checked as it opens, with no control touched.
    editor.area->historyManager()->setKeepRedoHistory(true);
    auto page = openResize(editor);
    // The size is still that of the source, which otherwise keeps apply off. In this mode it can
    // be applied unchanged, and super resolution is not offered.
    QVERIFY(page->applyButton()->isEnabled());
    QVERIFY(!page->superResolutionButton()->isVisibleTo(page.get()));
}

void TestResizePage::leavingWritesTheSettings()
{
    PageEditor editor(grey(300, 200));
    auto page = openResize(editor);
    // The third entry is the one stored as "fast", as the checks below show.
    page->resampleCombo()->setCurrentIndex(2);
    page->sizeWidget()->setUnit(ImageSizeWidget::Centimetres);
    // Leaving the page is what writes the settings; changing the controls before is not checked
    // for that.
    page->deactivate();
    QCOMPARE(CoConfigStore::value(QStringLiteral("Editor/Resize.LastUsedType")).toInt(),
             int(ImageSizeWidget::Centimetres));
    const QVariantMap map = CoConfigStore::mapValue(QStringLiteral("Editor/resize"));
    // The whole map is compared, so any further key written there would fail the test.
    QCOMPARE(map, QVariantMap({{"interpolation", QStringLiteral("fast")}}));
    // A second page in a new editor has to take up the choice from the store, as it shares nothing
    // else with the first.
    PageEditor second(grey(300, 200));
    auto again = openResize(second);
    QCOMPARE(again->resampleCombo()->currentData().toString(), QStringLiteral("fast"));
}

void TestResizePage::macroSizeIsLimited()
{
    // A macro hands the worker its size as stored, however large.
    FilterResizeWorker worker(true);
    const QImage source = grey(8, 4);
    const QImage out = worker.process(source, {{"size", QSize(90000, 3)}, {"scaleMode", "stretch"}}, 0, 100);
    // Each side is limited by itself: 90000 is cut to 20000, while the height of 3 stays and is
    // not scaled along. With so few rows the result takes little memory.
    QCOMPARE(out.size(), QSize(20000, 3));
}

// The pages are widgets, so this test needs a full application object.
QTEST_MAIN(TestResizePage)
#include "tst_resizepage.moc"
