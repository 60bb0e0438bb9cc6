#include "ReceivedQSOProgress.h"

#include "radio/TextRules.h"

namespace quorvel {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A signal report as FT8 sends it: -10, +05, R-10, R+05 (ASCII sign, two digits).
bool isSignalReport(QStringView word)
{
    if (word.startsWith(u'R'))
        word = word.sliced(1);
    return word.size() == 3 && (word[0] == u'+' || word[0] == u'-') && isAsciiDigit(word[1])
        && isAsciiDigit(word[2]);
}

} // namespace

bool ReceivedQSOProgress::observe(const Key &key, const Decode &decode, bool addressedToMe)
{
    const Timestamp time = decode.time();
    for (auto it = m_exchanges.begin(); it != m_exchanges.end();) {
        if (time - *it > kExchangeLifetime)
            it = m_exchanges.erase(it);
        else
            ++it;
    }

    const auto entry = m_exchanges.find(key);
    const bool laterThanEntry = entry != m_exchanges.end() && time > *entry;

    const QString upper = upperCased(decode.text());
    const Words words = splitWhiteSpace(upper);
    if (addressedToMe && words.size() == 3) {
        const QStringView last = words[2];
        if (last == u"73" || last == u"RR73") {
            if (!laterThanEntry)
                return false;
            m_exchanges.erase(entry);
            return true;
        }
        if (last == u"RRR" || isSignalReport(last)) {
            if (entry == m_exchanges.end())
                m_exchanges.insert(key, time);
            else if (*entry < time)
                *entry = time;
            return false;
        }
    }

    // Anything else the station sends afterwards (a CQ, a call to someone else) ends the
    // exchange with us.
    if (laterThanEntry)
        m_exchanges.erase(entry);
    return false;
}

} // namespace quorvel
