#pragma once

// What the net_gate tests share: an HTTPS fixture server standing in for the
// four API hosts, a plain-HTTP one standing in for the name resolver and the
// error-log collector, and a temporary program folder whose configuration
// points the client at them.

#include "http_interface/http_client.h"
#include "thread/function_thread.h"
#include "thread/thread_manage_obj.h"

#include <test_support/fixture_server.h>
#include <test_support/temp_program_folder.h>

#include <QMap>
#include <QString>

#include <algorithm>
#include <memory>

namespace net_test {

using lumo_test::CannedAnswer;
using lumo_test::FixtureServer;

struct NetFixture
{
    lumo_test::TempProgramFolder folder;
    FixtureServer api{FixtureServer::Scheme::Https};
    FixtureServer plain{FixtureServer::Scheme::Http};

    NetFixture() { configure(FixtureServer::caCertificatePath()); }

    // Writes the configuration with the given CA bundle; the resolver answers
    // 127.0.0.1 for every host.
    void configure(const QString &caBundle)
    {
        folder.writeConfig(lumo_test::webApiConfig(api, plain, caBundle));
        plain.setAnswer("GET", "/d", CannedAnswer::text("127.0.0.1"));
        CHttpClient::GetInstance()->clearAddressCache();
    }

    std::string loginUrl(const std::string &pathAndQuery) const
    {
        return "https://passport.lumo.test:" + std::to_string(api.port()) + pathAndQuery;
    }
    std::string mainUrl(const std::string &pathAndQuery) const
    {
        return "https://api.lumo.test:" + std::to_string(api.port()) + pathAndQuery;
    }

    int resolverQueries() const
    {
        int count = 0;
        for (const auto &request : plain.requests())
            count += request.path == "/d" ? 1 : 0;
        return count;
    }
};

// Whether any request worker is still busy (tests wait until none is).
inline bool anyWorkerRunning()
{
    const auto &workers = CThreadManageObj::GetInstance()->workers();
    return std::any_of(workers.begin(), workers.end(), [](CFunctionThread *w) { return w->isRunning(); });
}

} // namespace net_test
