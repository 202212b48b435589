#pragma once
// The accuracy workbench's measuring run on the simulated card: each test
// light is put on the card in turn, the sensor is given a few readings to
// settle on it, and then the channel values and X, Y, Z of a number of
// readings in the workbench's fixed range are averaged. The reference of a
// light is computed from its spectrum, as a perfect reference meter would
// measure it.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Accuracy.h"
#include "Measurement.h"
#include "Spectrum.h"

namespace chroma {

// Lights are measured in the high range: it holds every light from a few
// lux to thousands without cutting a channel off.
inline constexpr int kWorkbenchRange = 1;
// Readings left out after a light is put on, while the sensor converts it
// and the measuring cycle notices the change.
inline constexpr int kSettleReadings = 4;
inline constexpr int kDefaultAccuracyTicks = 10;

struct TestLight {
    std::string name;  // as typed
    sim::Spectrum spectrum;
    Xyz reference;
};

struct TestLightsParse {
    std::vector<TestLight> lights;
    std::string error;  // empty when every light is good
};

// Lights of the light grammar separated by ';' (blanks around them and
// empty entries are skipped); the screen is not a test light. A light named
// twice is measured once.
TestLightsParse parseTestLights(const std::string& text);

struct LightReading {
    std::string name;
    Xyz reference;
    std::array<double, 3> channels{};  // the mean, range units
    Xyz xyz;                           // the mean, through the calibration in force
};

class AccuracyRun {
  public:
    AccuracyRun(std::vector<TestLight> lights, int ticks,
                std::function<void(const sim::Spectrum&)> setLight);

    // Puts the first light on.
    void start();
    // A reading of the meter; moves on to the next light when this one has
    // its readings.
    void take(const Measurement& m);
    bool done() const { return current_ >= lights_.size(); }
    const std::vector<LightReading>& readings() const { return readings_; }

  private:
    void putOn();

    std::vector<TestLight> lights_;
    int ticks_;
    std::function<void(const sim::Spectrum&)> setLight_;
    std::size_t current_ = 0;
    int settle_ = 0;
    int taken_ = 0;
    std::array<double, 3> channelSum_{};
    std::array<double, 3> xyzSum_{};
    std::vector<LightReading> readings_;
};

// The CSV lines of the errors of each light (kAccuracyCsvHeader's columns):
// the readings through the calibration in force, or through the matrix when
// one is given. A light without a colour point gives a line of its name.
std::vector<std::string> accuracyLines(const std::vector<LightReading>& readings,
                                       const Matrix3x3* matrix = nullptr);

// The fit on the named lights' readings (relative weighting: a dim light
// counts as much as a bright one); empty when it cannot be made.
std::optional<Matrix3x3> fitOnLights(const std::vector<LightReading>& readings,
                                     const std::vector<std::string>& names);

}  // namespace chroma
