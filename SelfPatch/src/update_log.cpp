/*
 * Keeps one logger for the whole process and hands it out. Both initLog and getUpdateLog go
 * through UpdateLog::instance, which builds the logger under a mutex on the first call. That first
 * name also names the log file, so initLog must run before anything is logged for its name to
 * count.
 */
#include "update_log.h"

#include <spdlog/sinks/daily_file_sink.h>

#include <cstdio>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex g_mutex;
UpdateLog *g_instance = nullptr;

} // namespace

namespace update_log {

std::string programFolder()
{
    char path[4096];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return ".";
    const std::string exe(path, size_t(length));
    const size_t slash = exe.rfind('/');
    // "/opt/app/SelfPatch" gives "/opt/app"; a program directly under the root gives "/" rather
    // than an empty string.
    return slash == std::string::npos || slash == 0 ? std::string("/") : exe.substr(0, slash);
}

} // namespace update_log

UpdateLog::UpdateLog(const char *name)
{
    const std::string folder = update_log::programFolder() + "/Log/";
    createLogDir(folder);
    try {
        // The sink names the file "<base>_<yyyy>-<mm>-<dd><ext>" and moves to a
        // new one at midnight.
        auto sink = std::make_shared<spdlog::sinks::daily_file_sink_mt>(folder + name + ".log", 0, 0);
        // Made directly, not through the registry, so it writes on the caller's
        // thread.
        auto logger = std::make_shared<spdlog::logger>(name, std::move(sink));
        logger->set_level(spdlog::level::trace);
        logger->flush_on(spdlog::level::trace);
        logger->set_pattern("[%m/%d-%T.%e][%t][%l]  %v");
        m_logger = std::move(logger);
    } catch (const spdlog::spdlog_ex &error) {
        // Goes to stdout because the log is what failed; m_logger stays null, which ULOG_AT checks
        // before each line.
        std::printf("Log init failed: %s\n", error.what());
        std::fflush(stdout);
    }
}

std::shared_ptr<spdlog::logger> UpdateLog::instance(const char *name)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // A failed setup is not tried again: the instance exists by then, and later calls return its
    // null logger.
    if (g_instance == nullptr)
        g_instance = new UpdateLog(name); // lives until the process ends
    return g_instance->m_logger;
}

void initLog(const char *name)
{
    UpdateLog::instance(name);
}

std::shared_ptr<spdlog::logger> getUpdateLog()
{
    return UpdateLog::instance("SelfPatch");
}

bool createLogDir(const std::string &folder)
{
    if (::access(folder.c_str(), F_OK) == 0)
        return true;
    // Makes one level only, so the parent folder must already exist.
    return ::mkdir(folder.c_str(), 0755) == 0;
}
