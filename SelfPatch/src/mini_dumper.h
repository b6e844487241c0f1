#pragma once

#include <csignal>

// The updater's crash handler: the first instance catches SIGSEGV, SIGBUS,
// SIGFPE, SIGILL and SIGABRT on an alternate stack, writes
// "SelfPatch-<program>.<seconds since 1970>.dmp" (text: program, process,
// time, signal, fault address, backtrace; never a memory image) into the
// program folder, and lets the signal end the process. Later instances
// install nothing. The handler stays installed for the life of the process.
class MiniDumper
{
public:
    explicit MiniDumper(bool silent);

private:
    static void Handler(int signalNumber, siginfo_t *info, void *context);
    void WriteMiniDump(int signalNumber, const siginfo_t *info);

    static MiniDumper *gpDumper;

    bool m_bSilent = false;
    char m_szAppPath[4096] = {}; // the program's path
};
