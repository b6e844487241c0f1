#include "xmpp_conversation_line.h"

#include <limits>

namespace nim_backend {

namespace {

constexpr uint64_t kStillBeingTaken = std::numeric_limits<uint64_t>::max();
// Places count down from 0 as pages go on top: no place is this.
constexpr int64_t kNowhere = std::numeric_limits<int64_t>::min();

} // namespace

std::string ConversationLine::ownIdentity(const nim::IMMessage &message)
{
    // One press sends its text and its pictures under one client id.
    return "own:" + message.client_msg_id_ + ':' + std::to_string(int(message.type_));
}

ConversationLine::Placed ConversationLine::placeOwn(const nim::IMMessage &message, uint64_t madeAt)
{
    std::string identity = ownIdentity(message);
    const int64_t known = placeOf(identity);
    if (known != kNowhere && !at(known).handOut)
        return {at(known).message.timetag_, identity}; // sent again from its failed row
    for (int more = 2; placeOf(identity) != kNowhere; ++more)
        identity = ownIdentity(message) + '#' + std::to_string(more); // a second picture of one press
    forgetBefore(madeAt);

    Entry entry;
    entry.identity = identity;
    entry.message = message;
    entry.message.timetag_ = freeLiveTime(message.timetag_);
    entry.takenFrom = entry.takenBy = madeAt;
    // The press came before the view took whatever the line took after it.
    // A received message whose handing over was under way at the press may
    // stand above or below: the press first is likelier (the view waits for
    // a press being handled), and a page from either brings the other.
    int64_t place = m_topPlace + int64_t(m_entries.size());
    while (place > m_topPlace && at(place - 1).takenBy > madeAt)
        --place;
    if (place < m_topPlace + int64_t(m_entries.size())) {
        Entry &below = at(place);
        if (below.takenFrom < madeAt) {
            below.crossedWith = identity;
            entry.crossedWith = below.identity;
        }
    }
    const Placed placed{entry.message.timetag_, identity};
    insertAt(place, std::move(entry));
    return placed;
}

void ConversationLine::ownSent(const std::string &identity, const nim::IMMessage &sent)
{
    const int64_t place = placeOf(identity);
    if (place == kNowhere)
        return;
    Entry &entry = at(place);
    const int64_t time = entry.message.timetag_;
    entry.message = sent;
    entry.message.timetag_ = time;
}

void ConversationLine::ownSendEnded(const std::string &identity, bool sent)
{
    const int64_t place = placeOf(identity);
    if (place != kNowhere)
        at(place).handOut = sent;
}

int64_t ConversationLine::placeReceived(const nim::IMMessage &message, const std::string &identity, uint64_t begin)
{
    const int64_t known = placeOf(identity);
    if (known != kNowhere)
        return at(known).message.timetag_; // delivered again: it keeps its place
    forgetBefore(begin);
    Entry entry;
    entry.identity = identity;
    entry.message = message;
    entry.message.timetag_ = freeLiveTime(message.timetag_);
    entry.takenFrom = begin;
    entry.takenBy = kStillBeingTaken;
    const int64_t time = entry.message.timetag_;
    insertAt(m_topPlace + int64_t(m_entries.size()), std::move(entry));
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
    m_opened = true;
    if (!m_boundaryIdentity.empty() && placeOf(m_boundaryIdentity) == kNowhere)
        m_times.erase(m_boundaryTime);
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
            m_boundaryTime = entry.message.timetag_;
        } else {
            m_times.erase(entry.message.timetag_);
        }
        m_placeOf.erase(entry.identity);
    }
    m_entries = std::move(kept);
    reindex();
    m_cursor = ArchiveCursor();
    m_archiveEnded = false;
}

void ConversationLine::forgetBefore(uint64_t lastCall)
{
    if (m_opened)
        return;
    while (!m_entries.empty() && m_entries.front().takenBy < lastCall) {
        forget(m_entries.front());
        m_entries.pop_front();
        ++m_topPlace;
    }
}

bool ConversationLine::holds(int64_t anchorMs) const
{
    return placeOfTime(anchorMs) != kNowhere;
}

std::list<nim::IMMessage> ConversationLine::above(int64_t anchorMs, int limit, bool &reachedTop) const
{
    std::list<nim::IMMessage> page;
    const int64_t anchor = placeOfTime(anchorMs);
    reachedTop = anchor != kNowhere;
    if (anchor == kNowhere)
        return page;
    const int64_t partner = placeOf(at(anchor).crossedWith);
    if (partner != kNowhere && partner > anchor && at(partner).handOut)
        page.push_back(at(partner).message);
    for (int64_t place = anchor - 1; place >= m_topPlace; --place) {
        if (int(page.size()) >= limit) {
            reachedTop = false;
            break;
        }
        if (at(place).handOut)
            page.push_back(at(place).message);
    }
    return page;
}

void ConversationLine::restartAt(int64_t anchorMs)
{
    clearEntries();
    m_cursor = ArchiveCursor();
    m_cursor.endMs = anchorMs;
    m_archiveEnded = false;
}

std::list<nim::IMMessage> ConversationLine::takeArchivePage(std::list<Archived> newestFirst, int limit,
                                                            const std::string &oldestId, bool complete)
{
    std::list<nim::IMMessage> handed;
    for (auto it = newestFirst.begin(); it != newestFirst.end(); ++it) {
        if (int(handed.size()) >= limit) {
            // The archive may answer more than was asked: what is left is
            // read again with the next page.
            m_cursor.beforeId = std::prev(it)->archiveId;
            return handed;
        }
        Archived &archived = *it;
        if (placeOf(archived.identity) != kNowhere)
            continue; // the view took it live
        Entry entry;
        entry.identity = archived.identity;
        entry.message = std::move(archived.message);
        if (!m_boundaryIdentity.empty() && entry.identity == m_boundaryIdentity) {
            entry.message.timetag_ = m_boundaryTime;
            m_boundaryIdentity.clear();
        } else {
            entry.message.timetag_ = freeArchiveTime(entry.message.timetag_);
        }
        handed.push_back(entry.message);
        pushTop(std::move(entry));
    }
    if (!oldestId.empty())
        m_cursor.beforeId = oldestId;
    m_archiveEnded = complete || oldestId.empty();
    return handed;
}

void ConversationLine::clear()
{
    clearEntries();
    m_boundaryIdentity.clear();
    m_cursor = ArchiveCursor();
    m_archiveEnded = false;
    m_opened = false;
}

// A live message keeps the millisecond it came with unless another message
// was handed out with it: then the next free one.
int64_t ConversationLine::freeLiveTime(int64_t time) const
{
    while (m_times.count(time) != 0)
        ++time;
    return time;
}

// The archive keeps whole seconds: the messages of one second get distinct
// milliseconds, the newest the highest, as the archive is read newest first.
int64_t ConversationLine::freeArchiveTime(int64_t time) const
{
    if (time % 1000 == 0)
        time += 999;
    while (m_times.count(time) != 0)
        --time;
    return time;
}

int64_t ConversationLine::placeOf(const std::string &identity) const
{
    if (identity.empty())
        return kNowhere;
    const auto it = m_placeOf.find(identity);
    return it == m_placeOf.end() ? kNowhere : it->second;
}

// A page is asked for now and then, so the anchor is looked for along the
// line rather than kept in an index of its own.
int64_t ConversationLine::placeOfTime(int64_t time) const
{
    if (m_times.count(time) == 0)
        return kNowhere;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].message.timetag_ == time)
            return m_topPlace + int64_t(i);
    }
    return kNowhere;
}

void ConversationLine::insertAt(int64_t place, Entry entry)
{
    m_times.insert(entry.message.timetag_);
    m_entries.insert(m_entries.begin() + (place - m_topPlace), std::move(entry));
    // Only the few entries from the place on move down by one.
    for (size_t i = size_t(place - m_topPlace); i < m_entries.size(); ++i)
        m_placeOf[m_entries[i].identity] = m_topPlace + int64_t(i);
}

void ConversationLine::pushTop(Entry entry)
{
    m_times.insert(entry.message.timetag_);
    --m_topPlace;
    m_placeOf[entry.identity] = m_topPlace;
    m_entries.push_front(std::move(entry));
}

void ConversationLine::reindex()
{
    m_placeOf.clear();
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_placeOf[m_entries[i].identity] = m_topPlace + int64_t(i);
}

void ConversationLine::forget(const Entry &entry)
{
    m_placeOf.erase(entry.identity);
    m_times.erase(entry.message.timetag_);
}

void ConversationLine::clearEntries()
{
    m_entries.clear();
    m_placeOf.clear();
    m_times.clear();
    m_topPlace = 0;
    if (!m_boundaryIdentity.empty())
        m_times.insert(m_boundaryTime);
}

} // namespace nim_backend
