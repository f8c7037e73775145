#pragma once

#include <QString>
#include <QVariant>

class QIODevice;

// Readers of the action descriptor values inside ".grd" files. The input is outside data: every
// reader checks a length or count against the bytes left before reading or allocating, and the
// tree may not nest deeper than kMaxDepth, so a bad file ends the decode with failed set.
namespace CoGradientPolyEngine {

struct GrdReadState {
    static constexpr int kMaxDepth = 32;
    int depth = 0;
    bool failed = false;
    // The device's size when reading began, or -1 to ask the device: a file's size costs a
    // system call, and a preset file takes one per field.
    qint64 size = -1;
};

class BaseT {
public:
    explicit BaseT(GrdReadState& state) : m_state(state) {}
    virtual ~BaseT();
    virtual QVariant read(QIODevice* device) = 0;

protected:
    QVariant fail();
    bool failed() const { return m_state.failed; }
    qint64 remaining(QIODevice* device) const;
    bool take(QIODevice* device, char* to, qint64 n);
    bool readInt32(QIODevice* device, qint32* value);
    bool readDouble(QIODevice* device, double* value);
    // A length-prefixed ID; a length of 0 means a four-byte code follows.
    QString readId(QIODevice* device);

    GrdReadState& m_state;
};

// Bytes as UTF-8 text, cut at the first zero byte.
class StringT : public BaseT {
public:
    StringT(GrdReadState& state, qint64 length) : BaseT(state), m_length(length) {}
    QVariant read(QIODevice* device) override;

private:
    qint64 m_length;
};

// UTF-16BE units; the units before the last NUL unit are kept (all of them when there is none).
class UnicodeT : public BaseT {
public:
    UnicodeT(GrdReadState& state, qint64 count) : BaseT(state), m_count(count) {}
    QVariant read(QIODevice* device) override;

private:
    qint64 m_count;
};

class ObjcT : public BaseT {
public:
    using BaseT::BaseT;
    QVariant read(QIODevice* device) override;
};

class VlLsT : public BaseT {
public:
    using BaseT::BaseT;
    QVariant read(QIODevice* device) override;
};

class DoubT : public BaseT {
public:
    using BaseT::BaseT;
    QVariant read(QIODevice* device) override;
};

class UntFT : public BaseT {
public:
    using BaseT::BaseT;
    QVariant read(QIODevice* device) override;
};

class TextT : public BaseT {
public:
    using BaseT::BaseT;
    QVariant read(QIODevice* device) override;
};

class EnumT : public BaseT {
public:
    using BaseT::BaseT;
    QVariant read(QIODevice* device) override;
};

class LongT : public BaseT {
public:
    using BaseT::BaseT;
    QVariant read(QIODevice* device) override;
};

class BoolT : public BaseT {
public:
    using BaseT::BaseT;
    QVariant read(QIODevice* device) override;
};

class TdtdT : public BaseT {
public:
    using BaseT::BaseT;
    QVariant read(QIODevice* device) override;
};

// A key of the given length (0: a four-byte code) and one type-and-value pair:
// "name" -> key, "value" -> the pair's map.
class KeyValueT : public BaseT {
public:
    KeyValueT(GrdReadState& state, qint64 keyLength) : BaseT(state), m_keyLength(keyLength) {}
    QVariant read(QIODevice* device) override;
    // The same two parts without the map around them; false once the read has failed.
    bool readPair(QIODevice* device, QString* key, QVariant* value);

private:
    qint64 m_keyLength;
};

// One type code and the value of that type: "name" -> code, "value" -> decoded value.
class Discriptor : public BaseT {
public:
    using BaseT::BaseT;
    QVariant read(QIODevice* device) override;
};

} // namespace CoGradientPolyEngine
