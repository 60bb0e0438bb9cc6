#include "LargeJsonString.h"

#include <algorithm>

namespace quorvel {

namespace {

// Reads the document's top level, skipping values, without checking them.
class Scanner {
public:
    explicit Scanner(QByteArrayView text) : m_text(text) {}

    bool atEnd() const { return m_at >= m_text.size(); }
    qsizetype at() const { return m_at; }
    char peek() const { return atEnd() ? '\0' : m_text[m_at]; }

    void skipBlanks()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_at;
    }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }
    // A string from its opening quote to just past the closing one.
    bool skipString()
    {
        if (!take('"'))
            return false;
        while (!atEnd()) {
            const char c = m_text[m_at++];
            if (c == '"')
                return true;
            if (c == '\\')
                ++m_at;
        }
        return false;
    }
    // Any value: a string, an object or array (nested ones counted), or a word or number.
    bool skipValue()
    {
        if (peek() == '"')
            return skipString();
        if (peek() == '{' || peek() == '[') {
            int depth = 0;
            while (!atEnd()) {
                const char c = peek();
                if (c == '"') {
                    if (!skipString())
                        return false;
                    continue;
                }
                ++m_at;
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0)
                    return true;
            }
            return false;
        }
        const qsizetype start = m_at;
        while (!atEnd() && peek() != ',' && peek() != '}' && peek() != ']' && peek() != ' ' && peek() != '\t'
               && peek() != '\n' && peek() != '\r')
            ++m_at;
        return m_at > start;
    }

private:
    QByteArrayView m_text;
    qsizetype m_at = 0;
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The text between the quotes of a JSON string; nothing for anything the JSON reader might
// read differently or refuse.
std::optional<QString> decode(QByteArrayView quoted)
{
    QString out;
    out.reserve(quoted.size());
    qsizetype run = 0; // start of the plain bytes not yet copied
    // Plain bytes go over in pieces, each ending before the start of a character, so that no
    // second copy of a long run is ever made.
    const auto flush = [&](qsizetype end) {
        constexpr qsizetype kPiece = 64 * 1024;
        while (run < end) {
            qsizetype cut = std::min(end, run + kPiece);
            while (cut < end && cut > run && (uchar(quoted[cut]) & 0xC0) == 0x80)
                --cut;
            const QByteArrayView piece = quoted.sliced(run, cut - run);
            if (!piece.isValidUtf8())
                return false;
            out += QString::fromUtf8(piece);
            run = cut;
        }
        return true;
    };
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        const auto c = uchar(quoted[i]);
        if (c < 0x20)
            return std::nullopt;
        if (c != '\\')
            continue;
        if (!flush(i) || i + 1 >= quoted.size())
            return std::nullopt;
        const char escape = quoted[++i];
        switch (escape) {
        case '"':
        case '\\':
        case '/':
            out += QChar(escape);
            break;
        case 'b':
            out += QChar(u'\b');
            break;
        case 'f':
            out += QChar(u'\f');
            break;
        case 'n':
            out += QChar(u'\n');
            break;
        case 'r':
            out += QChar(u'\r');
            break;
        case 't':
            out += QChar(u'\t');
            break;
        case 'u': {
            if (i + 4 >= quoted.size())
                return std::nullopt;
            char16_t unit = 0;
            for (int k = 1; k <= 4; ++k) {
                const int digit = hexDigit(quoted[i + k]);
                if (digit < 0)
                    return std::nullopt;
                unit = char16_t(unit * 16 + digit);
            }
            // Each escape is one UTF-16 unit, as the JSON reader takes it; a pair written as
            // two escapes becomes the pair again.
            out += QChar(unit);
            i += 4;
            break;
        }
        default:
            return std::nullopt;
        }
        run = i + 1;
    }
    if (!flush(quoted.size()))
        return std::nullopt;
    return out;
}

} // namespace

std::optional<LargeJsonString> LargeJsonString::split(QByteArrayView body, QByteArrayView name)
{
    Scanner scan(body);
    scan.skipBlanks();
    if (!scan.take('{'))
        return std::nullopt;
    qsizetype valueStart = -1, valueEnd = -1;
    scan.skipBlanks();
    if (!scan.take('}')) {
        for (;;) {
            scan.skipBlanks();
            const qsizetype keyStart = scan.at();
            if (!scan.skipString())
                return std::nullopt;
            const QByteArrayView key = body.sliced(keyStart + 1, scan.at() - keyStart - 2);
            if (key.contains('\\'))
                return std::nullopt; // compared as written, so never written with escapes
            scan.skipBlanks();
            if (!scan.take(':'))
                return std::nullopt;
            scan.skipBlanks();
            const qsizetype start = scan.at();
            if (!scan.skipValue())
                return std::nullopt;
            if (key == name) {
                if (valueStart >= 0 || body[start] != '"')
                    return std::nullopt;
                valueStart = start;
                valueEnd = scan.at();
            }
            scan.skipBlanks();
            if (scan.take('}'))
                break;
            if (!scan.take(','))
                return std::nullopt;
        }
    }
    scan.skipBlanks();
    if (!scan.atEnd() || valueStart < 0)
        return std::nullopt;
    std::optional<QString> value = decode(body.sliced(valueStart + 1, valueEnd - valueStart - 2));
    if (!value)
        return std::nullopt;
    QByteArray rest;
    rest.reserve(body.size() - (valueEnd - valueStart) + 2);
    rest.append(body.first(valueStart)).append("\"\"").append(body.sliced(valueEnd));
    return LargeJsonString{std::move(rest), std::move(*value)};
}

} // namespace quorvel
