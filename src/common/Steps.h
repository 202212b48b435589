#pragma once
// Handlers of the windows run as a list of steps where a step that fails is
// skipped and the next one runs: the window stays usable whatever one call
// into the driver, the card or a record raised.

#include <exception>

namespace chroma {

template <typename F>
void step(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
    }
}

}  // namespace chroma
