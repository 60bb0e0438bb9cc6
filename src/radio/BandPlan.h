#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace quorvel {

// The band of a dial frequency in Hz ("20m" for 14,074,000 Hz); thirteen amateur bands from
// 160 m to 2 m, limits inclusive. Any other frequency, including 0, has no band.
std::optional<QString> band(quint64 hertz);

// The band of a PSK Reporter reception report: its "b" text, else its "f" frequency (a number
// or a decimal text in Hz). Band texts outside the plan pass through lower-cased.
std::optional<QString> spotBand(const QJsonObject &spot);
// The same from the members already read: "b" when it is a JSON string, "f" when it is a JSON
// number (fNumber) or a JSON string (fText).
std::optional<QString> spotBand(const std::optional<QString> &b, std::optional<double> fNumber,
                                const std::optional<QString> &fText);

} // namespace quorvel
