// Acting on a listed station: calling it through WSJT-X, copying its call, marking it worked.

#include "App.h"

#include "AppTexts.h"

namespace quorvel {

namespace {

// A Reply is only worth sending while WSJT-X still shows the decode it answers.
constexpr Milliseconds kRouteLifetime = seconds(45);

} // namespace

void App::firstClick(int row)
{
    if (row >= 0 && row < m_keys.size())
        m_firstClickedKey = m_keys.at(row);
    else
        m_firstClickedKey.reset();
}

void App::doubleClickStation(const QString &column)
{
    // These columns act on single clicks.
    if (column == u"flag" || column == u"distance" || column == u"workedAction")
        return;
    if (!m_firstClickedKey || !m_keys.contains(*m_firstClickedKey))
        return;
    if (m_enableReply)
        callStation(*m_firstClickedKey);
    else
        copy(*m_firstClickedKey);
}

void App::callRowStation(const Key &key)
{
    if (m_enableReply)
        callStation(key);
}

void App::callStation(const Key &key)
{
    if (!m_enableReply || !m_keys.contains(key))
        return;
    const auto route = m_routes.constFind(key);
    if (route == m_routes.cend() || m_clock.now() - route->received > kRouteLifetime) {
        showLocal(AppTexts::noCurrentDecode());
        return;
    }
    // From the listening socket to the port the decode came from, whichever instance that was.
    if (const auto failure = m_udp.send(route->packet, route->peer))
        showLocal(AppTexts::replyFailed(failure->code));
    else
        showLocal(AppTexts::replySent(key.call, route->peer.identifier()));
}

void App::copy(const Key &key)
{
    emit clipboardText(key.call);
}

void App::markRowWorked(const Key &key)
{
    if (!m_keys.contains(key))
        return;
    rememberLoggedQSO(key.call, key.band);
    refresh();
}

} // namespace quorvel
