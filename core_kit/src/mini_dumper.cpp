/*
 * Writes a text crash report into the program folder when a fatal signal arrives, then lets that
 * signal end the process. The first MiniDumper to install its handlers becomes gpDumper, and it
 * looks up the folder and program name in advance. Handler finds it through gpDumper and calls
 * WriteMiniDump, which names the file, opens it and writes version, signal details and backtrace.
 * On that path text is built with Text in fixed buffers, because the heap may be damaged or locked
 * when the signal hits. g_handling lets only one thread do this work.
 */
#include "core_kit/mini_dumper.h"

#include "core_kit/program_folder.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
constexpr size_t kAltStackSize = 256 * 1024;
constexpr int kMaxFrames = 128;

// What registering changed, so that unregistering can put it back.
struct Registration
{
    // previous[i] belongs to kFatalSignals[i], so both loops must walk the signals in the same
    // order.
    struct sigaction previous[kSignalCount];
    stack_t previousStack;
    void *altStack = nullptr;
};
Registration g_registration;
// Set by the first thread to enter Handler and not cleared again, since the process ends after one
// dump.
std::atomic<bool> g_handling{false};

const char *signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    }
    return "?";
}

// Appends to a fixed buffer without allocating; false once the text no
// longer fits (the buffer then holds what did).
class Text
{
public:
    Text(char *buffer, size_t capacity)
        : m_buffer(buffer)
        , m_capacity(capacity)
    {
        m_buffer[0] = '\0';
    }

    Text &add(const char *text)
    {
        while (text != nullptr && *text != '\0')
            put(*text++);
        return *this;
    }

    Text &add(const std::string &text)
    {
        for (char c : text)
            put(c);
        return *this;
    }

    // Digits come out lowest first and are then put in reverse: 26 in base 16 stores 'a', then
    // '1', and appends "1a". The 24 places are enough for a 64-bit value in base 10 (20 digits) or
    // base 16 (16 digits).
    Text &number(unsigned long long value, unsigned base = 10)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0 && count < int(sizeof(digits)));
        while (count > 0)
            put(digits[--count]);
        return *this;
    }

    Text &signedNumber(long long value)
    {
        if (value < 0) {
            put('-');
            // Negating in unsigned arithmetic also works for the smallest long long, whose
            // positive value does not fit the signed type. For -5 the cast gives 2^64 - 5, and 0
            // minus that wraps to 5.
            return number(0ULL - static_cast<unsigned long long>(value));
        }
        return number(static_cast<unsigned long long>(value));
    }

    bool fits() const { return m_fits; }
    const char *data() const { return m_buffer; }
    size_t size() const { return m_size; }

private:
    void put(char c)
    {
        // One byte is kept for the terminator, so a capacity of 8 holds 7 characters and the text
        // stays terminated after each put.
        if (m_size + 1 >= m_capacity) {
            m_fits = false;
            return;
        }
        m_buffer[m_size++] = c;
        m_buffer[m_size] = '\0';
    }

    char *m_buffer;
    size_t m_capacity;
    size_t m_size = 0;
    bool m_fits = true;
};

// A write may take only part of the data, so the loop goes on from where it stopped. An
// interrupted write is tried again; on another error the rest is dropped silently, as a crash
// handler has nobody to report to.
void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= size_t(written);
    }
}

void writeText(int fd, const Text &text)
{
    writeAll(fd, text.data(), text.size());
}

// A dump name must not leave the folder or hide control characters.
std::string cleanPrefix(std::string prefix)
{
    // The cast matters where char is signed: bytes of UTF-8 text would otherwise be negative and
    // count as control characters. "1.0/beta" becomes "1.0_beta".
    for (char &c : prefix) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '_';
    }
    return prefix;
}

std::string programBaseName()
{
    char path[PATH_MAX];
    // readlink adds no terminator, so one byte is left free for the one set below.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return "program";
    path[length] = '\0';
    const char *slash = std::strrchr(path, '/');
    return slash != nullptr ? std::string(slash + 1) : std::string(path);
}

// Returns false with no handler installed when the alternate stack cannot be set up. The handler
// needs that stack to run after a stack overflow, when the normal stack has no room left.
bool registerHandlers(void (*handler)(int, siginfo_t *, void *))
{
    void *stack = ::mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack == MAP_FAILED)
        return false;
    stack_t altStack{};
    altStack.ss_sp = stack;
    altStack.ss_size = kAltStackSize;
    if (::sigaltstack(&altStack, &g_registration.previousStack) != 0) {
        ::munmap(stack, kAltStackSize);
        return false;
    }
    g_registration.altStack = stack;

    // backtrace() loads its unwinder on first use; do that now, not in the
    // handler, where loading a library is not safe.
    void *frame = nullptr;
    ::backtrace(&frame, 1);

    struct sigaction action
    {
    };
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A second fatal signal while dumping ends the process at once.
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kFatalSignals)
        sigaddset(&action.sa_mask, signalNumber);
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kFatalSignals[i], &action, &g_registration.previous[i]);
    return true;
}

void unregisterHandlers()
{
    // The old handlers go back first, so that Handler can no longer be started on the stack that
    // is released below.
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kFatalSignals[i], &g_registration.previous[i], nullptr);
    // The alternate stack belongs to the registering thread. From that thread
    // it is put back and freed; from another, the registering thread still
    // points at it, so the memory (small) is kept.
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == g_registration.altStack &&
        (current.ss_flags & SS_ONSTACK) == 0) {
        ::sigaltstack(&g_registration.previousStack, nullptr);
        ::munmap(g_registration.altStack, kAltStackSize);
    }
    g_registration.altStack = nullptr;
}

} // namespace

MiniDumper *MiniDumper::gpDumper = nullptr;

// If another dumper is already active, this one stays passive: it keeps its prefix but installs
// nothing. The strings are built before the handlers are registered because Handler may need them
// at once, and gpDumper is set only if registering worked.
MiniDumper::MiniDumper(bool silent, std::string prefix)
    : m_prefix(cleanPrefix(std::move(prefix)))
{
    if (gpDumper != nullptr)
        return;
    m_szAppPath = ProgramFolder::path().toStdString();
    if (m_szAppPath.empty() || m_szAppPath.back() != '/')
        m_szAppPath += '/';
    m_szAppBaseName = programBaseName();
    m_bSilent = silent;
    if (registerHandlers(&MiniDumper::Handler))
        gpDumper = this;
}

MiniDumper::~MiniDumper()
{
    // A passive dumper must not remove the handlers of the active one.
    if (gpDumper == this) {
        gpDumper = nullptr;
        unregisterHandlers();
    }
}

// Replaces the prefix given to the constructor; it appears both in the dump's file name and in its
// "version" line.
void MiniDumper::setVersion(std::string version)
{
    m_prefix = cleanPrefix(std::move(version));
}

// Prefix "1.2", program "app" and time 1700000000 give "1.2-app.1700000000.dmp" in the program
// folder. A path that does not fit is emptied rather than cut, and WriteMiniDump treats an empty
// path as a file it cannot create.
void MiniDumper::VSetDumpFileName()
{
    Text path(m_szDumpPath, sizeof(m_szDumpPath));
    path.add(m_szAppPath).add(m_prefix).add("-").add(m_szAppBaseName).add(".");
    path.signedNumber(static_cast<long long>(m_lTime)).add(".dmp");
    if (!path.fits())
        m_szDumpPath[0] = '\0';
}

const char *MiniDumper::VGetUserMessage()
{
    return "";
}

void MiniDumper::Handler(int signalNumber, siginfo_t *info, void *)
{
    const int savedErrno = errno;
    // exchange returns the old value, so exactly one thread sees false and carries on.
    if (g_handling.exchange(true)) {
        // Another thread is writing the dump and will end the process.
        for (;;)
            ::pause();
    }
    if (MiniDumper *dumper = gpDumper)
        dumper->WriteMiniDump(signalNumber, info);

    // Let the signal take its default action: the process ends by it, with a
    // non-zero status. It stays blocked until the handler returns.
    struct sigaction defaultAction
    {
    };
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signalNumber, &defaultAction, nullptr);
    ::raise(signalNumber);
    errno = savedErrno;
}

// Returns 1 when the dump was written out and synced, 0 when the file could not be created or
// synced. It runs inside the signal handler, so anything added here must avoid allocating and
// taking locks.
long MiniDumper::WriteMiniDump(int signalNumber, const siginfo_t *info)
{
    m_lTime = ::time(nullptr);
    m_pSignalInfo = info;
    VSetDumpFileName();

    char lineBuffer[PATH_MAX + 128];
    // O_EXCL and O_NOFOLLOW make the open fail if the name already exists, even as a link, so no
    // other file is overwritten. Mode 0600 lets only the owner read the dump.
    const int fd =
        m_szDumpPath[0] == '\0' ? -1 : ::open(m_szDumpPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (!m_bSilent) {
            Text error(lineBuffer, sizeof(lineBuffer));
            error.add("Failed to create dump file '").add(m_szDumpPath).add("' (error ").number(errno).add(")\n");
            writeText(STDERR_FILENO, error);
        }
        return 0;
    }

    Text line(lineBuffer, sizeof(lineBuffer));
    line.add("crash dump\nversion: ").add(m_prefix).add("\nprogram: ").add(m_szAppPath).add(m_szAppBaseName);
    writeText(fd, line);
    // The new Text starts again at the front of the same buffer, so the previous part must be
    // written before this point. Writing in parts also leaves the earlier ones in the file if the
    // backtrace itself crashes.
    line = Text(lineBuffer, sizeof(lineBuffer));
    line.add("\nprocess: ").number(static_cast<unsigned long long>(::getpid()));
    line.add("\ntime: ").signedNumber(static_cast<long long>(m_lTime));
    line.add("\nsignal: ").number(static_cast<unsigned>(signalNumber)).add(" (").add(signalName(signalNumber)).add(")");
    if (info != nullptr) {
        line.add("\ncode: ").signedNumber(info->si_code);
        line.add("\naddress: 0x").number(reinterpret_cast<unsigned long long>(info->si_addr), 16);
    }
    writeText(fd, line);
    line = Text(lineBuffer, sizeof(lineBuffer));
    line.add("\nmessage: ").add(VGetUserMessage()).add("\nbacktrace:\n");
    writeText(fd, line);

    // Deeper stacks are cut after kMaxFrames entries. backtrace_symbols_fd writes the names
    // straight to the file, whereas backtrace_symbols would allocate its result.
    void *frames[kMaxFrames];
    const int frameCount = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, frameCount, fd);
    // fsync gives EINVAL for a target that does not support syncing, which is not counted as a
    // failure.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);

    if (!m_bSilent) {
        Text done(lineBuffer, sizeof(lineBuffer));
        done.add("Crash dump written to '").add(m_szDumpPath).add("'\n");
        writeText(STDERR_FILENO, done);
    }
    return synced ? 1 : 0;
}
