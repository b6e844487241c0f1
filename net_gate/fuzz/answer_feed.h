#pragma once

// Feeding answers to the web API endpoint methods without a network: each
// request family lists its endpoints, each called with fixed request values and
// a fresh record, while the HTTP client hands back the given answer. The
// answer fuzzer and its replay test share this.

#include "user_center_interface.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AnswerEndpoint
{
    const char *name;
    // Calls the endpoint once and returns its record's code.
    int (*call)();
    // Whether a JSON object answer always leaves its status as the code (false
    // where a malformed list or an unread status decides otherwise).
    bool outcomeIsStatus = true;
};

struct AnswerFamily
{
    const char *name;
    std::vector<AnswerEndpoint> (*endpoints)();
};

// Every family whose endpoints are fed; see answer_feed.cpp.
const std::vector<AnswerFamily> &answerFamilies();
const AnswerFamily *answerFamily(const std::string &name);

// Calls the endpoint with `answer` as the body of a transfer that succeeded.
int feedAnswer(const AnswerEndpoint &endpoint, const std::string &answer);

// A fuzzer input: its first byte picks one of the endpoints (modulo their
// number), the remaining bytes are the answer.
void feedFuzzInput(const std::vector<AnswerEndpoint> &endpoints, const uint8_t *data, size_t size);

// What the endpoint lists call: the endpoints, and the code of the record
// one call filled.
inline const UserCenterInterface &api()
{
    return *UserCenterInterface::GetInstance();
}

template<class Record, class Call>
int codeOf(Call call)
{
    Record record;
    call(record);
    return record.code;
}

// The endpoint lists of the request families, one per fuzz/<family>_endpoints.cpp.
std::vector<AnswerEndpoint> classroomAnswerEndpoints();
std::vector<AnswerEndpoint> accountAnswerEndpoints();
std::vector<AnswerEndpoint> courseAnswerEndpoints();
