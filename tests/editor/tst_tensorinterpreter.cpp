/*
 * Generates small models through TinyModels, runs them through TensorInterpreter and checks
 * shapes, values and refusals. The normal path is build, an optional resize of the inputs,
 * allocateTensors, filling the input buffers, invoke and reading the output. Damaged or
 * unsupported models must already fail in build, and impossible shapes in resizeInputTensor. The
 * generated models go through one temporary folder that the tests share.
 */
#include "TinyModels.h"

#include "editor/filter/TensorInterpreter.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {

// Adds 1 to both sides because qFuzzyCompare is relative and useless near 0. For an expected 20
// the tolerance is about 21 / 100000. A count of 0 yields true, so callers check the count
// separately.
bool allEqual(const float* values, qint64 count, float expected)
{
    for (qint64 i = 0; i < count; ++i) {
        if (!qFuzzyCompare(values[i] + 1.0f, expected + 1.0f))
            return false;
    }
    return true;
}

} // namespace

class TestTensorInterpreter : public QObject {
    Q_OBJECT
private slots:
    void enlargesFourTimes();
    void mixesTwoInputs_data();
    void mixesTwoInputs();
    void convolutionByHand();
    void refusedModels_data();
    void refusedModels();
    void shapesItCannotGive_data();
    void shapesItCannotGive();
    void modelFileCaps();

private:
    // Lives as long as the test object and deletes its files at the end, so later slots find what
    // earlier ones wrote there.
    QTemporaryDir m_dir;
};

void TestTensorInterpreter::enlargesFourTimes()
{
    QString error;
    const QByteArray model = TinyModels::bytes(m_dir.path(), {"x4"}, &error);
    // An error here means the model was not generated. Checking it first keeps such a failure from
    // looking like a refusal by the interpreter.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    std::unique_ptr<TensorInterpreter> interpreter = TensorInterpreter::build(model);
    QVERIFY(interpreter);
    QCOMPARE(interpreter->inputTensorCount(), 1);
    QVERIFY(interpreter->allocateTensors());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(interpreter->inputShape(0), (std::vector<int>{1, 128, 128, 3}));
    QCOMPARE(interpreter->outputShape(0), (std::vector<int>{1, 512, 512, 3}));
    QCOMPARE(interpreter->outputCount(0), 512LL * 512 * 3);
    // Counts elements, not bytes, for input and output together: 49152 + 786432 = 835584.
    QCOMPARE(interpreter->workingElements(), 128LL * 128 * 3 + 512LL * 512 * 3);
    float* in = interpreter->inputData(0);
    QVERIFY(in);
    // A constant image must stay constant when enlarged, so the check needs no knowledge of how
    // pixels are interpolated.
    std::fill(in, in + 128 * 128 * 3, 7.0f);
    QVERIFY(interpreter->invoke());
    QVERIFY(allEqual(interpreter->outputData(0), interpreter->outputCount(0), 7.0f));
    // No second input or output.
    QVERIFY(!interpreter->inputData(1));
    // An index past the end gives a null pointer and a count of 0 rather than a failure, so
    // callers can probe for further tensors.
    QVERIFY(!interpreter->outputData(1));
    QCOMPARE(interpreter->outputCount(1), 0LL);
}

void TestTensorInterpreter::mixesTwoInputs_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("resized");
    QTest::newRow("the model's own shape") << 8 << 8;
    // The sizes lie on both sides of the model's own 8, so buffers have to grow to 24 * 24 * 3 =
    // 1728 elements and shrink to 2 * 2 * 3 = 12.
    QTest::newRow("inputs resized larger") << 8 << 24;
    QTest::newRow("inputs resized smaller") << 8 << 2;
}

void TestTensorInterpreter::mixesTwoInputs()
{
    QFETCH(int, side);
    QFETCH(int, resized);
    QString error;
    const QByteArray model = TinyModels::bytes(m_dir.path(), {"style", "--side", QString::number(side)}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    std::unique_ptr<TensorInterpreter> interpreter = TensorInterpreter::build(model);
    QVERIFY(interpreter);
    QCOMPARE(interpreter->inputTensorCount(), 2);
    const std::vector<int> shape{1, resized, resized, 3};
    // Both inputs get the new shape before allocateTensors, which then has to carry it through to
    // the output. The data pointers are fetched only after that.
    QVERIFY(interpreter->resizeInputTensor(0, shape));
    QVERIFY(interpreter->resizeInputTensor(1, shape));
    QVERIFY(interpreter->allocateTensors());
    QCOMPARE(interpreter->inputShape(0), shape);
    QCOMPARE(interpreter->inputShape(1), shape);
    QCOMPARE(interpreter->outputShape(0), shape);
    // Widening the first factor makes the whole product 64-bit and gives the type that outputCount
    // is compared with.
    const qint64 count = qint64(resized) * resized * 3;
    std::fill(interpreter->inputData(0), interpreter->inputData(0) + count, 10.0f);
    std::fill(interpreter->inputData(1), interpreter->inputData(1) + count, 30.0f);
    QVERIFY(interpreter->invoke());
    QCOMPARE(interpreter->outputCount(0), count);
    // 20 is the mean of the two constant inputs, 10 and 30, so an output that ignored either input
    // would fail.
    QVERIFY(allEqual(interpreter->outputData(0), count, 20.0f));
}

void TestTensorInterpreter::convolutionByHand()
{
    // Two output channels over three input channels, one pixel per row of the 2 x 2 input.
    QString error;
    const QByteArray model = TinyModels::bytes(
        m_dir.path(),
        {"conv", "--input-shape", "1,2,2,3", "--output-channels", "2", "--weights", "1,2,3,-1,0,0.5", "--bias", "0.25,-1"},
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    std::unique_ptr<TensorInterpreter> interpreter = TensorInterpreter::build(model);
    QVERIFY(interpreter);
    QVERIFY(interpreter->allocateTensors());
    QCOMPARE(interpreter->outputShape(0), (std::vector<int>{1, 2, 2, 2}));
    // Channels lie next to each other, three per pixel. The first three pixels each set one
    // channel to 1 and so read out one weight plus the bias; the fourth, (2, -1, 4), mixes all
    // three.
    const float input[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 2, -1, 4};
    std::copy(input, input + 12, interpreter->inputData(0));
    QVERIFY(interpreter->invoke());
    // Fourth pixel: 2 * 1 - 1 * 2 + 4 * 3 + 0.25 = 12.25 for the first channel, and 2 * -1 - 1 * 0
    // + 4 * 0.5 - 1 = -1 for the second.
    const float expected[8] = {1.25f, -2.0f, 2.25f, -1.0f, 3.25f, -0.5f, 12.25f, -1.0f};
    const float* out = interpreter->outputData(0);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(out[i], expected[i]);
}

// Rows with a damage word spoil a model after it is generated. Rows with an empty one pass it on
// untouched, so there the arguments alone must cause the refusal.
void TestTensorInterpreter::refusedModels_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("damage");
    QTest::newRow("empty") << QStringList{"x4"} << "empty";
    QTest::newRow("truncated to half") << QStringList{"x4"} << "half";
    QTest::newRow("cut by four bytes") << QStringList{"conv"} << "cut";
    QTest::newRow("random bytes") << QStringList{"x4"} << "random";
    // A FlatBuffer keeps its four-byte file identifier at offset 4, after the root offset, so
    // changing byte 4 spoils the identifier and leaves the rest intact.
    QTest::newRow("identifier changed") << QStringList{"conv"} << "identifier";
    QTest::newRow("unsupported operator") << QStringList{"unsupported"} << "";
    QTest::newRow("shapes that do not broadcast") << QStringList{"mismatched"} << "";
    QTest::newRow("uint8 input without scales") << QStringList{"conv", "--input-type", "uint8"} << "";
    QTest::newRow("dimension above 4096") << QStringList{"conv", "--input-shape", "1,4097,1,3"} << "";
    QTest::newRow("dimension 0") << QStringList{"conv", "--input-shape", "1,0,4,3"} << "";
}

void TestTensorInterpreter::refusedModels()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, damage);
    QString error;
    QByteArray model = TinyModels::bytes(m_dir.path(), arguments, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    if (damage == "empty")
        model.clear();
    else if (damage == "half")
        model.truncate(model.size() / 2);
    else if (damage == "cut")
        model.chop(4);
    else if (damage == "identifier")
        model[4] = 'X';
    else if (damage == "random") {
        // The fixed seed gives the same bytes on each run, so a failure can be repeated.
        QRandomGenerator random(121);
        for (int i = 0; i < model.size(); ++i)
            model[i] = char(random.bounded(256));
    }
    QVERIFY(!TensorInterpreter::build(model));
}

void TestTensorInterpreter::shapesItCannotGive_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QVector<int>>("shape");
    // The model is built for 4 x 4 pixels and its output stays at that size, so an 8 x 8 input no
    // longer fits it.
    QTest::newRow("output keeps its own size") << 0 << QVector<int>{1, 8, 8, 3};
    // 1 * 4 * 12 is 48 elements, as many as 4 * 4 * 3, so only the number of dimensions can be the
    // reason to refuse.
    QTest::newRow("other rank") << 0 << QVector<int>{1, 4, 12};
    QTest::newRow("dimension 0") << 0 << QVector<int>{1, 0, 4, 3};
    QTest::newRow("dimension above 4096") << 0 << QVector<int>{1, 4097, 4, 3};
    // The convolution model has a single input, so index 1 is out of range even with a shape that
    // would suit input 0.
    QTest::newRow("no such input") << 1 << QVector<int>{1, 4, 4, 3};
}

void TestTensorInterpreter::shapesItCannotGive()
{
    QFETCH(int, index);
    QFETCH(QVector<int>, shape);
    QString error;
    const QByteArray model =
        TinyModels::bytes(m_dir.path(), {"conv", "--input-shape", "1,4,4,3", "--output-channels", "2"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    std::unique_ptr<TensorInterpreter> interpreter = TensorInterpreter::build(model);
    QVERIFY(interpreter);
    // The accepted case that follows uses a freshly built interpreter, so it does not depend on
    // the state after a refusal.
    QVERIFY(!interpreter->resizeInputTensor(index, std::vector<int>(shape.begin(), shape.end())));
    // The same shape is no change.
    QVERIFY(TensorInterpreter::build(model)->resizeInputTensor(0, {1, 4, 4, 3}));
}

void TestTensorInterpreter::modelFileCaps()
{
    // A file that is not there gives no value at all, whereas one that is too large gives a value
    // with no bytes. Callers can tell the two apart.
    QVERIFY(!TensorInterpreter::readModelFile(m_dir.path() + "/missing.tflite"));
    // A folder and a file past the cap read as no bytes, which build refuses.
    const std::optional<QByteArray> folder = TensorInterpreter::readModelFile(m_dir.path());
    QVERIFY(!folder || folder->isEmpty());
    QFile large(m_dir.path() + "/large.tflite");
    QVERIFY(large.open(QIODevice::WriteOnly));
    // One byte past the cap is the smallest size that must be turned down. Resizing sets the
    // length without writing that much data.
    QVERIFY(large.resize(TensorInterpreter::MaximumModelBytes + 1));
    large.close();
    const std::optional<QByteArray> oversized = TensorInterpreter::readModelFile(large.fileName());
    QVERIFY(oversized && oversized->isEmpty());
    QVERIFY(!TensorInterpreter::build(*oversized));
    const QString path = m_dir.path() + "/ok.tflite";
    // write returns its error text, so an empty string means success.
    QVERIFY2(TinyModels::write(path, {"x4"}).isEmpty(), "model not written");
    const std::optional<QByteArray> ok = TensorInterpreter::readModelFile(path);
    QVERIFY(ok && !ok->isEmpty());
    QVERIFY(TensorInterpreter::build(*ok));
}

// Nothing here draws, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestTensorInterpreter)
#include "tst_tensorinterpreter.moc"
