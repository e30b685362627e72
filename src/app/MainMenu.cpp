/*
 * Builds the main menu as a table of entries, each pairing a caption with a function that runs it
 * and one that tells whether it can be offered. A typical run writes mode values into the shared
 * `Context`, checks the preconditions, lets the user choose a record where one is needed, and
 * shows a screen by name. Screens receive nothing but that name, so whatever they depend on must
 * be in the context before `show`. The table is built once, while the functions in it read the
 * context and settings afresh at each call.
 */
#include "app/MainMenu.h"

#include "customs/ExciseRecords.h"
#include "kit/Preconditions.h"
#include "kit/SafeOpen.h"
#include "kit/Screens.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/InstallationSettings.h"
#include "store/IoError.h"
#include "store/Paths.h"
#include "store/RecordFile.h"

#include <optional>

namespace app {

namespace {

using store::Context;
using Run = std::function<void(MenuEnvironment&)>;
using Available = std::function<bool(const MenuEnvironment&)>;

// ---- The mode values a handler sets before anything else ------------------------------------

struct Modes {
    // An empty optional means "leave the context value alone", which is different from setting it
    // to false, 0 or an empty text. A value left alone is whatever an earlier entry or screen put
    // there, so an entry whose screen reads a mode must set it here.
    std::optional<QString> modeLetter;
    std::optional<int> actionMode;
    std::optional<bool> editExisting;
    std::optional<bool> pickMode;
    std::optional<QString> tableName;
    bool workingYear = false; // the current year

    // Copies the values that are set into the context. `handler` calls it before the precondition
    // check and before any chooser, so the clearing of the chosen record below can't wipe a choice
    // made for the current entry.
    void apply(Context& ctx) const
    {
        if (modeLetter)
            ctx.ModeLetter = *modeLetter;
        if (actionMode)
            ctx.ActionMode = *actionMode;
        if (editExisting) {
            ctx.EditExisting = *editExisting;
            if (!*editExisting)
                ctx.clearChosen(); // a new entry is never taken for the modification of an old one
        }
        if (pickMode)
            ctx.PickMode = *pickMode;
        if (tableName)
            ctx.TableName = *tableName;
        if (workingYear)
            ctx.WorkingYear = store::YearText(ctx.today());
    }
};

// Sets the mode letter alone; `EditExisting` and the chosen record stay as they were.
Modes letter(const char* l)
{
    Modes m;
    m.modeLetter = QString::fromLatin1(l);
    return m;
}

// Marks a new entry, which through `apply` also clears the chosen record.
Modes fresh()
{
    Modes m;
    m.editExisting = false;
    return m;
}

// Marks the modification of an existing record. Without a letter the context keeps its previous
// `ModeLetter`, as for the raw-material "Modifica".
Modes editing(const char* l = nullptr)
{
    Modes m;
    m.editExisting = true;
    if (l)
        m.modeLetter = QString::fromLatin1(l);
    return m;
}

// With `isNew` false, `EditExisting` is left untouched, not set to true. So `action(1)` for a
// printout changes only `ActionMode`, while `action(1, true)` for a new packaging entry also
// clears the chosen record.
Modes action(int mode, bool isNew = false)
{
    Modes m;
    m.actionMode = mode;
    if (isNew)
        m.editExisting = false;
    return m;
}

// The default for `pick` is a set value, so `PickMode` is switched off and the table opens for
// upkeep even if an earlier screen left picking on. Only an explicit `std::nullopt` keeps the
// present value.
Modes table(const char* name, std::optional<bool> pick = false)
{
    Modes m;
    m.tableName = QString::fromLatin1(name);
    m.pickMode = pick;
    return m;
}

Modes year()
{
    Modes m;
    m.workingYear = true;
    return m;
}

// How a handler treats the precondition check.
enum class Check { None, Required, WarnOnly };

// Wraps `then` with the steps that come before it. The modes are applied first, so they stay set
// even when the check stops the entry. With `WarnOnly` the check still runs, for the messages it
// may give, but its result doesn't hold the entry back; with `None` it isn't called at all.
Run handler(Modes modes, Check check, Run then)
{
    return [modes = std::move(modes), check, then = std::move(then)](MenuEnvironment& env) {
        modes.apply(env.ctx);
        if (check != Check::None && !kit::CheckPreconditions(env.ctx) && check == Check::Required)
            return;
        then(env);
    };
}

// ---- What handlers open -------------------------------------------------------------------

Run open(const char* screen)
{
    return [name = QString::fromLatin1(screen)](MenuEnvironment& env) { env.screens.show(name); };
}

// Available only when every named screen is registered. The names are copied into a list the
// function owns, because the initializer list doesn't outlive this call while the function lives
// as long as the menu.
Available needs(std::initializer_list<const char*> screens)
{
    QStringList names;
    for (const char* s : screens)
        names << QString::fromLatin1(s);
    return [names](const MenuEnvironment& env) {
        for (const QString& n : names)
            if (!env.screens.has(n))
                return false;
        return true;
    };
}

Available always()
{
    return [](const MenuEnvironment&) { return true; };
}

// Takes a pointer to the member, not the hook itself, so the test looks at the context's hooks at
// the time of the call: one installed after the menu was built still makes its entry available. An
// empty `std::function` converts to false.
Available hook(std::function<void(Context&)> store::PlantHooks::*member)
{
    return [member](const MenuEnvironment& env) { return static_cast<bool>(env.ctx.Plant.*member); };
}

// Shows a movement chooser; when it picks a record, reads it from the file that `fileOf` names
// (once the chooser has said which year) into `into`. False when nothing was picked or the record
// is no longer there.
bool choose(MenuEnvironment& env, const char* chooser,
            const std::function<std::filesystem::path(const Context&)>& fileOf, store::MovementRecord& into)
{
    // The reset comes before the chooser is shown; otherwise closing it without a pick would leave
    // an earlier number in place and open that old record.
    env.ctx.ChosenRecordNo = -1;
    env.screens.show(QString::fromLatin1(chooser));
    if (env.ctx.ChosenRecordNo < 0)
        return false;
    // The record is found by its `Number`, not by its position in the file. The path is asked for
    // only now, since the chooser may have changed the year it depends on.
    for (const store::MovementRecord& r : store::MovementFile(fileOf(env.ctx)).readAll()) {
        if (r.Number == env.ctx.ChosenRecordNo) {
            into = r;
            return true;
        }
    }
    // `into` has not been written to on this path.
    return false;
}

// Depends on `ChosenYear`, so it must be called after the chooser has closed. The extension
// selects the register within that year, such as "CND" for packaged product or "MPR" for raw
// materials.
std::filesystem::path chosenRegister(const Context& ctx, const char* extension)
{
    return store::RegisterPath(ctx.RegistersFolder, ctx.ChosenYear, QString::fromLatin1(extension));
}

// A movement chooser over a register of the chosen year, then `then` with the record in `MovChosen`.
Run chooseThen(const char* extension, Run then, const char* chooser = "TFSCEGLIMOVIMENTO")
{
    // The two `const char*` are captured as pointers, without copying their text. The menu
    // outlives the call that builds it, so callers must pass string literals.
    return [extension, chooser, then = std::move(then)](MenuEnvironment& env) {
        // Passed as a function so that `choose` can work out the path after the chooser has set
        // the year.
        const auto file = [extension](const Context& ctx) { return chosenRegister(ctx, extension); };
        if (choose(env, chooser, file, env.ctx.MovChosen))
            then(env);
    };
}

// One screen serves every deletion, and the mode letter alone tells it what to delete. Case
// counts: "p" is an advance notice and "P" a raw-material movement; "T" is an E/R record and "t" a
// correction of one.
Run deletion(const char* modeLetter)
{
    return handler(letter(modeLetter), Check::None, open("TFCANCMOVIM"));
}

// A transfer unload is edited together with its load and waste, found by their link.
void openTransfer(MenuEnvironment& env)
{
    // Both are blanked first, so a transfer without a linked load or waste doesn't show those of
    // the one edited before.
    store::InitMovement(env.ctx.MovEdit2);
    store::InitMovement(env.ctx.MovEdit3);
    const std::int32_t unload = env.ctx.MovChosen.Number;
    // The whole register is read, since the linked records may stand anywhere in it. If several
    // records of one type carry the same link, the last one in the file is kept.
    for (const store::MovementRecord& r : store::MovementFile(chosenRegister(env.ctx, "CND")).readAll()) {
        if (r.LinkNumber != unload)
            continue;
        if (r.TIPMOV == "K")
            env.ctx.MovEdit2 = r;
        else if (r.TIPMOV == "Z")
            env.ctx.MovEdit3 = r;
    }
    // The same mode as the menu entry for a new transfer, which opens this screen too; here
    // `EditExisting` is already true from the "Modifica" entry.
    env.ctx.ActionMode = 4;
    env.screens.show(QStringLiteral("TFTRAVASI"));
}

// Opens the editor that fits the type of the movement in `MovChosen`. The comparison is
// case-sensitive: "E" goes to the packaging screen, "e" to the receipt note. A type that matches
// none of the cases opens nothing and gives no message.
void openPackagedMovement(MenuEnvironment& env)
{
    const std::string_view type = env.ctx.MovChosen.TIPMOV.view();
    // The numbers must agree with the `ActionMode` that the menu entries for new movements set for
    // the same screen: 1 packaging, 2 sale, 3 returns, 4 suspended transfer. A record of type "R"
    // is thus edited in mode 3, the one it is entered in.
    static const std::pair<std::string_view, int> packagingModes[] = {{"C", 1}, {"S", 2}, {"R", 3}, {"E", 4}};
    for (const auto& [letterOf, mode] : packagingModes) {
        if (type == letterOf) {
            env.ctx.ActionMode = mode;
            env.screens.show(QStringLiteral("TFCONDIZIONAMENTO"));
            return;
        }
    }
    if (type == "Z")
        env.screens.show(QStringLiteral("TFSCARTO"));
    else if (type == "G")
        env.screens.show(QStringLiteral("TFCAUZIONE"));
    else if (type == "e")
        env.screens.show(QStringLiteral("TFNOTARICEVIMENTO"));
    else if (type == "I")
        openTransfer(env);
}

bool suspendedRegime(const Context& ctx)
{
    return ctx.CompanyData.TIPOIN == "S";
}

QString installationSettingsPath(const Context& ctx)
{
    return store::PathText(ctx.DataFolder / store::kInstallationSettingsFile);
}

// Starts the plant's own program named by `setting` of the installation settings, or says why it
// did not start.
void openPlantProgram(MenuEnvironment& env, const QString& program, const char* setting)
{
    // `program` is the value that was configured, while `setting` is only the name of its key,
    // used in the messages. A successful start returns at once; the other outcomes build a message
    // that is shown after the switch.
    QString message;
    switch (kit::StartProgramFile(env.ctx, program)) {
    case kit::ProgramStart::Started:
        return;
    case kit::ProgramStart::NotSet:
        message = QStringLiteral("Il programma dell'impianto non è impostato: manca l'impostazione %1 della sezione "
                                 "[Programmi] in %2")
                      .arg(QString::fromLatin1(setting), installationSettingsPath(env.ctx));
        break;
    case kit::ProgramStart::NotFound:
        message = QStringLiteral("Il programma dell'impianto non è installato: %1 non c'è (impostazione %2 in %3)")
                      .arg(kit::ProgramFilePath(env.ctx, program), QString::fromLatin1(setting),
                           installationSettingsPath(env.ctx));
        break;
    case kit::ProgramStart::NotStarted:
        message = QStringLiteral("Impossibile avviare il programma dell'impianto: ")
            + kit::ProgramFilePath(env.ctx, program);
        break;
    }
    env.ctx.prompt().showMessage(message);
}

// ---- The menu -----------------------------------------------------------------------------

const QString kGeneral = QStringLiteral("&Dati Generali");
const QString kAdvance = QStringLiteral("&Preventive");
const QString kRaw = QStringLiteral("&Materie Prime");
const QString kWort = QStringLiteral("M&osto");
const QString kPackaged = QStringLiteral("&Condizionato");
const QString kExcise = QStringLiteral("&Tributi");
const QString kFlows = QStringLiteral("&Flussi telematici");
const QString kBalances = QStringLiteral("&Bilanci");

QString sub(const QString& menu, const char* submenu)
{
    return menu + u'/' + QString::fromUtf8(submenu);
}

// Captions are decoded as UTF-8 because some have accented letters, as in "continuità"; screen
// names are plain ASCII and go through `fromLatin1`.
MenuEntry entry(const QString& menu, const char* caption, int tag, Run run, Available available,
                Regime regime = Regime::Any, bool hidden = false)
{
    return MenuEntry{menu, QString::fromUtf8(caption), tag, regime, hidden, std::move(run), std::move(available)};
}

// A plain entry: mode values, the check, then one screen.
MenuEntry screenEntry(const QString& menu, const char* caption, int tag, Modes modes, Check check,
                      const char* screen, Regime regime = Regime::Any)
{
    // The one name feeds both the opening and the availability test, so an entry made here can't
    // be offered for a screen that isn't registered.
    return entry(menu, caption, tag, handler(std::move(modes), check, open(screen)), needs({screen}), regime);
}

// Entries are stored in the order in which they are added, so moving a `push_back` changes the
// order of the table. The local lambdas only help to build entries: what they return must not hold
// references to locals of this function, because the table outlives it.
std::vector<MenuEntry> buildMenu()
{
    const Check no = Check::None;
    const Check check = Check::Required;
    std::vector<MenuEntry> m;

    // The menu is a parameter because the same table appears under both "Dati Generali" and
    // "Materie Prime".
    const auto rawMaterialTable = [&](const QString& menu) {
        return screenEntry(menu, "&Tabella materie prime", 0, table("MATPRIME"), no, "TFMATPRI");
    };

    // Dati Generali
    m.push_back(screenEntry(kGeneral, "&Giacenze inizio anno dei registri", 0, {}, check, "TFGIACENZE"));
    m.push_back(entry(kGeneral, "&Dati Fiscali / Anagrafici", 0,
                      [](MenuEnvironment& env) {
                          env.screens.show(QStringLiteral("TFDATIAZIENDA"));
                          // Called once `show` has returned, and skipped when the environment
                          // supplies no callback.
                          if (env.refreshStatusAndMenu)
                              env.refreshStatusAndMenu();
                      },
                      needs({"TFDATIAZIENDA"})));
    m.push_back(rawMaterialTable(kGeneral));
    m.push_back(screenEntry(kGeneral, "&Ricette di birra prodotte", 0, table("PRAZ"), no, "TFPRODAZ"));
    m.push_back(screenEntry(kGeneral, "R&egistra il cambio password", 0, {}, no, "TFCAMBIAPSW"));
    m.push_back(screenEntry(kGeneral, "&Importo accisa ridotta", 0, {}, no, "TFTABACCISE"));
    m.push_back(screenEntry(kGeneral, "I&mposta Account della PEC", 0, {}, no, "TFACCOUNT_PEC"));
    // The signing settings must open even when they are what the check finds missing.
    m.push_back(screenEntry(kGeneral, "Im&postazioni della Firma digitale", 0, {}, Check::WarnOnly, "TFPERCORSI"));
    m.push_back(screenEntry(kGeneral, "Imp&osta arrotondamenti da applicare", 0, {}, no, "TFARROTONDAMENTI"));
    m.push_back(screenEntry(kGeneral, "I&ndirizzi WEB delle dogane", 0, {}, no, "TFINDWEB"));
    // This entry and the next open the same screen; the `TableName` set beforehand, "TA03" or
    // "TA05C", decides which table it works on.
    m.push_back(screenEntry(kGeneral, "&Uffici Doganali", 3, table("TA03"), no, "TFCODICI"));
    m.push_back(screenEntry(kGeneral, "T&abella Tipi Documento", 5, table("TA05C"), no, "TFCODICI"));
    m.push_back(screenEntry(kGeneral, "Impo&sta la stampante di Default", 0, {}, no, "TFIMPOSTALASTAMPANTE"));
    {
        MenuEntry structures = screenEntry(kGeneral, "&Strutture", 0, {}, no, "TFSTRUTAB");
        // Set on the finished entry because `screenEntry` has no parameter for it.
        structures.hidden = true;
        m.push_back(structures);
    }

    // Preventive
    m.push_back(screenEntry(kAdvance, "&Nuova Comunicazione Preventiva", 0, fresh(), no, "TFPREVENTIVA"));
    // The order is mode values, check, chooser, screen, so a failed check stops the entry before
    // the user has picked anything. Both screens are needed: a chooser without its editor would
    // lead nowhere.
    m.push_back(entry(kAdvance, "&Modifica Comunicazione Preventiva", 1,
                      handler(editing("C"), check, chooseThen("PRV", open("TFPREVENTIVA"))),
                      needs({"TFSCEGLIMOVIMENTO", "TFPREVENTIVA"})));
    m.push_back(entry(kAdvance, "&Cancella Comunicazione Preventiva", 7, deletion("p"), needs({"TFCANCMOVIM"})));
    m.push_back(screenEntry(kAdvance, "&Ricerca comunicazioni preventive", 0, {}, no, "TFRICPREV"));
    m.push_back(entry(kAdvance, "&Invia la comunicazione alla Dogana", 2,
                      handler(editing("I"), check, chooseThen("PRV",
                                                              [](MenuEnvironment& env) {
                                                                  // The letter is "I" while the chooser is open and
                                                                  // becomes "P" only after a pick, for the sending
                                                                  // screen. Set any earlier, it would be seen by the
                                                                  // chooser instead.
                                                                  env.ctx.ModeLetter = QStringLiteral("P");
                                                                  env.screens.show(QStringLiteral("TFINVIA_PEC"));
                                                              })),
                      needs({"TFSCEGLIMOVIMENTO", "TFINVIA_PEC"})));

    // Materie Prime
    m.push_back(screenEntry(kRaw, "&Carichi / Scarichi", 0, fresh(), check, "TFCARSCAMP"));
    // Raw materials have a chooser of their own, so the default one is replaced here and must be
    // named in `needs` as well.
    m.push_back(entry(kRaw, "&Modifica", 0,
                      handler(editing(), check, chooseThen("MPR", open("TFCARSCAMP"), "TFSCEGLICARSCAMP")),
                      needs({"TFSCEGLICARSCAMP", "TFCARSCAMP"})));
    m.push_back(entry(kRaw, "C&ancella", 5, deletion("P"), needs({"TFCANCMOVIM"})));
    // The four printouts combine two screens and two modes: the screen decides between day and
    // period, and `ActionMode` between a single material (1) and all of them (2).
    m.push_back(screenEntry(kRaw, "&Stampa Registro x giorno e x materia", 1, action(1), check, "TFSTAREGCARSCAMP"));
    m.push_back(screenEntry(kRaw, "Stam&pa Registro x periodo e x materia", 1, action(1), check, "TFSTAREG_MP_PERIODO"));
    m.push_back(screenEntry(kRaw, "Stampa R&egistro x giorno tutte le materie", 2, action(2), check, "TFSTAREGCARSCAMP"));
    m.push_back(screenEntry(kRaw, "Stampa Re&gistro x periodo tutte le materie", 2, action(2), check,
                            "TFSTAREG_MP_PERIODO"));
    m.push_back(screenEntry(kRaw, "Stampa &il riepilogo del registro materie prime", 0, {}, check, "TFSTAREGTOTALIMP"));
    m.push_back(screenEntry(kRaw, "&Ricerca Movimenti", 0, {}, no, "TFRICCARSCAMP"));
    m.push_back(screenEntry(kRaw, "T&otali Materie Prime", 0, {}, no, "TFTOTALIMP"));
    m.push_back(rawMaterialTable(kRaw));

    // Mosto
    m.push_back(screenEntry(kWort, "&Nuova Cotta", 0, fresh(), check, "TFPRODUZIONE"));
    m.push_back(screenEntry(kWort, "&Sanificazione", 0, fresh(), check, "TFLAVAGGIO"));
    m.push_back(entry(kWort, "&Modifica ", 12,
                      handler(editing("M"), check, chooseThen("CTT",
                                                              [](MenuEnvironment& env) {
                                                                  // Type "C" is a brew, and any other type in this
                                                                  // register opens the sanitation screen. The type is
                                                                  // known only after the choice, so both editors have
                                                                  // to be there for the entry to be available.
                                                                  env.screens.show(env.ctx.MovChosen.TIPMOV == "C"
                                                                                       ? QStringLiteral("TFPRODUZIONE")
                                                                                       : QStringLiteral("TFLAVAGGIO"));
                                                              })),
                      needs({"TFSCEGLIMOVIMENTO", "TFPRODUZIONE", "TFLAVAGGIO"})));
    m.push_back(entry(kWort, "&Cancella ", 1, deletion("C"), needs({"TFCANCMOVIM"})));
    m.push_back(screenEntry(kWort, "C&ontrolla continuità del contalitri", 0, {}, no, "TFCONTR_CONTAL"));
    m.push_back(screenEntry(kWort, "S&tampa il Registro del Mosto x GIORNO", 1, action(1), check, "TFSTAREGCARSCA"));
    m.push_back(screenEntry(kWort, "St&ampa il registro del Mosto x PERIODO ", 2, action(2), check, "TFSTAREGCARSCA"));
    m.push_back(screenEntry(kWort, "Stampa i&l riepilogo del registro del Mosto", 0, {}, check, "TFSTAREGTOTALIMOSTO"));
    // The first and third searches share a screen and differ only by letter, "P" for brews alone
    // and "T" for both kinds; sanitations alone have their own screen.
    m.push_back(screenEntry(kWort, "&Ricerca solo le Cotte", 1, letter("P"), no, "TFRICREGC"));
    m.push_back(screenEntry(kWort, "R&icerca solo le Sanificazioni", 2, letter("L"), no, "TFRICREGL"));
    m.push_back(screenEntry(kWort, "Ric&erca Cotte e Sanificazioni", 2, letter("T"), no, "TFRICREGC"));
    m.push_back(screenEntry(kWort, "Situa&zione Mosto per lotto", 0, {}, no, "TFSIT_MOSTO"));
    const QString brewPlant = sub(kWort, "In&dustria 4.0 Produzioni");
    // Always available, because a program that is not set or not found is reported by
    // `openPlantProgram` when the entry is run.
    m.push_back(entry(brewPlant, "&Avvia l'applicazione Industria 4.0", 0,
                      [](MenuEnvironment& env) {
                          openPlantProgram(env, env.ctx.Installation.BrewhouseProgram, "BrewhouseProgram");
                      },
                      always()));
    m.push_back(screenEntry(brewPlant, "&Protocolla i dati nel registro doganale", 0, {}, no, "TFREGINDUSTRIA40COTTE"));
    m.push_back(screenEntry(brewPlant, "&Mostra/Ricerca i dati inviati al PLC", 0, {}, no, "TFRIC_INDUSTRIA40CTS"));
    m.push_back(screenEntry(brewPlant, "M&ostra/Ricerca i dati ricevuti dal PLC", 0, {}, no, "TFRIC_INDUSTRIA40CTR"));
    const QString temperatures = sub(kWort, "Ind&ustria 4.0 Temperature");
    m.push_back(screenEntry(temperatures, "&Mostra/Ricerca le temperature", 0, {}, no, "TFRIC_INDUSTRIA40FTR"));
    m.push_back(entry(temperatures, "&Carica i dati dal PLC", 0,
                      [](MenuEnvironment& env) { env.ctx.runPlant(env.ctx.Plant.LoadTemperatures); },
                      hook(&store::PlantHooks::LoadTemperatures)));

    // Condizionato
    m.push_back(screenEntry(kPackaged, "&Condizionamento", 1, action(1, true), check, "TFCONDIZIONAMENTO"));
    m.push_back(screenEntry(kPackaged, "&Scarto finale", 0, fresh(), check, "TFSCARTO"));
    // Mode 4 is also used by the suspended transfer (e-AD) below, but for a different screen, so
    // the number has a meaning only together with the screen that reads it.
    m.push_back(screenEntry(kPackaged, "Tr&avasi (scarico-carico accisa sospesa)", 0, action(4, true), check,
                            "TFTRAVASI"));
    m.push_back(screenEntry(kPackaged, "&Vendita (estrazione dal deposito)", 2, action(2, true), check,
                            "TFCONDIZIONAMENTO", Regime::EnabledOnlySuspended));
    const QString transfers = sub(kPackaged, "Tras&ferimenti in sospensione");
    m.push_back(screenEntry(transfers, "&Versamento nuova cauzione", 0, fresh(), check, "TFCAUZIONE"));
    m.push_back(screenEntry(transfers, "&Trasferimento in sospensione (e-AD)", 4, action(4, true), check,
                            "TFCONDIZIONAMENTO"));
    {
        Modes receipt = fresh();
        // Added to the result of `fresh()`, so a single `apply` both sets the letter and clears
        // the chosen record.
        receipt.modeLetter = QStringLiteral("E");
        // The transfer awaiting its receipt note is handed over in `MovRead`: `MovChosen` stays
        // clear, so the save adds a note instead of replacing the transfer.
        m.push_back(entry(transfers, "&Nota di ricevimento, svincolo garanzia", 0,
                          handler(receipt, check,
                                  [](MenuEnvironment& env) {
                                      // The context is taken but the chosen year is not used: this
                                      // list is one file in the work folder, not a register per
                                      // year.
                                      const auto file = [](const Context& ctx) {
                                          return ctx.TempFolder / "DACHIUDERE.DAT";
                                      };
                                      if (choose(env, "TFSCEGLIMOVIMENTO", file, env.ctx.MovRead))
                                          env.screens.show(QStringLiteral("TFNOTARICEVIMENTO"));
                                  }),
                          needs({"TFSCEGLIMOVIMENTO", "TFNOTARICEVIMENTO"})));
    }
    m.push_back(screenEntry(transfers, "&Ricerca i movimenti della garanzia", 0, {}, no, "TFRIC_CAUZIONI"));
    m.push_back(screenEntry(kPackaged, "Car&ico da RESI (accisa a credito)", 3, action(3, true), check,
                            "TFCONDIZIONAMENTO", Regime::EnabledOnlySuspended));
    // Available with the editors of the packaged and wasted product; a guarantee or receipt note
    // opens nothing while its editor is not there.
    m.push_back(entry(kPackaged, "&Modifica", 13, handler(editing("N"), check, chooseThen("CND", openPackagedMovement)),
                      needs({"TFSCEGLIMOVIMENTO", "TFCONDIZIONAMENTO", "TFSCARTO", "TFTRAVASI"})));
    m.push_back(entry(kPackaged, "Ca&ncella", 8, deletion("N"), needs({"TFCANCMOVIM"})));
    m.push_back(screenEntry(kPackaged, "Ricalcola l'accisa secondo l'ali&quota in tabella", 0, {}, check,
                            "TFRICALCOLA_ACCISA"));
    // `mode` serves as both the tag and the `ActionMode`, 1 for a day and 2 for a period. The
    // screen depends on the company's regime, read when the entry is run, so a change of regime
    // takes effect without rebuilding the menu; that is why both screens are required.
    const auto packagedRegister = [&](const char* caption, int mode) {
        return entry(kPackaged, caption, mode,
                     handler(action(mode), check,
                             [](MenuEnvironment& env) {
                                 env.screens.show(suspendedRegime(env.ctx) ? QStringLiteral("TFSTAREG_CONDII")
                                                                           : QStringLiteral("TFSTAREG_CONDIZIONATO"));
                             }),
                     needs({"TFSTAREG_CONDII", "TFSTAREG_CONDIZIONATO"}));
    };
    m.push_back(packagedRegister("S&tampa il Registro del Condizionato x GIORNO", 1));
    // Names its screen directly: under the suspended regime the general entry above opens
    // "TFSTAREG_CONDII" instead, so this one is how the other layout is reached.
    m.push_back(screenEntry(kPackaged, "Stampa alle&gato II senza cauzioni x giorno", 1, action(1), check,
                            "TFSTAREG_CONDIZIONATO", Regime::VisibleOnlySuspended));
    m.push_back(packagedRegister("Stam&pa il registro del Condizionato x PERIODO", 2));
    m.push_back(screenEntry(kPackaged, "Stampa a&llegato II senza cauzioni x periodo", 2, action(2), check,
                            "TFSTAREG_CONDIZIONATO", Regime::VisibleOnlySuspended));
    m.push_back(screenEntry(kPackaged, "Ri&epilogo condizionamenti per lotto", 0, {}, no, "TFSIT_CONDIZIONAMENTI"));
    m.push_back(screenEntry(kPackaged, "&Ricerca nel registro", 0, {}, no, "TFRIC_CONDIZIONAMENTI"));
    m.push_back(screenEntry(kPackaged, "Sit&uazione delle giacenze dei prodotti", 0, {}, no, "TFSIT_GIACENZE",
                            Regime::VisibleOnlySuspended));
    // The caption is a fixed one because the table is built without access to the settings;
    // `SalesImportCaption` gives the text that matches the configured source.
    m.push_back(entry(kPackaged, kSalesImportStoredCaption, 0,
                      handler(fresh(), check,
                              [](MenuEnvironment& env) {
                                  env.screens.show(env.ctx.Installation.SalesImportSource
                                                           == store::SalesImportKind::InvoicingProgram
                                                       ? QStringLiteral("TFIMPORTA_GESTIONALE")
                                                       : QStringLiteral("TFIMPORTA_ZEBLORA"));
                              }),
                      [](const MenuEnvironment& env) {
                          // Must make the same choice as the run function above. If only one of
                          // them changed, the entry could be offered for a screen that isn't
                          // there, or be withheld while the right one is.
                          return env.screens.has(env.ctx.Installation.SalesImportSource
                                                         == store::SalesImportKind::InvoicingProgram
                                                     ? QStringLiteral("TFIMPORTA_GESTIONALE")
                                                     : QStringLiteral("TFIMPORTA_ZEBLORA"));
                      },
                      Regime::VisibleOnlySuspended));
    const QString packagingPlant = sub(kPackaged, "Industria &4.0 Condizionamento");
    m.push_back(entry(packagingPlant, "&Avvia l'applicazione Industria 4.0", 0,
                      [](MenuEnvironment& env) {
                          const store::InstallationSettings& s = env.ctx.Installation;
                          if (s.MachineDataByFtp) {
                              env.ctx.ModeLetter = QStringLiteral("I");
                              env.screens.show(QStringLiteral("TFIMPORTA40_DA_FTP"));
                          } else {
                              // Only the value 1 selects the canning program; every other value, 0
                              // included, starts the bottling one.
                              if (s.PackagingLine == 1)
                                  openPlantProgram(env, s.CanningProgram, "CanningProgram");
                              else
                                  openPlantProgram(env, s.BottlingProgram, "BottlingProgram");
                          }
                      },
                      [](const MenuEnvironment& env) {
                          // The screen matters only when machine data comes by FTP. Otherwise the
                          // entry starts a program, and a missing program is reported on running
                          // it.
                          return !env.ctx.Installation.MachineDataByFtp
                              || env.screens.has(QStringLiteral("TFIMPORTA40_DA_FTP"));
                      }));
    m.push_back(screenEntry(packagingPlant, "&Protocolla i dati nel registro doganale", 0, {}, no, "TFREGINDUSTRIA40"));
    m.push_back(screenEntry(packagingPlant, "&Mostra/Ricerca i dati inviati al PLC", 0, {}, no, "TFRIC_INDUSTRIA40SND"));
    m.push_back(screenEntry(packagingPlant, "M&ostra/Ricerca i dati ricevuti dal PLC", 0, {}, no,
                            "TFRIC_INDUSTRIA40RCV"));
    const QString labeller = sub(kPackaged, "In&dustria 4.0 Etichettatrice");
    m.push_back(entry(labeller, "Avvia l'applicazione Industria 4.0", 2,
                      [](MenuEnvironment& env) {
                          if (env.ctx.Installation.MachineDataByFtp) {
                              // The same import screen serves the packaging line with letter "I"
                              // and the labeller with "E", so the letter must be set before it is
                              // shown.
                              env.ctx.ModeLetter = QStringLiteral("E");
                              env.screens.show(QStringLiteral("TFIMPORTA40_DA_FTP"));
                          } else {
                              // The labeller has no program of its own to start: its reports come by mail.
                              env.ctx.prompt().showMessage(
                                  QStringLiteral("L'etichettatrice non ha un'applicazione da avviare: i suoi dati "
                                                 "si leggono con \"Controlla dati da Etichettatrice\" (per "
                                                 "prelevarli via FTP manca l'impostazione MachineDataByFtp della "
                                                 "sezione [Installazione] in %1)")
                                      .arg(installationSettingsPath(env.ctx)));
                          }
                      },
                      needs({"TFIMPORTA40_DA_FTP"})));
    m.push_back(screenEntry(labeller, "&Mostra/Ricerca lavori etichettatrice", 0, {}, no, "TFRIC_INDUSTRIA40TCH"));
    m.push_back(entry(labeller, "&Controlla dati da Etichettatrice", 0,
                      [](MenuEnvironment& env) {
                          // The mailbox is read only when machine data doesn't come by FTP, the
                          // same condition that `RunActivationSteps` applies. With FTP on, the
                          // entry does nothing.
                          if (!env.ctx.Installation.MachineDataByFtp)
                              env.ctx.runPlant(env.ctx.Plant.ReadLabellerMailbox);
                      },
                      hook(&store::PlantHooks::ReadLabellerMailbox)));
    m.push_back(screenEntry(labeller, "&Imposta account mail per etichettatrice", 0, {}, no, "TFACCOUNT_MAIL"));

    // Tributi
    const auto correction = [&](const char* caption, int tag, const char* modeLetter) {
        // The letter tells the two corrections apart: "T" cancels a record and "t" changes it.
        // `editExisting` is false although a record is chosen, since the correction is a new
        // entry. `apply` clears the old choice before the chooser runs, so the record picked
        // afterwards is still in `MovChosen` when the screen opens.
        Modes modes = letter(modeLetter);
        modes.editExisting = false;
        return entry(kExcise, caption, tag,
                     handler(modes, check, chooseThen("DER",
                                                      [](MenuEnvironment& env) {
                                                          // Kind "E" opens the excise summary, and every other
                                                          // kind the "Ravvedimento" screen.
                                                          env.screens.show(env.ctx.MovChosen.RecKind == "E"
                                                                               ? QStringLiteral("TFACCISE_DA")
                                                                               : QStringLiteral("TFRAVVEDIM"));
                                                      })),
                     needs({"TFSCEGLIMOVIMENTO", "TFACCISE_DA", "TFRAVVEDIM"}));
    };
    m.push_back(screenEntry(kExcise, "&Riepilogo dell'accisa (Record E)", 0, letter("I"), check, "TFACCISE_DA"));
    m.push_back(screenEntry(kExcise, "R&avvedimento (Record R)", 0, letter("I"), check, "TFRAVVEDIM"));
    m.push_back(entry(kExcise, "&Cancella record E/R non inviati", 3, deletion("T"), needs({"TFCANCMOVIM"})));
    m.push_back(screenEntry(kExcise, "R&icerca record E/R", 3, letter("T"), no, "TFRICREGDER"));
    m.push_back(screenEntry(kExcise, "&Prospetto dell'accisa di un periodo", 0, {}, check, "TFPEC_ACCISA"));
    m.push_back(correction("R&ettifica: Annulla Record E/R", 1, "T"));
    m.push_back(correction("Re&ttifica: Modifica Record E/R", 2, "t"));
    m.push_back(entry(kExcise, "Cance&lla rettifica non inviato", 4, deletion("t"), needs({"TFCANCMOVIM"})));

    // Flussi telematici
    m.push_back(entry(kFlows, "&Crea, Firma ed Invia il Flusso di tributi", 0,
                      handler(year(), check,
                              [](MenuEnvironment& env) { env.screens.show(customs::FlowScreenName(env.ctx)); }),
                      [](const MenuEnvironment& env) {
                          // The screen's name is decided only when the entry is run, so both
                          // candidates must be registered.
                          return env.screens.has(QStringLiteral("TFCREAFIRMAINVIAREGISTRO"))
                              && env.screens.has(QStringLiteral("TFCREAFIRMAINVIACHILKAT"));
                      }));
    m.push_back(screenEntry(kFlows, "&Verifica l'esito d'invio di un flusso", 0, year(), check, "TFVERIFICA_FLUSSO"));
    m.push_back(screenEntry(kFlows, "&Toglie i riferimenti d'invio di un flusso", 0, year(), check, "TFCANCFLUSSO"));
    m.push_back(screenEntry(kFlows, "&Segna una comunicazione come inviata", 0, year(), check, "TFSEGNA_INVIATO"));
    // The address is looked up in `WebCfg` at the click, so an edited address is used at once. The
    // tag, 7 here and 3 in the next entry, equals the index of the slot that is read.
    m.push_back(entry(kFlows, "&Pagina iniziale Sito Web delle Dogane", 7,
                      handler({}, check,
                              [](MenuEnvironment& env) { kit::OpenWebAddress(env.ctx, env.ctx.WebCfg.ST1250[7].toQString()); }),
                      always()));
    m.push_back(entry(kFlows, "&Ambiente E.D.I. Reale", 3,
                      handler({}, check,
                              [](MenuEnvironment& env) { kit::OpenWebAddress(env.ctx, env.ctx.WebCfg.ST1250[3].toQString()); }),
                      always()));
    m.push_back(entry(kFlows, "&Esegue software Firma Digitale", 100,
                      handler({}, check,
                              [](MenuEnvironment& env) {
                                  // Trimmed so that a setting of blanks counts as not set and gets
                                  // the message that says where to enter it. After that, a program
                                  // that isn't found and one that fails to start share a single
                                  // message.
                                  const QString program = env.ctx.ApplCfg.ST1250[0].toQString().trimmed();
                                  if (program.isEmpty())
                                      env.ctx.prompt().showMessage(
                                          QStringLiteral("Il programma di firma non è impostato: indicarlo in "
                                                         "\"Impostazioni della Firma digitale\""));
                                  else if (kit::StartProgramFile(env.ctx, program) != kit::ProgramStart::Started)
                                      env.ctx.prompt().showMessage(
                                          QStringLiteral("Impossibile avviare il programma di firma: ") + program);
                              }),
                      always()));
    m.push_back(screenEntry(kFlows, "Ca&ncella i file della Firma Digitale", 0, {}, check, "TFCANCELLA_FILE_FIRMA"));

    // Bilanci
    m.push_back(screenEntry(kBalances, "&Dichiarazioni fine anno obbligatorie", 0, {}, check, "TFBILANCIO"));
    m.push_back(screenEntry(kBalances, "&Riepilogo produzione per periodo", 0, {}, check, "TFRIEP_PRODUZIONE"));
    m.push_back(screenEntry(kBalances, "R&ese Condizionato/Mosto", 0, {}, no, "TFRESE"));
    m.push_back(screenEntry(kBalances, "B&ilancio energetico", 0, {}, no, "TFBILANCIO_ENERGIA"));
    m.push_back(screenEntry(kBalances, "&Bilancio materia prima", 0, {}, no, "TFBILANCIO_MAT"));

    // The about box: an action on the menu bar itself, not a menu.
    m.push_back(screenEntry(QString(), "&Info", 0, {}, no, "TFINFO"));
    return m;
}

} // namespace

const std::vector<MenuEntry>& MainMenuEntries()
{
    // Built on the first call and never changed afterwards, so references to the entries stay
    // valid while the program runs. That first call must not come from another file's static
    // initialiser, where the title constants above might not be constructed yet.
    static const std::vector<MenuEntry> entries = buildMenu();
    return entries;
}

const std::vector<QString>& MainMenuTitles()
{
    // Uses the same constants as the entries' `menu` field, so the two can be matched by text.
    // "&Info" has an empty menu and therefore no title here.
    static const std::vector<QString> titles = {kGeneral, kAdvance, kRaw, kWort, kPackaged, kExcise, kFlows, kBalances};
    return titles;
}

QString SalesImportCaption(const store::InstallationSettings& settings)
{
    return settings.SalesImportSource == store::SalesImportKind::InvoicingProgram
        ? QStringLiteral("Importa carichi e scarichi da gestionale")
        : QStringLiteral("Importa le vendite da ZEBLORA");
}

// The common way to run an entry: an `IoError` from anywhere inside, such as reading a register
// after a choice, becomes a message and the menu goes on. Other exceptions pass through to the
// caller. Mode values already written to the context are not rolled back.
void RunMenuEntry(const MenuEntry& entry, MenuEnvironment& env)
{
    try {
        entry.run(env);
    } catch (const store::IoError& error) {
        env.ctx.prompt().showMessage(error.text());
    }
}

} // namespace app
