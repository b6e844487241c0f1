#pragma once

// The shared shape of every web API endpoint: which host it talks to, how,
// on which path, and what its three local failures (transport failure, empty
// answer, answer not JSON) report. Request families describe their endpoints
// with these small descriptors; the call frame does the rest.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class HostRole { Main, Classroom, Login, Resource, Collector };
// A POST address carries "?terminalType=1" unless the endpoint says it has no
// query at all.
enum class HttpMethod { Get, Post, PostWithoutQuery };

struct FailureTexts
{
    // First of three consecutive local codes (transport, empty, not JSON); 0
    // selects the generic scheme: the libcurl code, -1 and -2.
    int codeBase = 0;
    const char *network = "网络连接失败";
    const char *emptyAnswer = "返回信息为空";
    const char *notJson = "返回信息出错";
};

struct Endpoint
{
    HostRole host;
    HttpMethod method;
    const char *path;
    FailureTexts failures;
};

// Key/value parameters of a query or form body, in order. Every text value is
// percent-encoded; numbers go in as decimal text.
class Params
{
public:
    Params &text(const char *key, const std::string &value);
    Params &number(const char *key, int64_t value);
    // The user's token followed by "terminalType=1", which most calls open with.
    Params &tokenAndTerminal(const std::string &token);
    // Describes the device: local IPv4 number, MAC text and client version.
    Params &deviceParams();

    // Pairs already encoded, as "&k=v&k=v" (a leading "&" is optional).
    Params &encodedPairs(const std::string &pairs);

    bool empty() const { return m_pairs.empty(); }
    // "k=v&k=v" without a leading separator.
    std::string joined() const;

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
};

// The outcome fields that every result record opens with.
struct OutcomeRef
{
    int &code;
    std::string &msg;
    std::string &messageId;
};

template<class Record>
OutcomeRef outcomeOf(Record &record)
{
    return OutcomeRef{record.code, record.msg, record.messageId};
}
