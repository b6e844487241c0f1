#include "answer_feed.h"

#include "http_interface/http_client.h"

namespace {

// The answer the HTTP client hands back, set for the length of one call.
thread_local const std::string *t_answer = nullptr;

void installAnswerSource()
{
    static const bool installed = [] {
        CHttpClient::setAnswerSourceForTesting([](const std::string &, const std::string *, std::string *response) {
            if (t_answer != nullptr)
                *response = *t_answer;
            return 0;
        });
        return true;
    }();
    (void)installed;
}

} // namespace

const std::vector<AnswerFamily> &answerFamilies()
{
    // A request family joins with one line here (and the declaration of its
    // endpoint list in answer_feed.h).
    static const std::vector<AnswerFamily> families = {
        {"classroom", classroomAnswerEndpoints},
        {"account", accountAnswerEndpoints},
        {"courses", courseAnswerEndpoints},
    };
    return families;
}

const AnswerFamily *answerFamily(const std::string &name)
{
    for (const AnswerFamily &family : answerFamilies()) {
        if (name == family.name)
            return &family;
    }
    return nullptr;
}

int feedAnswer(const AnswerEndpoint &endpoint, const std::string &answer)
{
    installAnswerSource();
    t_answer = &answer;
    const int code = endpoint.call();
    t_answer = nullptr;
    return code;
}

void feedFuzzInput(const std::vector<AnswerEndpoint> &endpoints, const uint8_t *data, size_t size)
{
    if (size == 0 || endpoints.empty())
        return;
    const AnswerEndpoint &endpoint = endpoints[data[0] % endpoints.size()];
    feedAnswer(endpoint, std::string(reinterpret_cast<const char *>(data) + 1, size - 1));
}
