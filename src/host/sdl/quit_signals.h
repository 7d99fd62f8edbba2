#pragma once

namespace zk {

// The signals that end a desktop program besides SIGINT and SIGTERM (which SDL itself turns into a
// quit): a closed terminal or a logout (SIGHUP), Ctrl+\ (SIGQUIT), SIGUSR1. While one of these
// lives, each of them is a quit as well, so that the session ends whole (a recording with its end)
// instead of being cut off. A signal that arrived ignored (nohup) stays ignored.
class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();  // the handlers there were before
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // Whether one has come since the last take(); take() also forgets it.
    static bool pending();
    static bool take();
};

}  // namespace zk
