#!/usr/bin/env python3
"""Writes tiny TensorFlow Lite models with the interfaces of the program's neural-network filters,
for tests and benchmarks (trained models cannot be made here, so none is shipped):

  style OUT [--side S] [--style-weight A] [--content-weight B]
      inputs 0 (style) and 1 (content) float32 [1, S, S, 3]; output 0 = A * style + B * content
      (MUL and ADD; the defaults 0.5 and 0.5 give their mean)
  x4 OUT [--side N] [--scale K] [--gain G]
      input float32 [1, N, N, 3]; output [1, K N, K N, 3] (RESIZE_BILINEAR, then MUL by G when
      G is not 1)
  conv OUT --input-shape 1,H,W,C --output-channels K [--weights ...] [--bias ...] [--bias-rest V]
           [--input-type float32|uint8]
      one CONV_2D 1 x 1: output channel k = sum_c weights[k * C + c] * input_c + bias[k]; weights
      not given are 0, biases not given are --bias-rest (0)
  unsupported OUT
      a float32 [1, 4, 4, 3] model whose one operator the runner does not know
  mismatched OUT
      an ADD of [1, 4, 4, 3] and [1, 4, 5, 3], shapes that do not broadcast

Run with the system's python3 (python3-flatbuffers). Tables are written field by field in the
slot order of the TensorFlow Lite schema, identifier "TFL3".
"""

import argparse
import struct
import sys

try:
    import flatbuffers
except ImportError:  # reported once the command line is read, so --help works without it
    flatbuffers = None

# Schema constants used here.
FLOAT32, INT32, UINT8 = 0, 2, 3
OP_ADD, OP_CONV_2D, OP_MUL, OP_RESIZE_BILINEAR, OP_HASHTABLE_LOOKUP = 0, 3, 18, 23, 10
OPT_NONE, OPT_CONV2D, OPT_ADD, OPT_RESIZE_BILINEAR, OPT_MUL = 0, 1, 11, 15, 21
PADDING_VALID = 1


class Model:
    def __init__(self):
        self.tensors = []   # (name, shape, type, buffer index)
        self.buffers = [b""]  # buffer 0 is the empty one by convention
        self.operators = []  # (opcode index, inputs, outputs, options type, options writer)
        self.opcodes = []
        self.inputs = []
        self.outputs = []

    def tensor(self, name, shape, ttype=FLOAT32, data=None):
        buffer = 0
        if data is not None:
            self.buffers.append(data)
            buffer = len(self.buffers) - 1
        self.tensors.append((name, shape, ttype, buffer))
        return len(self.tensors) - 1

    def op(self, code, inputs, outputs, options_type=OPT_NONE, options=None):
        if code not in self.opcodes:
            self.opcodes.append(code)
        self.operators.append((self.opcodes.index(code), inputs, outputs, options_type, options))

    def write(self):
        b = flatbuffers.Builder(1024)

        def int_vector(values):
            b.StartVector(4, len(values), 4)
            for v in reversed(values):
                b.PrependInt32(v)
            return b.EndVector()

        def table_vector(offsets):
            b.StartVector(4, len(offsets), 4)
            for o in reversed(offsets):
                b.PrependUOffsetTRelative(o)
            return b.EndVector()

        buffers = []
        for data in self.buffers:
            vec = None
            if data:
                b.StartVector(1, len(data), 16)
                for byte in reversed(data):
                    b.PrependUint8(byte)
                vec = b.EndVector()
            b.StartObject(1)
            if vec is not None:
                b.PrependUOffsetTRelativeSlot(0, vec, 0)
            buffers.append(b.EndObject())

        tensors = []
        for name, shape, ttype, buffer in self.tensors:
            name_off = b.CreateString(name)
            shape_off = int_vector(shape)
            b.StartObject(8)
            b.PrependUOffsetTRelativeSlot(0, shape_off, 0)
            b.PrependInt8Slot(1, ttype, FLOAT32)
            b.PrependUint32Slot(2, buffer, 0)
            b.PrependUOffsetTRelativeSlot(3, name_off, 0)
            tensors.append(b.EndObject())

        operators = []
        for opcode, inputs, outputs, options_type, options in self.operators:
            in_off = int_vector(inputs)
            out_off = int_vector(outputs)
            opt_off = options(b) if options else None
            b.StartObject(9)
            b.PrependUint32Slot(0, opcode, 0)
            b.PrependUOffsetTRelativeSlot(1, in_off, 0)
            b.PrependUOffsetTRelativeSlot(2, out_off, 0)
            if opt_off is not None:
                b.PrependUint8Slot(3, options_type, 0)
                b.PrependUOffsetTRelativeSlot(4, opt_off, 0)
            operators.append(b.EndObject())

        tensors_off = table_vector(tensors)
        inputs_off = int_vector(self.inputs)
        outputs_off = int_vector(self.outputs)
        operators_off = table_vector(operators)
        name_off = b.CreateString("main")
        b.StartObject(5)
        b.PrependUOffsetTRelativeSlot(0, tensors_off, 0)
        b.PrependUOffsetTRelativeSlot(1, inputs_off, 0)
        b.PrependUOffsetTRelativeSlot(2, outputs_off, 0)
        b.PrependUOffsetTRelativeSlot(3, operators_off, 0)
        b.PrependUOffsetTRelativeSlot(4, name_off, 0)
        subgraph = b.EndObject()

        codes = []
        for code in self.opcodes:
            b.StartObject(4)
            b.PrependInt8Slot(0, code, 0)
            b.PrependInt32Slot(2, 1, 1)
            b.PrependInt32Slot(3, code, 0)
            codes.append(b.EndObject())

        codes_off = table_vector(codes)
        subgraphs_off = table_vector([subgraph])
        buffers_off = table_vector(buffers)
        description = b.CreateString("tiny test model")
        b.StartObject(5)
        b.PrependUint32Slot(0, 3, 0)
        b.PrependUOffsetTRelativeSlot(1, codes_off, 0)
        b.PrependUOffsetTRelativeSlot(2, subgraphs_off, 0)
        b.PrependUOffsetTRelativeSlot(3, description, 0)
        b.PrependUOffsetTRelativeSlot(4, buffers_off, 0)
        b.Finish(b.EndObject(), file_identifier=b"TFL3")
        return bytes(b.Output())


def floats(values):
    return struct.pack("<%df" % len(values), *values)


def activation_options(b):
    # AddOptions and MulOptions: fused_activation_function NONE (the default).
    b.StartObject(1)
    return b.EndObject()


def style_model(side, style_weight, content_weight):
    m = Model()
    shape = [1, side, side, 3]
    style = m.tensor("style", shape)
    content = m.tensor("content", shape)
    a = m.tensor("style_weight", [1, 1, 1, 1], data=floats([style_weight]))
    c = m.tensor("content_weight", [1, 1, 1, 1], data=floats([content_weight]))
    ws = m.tensor("weighted_style", shape)
    wc = m.tensor("weighted_content", shape)
    out = m.tensor("stylised", shape)
    m.op(OP_MUL, [style, a], [ws], OPT_MUL, activation_options)
    m.op(OP_MUL, [content, c], [wc], OPT_MUL, activation_options)
    m.op(OP_ADD, [ws, wc], [out], OPT_ADD, activation_options)
    m.inputs, m.outputs = [style, content], [out]
    return m


def x4_model(side, scale, gain=1.0):
    m = Model()
    image = m.tensor("tile", [1, side, side, 3])
    size = m.tensor("size", [2], INT32, struct.pack("<2i", side * scale, side * scale))
    out = m.tensor("enlarged", [1, side * scale, side * scale, 3])
    result = out

    def options(b):
        b.StartObject(4)  # new_height, new_width (unused), align_corners, half_pixel_centers
        return b.EndObject()

    m.op(OP_RESIZE_BILINEAR, [image, size], [out], OPT_RESIZE_BILINEAR, options)
    if gain != 1.0:
        g = m.tensor("gain", [1, 1, 1, 1], data=floats([gain]))
        result = m.tensor("scaled", [1, side * scale, side * scale, 3])
        m.op(OP_MUL, [out, g], [result], OPT_MUL, activation_options)
    m.inputs, m.outputs = [image], [result]
    return m


def conv_model(input_shape, channels, weights, bias, bias_rest, input_type):
    m = Model()
    n, h, w, c = input_shape
    kernel = [0.0] * (channels * c)
    kernel[: len(weights)] = weights[: len(kernel)]
    biases = (list(bias) + [bias_rest] * channels)[:channels]
    image = m.tensor("image", input_shape, input_type)
    filt = m.tensor("weights", [channels, 1, 1, c], data=floats(kernel))
    offs = m.tensor("bias", [channels], data=floats(biases))
    out = m.tensor("scores", [n, h, w, channels])

    def options(b):
        b.StartObject(6)
        b.PrependInt8Slot(0, PADDING_VALID, 0)
        b.PrependInt32Slot(1, 1, 0)
        b.PrependInt32Slot(2, 1, 0)
        b.PrependInt32Slot(4, 1, 1)
        b.PrependInt32Slot(5, 1, 1)
        return b.EndObject()

    m.op(OP_CONV_2D, [image, filt, offs], [out], OPT_CONV2D, options)
    m.inputs, m.outputs = [image], [out]
    return m


def unsupported_model():
    m = Model()
    image = m.tensor("image", [1, 4, 4, 3])
    out = m.tensor("out", [1, 4, 4, 3])
    m.op(OP_HASHTABLE_LOOKUP, [image], [out])
    m.inputs, m.outputs = [image], [out]
    return m


def mismatched_model():
    m = Model()
    a = m.tensor("a", [1, 4, 4, 3])
    b = m.tensor("b", [1, 4, 5, 3])
    out = m.tensor("sum", [1, 4, 5, 3])
    m.op(OP_ADD, [a, b], [out], OPT_ADD, activation_options)
    m.inputs, m.outputs = [a, b], [out]
    return m


def numbers(text, kind=float):
    return [kind(v) for v in text.split(",") if v.strip()] if text else []


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("kind", choices=["style", "x4", "conv", "unsupported", "mismatched"])
    parser.add_argument("out")
    parser.add_argument("--side", type=int)
    parser.add_argument("--scale", type=int, default=4)
    parser.add_argument("--gain", type=float, default=1.0)
    parser.add_argument("--style-weight", type=float, default=0.5)
    parser.add_argument("--content-weight", type=float, default=0.5)
    parser.add_argument("--input-shape", default="1,4,4,3")
    parser.add_argument("--output-channels", type=int, default=1)
    parser.add_argument("--weights", default="")
    parser.add_argument("--bias", default="")
    parser.add_argument("--bias-rest", type=float, default=0.0)
    parser.add_argument("--input-type", choices=["float32", "uint8"], default="float32")
    args = parser.parse_args(argv)
    if flatbuffers is None:
        parser.error("the flatbuffers module (python3-flatbuffers) is needed")

    if args.kind == "style":
        model = style_model(args.side or 256, args.style_weight, args.content_weight)
    elif args.kind == "x4":
        model = x4_model(args.side or 128, args.scale, args.gain)
    elif args.kind == "conv":
        shape = numbers(args.input_shape, int)
        if len(shape) != 4:
            parser.error("--input-shape takes four numbers")
        model = conv_model(shape, args.output_channels, numbers(args.weights), numbers(args.bias),
                           args.bias_rest, UINT8 if args.input_type == "uint8" else FLOAT32)
    elif args.kind == "mismatched":
        model = mismatched_model()
    else:
        model = unsupported_model()
    with open(args.out, "wb") as f:
        f.write(model.write())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
