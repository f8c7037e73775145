#include "app/platform/CrashHandler.h"

#include <QByteArray>
#include <QDir>

#include <atomic>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t PathCapacity = 4096;

// Prepared outside the handler: nothing is allocated once a signal arrives.
char g_dumpPath[PathCapacity];
std::atomic<bool> g_installed{false};
char g_altStack[64 * 1024];

void writeText(int fd, const char* text)
{
    const size_t length = std::strlen(text);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, text + done, length - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

void writeNumber(int fd, unsigned long long value, unsigned base)
{
    char buffer[32];
    int pos = int(sizeof(buffer)) - 1;
    buffer[pos] = '\0';
    do {
        const unsigned digit = unsigned(value % base);
        buffer[--pos] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value && pos > 0);
    writeText(fd, buffer + pos);
}

void onFatalSignal(int signo, siginfo_t* info, void*)
{
    const int fd = ::open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeText(fd, "DuskmeadowX 4.2.1 crash\nsignal ");
        writeNumber(fd, unsigned(signo), 10);
        writeText(fd, "\naddress 0x");
        writeNumber(fd, reinterpret_cast<unsigned long long>(info ? info->si_addr : nullptr), 16);
        writeText(fd, "\nbacktrace:\n");
        void* frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // SA_RESETHAND restored the default action: raising again ends the process as the signal would.
    ::raise(signo);
}

} // namespace

namespace CrashHandler {

void install(const QString& dumpFolder)
{
    const QByteArray path = QFile::encodeName(QDir(dumpFolder).absoluteFilePath(QString::fromLatin1(DumpFileName)));
    const size_t length = qMin(size_t(path.size()), PathCapacity - 1);
    std::memcpy(g_dumpPath, path.constData(), length);
    g_dumpPath[length] = '\0';

    if (g_installed.exchange(true))
        return;

    // Warm up backtrace() so its library is loaded before any crash.
    void* warm[1];
    ::backtrace(warm, 1);

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof(g_altStack);
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signo : Signals)
        ::sigaction(signo, &action, nullptr);
}

} // namespace CrashHandler
