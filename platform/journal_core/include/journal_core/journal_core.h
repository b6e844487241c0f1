#pragma once

// The process-wide logger that every library of the client writes to.
//
// Lines are written with "{}" placeholders and end with the position suffix
// "  //<file>:<function>()#<line>." which the JLOG_* macros append. Without an
// explicit initLog() the first getLog() opens "Log/LUMO_<date>.log" in the
// folder of the running program; LUMO_LOG_STDERR=1 also copies lines to stderr.

#include <journal_core/journal_core_export.h>

#include <spdlog/spdlog.h>

#include <memory>
#include <string>

JOURNAL_CORE_EXPORT std::shared_ptr<spdlog::logger> getLog();

namespace journal_core {

// Opens the daily file "<programDir>/Log/<name>_<yyyy>-<mm>-<dd>.log" and makes
// it the process logger. Calling it again replaces the logger (tests use this to
// point the log into a temporary folder). Returns false, and keeps logging to
// stderr only, when the file cannot be opened.
JOURNAL_CORE_EXPORT bool initLog(const std::string &programDir, const std::string &name);

// Path of the file the process logger currently writes, empty when it has none.
JOURNAL_CORE_EXPORT std::string currentLogFile();

// The folder of the running program.
JOURNAL_CORE_EXPORT std::string programDirectory();

// The part of a source path after its last '/' or '\'.
constexpr const char *sourceFileName(const char *path)
{
    const char *name = path;
    for (const char *p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\')
            name = p + 1;
    }
    return name;
}

} // namespace journal_core

#define JLOG_SUFFIX "  //{}:{}()#{}."
#define JLOG_AT(level, format, ...)                                                                                    \
    getLog()->level(format JLOG_SUFFIX, ##__VA_ARGS__, ::journal_core::sourceFileName(__FILE__),                       \
                    static_cast<const char *>(__func__), __LINE__)

#define JLOG_TRACE(format, ...) JLOG_AT(trace, format, ##__VA_ARGS__)
#define JLOG_DEBUG(format, ...) JLOG_AT(debug, format, ##__VA_ARGS__)
#define JLOG_INFO(format, ...) JLOG_AT(info, format, ##__VA_ARGS__)
#define JLOG_WARN(format, ...) JLOG_AT(warn, format, ##__VA_ARGS__)
#define JLOG_ERROR(format, ...) JLOG_AT(error, format, ##__VA_ARGS__)
#define JLOG_CRITICAL(format, ...) JLOG_AT(critical, format, ##__VA_ARGS__)
