#pragma once

// Captures what the process logger writes while a test runs. Header-only, so
// that it attaches to the logger of whichever journal_core the test links.

#include <journal_core/journal_core.h>

#include <spdlog/sinks/base_sink.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace lumo_test {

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
        , m_logger(getLog())
    {
        m_logger->sinks().push_back(m_sink);
    }

    ~LogCapture()
    {
        auto &sinks = m_logger->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), m_sink), sinks.end());
    }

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
    std::shared_ptr<spdlog::logger> m_logger;
};

} // namespace lumo_test
