#pragma once

#include "account_records.h"
#include "endpoint.h"

#include <net_gate/net_gate_helper.h>

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

#include "course_results.h" // course family

// Answer of the text-message code check (no request uses it).
struct Sms_Verify_Result
{
    int spareNumber = 0;
    int code = 0;
    std::string msg;
    std::string messageId;
    std::string spareTextA;
    std::string spareTextB;
};

// Classroom results that stay between handler and endpoint.
struct LoginSign_Result;
struct PublishType_Result;
struct FunctionConfig_Result;
struct UserTag_Result;
struct Raise_Hand_Result;

// Owner of every web API endpoint method, and of the request context built once
// when the first request runs: the resource host's base URL and the device
// parameters (local IPv4 address as a number, MAC text, client version).
class UserCenterInterface
{
public:
    static UserCenterInterface *GetInstance();

    // Read from the configuration on each use, so a changed configuration
    // (a test's new fixture) is followed like the other hosts are.
    std::string resourceBase() const;
    int64_t localIpNumber() const { return m_localIpNumber; }
    const std::string &macText() const { return m_macText; }
    const std::string &clientVersion() const { return m_clientVersion; }

    // The call frame: builds the address (and form body) of `endpoint` with
    // `params`, sends it and reads "status", "msg" and "messageId" into
    // `outcome`. Returns true with `root` holding the answer object when an
    // answer was read (whatever its status); false after a local failure,
    // which `outcome` then describes.
    bool call(const Endpoint &endpoint, const Params &params, OutcomeRef outcome, Json::Value &root) const;
    // Reports the endpoint's "answer not JSON" failure in `outcome`.
    static void setNotJson(const Endpoint &endpoint, OutcomeRef outcome);
    // Reads the three outcome fields of an answer already parsed; false (with
    // -2) for a null answer, else true when the status is 0 and "data" is an
    // object.
    static bool parseResponseHeader(const Json::Value &root, OutcomeRef outcome);

    // Sign-in.
    void loginStandard(const std::string &account, const std::string &passwordDigest,
                       NetGateHelper::User_Base_Data &result) const;
    void loginPhone(const std::string &phone, const std::string &code, NetGateHelper::User_Base_Data &result) const;
    void loginPhoneAccount(const std::string &phone, const std::string &code, const std::string &platformType,
                           const std::string &account, const std::string &nickname, const std::string &passwordDigest,
                           NetGateHelper::User_Base_Data &result) const;
    void GetPersonalInfo(const std::string &token, NetGateHelper::User_Base_Data &result) const;
    void smsVerify(const std::string &phone, const std::string &code, Sms_Verify_Result &result) const;

    // Error-log upload. Any answer counts as delivered; a collector that
    // cannot be reached is reported as a transport failure.
    void putLog(const std::string &userId, const std::string &version, const std::string &errCode,
                const std::string &errLevel, NetGateHelper::Request_Result &result) const;

    // Phone binding, social sign-in links, profile and dialling codes.
    void sendSMSIdentifyCode(const std::string &phone, NetGateHelper::Request_Result &result) const;
    void phoneIsAvailable(const std::string &phone, NetGateHelper::Phone_Available_Result &result) const;
    void queryByPhone(const std::string &phone, NetGateHelper::Query_By_Phone_Result &result) const;
    void qqBindPhone(const std::string &phone, const std::string &code, const std::string &state,
                     const std::string &password, const std::string &nickname,
                     NetGateHelper::Bind_Phone_Token_Result &result) const;
    void weiBoBindPhone(const std::string &phone, const std::string &code, const std::string &state,
                        const std::string &password, const std::string &nickname,
                        NetGateHelper::Bind_Phone_Token_Result &result) const;
    void weiXinBindPhone(const std::string &phone, const std::string &code, const std::string &state,
                         const std::string &password, const std::string &nickname,
                         NetGateHelper::Bind_Phone_Token_Result &result) const;
    void queryPhoneStatus(const std::string &token, NetGateHelper::Phone_Status_Result &result) const;
    void bindPhone(const std::string &code, const std::string &phone, const std::string &token,
                   NetGateHelper::Request_Result &result) const;
    void qqAuthorizeLink(NetGateHelper::Third_Login_Link_Result &result) const;
    void weiBoAuthorizeLink(NetGateHelper::Third_Login_Link_Result &result) const;
    void weiXinQrcode(NetGateHelper::Third_Login_Link_Result &result) const;
    // `params` holds the further pairs of the form body, already encoded
    // ("&nickname=..."), as CFunctionThread's parameter builders make them.
    void updateUserInfo(const std::string &token, const std::string &params,
                        NetGateHelper::Modify_Info_Result &result) const;
    void editInfoForTeacher(const std::string &token, const std::string &params,
                            NetGateHelper::Modify_Info_Result &result) const;
    void suggest(const std::string &title, const std::string &content, NetGateHelper::Request_Result &result) const;
    void getRole(const std::string &token, NetGateHelper::User_Role_Result &result) const;
    void teacherInfo(const std::string &token, NetGateHelper::User_Base_Data &result) const;
    void stateRegionCode(NetGateHelper::International_Code_Result &result) const;

    // "192.168.1.10" gives 3232235786; a part that is no number counts 0.
    static int64_t ipv4Number(const std::string &dotted);

    // Classroom: entry, control, tags and message filter, raise hand and
    // channel, microphone invitations, flowers and classmate profiles. Their
    // handler-side records are in classroom_results.h.
    void liveEnter(const std::string &token, int courseId, int classId, bool teachFlag1, bool teachFlag2, int chapterId,
                   NetGateHelper::User_Live_Classroom_Data &result) const;
    void getLoginSign(const std::string &token, LoginSign_Result &result) const;
    void getPublishType(int courseId, int classId, PublishType_Result &result) const;
    void liveStart(const std::string &token, int courseId, int classId, int chapterId,
                   NetGateHelper::PublishType publishType, NetGateHelper::Request_Result &result) const;
    void liveStop(const std::string &token, int courseId, int classId, int chapterId,
                  NetGateHelper::Request_Result &result) const;
    void muteCancel(const std::string &token, int courseId, int classId, NetGateHelper::Request_Result &result) const;
    void muteActivate(const std::string &token, int courseId, int classId, NetGateHelper::Request_Result &result) const;
    void updateFunctionConfig(const std::string &token, int courseId, int classId,
                              NetGateHelper::ClassFunctionCode functionCode, FunctionConfig_Result &result) const;
    void modifyChatroomAnnouncement(const std::string &token, int courseId, int classId,
                                    const std::string &announcement, NetGateHelper::Request_Result &result) const;
    void userTagAddOrModify(const std::string &token, int courseId, int classId, const std::string &studentId,
                            int tagValue, NetGateHelper::Request_Result &result) const;
    void userTagBatchQuery(const std::string &token, int courseId, int classId, int pageIndex, int pageSize,
                           UserTag_Result &result) const;
    void getMsgFilterConfig(const std::string &token, int courseId, int classId,
                            NetGateHelper::RspMsgFilterConfig &result) const;
    void raiseHand(const std::string &token, int courseId, int classId, Raise_Hand_Result &result) const;
    void agreeInChannel(const std::string &token, int courseId, int classId, const std::string &studentId,
                        Raise_Hand_Result &result) const;
    void outChannel(const std::string &token, int courseId, int classId, Raise_Hand_Result &result) const;
    void kickStudent(const std::string &token, int courseId, int classId, const std::string &studentId,
                     Raise_Hand_Result &result) const;
    void inviteStudent(const std::string &token, int courseId, int classId, const std::string &studentId,
                       Raise_Hand_Result &result) const;
    void inChannel(const std::string &token, int courseId, int classId, Raise_Hand_Result &result) const;
    void queryRaiseHandList(const std::string &token, int courseId, int classId, Raise_Hand_Result &result) const;
    void pushStreamFail(const std::string &token, int courseId, int classId,
                        NetGateHelper::StudentWheat_Result &result) const;
    void acceptInvite(const std::string &token, int courseId, int classId,
                      NetGateHelper::StudentWheat_Result &result) const;
    void rejectInvite(const std::string &token, int courseId, int classId,
                      NetGateHelper::StudentWheat_Result &result) const;
    void sendFlower(const std::string &token, int courseId, int classId, const std::string &nickname,
                    NetGateHelper::Request_Result &result) const;
    void sendChapterFlower(const std::string &token, int courseId, int classId, int chapterId,
                           NetGateHelper::Request_Result &result) const;
    void getOthersInfo(const std::string &token, int courseId, int classId, const std::string &userId,
                       NetGateHelper::User_Base_Data &result) const;

    // Course family: course lists, course details and chapters, enrolment,
    // watch history and the category tree. In the course search a courseId or
    // level of -1 and an empty title leave their parameter out, as does an
    // empty key in the public course list.
    void queryByTeacher(const std::string &token, int pageIndex, int pageSize,
                        NetGateHelper::Course_Result &result) const;
    void queryByStudent(const std::string &token, int pageIndex, int pageSize,
                        NetGateHelper::Course_Result &result) const;
    void queryByTeachQuality(const std::string &token, int pageIndex, int pageSize, int courseId,
                             const std::string &title, int onelevel, int twolevel, int threelevel,
                             NetGateHelper::Course_Result &result) const;
    void qryPublicCourse(const std::string &key, int pageIndex, int pageSize,
                         NetGateHelper::Course_Result &result) const;
    void queryHostCourse(Hot_Course_Result &result) const;
    void getByTeacher(const std::string &token, int courseId, int classId, Course_Detail_Result &result) const;
    void getByStudent(const std::string &token, int courseId, Course_Detail_Result &result) const;
    void queryChatperForFront(int courseId, int classId, Chapter_List_Result &result) const;
    void querySignupCourse(const std::string &token, int pageIndex, int pageSize,
                           NetGateHelper::Course_Result &result) const;
    void checkSignupCourse(const std::string &token, int courseId, Check_Signup_Result &result) const;
    void addListenRecord(const std::string &token, int courseId, int classId, bool flag,
                         NetGateHelper::Request_Result &result) const;
    void queryListenRecord(const std::string &token, int pageIndex, int pageSize, History_List_Result &result) const;
    void queryCate(Cate_List_Result &result) const;
    void cancelEntered(const std::string &token, int courseId, NetGateHelper::Request_Result &result) const;
    void signupCourse(const std::string &token, int courseId, NetGateHelper::Request_Result &result) const;
    // Reads a JSON array of categories, with their "subCates" below them, into
    // `out`; anything that is not an array adds nothing.
    static void parseCateTree(const Json::Value &list, std::vector<NetGateHelper::CATE_INFO> &out);

private:
    UserCenterInterface();

    std::string baseOf(HostRole role) const;

    int64_t m_localIpNumber = 0;
    std::string m_macText;
    std::string m_clientVersion;
};

// The digest that replaces a password on the wire: MD5 of its Latin-1 bytes in
// Base64 without padding (always 22 characters).
std::string passwordDigest(const std::string &password);
