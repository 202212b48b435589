// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "PaintWatch.h"
#include "UiTestApp.h"
#include "ValueLabel.h"

namespace chroma {
namespace {

// A plain label and a value label side by side, of one size, font and
// alignment.
struct Pair {
    Pair(const QFont& font, Qt::Alignment align) {
        auto* layout = new QHBoxLayout(&window);
        plain = new QLabel(&window);
        value = new ValueLabel(&window);
        for (QLabel* l : {plain, static_cast<QLabel*>(value)}) {
            l->setFont(font);
            l->setAlignment(align);
            l->setAutoFillBackground(true);
            l->setFixedSize(200, 30);
            layout->addWidget(l);
        }
        window.show();
        test::settle();
    }
    void setText(const QString& t) {
        plain->setText(t);
        value->setText(t);
        test::settle();
    }
    QWidget window;
    QLabel* plain = nullptr;
    ValueLabel* value = nullptr;
};

// Where a picture's ink lies (the pixels darker than its corner by more
// than a third of the range) and how much of it there is.
struct Ink {
    QRect box;
    long long amount = 0;
};
Ink inkOf(const QImage& image) {
    Ink ink;
    const int background = qGray(image.pixel(0, 0));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int d = background - qGray(image.pixel(x, y));
            ink.amount += std::max(d, 0);
            if (d > 85)
                ink.box |= QRect(x, y, 1, 1);
        }
    return ink;
}

// The same text in the same place and weight: every edge of its ink within
// a pixel (a glyph placed a fraction of a pixel away antialiases its edge
// over the next one), the ink within 3 %.
testing::AssertionResult drawnAlike(QWidget* plain, QWidget* value) {
    const Ink a = inkOf(test::onScreen(plain));
    const Ink b = inkOf(test::onScreen(value));
    const auto near = [](int p, int q) { return std::abs(p - q) <= 1; };
    if (a.box.isNull() != b.box.isNull() ||
        (!a.box.isNull() &&
         !(near(a.box.left(), b.box.left()) && near(a.box.right(), b.box.right()) &&
           near(a.box.top(), b.box.top()) && near(a.box.bottom(), b.box.bottom()))) ||
        std::abs(a.amount - b.amount) > a.amount * 3 / 100)
        return testing::AssertionFailure()
               << "plain ink " << a.amount << " in (" << a.box.left() << "," << a.box.top() << ")-("
               << a.box.right() << "," << a.box.bottom() << "), value ink " << b.amount << " in ("
               << b.box.left() << "," << b.box.top() << ")-(" << b.box.right() << ","
               << b.box.bottom() << ")";
    return testing::AssertionSuccess();
}

// Counts the layout requests its parent is sent.
struct LayoutRequests : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

TEST(ValueLabel, DrawsItsTextWhereAndAsAPlainLabelDoes) {
    test::uiApp();
    QFont mono(QStringLiteral("Courier New"), 10);
    mono.setStyleHint(QFont::Monospace);
    mono.setFixedPitch(true);
    QFont big(QStringLiteral("Courier New"), 20);
    big.setStyleHint(QFont::Monospace);
    for (const QFont& font : {mono, big, QFont()})
        for (Qt::Alignment align :
             {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignHCenter | Qt::AlignBottom,
              Qt::AlignRight | Qt::AlignTop}) {
            SCOPED_TRACE(font.toString().toStdString() + " " + std::to_string(align));
            Pair pair(font, align);
            for (const QString& t :
                 {QStringLiteral("Lux(Y)=1000"), QStringLiteral("x=0.31271 y=0.32902"),
                  QStringLiteral("255.0"), QStringLiteral("CCT=6504 Duv=-0.0031"), QString()}) {
                pair.setText(t);
                EXPECT_EQ(pair.value->text(), t);
                EXPECT_TRUE(drawnAlike(pair.plain, pair.value)) << t.toStdString();
            }
        }
}

TEST(ValueLabel, ANewNumberPreparesNoGlyphAndAsksForNoLayout) {
    test::uiApp();
    Pair pair(QFont(), Qt::AlignLeft | Qt::AlignVCenter);
    pair.setText(QStringLiteral("X=0123456789.-"));
    const int prepared = pair.value->glyphsPrepared();
    EXPECT_GT(prepared, 0);
    LayoutRequests requests;
    pair.window.installEventFilter(&requests);
    test::PaintWatch watch(pair.value);
    for (const char* t : {"X=1000.5", "X=-98.25", "X=3.14159", "X=0.000"})
        pair.setText(QString::fromLatin1(t));
    EXPECT_EQ(pair.value->glyphsPrepared(), prepared);
    EXPECT_EQ(requests.count, 0);
    EXPECT_GE(watch.events, 4);
    // A new character is prepared once; another font prepares anew.
    pair.setText(QStringLiteral("Y=1"));
    EXPECT_EQ(pair.value->glyphsPrepared(), prepared + 1);
    QFont other = pair.value->font();
    other.setPointSize(other.pointSize() + 4);
    pair.value->setFont(other);
    test::settle();
    EXPECT_GT(pair.value->glyphsPrepared(), prepared + 1);
}

TEST(ValueLabel, RichTextAndPicturesAreDrawnAsAPlainLabelDrawsThem) {
    test::uiApp();
    Pair pair(QFont(), Qt::AlignLeft | Qt::AlignVCenter);
    pair.setText(QStringLiteral("<b>bold</b> 12"));
    EXPECT_EQ(pair.value->glyphsPrepared(), 0);
    EXPECT_EQ(test::onScreen(pair.plain), test::onScreen(pair.value));
}

}  // namespace
}  // namespace chroma
