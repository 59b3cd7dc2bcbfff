/*
 * Builds a link's name from its two current node indices.
 */
#include "runtime/design/KvLinkHandle.h"

std::string KvLinkHandle::Name() const { return "L(" + std::to_string(node0) + "," + std::to_string(node1) + ")"; }
