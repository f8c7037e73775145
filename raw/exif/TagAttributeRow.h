#pragma once

#include <cstdint>

class Interpreter;

// A row of a maker's tag attribute table: how a tag of one directory is named, typed and shown.
// Type 98 means the tag's own type; a table ends with a row whose ignore value is -1.
struct TagAttributeRow {
    int ignore;
    int action;
    int editable;
    const TagAttributeRow* subTable;
    uint16_t tagId;
    int type;
    const char* name;
    const Interpreter* interpreter;
};

// The row of tagId in a table, or null.
const TagAttributeRow* findTagAttributeRow(const TagAttributeRow* table, uint16_t tagId);
