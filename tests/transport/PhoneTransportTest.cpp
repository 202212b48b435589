// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <string_view>
#include <utility>

#include "ADBUsb.h"
#include "FaultPrinting.h"
#include "MessageBoxes.h"
#include "Transfer.h"

namespace chroma::transport {
namespace {

// The phone transport against a fake debug bridge: a shell script run as a real
// child process (fake_adb.sh describes its modes).
class PhoneTransportTest : public ::testing::Test {
  protected:
    AdbSettings settings(const char* mode, int waitTimeoutMs = 5000) const {
        AdbSettings s;
        s.program = QStringLiteral("/bin/sh");
        s.arguments = {QStringLiteral(FAKE_ADB), QStringLiteral("shell"), logPath(),
                       QString::fromLatin1(mode)};
        s.waitTimeoutMs = waitTimeoutMs;
        return s;
    }
    QString logPath() const { return dir.filePath(QStringLiteral("lines.log")); }
    QStringList logged() const {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }
    static std::int32_t transfer(ADBUsb& adb, std::int32_t kind, std::int32_t reg,
                                 std::int32_t& value) {
        std::vector<std::int32_t> data{value};
        const std::int32_t status = adb.DllCallBack(kind, reg, data);
        value = data[0];
        return status;
    }

    QTemporaryDir dir;
    ScriptedMessageBoxes messages;
};

const QStringList kSetup = {
    QStringLiteral("echo 4-0044> /sys/bus/i2c/drivers/tcx40230/unbind"),
    QStringLiteral("busybox cp /mnt/sdcard/i2ctools/i2cget /data/i2cget"),
    QStringLiteral("chmod 777 /data/i2cget"),
    QStringLiteral("busybox cp /mnt/sdcard/i2ctools/i2cset /data/i2cset"),
    QStringLiteral("chmod 777 /data/i2cset"),
};

TEST_F(PhoneTransportTest, TransfersBecomeI2cToolCommandLines) {
    {
        ADBUsb adb(messages, settings("phone"));
        EXPECT_FALSE(adb.connected());
        std::int32_t v = 5;
        EXPECT_EQ(transfer(adb, kWriteByte, 0x01, v), kTransferAck);
        EXPECT_TRUE(adb.connected());
        EXPECT_FALSE(adb.noUsb());
        v = 0x1234;
        EXPECT_EQ(transfer(adb, kWriteWord, 0x02, v), kTransferAck);
        v = 0;
        EXPECT_EQ(transfer(adb, kReadByte, 0x09, v), kTransferAck);
        EXPECT_EQ(v, 63);
        EXPECT_EQ(transfer(adb, kReadWord, 0x0B, v), kTransferAck);
        EXPECT_EQ(v, 43981);
        // The device address is kept but changes no command line.
        v = 0;
        EXPECT_EQ(transfer(adb, kSetAddress, 0x88, v), kTransferAck);
        EXPECT_EQ(transfer(adb, kGetAddress, 0, v), kTransferAck);
        EXPECT_EQ(v, 0x88);
        EXPECT_EQ(transfer(adb, kReadByte, 0x09, v), kTransferAck);
        v = 1;
        EXPECT_EQ(transfer(adb, kPageWrite1, 0, v), kTransferAck);  // not carried
    }
    QStringList expected = kSetup;
    expected << QStringLiteral("./data/i2cset -y 4 0x44 1 5 b")
             << QStringLiteral("./data/i2cset -y 4 0x44 2 4660 w")
             << QStringLiteral("./data/i2cget -y 4 0x44 9 b")
             << QStringLiteral("./data/i2cget -y 4 0x44 11 w")
             << QStringLiteral("./data/i2cget -y 4 0x44 9 b") << QStringLiteral("exit");
    EXPECT_EQ(logged(), expected);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(PhoneTransportTest, ShellNoiseIsSkippedAndGarbledAnswersReadAsZero) {
    ADBUsb noisy(messages, settings("noisy"));
    std::int32_t v = 0;
    transfer(noisy, kReadByte, 0x09, v);
    EXPECT_EQ(v, 63);
    transfer(noisy, kReadWord, 0x09, v);
    EXPECT_EQ(v, 43981);

    ADBUsb garbled(messages, settings("garbled"));
    v = 7;
    EXPECT_EQ(transfer(garbled, kReadByte, 0x09, v), kTransferAck);
    EXPECT_EQ(v, 0);
    v = 7;
    EXPECT_EQ(transfer(garbled, kReadWord, 0x09, v), kTransferAck);
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(garbled.connected());
}

TEST_F(PhoneTransportTest, AnswersAsThePhonePrintsThem) {
    EXPECT_EQ(parseByteAnswer(QStringLiteral("0x3f")), 63);
    EXPECT_EQ(parseByteAnswer(QStringLiteral(" 0xFF\r")), 255);
    EXPECT_EQ(parseByteAnswer(QStringLiteral("3f")), 0);
    EXPECT_EQ(parseByteAnswer(QStringLiteral("0x123")), 0);
    EXPECT_EQ(parseWordAnswer(QStringLiteral("0xabcd")), 43981u);
    EXPECT_EQ(parseWordAnswer(QStringLiteral("0x00ff")), 255u);
    EXPECT_EQ(parseWordAnswer(QStringLiteral("0xab")), 0u);
    EXPECT_EQ(parseWordAnswer(QStringLiteral("Error: Read failed")), 0u);
}

TEST_F(PhoneTransportTest, NoPhoneAsksRetryOrCancel) {
    struct Case {
        const char* mode;
        int waitTimeoutMs;
    };
    // The bridge ends at once, prints an error and ends, or never says a word.
    for (const Case c : {Case{"dies", 5000}, Case{"no-phone", 5000}, Case{"silent", 50}}) {
        SCOPED_TRACE(c.mode);
        messages.clear();
        messages.answer(MessageAnswer::Retry);
        ADBUsb adb(messages, settings(c.mode, c.waitTimeoutMs));
        std::int32_t v = 9;
        EXPECT_EQ(transfer(adb, kReadByte, 0, v), kNoDevice);
        EXPECT_EQ(v, 9);
        EXPECT_TRUE(adb.noUsb());
        EXPECT_FALSE(adb.connected());
        // Retry once, then the default Cancel.
        ASSERT_EQ(messages.shown().size(), 2u);
        EXPECT_EQ(messages.shown()[0].text,
                  "Phone not detected. Make sure it\\nis connected and debug enabled.");
        EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::RetryCancel);
    }
}

TEST_F(PhoneTransportTest, BridgeThatCannotStartIsAMissWithoutAMessage) {
    AdbSettings s = settings("phone");
    s.program = dir.filePath(QStringLiteral("no-such-adb"));
    ADBUsb adb(messages, s);
    std::int32_t v = 0;
    EXPECT_EQ(transfer(adb, kReadByte, 0, v), kNoDevice);
    EXPECT_TRUE(adb.noUsb());
    EXPECT_TRUE(messages.shown().empty());
}

// A bridge that is not there is looked for on every transfer: ten readings'
// worth of tries leave no file open (each failed start of a process used to
// leave a pipe, and a day without the phone ran out of files).
TEST_F(PhoneTransportTest, ABridgeThatIsNotThereLeavesNoFileOpen) {
    const auto openFiles = [] {
        return QDir(QStringLiteral("/proc/self/fd"))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
            .size();
    };
    for (const QString& program :
         {dir.filePath(QStringLiteral("no-such-adb")), QStringLiteral("no-such-adb-on-the-path")}) {
        SCOPED_TRACE(program.toStdString());
        AdbSettings s = settings("phone");
        s.program = program;
        ADBUsb adb(messages, s);
        std::int32_t v = 0;
        transfer(adb, kReadByte, 0, v);
        const auto before = openFiles();
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(transfer(adb, i % 2 ? kReadByte : kWriteByte, 0, v), kNoDevice);
        EXPECT_EQ(openFiles(), before);
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(PhoneTransportTest, ShellLostDuringATransferFailsItIsToldOnceAndReconnectsNextTime) {
    for (const char* mode : {"dies-on-command", "mute-on-command"}) {
        SCOPED_TRACE(mode);
        messages.clear();
        ADBUsb adb(messages, settings(mode, 50));
        std::int32_t v = 21;
        // The phone was there: the transfer failed, it did not find "no device".
        EXPECT_EQ(transfer(adb, kReadWord, 0x09, v), kTransferFailed);
        EXPECT_EQ(v, 21);
        EXPECT_TRUE(adb.noUsb());
        EXPECT_FALSE(adb.connected());
        EXPECT_EQ(messages.texts(), std::vector<std::string>{kPhoneNotDetected});
        // The next transfer starts a new shell, which gets through its set-up
        // (setting the address sends no command that would lose it again).
        const std::uint32_t losses = adb.setupLosses();
        EXPECT_EQ(transfer(adb, kSetAddress, 0x88, v), kTransferAck);
        EXPECT_TRUE(adb.connected());
        EXPECT_FALSE(adb.noUsb());
        EXPECT_EQ(adb.setupLosses(), losses + 1);  // a new shell: set the chip up again
        // Lost again before the phone answered anything: not told again.
        v = 1;
        EXPECT_EQ(transfer(adb, kWriteByte, 0x01, v), kTransferFailed);
        EXPECT_EQ(messages.shown().size(), 1u);
    }
}

TEST_F(PhoneTransportTest, ChattyShellHoldsEachTransferNoLongerThanItsWait) {
    // Simulated time: every look at the clock is 10 ms later. The shell never
    // stops printing, so the wait ends by the clock, not by a quiet shell.
    std::int64_t now = 0;
    AdbSettings s = settings("chatty-on-command", 1000);
    s.clockMs = [&now] { return now += 10; };
    ADBUsb adb(messages, s);
    std::int32_t v = 0;
    ASSERT_EQ(transfer(adb, kSetAddress, 0x88, v), kTransferAck);  // connected
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::int64_t before = now;
        v = 7;
        EXPECT_EQ(transfer(adb, kReadByte, 0x09, v), kTransferFailed);
        EXPECT_EQ(v, 7);
        // One wait of a second for the echo and the answer together; after
        // the first, the transfer also starts a new shell, whose set-up is
        // answered (and is a wait of its own, of a second at most).
        EXPECT_GE(now - before, 1000);
        EXPECT_LE(now - before, i == 0 ? 1010 : 2000);
    }
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kPhoneNotDetected});
}

// What became of a transfer, told inside the transport for each way the phone
// can fail it. The shell echoes each command line; an i2cget's answer is the
// next line without "i2c" in it, "0x" and two (a byte) or four (a word)
// hexadecimal digits.
TEST_F(PhoneTransportTest, EachFailureIsNamedInsideTheTransport) {
    struct Case {
        const char* mode;
        std::int32_t kind;
        Fault expected;
        int waitTimeoutMs = 5000;
    };
    const Case cases[] = {
        {"phone", kWriteWord, Fault::None},
        {"no-phone", kReadByte, Fault::NoDevice},
        {"dies-on-command", kReadWord, Fault::Gone},
        {"mute-on-command", kWriteByte, Fault::Timeout, 50},
        {"chatty-on-command", kReadByte, Fault::Timeout, 1000},
        {"garbled", kReadByte, Fault::Garbled},
        {"garbled", kReadWord, Fault::Garbled},
        {"phone", kPageRead1, Fault::NotSupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + ", kind " + std::to_string(c.kind));
        AdbSettings s = settings(c.mode, c.waitTimeoutMs);
        // The chatty shell never stops printing: its wait ends by a simulated
        // clock, every look at it 10 ms later.
        std::int64_t now = 0;
        if (std::string_view(c.mode) == "chatty-on-command")
            s.clockMs = [&now] { return now += 10; };
        ADBUsb adb(messages, s);
        std::vector<std::int32_t> data{-7};
        EXPECT_EQ(adb.carryOut(c.kind, 0x09, data), c.expected);
        if (c.expected != Fault::None) {
            EXPECT_EQ(data[0], -7) << "the data stay as sent";
        }
    }
}

// A phone whose shell runs in the test's process, at the transport's shell
// seam: every line echoed, each i2cget answered with `answer`.
class AnsweringShell final : public PhoneShell {
  public:
    explicit AnsweringShell(QByteArray answer) : answer_(std::move(answer)) {}
    bool start(const QString&, const QStringList&, int, QString&) override {
        running_ = true;
        return true;
    }
    bool running() const override { return running_; }
    bool write(const QByteArray& bytes) override {
        out_ += bytes;  // the echo
        if (bytes.startsWith("./data/i2cget"))
            out_ += answer_ + "\r\n";
        return true;
    }
    void closeInput() override { running_ = false; }
    qint64 bytesAvailable() const override { return out_.size(); }
    QByteArray readAll() override { return std::exchange(out_, {}); }
    void waitForOutput(int) override {}
    bool waitForEnd(int) override { return !running_; }
    void kill() override { running_ = false; }

  private:
    QByteArray answer_;
    QByteArray out_;
    bool running_ = false;
};

// An answer is "0x" and ASCII hexadecimal digits, blanks around them; a
// digit of another script is no hexadecimal digit: such an answer is garbled
// (it used to read as a measured 0, without the warning).
TEST_F(PhoneTransportTest, AnAnswerIsReadOnlyInItsOwnForm) {
    struct Case {
        const char* answer;
        std::int32_t kind;
        Fault fault;
        std::int32_t value;  // read, or left as sent (-7)
    };
    const Case cases[] = {
        {"0x3f", kReadByte, Fault::None, 63},
        {"\v\f 0x3F\t", kReadByte, Fault::None, 63},
        {"0xabcd", kReadWord, Fault::None, 43981},
        {"0x\xd9\xa3"
         "f",
         kReadByte, Fault::Garbled, -7},  // an Arabic-Indic three
        {"0xab\xef\xbc\x91"
         "d",
         kReadWord, Fault::Garbled, -7},  // a full-width one
        {"0x 3f", kReadByte, Fault::Garbled, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        AdbSettings s;
        s.shell = std::make_shared<AnsweringShell>(QByteArray(c.answer));
        ADBUsb adb(messages, s);
        std::vector<std::int32_t> data{-7};
        EXPECT_EQ(adb.carryOut(c.kind, 0x09, data), c.fault);
        EXPECT_EQ(data[0], c.value);
    }
}

// Captures the warnings of the phone's category.
QStringList* phoneWarnings = nullptr;
void keepPhoneWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (phoneWarnings && type == QtWarningMsg &&
        QLatin1String(context.category) == QLatin1String("chroma.phone"))
        phoneWarnings->append(text);
}

TEST_F(PhoneTransportTest, AGarbledAnswerReadsAsZeroAndIsLogged) {
    QStringList warnings;
    phoneWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(&keepPhoneWarning);
    ADBUsb adb(messages, settings("garbled"));
    std::int32_t v = 7;
    EXPECT_EQ(transfer(adb, kReadWord, 0x09, v), kTransferAck);
    EXPECT_EQ(v, 0);
    qInstallMessageHandler(previous);
    phoneWarnings = nullptr;
    EXPECT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PhoneTransportTest, SurfaceKeepsItsOwnHandle) {
    ADBUsb adb(messages, settings("phone"));
    std::string caption = "USB ";
    adb.getUcCodeCaption(caption);
    EXPECT_EQ(caption, "USB ADB");
    adb.setHwnd(99);
    EXPECT_EQ(adb.hwnd(), 99);
    EXPECT_FALSE(adb.noUsb());  // not known before the first transfer
}

}  // namespace
}  // namespace chroma::transport

// QProcess wants an application object in the process.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
