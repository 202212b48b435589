#include "Speed.h"

namespace chroma {

namespace {

constexpr SpeedSetting kSpeeds[] = {
    {"1x", 0, 0, 100000}, {"4x", 1, 0, 25000}, {"16x", 0, 1, 6000},
    {"64x", 1, 1, 1500},  {"256x", 0, 2, 400}, {"1024x", 1, 2, 100},
};
}  // namespace

const SpeedSetting& speedSetting(int sliderValue) {
    return kSpeeds[sliderValue < 0 ? 0 : (sliderValue > 5 ? 5 : sliderValue)];
}

}  // namespace chroma
