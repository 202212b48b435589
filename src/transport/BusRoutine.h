// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The bus routine: the one function the register-driver library calls for
// every transfer. A transfer of n elements (n >= 2) arrives as n - 1 calls with
// count n carrying elements 0 to n - 2, then one call with count 0 carrying the
// last element; only then is the current transport called. A single-element
// transfer is one call with count 1. Only element 0 goes back to the caller.

#include <cstdint>
#include <vector>

#include "Installable.h"
#include "UsbTransport.h"

namespace chroma::transport {

// The plain form the library may be given with cSetDrvApi.
using BusRoutineFn = std::int32_t (*)(std::int32_t kind, std::int32_t reg, std::int32_t* data,
                                      std::int32_t count);

// The form with a context: the routine gets ctx back as its first argument, so
// no global object need stand behind it (BusRoutine::callback binds one).
using BusRoutineCtxFn = std::int32_t (*)(void* ctx, std::int32_t kind, std::int32_t reg,
                                         std::int32_t* data, std::int32_t count);
struct BusCallback {
    BusRoutineCtxFn routine = nullptr;
    void* ctx = nullptr;
};

// current() and Installed: the BusRoutine in force (see Installable).
class BusRoutine : public Installable<BusRoutine> {
  public:
    // The transport that receives the transfers; null: every transfer is
    // answered 0 and moves nothing.
    void setTransport(UsbTransport* transport) { transport_ = transport; }
    UsbTransport* transport() const { return transport_; }

    // One call of the library. Returns 0 while a multi-element transfer is
    // still being collected, 0 for kinds outside 0 to 9, otherwise the
    // transport's status; element 0 is written back through data.
    std::int32_t call(std::int32_t kind, std::int32_t reg, std::int32_t* data, std::int32_t count);

    // Drops a half-collected transfer.
    void reset();

    // For tests: the elements collected so far, and the element counter.
    const std::vector<std::int32_t>& pending() const { return pending_; }
    std::int32_t counter() const { return counter_; }

    // This bus as the library's routine: calls reach call() on this object.
    BusCallback callback();

  private:
    void store(std::size_t index, std::int32_t value);

    UsbTransport* transport_ = nullptr;
    std::int32_t counter_ = 0;
    std::vector<std::int32_t> pending_;
};

// The bus in force (BusRoutine::current), and a plain function over it whose
// address a caller without a context may give the library.
BusRoutine& programBus();
std::int32_t busRoutine(std::int32_t kind, std::int32_t reg, std::int32_t* data,
                        std::int32_t count);

}  // namespace chroma::transport
