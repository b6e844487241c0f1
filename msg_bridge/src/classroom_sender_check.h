#pragma once

// Who may raise a classroom event. Events of the teacher's side (switches,
// agreeing to a raised hand, invitations, class start and end, mute, recall,
// announcements, tags ...) count only when the message's real sender is
// privileged: the room's creator, a member whose member type is creator or
// manager, or an account the main program names (the teacher, the classroom's
// managers). Events of a student (raising a hand, answering an invitation,
// joining the speaking channel, sending a flower) count only when the account
// they name is the sender; that a student joined the speaking channel may also
// come from a privileged sender. Every event must come from the entered room.
//
// The chat-room callback asks on the SDK's thread while the bridge updates the
// facts on the GUI thread, hence the lock.

#include "classroom_message.h"

#include <QMutex>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace classroom_msg {

class SenderCheck
{
public:
    enum class Verdict { Raise, OtherRoom, NotPrivileged, NotTheNamedStudent };

    // A new room: forgets the members seen in the previous one.
    void enterRoom(int64_t roomId);
    void setCreator(const std::string &account);
    // Member types as the room reports them (pages, manager changes).
    void noteMemberType(const std::string &account, bool privileged);
    // The accounts the main program names as privileged (replaces the last set).
    void setNamedAccounts(const std::vector<std::string> &accounts);

    Verdict check(int64_t roomId, const ClassroomEvent &event, const std::string &sender) const;

private:
    // The room's creator, a member listed as creator or manager, or a named
    // account; never the empty sender. Called with the lock held.
    bool isPrivileged(const std::string &sender) const;
    mutable QMutex m_lock;
    int64_t m_roomId = 0;
    std::string m_creator;
    std::set<std::string> m_privilegedMembers;
    std::set<std::string> m_namedAccounts;
};

// The instance the chat-room callback consults and the bridge keeps current.
SenderCheck &processSenderCheck();

const char *verdictText(SenderCheck::Verdict verdict);

} // namespace classroom_msg
