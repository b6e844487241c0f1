#include "journal_core/journal_core.h"

#include <spdlog/sinks/daily_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace journal_core {
namespace {

constexpr const char *kLinePattern = "[%m/%d-%T.%e][%t][%l]  %v";
constexpr const char *kDefaultName = "LUMO";

struct LogState
{
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    std::string file;
};

LogState &state()
{
    // Never destroyed: a thread that ends while the process exits may still
    // write a line after static destruction has begun. Every line is flushed
    // as it is written, so nothing waits in the logger at exit.
    static LogState *instance = new LogState;
    return *instance;
}

bool stderrRequested()
{
    const char *value = std::getenv("LUMO_LOG_STDERR");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// Builds a logger writing to the daily file (and stderr when asked). A file that
// cannot be opened leaves a logger with the stderr sink alone, so logging never
// throws into the caller.
std::shared_ptr<spdlog::logger> makeLogger(const std::string &programDir, const std::string &name, std::string &fileOut)
{
    std::vector<spdlog::sink_ptr> sinks;
    fileOut.clear();
    try {
        const std::filesystem::path logDir = std::filesystem::path(programDir) / "Log";
        std::error_code ignored;
        std::filesystem::create_directories(logDir, ignored);
        const std::string base = (logDir / (name + ".log")).string();
        auto fileSink = std::make_shared<spdlog::sinks::daily_file_sink_mt>(base, 0, 0);
        fileOut = fileSink->filename();
        sinks.push_back(std::move(fileSink));
    } catch (const spdlog::spdlog_ex &error) {
        std::fprintf(stderr, "Log init failed: %s\n", error.what());
    }
    if (stderrRequested() || sinks.empty())
        sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());

    auto logger = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
    logger->set_pattern(kLinePattern);
    logger->set_level(spdlog::level::trace);
    logger->flush_on(spdlog::level::trace);
    return logger;
}

} // namespace

std::string programDirectory()
{
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path(error).string();
    return exe.parent_path().string();
}

bool initLog(const std::string &programDir, const std::string &name)
{
    LogState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.logger = makeLogger(programDir, name, s.file);
    return !s.file.empty();
}

std::string currentLogFile()
{
    LogState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.file;
}

} // namespace journal_core

std::shared_ptr<spdlog::logger> getLog()
{
    auto &s = journal_core::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.logger)
        s.logger = journal_core::makeLogger(journal_core::programDirectory(), journal_core::kDefaultName, s.file);
    return s.logger;
}
