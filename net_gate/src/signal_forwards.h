#pragma once

// How each result signal of the pool reaches NetGate: the pool signal, the
// NetGate signal it is forwarded to (both in normalised form) and whether the
// worker waits until the receiving slots have run (blocking queued) or goes on
// at once (auto: queued with copied arguments).
struct SignalForward
{
    const char *poolSignal;
    const char *facadeSignal;
    bool blocking;
};

// The forwards made by signature; the message-filter result, whose pool signal
// passes a non-const reference, is connected by member pointer besides these.
extern const SignalForward kSignalForwards[];
extern const int kSignalForwardCount;
