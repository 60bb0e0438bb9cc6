#pragma once

#include "radio/Expected.h"

namespace quorvel {

// The one error of every reader of outside data: a field runs past the end, a count is over
// its limit, or a value that identifies the format is wrong.
enum class ParseError { Short };

template <class T>
using Parsed = Expected<T, ParseError>;

} // namespace quorvel
