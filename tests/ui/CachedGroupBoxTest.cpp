// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "CachedGroupBox.h"
#include "PaintWatch.h"
#include "UiTestApp.h"

namespace chroma {
namespace {

// A plain group box and a cached one side by side, with the same title,
// size and label inside; a cached one filled with a colour beside a plain one
// whose palette carries that colour.
struct Pair {
    explicit Pair(const QColor& fill = {}) {
        auto* layout = new QHBoxLayout(&window);
        plain = new QGroupBox(QStringLiteral("RGB Codes"), &window);
        plain->setAutoFillBackground(true);
        cached = new CachedGroupBox(QStringLiteral("RGB Codes"), &window);
        if (fill.isValid()) {
            QPalette p = plain->palette();
            p.setColor(QPalette::Window, fill);
            plain->setPalette(p);
            cached->setFill(fill);
        }
        for (QGroupBox* box : {plain, static_cast<QGroupBox*>(cached)}) {
            box->setFixedSize(180, 90);
            auto* label = new QLabel(QStringLiteral("255.0"), box);
            label->move(20, 40);
            layout->addWidget(box);
        }
        window.show();
        test::settle();
    }
    void retitle(const QString& title) {
        plain->setTitle(title);
        cached->setTitle(title);
        test::settle();
    }
    QWidget window;
    QGroupBox* plain = nullptr;
    CachedGroupBox* cached = nullptr;
};

// The largest difference of a channel between two pictures of one size.
int largestStep(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

TEST(CachedGroupBox, LooksLikeAPlainGroupBoxWholeAndAfterPartialRepaints) {
    test::uiApp();
    for (const QColor& fill : {QColor(), QColor(0xff, 0xc4, 0x8c), QColor(0x10, 0x20, 0x30)}) {
        SCOPED_TRACE(fill.isValid() ? fill.name().toStdString() : "no fill");
        Pair pair(fill);
        // The same pixels, but for a channel rounded one step the other way
        // where the style's shade is blended in two steps.
        const auto same = [&] {
            const QImage cached = test::onScreen(pair.cached);
            const QImage plain = test::onScreen(pair.plain);
            return cached.size() == plain.size() && largestStep(cached, plain) <= 1;
        };
        EXPECT_TRUE(same());
        // A strip repainted (a bar that shrank), a new title, a new size.
        pair.cached->update(QRect(30, 50, 40, 6));
        test::settle();
        EXPECT_TRUE(same());
        pair.retitle(QStringLiteral("sRGB: Grey dxy=0.01"));
        EXPECT_TRUE(same());
        pair.plain->setFixedSize(220, 100);
        pair.cached->setFixedSize(220, 100);
        test::settle();
        EXPECT_TRUE(same());
        // As large as a box on a large screen: its frame stretched from a
        // small picture, whole and in strips along each side and inside.
        pair.plain->setFixedSize(1500, 700);
        pair.cached->setFixedSize(1500, 700);
        test::settle();
        EXPECT_TRUE(same());
        for (const QRect& strip :
             {QRect(0, 0, 1500, 30), QRect(700, 0, 40, 700), QRect(1480, 300, 20, 50),
              QRect(0, 680, 1500, 20), QRect(400, 300, 300, 8)}) {
            pair.cached->update(strip);
            test::settle();
            EXPECT_TRUE(same());
        }
    }
}

TEST(CachedGroupBox, ANewFillRepaintsTheBoxAndTheSameFillNothing) {
    test::uiApp();
    Pair pair(QColor(0x30, 0x20, 0x10));
    test::PaintWatch watch(&pair.window);
    pair.cached->setFill(QColor(0x30, 0x20, 0x10));
    test::settle();
    EXPECT_EQ(watch.events, 0);
    pair.cached->setFill(QColor(0x31, 0x20, 0x10));
    test::settle();
    EXPECT_GT(watch.events, 0);
    QPalette p = pair.plain->palette();
    p.setColor(QPalette::Window, QColor(0x31, 0x20, 0x10));
    pair.plain->setPalette(p);
    test::settle();
    EXPECT_LE(largestStep(test::onScreen(pair.cached), test::onScreen(pair.plain)), 1);
}

}  // namespace
}  // namespace chroma
