#pragma once

#include <cstdint>
#include <map>
#include <string>

class Tag;

// Turns a tag's value into display text and back. The base shows the raw value text; the
// conversions read the value as the tag's directory stores it.
class Interpreter {
public:
    virtual ~Interpreter();
    virtual std::string toString(const Tag& tag) const;
    // A tag of type 3 or 4 takes the text's integer in its directory's byte order; any other
    // tag takes the text itself. False when the text is no integer for a numeric tag.
    virtual bool fromString(Tag& tag, const std::string& text) const;
    virtual double toDouble(const Tag& tag, int offset, int type) const;
    virtual int toInt(const Tag& tag, int offset, int type) const;
};

// A fixed table from a value to a text; a value not in the table shows the raw value text.
class ChoiceInterpreter : public Interpreter {
public:
    ~ChoiceInterpreter() override;
    std::string toString(const Tag& tag) const override;

protected:
    std::map<int32_t, std::string> m_choices;
};
