// Friends, recent sessions and profiles: the IM service's friend list, name
// cards, sessions and system messages become the home window's lists, the
// home window's friend and session requests become IM calls, and the profile
// window shows the student, a friend or a stranger.

#include <lumo_shell/main_apapter.h>

#include "tray/tray_icon_adapter.h"

#include <core_kit/client_config.h>
#include <home_frame/home_frame.h>
#include <journal_core/journal_core.h>
#include <lecture_hall/class_room_manager.h>
#include <msg_bridge/msg_bridge.h>
#include <net_gate/net_gate.h>
#include <profile_pane/profile_pane.h>
#include <talk_panel/chat_interface_adapter.h>

#include <QDesktopServices>
#include <QUrl>

#include <algorithm>

namespace {

// These three go into PerWindowInfo::type, which tells the profile window whose data it holds: the
// student's own, a friend's or a stranger's.
constexpr int kOwnProfile = 0;
constexpr int kFriendProfile = 1;
constexpr int kStrangerProfile = 2;
// Written into sessionType for rows made from system messages. Ordinary rows pass on the service's
// own type_ unchanged, so both kinds of value share that field.
constexpr int kSystemMessageSession = 2;

// Only a message still being sent or one that failed gets a mark in the row. Any other status, a
// delivered or read message included, ends up as MsgStateNone.
LessonWigetHelper::enMsgState messageState(nim::NIMMsgLogStatus status)
{
    switch (status) {
    case nim::kNIMMsgLogStatusSending:
        return LessonWigetHelper::MsgStateSending;
    case nim::kNIMMsgLogStatusSendFailed:
        return LessonWigetHelper::MsgStateFailed;
    default:
        return LessonWigetHelper::MsgStateNone;
    }
}

// System messages of the team kinds, custom notices and unknown kinds stay in
// the IM service; the others (friend notices among them) become session rows.
bool isKeptSystemMessageType(int type)
{
    // A code not listed falls to default and counts as kept: 5 becomes a row, 1000 does not.
    // slot_IM_QueryMsgCallBack also has the kept ones deleted from the IM service, so taking a
    // code off this list changes both.
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 100:
    case 101:
    case 1000:
        return false;
    default:
        return true;
    }
}

// Copies only what the card itself holds. The remark belongs to the friend relation, not the card,
// so callers add it with friendAlias, and they fill an empty name or picture with
// fillKnownPartner.
LessonWigetHelper::FriendStruct friendOf(const IM_help::UserInfo &card)
{
    LessonWigetHelper::FriendStruct record;
    record.accid = QString::fromStdString(card.accid);
    record.avatarUrl = QString::fromStdString(card.iconUrl);
    record.nickname = QString::fromStdString(card.nickname);
    return record;
}

} // namespace

// May be called again: with a window already there it returns before the connects, so no signal
// gets connected twice and runs its slot twice.
void MainApapter::PersonalDataConstruction()
{
    JLOG_TRACE("MainApapter::PersonalDataConstruction");
    if (m_pProfilePane != nullptr)
        return;
    // Without a parent, Qt does not delete the window; PersonalDataDestruction has to.
    m_pProfilePane = new ProfilePane(nullptr);
    connect(m_pProfilePane, &ProfilePane::signal_ProfilePane_ModifyRemark, this,
            &MainApapter::slot_PersonalData_ChangeRemark);
    connect(m_pProfilePane, &ProfilePane::signal_ProfilePane_ModifySelfInfo, this,
            &MainApapter::slot_PersonalData_ModifyMySelfInfo);
}

void MainApapter::PersonalDataDestruction()
{
    JLOG_TRACE("MainApapter::PersonalDataDestruction");
    if (m_pProfilePane == nullptr)
        return;
    // Cut every connection from the window first, so that nothing it emits while being destroyed
    // reaches a slot here.
    QObject::disconnect(m_pProfilePane, nullptr, nullptr, nullptr);
    delete m_pProfilePane;
    // The other methods test this pointer before use, and PersonalDataConstruction builds a new
    // window only when it is null.
    m_pProfilePane = nullptr;
}

// Keeps one record per accid. A known friend keeps his place in the list but his record is
// replaced whole, so the caller must have filled the remark and the other fields beforehand; a
// field left empty wipes the old value.
void MainApapter::rememberFriend(const LessonWigetHelper::FriendStruct &record)
{
    const auto known =
        std::find_if(m_friendList.begin(), m_friendList.end(),
                     [&record](const LessonWigetHelper::FriendStruct &f) { return f.accid == record.accid; });
    if (known != m_friendList.end())
        *known = record;
    else
        m_friendList << record;
}

// Takes ownership of the raw pointer the adapter returns and deletes it when the result goes out
// of scope. Null means either no IM adapter or no card in its friend list; callers take a non-null
// card as the sign of a friend.
std::unique_ptr<IM_help::UserInfo> MainApapter::cachedNameCard(const std::string &accid)
{
    if (m_pImAdapter == nullptr)
        return nullptr;
    return std::unique_ptr<IM_help::UserInfo>(m_pImAdapter->User_GetFriendUserCardInfoFromUserList(accid));
}

// An empty result is ambiguous: a friend without an alias and someone who is no friend both give
// it. A caller that must tell them apart passes isFriend; the others may leave it null.
QString MainApapter::friendAlias(const std::string &accid, bool *isFriend)
{
    std::string alias;
    const bool found = m_pImAdapter != nullptr && m_pImAdapter->Friend_GetFriendAlias(accid, alias);
    if (isFriend != nullptr)
        *isFriend = found;
    return found ? QString::fromStdString(alias) : QString();
}

// Merges a card into what is already known instead of replacing it. If the known nickname is "Li"
// and a card arrives with an empty nickname and a new picture, "Li" stays and only the picture
// changes.
void MainApapter::rememberPartner(const IM_help::UserInfo &card)
{
    if (card.accid.empty())
        return;
    KnownPartner &known = m_knownPartners[QString::fromStdString(card.accid)];
    if (!card.nickname.empty())
        known.nickname = QString::fromStdString(card.nickname);
    if (!card.iconUrl.empty())
        known.avatarUrl = QString::fromStdString(card.iconUrl);
}

// The counterpart of rememberPartner: each field is filled on its own and only when empty, so a
// value from a current card wins over the remembered one. An unknown accid leaves both as they
// were.
void MainApapter::fillKnownPartner(const QString &accid, QString &nickname, QString &avatarUrl) const
{
    const auto known = m_knownPartners.constFind(accid);
    if (known == m_knownPartners.constEnd())
        return;
    if (nickname.isEmpty())
        nickname = known->nickname;
    if (avatarUrl.isEmpty())
        avatarUrl = known->avatarUrl;
}

// row.accid must be set before the call, since every lookup goes by it. A cached card gives name,
// picture, remark and the friend mark at once; otherwise the card is requested and the row goes
// out without waiting.
void MainApapter::applyCardRule(LessonWigetHelper::SessionStruct &row)
{
    const std::string accid = row.accid.toStdString();
    const std::unique_ptr<IM_help::UserInfo> card = cachedNameCard(accid);
    if (card) {
        row.avatarUrl = QString::fromStdString(card->iconUrl);
        row.nickname = QString::fromStdString(card->nickname);
        row.remark = friendAlias(accid);
        row.isFriend = true;
    } else if (m_pImAdapter != nullptr) {
        // The answer arrives in slot_IM_UserNameCard, which then updates the person shown in this
        // row.
        m_pImAdapter->User_GetUserNameCard(accid);
    }
    // Until his card comes (if it does) the row shows him as last known.
    fillKnownPartner(row.accid, row.nickname, row.avatarUrl);
}

LessonWigetHelper::SessionStruct MainApapter::sessionRowOf(const nim::SessionData &session)
{
    LessonWigetHelper::SessionStruct row;
    row.accid = QString::fromStdString(session.id_);
    applyCardRule(row);
    row.lastMsgText = QString::fromStdString(session.msg_content_);
    // The IM service counts in milliseconds and the row in seconds: 1700000000123 becomes
    // 1700000000, the fraction being dropped.
    row.lastMsgTime = session.msg_timetag_ / 1000;
    row.unreadCount = session.unread_count_;
    row.sessionType = session.type_;
    row.lastMsgType = session.msg_type_;
    row.lastMsgState = messageState(session.msg_status_);
    return row;
}

// The sender stands in as the row's partner, so the same card rule gives him a name and picture. A
// system message sets no unread count, message type or send state; those fields keep their
// defaults.
LessonWigetHelper::SessionStruct MainApapter::sessionRowOf(const nim::SysMessage &message)
{
    LessonWigetHelper::SessionStruct row;
    row.accid = QString::fromStdString(message.sender_accid_);
    applyCardRule(row);
    row.lastMsgText = QString::fromStdString(message.content_);
    row.lastMsgTime = message.timetag_ / 1000;
    row.sessionType = kSystemMessageSession;
    return row;
}

// Friend or stranger is decided by whether the alias lookup finds the account, not by whether the
// alias has text, so a friend without a remark still gets the friend profile.
void MainApapter::showFriendInfo(const IM_help::UserInfo &card)
{
    ProfilePaneHelp::PerWindowInfo info;
    info.UID = QString::fromStdString(card.accid);
    info.nickName = QString::fromStdString(card.nickname);
    info.headIcon = QString::fromStdString(card.iconUrl);
    info.phone = QString::fromStdString(card.mobile);
    // The QQ number travels in the card's reserved field, as the card is not read for it anywhere
    // else.
    info.QQ = QString::fromStdString(card.reserved);
    bool isFriend = false;
    const QString alias = friendAlias(card.accid, &isFriend);
    if (isFriend) {
        JLOG_TRACE("MainFormAdapter::lookup FriendInfo to PersonalDataAdapter");
        info.remark = alias;
        info.type = kFriendProfile;
    } else {
        JLOG_TRACE("MainFormAdapter::lookup StrangerInfo to PersonalDataAdapter");
        info.type = kStrangerProfile;
    }
    if (m_pProfilePane == nullptr)
        return;
    m_pProfilePane->setPersonalInfo(info);
    m_pProfilePane->showProfilePaneUi();
}

// The student's own data is at hand and is shown directly. Anyone else's is asked from the web
// API, and the window opens only when slot_http_GetOthersInfoSucc gets the answer; a failure goes
// to slot_http_GetOthersInfoFailed.
void MainApapter::slot_classRoom_ShowPersonalData(QString accid)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("accid={}", accid.toStdString());
    if (m_pUserSelf == nullptr)
        return;
    // The match is on the decimal text of the numeric uid: uid 1024 matches "1024".
    if (accid == QString::number(m_pUserSelf->uid)) {
        if (m_pProfilePane == nullptr)
            return;
        ProfilePaneHelp::PerWindowInfo info;
        info.account = m_pUserSelf->account;
        info.UID = m_pUserSelf->uidText;
        info.nickName = m_pUserSelf->nickname;
        info.headIcon = m_pUserSelf->headImg;
        info.phone = m_pUserSelf->phone;
        info.QQ = m_pUserSelf->qq;
        info.type = kOwnProfile;
        m_pProfilePane->showProfilePaneUi();
        m_pProfilePane->setPersonalInfo(info);
        return;
    }
    if (m_pUserCenterAdapter == nullptr)
        return;
    ClassRoomManager *classroom = ClassRoomManager::GetInstance();
    // The request names the class as well as the person, with the ids the classroom holds at the
    // moment of the click.
    m_pUserCenterAdapter->DoGetOthersInfo(m_pUserSelf->token.toStdString(),
                                          static_cast<int>(classroom->getClassRoomClassId()),
                                          classroom->getClasssScheduleId(), accid.toStdString());
}

void MainApapter::slot_http_GetOthersInfoSucc(NetGateHelper::User_Base_Data stUserBaseData)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("uid={}", stUserBaseData.uid);
    if (m_pProfilePane == nullptr)
        return;
    ProfilePaneHelp::PerWindowInfo info;
    info.UID = QString::number(stUserBaseData.uid);
    info.nickName = QString::fromStdString(stUserBaseData.nickname);
    info.headIcon = QString::fromStdString(stUserBaseData.headImg);
    info.phone = QString::fromStdString(stUserBaseData.phone);
    info.QQ = QString::fromStdString(stUserBaseData.qq);
    // No friend lookup is made on this path, so the remark stays unset too.
    info.type = kStrangerProfile;
    m_pProfilePane->setPersonalInfo(info);
    m_pProfilePane->showProfilePaneUi();
}

void MainApapter::slot_http_GetOthersInfoFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR(" errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    // The request began in the classroom window, so the failure is told there and the profile
    // window is left alone.
    ClassRoomManager::GetInstance()->setClassRoomRecError(tr("查看资料失败"), YBClassRoomHelp::CHATROOMEXITCODE(0));
}

// Only sends the request. The friend enters the lists when slot_IM_GetNewFriendCard receives his
// card.
void MainApapter::slot_HomeFrame_AddFriend(QString accid)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("accid={}", accid.toStdString());
    if (m_pImAdapter != nullptr)
        m_pImAdapter->Friend_FriendAdd(accid.toStdString());
}

// A friend's cached card opens the profile at once. For anyone else the card is requested and the
// account noted, and slot_IM_UserNameCard opens the profile when that card arrives.
void MainApapter::slot_HomeFrame_CheckPersonInfo(QString accid)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("accid={}", accid.toStdString());
    if (m_pImAdapter == nullptr)
        return;
    const std::unique_ptr<IM_help::UserInfo> card = cachedNameCard(accid.toStdString());
    if (card) {
        showFriendInfo(*card);
        return;
    }
    m_pImAdapter->User_GetUserNameCard(accid.toStdString());
    // Only this account's card answers the request (the latest one asked).
    m_pendingProfile = true;
    m_pendingProfileAccount = accid;
}

void MainApapter::slot_HomeFrame_DeleteFriend(QString accid)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("DeleteFriend accid:{}", accid.toStdString());
    if (m_pImAdapter == nullptr)
        return;
    const std::string account = accid.toStdString();
    // The removal has to be taken first: if it is refused, the session and the message log stay,
    // so a person who is still a friend does not lose his history. The lists here change later, in
    // slot_IM_FriendDeleteSucces.
    if (!m_pImAdapter->Friend_FriendDelete(account)) {
        JLOG_ERROR("MainApapter:: IM Not Load!");
        return;
    }
    m_pImAdapter->Session_DeleteRecentSession(account);
    m_pImAdapter->Talk_DeleteMsgLog(account, nim::kNIMSessionTypeP2P, std::string());
}

// The row stays in the home window until slot_IM_DeleteRecentSessionCallBack reports success. The
// message log is touched only if the session's deletion was accepted.
void MainApapter::slot_HomeFrame_DeleteSession(QString accid)
{
    if (!enterSlot(__func__))
        return;
    if (m_pImAdapter == nullptr)
        return;
    const std::string account = accid.toStdString();
    if (!m_pImAdapter->Session_DeleteRecentSession(account)) {
        JLOG_ERROR("MainApapter:: Im delete session failed");
        return;
    }
    m_pImAdapter->Talk_DeleteMsgLog(account, nim::kNIMSessionTypeP2P, std::string());
}

// Nothing is changed locally yet. slot_IM_FriendUpdateSucces writes the new remark into the lists,
// so a refused change never shows.
void MainApapter::slot_HomeFrame_MotifyRemark(QString accid, QString remark)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("***START***");
    std::string alias = remark.toStdString();
    if (m_pImAdapter != nullptr)
        m_pImAdapter->Friend_ChangeFriendAlias(accid.toStdString(), alias);
    JLOG_TRACE("***END***");
}

// The list is emptied only when the adapter takes the request, so a refused refresh keeps the old
// friends. The clearing comes after the call, which relies on the batches arriving later and not
// from inside it.
void MainApapter::slot_HomeFrame_RefreshFriend()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("***START***");
    // A new request: its batches make the list again from nothing.
    if (m_pImAdapter != nullptr && m_pImAdapter->Friend_GetFriendList())
        m_friendList.clear();
    JLOG_TRACE("***END***");
}

// The answer comes to slot_IM_QueryAllRecentSession, which replaces the whole session list.
void MainApapter::slot_HomeFrame_RefreshSession()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("***START***");
    if (m_pImAdapter != nullptr)
        m_pImAdapter->Session_QueryAllRecentSessionAsync();
}

// Tells the service only; the row's own mark is cleared by
// slot_IM_SetUnreadCountZeroAsyncCallBack.
void MainApapter::slot_HomeFrame_SetSessionHasRead(QString accid)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("accid={}", accid.toStdString());
    if (m_pImAdapter != nullptr)
        m_pImAdapter->Session_SetSessionHasRead(accid.toStdString(), nim::kNIMSessionTypeP2P);
}

void MainApapter::slot_IM_DeleteRecentSessionCallBack(nim::NIMResCode res_code, const nim::SessionData &session,
                                                      int /*count*/)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("res_code={}", int(res_code));
    // The row goes only once the service confirms; after a failure it stays, matching what the
    // service still holds.
    if (res_code == nim::kNIMResSuccess && m_pHomeFrame != nullptr)
        m_pHomeFrame->deleteSession(QString::fromStdString(session.id_));
}

void MainApapter::slot_IM_SetUnreadCountZeroAsyncCallBack(nim::NIMResCode res_code, const nim::SessionData &session,
                                                          int /*count*/)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("res_code={}", int(res_code));
    if (res_code == nim::kNIMResSuccess && m_pHomeFrame != nullptr)
        m_pHomeFrame->setSessionHasRead(QString::fromStdString(session.id_));
}

void MainApapter::slot_IM_FriendAdd(IM_help::YBIMResCode res_code)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("res_code={}", int(res_code));
}

void MainApapter::slot_IM_FriendAddSucces(std::string accid)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("accid={}", accid);
}

// The result code is only logged. The lists are changed by slot_IM_FriendDeleteSucces, which also
// knows whose friendship ended.
void MainApapter::slot_IM_FriendDelete(IM_help::YBIMResCode res_code)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("res_code={}", int(res_code));
}

void MainApapter::slot_IM_FriendDeleteSucces(std::string accid)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("accid={}", accid);
    const QString account = QString::fromStdString(accid);
    // Does nothing if the account is not in the list, so a repeated notice does no harm here.
    m_friendList.erase(
        std::remove_if(m_friendList.begin(), m_friendList.end(),
                       [&account](const LessonWigetHelper::FriendStruct &f) { return f.accid == account; }),
        m_friendList.end());
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->deleteFriend(account);
    // The classroom keeps its own friend mark for each member; slot_IM_GetNewFriendCard sets it
    // and this clears it.
    ClassRoomManager::GetInstance()->setChatRoomMemberAsFriend(account, false);
    if (m_pImAdapter == nullptr)
        return;
    // Repeats the deletions of slot_HomeFrame_DeleteFriend, so the session and log go with the
    // friend even when that slot did not start the removal.
    m_pImAdapter->Session_DeleteRecentSession(accid);
    m_pImAdapter->Talk_DeleteMsgLog(accid, nim::kNIMSessionTypeP2P, std::string());
}

void MainApapter::slot_IM_FriendUpdate(IM_help::YBIMResCode res_code)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("res_code={}", int(res_code));
    // Only a failure is acted on here; the success, with account and alias, is handled in
    // slot_IM_FriendUpdateSucces.
    if (res_code != IM_help::YBIMResSuccess && m_pProfilePane != nullptr)
        m_pProfilePane->modifyFail(tr("修改备注失败"));
}

void MainApapter::slot_IM_FriendUpdateSucces(std::string accid, std::string alias)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("accid={}", accid);
    const std::unique_ptr<IM_help::UserInfo> card = cachedNameCard(accid);
    // An account without a cached card is not treated as a friend, so neither the lists nor the
    // windows take the remark.
    if (!card) {
        JLOG_ERROR("MainFormAdapter::slot_IM_FriendUpdateSucces FriendInfo NoExits");
        return;
    }
    const QString remark = QString::fromStdString(alias);
    // The stored list must change along with the window: the next batch of cards sends
    // m_friendList whole, and an old remark in it would come back on screen.
    for (LessonWigetHelper::FriendStruct &known : m_friendList) {
        if (known.accid == QString::fromStdString(accid))
            known.remark = remark;
    }
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->updateFriendRemark(QString::fromStdString(accid), remark);
    if (m_pProfilePane != nullptr)
        m_pProfilePane->modifyRemarkSuccess(QString::fromStdString(card->accid), remark);
}

void MainApapter::slot_IM_GetFriendNameCards(const std::list<IM_help::UserInfo> &cards)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("size={}", cards.size());
    // The IM service hands a long friend list over in batches; the home window
    // replaces its list with what it is given, so it gets every friend of the
    // request so far, not just this batch.
    for (const IM_help::UserInfo &card : cards) {
        // Remember first, fill afterwards: the card's own values then count as the latest known,
        // and older ones only close the gaps.
        rememberPartner(card);
        LessonWigetHelper::FriendStruct record = friendOf(card);
        fillKnownPartner(record.accid, record.nickname, record.avatarUrl);
        record.remark = friendAlias(card.accid);
        // A friend met twice replaces his earlier record. With batches of 200 and 50 different
        // friends, the home window is given 200 and then 250.
        rememberFriend(record);
    }
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->setFriendInfoList(m_friendList);
    // Session rows take names and pictures from these cards, so they are asked for again, and rows
    // drawn before this batch can show them.
    if (m_pImAdapter != nullptr)
        m_pImAdapter->Session_QueryAllRecentSessionAsync();
}

// Unlike a batch, one card adds a single row to the home window. The friend is also stored in
// m_friendList, so a later full list still contains him.
void MainApapter::slot_IM_GetNewFriendCard(IM_help::UserInfo card)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("accid={}", card.accid);
    if (card.accid.empty())
        return;
    rememberPartner(card);
    LessonWigetHelper::FriendStruct record = friendOf(card);
    fillKnownPartner(record.accid, record.nickname, record.avatarUrl);
    record.extraText = QString::fromStdString(card.signature);
    record.remark = friendAlias(card.accid);
    rememberFriend(record);
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->addFriend(record);
    ClassRoomManager::GetInstance()->setChatRoomMemberAsFriend(record.accid, true);
}

// Serves two askers: session rows that were drawn without a card, and a profile request waiting in
// m_pendingProfile. The row is updated for any card, the profile opened only for the account asked
// for.
void MainApapter::slot_IM_UserNameCard(IM_help::UserInfo card)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("accid={}", card.accid);
    if (card.accid.empty())
        return;
    rememberPartner(card);
    LessonWigetHelper::SessionPersonStruct person;
    person.accid = QString::fromStdString(card.accid);
    person.avatarUrl = QString::fromStdString(card.iconUrl);
    person.nickname = QString::fromStdString(card.nickname);
    fillKnownPartner(person.accid, person.nickname, person.avatarUrl);
    // The same test as in applyCardRule: a card in the friend list means a friend.
    person.isFriend = cachedNameCard(card.accid) != nullptr;
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->updateSingleSessionUserInfo(person);
    if (m_pendingProfile && person.accid == m_pendingProfileAccount) {
        // Clear the request before showing, so that a later card of the same account, fetched for
        // a session row perhaps, does not open the window again.
        m_pendingProfile = false;
        m_pendingProfileAccount.clear();
        showFriendInfo(card);
    }
}

// Each partner without a cached card causes a name card request through sessionRowOf. An empty
// answer is passed on as well and empties the home window's list.
void MainApapter::slot_IM_QueryAllRecentSession(std::list<nim::SessionData> sessions)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("size={}", sessions.size());
    QList<LessonWigetHelper::SessionStruct> rows;
    for (const nim::SessionData &session : sessions)
        rows << sessionRowOf(session);
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->setSessionList(rows);
}

void MainApapter::slot_IM_SessionChange(nim::NIMResCode res_code, nim::SessionData session)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("res_code={} id={}", int(res_code), session.id_);
    if (res_code != nim::kNIMResSuccess)
        return;
    const QString partner = QString::fromStdString(session.id_);
    ChatInterfaceAdapter *chat = ChatInterfaceAdapter::GetInstance();
    bool open = false;
    // Looks through all open conversations, not just the one in front; a partner found in any of
    // them keeps the icon still.
    for (const ChatInterfaceHelp::UserInfo &conversation : chat->ChatInterfaceGetCurrentChatList())
        open = open || conversation.userID == partner;
    // A message from a partner without an open conversation makes the tray
    // icon flash, whatever its unread count.
    if (!open && m_pTrayIconAdapter != nullptr)
        m_pTrayIconAdapter->startFlashIcon();
    // The conversation in front is being read, so the service is told and the local copy set to 0
    // before the row is built. With 3 unread, the front conversation's row shows 0, while one
    // merely open in the background shows 3.
    if (chat->ChatInterfaceGetCurrentChatID() == partner) {
        if (m_pImAdapter != nullptr)
            m_pImAdapter->Session_SetSessionHasRead(session.id_, nim::kNIMSessionTypeP2P);
        session.unread_count_ = 0;
    }
    LessonWigetHelper::SessionStruct row = sessionRowOf(session);
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->addSession(row);
}

void MainApapter::slot_IM_QueryMsgCallBack(int unread_count, const std::list<nim::SysMessage> &result)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("unread_count={} size={}", unread_count, result.size());
    for (const nim::SysMessage &message : result) {
        // The answer to a query gives its messages no result code of their
        // own (only live deliveries carry one): a stored message counts as
        // delivered, code 200, so the kind alone decides.
        if (!isKeptSystemMessageType(message.type_))
            continue;
        // Taken off the service so that a later query does not bring the same message back as a
        // new row. The row below is built from the local message and does not need the stored one.
        if (m_pImAdapter != nullptr)
            m_pImAdapter->SysMsg_DeleteAsync(message.id_);
        LessonWigetHelper::SessionStruct row = sessionRowOf(message);
        if (m_pHomeFrame != nullptr)
            m_pHomeFrame->addSession(row);
    }
}

void MainApapter::slot_IM_ReceiveSysmsgAddFriend(const nim::SysMessage & /*msg*/)
{
    if (!enterSlot(__func__))
        return;
    // The friend list learns of a new friend through its name card.
}

void MainApapter::slot_IM_ReceiveSysmsgDelFriend(const nim::SysMessage & /*msg*/)
{
    if (!enterSlot(__func__))
        return;
    // The friend list learns of a removal through the friend change.
}

// A missing adapter and a refused call are logged alike. For an accepted change, the profile
// window hears the outcome from slot_IM_FriendUpdate or slot_IM_FriendUpdateSucces.
void MainApapter::slot_PersonalData_ChangeRemark(std::string accid, std::string &remark)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("accid={} remark={}", accid, remark);
    if (m_pImAdapter == nullptr || !m_pImAdapter->Friend_ChangeFriendAlias(accid, remark))
        JLOG_ERROR("MainFormAdapter::IM Not Load");
}

void MainApapter::slot_PersonalData_ModifyMySelfInfo()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_PersonalData_ModifyMySelfInfo");
    openOwnProfilePage();
}

// The student edits his own data on the web page, in the system browser; no result of it comes
// back to this method.
void MainApapter::openOwnProfilePage()
{
    if (m_pUserSelf == nullptr)
        return;
    // The token is percent-encoded, so that no character of it changes the
    // address; and only a web address leaves for the browser.
    const QUrl page(QStringLiteral("https://") + ClientConfig::instance().webHost() +
                    QStringLiteral("/i/profile?token=") +
                    QString::fromLatin1(QUrl::toPercentEncoding(m_pUserSelf->token)));
    const QString scheme = page.scheme();
    // An address that does not parse, from a malformed host for example, is stopped here and
    // nothing opens.
    if (!page.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        JLOG_ERROR("MainApapter:: own profile page refused");
        return;
    }
    QDesktopServices::openUrl(page);
}
