#pragma once

#include <cstdint>
#include <string>

// One element of a truss as the designer edits it: a node, a link or a face.
// `index` is the element's place in its designer array (and in the asset).
class KvTrussHandle {
public:
    virtual ~KvTrussHandle() = default;

    // The display name, from the element's indices.
    virtual std::string Name() const = 0;

    int32_t index = -1;
    bool selected = false;
    bool hidden = false;

protected:
    KvTrussHandle() = default;
    KvTrussHandle(const KvTrussHandle&) = default;
    KvTrussHandle& operator=(const KvTrussHandle&) = default;
};
