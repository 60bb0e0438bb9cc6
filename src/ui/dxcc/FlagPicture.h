#pragma once

#include <QString>

#include <optional>

namespace quorvel {

enum class FlagPictureError {
    unreadable, // not a PNG or JPEG picture by its content, or it cannot be decoded or encoded
    unsaved,    // the folder or the file could not be written
};

// The longer side of an own flag picture at most, in pixels.
inline constexpr int kFlagPictureMaxSide = 512;

// Makes an own flag picture from a file the operator chose: reads it as PNG or JPEG by its
// content, whatever its name, with a photo's orientation applied, shrinks it to at most
// kFlagPictureMaxSide pixels on the longer side, and writes it as PNG to target atomically,
// creating the folder. Nothing is written unless the picture was read.
std::optional<FlagPictureError> storeFlagPicture(const QString &source, const QString &target);

} // namespace quorvel
