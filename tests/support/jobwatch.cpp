#include "jobwatch.h"
#include <atomic>
#include <csignal>
#include <execinfo.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

// What the window's thread and the watch's own thread share: the clock both read, the window's
// thread's last tick, and the time the whole program was held (the watch's thread late too).
struct GapWatch::Shared {
    QElapsedTimer clock;
    std::atomic<qint64> lastTick{0}, heldMs{0};
    std::atomic<bool> running{false}, done{false};
    pthread_t window = pthread_self();
};

namespace {
void printStack(int)
{
    static const char title[] = "-- the window's thread, held while long work runs, is at:\n";
    void *frames[48];
    const int n = backtrace(frames, 48);
    (void)!write(STDERR_FILENO, title, sizeof title - 1);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
}
} // namespace

GapWatch::GapWatch() : m_shared(std::make_shared<Shared>())
{
    m_shared->clock.start();
    static const bool handlerSet = [] {
        void *warm[1];
        backtrace(warm, 1); // loads what backtrace needs before it is called from the signal
        std::signal(SIGUSR2, printStack);
        return true;
    }();
    (void)handlerSet;
    std::thread([s = m_shared] {
        qint64 previous = s->clock.elapsed(), reported = -1;
        while (!s->done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const qint64 now = s->clock.elapsed();
            // Asleep 2 ms, awake much later: the program as a whole was not run meanwhile.
            if (now - previous > 20) s->heldMs += now - previous - 2;
            previous = now;
            const qint64 last = s->lastTick;
            if (s->running && now - last > 60 && reported != last) {
                reported = last;
                pthread_kill(s->window, SIGUSR2);
            }
        }
    }).detach();
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        const qint64 now = m_shared->clock.elapsed(), held = m_shared->heldMs;
        const bool running = jobWindow() != nullptr;
        if (running && m_start < 0) m_start = now;
        else if (m_start >= 0 && m_end < 0) m_longest = std::max(m_longest, now - m_last - (held - m_heldAtLast));
        if (!running && m_start >= 0 && m_end < 0) m_end = now;
        m_last = now;
        m_heldAtLast = held;
        m_shared->lastTick = now;
        m_shared->running = m_start >= 0 && m_end < 0;
    });
    m_timer.start();
}

GapWatch::~GapWatch()
{
    stop();
    m_shared->done = true;
}

qint64 GapWatch::elapsedMs() const
{
    return m_start < 0 ? 0 : (m_end < 0 ? m_shared->clock.elapsed() : m_end) - m_start;
}

void GapWatch::stop()
{
    m_timer.stop();
    m_shared->running = false;
}
