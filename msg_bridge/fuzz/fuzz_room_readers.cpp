// libFuzzer entry: arbitrary bytes as a text from another client, read by the
// chat-room reader named in ROOM_FUZZ_READER (all readers when unset). An input
// that breaks what must hold aborts, so the fuzzer keeps it.

#include "room_reader_feed.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

std::vector<RoomReader> g_readers;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *wanted = std::getenv("ROOM_FUZZ_READER");
    for (const RoomReader &reader : roomReaders()) {
        if (wanted == nullptr || *wanted == '\0' || std::string(wanted) == reader.name)
            g_readers.push_back(reader);
    }
    if (g_readers.empty()) {
        std::fprintf(stderr, "fuzz_room_readers: no reader named %s\n", wanted);
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    for (const RoomReader &reader : g_readers) {
        const std::string fault = reader.feed(input);
        if (!fault.empty()) {
            std::fprintf(stderr, "fuzz_room_readers: %s: %s\n", reader.name, fault.c_str());
            std::abort();
        }
    }
    return 0;
}
