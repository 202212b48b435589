// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The measuring cycle without a window: it sets the sensor up through the
// driver facade (range, speed, input select, IR compensation), reads the
// three channels, averages them and turns them into one Measurement (X, Y, Z,
// chromaticity, CCT, Duv, lux, full scales). The main window and the headless
// run both drive it; the window shows what it gives, and tells it the state
// of its check boxes and slider in a Settings value on every call.
//
// One measuring step:
//   measure (channels, codes, noise -> X, Y, Z through the calibration table
//   or the sRGB matrix -> sRGB colour -> x, y -> u, v -> CCT, Duv -> lux and
//   full scales) -> controlRange -> lightChanged.
// Before measuring, prepare() sets the channels and the compensation up.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CalibrationTable.h"
#include "Measurement.h"
#include "Srgb.h"
#include "SrgbMatrix.h"
#include "TextEntry.h"
#include "clsMPA.h"

namespace chroma {

// Microseconds on the process's steady clock.
std::int64_t steadyClockUs();

// What the user chose, as the window's controls say it (the headless run
// keeps the start-up choices).
struct CycleSettings {
    bool filter = false;           // the channels are the averagers' means ("32")
    bool srgbMatrix = false;       // X, Y, Z through the sRGB matrix ("CCM: sRGB")
    int speed = 0;                 // speed position 0..5
    bool fixedRange = false;       // the range follows fixedLow ("Fixed")
    bool fixedLow = false;         // the low range in fixed mode ("Low")
    bool highSensitivity = false;  // the low range is the sensitive one ("High")
};

// The channel levels between which the range stays as it is.
struct RangeLevels {
    double down = 90.0;  // below: the low range
    double up = 200.0;   // above: the high range
};

// The levels in force: normal sensitivity 90 and 200. The high range goes
// down below 90 whatever the sensitivity, so the sensitive low range goes up
// only above 120: a light between the two stays in the range it is in. 120
// is still well below that range's full scale of 155, and above 90 by more
// than the ranges' readings of one light differ.
RangeLevels rangeLevels(bool highSensitivity, bool lowRangeSelected);

// The range a reading calls for: in fixed mode the chosen one; otherwise the
// low range (true) when the brightest channel is below the down-level, the
// high range (false) when it is above the up-level, and none between the two
// (both included).
std::optional<bool> rangeChoice(const std::array<double, 3>& channels, const CycleSettings& s,
                                const RangeLevels& levels);

// The light-change check over the reference (a tick counter 0, 1, 2, then
// the reference CCT) and the CCT slot of the reading just made.
struct LightCheck {
    double reference = 0.0;
    bool newLight = false;  // measuring starts again
};

// A reading's chromaticity in CIE 1960 u, v, and how far each channel's
// noise (one standard deviation, never less than one conversion code) moves
// it: moves[c] is the (du, dv) of channel c.
struct UvWithNoise {
    double u = 0.0;
    double v = 0.0;
    std::array<std::array<double, 2>, 3> moves{};
};

// How many times its noise the difference of two readings' chromaticities
// is: their distance in CIE 1976 u', v' over the root of the sum of squares
// of every channel's move, in both readings, along the line between them.
// 0 for the same point or a move without bound; infinite for two points
// without noise.
double chromaticityChangeInNoises(const UvWithNoise& a, const UvWithNoise& b);

// Whether a CCT lies more than 15 % of the reference CCT away from it for
// every temperature the two may stand for. A CCT at an end of the search is
// stored negated and is no temperature but a bound: -15000 stands for 15000 K
// or more (or none), -1500 for 1500 K or less; two CCTs at the same end may
// be the same light.
bool cctMovedBeyondLimit(double reference, double cct);
inline constexpr double kLightChangeShare = 0.15;

// The third measuring reading with a chromaticity after a preparation gives
// the reference; a later CCT of 0 is a new light, and so is one that moved
// beyond 15 % of the reference (cctMovedBeyondLimit) while the chromaticity
// moved more than kLightChangeNoises times the noise of the difference
// (changeInNoises, chromaticityChangeInNoises). The noise is weighed in
// chromaticity, not in CCT: at a coarse resolution one code moves a dim
// light's CCT by thousands of kelvin, or past an end of the search, while its
// chromaticity moves smoothly; at 16 bits the noise is far below any change
// of 15 %.
LightCheck checkLightChange(double reference, double cct,
                            double changeInNoises = std::numeric_limits<double>::infinity());
// How many times the noise a chromaticity must move to count as a new light.
// The noise taken is at least one code per channel, and the larger move of
// one code up or down: more than a steady light's flicker. On the simulated
// card at 8 bits, from 2 lx to 2000 lx, no steady light's reading came
// farther than twice it from its reference in some 270 000 readings weighed,
// while illuminant A after D65 came 4.5 times it at 500 lx (blue at 3 codes)
// and 7 times at 30 lx.
inline constexpr double kLightChangeNoises = 3.0;

class MeasurementCycle {
  public:
    struct Environment {
        ColourCorrection* colour = nullptr;  // none: the calibration in force
        SrgbConverter* srgb = nullptr;       // none: the converter in force
        // Microseconds on a steady clock: the sensor's conversions are timed
        // by it. Unset: the process's steady clock.
        std::function<std::int64_t()> clockUs;
    };

    // One reading: the measurement and what it wrote to the value slots, in
    // the order written (a value that could not be computed keeps the slot's
    // earlier one and is not listed).
    struct Reading {
        Measurement measurement;
        std::vector<std::pair<Slot, double>> written;
        std::array<std::int32_t, 3> codes{};
        // The sRGB colour red + 256 green + 65536 blue and its values 0..255;
        // none when the reading gives no colour (the previous one stays).
        std::optional<std::int32_t> srgbColour;
        std::array<double, 3> srgb{};
        std::optional<double> x;  // x, y of this reading, when it has them
        std::optional<double> y;
    };

    MeasurementCycle();
    explicit MeasurementCycle(Environment env);

    // ---- the sensor's settings ------------------------------------------
    // Range index 1 (high), or in the low range 2 with high sensitivity, else
    // 0; written only when it differs from the one last written.
    void selectRange(bool low, bool highSensitivity);
    // Input select: all three channels, or green only. True when it was
    // written (the caller lets the sensor settle).
    bool selectChannels(bool all);
    // Resolution and the 4x switch of a speed position.
    void applySpeed(int position);
    // The compensation sent to the sensor, clamped to 0..127; remembered
    // while measuring. Returns the value sent.
    std::int32_t applyCompensation(std::int32_t value);
    // The sensitivity levels for the range now chosen, and that range again.
    void applySensitivity(bool highSensitivity);
    // Runs a write of range, speed or input select. From then on the sensor's
    // counts may be those of the old settings until it has converted in the
    // new ones, also when the write failed half-way.
    void writeSensorSettings(const std::function<void()>& write);
    // True once a whole conversion in the settings last written (at this
    // speed position) can have completed.
    bool sensorHasConverted(int speed);
    // The card came back from its power-on state: what was written only on a
    // change is written anew.
    void forgetSensorSettings();

    // ---- measuring --------------------------------------------------------
    // Reads and converts one reading; none when the driver could not read
    // all three channels (then nothing was averaged or stored).
    std::optional<Reading> measure(const CycleSettings& s, double seconds);
    // The range control after a reading: the range the reading calls for,
    // then the sensitivity levels; returns the range chosen by the automatic
    // control (true: low), none when it chose nothing.
    std::optional<bool> controlRange(const CycleSettings& s);
    // Refreshes the range index from the driver (after the range control).
    void refreshRangeIndex();
    // The light-change check on the reading just made; true: a new light,
    // measuring starts again (the caller selects the green channel only). A
    // reading without a chromaticity is passed over.
    bool lightChanged();

    // ---- state ------------------------------------------------------------
    bool measuring() const { return measuring_; }
    void setMeasuring(bool on) { measuring_ = on; }
    double cctReference() const { return cctReference_; }
    const SlotValues& slotValues() const { return slots_; }
    // Stores a value in its slot; a value that is not finite is not stored.
    void store(Slot slot, double value);
    // The reading the slots hold.
    Measurement lastMeasurement(double seconds) const;
    std::int32_t maxCode() const { return maxCode_; }
    int rangeIndex() const { return rangeIndex_; }
    std::int32_t currentRange() const { return currentRange_; }
    bool lowRangeSelected() const { return lowRangeSelected_; }
    const RangeLevels& levels() const { return levels_; }
    std::int32_t compensationValue() const { return compensationValue_; }
    std::array<clsMPA, 3>& averagers() { return averagers_; }
    const std::array<clsMPA, 3>& averagers() const { return averagers_; }
    ColourCorrection& colour() { return *colour_; }
    SrgbConverter& srgbConverter() { return *srgb_; }
    // The IR compensation of the calibration in force for a range index.
    std::int16_t compensationFor(int rangeIndex);

    // ---- the sRGB matrix ("CCM: sRGB") --------------------------------------
    SrgbMatrix& srgbMatrix() { return srgbMatrix_; }
    const SrgbMatrix& srgbMatrix() const { return srgbMatrix_; }
    // The range index the matrix in force was fitted in; none for a matrix
    // that applies to the channels of any range as read.
    std::optional<int> srgbFittedRange() const { return srgbFittedRange_; }
    void setSrgbFittedRange(std::optional<int> range) { srgbFittedRange_ = range; }

  private:
    bool readChannels(const CycleSettings& s, Reading& r);
    // X, Y, Z of channel values read in a range, through the calibration
    // table or the sRGB matrix; *floored set when the table took a negative
    // one as 0.
    std::array<double, 3> toXyz(std::array<double, 3> channels, bool throughSrgb,
                                std::int32_t range, bool* floored = nullptr);
    // The chromaticity of channel values of the last reading's range and
    // conversion, with the moves of their noise (percent, and at least one
    // code of that reading); none without a chromaticity.
    std::optional<UvWithNoise> uvWithNoise(const std::array<double, 3>& channels,
                                           const std::array<double, 3>& channelNoise);
    void write(Reading& r, Slot slot, double value);
    double value(Slot slot) const { return slots_[at(slot)]; }

    Environment env_;
    ColourCorrection* colour_;
    SrgbConverter* srgb_;

    SlotValues slots_{};
    // The calibration took a negative X, Y or Z of the last reading as 0.
    bool xyzFloored_ = false;
    bool measuring_ = false;
    double cctReference_ = 0.0;
    std::int32_t maxCode_ = 0;
    int rangeIndex_ = 0;
    // The range the channels of the last reading were read in.
    std::int32_t readingRange_ = 0;
    // One conversion code of the last reading in range units, and whether
    // its X, Y, Z came through the sRGB matrix.
    double codeStep_ = 0.0;
    bool readingThroughSrgb_ = false;
    // The channels' noise (percent) when the reference CCT was taken, and
    // the reference's chromaticity with the moves of that noise.
    std::array<double, 3> referenceChannelNoise_{};
    std::optional<UvWithNoise> referenceUv_;
    // When range, speed or input select were last written, until the sensor
    // has converted since.
    std::optional<std::int64_t> settingsWrittenUs_;
    bool allChannels_ = false;
    std::array<clsMPA, 3> averagers_;
    SrgbMatrix srgbMatrix_;
    std::optional<int> srgbFittedRange_;
    std::array<double, 3> srgbValues_{};

    bool lowRangeSelected_ = false;
    std::int32_t currentRange_ = 0;
    RangeLevels levels_;
    std::int32_t compensationValue_ = 0;
};

}  // namespace chroma
