/*
 * Checks the matting filter from its numeric steps up to its page: turning a photo into model
 * input, turning model output into a grey matte, running a model through the worker, and showing
 * the result in the editor. The numeric tests need no model at all. The model tests write tiny
 * constant models into a temporary resource folder, so the expected grey is known beforehand, and
 * the others run with no model present. A missing or unfit model must leave the photo as it was.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"
#include "TinyModels.h"

#include "common/shell/CoLanguage.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/filter/TensorInterpreter.h"
#include "editor/lines/AlphaMatte.h"
#include "editor/lines/EditorPropertyMatting.h"
#include "editor/lines/FilterMattingWorker.h"

#include <QLabel>
#include <QtTest>

#include <cmath>
#include <limits>

class TestMatting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The page tests compare translated texts, so the language is loaded once before them.
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }
    void outputBecomesOpaqueGrey_data();
    void outputBecomesOpaqueGrey();
    void matteStretchesToThePhoto_data();
    void matteStretchesToThePhoto();
    void inputIsNormalisedPerChannel();
    void scalingMatchesQtSmoothScaling_data();
    void scalingMatchesQtSmoothScaling();
    void missingModelGivesThePhoto();
    void pageShowsMatteAndKeepsAmount();
    void pageWithoutItsModelSaysSo();
    void pageRestoresStoredAmount_data();
    void pageRestoresStoredAmount();

    void constantModelMattes_data();
    void constantModelMattes();
    void unfitModelsGiveThePhoto_data();
    void unfitModelsGiveThePhoto();
    void pageRunsTheModel();

private:
    // One 1 x 1 convolution, 4 -> 1, whose bias is its every output.
    static QStringList constantModel(double value, const QString& shape = QStringLiteral("1,384,384,4"), int outputs = 1)
    {
        // The shape is batch, height, width, channels. The defaults describe a model that the
        // filter accepts; other arguments make models that it has to refuse.
        return {"conv", "--input-shape", shape, "--output-channels", QString::number(outputs), "--bias-rest",
                QString::number(value)};
    }
};

void TestMatting::outputBecomesOpaqueGrey_data()
{
    // The column types must match the types that QFETCH asks for in the test.
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("grey");
    QTest::newRow("below 0 is black") << -0.4f << 0;
    QTest::newRow("0 is black") << 0.0f << 0;
    // 0.5 * 255 = 127.5, which rounds up to 128. Values outside 0 to 1 are held to black or white.
    QTest::newRow("0.5 is 128, half away from zero") << 0.5f << 128;
    QTest::newRow("0.2 is 51") << 0.2f << 51;
    QTest::newRow("1 is white") << 1.0f << 255;
    QTest::newRow("above 1 is white") << 3.0f << 255;
    // NaN fails every comparison, so a plain clamp could let it through; it has to end as black.
    QTest::newRow("not a number is black") << std::numeric_limits<float>::quiet_NaN() << 0;
}

void TestMatting::outputBecomesOpaqueGrey()
{
    QFETCH(float, value);
    QFETCH(int, grey);
    // Six equal values fill a 3 x 2 output. Model and photo size are the same, so no scaling
    // touches the level.
    const std::vector<float> values(6, value);
    const QImage matte = matteFromOutput(values.data(), QSize(3, 2), QSize(3, 2));
    QCOMPARE(matte.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(matte.pixel(x, y), qRgb(grey, grey, grey));
}

void TestMatting::matteStretchesToThePhoto_data()
{
    QTest::addColumn<QSize>("photo");
    // The first two photos are smaller than the 384 x 384 output in both directions and the last
    // is larger, so shrinking and enlarging are both covered.
    QTest::newRow("wide") << QSize(150, 40);
    QTest::newRow("tall") << QSize(30, 200);
    QTest::newRow("larger than the model") << QSize(500, 410);
}

void TestMatting::matteStretchesToThePhoto()
{
    QFETCH(QSize, photo);
    // Left half background, right half foreground at the model's size.
    std::vector<float> values(384 * 384);
    // The output is stored row by row, one value a pixel.
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 384; ++x)
            values[size_t(y) * 384 + x] = x < 192 ? 0.0f : 1.0f;
    const QImage matte = matteFromOutput(values.data(), QSize(384, 384), photo);
    QCOMPARE(matte.size(), photo);
    // Sampled near the outer edges, far from the step in the middle where scaling blends the
    // halves. On the 30 pixel wide photo one pixel spans 12.8 model columns, so column 1 still
    // lies well inside the background.
    QCOMPARE(matte.pixel(1, photo.height() / 2), qRgb(0, 0, 0));
    QCOMPARE(matte.pixel(photo.width() - 2, photo.height() / 2), qRgb(255, 255, 255));
    // The middle column may be any grey, so just its opacity is checked.
    QCOMPARE(qAlpha(matte.pixel(photo.width() / 2, 0)), 255);
}

void TestMatting::inputIsNormalisedPerChannel()
{
    QImage photo(2, 1, QImage::Format_ARGB32_Premultiplied);
    photo.setPixel(0, 0, qRgb(255, 0, 0));
    photo.setPixel(1, 0, qRgb(0, 128, 255));
    // The asked size equals the photo's, so nothing is scaled: two pixels with four values each
    // make 8.
    const std::vector<float> input = mattingInput(photo, QSize(2, 1));
    QCOMPARE(int(input.size()), 8);
    // Bytes in memory order: blue, green, red, then a fourth value of 1.
    const float expected[8] = {(0 - 0.485f) / 0.229f,         (0 - 0.456f) / 0.224f, (1 - 0.406f) / 0.225f, 1.0f,
                               (1 - 0.485f) / 0.229f, (128 / 255.0f - 0.456f) / 0.224f, (0 - 0.406f) / 0.225f, 1.0f};
    // The tolerance leaves room for float rounding, while two neighbouring levels differ by more
    // than 0.01 after normalisation.
    for (int i = 0; i < 8; ++i)
        QVERIFY2(std::fabs(input[size_t(i)] - expected[i]) < 1e-5f, qPrintable(QString::number(i)));
    // Any photo is squeezed to the asked size.
    QCOMPARE(int(mattingInput(generatedPicture(90, 30, 2), QSize(16, 16)).size()), 16 * 16 * 4);
}

void TestMatting::scalingMatchesQtSmoothScaling_data()
{
    QTest::addColumn<QSize>("photo");
    // Width and height are scaled independently, so the rows combine shrinking and enlarging on
    // each axis, and the last one needs no scaling.
    QTest::newRow("larger both ways") << QSize(1500, 1000);
    QTest::newRow("narrower, taller") << QSize(200, 900);
    QTest::newRow("wider, shorter") << QSize(700, 120);
    QTest::newRow("smaller both ways") << QSize(100, 80);
    QTest::newRow("the model's size") << QSize(384, 384);
}

void TestMatting::scalingMatchesQtSmoothScaling()
{
    QFETCH(QSize, photo);
    const QSize model(384, 384);
    // The reduction to the model's size keeps within one level of Qt's smooth scaling, and each
    // value is the normalisation of its level.
    const QImage picture = generatedPicture(photo.width(), photo.height(), 11);
    const QImage squeezed = picture.scaled(model, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const std::vector<float> input = mattingInput(picture, model);
    QCOMPARE(int(input.size()), model.width() * model.height() * 4);
    const float mean[3] = {0.485f, 0.456f, 0.406f}, deviation[3] = {0.229f, 0.224f, 0.225f};
    int worstInput = 0;
    for (int y = 0; y < model.height(); ++y)
        for (int x = 0; x < model.width(); ++x) {
            // Four bytes a pixel in blue, green, red order, the same order as the input values, so
            // channel c can index both.
            const uchar* expected = squeezed.constScanLine(y) + x * 4;
            const float* value = &input[(size_t(y) * model.width() + x) * 4];
            for (int c = 0; c < 3; ++c) {
                // Undoes the normalisation to get back the 0 to 255 level.
                const int level = int(std::lround((value[c] * deviation[c] + mean[c]) * 255.0f));
                // Normalising that whole level again must return the same value, apart from
                // QCOMPARE's small float tolerance. Level 128 in the first channel gives about
                // 0.074; a value between two levels would fail here.
                QCOMPARE(value[c], (level / 255.0f - mean[c]) / deviation[c]);
                // The largest difference is collected over the whole picture and reported once, so
                // a failure shows how far off the scaling is.
                worstInput = std::max(worstInput, std::abs(level - int(expected[c])));
            }
            QCOMPARE(value[3], 1.0f);
        }
    QVERIFY2(worstInput <= 1, qPrintable(QString::number(worstInput)));

    // The matte of every level stretched to the photo: opaque grey within one level of Qt's
    // smooth scaling of the levels.
    std::vector<float> values(size_t(model.width()) * model.height());
    QImage levels(model, QImage::Format_ARGB32);
    quint32 s = 7;
    for (int y = 0; y < model.height(); ++y)
        for (int x = 0; x < model.width(); ++x) {
            // A small generator with a fixed start gives the same noise on every run. The unsigned
            // product wraps at 32 bits by definition, and the top byte, from 0 to 255, is taken as
            // the level.
            s = s * 1664525u + 1013904223u;
            const int g = int(s >> 24);
            // The same level goes to the model output as a fraction and to the reference image as
            // a grey byte.
            values[size_t(y) * model.width() + x] = g / 255.0f;
            levels.setPixel(x, y, qRgb(g, g, g));
        }
    const QImage matte = matteFromOutput(values.data(), model, photo);
    const QImage expected = levels.scaled(photo, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QCOMPARE(matte.format(), QImage::Format_ARGB32);
    QCOMPARE(matte.size(), photo);
    int worstMatte = 0;
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            const QRgb p = matte.pixel(x, y);
            // Once the three colour channels are known to be equal, comparing blue alone covers
            // them all.
            QVERIFY(qAlpha(p) == 255 && qRed(p) == qBlue(p) && qGreen(p) == qBlue(p));
            worstMatte = std::max(worstMatte, std::abs(qBlue(p) - qBlue(expected.pixel(x, y))));
        }
    QVERIFY2(worstMatte <= 1, qPrintable(QString::number(worstMatte)));
}

void TestMatting::missingModelGivesThePhoto()
{
    // The resource bundle carries no matting model: the photo comes back as it was.
    const QImage photo = generatedPicture(40, 30, 5);
    // With no model, alphaMatte() itself returns the photo. The worker and the replay through the
    // macro table are checked for the same answer.
    QCOMPARE(alphaMatte(photo), photo);
    FilterMattingWorker worker;
    QCOMPARE(worker.process(photo, {{"amount", 10.0}}, 0, 100), photo);
    QCOMPARE(replayThroughMacroTable("Matting", photo, {{"amount", 3.0}}), photo);
}

// Without the model the page says that it is not installed and where it is looked for, offers
// no Apply, and the photo stays as it was.
void TestMatting::pageWithoutItsModelSaysSo()
{
    const QImage photo = generatedPicture(60, 40, 3);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyMatting>(editor, "Matting");
    QVERIFY(page);
    QVERIFY(page->modelNote());
    QVERIFY(page->modelNote()->isVisible());
    QCOMPARE(page->modelNote()->text(), TensorInterpreter::missingModelText(QString::fromLatin1(AlphaMatteModelPath)));
    QVERIFY(page->modelNote()->text().contains(QStringLiteral("deep_image_matting.tflite")));
    QVERIFY(!page->applyButton()->isVisible());
    // The page must have settled before the history is counted, so that nothing left from opening
    // it can change the count.
    QTRY_VERIFY_WITH_TIMEOUT(pageSettled(page.get()), 10000);
    const int before = editor.area->historyManager()->count();
    // click() also works on a hidden button, so this shows that Apply has no effect even when it
    // is triggered. The short wait lets queued work run before the count is read.
    page->applyButton()->click();
    QTest::qWait(50);
    QCOMPARE(editor.area->historyManager()->count(), before);
    // Both images are converted to one format, because QImage's equality is false for different
    // formats.
    QCOMPARE(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32), photo.convertToFormat(QImage::Format_ARGB32));
}

void TestMatting::pageShowsMatteAndKeepsAmount()
{
    const QImage photo = generatedPicture(60, 40, 3);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyMatting>(editor, "Matting");
    QVERIFY(page);
    // The result is filled even without a model: it is then the photo, which alphaMatte() also
    // returns.
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->amountBox()->value(), 10.0);
    QCOMPARE(page->amountBox()->minimum(), 1.0);
    QCOMPARE(page->amountBox()->maximum(), 20.0);
    QVERIFY(!page->resetButton());
    QCOMPARE(page->resultImage(), alphaMatte(photo));

    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.name(), QStringLiteral("Matting"));
    QCOMPARE(built.text(), EditorPropertyMatting::tr("filter/matting"));
    QCOMPARE(built.parameters(), (QVariantMap{{"amount", 10.0}}));

    // A new amount reruns the model and gives the same matte.
    QSignalSpy runs(page->processor(), &FilterProcessor::processRequested);
    page->amountBox()->setValue(17);
    QVERIFY(pageSettled(page.get()));
    QVERIFY(!runs.isEmpty());
    // A change may send more than one request, so the last one is checked.
    QCOMPARE(sentAt(runs, runs.size() - 1).value("amount").toDouble(), 17.0);
    QCOMPARE(page->buildActionProperty(false).value("amount").toDouble(), 17.0);
    QCOMPARE(page->resultImage(), alphaMatte(photo));
    page->deactivate();
    // Deactivating the page must drop its result.
    QVERIFY(page->resultImage().isNull());
}

void TestMatting::pageRestoresStoredAmount_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<double>("shown");
    QTest::newRow("15") << QVariant(15.0) << 15.0;
    // Stored values are held to the range 1 to 20, so 99 becomes 20 and -4 becomes 1. NaN lands on
    // the minimum.
    QTest::newRow("above the range") << QVariant(99.0) << 20.0;
    QTest::newRow("below the range") << QVariant(-4.0) << 1.0;
    QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << 1.0;
}

void TestMatting::pageRestoresStoredAmount()
{
    QFETCH(QVariant, stored);
    QFETCH(double, shown);
    const QImage photo = generatedPicture(30, 20, 6);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyMatting>(editor, "Matting", ActionProperty("Matting", {{"amount", stored}}));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->amountBox()->value(), shown);
    // The held value is what gets recorded, not the stored one it came from.
    QCOMPARE(page->buildActionProperty(true).value("amount").toDouble(), shown);
    page->deactivate();
}

void TestMatting::constantModelMattes_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("grey");
    QTest::newRow("0.5 is grey 128") << 0.5 << 128;
    QTest::newRow("1.2 is white") << 1.2 << 255;
    QTest::newRow("-0.3 is black") << -0.3 << 0;
}

void TestMatting::constantModelMattes()
{
    QFETCH(double, value);
    QFETCH(int, grey);
    // The folder must stay alive while the worker looks up its model.
    TinyModels::ResourceFolder resources;
    // An empty answer means that the model was written; the test goes no further otherwise.
    QVERIFY2(resources.model(TinyModels::MattingModel, constantModel(value)).isEmpty(), "model not written");
    FilterMattingWorker worker;
    const QImage matte = worker.process(generatedPicture(300, 100, 4), {{"amount", 10.0}}, 0, 100);
    QCOMPARE(matte.size(), QSize(300, 100));
    QCOMPARE(matte.format(), QImage::Format_ARGB32);
    // A constant output has to stay constant after the stretch from 384 x 384 to 300 x 100, so all
    // pixels are compared.
    for (int y = 0; y < matte.height(); ++y)
        for (int x = 0; x < matte.width(); ++x)
            QCOMPARE(matte.pixel(x, y), qRgb(grey, grey, grey));
}

void TestMatting::unfitModelsGiveThePhoto_data()
{
    QTest::addColumn<QStringList>("model");
    // Each row differs from an accepted model in one respect: size, input type, output channels or
    // input channels.
    QTest::newRow("another input size") << constantModel(0.5, "1,256,256,4");
    // The inner brackets append the arguments to the list; without them they would be streamed
    // into the test row as further columns.
    QTest::newRow("non-float input") << (constantModel(0.5) << "--input-type" << "uint8");
    QTest::newRow("two values a pixel") << constantModel(0.5, "1,384,384,4", 2);
    QTest::newRow("three input channels") << constantModel(0.5, "1,384,384,3");
}

void TestMatting::unfitModelsGiveThePhoto()
{
    QFETCH(QStringList, model);
    TinyModels::ResourceFolder resources;
    QVERIFY2(resources.model(TinyModels::MattingModel, model).isEmpty(), "model not written");
    const QImage photo = generatedPicture(50, 30, 8);
    // An unfit model gives a null matte here, unlike a missing one, which gives the photo. The
    // worker then falls back to the photo, so the filter ends the same way in both cases.
    QVERIFY(alphaMatte(photo).isNull());
    FilterMattingWorker worker;
    QCOMPARE(worker.process(photo, {{"amount", 10.0}}, 0, 100), photo);
}

void TestMatting::pageRunsTheModel()
{
    // Declared before the editor and so destroyed after it, which keeps the model in place for as
    // long as the page can run it.
    TinyModels::ResourceFolder resources;
    QVERIFY2(resources.model(TinyModels::MattingModel, constantModel(0.5)).isEmpty(), "model not written");
    const QImage photo = generatedPicture(60, 40, 3);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyMatting>(editor, "Matting");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->resultImage().size(), photo.size());
    // The constant 0.5 becomes grey 128 whatever the photo shows, and the amount set below does
    // not change it.
    QCOMPARE(page->resultImage().pixel(30, 20), qRgb(128, 128, 128));
    QSignalSpy runs(page->processor(), &FilterProcessor::processRequested);
    page->amountBox()->setValue(4);
    QVERIFY(pageSettled(page.get()));
    QVERIFY(!runs.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    QCOMPARE(page->resultImage().pixel(0, 0), qRgb(128, 128, 128));
    page->applyButton()->click();
    // The count goes to 2 because one entry exists before Apply; the matting step is therefore at
    // index 1.
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->historyManager()->count(), 2, 10000);
    QCOMPARE(editor.area->historyManager()->actionList(false).at(1).name(), QStringLiteral("Matting"));
    // Setting the alpha bits leaves the colour alone to be compared.
    QCOMPARE(editor.area->currentImage().pixel(10, 10) | 0xff000000u, qRgb(128, 128, 128));
}

QTEST_MAIN(TestMatting)
#include "tst_matting.moc"
