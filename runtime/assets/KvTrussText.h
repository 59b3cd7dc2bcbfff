#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/assets/KvTruss.h"

// The truss file format: one JSON object whose keys are KvTruss's field names,
// each holding an array (numbers; {"x", "y", "z"} objects for nodePosition;
// {"name", "indices"} objects for the sets). Absent keys leave their field
// empty, other keys are ignored.
class KvTrussText {
public:
    // The truss of `_text`; none, with one warning naming `_source`, when the
    // text is not a JSON object or a known key holds a value of the wrong kind
    // (an index that is no 32-bit integer, a float that is no number, ...).
    static std::shared_ptr<KvTruss> Read(std::string_view _text, std::string_view _source);
    // Every key in field order, one per line, floats with the digits that read
    // back as the same float, so writing what was read gives the same bytes.
    static std::string Write(const KvTruss& _truss);
    // The shortest text of a float that reads back as the same float through a
    // double (the way JSON readers parse numbers).
    static std::string FloatText(float _value);
};
