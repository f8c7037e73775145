// Model files of the neural-network filters, as an external resource folder may hold them: bytes
// through build, a resize of the inputs (the model's shape bytes rewritten in memory and parsed
// again, as the filters do for a picture's size), allocation and one run. The input's last byte
// picks the new sides (low nibble the height, the next three bits the width, the top bit a new
// channel count too). Small models only, so a run stays quick; the runner's size cap is checked
// by the tests.
#include "FuzzSupport.h"

#include "editor/filter/TensorInterpreter.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    std::unique_ptr<TensorInterpreter> interpreter = TensorInterpreter::build(Fuzz::bytes(data, size));
    if (!interpreter)
        return 0;
    const uint8_t pick = data[size - 1];
    for (int i = 0; i < interpreter->inputTensorCount(); ++i) {
        const std::vector<int> shape = interpreter->inputShape(i);
        if (shape.empty())
            continue;
        // Shapes the runner cannot take are refused and leave the model as it was.
        if (interpreter->resizeInputTensor(i, std::vector<int>(shape.size(), 0))
            || interpreter->resizeInputTensor(i, std::vector<int>(shape.size() + 1, 1)))
            abort();
        std::vector<int> wanted = shape;
        if (wanted.size() >= 3) {
            wanted[1] = 1 + (pick & 0x0F);
            wanted[2] = 1 + ((pick >> 4) & 0x07);
        } else {
            wanted[0] = 1 + (pick & 0x0F);
        }
        if ((pick & 0x80) && wanted.size() >= 2)
            wanted.back() = 1 + pick % 5;
        if (interpreter->resizeInputTensor(i, wanted) && interpreter->inputShape(i) != wanted)
            abort();
    }
    // Only models whose tensors fit a small run are run.
    if (interpreter->workingElements() > (1 << 20) || !interpreter->allocateTensors())
        return 0;
    for (int i = 0; i < interpreter->inputTensorCount(); ++i) {
        if (float* in = interpreter->inputData(i)) {
            qint64 n = 1;
            for (int d : interpreter->inputShape(i))
                n *= d;
            for (qint64 k = 0; k < n; ++k)
                in[k] = float(k % 7) - 3.0f;
        }
    }
    if (interpreter->invoke()) {
        for (int i = 0; i < interpreter->outputTensorCount(); ++i) {
            const float* out = interpreter->outputData(i);
            volatile float sum = 0;
            for (qint64 k = 0; out && k < interpreter->outputCount(i); ++k)
                sum = sum + out[k];
        }
    }
    return 0;
}
