// SIGHUP, SIGQUIT and SIGUSR1 as the window's quit.
#include "host/sdl/quit_signals.h"

#include <signal.h>

#include <csignal>

namespace zk {
namespace {

constexpr int kSignals[] = {SIGHUP, SIGQUIT, SIGUSR1};
constexpr int kCount = sizeof kSignals / sizeof kSignals[0];

volatile std::sig_atomic_t g_arrived = 0;
struct sigaction g_before[kCount];
bool g_taken[kCount];
int g_users = 0;  // windows alive (on the one thread that runs them): the first takes, the last gives back

extern "C" void on_quit_signal(int) { g_arrived = 1; }

}  // namespace

QuitSignals::QuitSignals() {
    if (g_users++ > 0) return;
    g_arrived = 0;
    for (int i = 0; i < kCount; ++i) {
        g_taken[i] = false;
        if (::sigaction(kSignals[i], nullptr, &g_before[i]) != 0) continue;
        if ((g_before[i].sa_flags & SA_SIGINFO) || g_before[i].sa_handler != SIG_DFL)
            continue;  // ignored, or another's
        struct sigaction sa {};
        sa.sa_handler = on_quit_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;  // no SA_RESTART: a wait it interrupts ends, and the quit is seen at once
        g_taken[i] = ::sigaction(kSignals[i], &sa, nullptr) == 0;
    }
}

QuitSignals::~QuitSignals() {
    if (--g_users > 0) return;
    for (int i = 0; i < kCount; ++i)
        if (g_taken[i]) ::sigaction(kSignals[i], &g_before[i], nullptr);
}

bool QuitSignals::pending() { return g_arrived != 0; }

bool QuitSignals::take() {
    if (!g_arrived) return false;
    g_arrived = 0;
    return true;
}

}  // namespace zk
