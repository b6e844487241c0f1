/*
 * Declares the bridge between the chat room SDK and the Qt side of the program. Results and events
 * come in through static functions, which have no object of their own, and go out as signals of
 * the one instance that receivers connect to. The room id is passed along in nearly all of them,
 * so a receiver that handles several rooms has to compare it before acting. A receiver living on
 * another thread gets its slot call queued, and Qt then needs the argument types, such as the SDK
 * structs, known to its meta-type system.
 */
#pragma once

#include <msg_bridge/im_help.h>

#include <nim/nim_records.h>

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <list>
#include <string>

namespace nim_lumoraedu {

// The chat room's callbacks: the static functions given to the SDK and the
// signals they raise on the SDK's thread.
class ChatRoomCallback : public QObject
{
    Q_OBJECT

public:
    using MemberList = std::list<nim_chatroom::ChatRoomMemberInfo>;

    // Receivers connect to this object, and it is the sender of the signals, because a static
    // callback has no `this` to emit from.
    static ChatRoomCallback *GetInstance();

    // The enter data of the next enter (compact JSON text, empty until set).
    static void SetEnterData(const std::string &text);
    // Returns a copy, so the caller's text stays as it was when a later SetEnterData replaces the
    // stored one.
    static std::string EnterData();
    // Sends the request-enter query for the room and notes when.
    static void RequestEnter(qint64 room_id);
    // Sends it again from any thread, not sooner than the pause after the
    // previous query (on the GUI thread, through a timer).
    static void RequestEnterAgain(qint64 room_id);
    // How long an enter retry must still wait (0: it may go now).
    static int RetryDelayMs();
    // The pause between request-enter queries (1000 ms); tests shorten it.
    static void SetRetryPauseMs(int ms);

    // entry and exit
    static void OnChatRoomRequestEnterCallBack(int error_code, const std::string &result, qint64 room_id);
    // `step` and `error_code` have to be read together: the code alone does not tell which step of
    // the enter it belongs to.
    static void OnChatRoomEnterCallBack(qint64 room_id, int step, int error_code,
                                        const nim_chatroom::ChatRoomInfo &info,
                                        const nim_chatroom::ChatRoomMemberInfo &my_info);
    // The reason is separate from the code, and signal_ChatRoomExitCallBack has the same three
    // parameters in the same order, so a receiver can tell one kind of exit from another.
    static void OnChatRoomExitCallBack(qint64 room_id, int error_code, nim_chatroom::NIMChatRoomExitReason exit_reason);
    static void OnLinkConditionCallBack(qint64 room_id, int condition);
    static void OnNotificationCallBack(qint64 room_id, const nim_chatroom::ChatRoomNotification &notification);
    // members and room settings
    static void OnGetMembersCallBack(qint64 room_id, int error_code, const MemberList &members);
    // Takes the same list type as OnGetMembersCallBack, but each has a signal of its own, so a
    // receiver knows which kind of list it got. Neither list signal has an error code, so the code
    // can be looked at only here, before the emit.
    static void OnGetTmpMembersCallBack(qint64 room_id, int error_code, const MemberList &members);
    static void OnSetMemberAttributeCallBack(qint64 room_id, int error_code,
                                             const nim_chatroom::ChatRoomMemberInfo &info);
    // The answer holds no room data, just the code. Whoever needs the new settings has to keep
    // what was sent or query the room again.
    static void UpdateRoomInfoCallback(qint64 room_id, int error_code);
    // No room id comes with this answer, so it cannot be tied to a room from its arguments. The
    // order also differs from signal_MessageFilterCallback: the flag is first here and last there.
    static void OnMessageFilterCallBack(bool succeeded, int ret, const std::string &text);
    static void OnGetChatRoomInfoCallBack(qint64 room_id, int error_code, const nim_chatroom::ChatRoomInfo &info);
    static void OnGetMsgHistoryCallBack(qint64 room_id, int error_code,
                                        const std::list<nim_chatroom::ChatRoomMessage> &messages);
    // Only the code comes back, not the member concerned, unlike OnTempMuteMemberCallBack, which
    // also receives the member's info.
    static void OnKickMemberCallBack(qint64 room_id, int error_code);
    static void OnTempMuteMemberCallBack(qint64 room_id, int error_code, const nim_chatroom::ChatRoomMemberInfo &info);
    // reception and sending
    static void OnReceiveMsgCallBack(qint64 room_id, const nim_chatroom::ChatRoomMessage &message);
    // The ack carries the message as well as the code, which is what allows a refused text to be
    // named by its client message id in signal_SendTextRefusedCallBack.
    static void OnSendMsgAckCallBack(qint64 room_id, int error_code, const nim_chatroom::ChatRoomMessage &message);
    // The picture upload's completion: `image` and `room_id` are the ones
    // bound when the upload started.
    static void OnUploadRoomImageCallBack(nim::NIMResCode res_code, const std::string &url, const nim::IMImage &image,
                                          qint64 room_id);

signals:
    // room switches
    void signal_ChatRoomAllowSendPictureCallBack(qint64 room_id, bool flag);
    // The four switch signals have identical parameters, so a slot connected to the wrong one
    // still compiles. `flag` carries the state itself: set it, do not toggle, or a repeated event
    // would turn the switch back.
    void signal_ChatRoomAllowRaiseHandCallBack(qint64 room_id, bool flag);
    void signal_ChatRoomAllowJoinQQGroupCallBack(qint64 room_id, bool flag);
    void signal_ChatRoomAllowShowSysNoticeCallBack(qint64 room_id, bool flag);
    // member events
    void signal_ChatRoomRaiseHandCallBack(qint64 room_id, const std::string &accid, const std::string &nickname,
                                          const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    // The hand and wheat signals share one parameter list with three strings in a row: accid,
    // nickname, headIcon. Swapping two of them in an emit or a slot compiles without a warning, so
    // keep this order.
    void signal_ChatRoomAgreeRaiseHandCallBack(qint64 room_id, const std::string &accid, const std::string &nickname,
                                               const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    void signal_ChatRoomEndRaiseHandCallBack(qint64 room_id, const std::string &accid, const std::string &nickname,
                                             const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    void signal_ChatRoomTeaKickRaiseHandCallBack(qint64 room_id, const std::string &accid, const std::string &nickname,
                                                 const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    void signal_ChatRoomTeachInitiativeWheatCallBack(qint64 room_id, const std::string &accid,
                                                     const std::string &nickname, const std::string &headIcon,
                                                     const IM_help::RoomEventStamp &stamp);
    void signal_ChatRoomStuAcceptWheatCallBack(qint64 room_id, const std::string &accid, const std::string &nickname,
                                               const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    void signal_ChatRoomStuRejectWheatCallBack(qint64 room_id, const std::string &accid, const std::string &nickname,
                                               const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    void signal_ChatRoomStuConnectWheatCallBack(qint64 room_id, const std::string &accid, const std::string &nickname,
                                                const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    void signal_ChatRoomMixStreamFailCallBack(qint64 room_id, const std::string &accid, const std::string &nickname,
                                              const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    void signal_ChatRoompushStreamFailCallBack(qint64 room_id, const std::string &accid, const std::string &nickname,
                                               const std::string &headIcon, const IM_help::RoomEventStamp &stamp);
    // Shorter than its neighbours: neither an icon nor a stamp is passed, so a slot written for
    // the other member signals does not fit here.
    void signal_ChatRoomRecivceFlowerCallBack(qint64 room_id, const std::string &accid, const std::string &nickname);
    // class events
    void signal_ChatRoomClassStartCallBack(qint64 room_id, qint64 id, int publishType, qint64 courseId,
                                           const std::string &nickname, const std::string &headIcon);
    // `room_id` and `courseId` are both qint64 and stand side by side, so the compiler does not
    // notice if they are exchanged. The same holds for the ids in the class start signal.
    void signal_ChatRoomClassOverCallBack(qint64 room_id, qint64 courseId, bool outRoom,
                                          const IM_help::RoomEventStamp &stamp);
    void signal_ChatRoomMoreThanTwoHoursCallBack(qint64 room_id, qint64 courseId);
    void signal_RecivceRoomAllMemberMuteCallBack(qint64 room_id, bool isMute);
    // The content comes before the accid here, while the member signals have the accid directly
    // after the room id.
    void signal_ChatRoomUpdateAnnoutcement(qint64 room_id, const std::string &content, const std::string &accid,
                                           const std::string &nickname);
    void signal_ChatRoomUpdateHeadIcon(qint64 room_id, const std::string &accid, const std::string &nick,
                                       const std::string &iconUrl);
    void signal_ChatRoomOutRoomCallBack(qint64 room_id);
    // entry and exit
    void signal_ChatRoomExitCallBack(qint64 room_id, int error_code, nim_chatroom::NIMChatRoomExitReason exit_reason);
    void signal_ChatRoomErrorCode(int error_code);
    // Like signal_ChatRoomErrorCode, this has no room id, so a receiver must know from its own
    // state which enter was under way.
    void signal_ChatRoomEnterErrorCode(int error_code, QString text);
    // Carries a code along with the two structs, so check `error_code` before relying on `info` or
    // `my_info`.
    void signal_ChatRoomInfoCallBack(int error_code, const nim_chatroom::ChatRoomInfo &info,
                                     const nim_chatroom::ChatRoomMemberInfo &my_info);
    void signal_LinkConditionCallBack(qint64 room_id, int condition);
    void signal_erro_code(int, int);
    // reception
    void signal_RecivceRoomImageCallBack(qint64 room_id, qint64 timetag, const MessageInfo &messageInfo,
                                         const std::string &attachment);
    // An own text or custom text the service did not take (its send answered
    // `error_code`, not 200).
    void signal_SendTextRefusedCallBack(qint64 room_id, const std::string &client_msg_id, int error_code);
    void signal_RecivceRoomTextCallBack(qint64 room_id, qint64 timetag, const MessageInfo &messageInfo,
                                        const std::string &text, const std::string &ext);
    void signal_RecivceRoomColorCallBack(qint64 room_id, const std::string &accid, int color);
    void signal_ChatRoomNotifyCallBack(qint64 room_id, const nim_chatroom::ChatRoomNotification &notification);
    // Three ids of the same type follow each other: the student's, the message's and the operating
    // teacher's. The order is the only thing that tells them apart.
    void signal_ChatRoomReceiveRecallMsgInfo(qint64 room_id, const std::string &student_id, const std::string &msg_id,
                                             const std::string &operate_teacher_id);
    // Has the same parameter types as signal_RecivceRoomTextCallBack and
    // signal_ChatRoomReceiveReaponseText, so the kind of text is known only from which signal was
    // raised. One slot can serve all three, but then loses that difference.
    void signal_ChatRoomReceiveNomalText(qint64 room_id, qint64 timetag, const MessageInfo &messageInfo,
                                         const std::string &content, const std::string &ext);
    void signal_ChatRoomReceiveReaponseText(qint64 room_id, qint64 timetag, const MessageInfo &messageInfo,
                                            const std::string &content, const std::string &ext);
    void signal_MsgTooMuchCallBack(qint64 room_id);
    // members and room settings
    void signal_ChatRoomMembersCallBack(qint64 room_id, const std::list<nim_chatroom::ChatRoomMemberInfo> &infos);
    void signal_ChatRoomTmpMembersCallBack(qint64 room_id, const std::list<nim_chatroom::ChatRoomMemberInfo> &infos);
    void signal_ChatRoomMembEnterCallBack(qint64 room_id, const nim_chatroom::ChatRoomMemberInfo &info);
    // Unlike the list signals above, this one passes the code on, so the receiver has to check it
    // before using `info`.
    void signal_SetMemberAttributeCallBack(qint64 room_id, int error_code,
                                           const nim_chatroom::ChatRoomMemberInfo &info);
    void signal_UpdateRoomInfoCallback(qint64 room_id, int error_code);
    // There is no code parameter, although OnGetChatRoomInfoCallBack receives one, so a slot
    // cannot judge from its arguments whether the query succeeded.
    void signal_QueryChatRoomInfoCallBack(qint64 room_id, const nim_chatroom::ChatRoomInfo &info);
    void signal_MessageFilterCallback(int ret, std::string &text, bool status);

private:
    // Private, so code outside the class cannot create a second sender, whose signals would miss
    // the receivers connected to the shared one.
    ChatRoomCallback() = default;
};

} // namespace nim_lumoraedu
