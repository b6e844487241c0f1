// The account endpoints (sign-in, phone binding, social sign-in links,
// profile, dialling codes), each called with plain request values.

#include "account_records.h"
#include "answer_feed.h"

using namespace NetGateHelper;

// Builds a new list on each call. An entry's `call` is a plain function pointer, so the outer
// lambda must capture nothing; this is why the request values are literals inside it and not
// variables of this function. The inner lambda takes `auto &r`, so the type given to codeOf
// decides what record is created and passed on. That type must be one the endpoint method accepts
// and must have a `code` field for codeOf to return.
std::vector<AnswerEndpoint> accountAnswerEndpoints()
{
    using R = Request_Result;
    using U = User_Base_Data;
    using B = Bind_Phone_Token_Result;
    using L = Third_Login_Link_Result;
    // A malformed account list turns an answer into one that is not JSON, and
    // the dialling codes do not read a status.
    const bool listDecides = false;
    // The position of an entry decides which fuzz inputs reach it, since feedFuzzInput takes the
    // first byte modulo the number of endpoints. With these 22 entries alone, a first byte of 23
    // gives 23 % 22 = 1, which is loginPhone. Inserting, removing or moving an entry sends stored
    // inputs to other endpoints. Entries without a third value keep outcomeIsStatus at its default
    // of true; the four that pass listDecides turn it off.
    return {
        {"loginStandard", [] { return codeOf<U>([](auto &r) { api().loginStandard("a", "p", r); }); }, listDecides},
        {"loginPhone", [] { return codeOf<U>([](auto &r) { api().loginPhone("1", "2", r); }); }, listDecides},
        {"loginPhoneAccount",
         [] { return codeOf<U>([](auto &r) { api().loginPhoneAccount("1", "2", "", "a", "n", "p", r); }); }},
        {"GetPersonalInfo", [] { return codeOf<U>([](auto &r) { api().GetPersonalInfo("T", r); }); }},
        {"smsVerify", [] { return codeOf<Sms_Verify_Result>([](auto &r) { api().smsVerify("1", "2", r); }); }},
        {"sendSMSIdentifyCode", [] { return codeOf<R>([](auto &r) { api().sendSMSIdentifyCode("1", r); }); }},
        {"phoneIsAvailable",
         [] { return codeOf<Phone_Available_Result>([](auto &r) { api().phoneIsAvailable("1", r); }); }},
        {"queryByPhone", [] { return codeOf<Query_By_Phone_Result>([](auto &r) { api().queryByPhone("1", r); }); },
         listDecides},
        {"qqBindPhone", [] { return codeOf<B>([](auto &r) { api().qqBindPhone("1", "2", "s", "p", "n", r); }); }},
        {"weiBoBindPhone", [] { return codeOf<B>([](auto &r) { api().weiBoBindPhone("1", "2", "s", "p", "n", r); }); }},
        {"weiXinBindPhone",
         [] { return codeOf<B>([](auto &r) { api().weiXinBindPhone("1", "2", "s", "p", "n", r); }); }},
        {"queryPhoneStatus",
         [] { return codeOf<Phone_Status_Result>([](auto &r) { api().queryPhoneStatus("T", r); }); }},
        {"bindPhone", [] { return codeOf<R>([](auto &r) { api().bindPhone("2", "1", "T", r); }); }},
        {"qqAuthorizeLink", [] { return codeOf<L>([](auto &r) { api().qqAuthorizeLink(r); }); }},
        {"weiBoAuthorizeLink", [] { return codeOf<L>([](auto &r) { api().weiBoAuthorizeLink(r); }); }},
        {"weiXinQrcode", [] { return codeOf<L>([](auto &r) { api().weiXinQrcode(r); }); }},
        {"updateUserInfo",
         [] { return codeOf<Modify_Info_Result>([](auto &r) { api().updateUserInfo("T", "&nickname=n", r); }); }},
        {"editInfoForTeacher",
         [] { return codeOf<Modify_Info_Result>([](auto &r) { api().editInfoForTeacher("T", "&name=n", r); }); }},
        {"suggest", [] { return codeOf<R>([](auto &r) { api().suggest("t", "c", r); }); }},
        {"getRole", [] { return codeOf<User_Role_Result>([](auto &r) { api().getRole("T", r); }); }},
        {"teacherInfo", [] { return codeOf<U>([](auto &r) { api().teacherInfo("T", r); }); }},
        {"stateRegionCode", [] { return codeOf<International_Code_Result>([](auto &r) { api().stateRegionCode(r); }); },
         listDecides},
    };
}
