// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The emulation transport: it moves no bytes. The register-driver library runs
// its chip model from the emulator library, which this transport can feed with
// a device and a series of sample values from a text file.
//
// Sample file: numbers separated by commas or line breaks, blanks around them
// ignored, each read as a double, for example
//     1.5, 2
//     3

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SharedStateTransport.h"
#include "Transfer.h"
#include "usJungoUsb.h"

namespace chroma::transport {

// The emulator library's two entry points, given by the driver layer that
// holds the library.
struct EmulatorLibrary {
    std::int32_t (*setDevice)(std::int32_t value) = nullptr;
    std::int32_t (*setData)(std::int32_t count, const double* first) = nullptr;
};

// Reads a sample file. The error text names the file or the item that is not a
// number.
struct SampleFile {
    std::vector<double> values;
    std::string error;  // empty on success
};
SampleFile readSampleFile(const std::string& path);
// The same for text already read.
SampleFile parseSampleText(std::string_view text);

// The caption is "Emulation"; transfers go to the bulk connection's handling
// (with the shared no-device flag set, each answers "no device").
class ucEmuUsb final : public SharedStateTransport {
  public:
    // Creating the transport sets the shared no-device flag.
    ucEmuUsb(SharedTransportState& shared, usJungoUsb& bulk, EmulatorLibrary emulator = {});
    // Releasing it closes the bulk connection if one is open.
    ~ucEmuUsb() override { bulk_.close(); }

    // Stored when value is not 0 and smaller than the sample count.
    void setDecimation(std::int32_t value);
    std::int32_t decimation() const { return decimation_; }

    // Hands the device index to the emulator library; its status, or -1
    // without a library.
    std::int32_t setDevice(std::int32_t value);

    // Loads the sample file and hands the samples to the emulator library. On a
    // missing file or an item that is not a number, returns the error text and
    // leaves samples and library as they were.
    std::optional<std::string> setDataFile(const std::string& path);

    const std::vector<double>& samples() const { return samples_; }

  private:
    usJungoUsb& bulk_;
    EmulatorLibrary emulator_;
    std::vector<double> samples_;
    std::int32_t decimation_ = 0;
};

}  // namespace chroma::transport
