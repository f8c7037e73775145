/*
 * Runs a TensorFlow Lite model on ArmNN's CpuRef backend, after walking the model's flatbuffer
 * itself and refusing any graph outside a short list of operators and shapes. build passes the
 * bytes through readLayout, which fills a ModelLayout and has OperatorCheck recompute each
 * operator's output shape, and only then lets Impl::load parse, optimise and load them. A caller
 * next calls allocateTensors, writes through inputData, calls invoke and reads outputData.
 * resizeInputTensor patches a copy of the bytes and repeats the check and the load, which drops
 * the buffers, so allocateTensors has to follow it.
 */
#include "editor/filter/TensorInterpreter.h"

#include "common/fs/RegularFile.h"
#include "common/shell/Resources.h"

#include <QCoreApplication>
#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <armnn/ArmNN.hpp>
#include <armnnTfLiteParser/ITfLiteParser.hpp>

#include <cstring>
#include <exception>
#include <string>

namespace {

// Bounds-checked reading of the model's flatbuffer: the parser trusts fields its verifier lets
// through (a quantised tensor without quantisation, an operator without its options), so the
// structure is checked here first.
class FlatReader {
public:
    // Keeps only a pointer and a size, so the byte array has to outlive the reader and stay
    // unmodified while it is in use.
    explicit FlatReader(const QByteArray& bytes)
        : m_data(reinterpret_cast<const uchar*>(bytes.constData())), m_size(quint64(bytes.size()))
    {
    }

    // Nothing guarantees that pos is aligned for the type, hence memcpy and not a cast. When the
    // read would pass the end, the result is false and *v keeps its old value; scalar8 and
    // scalar32 set their fallback before they get here.
    bool u32(quint64 pos, quint32* v) const
    {
        if (pos + 4 > m_size)
            return false;
        std::memcpy(v, m_data + pos, 4);
        return true;
    }
    bool u16(quint64 pos, quint16* v) const
    {
        if (pos + 2 > m_size)
            return false;
        std::memcpy(v, m_data + pos, 2);
        return true;
    }
    bool u8(quint64 pos, quint8* v) const
    {
        if (pos >= m_size)
            return false;
        *v = m_data[pos];
        return true;
    }

    // Position of the field's value in the table, 0 when absent; false when malformed.
    bool field(quint64 table, int slot, quint64* pos) const
    {
        quint32 rel = 0;
        if (!u32(table, &rel))
            return false;
        // The table starts with a signed distance that is subtracted to reach its vtable: a table
        // at 100 holding 20 has its vtable at 80, and one holding -8 has it at 108. The sum is
        // done in signed 64 bits so that a distance larger than the position shows up as negative.
        const qint64 vtable = qint64(table) - qint64(qint32(rel));
        if (vtable < 0)
            return false;
        quint16 vsize = 0, tsize = 0;
        // A vtable opens with two 16-bit sizes, its own and the table's, so fewer than 4 bytes or
        // an odd count cannot be one.
        if (!u16(quint64(vtable), &vsize) || !u16(quint64(vtable) + 2, &tsize) || vsize < 4 || vsize % 2)
            return false;
        *pos = 0;
        const quint64 entry = 4 + 2 * quint64(slot);
        // Slots past the vtable's end count as absent, not malformed. Slot 3 has its entry at 4 +
        // 2 * 3 = 10, so a vtable of 10 bytes lacks it and *pos stays 0.
        if (entry + 2 > vsize)
            return true;
        quint16 offset = 0;
        if (!u16(quint64(vtable) + entry, &offset))
            return false;
        // Only the first byte of the value is placed inside the table and the buffer here. Its
        // width is checked by whichever reader then takes it, such as u8, u32 or follow.
        if (offset && (offset >= tsize || table + offset >= m_size))
            return false;
        *pos = offset ? table + offset : 0;
        return true;
    }
    // The table, vector or string an offset field points at; 0 when the field is absent.
    bool reference(quint64 table, int slot, quint64* target) const
    {
        quint64 pos = 0;
        if (!field(table, slot, &pos))
            return false;
        *target = 0;
        if (!pos)
            return true;
        return follow(pos, target);
    }
    // Offsets count forward from the place they are stored: 28 read at position 4 leads to 32. A
    // stored 0 would point at itself and is refused, which also leaves 0 free to mean an absent
    // target in reference.
    bool follow(quint64 pos, quint64* target) const
    {
        quint32 rel = 0;
        if (!u32(pos, &rel) || rel == 0 || pos + rel >= m_size)
            return false;
        *target = pos + rel;
        return true;
    }
    // A vector's length, its elements of elementSize bytes inside the buffer.
    bool vector(quint64 pos, quint64 elementSize, quint32* length) const
    {
        if (!u32(pos, length))
            return false;
        // The length is widened to 64 bits before the multiplication, so a huge count cannot wrap
        // round to a small one. A vector at 100 with 3 elements of 4 bytes needs the buffer to
        // reach at least 100 + 4 + 12 = 116.
        return pos + 4 + quint64(*length) * elementSize <= m_size;
    }
    // An absent field is a success that yields the fallback, because flatbuffers leave out fields
    // that hold their default. False is kept for malformed data, so the fallback passed has to be
    // the one the caller wants for an omitted field.
    bool scalar8(quint64 table, int slot, quint8 fallback, quint8* v) const
    {
        quint64 pos = 0;
        if (!field(table, slot, &pos))
            return false;
        *v = fallback;
        return !pos || u8(pos, v);
    }
    bool scalar32(quint64 table, int slot, quint32 fallback, quint32* v) const
    {
        quint64 pos = 0;
        if (!field(table, slot, &pos))
            return false;
        *v = fallback;
        return !pos || u32(pos, v);
    }
    // An absent vector reads as an empty one, with *at set to 0. Otherwise *at is the position of
    // the length field, which resizeInputTensor needs to overwrite a shape in place.
    bool intVector(quint64 table, int slot, std::vector<qint32>* values, quint64* at = nullptr) const
    {
        quint64 pos = 0;
        values->clear();
        if (!reference(table, slot, &pos))
            return false;
        if (at)
            *at = pos;
        if (!pos)
            return true;
        quint32 length = 0;
        // The cap of 1048576 elements bounds the resize below, on top of the check that the
        // elements lie inside the buffer.
        if (!vector(pos, 4, &length) || length > 1u << 20)
            return false;
        values->resize(length);
        if (length)
            std::memcpy(values->data(), m_data + pos + 4, size_t(length) * 4);
        return true;
    }

private:
    const uchar* m_data;
    quint64 m_size;
};

// Schema numbers used in the checks.
enum TensorType : quint8 { Float32 = 0, Int32 = 2 };
enum Op {
    OpAdd = 0, OpAveragePool = 1, OpConcatenation = 2, OpConv = 3, OpDepthwiseConv = 4, OpLogistic = 14,
    OpMaxPool = 17, OpMul = 18, OpRelu = 19, OpRelu6 = 21, OpReshape = 22, OpResizeBilinear = 23, OpSoftmax = 25,
    OpTanh = 28, OpPad = 34, OpSub = 41, OpDiv = 42, OpMaximum = 55, OpMinimum = 57, OpResizeNearest = 97,
};
// Slots of an operator's table: the first tells which kind of options table is attached, the
// second points at it. readLayout compares the kind with the rule before any options field is
// read.
constexpr int OptionsSlotType = 3, OptionsSlot = 4;

// The builtin operators taken, with the options table the parser reads for each (0: none). The
// parser asserts on shapes it does not expect, so every one of these is shape-checked below.
struct OperatorRule {
    int code;
    int options;
};
// Searched from start to end for each operator code, so the order is free. A new entry also needs
// a case in OperatorCheck::check, whose default refuses the operator.
constexpr OperatorRule Operators[] = {
    {OpAdd, 11}, {OpAveragePool, 5}, {OpConcatenation, 10}, {OpConv, 1}, {OpDepthwiseConv, 2},
    {OpLogistic, 0}, {OpMaxPool, 5}, {OpMul, 21}, {OpRelu, 0}, {OpRelu6, 0}, {OpReshape, 17},
    {OpResizeBilinear, 15}, {OpSoftmax, 9}, {OpTanh, 0}, {OpPad, 0}, {OpSub, 28}, {OpDiv, 29},
    {OpMaximum, 0}, {OpMinimum, 0}, {OpResizeNearest, 74},
};

using Shape = std::vector<qint32>;

// What readLayout keeps of one tensor. A constant is a tensor whose buffer holds data; the others
// are filled while the network runs, or by the caller for the graph's inputs.
struct TensorEntry {
    Shape shape;
    quint64 shapeAt = 0; // position of the shape vector's length field
    quint8 type = Float32;
    bool constant = false;
    // Stays empty for float constants and for int32 data above 4096 bytes, so code that needs
    // these numbers has to check the type and the count first.
    std::vector<qint32> values; // the data of small int32 constants (sizes, paddings, shapes)
};

struct OperatorEntry {
    int code = 0;
    std::vector<qint32> inputs;
    std::vector<qint32> outputs;
    // Position of the options table in the model's bytes, or 0 when the operator has none. It
    // means something only to a reader over those same bytes.
    quint64 options = 0;
};

struct ModelLayout {
    std::vector<TensorEntry> tensors;
    std::vector<qint32> inputs;
    std::vector<qint32> outputs;
    std::vector<OperatorEntry> operators;
};

// A shape without dimensions is a scalar and counts as one element. The product is taken in 64
// bits, and validShape calls it only after bounding the rank and each dimension.
qint64 elementsOf(const Shape& shape)
{
    qint64 n = 1;
    for (qint32 d : shape)
        n *= d;
    return n;
}

// A scalar's empty shape passes here. readLayout refuses it separately for tensors that are not
// constant.
bool validShape(const Shape& shape)
{
    if (shape.size() > 4)
        return false;
    for (qint32 d : shape) {
        if (d < 1 || d > TensorInterpreter::MaximumDimension)
            return false;
    }
    return elementsOf(shape) <= TensorInterpreter::MaximumTensorElements;
}

bool indicesValid(const std::vector<qint32>& indices, size_t count)
{
    for (qint32 i : indices) {
        if (i < 0 || size_t(i) >= count)
            return false;
    }
    return true;
}

// Output size of a window over one dimension as the parser pads it (SAME 0, VALID 1); 0 when none.
qint64 windowOutput(qint64 in, qint64 kernel, qint64 stride, qint64 dilation, quint8 padding)
{
    // Dilation spreads the kernel: 3 taps with dilation 2 cover 3 + 1 * 2 = 5 cells. With 224
    // cells, kernel 3 and stride 2, SAME wants 112 outputs, which need 111 * 2 + 3 = 225 cells, so
    // pad is 1 and the result is (225 - 3) / 2 + 1 = 112. VALID pads nothing and gives 221 / 2 + 1
    // = 111.
    const qint64 dilated = kernel + (dilation - 1) * (kernel - 1);
    qint64 pad = 0;
    if (padding == 0) {
        const qint64 out = (in + stride - 1) / stride;
        const qint64 needed = (out - 1) * stride + dilated;
        pad = std::max<qint64>(0, needed - in);
    }
    // A kernel wider than the padded input has no position at all. The callers take the 0 as a
    // refusal.
    if (in + pad < dilated)
        return 0;
    return (in + pad - dilated) / stride + 1;
}

// Checks one operator's tensors against what the parser and the backend take.
class OperatorCheck {
public:
    OperatorCheck(const FlatReader& reader, const ModelLayout& layout)
        : r(reader), m(layout)
    {
    }

    // Recomputes the output shape from the inputs and options and requires the stored one to match
    // it exactly. Tensor indices are used without a bounds check, so readLayout has to run
    // indicesValid on the operator's inputs and outputs first.
    bool check(const OperatorEntry& op) const
    {
        const auto& in = op.inputs;
        if (op.outputs.empty())
            return false;
        const TensorEntry& out = m.tensors[size_t(op.outputs[0])];
        switch (op.code) {
        case OpAdd:
        case OpMul:
        case OpSub:
        case OpDiv:
        case OpMaximum:
        case OpMinimum:
            return in.size() == 2 && op.outputs.size() == 1 && floats(in) && out.shape == broadcast(in[0], in[1]);
        case OpLogistic:
        case OpRelu:
        case OpRelu6:
        case OpTanh:
        case OpSoftmax:
            return in.size() == 1 && op.outputs.size() == 1 && floats(in) && !tensor(in[0]).shape.empty() &&
                   out.shape == tensor(in[0]).shape;
        case OpConv:
        case OpDepthwiseConv:
            return convolution(op, out);
        case OpAveragePool:
        case OpMaxPool:
            return pool(op, out);
        case OpResizeBilinear:
        case OpResizeNearest: {
            if (in.size() != 2 || op.outputs.size() != 1 || !floats({in[0]}))
                return false;
            const Shape& s = tensor(in[0]).shape;
            const TensorEntry& size = tensor(in[1]);
            // The target size has to be a constant, since only constants carry values to compare
            // with. Batch and channels come from the input: {1, 32, 32, 8} with size {64, 48} must
            // give {1, 64, 48, 8}.
            if (s.size() != 4 || !size.constant || size.type != Int32 || size.values.size() != 2)
                return false;
            return out.shape == Shape{s[0], size.values[0], size.values[1], s[3]};
        }
        case OpPad: {
            if (in.size() != 2 || op.outputs.size() != 1 || !floats({in[0]}))
                return false;
            const Shape& s = tensor(in[0]).shape;
            const TensorEntry& pads = tensor(in[1]);
            // One before and after pair per dimension. With a rank of at most 4 this constant
            // takes no more than 32 bytes, under the limit for keeping values, so the indexing
            // below stays in range.
            if (s.empty() || !pads.constant || pads.type != Int32 || pads.shape != Shape{qint32(s.size()), 2})
                return false;
            Shape expected = s;
            for (size_t i = 0; i < s.size(); ++i) {
                const qint32 before = pads.values[2 * i], after = pads.values[2 * i + 1];
                if (before < 0 || after < 0 || before > TensorInterpreter::MaximumDimension ||
                    after > TensorInterpreter::MaximumDimension)
                    return false;
                // A shape of {1, 8, 8, 3} with the pairs 0 0, 1 1, 2 2, 0 0 gives {1, 10, 12, 3}.
                expected[i] = s[i] + before + after;
            }
            return out.shape == expected;
        }
        case OpReshape: {
            if (in.empty() || in.size() > 2 || op.outputs.size() != 1 || !floats({in[0]}) || out.shape.empty() ||
                elementsOf(tensor(in[0]).shape) != elementsOf(out.shape))
                return false;
            std::vector<qint32> target;
            if (!op.options || !r.intVector(op.options, 0, &target))
                return false;
            // The shape may come from the options, from a second input, or from both when they
            // agree. Since every stored dimension is at least 1, a -1 for a size to be inferred
            // never equals the output's shape and is refused.
            if (in.size() == 2) {
                const TensorEntry& shape = tensor(in[1]);
                if (!shape.constant || shape.type != Int32 || shape.shape.size() != 1 ||
                    (!target.empty() && target != shape.values))
                    return false;
                target = shape.values;
            }
            return target == out.shape;
        }
        case OpConcatenation: {
            if (in.empty() || op.outputs.size() != 1 || !floats(in))
                return false;
            quint32 axisValue = 0;
            // No null check is needed on the options here: the rule for this operator names an
            // options kind, so readLayout has already refused a missing table.
            if (!r.scalar32(op.options, 0, 0, &axisValue))
                return false;
            const Shape first = tensor(in[0]).shape;
            const qint32 rank = qint32(first.size());
            qint32 axis = qint32(axisValue);
            if (rank == 0 || axis < -rank || axis >= rank)
                return false;
            // A negative axis counts from the end: -1 with rank 4 becomes (-1 + 4) % 4 = 3. The
            // range check above keeps the sum from being negative.
            axis = (axis + rank) % rank;
            Shape expected = first;
            // The joined dimension starts at 0 because the loop adds every input's size, the first
            // one's included. {1, 8, 8, 4} and {1, 8, 8, 6} joined on axis 3 give {1, 8, 8, 10}.
            expected[size_t(axis)] = 0;
            for (qint32 i : in) {
                const Shape& s = tensor(i).shape;
                if (s.size() != first.size())
                    return false;
                for (qint32 d = 0; d < rank; ++d) {
                    if (d != axis && s[size_t(d)] != first[size_t(d)])
                        return false;
                }
                expected[size_t(axis)] += s[size_t(axis)];
            }
            return out.shape == expected;
        }
        default:
            return false;
        }
    }

private:
    const TensorEntry& tensor(qint32 i) const { return m.tensors[size_t(i)]; }

    bool floats(const std::vector<qint32>& indices) const
    {
        for (qint32 i : indices) {
            if (tensor(i).type != Float32)
                return false;
        }
        return true;
    }

    // The right-aligned broadcast of two shapes; empty when they do not broadcast.
    Shape broadcast(qint32 a, qint32 b) const
    {
        Shape x = tensor(a).shape, y = tensor(b).shape;
        if (x.empty())
            x = {1};
        if (y.empty())
            y = {1};
        if (x.size() < y.size())
            std::swap(x, y);
        // After the swap x has the higher rank, so y is filled with leading ones: {1, 8, 8, 4}
        // with {4} compares against {1, 1, 1, 4} and gives {1, 8, 8, 4}.
        y.insert(y.begin(), x.size() - y.size(), 1);
        Shape result(x.size());
        for (size_t i = 0; i < x.size(); ++i) {
            // The empty result cannot match the output in check: an operator's output is never
            // constant, and readLayout refuses a tensor that is neither constant nor given a
            // dimension.
            if (x[i] != y[i] && x[i] != 1 && y[i] != 1)
                return {};
            result[i] = std::max(x[i], y[i]);
        }
        return result;
    }

    // Reads the padding mode, strides and dilations shared by convolutions and pools; each width
    // sits in the slot before its height. A dilationSlot of -1 means the operator has none,
    // leaving both at 1.
    bool window(quint64 options, int strideSlot, int dilationSlot, quint32* strideW, quint32* strideH,
                quint32* dilationW, quint32* dilationH, quint8* padding) const
    {
        if (!options || !r.scalar8(options, 0, 0, padding) || *padding > 1 ||
            !r.scalar32(options, strideSlot, 0, strideW) || !r.scalar32(options, strideSlot + 1, 0, strideH))
            return false;
        *dilationW = *dilationH = 1;
        if (dilationSlot >= 0 && (!r.scalar32(options, dilationSlot, 1, dilationW) ||
                                  !r.scalar32(options, dilationSlot + 1, 1, dilationH)))
            return false;
        for (quint32 v : {*strideW, *strideH, *dilationW, *dilationH}) {
            // An omitted stride was read as 0 and is refused here, which also keeps windowOutput
            // from dividing by zero. An omitted dilation was read as 1 and passes.
            if (v < 1 || v > quint32(TensorInterpreter::MaximumDimension))
                return false;
        }
        return true;
    }

    bool convolution(const OperatorEntry& op, const TensorEntry& out) const
    {
        const auto& in = op.inputs;
        if ((in.size() != 2 && in.size() != 3) || op.outputs.size() != 1 || !floats(in))
            return false;
        const Shape& s = tensor(in[0]).shape;
        const TensorEntry& filter = tensor(in[1]);
        if (s.size() != 4 || !filter.constant || filter.shape.size() != 4)
            return false;
        const bool depthwise = op.code == OpDepthwiseConv;
        qint32 channels = 0;
        // The filter is laid out as {outputs, height, width, inputs} for a plain convolution and
        // {1, height, width, outputs} for a depthwise one. The remainder is defined because
        // validShape admits no dimension below 1.
        if (depthwise) {
            if (filter.shape[0] != 1 || filter.shape[3] % s[3] != 0)
                return false;
            channels = filter.shape[3];
        } else {
            if (filter.shape[3] != s[3])
                return false;
            channels = filter.shape[0];
        }
        // The bias, when there is one, has a single value per output channel and must be constant.
        if (in.size() == 3 && (!tensor(in[2]).constant || tensor(in[2]).shape != Shape{channels}))
            return false;
        quint32 strideW = 0, strideH = 0, dilationW = 1, dilationH = 1;
        quint8 padding = 0;
        if (!window(op.options, 1, depthwise ? 5 : 4, &strideW, &strideH, &dilationW, &dilationH, &padding))
            return false;
        if (depthwise) {
            quint32 multiplier = 0;
            // The stored multiplier has to agree with the filter: 16 input channels with a
            // multiplier of 2 need a filter of 32 channels.
            if (!r.scalar32(op.options, 3, 0, &multiplier) || qint64(multiplier) * s[3] != channels)
                return false;
        }
        const qint64 h = windowOutput(s[1], filter.shape[1], strideH, dilationH, padding);
        const qint64 w = windowOutput(s[2], filter.shape[2], strideW, dilationW, padding);
        return h > 0 && w > 0 && out.shape == Shape{s[0], qint32(h), qint32(w), channels};
    }

    bool pool(const OperatorEntry& op, const TensorEntry& out) const
    {
        const auto& in = op.inputs;
        if (in.size() != 1 || op.outputs.size() != 1 || !floats(in))
            return false;
        const Shape& s = tensor(in[0]).shape;
        quint32 strideW = 0, strideH = 0, dilationW = 1, dilationH = 1, filterW = 0, filterH = 0;
        quint8 padding = 0;
        // The pooling window may not exceed the input in either direction, even with SAME padding,
        // which windowOutput alone would accept.
        if (s.size() != 4 || !window(op.options, 1, -1, &strideW, &strideH, &dilationW, &dilationH, &padding) ||
            !r.scalar32(op.options, 3, 0, &filterW) || !r.scalar32(op.options, 4, 0, &filterH) || filterW < 1 ||
            filterH < 1 || filterW > quint32(s[2]) || filterH > quint32(s[1]))
            return false;
        const qint64 h = windowOutput(s[1], filterH, strideH, 1, padding);
        const qint64 w = windowOutput(s[2], filterW, strideW, 1, padding);
        return h > 0 && w > 0 && out.shape == Shape{s[0], qint32(h), qint32(w), s[3]};
    }

    // Both are references, so the reader and the layout must outlive the check. readLayout builds
    // it once the tensors are in place and drops it on return.
    const FlatReader& r;
    const ModelLayout& m;
};

// A result of 0 marks a type this runner does not take, and readLayout refuses the tensor on it.
qint64 typeSize(quint8 type)
{
    return type == Float32 || type == Int32 ? 4 : 0;
}

// The one subgraph's tensors, inputs, outputs and operators, or false for a model this runner
// does not take: float tensors (int32 only for sizes, paddings and shapes), operators from the
// list above with the shapes they give, and a graph whose every tensor is fed before it is used.
bool readLayout(const QByteArray& bytes, ModelLayout* layout)
{
    *layout = ModelLayout();
    // The file identifier sits at bytes 4 to 7, behind the 4-byte offset of the root table that is
    // followed next.
    if (bytes.size() < 8 || std::memcmp(bytes.constData() + 4, "TFL3", 4) != 0)
        return false;
    const FlatReader r(bytes);
    quint64 model = 0;
    if (!r.follow(0, &model))
        return false;

    // Buffers: where each constant's data lies.
    quint64 buffersAt = 0;
    quint32 bufferCount = 0;
    if (!r.reference(model, 4, &buffersAt) || !buffersAt || !r.vector(buffersAt, 4, &bufferCount))
        return false;
    // The count was checked against the bytes available, 4 for each entry, so a small file cannot
    // ask for a huge allocation here.
    std::vector<std::pair<quint64, quint32>> buffers(bufferCount, {0, 0});
    for (quint32 i = 0; i < bufferCount; ++i) {
        quint64 buffer = 0, data = 0;
        quint32 length = 0;
        if (!r.follow(buffersAt + 4 + 4 * quint64(i), &buffer) || !r.reference(buffer, 0, &data))
            return false;
        if (data && !r.vector(data, 1, &length))
            return false;
        // A buffer without data, or with an empty vector, gets length 0. That length is what later
        // makes a tensor non-constant.
        buffers[i] = {data + 4, data ? length : 0};
    }

    // Operator codes: builtin only, from the list above.
    quint64 codesAt = 0;
    quint32 codeCount = 0;
    if (!r.reference(model, 1, &codesAt) || !codesAt || !r.vector(codesAt, 4, &codeCount))
        return false;
    std::vector<const OperatorRule*> rules(codeCount, nullptr);
    for (quint32 i = 0; i < codeCount; ++i) {
        quint64 code = 0, custom = 0;
        quint8 builtin = 0;
        if (!r.follow(codesAt + 4 + 4 * quint64(i), &code) || !r.scalar8(code, 0, 0, &builtin) ||
            !r.reference(code, 1, &custom) || custom)
            return false;
        for (const OperatorRule& op : Operators) {
            // The code is a signed byte, so stored values above 127 turn negative and match no
            // rule. An omitted field reads as 0, which is OpAdd.
            if (op.code == qint8(builtin))
                rules[i] = &op;
        }
        if (!rules[i])
            return false;
    }

    quint64 subgraphsAt = 0;
    quint32 subgraphCount = 0;
    if (!r.reference(model, 2, &subgraphsAt) || !subgraphsAt || !r.vector(subgraphsAt, 4, &subgraphCount) ||
        subgraphCount != 1)
        return false;
    quint64 subgraph = 0;
    if (!r.follow(subgraphsAt + 4, &subgraph))
        return false;

    quint64 tensorsAt = 0;
    quint32 tensorCount = 0;
    if (!r.reference(subgraph, 0, &tensorsAt) || !tensorsAt || !r.vector(tensorsAt, 4, &tensorCount) ||
        tensorCount > 100000)
        return false;
    layout->tensors.assign(tensorCount, TensorEntry());
    qint64 working = 0;
    for (quint32 i = 0; i < tensorCount; ++i) {
        TensorEntry& entry = layout->tensors[i];
        quint64 tensor = 0;
        quint32 buffer = 0;
        if (!r.follow(tensorsAt + 4 + 4 * quint64(i), &tensor) ||
            !r.intVector(tensor, 0, &entry.shape, &entry.shapeAt) || !r.scalar8(tensor, 1, Float32, &entry.type) ||
            !r.scalar32(tensor, 2, 0, &buffer))
            return false;
        if (buffer >= bufferCount || !validShape(entry.shape) || !typeSize(entry.type))
            return false;
        const auto [at, length] = buffers[buffer];
        entry.constant = length > 0;
        if (entry.constant) {
            // The parser copies as many bytes as the shape says.
            if (qint64(length) != elementsOf(entry.shape) * typeSize(entry.type))
                return false;
            if (entry.type == Int32 && length <= 4096) {
                entry.values.resize(length / 4);
                std::memcpy(entry.values.data(), bytes.constData() + at, length);
            }
        } else {
            // Int32 is accepted only with its data in the model; anything computed or fed by the
            // caller has to be float and have at least one dimension.
            if (entry.type != Float32 || entry.shape.empty())
                return false;
            working += elementsOf(entry.shape);
        }
    }
    if (working > TensorInterpreter::MaximumWorkingElements)
        return false;

    if (!r.intVector(subgraph, 1, &layout->inputs) || !r.intVector(subgraph, 2, &layout->outputs) ||
        layout->inputs.empty() || layout->outputs.empty() || !indicesValid(layout->inputs, tensorCount) ||
        !indicesValid(layout->outputs, tensorCount))
        return false;

    quint64 operatorsAt = 0;
    quint32 operatorCount = 0;
    if (!r.reference(subgraph, 3, &operatorsAt) || !operatorsAt || !r.vector(operatorsAt, 4, &operatorCount) ||
        operatorCount == 0 || operatorCount > 10000)
        return false;
    // Which tensors hold values so far: inputs and constants, then each operator's outputs.
    std::vector<bool> fed(tensorCount, false);
    for (quint32 i = 0; i < tensorCount; ++i)
        fed[i] = layout->tensors[i].constant;
    // The graph's inputs may not be constants, and none may be listed twice: both would find the
    // tensor already marked as fed.
    for (qint32 i : layout->inputs) {
        if (fed[size_t(i)])
            return false;
        fed[size_t(i)] = true;
    }
    const OperatorCheck check(r, *layout);
    for (quint32 i = 0; i < operatorCount; ++i) {
        OperatorEntry entry;
        quint64 op = 0;
        quint32 opcode = 0;
        quint8 optionsType = 0;
        if (!r.follow(operatorsAt + 4 + 4 * quint64(i), &op) || !r.scalar32(op, 0, 0, &opcode) ||
            opcode >= codeCount || !r.intVector(op, 1, &entry.inputs) || !r.intVector(op, 2, &entry.outputs) ||
            !r.scalar8(op, OptionsSlotType, 0, &optionsType) || !r.reference(op, OptionsSlot, &entry.options))
            return false;
        entry.code = rules[opcode]->code;
        const int expected = rules[opcode]->options;
        if (expected && (optionsType != expected || !entry.options))
            return false;
        // An absent bias (-1) is taken by the convolutions only.
        if ((entry.code == OpConv || entry.code == OpDepthwiseConv) && entry.inputs.size() == 3 &&
            entry.inputs[2] == -1)
            entry.inputs.pop_back();
        if (!indicesValid(entry.inputs, tensorCount) || !indicesValid(entry.outputs, tensorCount))
            return false;
        // Operators are taken in stored order, so an input produced only by a later operator is
        // refused.
        for (qint32 t : entry.inputs) {
            if (!fed[size_t(t)])
                return false;
        }
        for (qint32 t : entry.outputs) {
            // Each tensor gets its value from one place only. This also refuses an operator that
            // writes to one of its own inputs, a constant or a graph input.
            if (fed[size_t(t)])
                return false;
            fed[size_t(t)] = true;
        }
        if (!check.check(entry))
            return false;
        layout->operators.push_back(std::move(entry));
    }
    for (qint32 i : layout->outputs) {
        // A graph output must have been given a value and may not be a constant.
        if (!fed[size_t(i)] || layout->tensors[size_t(i)].constant)
            return false;
    }
    return true;
}

using armnn::BindingPointInfo;

} // namespace

struct TensorInterpreter::Impl {
    QByteArray model;
    ModelLayout layout;
    // Created on the first load and kept for later ones, so a resize swaps the network without
    // building a new runtime.
    armnn::IRuntimePtr runtime{nullptr, &armnn::IRuntime::Destroy};
    armnn::NetworkId network = 0;
    bool loaded = false;
    std::vector<BindingPointInfo> inputs;
    std::vector<BindingPointInfo> outputs;
    std::vector<std::vector<float>> inputBuffers;
    std::vector<std::vector<float>> outputBuffers;
    bool allocated = false;

    // The destructor's body runs before the members are destroyed, so the runtime still exists
    // when the network is taken out of it.
    ~Impl() { unload(); }

    // Besides the network this drops the bindings and buffers, so pointers handed out by inputData
    // and outputData end here.
    void unload()
    {
        if (loaded && runtime)
            runtime->UnloadNetwork(network);
        loaded = false;
        allocated = false;
        inputs.clear();
        outputs.clear();
        inputBuffers.clear();
        outputBuffers.clear();
    }

    // Parse, optimise for the reference backend and load; false on any failure.
    bool load()
    {
        // The old network goes first, so a failed load leaves nothing to run. resizeInputTensor
        // therefore loads the previous model again after a failure.
        unload();
        try {
            armnnTfLiteParser::ITfLiteParser::TfLiteParserOptions options;
            options.m_InferAndValidate = true;
            auto parser = armnnTfLiteParser::ITfLiteParser::Create(
                armnn::Optional<armnnTfLiteParser::ITfLiteParser::TfLiteParserOptions>(options));
            const auto* begin = reinterpret_cast<const uint8_t*>(model.constData());
            armnn::INetworkPtr net = parser->CreateNetworkFromBinary(std::vector<uint8_t>(begin, begin + model.size()));
            if (!net)
                return false;
            std::vector<BindingPointInfo> in, out;
            for (const std::string& name : parser->GetSubgraphInputTensorNames(0))
                in.push_back(parser->GetNetworkInputBindingInfo(0, name));
            const std::vector<std::string> outNames = parser->GetSubgraphOutputTensorNames(0);
            if (in.empty() || outNames.empty())
                return false;
            if (!runtime)
                runtime = armnn::IRuntime::Create(armnn::IRuntime::CreationOptions());
            armnn::OptimizerOptions optimizerOptions;
            optimizerOptions.m_shapeInferenceMethod = armnn::ShapeInferenceMethod::InferAndValidate;
            armnn::IOptimizedNetworkPtr optimized =
                armnn::Optimize(*net, {armnn::Compute::CpuRef}, runtime->GetDeviceSpec(), optimizerOptions);
            if (!optimized)
                return false;
            std::string message;
            if (runtime->LoadNetwork(network, std::move(optimized), message, armnn::INetworkProperties()) !=
                armnn::Status::Success)
                return false;
            // Set as soon as the runtime holds the network, so that unload removes it even when a
            // later step returns early or throws.
            loaded = true;
            for (const std::string& name : outNames) {
                BindingPointInfo info = parser->GetNetworkOutputBindingInfo(0, name);
                // The output's shape is taken from the loaded network, not from the parser, so the
                // buffers are sized for what the runtime will write.
                info.second = runtime->GetOutputTensorInfo(network, info.first);
                out.push_back(info);
            }
            for (const BindingPointInfo& info : in) {
                if (!fits(info.second))
                    return false;
            }
            for (const BindingPointInfo& info : out) {
                if (!fits(info.second))
                    return false;
            }
            // The bindings are published only after everything has passed; until then both lists
            // stay empty.
            inputs = std::move(in);
            outputs = std::move(out);
            return true;
        } catch (const armnn::Exception&) {
        } catch (const std::exception&) {
        }
        unload();
        return false;
    }

    static bool fits(const armnn::TensorInfo& info)
    {
        const armnn::TensorShape& shape = info.GetShape();
        // The number of dimensions is asked for only once the shape is known to be specified; the
        // order of the two tests matters.
        if (shape.GetDimensionality() != armnn::Dimensionality::Specified || shape.GetNumDimensions() > 4)
            return false;
        for (unsigned i = 0; i < shape.GetNumDimensions(); ++i) {
            if (shape[i] < 1 || shape[i] > unsigned(MaximumDimension))
                return false;
        }
        return info.GetNumElements() <= quint64(MaximumTensorElements);
    }

    static std::vector<int> dims(const armnn::TensorInfo& info)
    {
        std::vector<int> result;
        const armnn::TensorShape& shape = info.GetShape();
        for (unsigned i = 0; i < shape.GetNumDimensions(); ++i)
            result.push_back(int(shape[i]));
        return result;
    }
};

TensorInterpreter::TensorInterpreter(std::unique_ptr<Impl> impl)
    : d(std::move(impl))
{
}

TensorInterpreter::~TensorInterpreter() = default;

std::unique_ptr<TensorInterpreter> TensorInterpreter::build(const QByteArray& model)
{
    // The order of refusals matters: size first, then the layout, and the parser last, because it
    // asserts on models that readLayout turns away.
    if (model.isEmpty() || model.size() > MaximumModelBytes)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->model = model;
    if (!readLayout(impl->model, &impl->layout) || !impl->load())
        return nullptr;
    return std::unique_ptr<TensorInterpreter>(new TensorInterpreter(std::move(impl)));
}

std::optional<QByteArray> TensorInterpreter::readModelFile(const QString& path)
{
    RegularFile::Refusal why = RegularFile::Refusal::None;
    const QByteArray bytes = RegularFile::read(path, MaximumModelBytes, false, &why);
    // Gives nullopt when the file is missing or cannot be read, and an empty array when it was
    // refused for another reason, so a caller can tell the two apart.
    if (why == RegularFile::Refusal::Missing || why == RegularFile::Refusal::Unreadable)
        return std::nullopt;
    // A FIFO, a device, a folder or a file past the cap: no bytes, which build refuses.
    return bytes.isNull() ? QByteArray() : bytes;
}

QString TensorInterpreter::missingModelText(const QString& resource)
{
    // An empty text means the model file is there.
    const QString path = toResourceUrl(resource);
    if (QFileInfo(path).isFile())
        return QString();
    // Without the external resource folder the model is looked for among the built-in
    // resources, where none is shipped: name the place it goes instead.
    if (path.startsWith(QLatin1Char(':')))
        return QCoreApplication::translate("TensorInterpreter", "filter/modelmissingnofolder").arg(path.mid(2));
    return QCoreApplication::translate("TensorInterpreter", "filter/modelmissing").arg(QDir::toNativeSeparators(path));
}

int TensorInterpreter::inputTensorCount() const
{
    return int(d->inputs.size());
}

int TensorInterpreter::outputTensorCount() const
{
    return int(d->outputs.size());
}

// The same sum that readLayout holds against MaximumWorkingElements, taken from the current
// layout, so it follows a successful resize.
long long TensorInterpreter::workingElements() const
{
    long long n = 0;
    for (const TensorEntry& entry : d->layout.tensors) {
        if (!entry.constant)
            n += elementsOf(entry.shape);
    }
    return n;
}

bool TensorInterpreter::resizeInputTensor(int index, const std::vector<int>& shape)
{
    if (!d->loaded || index < 0 || size_t(index) >= d->layout.inputs.size())
        return false;
    const std::vector<qint32> wanted(shape.begin(), shape.end());
    TensorEntry& input = d->layout.tensors[size_t(d->layout.inputs[size_t(index)])];
    // An unchanged shape keeps the network and the buffers as they are. A real change goes through
    // load, after which allocateTensors is needed and earlier data pointers are dead.
    if (input.shape == wanted)
        return true;
    if (wanted.size() != input.shape.size() || !validShape(wanted) || !input.shapeAt)
        return false;
    // Same rank, so the copy keeps its length and every offset in it.
    const std::vector<qint32> old = input.shape;
    // The two arrays share their bytes until the first write through data(), which gives patched
    // its own copy and leaves the current model intact.
    QByteArray patched = d->model;
    for (const TensorEntry& entry : d->layout.tensors) {
        // Every non-constant tensor with exactly the input's old shape is rewritten along with it,
        // such as an output of the same size. Tensors of any other shape keep theirs, and the
        // check below decides whether the graph still holds together.
        if (entry.constant || entry.shape != old || !entry.shapeAt)
            continue;
        // The layout read the vector inside the bytes; checked again where it is written.
        const quint64 end = entry.shapeAt + 4 + quint64(wanted.size()) * 4;
        if (end > quint64(patched.size()))
            return false;
        for (size_t k = 0; k < wanted.size(); ++k)
            qToLittleEndian(wanted[k], patched.data() + entry.shapeAt + 4 + 4 * k);
    }
    // The copy is checked again: the shapes of the layers between must still agree.
    ModelLayout layout;
    // Refusing here costs nothing: the loaded network, the layout and the buffers have not been
    // touched yet.
    if (!readLayout(patched, &layout))
        return false;
    const QByteArray previous = d->model;
    d->model = patched;
    if (d->load()) {
        d->layout = std::move(layout);
        return true;
    }
    // The layout was not replaced, so it still describes the restored bytes. The buffers are gone
    // even so, and invoke returns false until allocateTensors is called.
    d->model = previous;
    d->load();
    return false;
}

bool TensorInterpreter::allocateTensors()
{
    if (!d->loaded)
        return false;
    try {
        d->inputBuffers.clear();
        d->outputBuffers.clear();
        for (const BindingPointInfo& info : d->inputs)
            d->inputBuffers.emplace_back(size_t(info.second.GetNumBytes() + 3) / 4, 0.0f);
        for (const BindingPointInfo& info : d->outputs)
            d->outputBuffers.emplace_back(size_t(info.second.GetNumBytes() + 3) / 4, 0.0f);
    } catch (const std::bad_alloc&) {
        d->inputBuffers.clear();
        d->outputBuffers.clear();
        return false;
    }
    d->allocated = true;
    return true;
}

std::vector<int> TensorInterpreter::inputShape(int index) const
{
    if (index < 0 || size_t(index) >= d->inputs.size())
        return {};
    return Impl::dims(d->inputs[size_t(index)].second);
}

// Null before allocateTensors, for an index out of range and for a binding that is not float. The
// pointer stays owned by this object.
float* TensorInterpreter::inputData(int index)
{
    if (!d->allocated || index < 0 || size_t(index) >= d->inputs.size() ||
        d->inputs[size_t(index)].second.GetDataType() != armnn::DataType::Float32)
        return nullptr;
    return d->inputBuffers[size_t(index)].data();
}

std::vector<int> TensorInterpreter::outputShape(int index) const
{
    if (index < 0 || size_t(index) >= d->outputs.size())
        return {};
    return Impl::dims(d->outputs[size_t(index)].second);
}

const float* TensorInterpreter::outputData(int index) const
{
    if (!d->allocated || index < 0 || size_t(index) >= d->outputs.size() ||
        d->outputs[size_t(index)].second.GetDataType() != armnn::DataType::Float32)
        return nullptr;
    return d->outputBuffers[size_t(index)].data();
}

long long TensorInterpreter::outputCount(int index) const
{
    if (index < 0 || size_t(index) >= d->outputs.size())
        return 0;
    return d->outputs[size_t(index)].second.GetNumElements();
}

// Has no effect, since load asks for CpuRef alone.
void TensorInterpreter::setUseNnapi(bool) {}

void TensorInterpreter::setThreadCount(int) {}

bool TensorInterpreter::invoke()
{
    if (!d->loaded || !d->allocated)
        return false;
    try {
        armnn::InputTensors in;
        armnn::OutputTensors out;
        // The tensors wrap the buffers without copying them, so the caller's writes through
        // inputData are what the network reads, and its results land where outputData points.
        for (size_t i = 0; i < d->inputs.size(); ++i)
            in.emplace_back(d->inputs[i].first, armnn::ConstTensor(d->inputs[i].second, d->inputBuffers[i].data()));
        for (size_t i = 0; i < d->outputs.size(); ++i)
            out.emplace_back(d->outputs[i].first, armnn::Tensor(d->outputs[i].second, d->outputBuffers[i].data()));
        return d->runtime->EnqueueWorkload(d->network, in, out) == armnn::Status::Success;
    } catch (const armnn::Exception&) {
    } catch (const std::exception&) {
    }
    return false;
}
