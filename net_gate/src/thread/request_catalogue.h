#pragma once

#include <string>

class CFunctionThread;

// What the catalogue knows of a request type this build serves: the handler
// that run() calls, and how the request (the worker that ran it) reports a
// failure when its handler ends by an exception.
struct RequestKind
{
    int type;
    void (CFunctionThread::*handler)();
    void (*reportFailure)(const CFunctionThread &request, int code, const std::string &message);
};

// The served request type, or null (types 5, 7, 8, 36 and those outside
// 1-66, which no request method uses).
const RequestKind *findRequestKind(int type);
