// How the classroom's chat list copes with a busy room (not a test; prints
// figures). A feeder thread hands messages to the GUI thread the way the chat
// room's callbacks arrive (one blocking queued call per message) and the GUI
// thread adds them through the classroom window's public operations: first
// 300 in one burst (text, emoji, mentions, a few pictures), then 1,000 more at
// 20 per second. A probe timer on the GUI thread measures the longest stall of
// the event loop in each phase; at the end the process's resident memory is
// printed.
//
// bench_classroom_chat [program folder with the skin]   (default: the
// LUMO_SKIN_FOLDER environment variable). Runs offscreen unless told
// otherwise.

#include "UI/classroom_ui/class_room_ui.h"
#include "UI/interaction/class_room_right_ui.h"
#include "class_room_data.h"
#include "lecture_hall/class_interface.h"

#include <core_kit/program_folder.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace {

// Longest gap between two ticks of a 5 ms timer, less the 5 ms.
class StallProbe : public QObject
{
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0)
                m_longest = qMax(m_longest, now - m_last - kTickNs);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_last = -1;
        m_clock.start();
        m_timer.start(int(kTickNs / 1000000));
    }
    double stop()
    {
        m_timer.stop();
        return m_longest / 1e6;
    }

private:
    static constexpr qint64 kTickNs = 5000000;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_longest = 0;
};

// Receives one message at a time on the GUI thread and shows it.
class Receiver : public QObject
{
    Q_OBJECT
public:
    Receiver(ClassRoomUI *window, const QString &picture)
        : m_window(window)
        , m_picture(picture)
    {}

public slots:
    void show(int n)
    {
        using namespace YBClassRoomHelp;
        ChatRoomMsgStruct msg;
        msg.accid = QStringLiteral("acc%1").arg(n % 37);
        msg.nick = QStringLiteral("同学%1").arg(n % 37);
        msg.messageId = QStringLiteral("msg-%1").arg(n);
        switch (n % 20) {
        case 0: // a picture already in the cache
            msg.type = MSG_PICTURE;
            msg.content = m_picture;
            m_window->addChatMsg(msg, false);
            break;
        case 1:
        case 2: { // a mention, one of them of the user
            msg.type = MSG_MENTION;
            msg.content = QStringLiteral("@小明  第%1题怎么做？@老师  请看一下").arg(n);
            m_window->addAtaChatMsg(msg, {{QStringLiteral("me"), QStringLiteral("小明")}},
                                    QStringLiteral("row-%1").arg(n), n % 20 == 1);
            break;
        }
        case 3:
        case 4:
        case 5: // emoji
            msg.type = MSG_TEXT;
            msg.content = QStringLiteral("老师讲得好[大笑][大笑] 第%1条").arg(n);
            m_window->addChatMsg(msg, false);
            break;
        default:
            msg.type = MSG_TEXT;
            msg.content = QStringLiteral("这是第%1条消息，今天学习二次函数 y = ax² + bx + c 的图像与性质，"
                                         "请大家注意顶点和对称轴。")
                              .arg(n);
            m_window->addChatMsg(msg, false);
            break;
        }
        ++m_shown;
    }

public:
    int shown() const { return m_shown; }

private:
    ClassRoomUI *m_window;
    QString m_picture;
    int m_shown = 0;
};

class Feeder : public QThread
{
public:
    Feeder(Receiver *receiver, int first, int count, int perSecond)
        : m_receiver(receiver)
        , m_first(first)
        , m_count(count)
        , m_perSecond(perSecond)
    {}

protected:
    void run() override
    {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < m_count; ++i) {
            if (m_perSecond > 0) {
                const qint64 due = qint64(i) * 1000 / m_perSecond;
                const qint64 wait = due - clock.elapsed();
                if (wait > 0)
                    QThread::msleep(quint64(wait));
            }
            QMetaObject::invokeMethod(m_receiver, "show", Qt::BlockingQueuedConnection, Q_ARG(int, m_first + i));
        }
    }

private:
    Receiver *m_receiver;
    int m_first;
    int m_count;
    int m_perSecond;
};

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

double runPhase(Receiver &receiver, StallProbe &probe, int first, int count, int perSecond, double *seconds)
{
    Feeder feeder(&receiver, first, count, perSecond);
    QEventLoop loop;
    QObject::connect(&feeder, &QThread::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    probe.start();
    feeder.start();
    loop.exec();
    // Let the last rows lay themselves out before the probe stops.
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    *seconds = clock.elapsed() / 1000.0;
    return probe.stop();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString skin = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("LUMO_SKIN_FOLDER");
    if (skin.isEmpty()) {
        std::fprintf(stderr, "usage: bench_classroom_chat <program folder with the skin>\n");
        return 2;
    }
    ProgramFolder::overrideForTesting(skin);
    QDir::setCurrent(skin);

    QTemporaryDir folder;
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(QColor("#4D8FF7"));
    {
        QPainter painter(&image);
        painter.setBrush(QColor("#FFD15C"));
        painter.drawEllipse(QPoint(160, 140), 90, 90);
    }
    const QString picture = folder.filePath(QStringLiteral("board.png"));
    image.save(picture);

    ClassInterface iface(nullptr);
    YBClassRoomHelp::MySelfInfo me;
    me.accid = QStringLiteral("me");
    me.nickname = QStringLiteral("小明");
    iface.getClassRoomDataPtr()->setMySelfInfo(me);
    ClassRoomUI *window = iface.getClassRoomUIPtr().get();
    window->show();
    QTimer::singleShot(300, &app, &QCoreApplication::quit);
    app.exec();

    Receiver receiver(window, picture);
    StallProbe probe;
    const long before = residentKiB();
    double burstSeconds = 0;
    const double burstStall = runPhase(receiver, probe, 0, 300, 0, &burstSeconds);
    double pacedSeconds = 0;
    const double pacedStall = runPhase(receiver, probe, 300, 1000, 20, &pacedSeconds);
    const long after = residentKiB();

    auto *list = window->findChild<QListWidget *>(QStringLiteral("listWidget_chat"));
    std::printf("bench_classroom_chat (%s platform)\n", qPrintable(QGuiApplication::platformName()));
    std::printf("  burst:  300 messages in %.2f s, longest GUI stall %.1f ms\n", burstSeconds, burstStall);
    std::printf("  paced: 1000 messages at 20/s in %.2f s, longest GUI stall %.1f ms\n", pacedSeconds, pacedStall);
    std::printf("  rows shown in all: %d; rows in the list now: %d (trimmed above 200)\n", receiver.shown(),
                list != nullptr ? list->count() : -1);
    std::printf("  resident memory: %.1f MB before the messages, %.1f MB after\n", before / 1024.0, after / 1024.0);
    std::printf("  goals: stall <= 50 ms, resident <= 150 MB\n");
    return 0;
}

#include "bench_classroom_chat.moc"
