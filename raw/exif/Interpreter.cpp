#include "raw/exif/Interpreter.h"

#include "raw/exif/Tag.h"
#include "raw/exif/TagAttributeRow.h"

#include <cerrno>
#include <cstdlib>

Interpreter::~Interpreter() = default;

std::string Interpreter::toString(const Tag& tag) const
{
    std::string text = tag.toString();
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool Interpreter::fromString(Tag& tag, const std::string& text) const
{
    if (tag.type() == Tag::Short || tag.type() == Tag::Long) {
        errno = 0;
        char* end = nullptr;
        const long long v = std::strtoll(text.c_str(), &end, 10);
        if (end == text.c_str() || errno != 0)
            return false;
        const int size = Tag::typeSize(tag.type());
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        for (int i = 0; i < size; ++i) {
            const uint8_t b = uint8_t((unsigned long long)v >> (8 * i));
            bytes[size_t(tag.bigEndian() ? size - 1 - i : i)] = b;
        }
        tag.setValue(tag.type(), std::move(bytes));
        return true;
    }
    std::vector<uint8_t> bytes(text.begin(), text.end());
    tag.setValue(tag.type(), std::move(bytes));
    return true;
}

double Interpreter::toDouble(const Tag& tag, int offset, int type) const
{
    return tag.readDouble(offset, type);
}

int Interpreter::toInt(const Tag& tag, int offset, int type) const
{
    return tag.readInt(offset, type);
}

ChoiceInterpreter::~ChoiceInterpreter() = default;

std::string ChoiceInterpreter::toString(const Tag& tag) const
{
    const auto it = m_choices.find(int32_t(tag.toInt(0, 0)));
    return it != m_choices.end() ? it->second : tag.toString();
}

const TagAttributeRow* findTagAttributeRow(const TagAttributeRow* table, uint16_t tagId)
{
    for (const TagAttributeRow* row = table; row && row->ignore != -1; ++row)
        if (row->tagId == tagId)
            return row;
    return nullptr;
}
