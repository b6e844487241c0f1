// libFuzzer entry: arbitrary bytes as the answer of one endpoint of a request
// family. The family comes from NET_FUZZ_FAMILY (all families when unset);
// NET_FUZZ_LIST=1 prints the family's endpoints, one a line, and exits.

#include "answer_feed.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::vector<AnswerEndpoint> g_endpoints;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The endpoints read the deployment configuration beside the program.
    static std::unique_ptr<QCoreApplication> app(new QCoreApplication(*argc, *argv));

    const char *wanted = std::getenv("NET_FUZZ_FAMILY");
    for (const AnswerFamily &family : answerFamilies()) {
        if (wanted != nullptr && *wanted != '\0' && std::string(wanted) != family.name)
            continue;
        for (const AnswerEndpoint &endpoint : family.endpoints())
            g_endpoints.push_back(endpoint);
    }
    if (g_endpoints.empty()) {
        std::fprintf(stderr, "fuzz_net_answers: no family named %s\n", wanted);
        std::exit(2);
    }
    const char *list = std::getenv("NET_FUZZ_LIST");
    if (list != nullptr && std::string(list) == "1") {
        for (const AnswerEndpoint &endpoint : g_endpoints)
            std::printf("%s\n", endpoint.name);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    feedFuzzInput(g_endpoints, data, size);
    return 0;
}
