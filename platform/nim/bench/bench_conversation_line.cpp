// Figures, not a test: the memory one conversation's line holds a message.
//   bench_conversation_line [messages per conversation] [conversations]
// Each conversation was opened, then took its messages: a third live from
// the partner, a third sent, a third paged back from the archive, with
// texts of 30 characters and ids as long as the server's and the client's.

#include "xmpp_conversation_line.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps its own count (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
static size_t heapInUse()
{
    return __sanitizer_get_current_allocated_bytes();
}
#else
#include <malloc.h>
static size_t heapInUse()
{
    return mallinfo2().uordblks;
}
#endif

using nim_backend::ConversationLine;

namespace {

const std::string kText(30, 'x');

nim::IMMessage message(const std::string &from, const std::string &to, int64_t time, const std::string &clientId)
{
    nim::IMMessage m;
    m.sender_accid_ = from;
    m.receiver_accid_ = to;
    m.timetag_ = time;
    m.content_ = kText;
    m.client_msg_id_ = clientId;
    return m;
}

std::string archiveId(int i)
{
    char id[32];
    std::snprintf(id, sizeof id, "Zq%022d", i); // 24 characters, as the server's
    return id;
}

std::string clientId(int i)
{
    char id[40];
    std::snprintf(id, sizeof id, "%032d", i); // 32 hexadecimal characters, as the page's uuid
    return id;
}

void fill(ConversationLine &line, const std::string &peer, int messages)
{
    const int64_t start = 1'700'000'000'000;
    uint64_t order = 1;
    line.open(order++);
    const int third = messages / 3;
    for (int i = 0; i < third; ++i) {
        const std::string id = archiveId(i);
        line.placeReceived(message(peer, "student", start + i * 1000, id), id, order);
        ++order;
        line.receivedEnded(id, order++);
        line.placeOwn(message("student", peer, start + i * 1000 + 500, clientId(i)), order++);
    }
    std::list<ConversationLine::Archived> page;
    for (int i = 0; i < messages - 2 * third; ++i) {
        const std::string id = archiveId(1'000'000 + i);
        page.push_back({message(peer, "student", start - i * 1000, clientId(1'000'000 + i)), id, id});
    }
    line.takeArchivePage(std::move(page), messages, archiveId(1'000'000 + messages), false);
}

} // namespace

int main(int argc, char **argv)
{
    const int messages = argc > 1 ? std::atoi(argv[1]) : 500;
    const int conversations = argc > 2 ? std::atoi(argv[2]) : 50;
    const size_t before = heapInUse();
    {
        std::map<std::string, ConversationLine> lines;
        for (int c = 0; c < conversations; ++c) {
            const std::string peer = "mate" + std::to_string(c);
            fill(lines.try_emplace(peer, "student", peer).first->second, peer, messages);
        }
        const size_t held = heapInUse() - before;
        std::printf("conversations %d, messages each %d\n", conversations, messages);
        std::printf("held: %zu bytes (%.2f MB), %.0f bytes a message\n", held, held / 1e6,
                    double(held) / (double(messages) * conversations));
        for (auto &entry : lines)
            entry.second.clear();
        std::printf("after sign-out (cleared): %zu bytes\n", heapInUse() - before);
    }
    return 0;
}
