// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "MessageBoxes.h"
#include "SnapshotFixtures.h"
#include "UiTestApp.h"
#include "frmSnapshots.h"

namespace chroma {
namespace {

using test::at;
using test::fileText;
using test::illuminantA;
using test::illuminantD65;
using test::writeText;

// Drives the snapshots window through its buttons, table and callbacks, and compares what it shows
// with its list, the kept file and the scripted message boxes. The constructor builds a window
// with make(), which puts it on the file in the temporary directory; a test that needs a second
// window on that file calls make() again. The two counters are shared by the windows made this
// way, so they count callbacks from all of them. The window member is declared last, so it is
// destroyed before the message boxes it was given, the directory and the application guard.
class SnapshotsWindowTest : public ::testing::Test {
  protected:
    SnapshotsWindowTest() { window = make(); }

    // Returns a window with both callbacks wired. The file is read as it stands at this call, so a
    // test that wants certain contents must write them before.
    std::unique_ptr<frmSnapshots> make() {
        auto w = std::make_unique<frmSnapshots>(messages, file);
        // The main window answers a request with its reading.
        frmSnapshots* raw = w.get();
        // The raw pointer is captured because ownership of the window passes to the caller on
        // return. It stays good as long as the callback lives, since the window itself holds the
        // callback.
        w->onTakeRequested = [this, raw] {
            ++takeRequests;
            // The count is already raised here, so odd requests give illuminant A at 1000 lux and
            // even ones D65 at 850 lux. The count also goes into the time, so the second request
            // is stamped at(10, 2, 0, 0, 0).
            raw->take(takeRequests % 2 ? illuminantA(1000.0) : illuminantD65(850.0), "auto range",
                      at(10, takeRequests, 0, 0, 0));
        };
        w->onReferenceChanged = [this] { ++referenceChanges; };
        return w;
    }

    // With no argument this looks in the fixture's own window. Widgets are found by object name,
    // so renaming one in the window means changing it in these tests too.
    QTableWidget* table(frmSnapshots* w = nullptr) const {
        return (w ? w : window.get())->findChild<QTableWidget*>(QStringLiteral("tblSnapshots"));
    }
    QPushButton* button(const char* name) const {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    std::string difference() const {
        return window->findChild<QLabel*>(QStringLiteral("lblDifference"))->text().toStdString();
    }
    // Clears the selection and then adds the rows one at a time in the order given, so the window
    // passes through the smaller selections on the way: {1, 0} is first row 1 alone, then both.
    void select(std::vector<int> rows) {
        table()->clearSelection();
        for (int row : rows)
            table()->selectionModel()->select(
                table()->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QString cell(int row, int column) const { return table()->item(row, column)->text(); }

    test::UiAppGuard app;
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("snapshots.csv"));
    ScriptedMessageBoxes messages;
    int takeRequests = 0;
    int referenceChanges = 0;
    std::unique_ptr<frmSnapshots> window;
};

TEST_F(SnapshotsWindowTest, TakeButtonAndF5AskTheMainWindow) {
    EXPECT_EQ(window->windowTitle(), "Snapshots");
    EXPECT_TRUE(window->windowFlags() & Qt::Window);
    button("btnTake")->click();
    window->show();
    window->activateWindow();
    // Keyboard focus takes effect only in the active window, so the key presses below must wait
    // for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (QWidget* focus :
         {static_cast<QWidget*>(table()), static_cast<QWidget*>(button("btnDelete"))}) {
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F5);
    }
    // One click and one F5 from each of two focused widgets make three requests. Row 1 therefore
    // holds the second answer, D65 at 850 lux, which the cell checks below rely on.
    EXPECT_EQ(takeRequests, 3);
    ASSERT_EQ(window->snapshots().size(), 3U);
    EXPECT_EQ(table()->rowCount(), 3);
    const std::vector<QString> headers{"Label", "Time",  "lux",  "CCT",   "Duv",   "x",
                                       "y",     "u",     "v",    "X",     "Y",     "Z",
                                       "Red",   "Green", "Blue", "Range", "Flags", "Settings"};
    // This must be an assertion that stops the test: the loop below indexes the expected headers
    // by the table's column number.
    ASSERT_EQ(table()->columnCount(), static_cast<int>(headers.size()));
    for (int c = 0; c < table()->columnCount(); ++c)
        EXPECT_EQ(table()->horizontalHeaderItem(c)->text(), headers[static_cast<std::size_t>(c)]);
    EXPECT_EQ(cell(0, frmSnapshots::ColLabel), "Snapshot 1");
    EXPECT_EQ(cell(2, frmSnapshots::ColLabel), "Snapshot 3");
    EXPECT_EQ(cell(1, frmSnapshots::ColCct), "6504");
    EXPECT_EQ(cell(1, frmSnapshots::Colx), "0.3127");
    EXPECT_EQ(cell(1, frmSnapshots::ColLux), "850.00");
    EXPECT_EQ(cell(1, frmSnapshots::ColSettings), "auto range");
    // The expected time is converted to local time as well, so the check holds in whatever time
    // zone the test runs.
    EXPECT_EQ(cell(1, frmSnapshots::ColTime),
              at(10, 2, 0, 0, 0).toLocalTime().toString("yyyy-MM-dd HH:mm:ss"));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(SnapshotsWindowTest, TwoSelectedShowLowerMinusUpper) {
    button("btnTake")->click();                                   // A
    button("btnTake")->click();                                   // D65
    table()->item(0, frmSnapshots::ColLabel)->setText("A lamp");  // as the user's edit
    EXPECT_EQ(window->snapshots()[0].label, "A lamp");
    const std::string none = "Select two snapshots to compare them.";
    EXPECT_EQ(difference(), none);
    select({0});
    EXPECT_EQ(difference(), none);
    // The signs follow lower minus upper: CCT is 6504 - 2856 = +3648 K. The lux change is relative
    // to A, (850 - 1000) / 1000 = -15.0 %, and the u'v' figure is a distance, so it carries no
    // sign.
    const std::string dToA =
        "B \u2212 A, B = \"Snapshot 2\" (lower row), A = \"A lamp\" (upper row):\n"
        "\u0394x \u22120.1349  \u0394y \u22120.0784  \u0394u\u2032v\u2032 0.0807  "
        "\u0394CCT +3648 K  \u0394Duv +0.0032  \u0394lux \u221215.0 %";
    select({1, 0});  // selected in any order: the lower row is B
    EXPECT_EQ(difference(), dToA);
    select({0, 1});
    EXPECT_EQ(difference(), dToA);
    button("btnTake")->click();  // a third one does not change the selection
    EXPECT_EQ(difference(), dToA);
    // The comparison needs exactly two rows, so three give the same prompt as none or one.
    select({0, 1, 2});
    EXPECT_EQ(difference(), none);
}

TEST_F(SnapshotsWindowTest, UnsoundSnapshotsAreNamedAndNotComparedUnlessIncluded) {
    button("btnTake")->click();  // A
    Measurement cut = illuminantD65(700.0);
    cut.maxCode = 4095;
    // One code equal to maxCode is enough for the saturated flag, though the other two are well
    // below it.
    cut.codes = {4095, 3000, 2000};
    // Handing the reading over directly bypasses the request callback, so takeRequests stays at 1.
    // The label is still "Snapshot 2", because the window does the numbering.
    window->take(cut, "auto range", at(10, 5, 0, 0, 0));
    EXPECT_EQ(table()->item(1, frmSnapshots::ColFlags)->text(), "saturated");
    EXPECT_EQ(table()->item(0, frmSnapshots::ColFlags)->text(), "");
    select({0, 1});
    const std::string head =
        "B \u2212 A, B = \"Snapshot 2\" (lower row), A = \"Snapshot 1\" (upper row):\n";
    EXPECT_EQ(difference(), head + "not compared, B is unsound (saturated)");
    auto* include = window->findChild<QCheckBox*>(QStringLiteral("cbIncludeUnsound"));
    ASSERT_NE(include, nullptr);
    const int before = referenceChanges;
    include->setChecked(true);
    EXPECT_TRUE(window->includeUnsound());
    // Searching backwards from position 0 can match only at the start, so this tests the prefix:
    // the same heading, now followed by figures in place of the refusal.
    EXPECT_EQ(difference().rfind(head + "\u0394x ", 0), 0u) << difference();
    // The callback runs although no reference is marked here; changing the option is enough.
    EXPECT_EQ(referenceChanges, before + 1);  // the main window's line follows
}

TEST_F(SnapshotsWindowTest, ReferenceMarkAndClear) {
    for (int i = 0; i < 3; ++i)
        button("btnTake")->click();
    QPushButton* mark = button("btnReference");
    select({1});
    // The ampersand marks the button's keyboard mnemonic and is removed so that the comparison
    // does not depend on which letter carries it.
    EXPECT_EQ(mark->text().remove(QLatin1Char('&')), "Mark as reference");
    mark->click();
    EXPECT_EQ(referenceChanges, 1);
    ASSERT_NE(window->reference(), nullptr);
    EXPECT_EQ(window->reference()->label, "Snapshot 2");
    EXPECT_EQ(mark->text().remove(QLatin1Char('&')), "Clear reference");
    EXPECT_NE(table()->verticalHeaderItem(1)->text(), table()->verticalHeaderItem(0)->text());
    // The button's text depends on the selected row: it offers to clear only on the reference
    // itself, and on another row it offers to mark, even while a reference exists.
    select({2});
    EXPECT_EQ(mark->text().remove(QLatin1Char('&')), "Mark as reference");
    mark->click();  // moves the mark
    // Moving the mark from one row to another is told once, not as a clearing followed by a
    // marking.
    EXPECT_EQ(referenceChanges, 2);
    EXPECT_EQ(window->reference()->label, "Snapshot 3");
    // The main window's line shows the reference's label: an edit is told.
    table()->item(2, frmSnapshots::ColLabel)->setText("Window light");
    EXPECT_EQ(referenceChanges, 3);
    EXPECT_EQ(window->reference()->label, "Window light");
    table()->item(0, frmSnapshots::ColLabel)->setText("Other");
    // Row 0 is not the reference, so editing its label leaves the count at 3.
    EXPECT_EQ(referenceChanges, 3);
    select({2});
    mark->click();
    EXPECT_EQ(referenceChanges, 4);
    EXPECT_EQ(window->reference(), nullptr);
    select({0, 1});
    // A reference is a single snapshot, so two selected rows leave nothing to mark.
    EXPECT_FALSE(mark->isEnabled());
}

TEST_F(SnapshotsWindowTest, DeleteAsksFirst) {
    for (int i = 0; i < 3; ++i)
        button("btnTake")->click();
    select({0});
    button("btnReference")->click();
    // Marking the reference has already raised the count. Starting again from zero lets the check
    // at the end count the deletion alone.
    referenceChanges = 0;

    // The rows are not adjacent on purpose. Once row 0 is gone, the old row 2 is row 1, so a
    // deletion that went upwards by the old numbers would miss it. "Snapshot 2" must be the one
    // left.
    select({0, 2});
    messages.answer(MessageAnswer::Cancel);
    button("btnDelete")->click();
    EXPECT_EQ(window->snapshots().size(), 3U);
    messages.answer(MessageAnswer::Ok);
    // The cancelled click has left the selection as it was, so the same two rows are deleted now.
    // Each click asks once, however many rows are selected.
    button("btnDelete")->click();
    ASSERT_EQ(messages.shown().size(), 2U);
    EXPECT_EQ(messages.shown()[1].buttons, MessageButtons::OkCancel);
    ASSERT_EQ(window->snapshots().size(), 1U);
    EXPECT_EQ(window->snapshots()[0].label, "Snapshot 2");
    EXPECT_EQ(table()->rowCount(), 1);
    EXPECT_EQ(cell(0, frmSnapshots::ColLabel), "Snapshot 2");
    // The reference went with its snapshot.
    EXPECT_EQ(window->reference(), nullptr);
    EXPECT_EQ(referenceChanges, 1);
    EXPECT_FALSE(button("btnDelete")->isEnabled());
}

TEST_F(SnapshotsWindowTest, ASecondWindowOnTheFileShowsTheSame) {
    for (int i = 0; i < 3; ++i)
        button("btnTake")->click();
    // The comma and the quotation marks have to survive the CSV file's quoting for the second
    // window to show the same label.
    table()->item(1, frmSnapshots::ColLabel)->setText("D65, \"daylight\"");
    select({1});
    button("btnReference")->click();
    // The first window is still open, so the second can match it only if takes, label edits and
    // the reference mark reach the file as they happen.
    const auto second = make();
    ASSERT_EQ(second->snapshots().size(), 3U);
    for (std::size_t i = 0; i < 3; ++i)
        test::expectSameSnapshot(second->snapshots()[i], window->snapshots()[i]);
    ASSERT_NE(second->reference(), nullptr);
    EXPECT_EQ(second->reference()->label, "D65, \"daylight\"");
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < frmSnapshots::ColumnCount; ++col)
            EXPECT_EQ(table(second.get())->item(row, col)->text(), cell(row, col));
    EXPECT_EQ(table(second.get())->verticalHeaderItem(1)->text(),
              table()->verticalHeaderItem(1)->text());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(SnapshotsWindowTest, ExportAndImportThroughTheChoosers) {
    button("btnTake")->click();
    button("btnTake")->click();
    QString answer;
    std::vector<QString> titles;
    // Both choosers share the local variables by reference: assigning to answer later changes what
    // the next dialog returns, and an empty answer stands for a cancelled dialog.
    window->chooseSaveFile = window->chooseOpenFile = [&](const QString& title, const QString&) {
        titles.push_back(title);
        return answer;
    };
    button("btnExport")->click();  // cancelled
    EXPECT_FALSE(QFile::exists(dir.filePath("out.csv")));
    answer = dir.filePath("out.csv");
    button("btnExport")->click();
    EXPECT_EQ(fileText(answer), fileText(file));
    button("btnImport")->click();
    // Import adds to the list and does not drop duplicates: the two snapshots just exported come
    // back as two more, 2 + 2 = 4.
    EXPECT_EQ(window->snapshots().size(), 4U);
    EXPECT_EQ(table()->rowCount(), 4);
    EXPECT_EQ(titles.size(), 3U);

    // The file now exists but holds nothing. Importing it must leave the four snapshots alone and
    // show one message.
    writeText(answer, "");
    button("btnImport")->click();
    EXPECT_EQ(window->snapshots().size(), 4U);
    ASSERT_EQ(messages.texts().size(), 1U);
    EXPECT_NE(messages.texts()[0].find("the file is empty"), std::string::npos);
}

// A second copy's window on the same kept file: what one takes, the other
// shows when it is activated, and a snapshot taken in the other after it
// comes in below it, numbered on.
TEST_F(SnapshotsWindowTest, TwoCopiesShowEachOthersSnapshots) {
    // Made before anything is taken, so it starts with no rows and has to pick up the rest later.
    std::unique_ptr<frmSnapshots> other = make();
    button("btnTake")->click();
    button("btnTake")->click();
    ASSERT_EQ(table(other.get())->rowCount(), 0);
    QEvent activate(QEvent::WindowActivate);
    // The event is delivered directly and handled before the call returns, so the test needs no
    // real change of the active window.
    QApplication::sendEvent(other.get(), &activate);
    ASSERT_EQ(table(other.get())->rowCount(), 2);
    EXPECT_EQ(table(other.get())->item(1, frmSnapshots::ColLabel)->text(), "Snapshot 2");

    button("btnTake")->click();
    // No activation comes before this take, so the take itself has to bring in "Snapshot 3" from
    // the file before it numbers its own "Snapshot 4".
    other->take(illuminantD65(400.0), "fixed range", at(11, 0, 0, 0, 0));
    ASSERT_EQ(table(other.get())->rowCount(), 4);
    EXPECT_EQ(table(other.get())->item(2, frmSnapshots::ColLabel)->text(), "Snapshot 3");
    EXPECT_EQ(table(other.get())->item(3, frmSnapshots::ColLabel)->text(), "Snapshot 4");
    EXPECT_TRUE(messages.shown().empty());
}

// A snapshot taken with the window full moves the oldest to the archive: the
// table loses their rows and gains the new one, and shows the store's list
// row by row, the reference (the fourth, never archived) in bold.
TEST_F(SnapshotsWindowTest, ASnapshotPastTheBoundDropsTheArchivedRows) {
    // The list is prepared in the file itself, so the fixture's window goes first and a new one
    // reads the finished file.
    window.reset();
    {
        SnapshotList list;
        for (std::size_t i = 0; i < SnapshotStore::kKeptAtMost; ++i)
            list.snapshots.push_back({illuminantA(100.0 + static_cast<double>(i)),
                                      "Snapshot " + std::to_string(i + 1),
                                      at(8, 0, 0, 0, 0).addSecs(static_cast<qint64>(i)), ""});
        // The index counts from zero, so this is "Snapshot 4".
        list.reference = 3;
        writeText(file, snapshotsCsv(list));
    }
    window = make();
    ASSERT_EQ(table()->rowCount(), static_cast<int>(SnapshotStore::kKeptAtMost));
    window->take(illuminantD65(), "auto range", at(9, 0, 0, 0, 0));
    const auto& kept = window->snapshots();
    ASSERT_EQ(kept.size(), SnapshotStore::kKeptAfterBound);
    ASSERT_EQ(table()->rowCount(), static_cast<int>(kept.size()));
    for (int row = 0; row < table()->rowCount(); ++row)
        ASSERT_EQ(cell(row, frmSnapshots::ColLabel).toStdString(),
                  kept[static_cast<std::size_t>(row)].label)
            << row;
    // The three snapshots above the reference are archived, which brings it from row 3 to row 0.
    // The bold type must move with it and not stay on the old row number.
    EXPECT_EQ(cell(0, frmSnapshots::ColLabel), "Snapshot 4");
    EXPECT_TRUE(table()->item(0, frmSnapshots::ColLabel)->font().bold());
    EXPECT_FALSE(table()->item(1, frmSnapshots::ColLabel)->font().bold());
    // Numbering goes on from the highest label and not from the shortened list's length, so the
    // new row is one past the bound.
    EXPECT_EQ(cell(table()->rowCount() - 1, frmSnapshots::ColLabel),
              QString::fromStdString("Snapshot " + std::to_string(SnapshotStore::kKeptAtMost + 1)));
    // The file says the same when read again.
    SnapshotStore again(messages, file);
    ASSERT_EQ(again.snapshots().size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        test::expectSameSnapshot(again.snapshots()[i], kept[i]);
    // The saved reference index must be the one in the shortened list: 0, not the 3 written at the
    // start.
    EXPECT_EQ(again.referenceIndex(), std::optional<std::size_t>(0));
}

}  // namespace
}  // namespace chroma
