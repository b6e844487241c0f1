#pragma once

#include <QReadWriteLock>

#include <atomic>
#include <functional>
#include <map>
#include <string>

// The transport of every web API request: one libcurl easy handle per call,
// GET or POST with a form body, the answer collected into a string. It also
// resolves the three API hosts through the HTTP name resolver and keeps the
// answers in an address cache, handing the address to libcurl as a resolve
// entry so that the URL, SNI and the certificate check keep the host name.
// TLS always verifies the peer and the host; an extra CA bundle comes from the
// deployment configuration.
class CHttpClient
{
public:
    static CHttpClient *GetInstance();

    // GET with host resolution. The URL is not changed. Returns the libcurl
    // result code (0 on success, whatever the HTTP status). On failure the
    // response is emptied and the address cache is emptied.
    int Gets(const std::string &url, std::string *response, const char *header = nullptr);
    // POST with `body` as the form body; otherwise as Gets.
    int Posts(const std::string &url, const std::string &body, std::string *response, const char *header = nullptr);
    // Plain GET without host resolution, log line or cache change; used for
    // the plain-HTTP resolver query.
    int Get(const std::string &url, std::string *response, const char *header = nullptr);

    // The base host text ("https://host[:port]") of the API host the URL is
    // on, or empty.
    static std::string baseHostOf(const std::string &url);
    // The libcurl resolve entry ("host:port:address") for the URL's API host,
    // asking the resolver once per host while the cache holds no address.
    // Empty when the URL is on no API host or the host cannot be resolved.
    std::string resolveEntryFor(const std::string &url);

    // Makes every running and later transfer of the process fail at once
    // (CURLE_ABORTED_BY_CALLBACK): the request pool calls it while the
    // application quits, so that no worker outlives what it uses.
    static void abortAllTransfers();
    static bool transfersAborted();

    void setDebug(bool on) { m_debugTrace = on; }
    static const char *errorText(int code);

    // The first valid IPv4 address of a resolver answer ("A;B", lines,
    // blanks), or empty.
    static std::string firstAddressOf(const std::string &answer);

    // Time-outs of every transfer (8 s each by default); tests shorten them.
    static void setTimeoutsForTesting(long connectMs, long totalMs);
    // Replaces the network for Gets and Posts: while set, each call returns
    // what the source gives (its result code, the answer in `response`)
    // without resolving or connecting. For feeding answers to the endpoint
    // readers in fuzzing and replay; null restores the network.
    using AnswerSource = std::function<int(const std::string &url, const std::string *body, std::string *response)>;
    static void setAnswerSourceForTesting(AnswerSource source);
    // Number of resolver queries made so far, and a way to start afresh.
    int resolverQueryCount() const { return m_resolverQueries.load(); }
    void clearAddressCache();

private:
    CHttpClient();
    ~CHttpClient();

    enum class Method { Get, Post };
    int transfer(Method method, const std::string &url, const std::string *body, std::string *response,
                 const char *header, const char *function);

    std::atomic<bool> m_debugTrace{false};
    std::atomic<int> m_resolverQueries{0};
    // Key: base host text; value: the address the resolver gave for it.
    std::map<std::string, std::string> m_hostAddressCache;
    QReadWriteLock m_hostAddressLock;
};

// The URL with the values of secret query keys (token, password, code, sig)
// replaced by "***", for log lines.
std::string maskSecrets(const std::string &text);
