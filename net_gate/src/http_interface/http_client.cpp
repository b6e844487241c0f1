/*
 * Carries out web API calls as blocking libcurl transfers on the calling thread and keeps resolved
 * host addresses for them. Gets and Posts share one path: an installed answer source replies at
 * once, otherwise the URL is matched to an API host, its address comes from the cache or the HTTP
 * resolver, and a fresh handle does the transfer. Worker threads share the cache behind a
 * read-write lock, while the time-outs and the abort flag are process-wide atomics read by each
 * transfer. A failed transfer empties the cache, so the next call resolves again. The resolver
 * query itself goes through the plain Get, which touches neither the cache nor its lock.
 */
#include "http_interface/http_client.h"

#include <core_kit/client_config.h>
#include <journal_core/journal_core.h>

#include <QHostAddress>
#include <QRegularExpression>
#include <QString>

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

// Read when a transfer is set up, so a change does not reach one already running. The total covers
// the connection phase too: with both at 8000, a connect that takes 3 s leaves 5 s for the request
// and its answer.
std::atomic<long> g_connectTimeoutMs{8000};
std::atomic<long> g_totalTimeoutMs{8000};

// Nothing here sets it back to false: once raised, it ends later transfers as well.
std::atomic<bool> g_abortTransfers{false};

// Lets the usual case, no source installed, skip the mutex.
std::atomic<bool> g_answerSourceSet{false};
std::mutex g_answerSourceMutex;
CHttpClient::AnswerSource g_answerSource;

// Returns a copy, so the source runs outside the mutex: a slow one does not hold up other workers,
// and replacing it meanwhile does not destroy the copy in use.
CHttpClient::AnswerSource answerSource()
{
    if (!g_answerSourceSet.load(std::memory_order_acquire))
        return nullptr;
    std::lock_guard<std::mutex> lock(g_answerSourceMutex);
    return g_answerSource;
}

// libcurl delivers an answer in pieces, so each piece is appended and the target has to be empty
// before the transfer. Returning anything but the full byte count would make libcurl fail the
// transfer.
size_t writeToString(char *data, size_t size, size_t count, void *target)
{
    if (data == nullptr || target == nullptr)
        return 0; // makes libcurl fail the transfer with a write error
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

// libcurl asks at least once a second, also while a server stalls; a non-zero
// answer ends the transfer.
int abortWhenAsked(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // Relaxed order is enough, as the flag announces no other data.
    return g_abortTransfers.load(std::memory_order_relaxed) ? 1 : 0;
}

// Swallows the verbose trace, which libcurl would otherwise print to stderr.
int discardTrace(CURL *, curl_infotype, char *, size_t, void *)
{
    return 0;
}

struct CurlHandleDeleter
{
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlHandleDeleter>;
using CurlList = std::unique_ptr<curl_slist, SlistDeleter>;

// curl_slist_append copies the text and returns the head of the list, or null on failure, which
// leaves the old list valid and still owned here.
void appendLine(CurlList &list, const std::string &line)
{
    curl_slist *grown = curl_slist_append(list.get(), line.c_str());
    if (grown != nullptr) {
        // For a list that already has entries the returned head is the same pointer, so ownership
        // is given up first; reset alone would free the list it is about to hold.
        list.release();
        list.reset(grown);
    }
}

void setCommonOptions(CURL *handle, bool debug, const std::string &url, std::string *response)
{
    if (debug) {
        curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, discardTrace);
    }
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeToString);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, response);
    // Keeps libcurl from using signals for time-outs, which is not safe with several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, g_connectTimeoutMs.load());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, g_totalTimeoutMs.load());
    // Without this libcurl never calls the progress function, and a running transfer could not be
    // aborted.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, abortWhenAsked);
}

// The three API hosts whose names go through the resolver, in the order they
// are recognised: main, classroom, login.
std::vector<HostAddress> resolvedHosts()
{
    const ClientConfig &config = ClientConfig::instance();
    return {config.apiHost(ClientConfig::ApiHost::Main), config.apiHost(ClientConfig::ApiHost::Classroom),
            config.apiHost(ClientConfig::ApiHost::Login)};
}

std::string baseTextOf(const HostAddress &host)
{
    return "https://" + host.authority().toStdString();
}

bool isOnBase(const std::string &url, const std::string &base)
{
    if (url.compare(0, base.size(), base) != 0)
        return false;
    // The character after the base must end the host part: a base ending in "a.b" matches "a.b/x"
    // and "a.b?x", but not "a.bc/x".
    return url.size() == base.size() || url[base.size()] == '/' || url[base.size()] == '?';
}

} // namespace

CHttpClient *CHttpClient::GetInstance()
{
    // Created once, also when two workers ask at the same moment; lives until
    // the process ends.
    static CHttpClient *instance = new CHttpClient;
    return instance;
}

CHttpClient::CHttpClient()
{
    curl_global_init(CURL_GLOBAL_ALL);
}

CHttpClient::~CHttpClient()
{
    curl_global_cleanup();
}

void CHttpClient::abortAllTransfers()
{
    g_abortTransfers = true;
}

bool CHttpClient::transfersAborted()
{
    return g_abortTransfers.load();
}

void CHttpClient::setTimeoutsForTesting(long connectMs, long totalMs)
{
    g_connectTimeoutMs = connectMs;
    g_totalTimeoutMs = totalMs;
}

void CHttpClient::setAnswerSourceForTesting(AnswerSource source)
{
    // Flag and function change under one mutex: a reader that already saw the flag waits here and
    // then copies the new function. If that is null, transfer goes on to the network.
    std::lock_guard<std::mutex> lock(g_answerSourceMutex);
    g_answerSourceSet.store(static_cast<bool>(source), std::memory_order_release);
    g_answerSource = std::move(source);
}

const char *CHttpClient::errorText(int code)
{
    return curl_easy_strerror(static_cast<CURLcode>(code));
}

std::string CHttpClient::baseHostOf(const std::string &url)
{
    for (const HostAddress &host : resolvedHosts()) {
        const std::string base = baseTextOf(host);
        if (!host.host.isEmpty() && isOnBase(url, base))
            return base;
    }
    return std::string();
}

std::string CHttpClient::firstAddressOf(const std::string &answer)
{
    const QStringList parts =
        QString::fromStdString(answer).split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QHostAddress address;
        // Only dotted IPv4 text is accepted; QHostAddress alone would also take
        // "1" or "0x7f.1".
        const bool dotted = part.count(QLatin1Char('.')) == 3;
        if (dotted && address.setAddress(part) && address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString().toStdString();
    }
    return std::string();
}

std::string CHttpClient::resolveEntryFor(const std::string &url)
{
    HostAddress host;
    std::string base;
    for (const HostAddress &candidate : resolvedHosts()) {
        const std::string text = baseTextOf(candidate);
        if (!candidate.host.isEmpty() && isOnBase(url, text)) {
            host = candidate;
            base = text;
            break;
        }
    }
    if (base.empty())
        return std::string();

    std::string address;
    {
        QReadLocker reader(&m_hostAddressLock);
        auto found = m_hostAddressCache.find(base);
        if (found != m_hostAddressCache.end())
            address = found->second;
    }
    if (address.empty()) {
        // The query runs under the write lock, so workers missing the same
        // host wait for it and then use its answer: one query per host.
        QWriteLocker writer(&m_hostAddressLock);
        // Looked up again because the read lock was released before the write lock was taken, and
        // another worker may have stored the address in between.
        auto found = m_hostAddressCache.find(base);
        if (found != m_hostAddressCache.end()) {
            address = found->second;
        } else {
            const std::string hostName = host.host.toStdString();
            const std::string query =
                "http://" + ClientConfig::instance().resolver().authority().toStdString() + "/d?dn=" + hostName;
            std::string answer;
            ++m_resolverQueries;
            // Must not be Gets: on failure that empties the cache, taking the write lock this
            // thread already holds, and would block forever.
            const int result = Get(query, &answer);
            // A failed or unusable answer is not cached, so the next call for this host asks
            // again.
            address = result == 0 ? firstAddressOf(answer) : std::string();
            if (address.empty()) {
                JLOG_INFO("CHttpClient::setUrlAndHost: get ip failed!");
            } else {
                m_hostAddressCache.emplace(base, address);
                JLOG_INFO("CHttpClient::setUrlAndHost: ip: {}", answer);
            }
        }
    }
    if (address.empty())
        return std::string();
    // 443 is the https default, matching the scheme of the base text. The port has to equal the
    // one the URL connects to, or libcurl ignores the entry.
    const int port = host.port > 0 ? host.port : 443;
    return host.host.toStdString() + ":" + std::to_string(port) + ":" + address;
}

void CHttpClient::clearAddressCache()
{
    QWriteLocker writer(&m_hostAddressLock);
    m_hostAddressCache.clear();
}

int CHttpClient::Gets(const std::string &url, std::string *response, const char *header)
{
    return transfer(Method::Get, url, nullptr, response, header, "Gets");
}

int CHttpClient::Posts(const std::string &url, const std::string &body, std::string *response, const char *header)
{
    return transfer(Method::Post, url, &body, response, header, "Posts");
}

int CHttpClient::transfer(Method method, const std::string &url, const std::string *body, std::string *response,
                          const char *header, const char *function)
{
    if (const AnswerSource source = answerSource()) {
        response->clear();
        return source(url, body, response);
    }
    const std::string resolveEntry = resolveEntryFor(url);
    CurlHandle handle(curl_easy_init());
    if (!handle)
        return CURLE_FAILED_INIT;

    setCommonOptions(handle.get(), m_debugTrace, url, response);
    if (method == Method::Post) {
        curl_easy_setopt(handle.get(), CURLOPT_POST, 1L);
        // The explicit size lets a body contain zero bytes. libcurl does not copy the body, so the
        // caller's string must stay unchanged until the transfer ends.
        curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
        curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDS, body->c_str());
    }
    curl_easy_setopt(handle.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caBundle = ClientConfig::instance().caBundlePath().toStdString();
    if (!caBundle.empty())
        curl_easy_setopt(handle.get(), CURLOPT_CAINFO, caBundle.c_str());
    // This list and the header list are not copied by libcurl either, so they live until after
    // curl_easy_perform. With no entry, libcurl looks the host up itself.
    CurlList resolve;
    if (!resolveEntry.empty()) {
        appendLine(resolve, resolveEntry);
        curl_easy_setopt(handle.get(), CURLOPT_RESOLVE, resolve.get());
    }
    CurlList headers;
    if (header != nullptr) {
        appendLine(headers, header);
        curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());
    }

    const CURLcode result = curl_easy_perform(handle.get());
    const std::string shown = maskSecrets(url);
    if (result == CURLE_OK) {
        getLog()->debug("CHttpClient::Gets:{} Sucess" JLOG_SUFFIX, shown, journal_core::sourceFileName(__FILE__),
                        function, __LINE__);
    } else {
        getLog()->debug("CHttpClient::Gets:{} CURLcode = {} Faild!" JLOG_SUFFIX, shown, static_cast<int>(result),
                        journal_core::sourceFileName(__FILE__), function, __LINE__);
        // Drops a partly received answer, then forgets the cached addresses of all hosts, since a
        // stale one may have caused the failure.
        response->clear();
        clearAddressCache();
    }
    return result;
}

// On failure, text received so far stays in the response, so callers must check the result first,
// as resolveEntryFor does.
int CHttpClient::Get(const std::string &url, std::string *response, const char *header)
{
    CurlHandle handle(curl_easy_init());
    if (!handle)
        return CURLE_FAILED_INIT;
    setCommonOptions(handle.get(), m_debugTrace, url, response);
    CurlList headers;
    if (header != nullptr) {
        appendLine(headers, header);
        curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());
    }
    return curl_easy_perform(handle.get());
}

// Cuts the text at "?" and "&" and masks a part whose key matches exactly, case included:
// "p?token=ab&id=5" becomes "p?token=***&id=5", while "mytoken=ab" stays. The first "=" ends the
// key, so "sig=a=b" becomes "sig=***".
std::string maskSecrets(const std::string &text)
{
    static const char *const kSecretKeys[] = {"token", "password", "code", "sig"};
    std::string masked;
    masked.reserve(text.size());
    size_t position = 0;
    while (position < text.size()) {
        const size_t separator = text.find_first_of("?&", position);
        const size_t end = separator == std::string::npos ? text.size() : separator;
        const std::string part = text.substr(position, end - position);
        const size_t equals = part.find('=');
        bool secret = false;
        if (equals != std::string::npos) {
            const std::string key = part.substr(0, equals);
            for (const char *candidate : kSecretKeys)
                secret = secret || key == candidate;
        }
        masked += secret ? part.substr(0, equals + 1) + "***" : part;
        if (separator == std::string::npos)
            break;
        masked += text[separator];
        position = separator + 1;
    }
    return masked;
}
