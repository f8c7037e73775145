// Model files of the neural-network filters, as an external resource folder may hold them: bytes
// through build, allocation and one run on the model's own inputs. Small models only, so a run
// stays quick; the runner's size cap is checked by the tests.
#include "FuzzSupport.h"

#include "editor/filter/TensorInterpreter.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    std::unique_ptr<TensorInterpreter> interpreter = TensorInterpreter::build(Fuzz::bytes(data, size));
    if (!interpreter)
        return 0;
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
