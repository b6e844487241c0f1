#include "xmpp_talk_catch_up.h"

namespace nim_backend {

namespace {

// The first connection's time is taken this much early, so that a message
// archived as it came up is read back rather than lost.
constexpr int64_t kFirstConnectionMarginMs = 1000;

} // namespace

bool TalkCatchUp::connectionUp(int connection, int64_t nowMs)
{
    if (m_connectedBefore)
        return true;
    m_connectedBefore = true;
    m_firstConnection = connection;
    m_firstConnectedMs = nowMs - kFirstConnectionMarginMs;
    return false;
}

void TalkCatchUp::archiveNewestAt(int connection, const QString &newestId)
{
    if (m_startKnown || connection != m_firstConnection)
        return;
    m_startKnown = true;
    m_afterId = newestId;
}

uint64_t TalkCatchUp::beginRead()
{
    // Known and empty: the archive was empty at the first connection, so all
    // of it is new.
    m_read.emplace(m_startKnown ? m_afterId : QString());
    m_readSinceMs = m_startKnown ? 0 : m_firstConnectedMs;
    return ++m_readNumber;
}

std::optional<ArchivePlace> TalkCatchUp::placeNow() const
{
    if (m_startKnown)
        return ArchivePlace{m_afterId, 0};
    return std::nullopt;
}

void TalkCatchUp::readUpTo(const QString &archiveId)
{
    if (archiveId.isEmpty())
        return;
    m_afterId = archiveId;
    m_startKnown = true;
}

void TalkCatchUp::endRead(bool whole, const std::function<void(const QXmppMessage &)> &deliver)
{
    m_read.reset();
    std::vector<QXmppMessage> held;
    held.swap(m_held);
    const QString readTo = m_afterId;
    const bool known = m_startKnown;
    for (const QXmppMessage &stanza : held)
        deliver(stanza);
    if (!whole) {
        // What the held messages would move it past is read again next
        // time; what was handed out already is left out then.
        m_afterId = readTo;
        m_startKnown = known;
    }
}

bool TalkCatchUp::holdDuringRead(const QXmppMessage &stanza)
{
    if (!reading())
        return false;
    m_held.push_back(stanza);
    return true;
}

bool TalkCatchUp::handOut(const std::string &archiveId)
{
    return m_handedOut.note(archiveId);
}

void TalkCatchUp::takenLive(const QString &archiveId)
{
    m_afterId = archiveId;
    m_startKnown = true;
}

void TalkCatchUp::forget()
{
    const uint64_t readNumber = m_readNumber;
    *this = TalkCatchUp();
    m_readNumber = readNumber;
}

} // namespace nim_backend
