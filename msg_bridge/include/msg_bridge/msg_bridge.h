#pragma once

// The main program's one door to instant messaging.
//
// Create it on the GUI thread (no parent), connect to its signals, call
// Init() once, then Login_DoLogin(). Every method runs on the GUI thread and
// returns at once; results come back as signals, emitted on the GUI thread
// while the IM SDK's thread that reported them waits (so handlers see events
// one at a time, in arrival order). Strings are UTF-8 unless a signature
// names QString; 64-bit values are qint64.
//
// Result codes of the int methods: 200 accepted or started; 13007 picture
// refused; 13008 not in the room; 13009 already in that room; 13011 the
// operation targets the own account; 20001 not logged in (chat-room entry) or
// logout refused; 20002 login refused. Methods that return bool give false
// when the IM service reports the client not logged in.

#include <msg_bridge/im_help.h>
#include <msg_bridge/msg_bridge_export.h>

#include <nim/nim_records.h>

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <list>
#include <optional>
#include <string>

class MSG_BRIDGE_EXPORT MsgBridge : public QObject
{
    Q_OBJECT

public:
    MsgBridge();
    ~MsgBridge() override;

    // Initialises the IM SDK and registers its standing callbacks; false when
    // the client or the chat-room SDK could not be initialised.
    bool Init();

    // ---- login ------------------------------------------------------------
    int Login_DoLogin(std::string account, std::string password);
    int Login_DoLogout(nim::NIMLogoutType type);

    // ---- sessions and system messages --------------------------------------
    bool Session_QueryAllRecentSessionAsync();
    bool Session_DeleteRecentSession(const std::string &id);
    bool Session_SetSessionHasRead(const std::string &id, nim::NIMSessionType type);
    bool SysMsg_QueryMsgAsync(int limit);
    bool SysMsg_DeleteAsync(qint64 msg_id);

    // ---- chat room: entry, members, settings --------------------------------
    int ChatRoom_Enter(qint64 room_id);
    int ChatRoom_Exit();
    void ChatRoom_setChatRoomEnterInfo(QString nick, QString headIcon, int role);
    // The room the student wants: the last one ChatRoom_Enter asked for, until
    // ChatRoom_Exit, the sign-out, a failed entry of it or the server's
    // removal from it (none then). The bridge enters it, and leaves any
    // other, one step at a time.
    std::optional<qint64> wantedRoom() const { return m_wantedRoom; }
    // True while the student is in the room he wants (texts can go there).
    bool wantedRoomEntered() const;
    // What the room said of the student's voice when he entered it: muted
    // himself, or the whole room muted.
    bool ChatRoom_OwnMemberMuted() const;
    bool ChatRoom_AllMembersMuted() const;
    // The room entered once the exit of the room being left is answered
    // (none while nothing is being left).
    std::optional<qint64> roomToEnterAfterExit() const;
    int ChatRoom_GetMembersOnlineAsync(qint64 time_offset, int type);
    int ChatRoom_SetMemberMuteList(std::string account, bool mute);
    // The accounts whose classroom control events count besides the room's
    // creator and managers: the teacher's IM account and the classroom's
    // managers (replaces the previous list).
    void ChatRoom_SetPrivilegedAccounts(const std::list<std::string> &accounts);
    void ChatRoom_MessageFilter(const std::string &text, const std::string &replace_str, const std::string &lib_name);
    std::string ChatRoom_GetUUid();

    // ---- chat room: sending -------------------------------------------------
    int ChatRoom_SendTextMsg(const std::string &text, int roleType, std::string &clientMsgId);
    void ChatRoom_SendSpecialTextMsg(const std::string &text, QMap<QString, QString> &mentions, bool isAta,
                                     int roleType, std::string &clientMsgId);
    void ChatRoom_SendCustomText(const std::string &text, std::string &clientMsgId);
    void ChatRoom_SendFllowOneText(const std::string &text, std::string &clientMsgId);
    int ChatRoom_SendImageMsg(QString filePath);
    int ChatRoom_SendCustomMsg(std::string attachment);
    void ChatRoom_SendMsg(std::string message);
    int ChatRoom_SendHeartBeatMsg(std::string clientVer, int classId, std::string className);
    int ChatRoom_SendUpdateNotice(std::string content);

    // ---- private messages and history ---------------------------------------
    bool Talk_SendTextMsg(std::string receiver, std::string nick, std::string icon, std::string &text,
                          std::string clientMsgId);
    bool Talk_SendImageMsg(std::string receiver, std::string nick, std::string icon, std::string &path,
                           std::string clientMsgId);
    bool MsgLog_QueryMsgAsync(const std::string &id, nim::NIMSessionType type, int limit, qint64 time);
    bool Talk_DeleteMsgLog(const std::string &id, nim::NIMSessionType type, const std::string &extension);

    // ---- friends --------------------------------------------------------------
    bool Friend_FriendAdd(const std::string &accid);
    bool Friend_FriendDelete(const std::string &accid);
    bool Friend_ChangeFriendAlias(const std::string &accid, std::string &alias);
    bool Friend_GetFriendAlias(const std::string &accid, std::string &alias);
    bool Friend_GetFriendList();

    // ---- name cards -----------------------------------------------------------
    bool User_GetUserNameCard(std::string accid);
    // A copy of the cached card, which the caller owns and deletes; null when
    // the account has no cached card.
    IM_help::UserInfo *User_GetFriendUserCardInfoFromUserList(std::string accid);

signals:
    // login
    void signal_LoginCallback(nim::NIMResCode login_res);
    void signal_LogoutCallback(nim::NIMResCode res_code);
    void signal_MultispotLogin(const nim::MultiSpotLoginRes &res);
    void signal_DisconnectCallback();

    // sessions and system messages
    void signal_QueryAllRecentSession(std::list<nim::SessionData> sessions);
    void signal_SessionChange(nim::NIMResCode res_code, nim::SessionData session);
    void signal_DeleteRecentSessionCallBack(nim::NIMResCode res_code, const nim::SessionData &session, int count);
    void signal_SetUnreadCountZeroAsyncCallBack(nim::NIMResCode res_code, const nim::SessionData &session, int count);
    void signal_ReceiveSysmsgAddFriend(const nim::SysMessage &msg);
    void signal_ReceiveSysmsgDelFriend(const nim::SysMessage &msg);
    void signal_QueryMsgCallBack(int unread_count, const std::list<nim::SysMessage> &result);

    // chat-room entry and exit
    void signal_EnterChatRoomErrCode(int error_code);
    // The text is in the GBK code page, not UTF-8.
    void signal_ChatRoomBackCodeInfo(int code, std::string text);
    void signal_ChatRoomNumber(int count);
    void signal_ChatRoomExit(qint64 room_id, nim_chatroom::NIMChatRoomExitReason reason);
    void signal_LinkCondition(qint64 room_id, IM_help::NIMChatRoomLinkCondition condition);
    // An own text the room did not take: the row of `client_msg_id` is not
    // a sent message (403: the room holds the student muted).
    void signal_ChatRoomTextRefused(qint64 room_id, const std::string &client_msg_id, int error_code);

    // members, notifications and room settings
    void signal_ChatRoomMembers(qint64 room_id, const std::list<IM_help::ClassRoomMemberInfo> &infos);
    void signal_ChatRoomMemberIn(IM_help::ClassRoomMemberInfo info);
    void signal_ChatRoomMemberOut(std::string uid, std::string nick);
    void signal_ChatRoomMemberAddBlack(std::string operate_id, std::string operate_nick, std::string target_id,
                                       std::string target_nick, bool isAdd);
    void signal_ChatRoomMemberMute(std::string operate_id, std::string operate_nick, std::string target_id,
                                   std::string target_nick, bool is_mute);
    void signal_ChatRoomMemberKicked(std::string operate_id, std::string operate_nick, std::string target_id,
                                     std::string target_nick);
    void signal_ChatRoominfoChanged();
    void signal_SetMemberMute(qint64 room_id, std::string accid, int rescode, bool is_mute);
    void signal_UpdateRoomInfoCallback(qint64 room_id, int error_code);
    void signal_MessageFilterback(int ret, std::string &text, bool status);

    // chat-room reception
    void signal_ChatRoomRecivceText(qint64 room_id, qint64 timetag, const MessageInfo &messageInfo,
                                    const std::string &text);
    void signal_ChatRoomRecivceSpecialText(qint64 room_id, qint64 timetag, const MessageInfo &messageInfo,
                                           const std::string &text, const QMap<QString, QString> &extend);
    void signal_ChatRoomRecivceImage(qint64 room_id, qint64 timetag, const MessageInfo &messageInfo,
                                     const std::string &attachment);
    void signal_RecivceRoomColor(qint64 room_id, std::string accid, int color);
    void signal_RecivceRoomAllMemberMute(qint64 room_id, bool isMute);
    void signal_ChatRoomReceiveNomalText(qint64 room_id, qint64 timetag, const MessageInfo &messageInfo,
                                         const std::string &content, const std::string &ext);
    void signal_ChatRoomReceiveReaponseText(qint64 room_id, qint64 timetag, const MessageInfo &messageInfo,
                                            const std::string &content, const std::string &ext);
    void signal_ChatRoomReceiveDelRecallMsgInfo(qint64 room_id, std::string student_id, std::string msg_id,
                                                std::string operate_teacher_id);

    // classroom events
    void signal_ChatRoomAllowSendPicture(qint64 room_id, bool flag);
    void signal_ChatRoomAllowRaiseHand(qint64 room_id, bool flag);
    void signal_ChatRoomAllowJoinQQGroup(qint64 room_id, bool flag);
    void signal_ChatRoomAllowShowSysNotice(qint64 room_id, bool flag);
    void signal_ChatRoomRaiseHand(qint64 room_id, std::string accid, std::string nickname, std::string headIcon,
                                  IM_help::RoomEventStamp stamp);
    void signal_ChatRoomAgreeRaiseHand(qint64 room_id, std::string accid, std::string nickname, std::string headIcon,
                                       IM_help::RoomEventStamp stamp);
    void signal_ChatRoomEndRaiseHand(qint64 room_id, std::string accid, std::string nickname, std::string headIcon,
                                     IM_help::RoomEventStamp stamp);
    void signal_ChatRoomTeaKickRaiseHand(qint64 room_id, std::string accid, std::string nickname, std::string headIcon,
                                         IM_help::RoomEventStamp stamp);
    void signal_ChatRoomTeachInitiativeWheat(qint64 room_id, std::string accid, std::string nickname,
                                             std::string headIcon, IM_help::RoomEventStamp stamp);
    void signal_ChatRoomStuAcceptWheat(qint64 room_id, std::string accid, std::string nickname, std::string headIcon,
                                       IM_help::RoomEventStamp stamp);
    void signal_ChatRoomStuRejectWheat(qint64 room_id, std::string accid, std::string nickname, std::string headIcon,
                                       IM_help::RoomEventStamp stamp);
    void signal_ChatRoomStuConnectWheat(qint64 room_id, std::string accid, std::string nickname, std::string headIcon,
                                        IM_help::RoomEventStamp stamp);
    void signal_ChatRoomMixStreamFail(qint64 room_id, std::string accid, std::string nickname, std::string headIcon,
                                      IM_help::RoomEventStamp stamp);
    void signal_ChatRoompushStreamFail(qint64 room_id, std::string accid, std::string nickname, std::string headIcon,
                                       IM_help::RoomEventStamp stamp);
    void signal_ChatRoomRecivceFlower(qint64 room_id, std::string accid, std::string nickname);
    void signal_ChatRoomClassStart(qint64 room_id, qint64 id, int publishType, qint64 courseId, std::string nickname,
                                   std::string headIcon);
    void signal_ChatRoomClassOver(qint64 room_id, qint64 courseId, bool outRoom, IM_help::RoomEventStamp stamp);
    void signal_ChatRoomMoreThanTwoHours(qint64 room_id, qint64 courseId);
    void signal_ChatRoomUpdateAnnoutcement(qint64 room_id, std::string content, std::string accid,
                                           std::string nickname);

    // private messages and history
    void signal_SendMsgBack(const nim::SendMessageArc &arc);
    void signal_ReceiveMsgAck(const IM_help::IMMsg &msg);
    void signal_GetMsgLogByP2P(const std::string &id, std::list<IM_help::IMMsg> msgs);
    void signal_DeleteMsgLog(nim::NIMResCode res_code, const std::string &id, nim::NIMSessionType type);

    // friends
    void signal_FriendAdd(IM_help::YBIMResCode res_code);
    void signal_FriendDelete(IM_help::YBIMResCode res_code);
    void signal_FriendUpdate(IM_help::YBIMResCode res_code);
    void signal_FriendAddSucces(std::string accid);
    void signal_FriendDeleteSucces(std::string accid);
    void signal_FriendUpdateSucces(std::string accid, std::string alias);
    void signal_GetFriendNameCards(const std::list<IM_help::UserInfo> &cards);
    void signal_GetNewFriendCard(IM_help::UserInfo card);

    // name cards
    void signal_UserNameCard(IM_help::UserInfo card);

public slots:
    // Neither is connected: kept for a proxy fallback that stays off unless
    // "im/proxyOff" is false.
    void slot_LoginTimeout();
    void slot_EnterChatRoomTimeout();

private slots:
    // login
    void slot_LoginCallback(nim::NIMResCode login_res);
    void slot_LogoutCallback(nim::NIMResCode res_code);
    void slot_MultispotLoginCallback(const nim::MultiSpotLoginRes &res);

    // sessions and system messages
    void slot_QueryAllRecentSessionAsyncCallBack(std::list<nim::SessionData> &sessions);
    void slot_SessionChangeCallBack(nim::NIMResCode res_code, const nim::SessionData &session);
    void slot_ReceiveSysmsgAddFriend(const nim::SysMessage &msg);
    void slot_ReceiveSysmsgDelFriend(const nim::SysMessage &msg);

    // chat-room entry and exit
    void slot_ChatRoomEnterErrorCode(int error_code, QString text);
    void slot_ChatRoomErrorCode(int error_code);
    void slot_ChatRoomInfoCallBack(int error_code, const nim_chatroom::ChatRoomInfo &info,
                                   const nim_chatroom::ChatRoomMemberInfo &my_info);
    void slot_ChatRoomExitCallBack(qint64 room_id, int error_code, nim_chatroom::NIMChatRoomExitReason exit_reason);
    void slot_LinkConditionCallBack(qint64 room_id, int condition);

    // members, notifications and room settings
    void slot_ChatRoomMembersCallBack(qint64 room_id, const std::list<nim_chatroom::ChatRoomMemberInfo> &infos);
    void slot_ChatRoomTmpMembersCallBack(qint64 room_id, const std::list<nim_chatroom::ChatRoomMemberInfo> &infos);
    void slot_ChatRoomNotifyCallBack(qint64 room_id, const nim_chatroom::ChatRoomNotification &notification);
    void slot_SetMemberAttribute(qint64 room_id, int error_code, const nim_chatroom::ChatRoomMemberInfo &info);
    void slot_UpdateRoomInfoCallback(qint64 room_id, int error_code);
    void slot_MessageFilterCallback(int ret, std::string &text, bool status);

    // chat-room reception
    void slot_RecivceRoomTextCallBack(qint64 room_id, qint64 timetag, const MessageInfo &messageInfo,
                                      const std::string &text, const std::string &ext);
    void slot_RecivceRoomImageCallBack(qint64 room_id, qint64 timetag, const MessageInfo &messageInfo,
                                       const std::string &attachment);
    void slot_RecivceRoomColorCallBack(qint64 room_id, const std::string &accid, int color);
    void slot_RecivceRoomAllMemberMute(qint64 room_id, bool isMute);

    // classroom events
    void slot_ChatRoomAllowSendPicture(qint64 room_id, bool flag);
    void slot_ChatRoomAllowRaiseHand(qint64 room_id, bool flag);
    void slot_ChatRoomAllowJoinQQGroup(qint64 room_id, bool flag);
    void slot_ChatRoomAllowShowSysNotice(qint64 room_id, bool flag);
    void slot_ChatRoomRaiseHand(qint64 room_id, const std::string &accid, const std::string &nickname,
                                const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    void slot_ChatRoomAgreeRaiseHand(qint64 room_id, const std::string &accid, const std::string &nickname,
                                     const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    void slot_ChatRoomEndRaiseHand(qint64 room_id, const std::string &accid, const std::string &nickname,
                                   const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    void slot_ChatRoomTeaKickRaiseHand(qint64 room_id, const std::string &accid, const std::string &nickname,
                                       const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    void slot_ChatRoomTeachInitiativeWheat(qint64 room_id, const std::string &accid, const std::string &nickname,
                                           const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    void slot_ChatRoomStuAcceptWheat(qint64 room_id, const std::string &accid, const std::string &nickname,
                                     const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    void slot_ChatRoomStuRejectWheat(qint64 room_id, const std::string &accid, const std::string &nickname,
                                     const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    void slot_ChatRoomStuConnectWheat(qint64 room_id, const std::string &accid, const std::string &nickname,
                                      const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    void slot_ChatRoomMixStreamFailCallBack(qint64 room_id, const std::string &accid, const std::string &nickname,
                                            const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    void slot_ChatRoompushStreamFailCallBack(qint64 room_id, const std::string &accid, const std::string &nickname,
                                             const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    void slot_ChatRoomRecivceFlower(qint64 room_id, const std::string &accid, const std::string &nickname);
    void slot_ChatRoomClassStart(qint64 room_id, qint64 id, int publishType, qint64 courseId,
                                 const std::string &nickname, const std::string &headIcon);
    void slot_ChatRoomClassOver(qint64 room_id, qint64 courseId, bool outRoom, const IM_help::RoomEventStamp &stamp);
    void slot_ChatRoomMoreThanTwoHours(qint64 room_id, qint64 courseId);
    void slot_ChatRoomUpdateAnnoutcement(qint64 room_id, const std::string &content, const std::string &accid,
                                         const std::string &nickname);

    // private messages and history
    void slot_SendMsgAckCallBack(const nim::SendMessageArc &arc);
    void slot_ReceiveMsgAckCallBack(const nim::IMMessage &msg);
    void slot_GetMsgLogByP2PCallBack(const std::string &id, const nim::QueryMsglogResult &result, bool isOnline);
    void slot_DeleteMsgLogCallBack(nim::NIMResCode res_code, const std::string &id, nim::NIMSessionType type);

    // friends
    void slot_FriendRequestCallBack(nim::NIMResCode res_code);
    void slot_FriendDeleteCallBack(nim::NIMResCode res_code);
    void slot_FriendUpdateCallBack(nim::NIMResCode res_code);
    void slot_FriendAddSuccesCallBack(const std::string &accid);
    void slot_FriendDeleteSuccesCallBack(const std::string &accid);
    void slot_FriendUpdateSuccesCallBack(const nim::FriendProfile &profile);
    void slot_GetAllFriendList(nim::NIMResCode res_code, std::list<std::string> &friendList);
    void slot_GetFriendNameCardCallBack(const std::list<nim::UserNameCard> &cards);
    void slot_GetNewFriendCardCallBack(const nim::UserNameCard &card);

    // name cards
    void slot_GetUserNameCardCallBack(const std::list<nim::UserNameCard> &cards);

protected:
    // Connects the callback objects' signals to this object (once, from the
    // constructor).
    void connectSignals();

private:
    friend class MsgBridgeTestAccess;

    void destroy();
    int Login_GetLoginState();
    void ChatRoom_UpdateRoomInfoAsync(const nim_chatroom::ChatRoomInfo &info, bool need_notify,
                                      const std::string &notify_ext, const std::string &extension);
    std::string ChatRoom_CreateRoomMessage(nim_chatroom::NIMChatRoomMsgType type, const std::string &clientMsgId,
                                           const std::string &content, const std::string &extension, bool unused);
    // A copy of the cached friend profile, if the account is cached.
    std::optional<nim::FriendProfile> Friend_GetFriendProfileFromFriendList(std::string accid);
    // Converts one page of online members, asks for the next page after a
    // full one (kind 1 regular, 2 temporary) and emits the page.
    void convertMemberPage(qint64 room_id, const std::list<nim_chatroom::ChatRoomMemberInfo> &infos, int kind);
    static constexpr int kMemberPageSize = 200;
    // Resets the five room flags to their defaults.
    void resetRoomFlags();
    // The fallback proxy's description for log lines: host, port and user,
    // never the password.
    std::string proxyDescription() const;

    int m_nLoginState = -1;
    std::string m_strAccount;
    std::string m_strPassword;
    bool m_bProxyOff = true;
    nim_chatroom::ChatRoomMemberInfo m_myMemberInfo;
    nim_chatroom::ChatRoomInfo m_roomInfo;
    bool m_bAllMemberMute = false;
    bool m_bAllowSendPicture = true;
    bool m_bAllowJoinQQGroup = true;
    bool m_bAllowRaiseHand = false;
    bool m_bAllowShowSysNotice = false;
    // Where the server has the student: the room of m_roomInfo, being
    // entered, entered or being left, or none.
    enum class RoomPlace { None = -1, Entering = 0, Entered = 1, Leaving = 2 };
    RoomPlace m_roomPlace = RoomPlace::None;
    // The link under the entered room went and the service enters it again
    // by itself: the room is being entered, by no request of the bridge.
    bool m_roomLinkDown = false;
    std::optional<qint64> m_wantedRoom;
    bool m_bEnterRetried = false;
    // Runs while a 10001 answer waits out the pause before the next request.
    QTimer m_retryPause;
    // Runs while an exit waits for its answer; at its end the exit counts as
    // answered (by the link, which lost it). The longest an entry's own
    // request waits for its answer.
    QTimer m_exitAnswerWait;
    int m_exitAnswerWaitMs = 15000;
    // One step of the place toward the wanted room, when nothing is on its
    // way: the exit of a room not wanted, or the entry of the wanted room.
    void moveTowardWantedRoom();
    void startEntry(qint64 roomId);
    void startExit();
    // The exit is over (answered, or its wait ran out): in no room.
    void exitDone();
    // The entry of the wanted room ended without a room: the classroom has
    // been told, and its reconnect asks again.
    void forgetFailedEntry();
    // The room check of the sends: in the wanted room, and the SDK agrees.
    bool inWantedRoom() const;
    mutable QMutex m_roomMutex;

    static MsgBridge *m_pImAdapter;
};
