#pragma once

// The updater's own log: a daily file "Log/<name>_<yyyy>-<mm>-<dd>.log" in the
// program folder, written synchronously and flushed after every line. Lines
// end like the client's: "  //<file>:<function>()#<line>.".

#include <spdlog/logger.h>

#include <QString>

#include <memory>
#include <string>

// Lets log lines take QString arguments.
template<>
struct fmt::formatter<QString> : fmt::formatter<std::string>
{
    template<typename FormatContext>
    auto format(const QString &text, FormatContext &context) const
    {
        return fmt::formatter<std::string>::format(text.toStdString(), context);
    }
};

class UpdateLog
{
public:
    // The first call creates the log under `name`; every later call returns
    // the same logger, whatever name it passes. Null when the log could not be
    // set up.
    static std::shared_ptr<spdlog::logger> instance(const char *name);

private:
    explicit UpdateLog(const char *name);

    std::shared_ptr<spdlog::logger> m_logger;
};

void initLog(const char *name);
std::shared_ptr<spdlog::logger> getUpdateLog();
// True when the folder exists or could be made.
bool createLogDir(const std::string &folder);

namespace update_log {

// The part of a source path after its last '/' or '\'.
constexpr const char *sourceName(const char *path)
{
    const char *name = path;
    for (const char *p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\')
            name = p + 1;
    }
    return name;
}

// The folder of the running program, read before any Qt object exists.
std::string programFolder();

} // namespace update_log

#define ULOG_AT(level, format, ...)                                                                                    \
    do {                                                                                                               \
        if (auto ulogLogger = getUpdateLog())                                                                          \
            ulogLogger->level(format "  //{}:{}()#{}.", ##__VA_ARGS__, ::update_log::sourceName(__FILE__),             \
                              static_cast<const char *>(__func__), __LINE__);                                          \
    } while (false)

#define ULOG_TRACE(format, ...) ULOG_AT(trace, format, ##__VA_ARGS__)
#define ULOG_DEBUG(format, ...) ULOG_AT(debug, format, ##__VA_ARGS__)
#define ULOG_INFO(format, ...) ULOG_AT(info, format, ##__VA_ARGS__)
#define ULOG_ERROR(format, ...) ULOG_AT(error, format, ##__VA_ARGS__)
