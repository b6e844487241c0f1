// The classroom endpoints, each called with plain request values.

#include "answer_feed.h"
#include "classroom_results.h"

using namespace NetGateHelper;

// No entry here gives a third value, so outcomeIsStatus stays true throughout: the list states
// that a JSON object answer leaves its status as the record's code. An added endpoint for which a
// malformed list decides the code instead has to pass false, as the account list does for
// loginStandard.
std::vector<AnswerEndpoint> classroomAnswerEndpoints()
{
    using R = Request_Result;
    // answerFamilies puts this family first, so with all families loaded its 25 entries take
    // positions 0 to 24, the account entries 25 to 46 and the course entries 47 to 61. A first
    // byte of 62 wraps round to 0 and reaches liveEnter. One more entry here moves both families
    // behind it.
    return {
        {"liveEnter",
         [] {
             // `r` is the User_Live_Classroom_Data that codeOf creates for this one call, so
             // nothing from an earlier answer can show in the code returned.
             return codeOf<User_Live_Classroom_Data>([](auto &r) { api().liveEnter("T", 1, 2, true, true, 3, r); });
         }},
        {"getLoginSign", [] { return codeOf<LoginSign_Result>([](auto &r) { api().getLoginSign("T", r); }); }},
        {"getPublishType", [] { return codeOf<PublishType_Result>([](auto &r) { api().getPublishType(1, 2, r); }); }},
        {"liveStart", [] { return codeOf<R>([](auto &r) { api().liveStart("T", 1, 2, 3, PublishType(1), r); }); }},
        {"liveStop", [] { return codeOf<R>([](auto &r) { api().liveStop("T", 1, 2, 3, r); }); }},
        {"muteCancel", [] { return codeOf<R>([](auto &r) { api().muteCancel("T", 1, 2, r); }); }},
        {"muteActivate", [] { return codeOf<R>([](auto &r) { api().muteActivate("T", 1, 2, r); }); }},
        {"updateFunctionConfig",
         [] {
             // The function-style cast makes a ClassFunctionCode from a plain number, as
             // PublishType(1) does for liveStart. The value only has to form a request, because
             // the installed answer source ignores what was sent.
             return codeOf<FunctionConfig_Result>(
                 [](auto &r) { api().updateFunctionConfig("T", 1, 2, ClassFunctionCode(1), r); });
         }},
        {"modifyChatroomAnnouncement",
         [] { return codeOf<R>([](auto &r) { api().modifyChatroomAnnouncement("T", 1, 2, "a", r); }); }},
        {"userTagAddOrModify",
         [] { return codeOf<R>([](auto &r) { api().userTagAddOrModify("T", 1, 2, "s", 1, r); }); }},
        {"userTagBatchQuery",
         [] { return codeOf<UserTag_Result>([](auto &r) { api().userTagBatchQuery("T", 1, 2, 1, 100, r); }); }},
        {"getMsgFilterConfig",
         [] { return codeOf<RspMsgFilterConfig>([](auto &r) { api().getMsgFilterConfig("T", 1, 2, r); }); }},
        {"raiseHand", [] { return codeOf<Raise_Hand_Result>([](auto &r) { api().raiseHand("T", 1, 2, r); }); }},
        {"agreeInChannel",
         [] { return codeOf<Raise_Hand_Result>([](auto &r) { api().agreeInChannel("T", 1, 2, "s", r); }); }},
        {"outChannel", [] { return codeOf<Raise_Hand_Result>([](auto &r) { api().outChannel("T", 1, 2, r); }); }},
        {"kickStudent",
         [] { return codeOf<Raise_Hand_Result>([](auto &r) { api().kickStudent("T", 1, 2, "s", r); }); }},
        {"inviteStudent",
         [] { return codeOf<Raise_Hand_Result>([](auto &r) { api().inviteStudent("T", 1, 2, "s", r); }); }},
        {"inChannel", [] { return codeOf<Raise_Hand_Result>([](auto &r) { api().inChannel("T", 1, 2, r); }); }},
        {"queryRaiseHandList",
         [] { return codeOf<Raise_Hand_Result>([](auto &r) { api().queryRaiseHandList("T", 1, 2, r); }); }},
        {"pushStreamFail",
         [] { return codeOf<StudentWheat_Result>([](auto &r) { api().pushStreamFail("T", 1, 2, r); }); }},
        {"acceptInvite", [] { return codeOf<StudentWheat_Result>([](auto &r) { api().acceptInvite("T", 1, 2, r); }); }},
        {"rejectInvite", [] { return codeOf<StudentWheat_Result>([](auto &r) { api().rejectInvite("T", 1, 2, r); }); }},
        {"sendFlower", [] { return codeOf<R>([](auto &r) { api().sendFlower("T", 1, 2, "n", r); }); }},
        {"sendChapterFlower", [] { return codeOf<R>([](auto &r) { api().sendChapterFlower("T", 1, 2, 3, r); }); }},
        {"getOthersInfo",
         [] { return codeOf<User_Base_Data>([](auto &r) { api().getOthersInfo("T", 1, 2, "u", r); }); }},
    };
}
