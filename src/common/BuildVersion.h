#pragma once

#include <QString>

namespace quorvel {

// The program's version as the build recorded it: the release number of the CMake project and,
// when built from a git checkout, the commit. Shared by quorvel and quorvel-tool.
namespace BuildVersion {

// The release number, e.g. "0.10".
QString number();
// The commit built from (12 hex digits, "-modified" appended when the checkout had uncommitted
// changes), or empty when the sources did not come from a git checkout.
QString commit();
// What --version shows after the program name: "0.10 (commit 5756517b5f80)", or "0.10".
QString text();
// For main(), before anything else is built: when the only argument is --version, prints
// "<program> <text()>" on standard output and answers true.
bool printIfAsked(const char *program, int argc, char **argv);

} // namespace BuildVersion
} // namespace quorvel
