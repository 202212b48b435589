// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "frmWhitePoint.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ControlPlacement.h"
#include "DisplayColour.h"
#include "MessageBoxes.h"
#include "Srgb.h"
#include "UiTestApp.h"

namespace chroma {
namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;
using Vec3 = std::array<double, 3>;

Vec3 times(const Matrix3& m, const Vec3& v) {
    Vec3 r{};
    for (std::size_t i = 0; i < 3; ++i)
        r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

double srgbDecode(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The main window as the white point window sees it, over a display and a
// sensor with known responses. The display emits XYZ = D × linear RGB of
// the patch, D's columns being the targets of the red, green and blue
// patches; the sensor's channels are C × XYZ. The main window's X, Y, Z are
// 1000 × (its matrix × channels + offset), so a correct fit gives C⁻¹.
class FakeHost : public WhitePointHost {
  public:
    static constexpr Matrix3 kSensor{{{0.62, 0.31, 0.05}, {0.18, 0.95, 0.12}, {0.03, 0.21, 1.27}}};

    frmWhitePoint* window = nullptr;
    Matrix34 matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    std::vector<std::string> log;
    int waitedMs = 0;
    int heldWaitMs = 0;  // of waitedMs, while the range was held
    bool held = false;
    bool dark = false;           // no light reaches the sensor
    bool negativeGreen = false;  // a reading whose sRGB green is negative

    Vec3 displayXyz() const {
        const std::int32_t c = window->patchColour();
        const Vec3 linear{srgbDecode((c & 255) / 255.0), srgbDecode(((c >> 8) & 255) / 255.0),
                          srgbDecode(((c >> 16) & 255) / 255.0)};
        Matrix3 d{};
        for (std::size_t j = 0; j < 3; ++j) {
            const auto xyz = targetXyz(kPatchTargets[j]);
            for (std::size_t i = 0; i < 3; ++i)
                d[i][j] = xyz[i];
        }
        return times(d, linear);
    }
    Vec3 channels() const {
        if (dark)
            return {0, 0, 0};
        return times(kSensor, displayXyz());
    }
    Vec3 xyz() const {
        if (negativeGreen)
            return {50.0, 0.0, 0.0};  // X only: sRGB green = -0.9689 × 50
        const Vec3 ch = channels();
        Vec3 r{};
        for (std::size_t i = 0; i < 3; ++i)
            r[i] = 1000.0 * (matrix[i][0] * ch[0] + matrix[i][1] * ch[1] + matrix[i][2] * ch[2] +
                             matrix[i][3]);
        return r;
    }

    double getMeas(int slot) const override {
        if (slot >= 0 && slot < 3)
            return channels()[static_cast<std::size_t>(slot)];
        if (slot >= 11 && slot < 14)
            return xyz()[static_cast<std::size_t>(slot - 11)];
        throw std::out_of_range("slot");
    }
    void clrSrgbMtrx2() override {
        matrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
        log.push_back("clr");
    }
    void setSrgbMtrx2(const Matrix34& m) override {
        matrix = m;
        log.push_back("set");
    }
    void setFittedSrgbMtrx(const Matrix34& m, int range) override {
        matrix = m;
        log.push_back("set in range " + std::to_string(range));
    }
    int holdRange() override {
        log.push_back("hold range");
        held = true;
        return 1;
    }
    void releaseRange() override {
        log.push_back("release range");
        held = false;
    }
    void setCCMselect(bool on) override { log.push_back(std::string("ccm ") + (on ? "1" : "0")); }
    void setFilter(bool on) override { log.push_back(std::string("filter ") + (on ? "1" : "0")); }
    void selectDisplay(int index) override { log.push_back("display " + std::to_string(index)); }
    void setMPAtrip(double trip) override { log.push_back("trip " + std::to_string(int(trip))); }
    void resetMPAtrip() override { log.push_back("reset trip"); }
    void waitMs(int ms) override {
        waitedMs += ms;
        if (held)
            heldWaitMs += ms;
    }
};

class WhitePointTest : public testing::Test {
  protected:
    WhitePointTest() {
        std::array<double, 3> rgb{};
        xyzToSrgb({0, 0, 0}, rgb, 0);  // no grey reference from an earlier test
        host.window = &window;
    }

    template <typename T>
    T* child(const char* name) {
        T* w = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QScrollBar* slider(int i) { return child<QScrollBar>(("hscRGB_" + std::to_string(i)).c_str()); }
    QLineEdit* box(int i) { return child<QLineEdit>(("tbRGB_" + std::to_string(i)).c_str()); }
    std::array<int, 3> sliders() {
        return {slider(0)->value(), slider(1)->value(), slider(2)->value()};
    }
    static std::array<int, 3> rgbOf(std::int32_t c) {
        return {c & 255, (c >> 8) & 255, (c >> 16) & 255};
    }
    void calibrate() {
        child<QPushButton>("cmdCalibrate")->click();
        for (int k = 0; k < 7; ++k)
            window.tmrCalRGB_Timer();
    }

    test::UiAppGuard app;
    FakeHost host;
    ScriptedMessageBoxes messages;
    frmWhitePoint window{host, messages};
};

TEST_F(WhitePointTest, LoadsWithItsCaptionScaleAndHiddenFrame) {
    EXPECT_EQ(window.windowTitle(), "sRGB:Source");
    EXPECT_EQ(slider(3)->value(), 1000);
    EXPECT_EQ(box(3)->text(), "1.000");
    EXPECT_DOUBLE_EQ(window.scale(), 1.0);
    EXPECT_TRUE(child<QWidget>("fraHidden")->isHidden());
    EXPECT_FALSE(child<QCheckBox>("cbFromDut")->isChecked());
    EXPECT_EQ(child<QCheckBox>("cbLoopBorder")->text(), "Loop:OFF");
    EXPECT_FALSE(child<QTimer>("tmrLoopSrgb")->isActive());
    EXPECT_FALSE(child<QTimer>("tmrCalRGB")->isActive());
    // The patch of the load is the colour of x = y = 0, a warm white.
    EXPECT_EQ(sliders()[0], 255);
}

TEST_F(WhitePointTest, ScreenShowsThePatchOnlyWhileTheWindowIsShown) {
    std::vector<std::int32_t> told;
    window.onScreenColour = [&](std::int32_t c) { told.push_back(c); };
    window.cmdSetColor_Click(0);  // hidden: the screen stays black
    EXPECT_EQ(window.screenColour(), 0);
    EXPECT_TRUE(told.empty());

    // Presets that each differ from the last in one slider, so that every
    // change is one new colour.
    window.show();                // red
    window.cmdSetColor_Click(5);  // yellow
    window.cmdSetColor_Click(5);  // the same colour again tells nothing
    window.hide();
    window.cmdSetColor_Click(6);  // white, on a hidden window
    window.show();
    window.close();
    EXPECT_EQ(told, (std::vector<std::int32_t>{0x0000FF, 0x00FFFF, 0, 0xFFFFFF, 0}));
    EXPECT_EQ(window.patchColour(), 0xFFFFFF);  // the patch itself is kept
}

TEST_F(WhitePointTest, WindowDescribesItsPatchColourToAssistiveTechnology) {
    window.cmdSetColor_Click(5);  // yellow
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Description), "Patch colour red 255, green 255, blue 0");
    EXPECT_EQ(a->text(QAccessible::Name), "sRGB:Source");
}

TEST_F(WhitePointTest, PresetButtonsCarryAndSetTheirColours) {
    const std::array<std::array<int, 3>, 8> expected{{{255, 0, 0},
                                                      {0, 255, 0},
                                                      {0, 0, 255},
                                                      {0, 255, 255},
                                                      {255, 0, 255},
                                                      {255, 255, 0},
                                                      {255, 255, 255},
                                                      {122, 122, 122}}};
    const char* captions[] = {"Red", "Green", "Blue", "Cyan", "Magenta", "Yellow", "White", "Grey"};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        auto* b = child<QPushButton>(("cmdSetColor_" + std::to_string(i)).c_str());
        const auto e = expected[static_cast<std::size_t>(i)];
        EXPECT_EQ(b->text().remove(QLatin1Char('&')), captions[i]);
        EXPECT_EQ(b->palette().color(QPalette::Button), QColor(e[0], e[1], e[2]));
        b->click();
        EXPECT_EQ(sliders(), e);
        EXPECT_EQ(rgbOf(window.patchColour()), e);
        EXPECT_EQ(window.palette().color(QPalette::Window), QColor(e[0], e[1], e[2]));
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(box(c)->text().toInt(), e[static_cast<std::size_t>(c)]);
    }
}

TEST_F(WhitePointTest, TextBoxesTakeAnEntryAtTheCarriageReturn) {
    struct Case {
        int box;
        const char* text;
        int slider;
        const char* shown;
    };
    const Case cases[] = {
        {0, "200\r", 200, "200"},    {0, "300\r", 17, "17"},  // outside 0..255: refused, restored
        {1, "-1\r", 17, "17"},                                // below the range
        {2, "99999999\r", 17, "17"},                          // no 16-bit number
        {1, "  42abc\r", 42, "42"},                           // the leading number counts
        {2, "abc\r", 0, "0"},                                 // no number reads as 0
        {0, "127.5\r", 128, "128"},                           // halves to even
        {0, "126.5\r", 126, "126"},  {3, "0.5\r", 500, ".500"},
        {3, ".25\r", 250, ".250"},   {3, "2\r", 17, ".017"},  // 2000 is beyond the scale
        {0, "99", 17, "99"},                                  // no return yet: typing goes on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        slider(c.box)->setValue(17);
        window.writeTbRGB(c.box, c.text);
        EXPECT_EQ(slider(c.box)->value(), c.slider);
        EXPECT_EQ(box(c.box)->text().toStdString(), c.shown);
    }
    slider(3)->setValue(500);
    EXPECT_DOUBLE_EQ(window.scale(), 0.5);

    // Typed by the user: the text alone does nothing, Enter takes it.
    slider(1)->setValue(0);
    box(1)->setText("64");
    emit box(1)->textEdited("64");
    EXPECT_EQ(slider(1)->value(), 0);
    emit box(1)->returnPressed();
    EXPECT_EQ(slider(1)->value(), 64);
    EXPECT_EQ(window.patchColour() >> 8 & 255, 64);
}

TEST_F(WhitePointTest, ChromaticityPaintsTheBrightestColourAndTheScaleRepaintsFromTheLastOne) {
    auto expectPatchOf = [&](float a, float b, bool uv) {
        const auto p = chromaToPatch(a, b, uv);
        ASSERT_TRUE(p);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(rgbOf(window.patchColour())[i], (*p)[i], 0.5) << i;
    };
    window.setWhitePointBackColor(0.3f, 0.6f, false, false);  // xy click: green
    expectPatchOf(0.3f, 0.6f, false);
    window.setWhitePointBackColor(0.2f, 0.3f, true, false);  // uv click
    expectPatchOf(0.2f, 0.3f, true);

    // The measurement's x, y are ignored (cbFromDut stays unchecked) but
    // remembered: moving the scale slider paints them.
    child<QPushButton>("cmdSetColor_2")->click();
    window.setWhitePointBackColor(0.64f, 0.33f, false, true);
    EXPECT_EQ(rgbOf(window.patchColour()), (std::array<int, 3>{0, 0, 255}));
    slider(3)->setValue(700);
    EXPECT_EQ(box(3)->text(), ".700");
    EXPECT_DOUBLE_EQ(window.scale(), 0.7);
    expectPatchOf(0.64f, 0.33f, false);

    // A chromaticity beyond what XYZ allows leaves the patch as it was.
    child<QPushButton>("cmdSetColor_7")->click();
    window.setWhitePointBackColor(0.7f, 0.5f, false, false);
    EXPECT_EQ(rgbOf(window.patchColour()), (std::array<int, 3>{122, 122, 122}));
}

TEST_F(WhitePointTest, HueLoopStartsFromRedAndRunsItsSixLegs) {
    child<QPushButton>("cmdSetColor_3")->click();  // cyan, to show the start is red
    auto* loop = child<QCheckBox>("cbLoopBorder");
    auto* timer = child<QTimer>("tmrLoopSrgb");
    loop->setChecked(true);
    EXPECT_EQ(loop->text(), "Loop:ON");
    EXPECT_EQ(rgbOf(window.patchColour()), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(host.log, (std::vector<std::string>{"trip 20"}));
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 10);

    window.tmrLoopSrgb_Timer();
    EXPECT_EQ(timer->interval(), 200);
    EXPECT_EQ(rgbOf(window.patchColour()), (std::array<int, 3>{255, 0, 3}));

    const std::array<std::array<int, 3>, 6> legEnds{
        {{255, 0, 255}, {0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}}};
    for (int leg = 0; leg < 6; ++leg) {
        SCOPED_TRACE(leg);
        for (int t = leg == 0 ? 1 : 0; t < 85; ++t)
            window.tmrLoopSrgb_Timer();
        EXPECT_EQ(rgbOf(window.patchColour()), legEnds[static_cast<std::size_t>(leg)]);
        EXPECT_EQ(window.loopPhase(), (leg + 1) % 6);
    }

    // Restarting starts from red whatever the patch.
    for (int t = 0; t < 40; ++t)
        window.tmrLoopSrgb_Timer();
    loop->setChecked(false);
    EXPECT_EQ(loop->text(), "Loop:OFF");
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(host.log.back(), "reset trip");
    loop->setChecked(true);
    EXPECT_EQ(window.loopPhase(), 0);
    EXPECT_EQ(rgbOf(window.patchColour()), (std::array<int, 3>{255, 0, 0}));

    // A slider moved by hand off the step grid still ends its leg.
    slider(2)->setValue(100);
    for (int t = 0; t < 52; ++t)
        window.tmrLoopSrgb_Timer();
    EXPECT_EQ(slider(2)->value(), 255);
    EXPECT_EQ(window.loopPhase(), 1);
}

TEST_F(WhitePointTest, SetGreyTakesTheReferenceFromTheGreyPatch) {
    child<QPushButton>("cmdSetColor_0")->click();
    window.cmdSetGrey_Click();
    EXPECT_EQ(rgbOf(window.patchColour()), (std::array<int, 3>{122, 122, 122}));
    EXPECT_EQ(host.waitedMs, 3200);
    EXPECT_GT(srgbConverter().greyReference(), 0.0);
    // The grey patch itself now gives green 117.
    std::array<double, 3> rgb{};
    ASSERT_TRUE(xyzToSrgb(host.xyz(), rgb, -1));
    EXPECT_EQ(rgb[1], 117.0);
}

TEST_F(WhitePointTest, SetGreyWithoutAUsableReadingLeavesTheReferenceCleared) {
    for (const bool negative : {false, true}) {
        SCOPED_TRACE(negative);
        window.cmdSetGrey_Click();  // a good reference first
        ASSERT_GT(srgbConverter().greyReference(), 0.0);
        host.dark = !negative;
        host.negativeGreen = negative;
        window.cmdSetGrey_Click();
        EXPECT_EQ(srgbConverter().greyReference(), 0.0);
        // Colours go on being normalised by their brightest channel.
        std::array<double, 3> rgb{};
        EXPECT_TRUE(xyzToSrgb({20.0, 21.0, 23.0}, rgb, -1));
        host.dark = false;
        host.negativeGreen = false;
    }
}

TEST_F(WhitePointTest, CalibrationRecordsSevenPatchesAndFitsTheMatrix) {
    child<QCheckBox>("cbLoopBorder")->setChecked(true);
    host.log.clear();
    child<QPushButton>("cmdCalibrate")->click();
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"clr", "reset trip", "ccm 1", "filter 1", "hold range"}));
    EXPECT_FALSE(child<QCheckBox>("cbLoopBorder")->isChecked());
    EXPECT_FALSE(child<QTimer>("tmrLoopSrgb")->isActive());
    auto* timer = child<QTimer>("tmrCalRGB");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 5000);
    EXPECT_EQ(rgbOf(window.patchColour()), (std::array<int, 3>{255, 0, 0}));

    // A second "Calibrate" while one runs changes nothing.
    window.tmrCalRGB_Timer();
    child<QPushButton>("cmdCalibrate")->click();
    EXPECT_EQ(window.worksheetRows().size(), 1U);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "clr"), 1);

    // Each tick records the patch shown since the last one and shows the next.
    for (int k = 1; k < 7; ++k) {
        EXPECT_EQ(rgbOf(window.patchColour()),
                  (std::array<int, 3>{kPatchPresets[static_cast<std::size_t>(k)].red,
                                      kPatchPresets[static_cast<std::size_t>(k)].green,
                                      kPatchPresets[static_cast<std::size_t>(k)].blue}));
        window.tmrCalRGB_Timer();
    }
    EXPECT_FALSE(window.calibrating());
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(window.patchIndex(), 0);

    const auto& rows = window.worksheetRows();
    ASSERT_EQ(rows.size(), 7U);
    EXPECT_NEAR(rows[6].target[0], 0.9505, 5e-5);
    EXPECT_DOUBLE_EQ(rows[6].target[1], 1.0);
    EXPECT_NEAR(rows[6].target[2], 1.0891, 5e-5);
    EXPECT_NEAR(rows[0].target[0], 0.41232, 1e-5);
    // The measured columns are the channels of each patch, identity matrix.
    EXPECT_NEAR(rows[1].measured[1],
                FakeHost::kSensor[1][0] * rows[1].target[0] +
                    FakeHost::kSensor[1][1] * rows[1].target[1] +
                    FakeHost::kSensor[1][2] * rows[1].target[2],
                1e-12);

    // The fit recovers the inverse of the sensor's response, offsets 0.
    const auto& fit = window.worksheetFit();
    ASSERT_TRUE(fit);
    EXPECT_EQ(host.matrix, fit->matrix);
    for (std::size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(fit->matrix[r][3], 0.0);
        for (std::size_t c = 0; c < 3; ++c) {
            double product = 0.0;
            for (std::size_t j = 0; j < 3; ++j)
                product += fit->matrix[r][j] * FakeHost::kSensor[j][c];
            EXPECT_NEAR(product, r == c ? 1.0 : 0.0, 1e-3) << r << c;
        }
    }
    ASSERT_EQ(fit->residual.size(), 7U);
    for (const auto& res : fit->residual)
        for (double d : res)
            EXPECT_LT(std::abs(d), 1e-3);

    // Then "Set Grey" in the range the patches were read in, the range let
    // go, the loop from red, the xy diagram.
    EXPECT_EQ(host.waitedMs, 3200);
    EXPECT_EQ(host.heldWaitMs, 3200);
    EXPECT_FALSE(host.held);
    EXPECT_EQ(
        std::vector<std::string>(host.log.end() - 4, host.log.end()),
        (std::vector<std::string>{"set in range 1", "release range", "trip 20", "display 1"}));
    EXPECT_GT(srgbConverter().greyReference(), 0.0);
    EXPECT_TRUE(child<QCheckBox>("cbLoopBorder")->isChecked());
    EXPECT_EQ(rgbOf(window.patchColour()), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(host.log.back(), "display 1");
    EXPECT_TRUE(messages.shown().empty());

    // The white patch now reads Y ≈ 1000 at the D65 white.
    child<QCheckBox>("cbLoopBorder")->setChecked(false);
    child<QPushButton>("cmdSetColor_6")->click();
    const Vec3 xyz = host.xyz();
    const double sum = xyz[0] + xyz[1] + xyz[2];
    EXPECT_NEAR(xyz[1], 1000.0, 10.0);
    EXPECT_NEAR(xyz[0] / sum, 0.3127, 0.003);
    EXPECT_NEAR(xyz[1] / sum, 0.3290, 0.003);
}

TEST_F(WhitePointTest, CalibrationWithoutLightGivesNoMatrixAndSaysSo) {
    host.dark = true;
    calibrate();
    EXPECT_FALSE(window.worksheetFit());
    EXPECT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "set in range 1"), 0);
    EXPECT_EQ(host.log.back(), "display 1");
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "release range"), 1);
    EXPECT_EQ(host.matrix[0][0], 1.0);  // the identity stays
    EXPECT_FALSE(window.calibrating());
}

TEST_F(WhitePointTest, WorksheetIsSavedAsCsv) {
    calibrate();
    const std::string csv = worksheetCsv(window.worksheetRows(), window.worksheetFit());
    std::istringstream in(csv);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 12U);
    EXPECT_EQ(lines[0],
              "patch,target X,target Y,target Z,red,green,blue,residual X,residual Y,residual Z");
    EXPECT_THAT(lines[7], testing::StartsWith("White,0.95045"));
    EXPECT_EQ(std::count(lines[7].begin(), lines[7].end(), ','), 9);
    EXPECT_EQ(lines[8], "matrix,red,green,blue,offset");
    EXPECT_THAT(lines[9], testing::StartsWith("X,"));
    EXPECT_THAT(lines[9], testing::EndsWith(",0"));

    // Numbers read back exactly.
    std::istringstream row(lines[1]);
    std::string cell;
    std::getline(row, cell, ',');
    EXPECT_EQ(cell, "Red");
    for (std::size_t j = 0; j < 3; ++j) {
        std::getline(row, cell, ',');
        EXPECT_EQ(std::stod(cell), window.worksheetRows()[0].target[j]);
    }

    // Rows without a fit leave the residuals empty and no matrix.
    const std::string partial = worksheetCsv({window.worksheetRows()[0]}, std::nullopt);
    EXPECT_THAT(partial, testing::EndsWith(",,,\n"));
    EXPECT_EQ(std::count(partial.begin(), partial.end(), '\n'), 2);

    const auto path = std::filesystem::temp_directory_path() / "chroma_whitepoint_worksheet.csv";
    ASSERT_TRUE(window.saveWorksheet(path.string()));
    std::ifstream file(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, csv);
    std::filesystem::remove(path);

    EXPECT_FALSE(window.saveWorksheet("/nonexistent-folder/worksheet.csv"));
    EXPECT_EQ(messages.shown().size(), 1U);
}

// The colour the window shows at a point of its own.
QColor shownAt(QWidget& window, QPoint at) {
    return window.grab().toImage().pixelColor(at);
}

void pressKey(QWidget& target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &press);
}

TEST_F(WhitePointTest, ControlsSitBesideAPatchThatNothingCovers) {
    window.show();
    window.cmdSetColor_Click(4);  // magenta
    QCoreApplication::processEvents();
    const QSize opened = window.size();
    const QSize sizes[] = {opened, {opened.width() + 300, opened.height() + 200}, {1, 1}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        window.resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(test::cutOffControls(window), std::vector<std::string>{});
        for (const char* name :
             {"cmdSetColor_0", "cmdSetColor_7", "cmdSetGrey", "cmdCalibrate", "cbLoopBorder",
              "hscRGB_0", "hscRGB_3", "tbRGB_0", "tbRGB_2", "cmdFullScreen"})
            EXPECT_TRUE(child<QWidget>(name)->isVisible()) << name;
        const QRect patch = window.patchArea();
        ASSERT_FALSE(patch.isEmpty());
        EXPECT_TRUE(window.rect().contains(patch));
        EXPECT_GE(patch.height(), 48);
        EXPECT_EQ(test::overlapping(window, patch), std::vector<std::string>{});
        // the patch area shows the patch colour; the controls do not sit on it
        EXPECT_EQ(shownAt(window, patch.center()), QColor(255, 0, 255));
        EXPECT_EQ(shownAt(window, patch.bottomRight()), QColor(255, 0, 255));
        EXPECT_NE(shownAt(window, test::inWindow(window, *child<QWidget>("cmdSetGrey")).center()),
                  QColor(255, 0, 255));
    }
    EXPECT_EQ(child<QPushButton>("cmdFullScreen")->text().remove(QLatin1Char('&')),
              "Full-screen patch");
}

TEST_F(WhitePointTest, FullScreenPatchHidesTheControlsAndGoesBackToTheWindow) {
    // How the user enters the full-screen patch and how back, and where the
    // key goes (the focus widget passes it on to the window).
    const struct {
        const char* way;
        std::function<void()> enter, leave;
    } ways[] = {
        {"button, then Esc", [&] { child<QPushButton>("cmdFullScreen")->click(); },
         [&] { pressKey(window, Qt::Key_Escape); }},
        {"F11 in a text box, then F11", [&] { pressKey(*box(0), Qt::Key_F11); },
         [&] { pressKey(window, Qt::Key_F11); }},
        {"the main window's call, on and off", [&] { window.showPatchFullScreen(true); },
         [&] { window.showPatchFullScreen(false); }},
    };
    window.show();
    const QRect former(40, 60, window.width() + 80, window.height() + 40);
    window.setGeometry(former);
    QCoreApplication::processEvents();
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        window.cmdSetColor_Click(3);  // cyan
        w.enter();
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.patchFullScreen());
        EXPECT_TRUE(window.isFullScreen());
        EXPECT_EQ(window.geometry(), window.screen()->geometry());
        EXPECT_EQ(test::shownControls(window), std::vector<std::string>{});
        EXPECT_EQ(window.patchArea(), window.rect());
        EXPECT_EQ(window.patchColour(), 0xFFFF00);
        EXPECT_EQ(window.screenColour(), 0xFFFF00);
        EXPECT_EQ(shownAt(window, QPoint(2, 2)), QColor(0, 255, 255));
        EXPECT_EQ(shownAt(window, window.rect().center()), QColor(0, 255, 255));
        // Esc while the controls show does nothing
        w.leave();
        QCoreApplication::processEvents();
        EXPECT_FALSE(window.patchFullScreen());
        EXPECT_FALSE(window.isFullScreen());
        EXPECT_EQ(window.geometry(), former);
        EXPECT_EQ(test::cutOffControls(window), std::vector<std::string>{});
        EXPECT_TRUE(child<QWidget>("hscRGB_0")->isVisible());
        EXPECT_TRUE(child<QWidget>("cmdFullScreen")->isVisible());
        EXPECT_EQ(window.patchColour(), 0xFFFF00);
        pressKey(window, Qt::Key_Escape);
        EXPECT_FALSE(window.isFullScreen());
        EXPECT_EQ(window.geometry(), former);
    }
}

TEST_F(WhitePointTest, FullScreenPatchOfAHiddenWindowShowsIt) {
    window.cmdSetColor_Click(6);
    std::vector<std::int32_t> told;
    window.onScreenColour = [&](std::int32_t c) { told.push_back(c); };
    window.showPatchFullScreen(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(told, std::vector<std::int32_t>{0xFFFFFF});
    // closed while full screen, it opens again as a window with its controls
    window.close();
    window.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_TRUE(child<QWidget>("cmdSetGrey")->isVisible());
}

TEST_F(WhitePointTest, SlidersFollowTheWindowWidth) {
    window.show();
    const int margin = window.width() - slider(0)->width();
    window.resize(window.width() + 100, window.height());
    QCoreApplication::processEvents();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(slider(i)->width(), window.width() - margin) << i;
}

}  // namespace
}  // namespace chroma
