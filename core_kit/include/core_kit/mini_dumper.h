#pragma once

#include <core_kit/core_kit_export.h>

#include <climits>
#include <csignal>
#include <ctime>
#include <string>

// Turns a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) into a dump
// file in the program folder, then lets the signal end the process. The first
// instance constructed registers the handlers; it must outlive every crash it
// is to handle. Destroying it unregisters them.
//
// The dump is text: the version, the signal and a backtrace. It holds no
// memory image, because memory holds tokens and passwords.
class CORE_KIT_EXPORT MiniDumper
{
public:
    // `prefix` starts the dump file's name (the client passes its version).
    // A silent dumper writes nothing to stderr.
    MiniDumper(bool silent, std::string prefix);
    virtual ~MiniDumper();

    MiniDumper(const MiniDumper &) = default;
    MiniDumper &operator=(const MiniDumper &) = default;

    void setVersion(std::string version);

protected:
    // Composes m_szDumpPath: "<folder>/<prefix>-<program>.<time>.dmp".
    virtual void VSetDumpFileName();
    // A line of text written into every dump; empty by default.
    virtual const char *VGetUserMessage();

    // The signal handler. Runs on an alternate stack on the thread that
    // registered it, so a stack overflow there is dumped too.
    static void Handler(int signalNumber, siginfo_t *info, void *context);
    // Writes the dump; 1 when it was written, 0 otherwise. Only
    // async-signal-safe calls.
    long WriteMiniDump(int signalNumber, const siginfo_t *info);

    static MiniDumper *gpDumper;

    const siginfo_t *m_pSignalInfo = nullptr;
    std::time_t m_lTime = 0;
    char m_szDumpPath[PATH_MAX] = {};
    std::string m_szAppPath;     // the program's folder, ending in '/'
    std::string m_szAppBaseName; // the program's file name
    bool m_bSilent = false;
    std::string m_prefix;
};
