// The conversation page against the real XMPP backend and a private Prosody,
// in random sessions: own sends pressed on the page, the partner's messages
// (some without a client id, some repeating one), answers that cross a
// send, bursts right after the opening page was asked, the opening of the
// chat while messages are on their way, pages pressed from whatever row is
// on top with live messages between them and between a press and its
// answer, the row cap, minutes passing between messages (time lines),
// closing and reopening the chat, a sign-out and sign-in. The harness wires
// the page as the client does (sends, history requests and their answers,
// received messages and send results brought to the GUI thread by a blocking
// hop).
//
// The link to the server is lost now and then: whole (the server stopped and
// started), or on the student's side alone (his connection cut, or gone
// silent until his backend finds it lost, while the server and the partner go
// on, the partner writing meanwhile). The chat opens while it is down, when
// the client asks for no history, or the page stays open while the student
// comes back by the SDK's relogin or by signing in again.
//
// What the student must see, checked after every step from the page's own
// rows: at most 51 rows, time lines counted; no message twice; no message
// missing between the oldest and the newest row; nothing newer than the
// newest row left out, except while a page added to a full list has let the
// newest rows go and no live message came since; the archive's order, except
// for a received message and an own send that crossed (the answer reached
// the view after the press). Paged back to the start, the first message of
// the conversation is on top; a fresh page paged back shows every message,
// each text whole.
//
// Each session prints its seed; a failure prints the seed and the events
// that led to it. LUMO_PAGING_SESSIONS=<n> runs n sessions instead of the
// fixed six, from LUMO_PAGING_SEED (default 1); naming the test function
// randomSessions on the command line leaves the named rows out, and runs
// with separate seed ranges may go side by side (each starts its own
// server).

#include "chat_bubbles.h"
#include "link_relay.h"
#include "private_chat.h"
#include "private_chat/chat_records.h"
#include "talk_test_folder.h"
#include "xmpp_peer.h"

#include <msg_bridge/im_help.h>
#include <test_support/test_parts.h>
#include <test_support/wait_for.h>
#include <widget_kit/my_text_browser.h>
#include <widget_kit/my_text_edit.h>

#include <QHash>
#include <QListWidget>
#include <QPointer>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <random>

using namespace xmpp_test;

namespace {

const std::string kPassword = "pw";
const std::string kStudent = "student";
constexpr int kOpeningCount = 4; // what the window asks when it opens a chat
constexpr int kFixedSessions = 6;
constexpr int kMostRows = 51; // the page's list, time lines counted
// What one "minutes pass" event adds to every later time the page is given:
// more than the five minutes after which a time line comes.
constexpr qint64 kMinutesPassMs = 6 * 60 * 1000;

#define STEP(expression)                                                                                               \
    do {                                                                                                               \
        const QString stepFault = (expression);                                                                        \
        if (!stepFault.isEmpty())                                                                                      \
            return stepFault;                                                                                          \
    } while (0)

// The message as the bridge hands it to the adapter.
IM_help::IMMsg bridgeMessage(const nim::IMMessage &m)
{
    IM_help::IMMsg out;
    out.sessionType = m.session_type_;
    out.receiverId = m.receiver_accid_;
    out.senderId = m.sender_accid_;
    out.timetag = m.timetag_;
    out.content = m.content_;
    out.messageType = m.type_;
    out.attach = m.attach_;
    out.clientMsgId = m.client_msg_id_;
    out.talkId = m.local_talk_id_;
    out.senderNick = m.readonly_sender_nickname_;
    out.isFailed = m.status_ == nim::kNIMMsgLogStatusSendFailed;
    return out;
}

enum class IdMode { Own, None, Repeat };

// One conversation between the student and one partner, with the student's
// conversation page (when open) wired as the client wires it.
class Conversation : public QObject
{
public:
    Conversation(const nim_backend::XmppSettings &settings, const QString &partner)
        : m_settings(settings)
        , m_partnerAccount(partner)
    {}
    ~Conversation() override { shutDown(); }

    QStringList events;
    // The server the session may stop and start (the link lost).
    void setServer(ProsodyServer *server) { m_server = server; }

    QString start()
    {
        m_partner = std::make_unique<Peer>(m_settings);
        if (!m_partner->login(m_partnerAccount.toStdString(), kPassword))
            return QStringLiteral("the partner could not sign in");
        return signInStudent();
    }

    // Ends every callback's hop before the backends go.
    void shutDown()
    {
        m_closing = true;
        openGate();
        (void)lumo_test::waitFor([this] { return m_inFlight.load() == 0; }, lumo_test::kWaitMs);
        m_student.reset();
        m_partner.reset();
        m_relay.reset();
        delete m_page;
    }

    // ------------------------------------------------------------ events

    // The chat opens: a new page, and the opening page asked for.
    QString open()
    {
        log(QStringLiteral("open"));
        const int replies = m_replies;
        openPage();
        return waitReplies(replies + 1, QStringLiteral("the opening page"));
    }

    // The chat opens and the partner sends `count` messages at once.
    QString openWithBurst(int count)
    {
        log(QStringLiteral("open, then a burst of %1").arg(count));
        const int replies = m_replies;
        openPage();
        QStringList burst;
        for (int i = 0; i < count; ++i)
            burst << partnerSends(IdMode::Own);
        STEP(waitTaken(burst));
        STEP(waitDelivered(burst));
        return waitReplies(replies + 1, QStringLiteral("the opening page"));
    }

    // The partner's messages reach the server while the student's backend
    // is held (at the delivery of the first, or busy), and the chat opens
    // before they are handed on.
    QString openInFlight(int count, bool atDelivery)
    {
        log(QStringLiteral("open while %1 are in flight (%2)")
                .arg(count)
                .arg(atDelivery ? QStringLiteral("held at the delivery") : QStringLiteral("backend busy")));
        const int replies = m_replies;
        QStringList sent;
        {
            std::unique_ptr<BackendHold> hold;
            STEP(holdStudent(atDelivery, hold));
            for (int i = 0; i < count; ++i)
                sent << partnerSends(IdMode::Own);
            STEP(waitTaken(sent));
            if (atDelivery && !deliveryHeld())
                return QStringLiteral("no message reached the held delivery");
            openPage();
            openGate();
        }
        STEP(waitDelivered(sent));
        return waitReplies(replies + 1, QStringLiteral("the opening page"));
    }

    // A received message whose delivery, as its last act, opens the chat.
    QString openInDelivery()
    {
        log(QStringLiteral("open inside the delivery of the next message"));
        const int replies = m_replies;
        m_openInDelivery = true;
        const QString text = partnerSends(IdMode::Own);
        STEP(waitTaken({text}));
        STEP(waitDelivered({text}));
        return waitReplies(replies + 1, QStringLiteral("the opening page"));
    }

    QString close()
    {
        log(QStringLiteral("close"));
        closePage();
        return QString();
    }

    // The student types a text and presses send.
    QString send(const QString &tag = QString())
    {
        const QString text = tag.isEmpty() ? nextText(QStringLiteral("s")) : tag;
        log(QStringLiteral("send ") + text);
        const QString uuid = press(text);
        if (uuid.isEmpty())
            return QStringLiteral("pressing send on \"%1\" sent nothing").arg(text);
        return waitAcked(uuid, text);
    }

    // The partner sends one message and the student's view takes it.
    QString partnerSays(IdMode mode, const QString &tag = QString())
    {
        const QString text = partnerSends(mode, tag);
        log(QStringLiteral("partner %1 (%2)").arg(text, idModeName(mode)));
        STEP(waitTaken({text}));
        return waitDelivered({text});
    }

    // The partner's answer reaches the server before the student's press,
    // and the view after it.
    QString cross(bool atDelivery, const QString &answerTag = QString(), const QString &sendTag = QString())
    {
        const QString answer = answerTag.isEmpty() ? nextText(QStringLiteral("p")) : answerTag;
        const QString own = sendTag.isEmpty() ? nextText(QStringLiteral("s")) : sendTag;
        log(QStringLiteral("cross: partner %1, then press %2 (%3)")
                .arg(answer, own,
                     atDelivery ? QStringLiteral("held at the delivery") : QStringLiteral("backend busy")));
        QString uuid;
        {
            std::unique_ptr<BackendHold> hold;
            STEP(holdStudent(atDelivery, hold));
            partnerSends(IdMode::Own, answer);
            STEP(waitTaken({answer}));
            if (atDelivery && !deliveryHeld())
                return QStringLiteral("%1 did not reach the held delivery").arg(answer);
            uuid = press(own);
            openGate();
        }
        if (uuid.isEmpty())
            return QStringLiteral("pressing send on \"%1\" sent nothing").arg(own);
        m_lastCrossed = QStringList{answer, own};
        m_crossing.insert(qMakePair(answer, own));
        m_crossing.insert(qMakePair(own, answer));
        STEP(waitAcked(uuid, own));
        return waitDelivered({answer});
    }

    // 查看更多消息, pressed from whatever row is on top; whether the page
    // showed the student nothing new (it came back empty, or held only rows
    // the view shows) lands in `nothingNew`.
    QString pressMore(bool *nothingNew = nullptr)
    {
        log(QStringLiteral("more history (top: %1)").arg(topText()));
        const int replies = m_replies;
        m_page->slot_requestMoreHistory();
        STEP(waitReplies(replies + 1, QStringLiteral("the page of older messages")));
        if (nothingNew)
            *nothingNew = !m_lastPageShowedNew;
        return QString();
    }

    // 查看更多消息 pressed, and `live` messages of the partner reach the page
    // before the page's answer does.
    QString pressMoreWhileLive(int live)
    {
        log(QStringLiteral("more history (top: %1), %2 live before its answer").arg(topText()).arg(live));
        const int replies = m_replies;
        m_holdAnswers = true;
        m_page->slot_requestMoreHistory();
        STEP(waitReplies(replies + 1, QStringLiteral("the page of older messages")));
        for (int i = 0; i < live; ++i)
            STEP(partnerSays(IdMode::Own));
        m_holdAnswers = false;
        const QList<nim_api::MsgLogQueryResult> held = m_heldAnswers;
        m_heldAnswers.clear();
        for (const nim_api::MsgLogQueryResult &r : held)
            takeHistory(r);
        return QString();
    }

    // More than five minutes pass before the next message: from now on the
    // page is given every time that much later (the harness's clock, so that
    // a page asked from a row is asked from the time the IM layer handed out).
    QString minutesPass()
    {
        log(QStringLiteral("six minutes pass"));
        m_clockSkips << m_latestTime;
        return QString();
    }

    QString signOutAndIn()
    {
        log(QStringLiteral("sign out and in"));
        // Signing out ends the client's windows.
        closePage();
        nim_api::LogoutResult out;
        if (!m_student->callAndWait("nim_client_logout", nim_api::ClientLogoutArgs{}, out) ||
            out.res_code != nim::kNIMResSuccess)
            return QStringLiteral("the student could not sign out");
        if (!m_student->login(kStudent, kPassword))
            return QStringLiteral("the student could not sign in again");
        return awaitOnline();
    }

    // The link drops (the server stops) and the chat opens meanwhile; the
    // link comes back by the SDK's relogin. The client asks for no history
    // while the SDK reports the student signed out: the page opens empty.
    QString openWhileLinkDown()
    {
        log(QStringLiteral("open while the link is down"));
        STEP(linkDown());
        openPage();
        return linkBack(false);
    }

    // The link drops with the page open and comes back: by the SDK's
    // relogin, or the backend signs the student in again.
    QString linkDownWithThePageOpen(bool signInAgain)
    {
        log(QStringLiteral("the link down with the page open, then %1")
                .arg(signInAgain ? QStringLiteral("signed in again") : QStringLiteral("the relogin")));
        STEP(linkDown());
        return linkBack(signInAgain);
    }

    // The student's link alone is lost while the server and the partner go
    // on: his connection cut, or silent (nothing passes, nothing is closed)
    // until his backend finds it lost. The partner writes `missed` messages
    // meanwhile (on a silent link the first before the loss is found, into
    // the dead connection); the chat opens meanwhile when `openMeanwhile`;
    // the student comes back by the relogin or a sign-in, and is handed what
    // he missed.
    QString linkLostAlone(bool silent, int missed, bool openMeanwhile, bool signInAgain, const QString &tag = QString())
    {
        const QString what = QStringLiteral("the student's link alone %1, %2 written meanwhile%3, then %4")
                                 .arg(silent ? QStringLiteral("silent") : QStringLiteral("cut"))
                                 .arg(missed)
                                 .arg(openMeanwhile ? QStringLiteral(", the chat opened") : QString())
                                 .arg(signInAgain ? QStringLiteral("signed in again") : QStringLiteral("the relogin"));
        log(what);
        // A long run's log tells how often the link was lost this way.
        qInfo("%s", qPrintable(what));
        const size_t losses = m_student->count("nim_client_reg_disconnect_cb");
        QStringList written;
        const auto write = [&] {
            written << partnerSends(IdMode::Own, tag.isEmpty() ? QString() : tag + QString::number(written.size()));
        };
        if (silent) {
            m_relay->silence();
            if (missed > 0)
                write();
        } else {
            m_relay->cut();
        }
        const auto any = [](const nim_api::NoResult &) { return true; };
        if (!m_student->waitEvent<nim_api::NoResult>("nim_client_reg_disconnect_cb", losses, any))
            return QStringLiteral("the student's backend did not find its link lost");
        while (written.size() < missed)
            write();
        if (!written.isEmpty())
            STEP(waitTaken(written));
        if (openMeanwhile)
            openPage();
        STEP(comeBack(signInAgain));
        return written.isEmpty() ? QString() : waitDelivered(written);
    }

    // Presses 查看更多消息 until a page shows nothing new, as at the start
    // of the conversation; then its first message is shown.
    QString pageBackToStart()
    {
        const int rounds = int(m_archive.size()) / 20 + 4;
        for (int round = 0; round < rounds; ++round) {
            bool nothingNew = false;
            STEP(pressMore(&nothingNew));
            STEP(check());
            if (nothingNew) {
                // The first message is shown (on top, or just below the
                // own send it crossed).
                if (!m_archive.isEmpty() && !viewTexts().contains(m_archive.first()))
                    return QStringLiteral("paged back to the start, the first message %1 is not shown (top: %2)")
                        .arg(m_archive.first(), topText());
                return QString();
            }
        }
        return QStringLiteral("the pages did not end after %1 presses; the last page held %2")
            .arg(rounds)
            .arg(m_lastReply.join(' '));
    }

    // The page paged back to the start, then a fresh page paged back, which
    // has shown every message.
    QString pagedBackWhole()
    {
        STEP(pageBackToStart());
        return freshPageShowsAll();
    }

    // A fresh page paged back to the start has shown every message.
    QString freshPageShowsAll()
    {
        if (m_page)
            STEP(close());
        STEP(open());
        STEP(check());
        STEP(pageBackToStart());
        QStringList missing;
        for (const QString &text : qAsConst(m_archive)) {
            if (!m_everShown.contains(text))
                missing << text;
        }
        if (!missing.isEmpty())
            return QStringLiteral("paged back to the start, a fresh page never showed %1").arg(missing.join(' '));
        return QString();
    }

    // ------------------------------------------------------------ checks

    // What the student must see in the page now.
    QString check() const
    {
        if (!m_fault.isEmpty())
            return m_fault;
        if (!m_page)
            return QString();
        const QStringList shown = viewTexts();
        QList<int> places;
        QSet<QString> seen;
        for (const QString &text : shown) {
            const int place = m_archive.indexOf(text);
            if (place < 0)
                return QStringLiteral("a row shows \"%1\", which no one sent").arg(text);
            if (seen.contains(text))
                return QStringLiteral("%1 is shown twice").arg(text);
            seen.insert(text);
            places << place;
        }
        const int rows = m_page->messageList()->count();
        if (rows > kMostRows)
            return QStringLiteral("the list holds %1 rows, more than %2").arg(rows).arg(kMostRows);
        if (shown.isEmpty())
            return m_archive.isEmpty() || m_noOpeningPage ? QString() : QStringLiteral("the page shows no message");
        // A message not shown must stand above the top row, or below the
        // newest row while a page has let the newest rows go: never between
        // two shown rows.
        for (const QString &text : qAsConst(m_archive)) {
            if (seen.contains(text))
                continue;
            const int place = m_archive.indexOf(text);
            QString above, below;
            for (int i = 0; i < shown.size(); ++i) {
                if (crossed(shown[i], text))
                    continue; // it may stand on either side
                if (places[i] < place)
                    above = shown[i];
                else if (below.isEmpty())
                    below = shown[i];
            }
            if (!above.isEmpty() && !below.isEmpty())
                return QStringLiteral("%1 is missing between %2 and %3").arg(text, above, below);
            if (!above.isEmpty() && !m_newestLetGo)
                return QStringLiteral("%1, newer than the newest row %2, is not shown").arg(text, above);
        }
        for (int i = 0; i < shown.size(); ++i) {
            for (int j = i + 1; j < shown.size(); ++j) {
                if (places[i] > places[j] && !crossed(shown[i], shown[j]))
                    return QStringLiteral("%1 stands above %2; the archive has them the other way")
                        .arg(shown[i], shown[j]);
            }
        }
        return QString();
    }

    // Whether `a` and `b` crossed: the view may show them in either order.
    bool crossed(const QString &a, const QString &b) const { return m_crossing.contains(qMakePair(a, b)); }

    // The page's message rows, top to bottom (time lines left out).
    QStringList viewTexts() const
    {
        QStringList texts;
        if (!m_page)
            return texts;
        QListWidget *list = m_page->messageList();
        for (int row = 0; row < list->count(); ++row) {
            if (auto *bubble = qobject_cast<ChatBubbleBase *>(list->itemWidget(list->item(row))))
                texts << bubble->textView()->toPlainText();
        }
        return texts;
    }
    QString topText() const { return viewTexts().value(0); }
    // The received message and the own send of the last crossing.
    QStringList lastCrossed() const { return m_lastCrossed; }
    bool pageOpen() const { return m_page != nullptr; }
    int archiveSize() const { return m_archive.size(); }
    QString describe() const
    {
        return QStringLiteral("events:\n  %1\nthe page: %2\nthe archive: %3")
            .arg(events.join(QStringLiteral("\n  ")), viewTexts().join(' '), m_archive.join(' '));
    }

private:
    void log(const QString &event) { events << event; }

    // Stops the server; both backends have seen their link drop.
    QString linkDown()
    {
        m_partnerComebacks = m_partner->count("nim_client_reg_auto_relogin_cb");
        const size_t losses = m_student->count("nim_client_reg_disconnect_cb");
        if (!m_server || !m_server->stop())
            return QStringLiteral("the server did not stop");
        const auto any = [](const nim_api::NoResult &) { return true; };
        if (!m_student->waitEvent<nim_api::NoResult>("nim_client_reg_disconnect_cb", losses, any))
            return QStringLiteral("the student's backend did not see its link drop");
        return QString();
    }
    // Starts the server again: the student comes back by the SDK's relogin
    // or a sign-in, the partner by its own reconnect.
    QString linkBack(bool signInAgain)
    {
        if (!m_server->start())
            return QStringLiteral("the server did not start again");
        // The partner tries again at once rather than at its next retry.
        m_partner->call<nim_api::NoArgs, nim_api::NoResult, nim_api::NoReturn>("nim_client_relogin", nim_api::NoArgs());
        STEP(comeBack(signInAgain));
        const auto success = [](const nim::LoginRes &r) { return r.res_code_ == nim::kNIMResSuccess; };
        if (!m_partner->waitEvent<nim::LoginRes>("nim_client_reg_auto_relogin_cb", m_partnerComebacks, success))
            return QStringLiteral("the partner did not come back");
        return QString();
    }
    // The student comes back by the SDK's relogin or a sign-in.
    QString comeBack(bool signInAgain)
    {
        const auto success = [](const nim::LoginRes &r) { return r.res_code_ == nim::kNIMResSuccess; };
        if (signInAgain) {
            if (!m_student->login(kStudent, kPassword))
                return QStringLiteral("the student could not sign in again");
        } else {
            const size_t relogins = m_student->count("nim_client_reg_auto_relogin_cb");
            m_student->call<nim_api::NoArgs, nim_api::NoResult, nim_api::NoReturn>("nim_client_relogin",
                                                                                   nim_api::NoArgs());
            if (!m_student->waitEvent<nim::LoginRes>("nim_client_reg_auto_relogin_cb", relogins, success))
                return QStringLiteral("the student's relogin did not succeed");
        }
        return awaitOnline();
    }

    // Holds the student's backend until `hold` ends: at the delivery of the
    // next received message (until openGate()), or busy as a whole.
    QString holdStudent(bool atDelivery, std::unique_ptr<BackendHold> &hold)
    {
        if (atDelivery) {
            shutGate();
            return QString();
        }
        hold = std::make_unique<BackendHold>(*m_student);
        return hold->held() ? QString() : QStringLiteral("the student's backend was not held");
    }
    // Whether a received message waits at the shut gate.
    bool deliveryHeld() const
    {
        return lumo_test::waitFor([this] { return m_gateWaiting.load() > 0; }, lumo_test::kWaitMs);
    }

    QString nextText(const QString &who) { return QStringLiteral("%1%2 消息").arg(who).arg(++m_counter); }

    static QString idModeName(IdMode mode)
    {
        switch (mode) {
        case IdMode::Own:
            return QStringLiteral("own id");
        case IdMode::None:
            return QStringLiteral("no id");
        case IdMode::Repeat:
            return QStringLiteral("repeated id");
        }
        return QString();
    }

    QString signInStudent()
    {
        // The student comes back after a lost link when the session says so.
        // He reaches the server through a relay that can lose his link
        // alone. A silent link is found lost within half a minute; a shorter
        // wait for the keep-alive's answer would take a busy machine's slow
        // answer for a lost link.
        if (!m_relay)
            m_relay = std::make_unique<LinkRelay>(m_settings.port);
        if (m_relay->port() == 0)
            return QStringLiteral("the student's relay did not listen");
        nim_backend::XmppSettings waiting = m_settings;
        waiting.port = m_relay->port();
        waiting.reconnectDelayMs = 10 * 60 * 1000;
        waiting.keepAliveIntervalS = 15;
        waiting.keepAliveTimeoutS = 12;
        m_student = std::make_unique<Peer>(waiting);
        // The client's own callbacks replace the peer's recorders: each hops
        // into the GUI thread and waits there, as the bridge's do, one hop
        // per message of a batch.
        m_student->callThen<nim_api::NoArgs, nim::IMMessage>(
            "nim_talk_reg_receive_cb", nim_api::NoArgs(),
            [this](const nim::IMMessage &m) { hop([this, m] { onReceived(m); }, true); });
        m_student->callThen<nim_api::NoArgs, nim_api::IMMessageListResult>(
            "nim_talk_reg_receive_msgs_cb", nim_api::NoArgs(), [this](const nim_api::IMMessageListResult &batch) {
                for (const nim::IMMessage &m : batch.messages)
                    hop([this, m] { onReceived(m); }, true);
            });
        m_student->callThen<nim_api::NoArgs, nim::SendMessageArc>(
            "nim_talk_reg_ack_cb", nim_api::NoArgs(),
            [this](const nim::SendMessageArc &arc) { hop([this, arc] { onAcknowledged(arc); }, false); });
        if (!m_student->login(kStudent, kPassword))
            return QStringLiteral("the student could not sign in");
        return awaitOnline();
    }

    // The server hands the student messages live once it has taken the
    // presence sent at sign-in; the answer to a later request of the same
    // connection says it has.
    QString awaitOnline()
    {
        nim_api::MsgLogQueryOnlineArgs args;
        args.id = "nobody";
        args.limit = 1;
        nim_api::MsgLogQueryResult result;
        if (!m_student->callAndWait("nim_msglog_query_msg_online_async", args, result))
            return QStringLiteral("the student's first request after signing in was not answered");
        return QString();
    }

    // Runs `work` on the GUI thread and waits for it, unless the test is
    // ending. A delivery first passes the test's gate.
    void hop(std::function<void()> work, bool delivery)
    {
        ++m_inFlight;
        if (!m_closing && delivery)
            passGate();
        if (!m_closing)
            QMetaObject::invokeMethod(this, work, Qt::BlockingQueuedConnection);
        --m_inFlight;
    }
    void shutGate()
    {
        std::lock_guard<std::mutex> lock(m_gateMutex);
        m_gateShut = true;
    }
    void openGate()
    {
        {
            std::lock_guard<std::mutex> lock(m_gateMutex);
            m_gateShut = false;
        }
        m_gate.notify_all();
    }
    void passGate()
    {
        std::unique_lock<std::mutex> lock(m_gateMutex);
        ++m_gateWaiting;
        m_gate.wait(lock, [this] { return !m_gateShut; });
        --m_gateWaiting;
    }

    // The window's part: a new page for the partner, and the opening page.
    void openPage()
    {
        m_page = new PrivateChat(nullptr);
        ChatInterfaceHelp::UserInfo partner;
        partner.userID = partner.userIMAccount = m_partnerAccount;
        partner.nickName = QStringLiteral("同学");
        ChatInterfaceHelp::UserInfo own;
        own.userID = own.userIMAccount = QString::fromStdString(kStudent);
        own.nickName = QStringLiteral("小明");
        m_page->setChatObjectInfo(partner);
        m_page->setMyUserInfo(own);
        m_page->resize(420, 560);
        m_page->show();
        using SendSix = void (PrivateChat::*)(QString, QString, QString, QString, QString, QString);
        connect(m_page, static_cast<SendSix>(&PrivateChat::signal_SendText), this,
                [this](QString receiver, QString, QString, QString text, QString uuid, QString) {
                    sendText(receiver, text, uuid);
                });
        connect(m_page, &PrivateChat::signal_GetMoreHistoryMsg, this,
                [this](QString userID, int count, int64_t anchor) { askHistory(userID, count, anchor); });
        m_newestLetGo = false;
        m_everShown.clear();
        m_noOpeningPage = false;
        askHistory(m_partnerAccount, kOpeningCount, 0);
    }
    void closePage()
    {
        delete m_page;
        m_page = nullptr;
    }

    // The adapter's part: a text leaves through the IM service.
    void sendText(const QString &receiver, const QString &text, const QString &uuid)
    {
        nim::IMMessage message;
        message.session_type_ = nim::kNIMSessionTypeP2P;
        message.receiver_accid_ = receiver.toStdString();
        message.client_msg_id_ = uuid.toStdString();
        message.content_ = text.toStdString();
        message.type_ = nim::kNIMMessageTypeText;
        m_student->call<nim_api::TalkSendArgs, nim_api::NoResult>("nim_talk_send_msg", nim_api::TalkSendArgs{message});
    }
    void askHistory(const QString &userID, int count, int64_t anchor)
    {
        // As the bridge does: no history is asked while the SDK reports the
        // student signed out (and the SDK would refuse it too).
        if (std::any_cast<int>(m_student->call<nim_api::NoArgs, nim_api::NoResult, int>(
                "nim_client_get_login_state", nim_api::NoArgs())) == nim::kNIMLoginStateUnLogin) {
            log(QStringLiteral("  (no history asked: signed out)"));
            m_noOpeningPage = m_noOpeningPage || anchor == 0;
            return;
        }
        m_student->callThen<nim_api::MsgLogQueryArgs, nim_api::MsgLogQueryResult, bool>(
            "nim_msglog_query_msg_async",
            nim_api::MsgLogQueryArgs{userID.toStdString(), nim::kNIMSessionTypeP2P, count, realTime(anchor)},
            [this](const nim_api::MsgLogQueryResult &r) { hop([this, r] { onHistory(r); }, false); });
    }

    // The times the page is given: each one later by the minutes that
    // passed before it (strictly growing, so the page's order and the
    // names of its rows stay as the IM layer gave them).
    qint64 pageTime(qint64 real) const
    {
        qint64 skips = 0;
        for (const qint64 skip : m_clockSkips)
            skips += skip < real ? 1 : 0;
        return real + skips * kMinutesPassMs;
    }
    qint64 realTime(qint64 page) const
    {
        for (int skips = m_clockSkips.size(); skips > 0; --skips) {
            const qint64 real = page - skips * kMinutesPassMs;
            if (pageTime(real) == page)
                return real;
        }
        return page;
    }
    IM_help::IMMsg pageMessage(const nim::IMMessage &m)
    {
        m_latestTime = std::max<qint64>(m_latestTime, m.timetag_);
        IM_help::IMMsg msg = bridgeMessage(m);
        msg.timetag = pageTime(msg.timetag);
        return msg;
    }

    void onReceived(const nim::IMMessage &m)
    {
        const IM_help::IMMsg msg = pageMessage(m);
        m_delivered.insert(QString::fromStdString(msg.content));
        // The window gives a message to an open page of its sender only.
        if (m_page && msg.sessionType == nim::kNIMSessionTypeP2P && msg.messageType == chat_records::kTextMessage &&
            QString::fromStdString(msg.senderId) == m_partnerAccount) {
            const QStringList before = viewTexts();
            m_page->receiveSecretlyText(msg.timetag, QString::fromStdString(msg.senderId), QString(), QString(),
                                        QString::fromStdString(msg.content), QString());
            noteAdded(before, false);
        }
        if (m_openInDelivery) {
            m_openInDelivery = false;
            openPage();
        }
    }
    void onAcknowledged(const nim::SendMessageArc &arc)
    {
        m_acknowledged[QString::fromStdString(arc.msg_id_)] = arc.rescode_;
        m_latestTime = std::max<qint64>(m_latestTime, arc.msg_timetag_);
        if (m_page && QString::fromStdString(arc.talk_id_) == m_partnerAccount)
            m_page->receiveMsgSendStatus(QString::fromStdString(arc.msg_id_),
                                         arc.rescode_ == nim::kNIMResSuccess ? 0 : 1, pageTime(arc.msg_timetag_));
    }
    void onHistory(const nim_api::MsgLogQueryResult &r)
    {
        ++m_replies;
        if (m_holdAnswers)
            m_heldAnswers << r;
        else
            takeHistory(r);
    }
    void takeHistory(const nim_api::MsgLogQueryResult &r)
    {
        std::list<IM_help::IMMsg> messages;
        for (const nim::IMMessage &m : r.result.msglogs_)
            messages.push_back(pageMessage(m));
        const QList<ChatInterfaceHelp::ChatRoomMsgStruct> page = chat_records::historyPage(messages);
        m_lastPageShowedNew = false;
        m_lastReply.clear();
        for (const ChatInterfaceHelp::ChatRoomMsgStruct &m : page)
            m_lastReply << m.content;
        if (!m_page || page.isEmpty() || QString::fromStdString(r.id) != m_partnerAccount)
            return;
        const QStringList before = viewTexts();
        m_page->receiveHistoryMsg(m_partnerAccount, page);
        for (const QString &text : viewTexts())
            m_lastPageShowedNew = m_lastPageShowedNew || !before.contains(text);
        noteAdded(before, true);
    }

    // The rows an add deleted: from the bottom for a page (the newest are
    // then let go until the next live message), from the top for a live
    // message.
    void noteAdded(const QStringList &before, bool page)
    {
        QStringList after = viewTexts();
        QStringList gone;
        for (const QString &text : before) {
            if (!after.contains(text))
                gone << text;
        }
        const QStringList end = page ? before.mid(before.size() - gone.size()) : before.mid(0, gone.size());
        if (gone != end && m_fault.isEmpty())
            m_fault = QStringLiteral("adding %1 took %2 out of the page, not rows at its %3")
                          .arg(page ? QStringLiteral("a page") : QStringLiteral("a live message"), gone.join(' '),
                               page ? QStringLiteral("bottom") : QStringLiteral("top"));
        if (!page)
            m_newestLetGo = false;
        else if (!gone.isEmpty())
            m_newestLetGo = true;
        if (after.removeDuplicates() > 0 && m_fault.isEmpty())
            m_fault = QStringLiteral("adding %1 left a message twice in the page")
                          .arg(page ? QStringLiteral("a page") : QStringLiteral("a live message"));
        for (const QString &text : after)
            m_everShown.insert(text);
    }

    // Types the text into the page's input and presses send; the uuid the
    // page sent it with.
    QString press(const QString &text)
    {
        auto *input = m_page->findChild<MyTextEdit *>(QStringLiteral("textEdit"));
        if (!input)
            return QString();
        QString uuid;
        using SendSix = void (PrivateChat::*)(QString, QString, QString, QString, QString, QString);
        const QMetaObject::Connection taken =
            connect(m_page, static_cast<SendSix>(&PrivateChat::signal_SendText), this,
                    [&uuid](QString, QString, QString, QString, QString id, QString) { uuid = id; });
        // The view shows it from the press; the archive takes it next.
        m_archive << text;
        input->setPlainText(text);
        const QStringList before = viewTexts();
        m_page->slot_sendMsg();
        noteAdded(before, false);
        disconnect(taken);
        return uuid;
    }

    QString partnerSends(IdMode mode, const QString &tag = QString())
    {
        const QString text = tag.isEmpty() ? nextText(QStringLiteral("p")) : tag;
        std::string id;
        if (mode == IdMode::Own) {
            id = QStringLiteral("pid-%1").arg(++m_partnerIds).toStdString();
        } else if (mode == IdMode::Repeat) {
            id = m_partnerIds == 0 ? "pid-repeated" : "pid-1";
        }
        nim::IMMessage message;
        message.session_type_ = nim::kNIMSessionTypeP2P;
        message.receiver_accid_ = kStudent;
        message.client_msg_id_ = id;
        message.content_ = text.toStdString();
        message.type_ = nim::kNIMMessageTypeText;
        m_partner->call<nim_api::TalkSendArgs, nim_api::NoResult>("nim_talk_send_msg", nim_api::TalkSendArgs{message});
        m_archive << text;
        ++m_partnerSent;
        return text;
    }

    // ------------------------------------------------------------ waits

    // The server took every message the partner sent.
    QString waitTaken(const QStringList &texts)
    {
        const bool taken = lumo_test::waitFor(
            [this] {
                int ok = 0;
                for (const auto &ack : m_partner->events<nim::SendMessageArc>("nim_talk_reg_ack_cb"))
                    ok += ack.rescode_ == nim::kNIMResSuccess;
                return ok >= m_partnerSent;
            },
            lumo_test::kWaitMs);
        return taken ? QString() : QStringLiteral("the server did not take %1").arg(texts.join(' '));
    }
    QString waitDelivered(const QStringList &texts)
    {
        const bool delivered = lumo_test::waitFor(
            [&] {
                for (const QString &text : texts) {
                    if (!m_delivered.contains(text))
                        return false;
                }
                return true;
            },
            lumo_test::kWaitMs);
        return delivered ? QString() : QStringLiteral("%1 did not reach the student").arg(texts.join(' '));
    }
    QString waitAcked(const QString &uuid, const QString &text)
    {
        if (!lumo_test::waitFor([&] { return m_acknowledged.contains(uuid); }, lumo_test::kWaitMs))
            return QStringLiteral("the send of %1 was not answered").arg(text);
        if (m_acknowledged.value(uuid) != nim::kNIMResSuccess)
            return QStringLiteral("the send of %1 failed with %2").arg(text).arg(m_acknowledged.value(uuid));
        return QString();
    }
    QString waitReplies(int count, const QString &what)
    {
        return lumo_test::waitFor([&] { return m_replies >= count; }, lumo_test::kWaitMs)
                   ? QString()
                   : what + QStringLiteral(" was not answered");
    }

    nim_backend::XmppSettings m_settings;
    QString m_partnerAccount;
    std::unique_ptr<Peer> m_partner;
    std::unique_ptr<Peer> m_student;
    PrivateChat *m_page = nullptr;

    // Every message of the conversation in the archive's order.
    QStringList m_archive;
    // Pairs shown in the other order because they crossed (both ways).
    QSet<QPair<QString, QString>> m_crossing;
    QStringList m_lastCrossed;
    // Of the open page: whether a page let the newest rows go since the last
    // live message, and every message it has shown.
    bool m_newestLetGo = false;
    QSet<QString> m_everShown;
    // The newest time the IM layer gave, and where minutes passed.
    qint64 m_latestTime = 0;
    QList<qint64> m_clockSkips;
    // Page answers held back while live messages reach the page first.
    bool m_holdAnswers = false;
    QList<nim_api::MsgLogQueryResult> m_heldAnswers;
    QString m_fault;

    QSet<QString> m_delivered;
    QHash<QString, int> m_acknowledged;
    int m_replies = 0;
    bool m_lastPageShowedNew = false;
    QStringList m_lastReply; // newest first, as it came
    int m_counter = 0;
    int m_partnerIds = 0;
    int m_partnerSent = 0;
    bool m_openInDelivery = false;
    ProsodyServer *m_server = nullptr;
    std::unique_ptr<LinkRelay> m_relay; // between the student and the server
    size_t m_partnerComebacks = 0;
    bool m_noOpeningPage = false; // the open page's opening page was not asked for

    std::atomic<int> m_inFlight{0};
    std::atomic<bool> m_closing{false};
    std::mutex m_gateMutex;
    std::condition_variable m_gate;
    bool m_gateShut = false;
    std::atomic<int> m_gateWaiting{0};
};

// Now and then the link drops: the chat opens while it is down, or the page
// stays open and the student comes back by the relogin or a sign-in.
QString maybeLinkDown(Conversation &c, std::mt19937_64 &random)
{
    if (random() % 100 >= 8)
        return QString();
    if (random() % 3 != 0) {
        // Lost on the student's side alone, the partner writing meanwhile.
        const bool silent = random() % 3 == 0;
        const int missed = int(random() % 5);
        const bool openMeanwhile = !c.pageOpen();
        return c.linkLostAlone(silent, missed, openMeanwhile, random() % 2 == 0);
    }
    if (!c.pageOpen())
        return c.openWhileLinkDown();
    return c.linkDownWithThePageOpen(random() % 2 == 0);
}

// One random session from `seed`.
QString randomSession(Conversation &c, quint64 seed)
{
    std::mt19937_64 random(seed);
    // The lost links come from a stream of their own.
    std::mt19937_64 outages(seed ^ 0x6c696e6bULL);
    const auto chance = [&](int percent) { return int(random() % 100) < percent; };
    const auto between = [&](int low, int high) { return low + int(random() % quint64(high - low + 1)); };
    const auto idMode = [&] {
        const int roll = between(0, 99);
        return roll < 70 ? IdMode::Own : roll < 85 ? IdMode::None : IdMode::Repeat;
    };

    const int earlier = between(0, 8);
    for (int i = 0; i < earlier; ++i)
        STEP(c.partnerSays(idMode()));
    const int messages = between(30, 80);
    bool signedOutOnce = false;
    for (int step = 0; step < 200 && c.archiveSize() < messages; ++step) {
        if (!c.pageOpen()) {
            const int roll = between(0, 99);
            if (roll < 35)
                STEP(c.open());
            else if (roll < 55)
                STEP(c.openWithBurst(between(2, 8)));
            else if (roll < 75)
                STEP(c.openInFlight(between(1, 4), chance(50)));
            else if (roll < 85)
                STEP(c.openInDelivery());
            else
                STEP(c.partnerSays(idMode()));
        } else {
            if (chance(8))
                STEP(c.minutesPass());
            const int roll = between(0, 99);
            if (roll < 25) {
                STEP(c.send());
            } else if (roll < 50) {
                STEP(c.partnerSays(idMode()));
            } else if (roll < 60) {
                STEP(c.cross(chance(50)));
            } else if (roll < 67 && !c.lastCrossed().isEmpty()) {
                // Live messages until the cap leaves a row of the last
                // crossed pair on top (while it still stands below the top),
                // then a page from it: from the upper row, the lower, or
                // the upper and then the lower.
                const QStringList pair = c.lastCrossed(); // the answer, then the own send above it
                const int order = between(0, 2);
                const QStringList targets = order == 0   ? QStringList{pair.at(1), pair.at(0)}
                                            : order == 1 ? QStringList{pair.at(0)}
                                                         : QStringList{pair.at(1)};
                for (const QString &target : targets) {
                    for (int i = 0; i < 60 && c.viewTexts().mid(1).contains(target); ++i)
                        STEP(chance(50) ? c.send() : c.partnerSays(idMode()));
                    STEP(c.pressMore());
                    STEP(c.check());
                }
            } else if (roll < 75) {
                STEP(chance(50) ? c.pressMoreWhileLive(between(1, 4)) : c.pressMore());
            } else if (roll < 90) {
                // A run of live messages, enough for the cap to let rows go.
                const int run = between(5, 20);
                for (int i = 0; i < run; ++i)
                    STEP(chance(50) ? c.send() : c.partnerSays(idMode()));
            } else if (roll < 97 || signedOutOnce) {
                STEP(c.close());
            } else {
                signedOutOnce = true;
                STEP(c.signOutAndIn());
            }
        }
        STEP(maybeLinkDown(c, outages));
        STEP(c.check());
    }
    if (!c.pageOpen())
        STEP(c.open());
    STEP(c.check());
    return c.pagedBackWhole();
}

// A message the partner sends while no page is open, then the chat opens:
// e0..e5 before the chat, e2..e5 on the opening page.
QString earlierThenOpen(Conversation &c)
{
    for (int i = 0; i < 6; ++i)
        STEP(c.partnerSays(IdMode::Own, QStringLiteral("e%1").arg(i)));
    STEP(c.open());
    return c.check();
}

// Live messages from the partner until the cap leaves `top` on top of the
// page (`live` numbers them), then 查看更多消息 from it.
QString pageWhenOnTop(Conversation &c, const QString &top, int &live)
{
    for (int i = 0; i < 80 && c.topText() != top; ++i)
        STEP(c.partnerSays(IdMode::Own, QStringLiteral("L%1").arg(live++)));
    if (c.topText() != top)
        return QStringLiteral("%1 never came on top").arg(top);
    STEP(c.check());
    STEP(c.pressMore());
    return c.check();
}

// q1 and q2 sent, the answer a1 taken after the second send; a page from q2
// on top. That page let the newest rows go, so the next message returns the
// page to the newest ones, where a1 never comes on top again: the same
// crossing once more (q3, a2, q4), live messages until the cap leaves a2 on
// top; the next page must bring q4 back.
QString pageAfterACrossedAnswer(Conversation &c)
{
    STEP(earlierThenOpen(c));
    STEP(c.send(QStringLiteral("q1")));
    STEP(c.cross(false, QStringLiteral("a1"), QStringLiteral("q2")));
    STEP(c.check());
    int live = 0;
    STEP(pageWhenOnTop(c, QStringLiteral("q2"), live));
    STEP(c.send(QStringLiteral("q3")));
    STEP(c.cross(false, QStringLiteral("a2"), QStringLiteral("q4")));
    STEP(c.check());
    STEP(pageWhenOnTop(c, QStringLiteral("a2"), live));
    return c.pagedBackWhole();
}

// q1 pressed while the answer a1 is being handed over: the view shows q1
// above a1. Live messages until the cap leaves a1 on top, a page from it:
// it brings q1, which the cap let go. The page let the newest rows go, so
// a1 never comes on top again; a second crossing (q2 pressed while a2 is
// handed over) after the page returned to the newest messages, and a page
// from a2 brings q2.
QString crossedAnswersPagedFromTheirRows(Conversation &c)
{
    STEP(earlierThenOpen(c));
    int live = 0;
    for (int round = 1; round <= 2; ++round) {
        const QString answer = QStringLiteral("a%1").arg(round);
        STEP(c.cross(true, answer, QStringLiteral("q%1").arg(round)));
        STEP(c.check());
        STEP(pageWhenOnTop(c, answer, live));
    }
    return c.pagedBackWhole();
}

// The delivery of a message opens the chat as its last act: the opening page
// holds the message.
QString openedInTheDelivery(Conversation &c)
{
    for (int i = 0; i < 3; ++i)
        STEP(c.partnerSays(IdMode::Own, QStringLiteral("e%1").arg(i)));
    STEP(c.openInDelivery());
    STEP(c.check());
    return c.freshPageShowsAll();
}

// Two messages with one client id and two with none, each pair 1.1 s apart:
// the reopened chat shows all four.
QString repeatedAndMissingIds(Conversation &c)
{
    STEP(c.open());
    STEP(c.partnerSays(IdMode::Repeat, QStringLiteral("same id 1")));
    QTest::qWait(1100); // the second of the pair in another second
    STEP(c.partnerSays(IdMode::Repeat, QStringLiteral("same id 2")));
    STEP(c.partnerSays(IdMode::None, QStringLiteral("no id 1")));
    QTest::qWait(1100);
    STEP(c.partnerSays(IdMode::None, QStringLiteral("no id 2")));
    STEP(c.check());
    STEP(c.close());
    STEP(c.open());
    STEP(c.check());
    return c.freshPageShowsAll();
}

// The opening page, then `count` messages of the partner (Q0, Q1, ...): the
// list is full and its top rows went.
QString fullList(Conversation &c, int count)
{
    STEP(earlierThenOpen(c));
    for (int i = 0; i < count; ++i)
        STEP(c.partnerSays(IdMode::Own, QStringLiteral("Q%1").arg(i)));
    return c.check();
}

// A page into a full list lets the newest rows go; then a received message
// and an own send: neither stands below the rows that stayed.
QString liveAfterAPageIntoAFullList(Conversation &c)
{
    STEP(fullList(c, 60));
    STEP(c.pressMore());
    STEP(c.check());
    STEP(c.partnerSays(IdMode::Own, QStringLiteral("G0")));
    STEP(c.check());
    STEP(c.send(QStringLiteral("G1")));
    STEP(c.check());
    return c.pagedBackWhole();
}

// The partner writes while a page is on its way: the cap lets the row the
// page was asked from go before the answer comes.
QString pageWhileThePartnerWrites(Conversation &c)
{
    STEP(fullList(c, 60));
    STEP(c.pressMoreWhileLive(1));
    STEP(c.check());
    STEP(c.pressMore());
    STEP(c.check());
    return c.pagedBackWhole();
}

// Every message more than five minutes after the one before, so each comes
// with its time line; a page into the full list, then more live ones.
QString timeLinesInAFullList(Conversation &c)
{
    STEP(c.open());
    for (int i = 0; i < 60; ++i) {
        STEP(c.minutesPass());
        STEP(i % 3 == 0 ? c.send(QStringLiteral("S%1").arg(i))
                        : c.partnerSays(IdMode::Own, QStringLiteral("Q%1").arg(i)));
        STEP(c.check());
    }
    STEP(c.pressMore());
    STEP(c.check());
    for (int i = 0; i < 3; ++i) {
        STEP(c.minutesPass());
        STEP(c.partnerSays(IdMode::Own, QStringLiteral("R%1").arg(i)));
        STEP(c.check());
    }
    return c.pagedBackWhole();
}

constexpr int kViewCases = 3;

QString viewPartner(int number)
{
    return QStringLiteral("view%1").arg(number);
}

// The partner wrote h0..h2; the chat opens while the link is down, so no
// opening page comes; back online the two talk, and the student pages back
// from the top row, a message that came live.
QString openedWhileTheLinkIsDown(Conversation &c)
{
    for (int i = 0; i < 3; ++i)
        STEP(c.partnerSays(IdMode::Own, QStringLiteral("h%1").arg(i)));
    STEP(c.openWhileLinkDown());
    for (int i = 0; i < 3; ++i) {
        STEP(c.partnerSays(IdMode::Own, QStringLiteral("L%1").arg(i)));
        STEP(c.send());
    }
    STEP(c.check());
    STEP(c.pressMore());
    STEP(c.check());
    return c.pagedBackWhole();
}

// The page stays open while the backend signs the student in again; live
// messages until the cap leaves a row taken before the sign-in on top, then
// a page from it.
QString signedInAgainWithThePageOpen(Conversation &c)
{
    STEP(earlierThenOpen(c));
    STEP(c.partnerSays(IdMode::Own, QStringLiteral("before")));
    STEP(c.send());
    STEP(c.linkDownWithThePageOpen(true));
    int live = 0;
    STEP(pageWhenOnTop(c, QStringLiteral("before"), live));
    return c.pagedBackWhole();
}

// The chat is open; the student's link alone is lost (cut, or silent) while
// the partner writes Z0 Z1; back online, the partner writes N0..N2: the page
// shows Z0 Z1 live above N0, and pages stay whole.
QString openChatWhileTheLinkIsLostAlone(Conversation &c, bool silent)
{
    STEP(earlierThenOpen(c));
    STEP(c.partnerSays(IdMode::Own, QStringLiteral("before")));
    STEP(c.send());
    STEP(c.linkLostAlone(silent, 2, false, false, QStringLiteral("Z")));
    STEP(c.check());
    for (int i = 0; i < 3; ++i) {
        STEP(c.partnerSays(IdMode::Own, QStringLiteral("N%1").arg(i)));
        STEP(c.check());
    }
    return c.pagedBackWhole();
}

QString openChatWhileTheConnectionIsCut(Conversation &c)
{
    return openChatWhileTheLinkIsLostAlone(c, false);
}

QString openChatWhileTheLinkIsSilent(Conversation &c)
{
    return openChatWhileTheLinkIsLostAlone(c, true);
}

// The partner wrote h0..h2; the student's link alone is cut, the partner
// writes X0 X1 and the chat opens meanwhile (no opening page); back online
// the two talk, and the student pages back from the top row.
QString chatOpenedWhileTheLinkIsLostAlone(Conversation &c)
{
    for (int i = 0; i < 3; ++i)
        STEP(c.partnerSays(IdMode::Own, QStringLiteral("h%1").arg(i)));
    STEP(c.linkLostAlone(false, 2, true, false, QStringLiteral("X")));
    STEP(c.check());
    for (int i = 0; i < 3; ++i) {
        STEP(c.partnerSays(IdMode::Own, QStringLiteral("L%1").arg(i)));
        STEP(c.send());
    }
    STEP(c.check());
    STEP(c.pressMore());
    STEP(c.check());
    return c.pagedBackWhole();
}

constexpr int kOutageCases = 5;

QString outagePartner(int number)
{
    return QStringLiteral("outage%1").arg(number);
}

struct SessionPlan
{
    quint64 first = 1;
    int count = kFixedSessions;
};

SessionPlan sessionPlan()
{
    SessionPlan plan;
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("LUMO_PAGING_SESSIONS", &ok);
    if (ok && count > 0)
        plan.count = count;
    const qulonglong first = qEnvironmentVariable("LUMO_PAGING_SEED").toULongLong(&ok);
    if (ok)
        plan.first = first;
    return plan;
}

constexpr int kNamedCases = 4;

// The partner of each named case, a conversation of its own.
QString namedPartner(int number)
{
    return QStringLiteral("named%1").arg(number);
}

QString partnerOf(quint64 seed)
{
    return QStringLiteral("partner%1").arg(seed);
}

} // namespace

class TstConversationPaging : public QObject
{
    Q_OBJECT

    // The program folder outlives the server, whose script runs from it to
    // the end.
    std::unique_ptr<TalkTestFolder> folder;
    ProsodyServer server;

    void run(const QString &partner, const QString &what, std::function<QString(Conversation &)> session)
    {
        Conversation c(server.settings(), partner);
        c.setServer(&server);
        QString fault = c.start();
        if (fault.isEmpty())
            fault = session(c);
        if (!fault.isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1: %2\n%3").arg(what, fault, c.describe())));
    }

private slots:
    void initTestCase()
    {
        folder = std::make_unique<TalkTestFolder>();
        QVERIFY(folder->isValid());
        QVERIFY(server.start());
        QStringList accounts{QStringLiteral("student")};
        for (int number = 0; number < kNamedCases; ++number)
            accounts << namedPartner(number);
        for (int number = 0; number < kOutageCases; ++number)
            accounts << outagePartner(number);
        const SessionPlan plan = sessionPlan();
        for (int i = 0; i < plan.count; ++i)
            accounts << partnerOf(plan.first + quint64(i));
        QVERIFY(server.addUsers(accounts, QString::fromStdString(kPassword)));
    }

    void namedCases_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("a page after a crossed answer brings the second question back") << 0;
        QTest::newRow("a message whose delivery opens the chat is on the opening page") << 1;
        QTest::newRow("repeated and missing client ids: the reopened chat shows each message") << 2;
        QTest::newRow("crossed answers paged from their rows bring their questions, before and after a return to the "
                      "newest messages")
            << 3;
    }

    void namedCases()
    {
        QFETCH(int, number);
        const std::function<QString(Conversation &)> cases[kNamedCases] = {
            pageAfterACrossedAnswer, openedInTheDelivery, repeatedAndMissingIds, crossedAnswersPagedFromTheirRows};
        run(namedPartner(number), QString::fromLatin1(QTest::currentDataTag()), cases[number]);
    }

    void viewCases_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("a live message after a page into a full list comes with the newest messages") << 0;
        QTest::newRow("a page whose row the cap let go while it was on its way is asked again") << 1;
        QTest::newRow("time lines count against the cap of 51 rows") << 2;
    }

    void viewCases()
    {
        QFETCH(int, number);
        QVERIFY(server.addUser(viewPartner(number), QString::fromStdString(kPassword)));
        const std::function<QString(Conversation &)> cases[kViewCases] = {
            liveAfterAPageIntoAFullList, pageWhileThePartnerWrites, timeLinesInAFullList};
        run(viewPartner(number), QString::fromLatin1(QTest::currentDataTag()), cases[number]);
    }

    void outageCases_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("a chat opened while the link is down: a page from a live row shows each message once") << 0;
        QTest::newRow("the backend signs in again while the page stays open: a page from a row taken before") << 1;
        QTest::newRow("the student's connection alone cut with the chat open: what the partner wrote meanwhile comes "
                      "live, in order")
            << 2;
        QTest::newRow("the student's link alone silent with the chat open: what the partner wrote meanwhile comes "
                      "live, in order")
            << 3;
        QTest::newRow("a chat opened while the student's link alone is cut: what the partner wrote meanwhile comes "
                      "live, below the older messages")
            << 4;
    }

    void outageCases()
    {
        QFETCH(int, number);
        const std::function<QString(Conversation &)> cases[kOutageCases] = {
            openedWhileTheLinkIsDown, signedInAgainWithThePageOpen, openChatWhileTheConnectionIsCut,
            openChatWhileTheLinkIsSilent, chatOpenedWhileTheLinkIsLostAlone};
        run(outagePartner(number), QString::fromLatin1(QTest::currentDataTag()), cases[number]);
    }

    void randomSessions_data()
    {
        QTest::addColumn<quint64>("seed");
        const SessionPlan plan = sessionPlan();
        for (int i = 0; i < plan.count; ++i) {
            const quint64 seed = plan.first + quint64(i);
            QTest::addRow("seed %llu", static_cast<unsigned long long>(seed)) << seed;
        }
    }

    void randomSessions()
    {
        QFETCH(quint64, seed);
        qInfo("session seed %llu", static_cast<unsigned long long>(seed));
        run(partnerOf(seed), QStringLiteral("seed %1").arg(seed),
            [seed](Conversation &c) { return randomSession(c, seed); });
    }

    void cleanupTestCase() { server.stop(); }
};

LUMO_TEST_MAIN_IN_PARTS(TstConversationPaging)
#include "tst_conversation_paging.moc"
