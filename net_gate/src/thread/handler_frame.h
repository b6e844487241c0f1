#pragma once

// The frame every handler follows once its endpoint has filled the result
// record: the account-disabled check, the log line and the result signal.

#include "thread/function_thread.h"
#include "thread/thread_manage_obj.h"
#include "user_center_interface.h"

#include <journal_core/journal_core.h>

#include <fmt/format.h>

#include <string>

// The pool that reports the results and the endpoints that fetch them.
inline CThreadManageObj *pool()
{
    return CThreadManageObj::GetInstance();
}

inline UserCenterInterface *api()
{
    return UserCenterInterface::GetInstance();
}

// Where a handler's log lines say they come from.
struct HandlerSite
{
    const char *file;
    const char *function;
    int line;
};

#define HANDLER_SITE                                                                                                   \
    HandlerSite                                                                                                        \
    {                                                                                                                  \
        journal_core::sourceFileName(__FILE__), __func__, __LINE__                                                     \
    }

inline void handlerDebug(const HandlerSite &site, const std::string &text)
{
    getLog()->debug("{}" JLOG_SUFFIX, text, site.file, site.function, site.line);
}

inline void handlerError(const HandlerSite &site, const std::string &text)
{
    getLog()->error("{}" JLOG_SUFFIX, text, site.file, site.function, site.line);
}

// The texts of one handler's outcome: the success line, and the failure line
// with three "{}" for code, message and message id.
struct HandlerTexts
{
    const char *success;
    const char *failure;
};

// Account-disabled check, then the success or the failure branch. Returns
// false when the request ended with signal_DisableAccount.
template<class Record, class OnSuccess, class OnFailure>
bool finishRequest(const HandlerSite &site, const Record &record, const HandlerTexts &texts, OnSuccess onSuccess,
                   OnFailure onFailure)
{
    if (!CFunctionThread::CheckAccountDisabled(record.code, record.msg))
        return false;
    if (record.code == 0) {
        handlerDebug(site, texts.success);
        onSuccess();
    } else {
        handlerError(site, fmt::format(fmt::runtime(texts.failure), record.code, record.msg, record.messageId));
        onFailure();
    }
    return true;
}

// The account-disabled check, then the success or the failure branch, for
// the handlers that write no log line.
template<class Record, class OnSuccess, class OnFailure>
void finishQuietly(const Record &record, OnSuccess onSuccess, OnFailure onFailure)
{
    if (!CFunctionThread::CheckAccountDisabled(record.code, record.msg))
        return;
    if (record.code == 0)
        onSuccess();
    else
        onFailure();
}
