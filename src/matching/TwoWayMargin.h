#pragma once

#include <QStringView>

#include <optional>

namespace quorvel {

// How far the weaker direction of a path lies above what the mode can still decode: the
// smaller of (SNR we receive − limit) and (SNR the station reports of us − limit). The limits
// are the decoders' documented thresholds in the 2.5 kHz reference bandwidth WSJT-X reports
// in. A contact is most likely to complete with the station whose margin is largest.
namespace TwoWayMargin {

inline constexpr int kFT8Limit = -21; // dB
inline constexpr int kFT4Limit = -17; // dB

// The decoding limit of a mode ("FT8", "FT4"); none for every other mode.
std::optional<int> decodingLimit(QStringView mode);

// None when the mode has no known limit or either SNR is missing.
std::optional<int> margin(QStringView mode, std::optional<int> youReceive, std::optional<int> theyReport);

} // namespace TwoWayMargin

} // namespace quorvel
