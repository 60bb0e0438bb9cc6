#pragma once

#include "MatchRow.h"

namespace quorvel {

// How a station's row differs between two refreshes, as the operator sees it: not at all, only
// in the ages of its reports (whole seconds, the you and them cells), or in anything else.
enum class RowChange { none, ages, facts };

RowChange rowChange(const MatchRow &before, const MatchRow &after);

// The same for two rows known to differ at most in their refresh moment: none or ages.
RowChange ageChange(const MatchRow &before, const MatchRow &after);

} // namespace quorvel
