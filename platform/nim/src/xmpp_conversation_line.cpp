#include "xmpp_conversation_line.h"

#include <algorithm>
#include <limits>

namespace nim_backend {

namespace {

constexpr uint64_t kStillBeingTaken = std::numeric_limits<uint64_t>::max();
// Places count down from 0 as pages go on top: no place is this.
constexpr int64_t kNowhere = std::numeric_limits<int64_t>::min();
// What a line keeps before a view asks it for a page: more than a view's
// list shows (51 rows, of which a view whose opening never came holds the
// newest messages), so that the one row of a crossed pair that the view
// shows on top is kept whichever order the line has them in.
constexpr size_t kKeptBeforeAViewAsks = 128;

} // namespace

ConversationLine::ConversationLine(std::string self, std::string peer)
    : m_self(std::move(self))
    , m_peer(std::move(peer))
{}

std::string ConversationLine::ownIdentity(const nim::IMMessage &message)
{
    // The type keeps a send's text and pictures apart should a caller give
    // them one client id (this client gives each its own).
    return "own:" + message.client_msg_id_ + ':' + std::to_string(int(message.type_));
}

ConversationLine::Placed ConversationLine::placeOwn(const nim::IMMessage &message, uint64_t madeAt)
{
    std::string identity = ownIdentity(message);
    const int64_t known = placeOf(identity);
    if (known != kNowhere && !at(known).reached)
        return {at(known).time, identity}; // sent again from its failed row
    for (int more = 2; placeOf(identity) != kNowhere; ++more)
        identity = ownIdentity(message) + '#' + std::to_string(more); // a client id the caller used again

    Entry entry;
    entry.identity = identity;
    fill(entry, message);
    entry.time = freeLiveTime(message.timetag_);
    entry.takenFrom = entry.takenBy = madeAt;
    // The press came before the view took whatever the backend began to
    // hand over after it. A received message whose handing over was under
    // way at the press may stand above or below it in the view: the line
    // keeps the archive's order (the server had the received one first) and
    // remembers the pair, and a page from either brings the other.
    int64_t place = m_topPlace + int64_t(m_entries.size());
    while (place > m_topPlace && at(place - 1).takenFrom > madeAt)
        --place;
    if (place > m_topPlace) {
        Entry &above = at(place - 1);
        if (above.takenFrom < madeAt && above.takenBy > madeAt) {
            m_crossed[identity] = above.identity;
            m_crossed[above.identity] = identity;
        }
    }
    const Placed placed{entry.time, identity};
    insertAt(place, std::move(entry));
    keepNewestWhileUnasked();
    return placed;
}

void ConversationLine::ownSent(const std::string &identity, const nim::IMMessage &sent)
{
    const int64_t place = placeOf(identity);
    if (place == kNowhere)
        return;
    fill(at(place), sent);
}

void ConversationLine::ownSendEnded(const std::string &identity, bool sent)
{
    const int64_t place = placeOf(identity);
    if (place != kNowhere)
        at(place).reached = sent;
}

int64_t ConversationLine::placeReceived(const nim::IMMessage &message, const std::string &identity, uint64_t begin)
{
    const int64_t known = placeOf(identity);
    if (known != kNowhere)
        return at(known).time; // delivered again: it keeps its place
    Entry entry;
    entry.identity = identity;
    fill(entry, message);
    entry.time = freeLiveTime(message.timetag_);
    entry.takenFrom = begin;
    entry.takenBy = kStillBeingTaken;
    const int64_t time = entry.time;
    insertAt(m_topPlace + int64_t(m_entries.size()), std::move(entry));
    keepNewestWhileUnasked();
    return time;
}

void ConversationLine::receivedEnded(const std::string &identity, uint64_t end)
{
    const int64_t place = placeOf(identity);
    if (place != kNowhere && at(place).takenBy == kStillBeingTaken)
        at(place).takenBy = end;
}

void ConversationLine::open(uint64_t askedAt)
{
    m_asked = true;
    m_boundaryIdentity.clear();
    // At most one received message can have been under way at the opening:
    // they are handed over one at a time.
    std::deque<Entry> kept;
    for (Entry &entry : m_entries) {
        if (entry.takenFrom > askedAt) {
            kept.push_back(std::move(entry));
            continue;
        }
        if (entry.takenBy > askedAt) {
            m_boundaryIdentity = entry.identity;
            m_boundaryTime = entry.time;
        }
        forgetCrossing(entry.identity);
    }
    m_entries = std::move(kept);
    reindex();
    m_cursor = ArchiveCursor();
    m_archiveEnded = false;
}

void ConversationLine::keepNewestWhileUnasked()
{
    if (m_asked)
        return;
    while (m_entries.size() > kKeptBeforeAViewAsks) {
        forget(m_entries.front());
        m_entries.pop_front();
        ++m_topPlace;
    }
}

bool ConversationLine::handedOutAt(int64_t timeMs) const
{
    return placeOfTime(timeMs) != kNowhere;
}

std::list<nim::IMMessage> ConversationLine::pageFrom(int64_t anchorMs, int limit, bool &reachedTop)
{
    // The view pages from what the line handed it: all of that stays.
    m_asked = true;
    std::list<nim::IMMessage> page;
    const int64_t anchor = placeOfTime(anchorMs);
    reachedTop = anchor != kNowhere;
    if (anchor == kNowhere)
        return page;
    // The partner comes with every page from its row, however often that
    // row asks: the view may have let it go since (a full list lets rows go
    // from the top as live ones come), and leaves it out where it shows it.
    const auto crossed = m_crossed.find(at(anchor).identity);
    const int64_t partner = crossed == m_crossed.end() ? kNowhere : placeOf(crossed->second);
    if (partner != kNowhere && partner > anchor)
        page.push_back(messageOf(at(partner)));
    for (int64_t place = anchor - 1; place >= m_topPlace; --place) {
        if (int(page.size()) >= limit) {
            reachedTop = false;
            break;
        }
        page.push_back(messageOf(at(place)));
    }
    return page;
}

std::list<nim::IMMessage> ConversationLine::takeArchivePage(std::list<Archived> newestFirst, int limit,
                                                            const std::string &oldestId, bool complete)
{
    std::list<nim::IMMessage> handed;
    for (auto it = newestFirst.begin(); it != newestFirst.end(); ++it) {
        if (int(handed.size()) >= limit) {
            // The archive may answer more than was asked: what is left is
            // read again with the next page, from the newest item taken that
            // the archive knows (a failed send it never held has no id).
            for (auto taken = std::make_reverse_iterator(it); taken != newestFirst.rend(); ++taken) {
                if (!taken->archiveId.empty()) {
                    m_cursor.beforeId = taken->archiveId;
                    break;
                }
            }
            return handed;
        }
        Archived &archived = *it;
        if (placeOf(archived.identity) != kNowhere)
            continue; // the view took it live
        Entry entry;
        entry.identity = archived.identity;
        fill(entry, archived.message);
        entry.reached = archived.message.status_ != nim::kNIMMsgLogStatusSendFailed;
        if (!m_boundaryIdentity.empty() && entry.identity == m_boundaryIdentity) {
            entry.time = m_boundaryTime;
            m_boundaryIdentity.clear();
        } else {
            entry.time = freeArchiveTime(archived.message.timetag_);
        }
        archived.message.timetag_ = entry.time;
        handed.push_back(std::move(archived.message));
        pushTop(std::move(entry));
    }
    if (!oldestId.empty())
        m_cursor.beforeId = oldestId;
    m_archiveEnded = complete || oldestId.empty();
    return handed;
}

bool ConversationLine::holds(const std::string &identity) const
{
    return placeOf(identity) != kNowhere;
}

void ConversationLine::clear()
{
    clearEntries();
    m_boundaryIdentity.clear();
    m_cursor = ArchiveCursor();
    m_archiveEnded = false;
    m_asked = false;
}

// A live message keeps the millisecond it came with unless another message
// was handed out with it: then the next free one.
int64_t ConversationLine::freeLiveTime(int64_t time) const
{
    while (taken(time))
        ++time;
    return time;
}

// The archive keeps whole seconds: the messages of one second get distinct
// milliseconds, the newest the highest, as the archive is read newest first.
int64_t ConversationLine::freeArchiveTime(int64_t time) const
{
    if (time % 1000 == 0)
        time += 999;
    while (taken(time))
        --time;
    return time;
}

int64_t ConversationLine::placeOf(const std::string &identity) const
{
    if (identity.empty())
        return kNowhere;
    const auto range = m_placeOf.equal_range(std::hash<std::string>()(identity));
    for (auto it = range.first; it != range.second; ++it) {
        if (at(it->second).identity == identity)
            return it->second;
    }
    return kNowhere;
}

int64_t ConversationLine::placeOfTime(int64_t time) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].time == time)
            return m_topPlace + int64_t(i);
    }
    return kNowhere;
}

void ConversationLine::insertAt(int64_t place, Entry entry)
{
    const bool atTheBottom = place == m_topPlace + int64_t(m_entries.size());
    const size_t hash = std::hash<std::string>()(entry.identity);
    m_entries.insert(m_entries.begin() + (place - m_topPlace), std::move(entry));
    if (atTheBottom)
        m_placeOf.emplace(hash, place);
    else
        reindex(); // the few entries below moved down by one
}

void ConversationLine::pushTop(Entry entry)
{
    --m_topPlace;
    m_placeOf.emplace(std::hash<std::string>()(entry.identity), m_topPlace);
    m_entries.push_front(std::move(entry));
}

void ConversationLine::reindex()
{
    m_placeOf.clear();
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_placeOf.emplace(std::hash<std::string>()(m_entries[i].identity), m_topPlace + int64_t(i));
}

void ConversationLine::forget(const Entry &entry)
{
    unindex(entry.identity);
    forgetCrossing(entry.identity);
}

void ConversationLine::unindex(const std::string &identity)
{
    const auto range = m_placeOf.equal_range(std::hash<std::string>()(identity));
    for (auto it = range.first; it != range.second; ++it) {
        if (at(it->second).identity == identity) {
            m_placeOf.erase(it);
            return;
        }
    }
}

void ConversationLine::forgetCrossing(const std::string &identity)
{
    const auto crossed = m_crossed.find(identity);
    if (crossed == m_crossed.end())
        return;
    m_crossed.erase(crossed->second);
    m_crossed.erase(crossed);
}

void ConversationLine::fill(Entry &entry, const nim::IMMessage &message) const
{
    entry.mine = message.sender_accid_ == m_self;
    entry.type = message.type_;
    entry.clientId = message.client_msg_id_;
    entry.content = message.content_;
    entry.attach = message.attach_;
    entry.serverExt = message.msg_setting_.server_ext_;
}

nim::IMMessage ConversationLine::messageOf(const Entry &entry) const
{
    nim::IMMessage message;
    message.session_type_ = nim::kNIMSessionTypeP2P;
    message.sender_accid_ = entry.mine ? m_self : m_peer;
    message.receiver_accid_ = entry.mine ? m_peer : m_self;
    message.timetag_ = entry.time;
    message.content_ = entry.content;
    message.type_ = entry.type;
    message.attach_ = entry.attach;
    message.client_msg_id_ = entry.clientId;
    message.msg_setting_.server_ext_ = entry.serverExt;
    if (!entry.mine)
        message.status_ = nim::kNIMMsgLogStatusNone;
    else
        message.status_ = entry.reached ? nim::kNIMMsgLogStatusSent : nim::kNIMMsgLogStatusSendFailed;
    return message;
}

// Gives the memory back too: the containers are replaced, not emptied.
void ConversationLine::clearEntries()
{
    m_entries = std::deque<Entry>();
    m_crossed = std::unordered_map<std::string, std::string>();
    m_placeOf = std::unordered_multimap<size_t, int64_t>();
    m_topPlace = 0;
}

// A time is looked for along the line: a message is placed now and then,
// and the line holds what one view was handed.
bool ConversationLine::taken(int64_t time) const
{
    if (!m_boundaryIdentity.empty() && time == m_boundaryTime)
        return true;
    return std::any_of(m_entries.begin(), m_entries.end(), [time](const Entry &entry) { return entry.time == time; });
}

} // namespace nim_backend
