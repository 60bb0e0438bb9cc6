#pragma once

#include "dxcc/CTYDatabase.h"

#include <memory>

namespace quorvel::test {

// The country file the program ships, read once per process: every store and core a test
// builds gets a copy of it (DXCCSources::bundledDatabase) instead of reading it again.
std::shared_ptr<const CTYDatabase> shippedCountryDatabase();

} // namespace quorvel::test
