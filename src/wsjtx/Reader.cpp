#include "Reader.h"

#include "radio/TextRules.h"

namespace quorvel {

Parsed<QString> Reader::string()
{
    const auto bytes = stringBytes();
    if (!bytes)
        return bytes.error();
    return decodeUtf8(*bytes);
}

} // namespace quorvel
