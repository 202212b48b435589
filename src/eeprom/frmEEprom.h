// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The calibration editor window. It shows the header and the calibration
// record of the current image in two editable text boxes, reads and writes
// the card memory, loads, saves and deletes calibration files in a folder,
// creates a new image, and inspects and sets the sensor's gain trims. After
// every memory or file action the main window reloads its calibration.
//
// The main window loads it hidden at start-up and runs init, so that the
// card's calibration (or the shipped default file) is in force before the
// first reading; its "CCM" menu shows it and runs init and ReadFile again.
//
// Controls carry their names as object names; control arrays are name_index
// (txtEEprom_0 .. txtEEprom_6, cmdEEpromIO_0 .. cmdEEpromIO_5).

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <QWindow>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Measurement.h"
#include "RunLights.h"

#include "LoadCalibration.h"
#include "PageBus.h"
#include "SensorRegisters.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;

namespace chroma {

class FolderList;

namespace chip {
class RegisterBus;
class RgbSensorProgram;
}  // namespace chip
class clsEEprom;
class MessageBoxes;
class TextHolder;

struct EditorEnvironment {
    // The sensor's registers for the gain trims; none: the trim section does
    // nothing.
    SensorRegisters* sensor = nullptr;
    // The folder list's first folder; empty: the current directory.
    std::filesystem::path startFolder;
    // The program's message service: the questions and failures of the file
    // section. None: nothing is asked, so "Delete" deletes nothing.
    MessageBoxes* messages = nullptr;
};

class frmEEprom final : public QWidget, public EepromCallbackForm {
  public:
    static constexpr int kRecordBoxes = 7;
    static constexpr int kButtons = 6;
    // From this length on the folder label is right-aligned, so that the end
    // of a long path stays readable.
    static constexpr int kDirectoryLabelRightAlignFrom = 51;

    explicit frmEEprom(EditorEnvironment env, QWidget* parent = nullptr);
    ~frmEEprom() override;

    // ---- public operations -------------------------------------------------
    void setCallBackForm(CalibrationReloadForm* form) { callBackForm_ = form; }
    // Binds the EEPROM object and finds the calibration to use: the card
    // memory found by the probe (or chosen before), else the default file.
    void init(clsEEprom* eeprom);
    // Re-binds the record boxes to the records of the current layout.
    void setEEpromObjs() override;
    // With no card memory ("0x00"), loads the file the file section names.
    void ReadFile();
    // Whether the last card read of init or of the card "Read" failed: told,
    // with the calibration in force and the working copy left as they were.
    bool cardReadFailed() const { return cardReadFailed_; }
    // Copies the fused trims into the trim register (enable not 0) or clears
    // the trim register (enable 0).
    void cmdFuse2Reg_Enable(std::int16_t enable);
    // The workbench's last run (none: no prediction in the write question).
    void setRunLights(std::optional<RunLights> lights) { runLights_ = std::move(lights); }
    // What a card write (card true) or a save to file would change, as the
    // question before it shows it; empty when the working copy does not
    // read as a calibration.
    std::string writePreview(bool card, const std::filesystem::path& file = {});
    // "Restore from backup…": lists the card backups and reads the one
    // chosen into the working copy and the calibration in force; the card
    // "Write" then stores it. false when none was read.
    bool restoreFromBackup();
    // How "Restore from backup…" picks one of the backups listed (one line
    // each), or none to cancel. Default: a list dialog.
    using BackupChooser = std::function<std::optional<int>(const std::vector<std::string>&)>;
    void setBackupChooser(BackupChooser chooser) { chooseBackup_ = std::move(chooser); }

    // ---- window life ---------------------------------------------------------
    // Runs at construction; again when the window is shown after an unload.
    void Form_Load();
    void Form_Activate();
    // Whether the window taking the focus runs Form_Activate: the first time,
    // or when the focus comes from another of the program's windows; not when
    // it comes back from another program (before is none) or from a dialog
    // shown over the window (a message box closing).
    static bool activates(const QWindow* before, bool firstTime);
    // Closing the window unloads it: it lets go of the EEPROM object.
    void Form_Unload();
    bool isLoaded() const { return loaded_; }

    // ---- handlers ------------------------------------------------------------
    void cmbAddr_Click();
    void cbByteAddr_Click();
    void cmdEEpromIO_Click(int index);
    void Drive1_Change();
    void Dir1_Change();
    // Points the folder list at a folder (as a double-click does) and runs
    // its change action.
    void setDir1Path(const std::filesystem::path& folder);
    void File1_Click(const std::string& name);
    void File1_DblClick(const std::string& name);
    // A carriage return in the text finishes the entry.
    void tbFile_Change(const std::string& text);
    void cbFuseReg_Click();
    void cmbAll_Click(int index);
    void cmbRB_Click(int index);
    void cmdFuse2Reg_Click();
    void resizeLayout();

    // A 4-bit trim as shown (and a list index as written): n XOR 7 below 8,
    // n itself from 8 on; its own inverse.
    static std::uint8_t trimCode(std::uint8_t n);

    // ---- state, for tests ------------------------------------------------------
    clsEEprom* eeprom() const { return eeprom_; }
    const std::filesystem::path& currentFolder() const { return currentFolder_; }
    const std::string& currentFile() const { return currentFile_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void restoreDesign();
    void showDirectory();
    void attachFolderLists();
    void detachFolderLists();
    void updateButtons(bool noVersion = false);
    // Tells why the card's calibration was not read, and that nothing changed.
    void tellCardNotRead();
    void reloadMainCalibration();
    void enterTestMode();
    void exitTestMode();
    void showGainTrims();
    void showTrimsFromReadback();
    // Writes the trim source (1 register, 0 fuses) and keeps the chip in range
    // 2 when it is there.
    void writeTrimSource(std::uint8_t source);
    // The chip's program for the trim section, over the sensor's registers.
    chip::RgbSensorProgram& trims();
    void setFuseRegChecked(bool checked);
    void selectAddrItem(int index);
    void setByteAddrChecked(bool checked);
    std::int32_t addressFromText() const;
    std::string hardwareCaptionPrefix() const;
    // The file the file section names, inside the current folder; none for
    // no name, or for a name that would leave the folder (told, naming the
    // name and the action not taken).
    enum class FileAction { Read, Write, Delete };
    std::optional<std::filesystem::path> namedFile(FileAction action) const;
    void refreshFiles();
    // "Delete": asks first, deletes on OK only, and tells a failure once.
    void deleteNamedFile();
    // Shows what a write changes and asks; true on OK.
    bool confirmWrite(bool card, const std::filesystem::path& file);
    // Keeps the file's present content in a backup folder before a save;
    // false (told) when it cannot be kept: the file is not saved.
    bool backUpFile(const std::filesystem::path& file);

    EditorEnvironment env_;
    clsEEprom* eeprom_ = nullptr;
    CalibrationReloadForm* callBackForm_ = nullptr;
    bool loaded_ = false;
    QPointer<QWindow> lastFocusWindow_;
    bool activatedOnce_ = false;
    bool everLoaded_ = false;
    bool inLayout_ = false;
    bool probing_ = false;
    bool cardReadFailed_ = false;
    bool writeCancelled_ = false;

    std::string currentDrive_;
    std::filesystem::path currentFolder_;
    std::string currentFile_;

    // the design geometry, and the layout measurements taken at load
    QSize designSize_;
    std::array<QRect, kRecordBoxes> designBoxes_{};
    int designWidth_ = 0;
    int designHeight_ = 0;
    int boxWidthDifference_ = 0;
    int boxGap_ = 0;
    int heightBelowFileFrame_ = 0;

    // controls
    std::array<QPlainTextEdit*, kRecordBoxes> txtEEprom_{};
    std::array<std::unique_ptr<TextHolder>, kRecordBoxes> boxHolders_;
    QGroupBox* frmHdw_ = nullptr;
    QCheckBox* cbByteAddr_ = nullptr;
    QComboBox* cmbAddr_ = nullptr;
    std::array<QPushButton*, kButtons> cmdEEpromIO_{};
    QGroupBox* frmFile_ = nullptr;
    QLineEdit* tbFile_ = nullptr;
    QComboBox* Drive1_ = nullptr;
    QListView* Dir1_ = nullptr;
    QListView* File1_ = nullptr;
    FolderList* dirModel_ = nullptr;
    FolderList* fileModel_ = nullptr;
    QLabel* lblDirectory_ = nullptr;
    QGroupBox* frmEMUdebug_ = nullptr;
    QPushButton* cmdFuse2Reg_ = nullptr;
    QPushButton* cmdRestore_ = nullptr;
    std::optional<RunLights> runLights_;
    BackupChooser chooseBackup_;
    QCheckBox* cbFuseReg_ = nullptr;
    QComboBox* cmbAll_ = nullptr;
    QComboBox* cmbRB_ = nullptr;

    // made on the first trim access
    std::unique_ptr<chip::RegisterBus> trimBus_;
    std::unique_ptr<chip::RgbSensorProgram> trims_;
};

}  // namespace chroma
