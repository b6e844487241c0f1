#pragma once

// Feeding texts from other clients to the chat-room readers: the classroom
// custom-message reader, the mention reader, the member-extension reader and
// the notification reader. Each feed also checks what must hold for every
// input (an unread message leaves nothing half-filled, what the client writes
// reads back the same) and names the first thing that does not. The chat-room
// reader fuzzer and its replay test share this.

#include <string>
#include <vector>

struct RoomReader
{
    const char *name;
    // Reads `input`; empty when all holds, else what did not.
    std::string (*feed)(const std::string &input);
};

const std::vector<RoomReader> &roomReaders();
const RoomReader *roomReader(const std::string &name);
