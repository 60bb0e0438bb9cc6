#pragma once

namespace quorvel {

// The background of a match table row; the widgets pick the colour of each.
enum class MatchRowStyle { white, gray, green, red };

// First matching rule wins: a finished QSO greys the row even when the station calls us, a
// station calling us is red even when worked, a POTA activator's CQ stays green even when
// worked, while an ordinary CQ of a worked station is grey.
constexpr MatchRowStyle choose(bool worked, bool cq, bool potaCQ, bool toMe, bool finishedQSO)
{
    if (finishedQSO)
        return MatchRowStyle::gray;
    if (toMe)
        return MatchRowStyle::red;
    if (potaCQ)
        return MatchRowStyle::green;
    if (worked)
        return MatchRowStyle::gray;
    if (cq)
        return MatchRowStyle::green;
    return MatchRowStyle::white;
}

} // namespace quorvel
