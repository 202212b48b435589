// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The message service's question (OK/Cancel): the real dialog box offers both
// buttons and takes Enter as Cancel; the scripted and headless services answer
// Cancel unless told otherwise, so nothing is ever confirmed unasked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <functional>
#include <sstream>

#include "MessageBoxes.h"
#include "QtMessageBoxes.h"
#include "StreamMessageBoxes.h"
#include "UiTestApp.h"

using namespace chroma;

TEST(MessageBoxes, HeadlessServicesCancelUnansweredQuestions) {
    ScriptedMessageBoxes scripted;
    EXPECT_EQ(scripted.show("Delete?", MessageButtons::OkCancel), MessageAnswer::Cancel);
    scripted.answer(MessageAnswer::Ok);
    EXPECT_EQ(scripted.show("Delete?", MessageButtons::OkCancel), MessageAnswer::Ok);
    EXPECT_EQ(scripted.show("Delete?", MessageButtons::OkCancel), MessageAnswer::Cancel);
    ASSERT_EQ(scripted.shown().size(), 3u);
    EXPECT_EQ(scripted.shown()[0].buttons, MessageButtons::OkCancel);
    // the other kinds answer as before
    EXPECT_EQ(scripted.show("note", MessageButtons::Ok), MessageAnswer::Ok);
    EXPECT_EQ(scripted.show("again?", MessageButtons::RetryCancel), MessageAnswer::Cancel);

    std::ostringstream out;
    StreamMessageBoxes stream(out);
    EXPECT_EQ(stream.show("Delete the calibration file \"a.txt\"?", MessageButtons::OkCancel),
              MessageAnswer::Cancel);
    EXPECT_EQ(stream.show("note", MessageButtons::Ok), MessageAnswer::Ok);
    EXPECT_EQ(out.str(),
              "chroma-meter: Delete the calibration file \"a.txt\"?\n"
              "chroma-meter: note\n");
}

TEST(MessageBoxes, DialogQuestionOffersOkAndCancelWithCancelTheDefault) {
    test::uiApp();
    QtMessageBoxes boxes;
    const struct {
        const char* what;
        std::function<void(QMessageBox&)> press;
        MessageAnswer expected;
    } cases[] = {
        {"Enter",
         [](QMessageBox& box) {
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(&box, &enter);
         },
         MessageAnswer::Cancel},
        {"Escape",
         [](QMessageBox& box) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&box, &escape);
         },
         MessageAnswer::Cancel},
        {"OK", [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); }, MessageAnswer::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMessageBox::StandardButtons offered;
        bool cancelIsDefault = false;
        QString text;
        // runs inside the dialog's own event loop, once the dialog is up
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    auto* box = qobject_cast<QMessageBox*>(w);
                    if (!box || !box->isVisible())
                        continue;
                    offered = box->standardButtons();
                    cancelIsDefault = box->button(QMessageBox::Cancel) &&
                                      box->defaultButton() == box->button(QMessageBox::Cancel);
                    text = box->text();
                    c.press(*box);
                }
            },
            Qt::QueuedConnection);
        EXPECT_EQ(boxes.show("Delete the calibration file \"a.txt\"?", MessageButtons::OkCancel),
                  c.expected);
        EXPECT_EQ(offered, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_TRUE(cancelIsDefault);
        EXPECT_EQ(text, "Delete the calibration file \"a.txt\"?");
    }
}
