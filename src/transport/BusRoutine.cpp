#include "BusRoutine.h"

#include "Transfer.h"

namespace chroma::transport {

void BusRoutine::store(std::size_t index, std::int32_t value) {
    // The library may send more elements than it announced, or close a transfer
    // (count 0) that it never opened; the array grows rather than being written
    // past its end.
    if (index >= pending_.size())
        pending_.resize(index + 1);
    pending_[index] = value;
}

std::int32_t BusRoutine::call(std::int32_t kind, std::int32_t reg, std::int32_t* data,
                              std::int32_t count) {
    if (data != nullptr) {
        if (count >= 2) {
            if (counter_ == 0)
                pending_.assign(static_cast<std::size_t>(count), 0);
            store(static_cast<std::size_t>(counter_), *data);
            ++counter_;
        } else if (count == 1) {
            pending_.assign(1, 0);
            pending_[0] = *data;
        } else if (count == 0) {
            store(static_cast<std::size_t>(counter_), *data);
            counter_ = 0;
        }
    }
    if (counter_ != 0)
        return 0;

    std::int32_t status = 0;
    if (kind >= 0 && kind <= kLastTransferKind && transport_ != nullptr) {
        if (pending_.empty())
            pending_.assign(1, 0);  // a negative first count stored nothing
        status = transport_->DllCallBack(kind, reg, pending_);
    }
    if (data != nullptr && !pending_.empty())
        *data = pending_[0];
    return status;
}

void BusRoutine::reset() {
    counter_ = 0;
    pending_.clear();
}

BusRoutine& programBus() {
    static BusRoutine bus;
    return bus;
}

std::int32_t busRoutine(std::int32_t kind, std::int32_t reg, std::int32_t* data,
                        std::int32_t count) {
    return programBus().call(kind, reg, data, count);
}

}  // namespace chroma::transport
