// The list of regions with their international dialling codes: a static JSON
// document on the resource host. It carries no status; any document that parses
// counts as success.

#include "json_read.h"
#include "user_center_interface.h"

using NetGateHelper::Bind_InternationalCode_Info;

namespace {

const Endpoint kRegionCodes{HostRole::Resource,
                            HttpMethod::Get,
                            "/res/code/state-region-code.json",
                            {8403040, "网络出了小状况，请重新打开客户端！", "刚刚服务器开了小差，请重新打开客户端！",
                             "刚刚服务器开了小差，请重新打开客户端！"}};

} // namespace

void UserCenterInterface::stateRegionCode(NetGateHelper::International_Code_Result &result) const
{
    Json::Value root;
    if (!call(kRegionCodes, Params(), outcomeOf(result), root))
        return;
    // A document has no status or message of its own, whatever keys it holds.
    result = NetGateHelper::International_Code_Result();
    json_read::text(root, "messageId", result.messageId);

    const Json::Value *zones = json_read::member(root, "zoneList");
    if (zones == nullptr)
        return;
    const bool malformed =
        (zones->isObject() && !zones->empty()) || (zones->isArray() && !json_read::objectList(*zones));
    if (malformed) {
        result = NetGateHelper::International_Code_Result();
        setNotJson(kRegionCodes, outcomeOf(result));
        return;
    }
    if (!zones->isArray())
        return; // a text, number or flag holds no regions
    // Each region stands on its own: a key it lacks stays empty rather than
    // repeating the region before it.
    for (const Json::Value &element : *zones) {
        Bind_InternationalCode_Info region;
        json_read::text(element, "name", region.name);
        json_read::text(element, "code", region.code);
        result.zoneList.push_back(region);
    }
}
