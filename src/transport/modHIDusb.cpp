#include "modHIDusb.h"

#include <algorithm>
#include <array>

#include "TransportLog.h"

namespace chroma::transport {

namespace {
constexpr std::uint8_t kI2cCommand = 6;
constexpr std::size_t kI2cHeader = 5;  // bytes before the memory address
constexpr std::size_t kMaxReadBytes = 62;
}  // namespace

modHIDusb::modHIDusb(modHID& hid, SharedTransportState& shared) : hid_(hid), shared_(shared) {}

bool modHIDusb::ensureCard() {
    if (!hid_.deviceOpen() && !hid_.discover()) {
        shared_.noDevice = true;
        return false;
    }
    shared_.noDevice = false;
    return true;
}

bool modHIDusb::retryAfterTimeout() {
    // A reply that comes after its wait must not pass for the next one's.
    hid_.flushInput();
    // A card that is silent is not asked again and again: the next transfer
    // gives it its chance.
    return hid_.silence() != modHID::Silence::Silent;
}

void modHIDusb::cardLost() {
    // A report that cannot be written means the card went away (unplugged):
    // its handles are closed, so that the next transfer looks for it again and
    // finds it once it is back, and until then there is no device.
    qCWarning(lcHid,
              "hid: a report could not be written; the card counts as gone until found again");
    hid_.closeAll();
    shared_.noDevice = true;
}

bool modHIDusb::i2cWrite(std::uint8_t device, std::span<const std::uint8_t> memoryAddress,
                         std::span<const std::uint8_t> data) {
    if (device == 0)
        return true;
    const std::size_t m = memoryAddress.size();
    const std::size_t room = link::kHidReportSize - kI2cHeader - m;
    const std::size_t n = std::min(data.size(), room);
    for (int attempt = 0; attempt < kI2cWriteAttempts; ++attempt) {
        hid_.clearReport();
        modHID::Report& r = hid_.report();
        r[1] = kI2cCommand;
        r[2] = device;
        r[3] = static_cast<std::uint8_t>(n);
        r[4] = static_cast<std::uint8_t>(m);
        std::copy(memoryAddress.begin(), memoryAddress.end(), r.begin() + kI2cHeader);
        std::copy_n(data.begin(), n, r.begin() + static_cast<std::ptrdiff_t>(kI2cHeader + m));
        if (!hid_.writeReport()) {
            cardLost();
            return false;
        }
        const modHID::Reply reply = hid_.awaitReply();
        if (reply == modHID::Reply::Success)
            return true;
        if (reply == modHID::Reply::Timeout && !retryAfterTimeout())
            return false;
    }
    return false;
}

bool modHIDusb::i2cRead(std::uint8_t device, std::span<const std::uint8_t> memoryAddress,
                        std::span<std::uint8_t> data) {
    if (device == 0)
        return true;
    const std::size_t m = memoryAddress.size();
    const std::size_t n = std::min(data.size(), kMaxReadBytes);
    for (int attempt = 0; attempt < kI2cReadAttempts; ++attempt) {
        hid_.clearReport();
        modHID::Report& r = hid_.report();
        r[1] = kI2cCommand;
        r[2] = static_cast<std::uint8_t>(device + 1);
        r[3] = static_cast<std::uint8_t>(n);
        r[4] = static_cast<std::uint8_t>(m);
        std::copy(memoryAddress.begin(), memoryAddress.end(), r.begin() + kI2cHeader);
        if (!hid_.writeReport()) {
            cardLost();
            return false;
        }
        // A reply that stops before the data it should carry is no answer.
        const modHID::Reply reply = hid_.awaitReply(static_cast<int>(2 + n));
        if (reply == modHID::Reply::Success) {
            std::copy_n(hid_.report().begin() + 2, n, data.begin());
            return true;
        }
        if (reply == modHID::Reply::Timeout && !retryAfterTimeout())
            return false;
    }
    return false;
}

void modHIDusb::countLoss(bool wasSilent) {
    // A write the card did not confirm may or may not have reached its
    // register; a read that failed may have been the first half of a setting
    // that read, changed and wrote a register. A transfer lost to a card that
    // was silent already is covered by the loss counted when it answers
    // again, or by its next opening.
    if (!wasSilent)
        ++lostTransfers_;
}

std::int32_t modHIDusb::registerWrite(std::uint8_t reg, std::span<const std::uint8_t> bytes) {
    if (!ensureCard())
        return kNoDevice;
    const bool wasSilent = hid_.silence() == modHID::Silence::Silent;
    const std::array<std::uint8_t, 1> address{reg};
    if (i2cWrite(deviceAddress_, address, bytes))
        return kTransferAck;
    countLoss(wasSilent);
    return kTransferFailed;
}

bool modHIDusb::registerRead(std::uint8_t reg, std::span<std::uint8_t> bytes) {
    if (!ensureCard() || deviceAddress_ == 0)
        return false;
    const bool wasSilent = hid_.silence() == modHID::Silence::Silent;
    const std::array<std::uint8_t, 1> address{reg};
    if (i2cRead(deviceAddress_, address, bytes))
        return true;
    countLoss(wasSilent);
    return false;
}

std::int32_t modHIDusb::writeByte(std::uint8_t reg, std::uint8_t value) {
    const std::array<std::uint8_t, 1> bytes{value};
    return registerWrite(reg, bytes);
}

std::int32_t modHIDusb::writeWord(std::uint8_t reg, std::uint16_t value) {
    const std::array<std::uint8_t, 2> bytes{static_cast<std::uint8_t>(value & 0xFF),
                                            static_cast<std::uint8_t>(value >> 8)};
    return registerWrite(reg, bytes);
}

std::optional<std::uint8_t> modHIDusb::readByte(std::uint8_t reg) {
    std::array<std::uint8_t, 1> bytes{};
    if (!registerRead(reg, bytes))
        return std::nullopt;
    return bytes[0];
}

std::optional<std::uint16_t> modHIDusb::readWord(std::uint8_t reg) {
    std::array<std::uint8_t, 2> bytes{};
    if (!registerRead(reg, bytes))
        return std::nullopt;
    return static_cast<std::uint16_t>(bytes[0] + 256 * bytes[1]);
}

template <typename Move>
bool modHIDusb::stepPages(std::uint32_t address, int size, bool oneByteAddress, Move move) {
    // With the one-byte form the memory address would wrap past 256 bytes.
    if (oneByteAddress && size > kOneByteAddressLimit)
        return false;
    if (!ensureCard())
        return false;
    int done = 0;
    while (done < size) {
        const int len = std::min(kPageChunk, size - done);
        std::array<std::uint8_t, 2> memory{};
        std::span<const std::uint8_t> memoryAddress;
        if (oneByteAddress) {
            memory[0] = static_cast<std::uint8_t>(address & 0xFF);
            memoryAddress = std::span<const std::uint8_t>(memory.data(), 1);
        } else {
            memory[0] = static_cast<std::uint8_t>((address >> 8) & 0xFF);
            memory[1] = static_cast<std::uint8_t>(address & 0xFF);
            memoryAddress = std::span<const std::uint8_t>(memory.data(), 2);
        }
        // A chunk the card never took or gave ends the transfer: the rest
        // would land at the wrong place or decode as data that was never read.
        if (!move(memoryAddress, static_cast<std::size_t>(done), static_cast<std::size_t>(len)))
            return false;
        done += len;
        address += static_cast<std::uint32_t>(legacyPageStep_ ? done : len);
    }
    return true;
}

namespace {
int pageSize(int size, std::size_t available) {
    const int whole = static_cast<int>(std::min<std::size_t>(available, 0x7FFF));
    return size < 0 ? whole : std::min(size, whole);
}
}  // namespace

int modHIDusb::pageWrite(std::uint32_t address, std::span<const std::uint8_t> data,
                         bool oneByteAddress, int size) {
    const bool moved =
        stepPages(address, pageSize(size, data.size()), oneByteAddress,
                  [&](std::span<const std::uint8_t> memory, std::size_t from, std::size_t len) {
                      return i2cWrite(deviceAddress_, memory, data.subspan(from, len));
                  });
    return moved ? 0 : kPageFailed;
}

int modHIDusb::pageRead(std::uint32_t address, std::span<std::uint8_t> data, bool oneByteAddress,
                        int size) {
    size = pageSize(size, data.size());
    // Read into a copy so that a failed transfer leaves the caller's array whole.
    std::vector<std::uint8_t> read(data.begin(), data.begin() + size);
    const bool moved =
        stepPages(address, size, oneByteAddress,
                  [&](std::span<const std::uint8_t> memory, std::size_t from, std::size_t len) {
                      return i2cRead(deviceAddress_, memory, std::span(read).subspan(from, len));
                  });
    if (!moved)
        return kPageFailed;
    std::copy(read.begin(), read.end(), data.begin());
    return 0;
}

std::int32_t modHIDusb::DllCallBack(std::int32_t kind, std::int32_t reg,
                                    std::vector<std::int32_t>& data) {
    if (!ensureCard())
        return kNoDevice;
    if (data.empty())
        data.assign(1, 0);
    const auto r = static_cast<std::uint8_t>(reg & 0xFF);
    // With device address 0 no I2C transfer is made and none fails.
    const bool bus = deviceAddress_ != 0;
    switch (kind) {
        case kWriteByte:
            return writeByte(r, static_cast<std::uint8_t>(data[0] & 0xFF));
        case kReadByte:
            if (!bus)
                break;
            if (const auto value = readByte(r))
                data[0] = *value;
            else
                return kTransferFailed;
            break;
        case kWriteWord:
            return writeWord(r, static_cast<std::uint16_t>(data[0] & 0xFFFF));
        case kReadWord:
            if (!bus)
                break;
            if (const auto value = readWord(r))
                data[0] = *value;
            else
                return kTransferFailed;
            break;
        case kSetAddress:
            deviceAddress_ = r;
            break;
        case kGetAddress:
            data[0] = deviceAddress_;
            break;
        case kPageWrite1:
        case kPageWrite2: {
            std::vector<std::uint8_t> bytes(data.size());
            std::transform(data.begin(), data.end(), bytes.begin(),
                           [](std::int32_t e) { return static_cast<std::uint8_t>(e & 0xFF); });
            if (pageWrite(r, bytes, kind == kPageWrite1) != 0)
                return kTransferFailed;
            break;
        }
        case kPageRead1:
        case kPageRead2: {
            std::vector<std::uint8_t> bytes(data.size());
            std::transform(data.begin(), data.end(), bytes.begin(),
                           [](std::int32_t e) { return static_cast<std::uint8_t>(e & 0xFF); });
            if (pageRead(r, bytes, kind == kPageRead1) != 0)
                return kTransferFailed;
            std::copy(bytes.begin(), bytes.end(), data.begin());
            break;
        }
        default:
            break;
    }
    return kTransferAck;
}

}  // namespace chroma::transport
