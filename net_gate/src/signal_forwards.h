#pragma once

// How each result signal of the pool reaches NetGate: the pool signal, the
// NetGate signal it is forwarded to (both in normalised form) and whether the
// worker waits until the receiving slots have run (blocking queued) or goes on
// at once (auto: queued with copied arguments).
class CThreadManageObj;
class NetGate;

struct SignalForward
{
    const char *poolSignal;
    const char *facadeSignal;
    bool blocking;
    // Set where the two signatures differ in a way the signature-based
    // connection refuses (a non-const reference forwarded as a const one).
    void (*connectByPointer)(CThreadManageObj *pool, NetGate *facade) = nullptr;
};

// Every forward, in the facade's declaration order.
extern const SignalForward kSignalForwards[];
extern const int kSignalForwardCount;
