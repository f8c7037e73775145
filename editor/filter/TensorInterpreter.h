#pragma once

#include <QByteArray>

#include <memory>
#include <vector>

// The model runner behind the neural-network filters (matting, super resolution): float input
// tensors, resizable, and float output tensors. Kept apart so the inference library is found and
// replaced in one place.
class TensorInterpreter {
public:
    virtual ~TensorInterpreter() = default;

    virtual bool resizeInputTensor(int index, const std::vector<int>& shape) = 0;
    virtual bool allocateTensors() = 0;
    virtual std::vector<int> inputShape() const = 0;
    virtual float* inputData() = 0;
    virtual std::vector<int> outputShape() const = 0;
    virtual const float* outputData() const = 0;
    virtual long long outputCount() const = 0;
    virtual void setUseNnapi(bool on) = 0;
    virtual void setThreadCount(int count) = 0;
    virtual bool invoke() = 0;

    // An interpreter for the model's bytes; null when none can be built. Debian 12 packages no
    // TensorFlow Lite runtime, so this build has no interpreter to offer.
    static std::unique_ptr<TensorInterpreter> build(const QByteArray& model);
};
