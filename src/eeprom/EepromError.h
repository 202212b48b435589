// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Errors inside the calibration storage. Records and layouts raise them; the
// EEPROM object decides, operation by operation, whether an error ends the
// operation silently, is swallowed by an accessor, or reaches the caller.

#include <stdexcept>
#include <string>

namespace chroma {

class EepromError : public std::runtime_error {
  public:
    enum class Kind {
        Overflow,      // a value that does not fit (version high byte >= 0x80)
        OutOfRange,    // an index outside the image
        Conversion,    // text that is not a number or date
        EndOfFile,     // reading past the end of a calibration file
        NotSupported,  // the layout has no such operation (version 1)
        NoTextBox,     // the record needs a bound text box
        Bus,           // a failed card transfer
        File,          // a file that cannot be opened or written
    };
    EepromError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

}  // namespace chroma
