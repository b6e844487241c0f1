#pragma once

// Result records of the account requests (phone binding, social sign-in links,
// profile changes, dialling codes). Each lives for one request on its worker;
// only the values the result signals carry leave it. Every record opens with
// the outcome fields of Request_Result.

#include <net_gate/net_gate_helper.h>

#include <string>
#include <vector>

namespace NetGateHelper {

// Whether a phone number is still free.
struct Phone_Available_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    bool result = false;
};

// The accounts already bound to a phone.
struct Query_By_Phone_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    std::vector<Account_Info> users;
};

// The sign-in token of an account created by binding a phone to a social sign-in.
struct Bind_Phone_Token_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    std::string token;
};

// How many accounts the signed-in user's phone binds, and which phone.
struct Phone_Status_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    int count = 0;
    std::string phone;
};

// The address of a social sign-in page.
struct Third_Login_Link_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    std::string url;
};

// A profile change; a head-image change answers with the new image's address.
struct Modify_Info_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    std::string headImg;
};

// The signed-in user's role.
struct User_Role_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    int role = 0;
};

// The regions with their international dialling codes, in document order.
struct International_Code_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    std::vector<Bind_InternationalCode_Info> zoneList;
};

} // namespace NetGateHelper
