#pragma once
// File-system facts that several modules need, read without side effects.

#include <sys/types.h>

namespace Common {

// The process's file-creation mask, read without changing it (setting the mask
// to read it would change it for every thread meanwhile). 022 when it cannot
// be read.
mode_t processUmask();

}  // namespace Common
