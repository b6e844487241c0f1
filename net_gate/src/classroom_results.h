#pragma once

// Result records of the classroom requests that live only between a handler
// and its endpoint method; every field starts at its initial value.

#include <net_gate/net_gate_helper.h>

#include <map>
#include <string>
#include <vector>

struct LoginSign_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    std::string loginSign;
};

struct PublishType_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    NetGateHelper::PublishType publishType = NetGateHelper::PublishType(0);
};

struct FunctionConfig_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    NetGateHelper::Function_Config_Info config;
};

// One page of the student tags, keyed by student id.
struct UserTag_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    int totalPage = 0;
    std::map<std::string, NetGateHelper::User_Tag_Info> userTags;
};

// The raise-hand queue as an answer left it.
struct Raise_Hand_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    std::vector<NetGateHelper::Raise_Hand_Info> raiseHandList;
};
