#pragma once

#include "store/InstallationSettings.h"
#include "store/Records.h"
#include "store/SecretBox.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

namespace platform {
class Clock;
class HttpClient;
class Launcher;
class MailTransport;
class Printers;
class Prompt;
class Screens;
} // namespace platform

namespace prints {
class ReportPreview;
} // namespace prints

namespace store {

// The program's shared state: one instance lives for the whole run and every screen and routine
// reaches the record buffers, the mode values, the folders and the seams through it. Tests make
// their own with temporary folders and scripted seams.
class Context;

// The exchanges with the plant that start-up, saves and deletions trigger. Each does nothing until
// the plant exchange is installed into the context.
struct PlantHooks {
    std::function<void(Context&)> ExportPendingPreventive;
    std::function<void(Context&)> ImportBrewhousePlcData;
    std::function<void(Context&)> ImportPackagingPlcData;
    std::function<void(Context&)> ImportTemperatures;
    std::function<void(Context&)> LoadTemperatures; // the menu's: says when there was nothing to load
    std::function<void(Context&)> ReadLabellerMailbox;
    std::function<void(Context&)> ImportLabellerData;
    std::function<void(Context&)> BuildLotAvailability;
};

class Context {
public:
    Context(platform::Prompt& prompt, platform::Clock& clock);

    platform::Prompt& prompt() const { return *prompt_; }
    platform::Clock& clock() const { return *clock_; }

    // The network and the desktop; attached by the program (and by the tests that need them).
    void attach(platform::HttpClient& http) { http_ = &http; }
    void attach(platform::Launcher& launcher) { launcher_ = &launcher; }
    void attach(platform::MailTransport& mail) { mail_ = &mail; }
    void attach(platform::Screens& screens) { screens_ = &screens; }
    void attach(platform::Printers& printers) { printers_ = &printers; }
    void attach(prints::ReportPreview& preview) { preview_ = &preview; }
    platform::HttpClient& http() const;
    platform::Launcher& launcher() const;
    platform::MailTransport& mail() const;
    // The screens that one screen opens over itself (pick list, chooser, editors in pick mode).
    platform::Screens& screens() const;
    platform::Printers& printers() const;
    // Where reports are previewed.
    prints::ReportPreview& reportPreview() const;

    // The key of the protected passwords, read (or created) in `DataFolder` on first use.
    const SecretKey& secretKey();

    PlantHooks Plant;
    // Runs a plant hook when it is installed.
    void runPlant(const std::function<void(Context&)>& hook) { if (hook) hook(*this); }

    // Today as a whole day number, and now with the time of day.
    double today() const;
    double now() const;

    // The installation's variants and addresses, read once at start.
    InstallationSettings Installation;

    // Folders.
    std::filesystem::path ProgramFolder;   // the current directory at start
    std::filesystem::path DataFolder;      // DATI_GEN
    std::filesystem::path RegistersFolder; // REGISTRI
    std::filesystem::path LogFolder;       // LOG
    std::filesystem::path TempFolder;      // the machine-local work folder

    // Record buffers.
    MovementRecord MovRead;   // record just read from a register file
    MovementRecord MovEdit;   // record being entered
    MovementRecord MovEdit2;  // load part of a transfer
    MovementRecord MovEdit3;  // waste part of a transfer
    MovementRecord MovTotals; // accumulator, previous record
    MovementRecord MovChosen; // record chosen for modification or deletion, or the document to send
    MovementRecord MovLot;    // lot picked from a lot work file
    UserRecord CompanyData;   // UTENTE.001 as loaded by the precondition check
    UserRecord CompanyEdit;
    UserRecord CompanyBefore;
    UserRecord CompanyStored;
    ConfigRecord ReadTableRecord;
    ConfigRecord EditTableRecord;
    ConfigRecord SpareTableRecord;
    ConfigRecord FoundTableRecord;
    ConfigRecord ProtRecord;
    ConfigRecord ApplCfg;
    ConfigRecord WebCfg;

    // Mode values set by the menu actions and read by the screens they open.
    QString ModeLetter;
    int ActionMode = 0;
    bool EditExisting = false;
    QString TableName;
    QString TablePath;
    QString WorkingYear; // four characters
    bool PickMode = false;
    bool EnergyMeter = false;
    int MaxFormWidth = 0;
    int MaxFormHeight = 0;
    int PasswordWarnings = 0;

    // The current flow, set by the flow and check screens and read by signing, sending and outcome.
    QString FlowName;                     // <CODUTE><MMDD>.C<nn>
    std::filesystem::path FlowPath;       // the flow file
    std::filesystem::path SignedFlowPath; // its signed copy (.p7m)
    QString FlowWritten;                  // "C" once a flow file has been written in this run
    bool UseProductionEndpoint = false;   // the customs web service's production endpoint, else its test one

    // Results of the dialogs.
    int ChosenRecordNo = 0;
    QString ChosenYear;
    int ListChoice = 0;
    int EntryConfirmed = 0;
    QString LoadedYear;

    // A "new" entry action starts from a clear `MovChosen` (its `Number` 0), so that a record
    // chosen earlier is never taken for the one being modified.
    void clearChosen();

private:
    platform::Prompt* prompt_;
    platform::Clock* clock_;
    platform::HttpClient* http_ = nullptr;
    platform::Launcher* launcher_ = nullptr;
    platform::MailTransport* mail_ = nullptr;
    platform::Screens* screens_ = nullptr;
    platform::Printers* printers_ = nullptr;
    prints::ReportPreview* preview_ = nullptr;
    std::optional<SecretKey> secretKey_;
};

} // namespace store
