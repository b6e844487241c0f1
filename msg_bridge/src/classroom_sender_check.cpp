/*
 * Decides whether a classroom event may be raised, given the room and the sender of its message.
 * The setters record the entered room, its creator, the privileged members and the named accounts;
 * check weighs an event against them by the rule that sideOf picks. Each public method takes the
 * same mutex, so updates and checks may come from different threads. Enter a room before setting
 * its creator and members, since entering a different one discards them.
 */
#include "classroom_sender_check.h"

#include <QMutexLocker>

namespace classroom_msg {

void SenderCheck::enterRoom(int64_t roomId)
{
    QMutexLocker guard(&m_lock);
    // Entering the same room again keeps what is known about it. The named accounts survive a
    // change of room as well.
    if (roomId != m_roomId) {
        m_privilegedMembers.clear();
        m_creator.clear();
    }
    m_roomId = roomId;
}

void SenderCheck::setCreator(const std::string &account)
{
    QMutexLocker guard(&m_lock);
    m_creator = account;
}

void SenderCheck::noteMemberType(const std::string &account, bool privileged)
{
    QMutexLocker guard(&m_lock);
    if (privileged)
        m_privilegedMembers.insert(account);
    else
        m_privilegedMembers.erase(account);
}

void SenderCheck::setNamedAccounts(const std::vector<std::string> &accounts)
{
    QMutexLocker guard(&m_lock);
    m_namedAccounts.clear();
    for (const std::string &account : accounts) {
        if (!account.empty())
            m_namedAccounts.insert(account);
    }
}

SenderCheck::Verdict SenderCheck::check(int64_t roomId, const ClassroomEvent &event, const std::string &sender) const
{
    QMutexLocker guard(&m_lock);
    if (roomId != m_roomId)
        return Verdict::OtherRoom;
    switch (sideOf(event.kind)) {
    case EventSide::Anyone:
        return Verdict::Raise;
    case EventSide::NamedStudent:
        if (!sender.empty() && event.accid == sender)
            return Verdict::Raise;
        // That a student's stream is in, or that he accepted an invitation,
        // is the school's to say too: a client never receives its own room
        // messages, so only the teacher's side can tell the student himself
        // that he is talking, or that he goes on the mic.
        if (event.kind == EventKind::AcceptInvite)
            return isPrivileged(sender) ? Verdict::Raise : Verdict::NotTheNamedStudent;
        // A NewInChannel from someone else goes on to the privilege test below, so its refusal
        // reads NotPrivileged.
        if (event.kind != EventKind::NewInChannel)
            return Verdict::NotTheNamedStudent;
        break;
    case EventSide::Teacher:
        break;
    }
    return isPrivileged(sender) ? Verdict::Raise : Verdict::NotPrivileged;
}

bool SenderCheck::isPrivileged(const std::string &sender) const
{
    // The creator is empty until it is set, so without this test an empty sender would match it
    // and count as privileged.
    return !sender.empty() &&
           (sender == m_creator || m_privilegedMembers.count(sender) != 0 || m_namedAccounts.count(sender) != 0);
}

SenderCheck &processSenderCheck()
{
    // Created on first use; the language makes that initialisation thread-safe.
    static SenderCheck check;
    return check;
}

const char *verdictText(SenderCheck::Verdict verdict)
{
    switch (verdict) {
    case SenderCheck::Verdict::Raise:
        return "raised";
    case SenderCheck::Verdict::OtherRoom:
        return "another room than the entered one";
    case SenderCheck::Verdict::NotPrivileged:
        return "sender is neither teacher, manager nor creator";
    case SenderCheck::Verdict::NotTheNamedStudent:
        return "sender is not the student the event names";
    }
    return "";
}

} // namespace classroom_msg
