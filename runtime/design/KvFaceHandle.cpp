/*
 * Builds a face's name from its three current node indices.
 */
#include "runtime/design/KvFaceHandle.h"

std::string KvFaceHandle::Name() const {
    return "F(" + std::to_string(node0) + "," + std::to_string(node1) + "," + std::to_string(node2) + ")";
}
