#pragma once

// Captures what the process logger writes while a test runs. Header-only, so
// that it attaches to the logger of whichever journal_core the test links.
//
// Other threads (request workers, SDK callbacks) may be logging at any time,
// and spdlog walks a logger's sink list with no lock, so a capture never
// edits that list. One hub sink is put on the logger once, when the program
// starts and no other thread exists yet, and stays there; captures come and
// go on the hub, whose own mutex guards its list. Only a test that replaces
// the logger (journal_core::initLog) puts the hub on the new one, with its
// first capture after that, from its own thread before it starts any work.

#include <journal_core/journal_core.h>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>

#include <QString>
#include <QStringList>

#include <mutex>
#include <string>
#include <vector>

namespace lumo_test {

namespace log_capture_detail {

class Hub
{
public:
    static Hub &instance()
    {
        static Hub hub;
        return hub;
    }

    // The hub, on `logger` (put there if this logger does not have it yet).
    std::shared_ptr<spdlog::sinks::dist_sink_mt> on(const std::shared_ptr<spdlog::logger> &logger)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_logger.lock() != logger) {
            logger->sinks().push_back(m_sink);
            m_logger = logger;
        }
        return m_sink;
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<spdlog::sinks::dist_sink_mt> m_sink = std::make_shared<spdlog::sinks::dist_sink_mt>();
    std::weak_ptr<spdlog::logger> m_logger;
};

// Puts the hub on the process logger while the program is still starting.
inline const bool hubOnTheStartingLogger = (Hub::instance().on(getLog()), true);

} // namespace log_capture_detail

class LogCapture
{
public:
    struct Line
    {
        spdlog::level::level_enum level;
        std::string text;
    };

    LogCapture()
        : m_sink(std::make_shared<Sink>())
        , m_hub(log_capture_detail::Hub::instance().on(getLog()))
    {
        m_hub->add_sink(m_sink);
    }

    // Once removed, the sink gets no further line: the hub logs to its sinks
    // under the same mutex.
    ~LogCapture() { m_hub->remove_sink(m_sink); }

    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::vector<Line> lines() const { return m_sink->lines(); }

    QStringList texts() const
    {
        QStringList result;
        for (const Line &line : lines())
            result << QString::fromStdString(line.text);
        return result;
    }

    // The first captured line that contains `fragment`, or an empty text.
    QString find(const QString &fragment) const
    {
        for (const QString &text : texts()) {
            if (text.contains(fragment))
                return text;
        }
        return QString();
    }

    bool contains(const QString &fragment) const { return !find(fragment).isEmpty(); }

    void clear() { m_sink->clear(); }

private:
    class Sink : public spdlog::sinks::base_sink<std::mutex>
    {
    public:
        std::vector<Line> lines()
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return m_lines;
        }
        void clear()
        {
            std::lock_guard<std::mutex> lock(mutex_);
            m_lines.clear();
        }

    protected:
        void sink_it_(const spdlog::details::log_msg &msg) override
        {
            m_lines.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size())});
        }
        void flush_() override {}

    private:
        std::vector<Line> m_lines;
    };

    std::shared_ptr<Sink> m_sink;
    std::shared_ptr<spdlog::sinks::dist_sink_mt> m_hub;
};

} // namespace lumo_test
