/*
 * Builds a node's name from the index its handle holds.
 */
#include "runtime/design/KvNodeHandle.h"

std::string KvNodeHandle::Name() const { return "N(" + std::to_string(index) + ")"; }
