#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The model runner behind the neural-network filters (matting, sunray, super resolution, style
// transfer): a TensorFlow Lite model run on Arm NN's reference CPU backend, inputs and outputs by
// index. Model bytes are outside data when they come from an external resource folder, so build
// checks the model's structure and shapes itself before the parser sees it: the parser trusts
// what its verifier lets through, and the library asserts on shapes it does not expect. Float
// models of the common image operators are taken.
class TensorInterpreter {
public:
    // Larger files are refused unread.
    static constexpr qint64 MaximumModelBytes = qint64(256) << 20;
    // No tensor dimension may exceed this, nor a tensor this many elements.
    static constexpr int MaximumDimension = 4096;
    static constexpr qint64 MaximumTensorElements = qint64(1) << 26;
    // Nor all the tensors a run works on together (1 GiB of floats).
    static constexpr qint64 MaximumWorkingElements = qint64(1) << 28;

    ~TensorInterpreter();

    int inputTensorCount() const;
    int outputTensorCount() const;
    // Elements of all the tensors a run works on (inputs, outputs and those between).
    long long workingElements() const;

    // Arm NN fixes shapes when it parses, so a new shape is written into a copy of the model and
    // parsed again; tensors that had the input's old shape follow it. False when the model cannot
    // take that shape.
    bool resizeInputTensor(int index, const std::vector<int>& shape);
    // Buffers for every input and output; false when a tensor is too large.
    bool allocateTensors();
    std::vector<int> inputShape(int index = 0) const;
    // Null for a non-float tensor or before allocateTensors.
    float* inputData(int index = 0);
    std::vector<int> outputShape(int index = 0) const;
    const float* outputData(int index = 0) const;
    // Elements of the output tensor; 0 when there is none.
    long long outputCount(int index = 0) const;
    // Kept for the callers: the reference backend has no accelerator and runs on one thread.
    void setUseNnapi(bool on);
    void setThreadCount(int count);
    bool invoke();

    // An interpreter for the model's bytes; null when none can be built (empty, oversized,
    // malformed, an operator or tensor type this runner does not take, or a dimension past the cap).
    static std::unique_ptr<TensorInterpreter> build(const QByteArray& model);

    // The whole model file at path; nullopt when it cannot be opened, empty bytes (which build
    // refuses) when it is not a regular file or above MaximumModelBytes.
    static std::optional<QByteArray> readModelFile(const QString& path);
    // The enlarging model: the resize page and the basic mode ask for it before offering it.
    static constexpr const char* SuperResolutionModel = ":/res/filter/tensorflow/edsr-16-x4.tflite";
    // For a model among the resources (":/res/filter/tensorflow/NAME"): what a page or a refused
    // step tells the user when its file is not there: that the model is not installed and where
    // it is looked for (empty when the file is there).
    static QString missingModelText(const QString& resource);

private:
    struct Impl;
    explicit TensorInterpreter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};
