/*
 * Writes a text report when the process gets one of five fatal signals, then lets the signal end
 * it. The constructor prepares what the handler cannot do in a crash: it finds the program's path,
 * sets up a separate stack and loads the unwinder. The first object to get through all of that
 * becomes gpDumper, and Handler() reaches its path and settings through this pointer, so the
 * object has to outlive any signal that may come.
 */
#include "mini_dumper.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kAltStackSize = 256 * 1024;
std::atomic<bool> g_handling{false};

// Async-signal-safe text building into a fixed buffer.
struct Line
{
    char text[4600];
    size_t size = 0;

    Line &add(const char *part)
    {
        // One byte is kept for the terminator. Text that does not fit is cut off, and a null
        // pointer adds nothing.
        while (part != nullptr && *part != '\0' && size + 1 < sizeof(text))
            text[size++] = *part++;
        text[size] = '\0';
        return *this;
    }

    Line &number(unsigned long long value, unsigned base = 10)
    {
        // Enough for the 20 decimal digits of the largest 64-bit value. Digits come out lowest
        // first, so 305 is stored as 5, 0, 3 and copied backwards; the do loop makes zero print as
        // "0".
        char digits[24];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0);
        while (count > 0 && size + 1 < sizeof(text))
            text[size++] = digits[--count];
        text[size] = '\0';
        return *this;
    }

    void writeTo(int fd) const
    {
        size_t done = 0;
        while (done < size) {
            const ssize_t written = ::write(fd, text + done, size - done);
            // write() may be interrupted or take only part of the text, so the loop goes on from
            // `done`.
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return;
            done += size_t(written);
        }
    }
};

} // namespace

MiniDumper *MiniDumper::gpDumper = nullptr;

MiniDumper::MiniDumper(bool silent)
    : m_bSilent(silent)
{
    if (gpDumper != nullptr)
        return;
    // readlink() adds no terminator, so one byte is left free for it.
    const ssize_t length = ::readlink("/proc/self/exe", m_szAppPath, sizeof(m_szAppPath) - 1);
    if (length <= 0)
        return;
    m_szAppPath[length] = '\0';

    void *stack = ::mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack == MAP_FAILED)
        return;
    // After a stack overflow the normal stack has no room for a handler. SA_ONSTACK below makes
    // the handler use this one, which is set for the constructing thread.
    stack_t altStack{};
    altStack.ss_sp = stack;
    altStack.ss_size = kAltStackSize;
    if (::sigaltstack(&altStack, nullptr) != 0) {
        ::munmap(stack, kAltStackSize);
        return;
    }
    // backtrace() loads its unwinder on first use: not inside the handler.
    void *frame = nullptr;
    ::backtrace(&frame, 1);

    struct sigaction action
    {
    };
    action.sa_sigaction = &MiniDumper::Handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Blocks all five signals while the handler runs, so that a second one does not start it again
    // on the same thread.
    for (int signalNumber : kFatalSignals)
        sigaddset(&action.sa_mask, signalNumber);
    for (int signalNumber : kFatalSignals)
        ::sigaction(signalNumber, &action, nullptr);
    gpDumper = this;
}

void MiniDumper::Handler(int signalNumber, siginfo_t *info, void *)
{
    // The flag is never cleared: the first thread to get here writes the dump and the others wait
    // for the process to end.
    if (g_handling.exchange(true)) {
        for (;;)
            ::pause(); // another thread is dumping and will end the process
    }
    if (gpDumper != nullptr)
        gpDumper->WriteMiniDump(signalNumber, info);
    struct sigaction defaultAction
    {
    };
    // The signal is still blocked here, so the one raised below is delivered when the handler
    // returns. With the default action back, the process ends by the original signal and its
    // parent sees that.
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signalNumber, &defaultAction, nullptr);
    ::raise(signalNumber);
}

void MiniDumper::WriteMiniDump(int signalNumber, const siginfo_t *info)
{
    const std::time_t now = ::time(nullptr);
    Line path;
    const char *slash = std::strrchr(m_szAppPath, '/');
    // Puts the dump beside the program: /opt/app/update at time 1700000000 gives
    // /opt/app/SelfPatch-update.1700000000.dmp.
    const size_t folderLength = slash != nullptr ? size_t(slash - m_szAppPath) + 1 : 0;
    std::memcpy(path.text, m_szAppPath, folderLength);
    path.size = folderLength;
    path.add("SelfPatch-").add(slash != nullptr ? slash + 1 : m_szAppPath).add(".");
    path.number(static_cast<unsigned long long>(now)).add(".dmp");

    // O_EXCL makes an existing file of that name an error, so an earlier dump is not overwritten.
    // Mode 0600 keeps the report to its owner.
    const int fd = ::open(path.text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (!m_bSilent)
            Line().add("Failed to create dump file '").add(path.text).add("'\n").writeTo(STDERR_FILENO);
        return;
    }
    Line header;
    header.add("crash dump\nprogram: ").add(m_szAppPath);
    header.add("\nprocess: ").number(static_cast<unsigned long long>(::getpid()));
    header.add("\ntime: ").number(static_cast<unsigned long long>(now));
    header.add("\nsignal: ").number(static_cast<unsigned>(signalNumber));
    if (info != nullptr)
        header.add("\naddress: 0x").number(reinterpret_cast<unsigned long long>(info->si_addr), 16);
    header.add("\nbacktrace:\n");
    // Written before the backtrace is taken, so these lines are in the file even if unwinding a
    // damaged stack fails.
    header.writeTo(fd);
    void *frames[128];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 128), fd);
    ::fsync(fd);
    ::close(fd);
    if (!m_bSilent)
        Line().add("Crash dump written to '").add(path.text).add("'\n").writeTo(STDERR_FILENO);
}
