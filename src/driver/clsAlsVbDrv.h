#pragma once
// The in-program driver of the RGB light sensor TCX40210. It writes and reads
// the chip's registers itself through the HID transport's register operations,
// without the register-driver library; only the option lists and the EEPROM
// object come from the driver control it is given with setAlsDll.
//
// Registers used (8-bit numbers; counts are 16-bit words, low byte first):
//   0x00        test-mode key: the two unlock bytes open test mode, 0x00 closes it
//   0x01 b0-2   mode (input select: 0 off, 1 green, 5 all three channels)
//   0x01 b3     range        0x01 b4  resolution (16 or 12 bits)
//   0x02        IR compensation, whole byte
//   0x09/0x0A   green count   0x0B/0x0C red count   0x0D/0x0E blue count
//   0x19        test: extended range, 0x40 in range 2, else 0x00
//   0x1A b1     test: 8-bit resolution   0x1A b2  test: four-times conversion
//   0x1C        test: extended range, 0x02 in range 2, else 0x00
//
// The driver never reads the chip to learn its state: it believes its shadow
// registers, filled only by its own field writes, and its two indexes. So the
// first write to register 0x01 clears every field there that was not written
// through this object.
//
// It believes only what the chip took: a field write the card refused or never
// confirmed leaves the shadow as it was, and a range or resolution setting
// that failed part way leaves that index in doubt, so that the channels are
// not scaled with it (they read 0 and fail) until the setting is made again.
// Every method answers 0 for success or a status of the register-driver
// library's (alscore.h): kBusFailed, kSettingInDoubt.

#include <array>
#include <cstdint>

#include "AlsDriver.h"
#include "modHIDusb.h"

namespace chroma {

class clsAlsVbDrv final : public AlsDriver {
  public:
    // A field of a register: (register >> shift) & mask.
    struct FieldDescriptor {
        std::uint16_t reg = 0;
        std::uint16_t mask = 0;
        std::uint16_t shift = 0;
    };

    // Full scale of each range index (the third range, low with high
    // sensitivity, has the smallest) and maximum code of each resolution index.
    static constexpr std::array<double, 3> kFullScale{375.0, 10250.0, 155.0};
    static constexpr std::array<std::int32_t, 3> kMaxCode{65535, 4095, 255};

    // Creating the driver touches no hardware.
    explicit clsAlsVbDrv(transport::modHIDusb& hid);

    // The driver control that answers the list operations and the EEPROM object.
    void setAlsDll(AlsDriver& control) { control_ = &control; }

    // Sets the HID transport's device address. Skipped when no card is there;
    // with a card, an address outside 0 to 255 throws std::overflow_error.
    int setI2cAddr(int address) override;

    std::int32_t dGetRed(double& value) override;
    std::int32_t dGetGreen(double& value) override;
    std::int32_t dGetBlue(double& value) override;

    std::int32_t dSetInputSelect(std::int32_t channel, std::int32_t& value) override;
    std::int32_t dSetIRcomp(std::int32_t value) override;
    std::int32_t dGetIRcomp(std::int32_t& value) override;
    std::int32_t dSetRange(std::int32_t channel, std::int32_t& index) override;
    std::int32_t dGetRange(std::int32_t channel, std::int32_t& index) override;
    std::int32_t dSetResolution(std::int32_t channel, std::int32_t& index) override;
    std::int32_t dGetResolution(std::int32_t channel, std::int32_t& index) override;
    std::int32_t dEnable4x(std::int32_t& value) override;
    // Switches the 8-bit conversion on or off (test register 0x1A bit 1) and
    // takes resolution index 2, or the resolution field's, as the current one.
    std::int32_t dEnable8bit(std::int32_t value);

    // Forwarded to the driver control on channel 0; its status is discarded.
    std::int32_t dGetNrange(std::int32_t channel, std::int32_t& count) override;
    std::int32_t dGetRangeList(std::int32_t channel, std::span<std::int32_t> list) override;
    std::int32_t dGetNresolution(std::int32_t channel, std::int32_t& count) override;
    std::int32_t dGetResolutionList(std::int32_t channel, std::span<std::int32_t> list) override;
    clsEEprom& getEEpromObj() override;

    // Field write and read at any register; the write hands the masked data
    // back through data. A shift above 7 moves nothing (and reads 0).
    std::int32_t dWriteField(std::uint8_t& reg, std::uint8_t& shift, std::uint8_t& mask,
                             std::uint8_t& data) override;
    std::int32_t dReadField(std::uint8_t& reg, std::uint8_t& shift, std::uint8_t& mask,
                            std::uint8_t& data) override;

    // How often what was set on the sensor may have been lost: the HID
    // transport's count (UsbTransport::setupLosses).
    std::uint32_t setupLosses() const override { return hid_.setupLosses(); }

    // What the driver believes of the chip.
    std::uint16_t shadow(std::uint8_t reg) const { return shadow_[reg]; }
    std::int16_t rangeIndex() const { return range_; }
    std::int16_t resolutionIndex() const { return resolution_; }
    bool rangeInDoubt() const { return rangeInDoubt_; }
    bool resolutionInDoubt() const { return resolutionInDoubt_; }

  private:
    // Each false (or a failed status) when the card did not carry the write out.
    bool fieldWrite(const FieldDescriptor& field, std::int32_t& value);
    bool writeByte(std::uint8_t reg, std::uint8_t value);
    bool openTestMode();
    bool closeTestMode();
    // Test mode opened around writes: false when any of them failed. Test
    // mode is closed whenever opening it was tried.
    template <typename Writes>
    bool inTestMode(Writes writes);
    std::int32_t channel(std::uint8_t reg, double& value);
    AlsDriver& control();

    transport::modHIDusb& hid_;
    AlsDriver* control_ = nullptr;
    FieldDescriptor mode_;
    FieldDescriptor rangeField_;
    FieldDescriptor resolutionField_;
    FieldDescriptor fourX_;
    FieldDescriptor eightBit_;
    std::array<std::uint16_t, 256> shadow_{};
    std::int16_t range_ = 0;
    std::int16_t resolution_ = 0;
    std::int32_t lastResolution_ = 0;
    bool rangeInDoubt_ = false;
    bool resolutionInDoubt_ = false;
};

}  // namespace chroma
