#pragma once

// Whether the server holds the own private messages of the account signed
// in. A message that went into the stream is open until its fate is proven:
// - held, once the server answers a ping sent after it on the same stream
//   (the server handles one stream's stanzas in order), or once the own
//   archive, read forward from the place it stood at before the send, shows
//   it;
// - not held, once that read ends without it: at the archive's end, at the
//   read's bound, or refused by the archive (a resend must not wait for ever;
//   a refused page is asked again a few times first, since a resend of a
//   message the server holds reaches the partner twice).
// A stream that ends before the ping's answer leaves the message in doubt,
// and the next connection reads the archive for it. Its place is an archive
// id, never a time of this machine's clock (which may run apart from the
// server's), and the read pages on with the catch-up's page rules, however
// much was written after the message.
// A press of send for a message whose fate is open sends nothing: it waits,
// and the message goes out once, when it is proven not held. A press for one
// proven held sends nothing and is answered sent.
// The end of a session (sign-out, quit, another account) proves nothing:
// what is still open is handed back, to be kept as failed with its place;
// the next sign-in takes it up again, in doubt, and reads the archive for it.
// The worker keeps each send so in the local records from the press on (the
// program may end without any ending of the session), so that a crash or a
// kill leaves the same for the next sign-in.
// The worker sends the pings and reads the archive; this holds the state.

#include "nim/nim_backend_export.h"
#include "nim/nim_records.h"
#include "xmpp_forward_archive_read.h"
#include "xmpp_recent_message_ids.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nim_backend {

class NIM_BACKEND_EXPORT OwnSendProof
{
public:
    using Ack = std::function<void(int code)>;

    // What makes a send a resend of an earlier one: the same client id with
    // the same type and content (a caller may use a client id again for
    // another message). Empty without a client id: such a send is never
    // taken for a resend.
    static std::string key(const nim::IMMessage &message);

    enum class Press {
        Send,         // nothing is known of it: it goes out
        AnsweredSent, // the server holds it: answer sent, send nothing
        Waits,        // its fate is open: `ack` is answered with it
    };
    Press press(const nim::IMMessage &message, const Ack &ack);

    // `message`, placed in its conversation as `identity`, went into the
    // stream; the server's archive stood at `place` before it. `ack`
    // answers the send.
    void opened(const nim::IMMessage &message, const std::string &identity, Ack ack, const ArchivePlace &place);
    // A message whose fate an earlier session left open, kept as failed:
    // in doubt from the start, with no send of its own to answer.
    void keptOpen(const nim::IMMessage &message, const std::string &identity, const ArchivePlace &place);
    // The stream that carried it ended before the proof; false when its
    // fate is not open.
    bool streamEnded(const std::string &key);

    struct Open
    {
        nim::IMMessage message;
        std::string identity;
        ArchivePlace place;
        bool inDoubt = false;
        // Whether the first ack is the send's own; the others, and all of
        // one kept from an earlier session, are resends pressed meanwhile.
        bool ownAck = false;
        std::vector<Ack> acks;
    };
    const Open *find(const std::string &key) const;
    // The keys in doubt, for the archive read that settles them.
    std::vector<std::string> inDoubt() const;

    // Its fate is known: open no more, and a held one is remembered; the
    // caller answers the acks. None when its fate was not open.
    std::optional<Open> settle(const std::string &key, bool held);

    // The session ends: every message whose fate is open, to be kept as
    // failed; nothing held is remembered for the next session.
    std::vector<Open> endSession();

private:
    std::map<std::string, Open> m_open;
    RecentMessageIds m_held;
};

} // namespace nim_backend
