#include "CTYDatabase.h"

#include "radio/TextRules.h"

#include <QVarLengthArray>

#include <array>
#include <cmath>

namespace quorvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// A file needs at least this many entries to count as a country file and not, say, an error page.
constexpr qsizetype kMinimumPrefixes = 301;
constexpr qsizetype kMinimumExact = 101;

bool isContinent(QStringView code)
{
    static constexpr std::array<QStringView, 7> kContinents{u"EU", u"AS", u"AF", u"NA", u"SA", u"OC", u"AN"};
    for (QStringView known : kContinents)
        if (code == known)
            return true;
    return false;
}


// Everything of an alias before its first override: (CQ) [ITU] {continent} <lat/lon> ~offset~.
QStringView aliasBase(QStringView alias)
{
    for (qsizetype i = 0; i < alias.size(); ++i) {
        const char16_t c = alias[i].unicode();
        if (c == u'(' || c == u'[' || c == u'{' || c == u'<' || c == u'~')
            return alias.first(i);
    }
    return alias;
}

std::optional<QStringView> continentOverride(QStringView alias)
{
    const qsizetype open = alias.indexOf(u'{');
    if (open < 0)
        return std::nullopt;
    const qsizetype close = alias.indexOf(u'}', open + 1);
    if (close < 0)
        return std::nullopt;
    return alias.sliced(open + 1, close - open - 1);
}

int charClass(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'0' && u <= u'9')
        return 26 + (u - u'0');
    return u == u'/' ? 36 : 37;
}

std::size_t pairClass(QStringView text)
{
    return std::size_t(charClass(text[0]) * 38 + charClass(text[1]));
}

// LH is dropped too: lighthouse activations sign /LH (IT9NCO/LH), and read as a location
// prefix it would put every lighthouse in Norway. Someone operating from Norway signs /LA.
bool isPortableSuffix(QStringView part)
{
    return part == u"P" || part == u"M" || part == u"QRP" || part == u"QRPP" || part == u"LH";
}

} // namespace

Expected<CTYDatabase, CTYError> CTYDatabase::build(QStringView text)
{
    CTYDatabase db;

    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(u';', start);
        const QStringView piece = end < 0 ? text.sliced(start) : text.sliced(start, end - start);

        // The eight header fields; a piece with fewer is not a record (the tail after the last ";").
        std::array<QStringView, 8> header;
        qsizetype fieldStart = 0;
        std::size_t fields = 0;
        while (fields < header.size()) {
            const qsizetype colon = piece.indexOf(u':', fieldStart);
            if (colon < 0)
                break;
            header[fields++] = piece.sliced(fieldStart, colon - fieldStart);
            fieldStart = colon + 1;
        }
        if (fields == header.size())
            db.addRecord(header, piece.sliced(fieldStart));

        if (end < 0)
            break;
        start = end + 1;
    }

    if (db.m_prefixes.size() < kMinimumPrefixes || db.m_exact.size() < kMinimumExact)
        return CTYError{};
    db.buildPrefixFilter();
    return db;
}

void CTYDatabase::buildPrefixFilter()
{
    m_prefixLengths.assign(std::size_t(kCharClasses * kCharClasses), 0);
    m_prefixes.forEach([this](QStringView prefix, const CTYEntry &) {
        m_longestPrefix = std::max(m_longestPrefix, prefix.size());
        if (prefix.size() == 1)
            m_oneCharPrefix[charClass(prefix[0])] = true;
        else if (prefix.size() >= 2)
            m_prefixLengths[pairClass(prefix)] |= prefix.size() < 31 ? 1u << prefix.size() : kLongPrefixes;
    });
}

void CTYDatabase::addRecord(const std::array<QStringView, 8> &header, QStringView aliases)
{
    const QStringView asRead = trimmedView(header[7]);
    // European Turkey is no entity of its own but TA1 belongs to TA: fold it in.
    const bool europeanTurkey = asRead == u"*TA1";
    const QStringView primary = europeanTurkey ? u"TA" : asRead;
    if (primary.isEmpty() || primary.startsWith(u'*'))
        return;
    // CTY.DAT files Antarctica under SA; it is its own continent.
    const QStringView continentView = primary == u"CE9" ? u"AN" : trimmedView(header[3]);
    if (!isContinent(continentView))
        return;

    const CTYEntry own{primary.toString(), continentView.toString()};
    const quint32 ownExact = m_exact.entryNumber(own);
    const quint32 ownPrefix = m_prefixes.entryNumber(own);
    const QStringView name = trimmedView(header[0]);
    if (!europeanTurkey && !name.isEmpty()) {
        m_areaNames.insert_or_assign(own.prefix, name.toString());
        const auto latitude = parseDecimal(trimmedView(header[4]));
        const auto westLongitude = parseDecimal(trimmedView(header[5]));
        if (latitude && westLongitude && std::abs(*latitude) <= 90 && std::abs(*westLongitude) <= 180)
            m_areaCenters.insert_or_assign(own.prefix, GeoPoint{*latitude, -*westLongitude});
    }

    qsizetype aliasStart = 0;
    while (aliasStart <= aliases.size()) {
        qsizetype comma = aliases.indexOf(u',', aliasStart);
        if (comma < 0)
            comma = aliases.size();
        const QStringView alias = trimmedView(aliases.sliced(aliasStart, comma - aliasStart));
        aliasStart = comma + 1;

        if (alias.startsWith(u"=VER") && alias != u"=VERSION")
            m_version = alias.sliced(1).toString();
        const QStringView base = aliasBase(alias);
        if (base.isEmpty())
            continue;
        const bool exactCall = base.startsWith(u'=');
        CTYTable &table = exactCall ? m_exact : m_prefixes;
        quint32 entry = exactCall ? ownExact : ownPrefix;
        if (const auto continent = continentOverride(alias))
            entry = table.entryNumber({own.prefix, continent->toString()});
        table.insertOrAssign(exactCall ? base.sliced(1) : base, entry);
    }

    // Last, so the primary prefix always maps to the record's own continent.
    m_prefixes.insertOrAssign(europeanTurkey ? u"TA1"_s : own.prefix, ownPrefix);
}

std::optional<CTYEntry> CTYDatabase::lookup(QStringView call) const
{
    if (const CTYEntry *entry = find(call))
        return *entry;
    return std::nullopt;
}

const CTYEntry *CTYDatabase::find(QStringView call) const
{
    // Calls are short ASCII nearly always: upper-case them on the stack instead of allocating,
    // noting on the way whether a "/" makes a compound call. The loop has no branch per
    // character; anything outside ASCII is sent to the general path afterwards.
    constexpr qsizetype kOnStack = 48;
    const qsizetype n = call.size();
    char16_t upper[kOnStack];
    char16_t seen = 0;
    bool hasSlash = false;
    bool hasNul = false;
    if (n <= kOnStack) {
        const char16_t *in = reinterpret_cast<const char16_t *>(call.utf16());
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = in[i];
            seen |= c;
            upper[i] = char16_t(c - (char16_t(c - u'a') < 26 ? 32 : 0));
            hasSlash |= c == u'/';
            hasNul |= c == 0;
        }
    }
    if (n > kOnStack || seen >= 0x80) {
        const QString decoded = upperCased(call);
        return findNormalised(decoded, decoded.contains(u'/'));
    }
    // The first eight characters packed as CTYTable packs keys, for the table probes.
    quint64 head = 0;
    if (!hasNul) {
        for (qsizetype i = std::min<qsizetype>(n, 8) - 1; i >= 0; --i)
            head = head << 8 | upper[i];
    }
    return findNormalised(QStringView(upper, n), hasSlash, head);
}

quint64 CTYDatabase::packedHead(QStringView text)
{
    return CTYTable::pack(text.first(std::min<qsizetype>(text.size(), 8)));
}

const CTYEntry *CTYDatabase::findNormalised(QStringView upper, bool hasSlash, quint64 head) const
{
    // Decoded messages show hashed calls as <CALL>.
    const auto isWrapping = [](QChar c) { return c == u'<' || c == u'>' || c == u' '; };
    qsizetype begin = 0;
    qsizetype end = upper.size();
    while (begin < end && isWrapping(upper[begin]))
        ++begin;
    while (end > begin && isWrapping(upper[end - 1]))
        --end;
    const QStringView call = upper.sliced(begin, end - begin);
    if (head == 0 || call.size() != upper.size())
        head = packedHead(call);
    if (const CTYEntry *entry = m_exact.find(call, call.size() <= 8 ? head : 0))
        return entry;
    if (!hasSlash)
        return longestPrefix(call, head);

    QVarLengthArray<QStringView, 8> parts;
    qsizetype partStart = 0;
    while (true) {
        const qsizetype slash = call.indexOf(u'/', partStart);
        parts.append(call.sliced(partStart, (slash < 0 ? call.size() : slash) - partStart));
        if (slash < 0)
            break;
        partStart = slash + 1;
    }
    while (!parts.isEmpty() && isPortableSuffix(parts.last()))
        parts.removeLast();
    for (QStringView part : parts)
        if (part == u"MM" || part == u"AM") // maritime and aeronautical mobile count for no entity
            return nullptr;

    if (parts.size() == 1) {
        if (const CTYEntry *entry = m_exact.find(parts[0]))
            return entry;
        return longestPrefix(parts[0]);
    }
    if (parts.size() != 2)
        return nullptr;

    const QStringView a = parts[0];
    const QStringView b = parts[1];
    // The parts are consecutive from the start, so "A/B" is the front of the call.
    if (const CTYEntry *entry = m_exact.find(call.first(a.size() + 1 + b.size())))
        return entry;
    // The shorter part is the location prefix; a single character is only a call area.
    if (a.size() < b.size()) {
        if (const CTYEntry *entry = longestPrefix(a))
            return entry;
    }
    if (b.size() < a.size() && b.size() >= 2)
        return longestPrefix(b);
    return nullptr;
}

const CTYEntry *CTYDatabase::longestPrefix(QStringView text, quint64 head) const
{
    // Every prefix of up to eight characters packs to the lowest bytes of head.
    const auto packedPrefix = [&](qsizetype k) {
        if (k > 8)
            return quint64(0);
        if (head != 0)
            return k == 8 ? head : head & ((quint64(1) << (8 * k)) - 1);
        return CTYTable::pack(text.first(k));
    };
    const qsizetype longest = std::min(text.size(), m_longestPrefix);
    if (longest >= 2) {
        const quint32 lengths = m_prefixLengths[pairClass(text)];
        for (qsizetype k = longest; k >= 2; --k) {
            const bool present = k < 31 ? (lengths >> k & 1) : (lengths & kLongPrefixes);
            if (!present)
                continue;
            if (const CTYEntry *entry = m_prefixes.find(text.first(k), packedPrefix(k)))
                return entry;
        }
    }
    if (longest >= 1 && m_oneCharPrefix[charClass(text[0])])
        return m_prefixes.find(text.first(1), packedPrefix(1));
    return nullptr;
}

} // namespace quorvel
