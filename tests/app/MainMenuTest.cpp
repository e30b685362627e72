/*
 * Runs the main menu's entries against a throwaway context and compares what each does with a
 * table of expectations. A MenuRun joins the context, a recorder of screens and a counter of
 * refreshes; an entry runs through app::RunMenuEntry, and the test then reads the opened screens,
 * the prompts, the launcher's calls and the context fields left for the next screen. Company data,
 * settings and registers are written to disk before the entry runs, because the entry looks for
 * them there. A chooser is played by an action that fills in the chosen year and record number.
 * The last tests build the main window instead, and read whether its actions are enabled, visible
 * and how they are worded after FormCreate.
 */
#include "app/MainMenu.h"
#include "store/SigningModule.h"
#include "app/TFPRINCIPALE.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "store/UserFile.h"
#include "support/RecordingScreens.h"
#include "support/TestContext.h"

#include <QAction>
#include <QFile>

#include <gtest/gtest.h>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// What an entry does, as the menu's description has it.
enum class Kind {
    Opens,       // no check; opens `screen`
    Checked,     // check first; then opens `screen` (a chooser, for the entries that start with one)
    WarnsOpens,  // check for its messages only; opens `screen` anyway
    Url,         // check; opens a web address
    Program,     // check; starts the outside signing program
    Plant,       // no check; starts a plant program, opens no screen
    Nothing,     // no check; nothing in this installation (a hook not installed, no FTP)
};

// One row of the expected menu. The defaults mean "not checked": a null modeLetter or tableName
// and a negative actionMode make the tests skip that comparison, so a row names just the context
// fields that matter for its entry.
struct Expected {
    // Compared in full, ampersand and trailing spaces included: "&Modifica " with tag 12 and
    // "&Modifica" with tag 13 are different entries.
    const char* caption;
    // Tells apart entries that share a caption, and for web entries it is also the position of the
    // address in WEB.CFG: tag 7 opens text 7, tag 3 opens text 3.
    int tag;
    Kind kind;
    // Stays null for the kinds that open no screen: Url, Program, Plant and Nothing. The tests
    // read it for Opens, Checked and WarnsOpens, so a row of those kinds must have it.
    const char* screen = nullptr;
    // Case matters: TFCANCMOVIM is opened with "P" for raw materials and with "p" for the
    // preventive communications.
    const char* modeLetter = nullptr;
    // Not the same thing as the tag: the Travasi entry has tag 0 but must leave 4 in ActionMode.
    int actionMode = -1;
    const char* tableName = nullptr;
};

// Rows stand in the same order as app::MainMenuEntries(), because the tests use one index for both
// lists. A new menu entry needs its row at the same place, or the rows after it are compared with
// the wrong entries. For entries that begin with a chooser, `screen` is the chooser; the editor
// that follows depends on the record and has its own tests.
const Expected kMenu[] = {
    // Dati Generali
    {"&Giacenze inizio anno dei registri", 0, Kind::Checked, "TFGIACENZE"},
    {"&Dati Fiscali / Anagrafici", 0, Kind::Opens, "TFDATIAZIENDA"},
    {"&Tabella materie prime", 0, Kind::Opens, "TFMATPRI", nullptr, -1, "MATPRIME"},
    {"&Ricette di birra prodotte", 0, Kind::Opens, "TFPRODAZ", nullptr, -1, "PRAZ"},
    {"R&egistra il cambio password", 0, Kind::Opens, "TFCAMBIAPSW"},
    {"&Importo accisa ridotta", 0, Kind::Opens, "TFTABACCISE"},
    {"I&mposta Account della PEC", 0, Kind::Opens, "TFACCOUNT_PEC"},
    {"Im&postazioni della Firma digitale", 0, Kind::WarnsOpens, "TFPERCORSI"},
    {"Imp&osta arrotondamenti da applicare", 0, Kind::Opens, "TFARROTONDAMENTI"},
    {"I&ndirizzi WEB delle dogane", 0, Kind::Opens, "TFINDWEB"},
    {"&Uffici Doganali", 3, Kind::Opens, "TFCODICI", nullptr, -1, "TA03"},
    {"T&abella Tipi Documento", 5, Kind::Opens, "TFCODICI", nullptr, -1, "TA05C"},
    {"Impo&sta la stampante di Default", 0, Kind::Opens, "TFIMPOSTALASTAMPANTE"},
    {"&Strutture", 0, Kind::Opens, "TFSTRUTAB"},
    // Preventive
    {"&Nuova Comunicazione Preventiva", 0, Kind::Opens, "TFPREVENTIVA"},
    {"&Modifica Comunicazione Preventiva", 1, Kind::Checked, "TFSCEGLIMOVIMENTO", "C"},
    {"&Cancella Comunicazione Preventiva", 7, Kind::Opens, "TFCANCMOVIM", "p"},
    {"&Ricerca comunicazioni preventive", 0, Kind::Opens, "TFRICPREV"},
    {"&Invia la comunicazione alla Dogana", 2, Kind::Checked, "TFSCEGLIMOVIMENTO", "I"},
    // Materie Prime
    {"&Carichi / Scarichi", 0, Kind::Checked, "TFCARSCAMP"},
    {"&Modifica", 0, Kind::Checked, "TFSCEGLICARSCAMP"},
    {"C&ancella", 5, Kind::Opens, "TFCANCMOVIM", "P"},
    {"&Stampa Registro x giorno e x materia", 1, Kind::Checked, "TFSTAREGCARSCAMP", nullptr, 1},
    {"Stam&pa Registro x periodo e x materia", 1, Kind::Checked, "TFSTAREG_MP_PERIODO", nullptr, 1},
    {"Stampa R&egistro x giorno tutte le materie", 2, Kind::Checked, "TFSTAREGCARSCAMP", nullptr, 2},
    {"Stampa Re&gistro x periodo tutte le materie", 2, Kind::Checked, "TFSTAREG_MP_PERIODO", nullptr, 2},
    {"Stampa &il riepilogo del registro materie prime", 0, Kind::Checked, "TFSTAREGTOTALIMP"},
    {"&Ricerca Movimenti", 0, Kind::Opens, "TFRICCARSCAMP"},
    {"T&otali Materie Prime", 0, Kind::Opens, "TFTOTALIMP"},
    {"&Tabella materie prime", 0, Kind::Opens, "TFMATPRI", nullptr, -1, "MATPRIME"},
    // Mosto
    {"&Nuova Cotta", 0, Kind::Checked, "TFPRODUZIONE"},
    {"&Sanificazione", 0, Kind::Checked, "TFLAVAGGIO"},
    {"&Modifica ", 12, Kind::Checked, "TFSCEGLIMOVIMENTO", "M"},
    {"&Cancella ", 1, Kind::Opens, "TFCANCMOVIM", "C"},
    {"C&ontrolla continuità del contalitri", 0, Kind::Opens, "TFCONTR_CONTAL"},
    {"S&tampa il Registro del Mosto x GIORNO", 1, Kind::Checked, "TFSTAREGCARSCA", nullptr, 1},
    {"St&ampa il registro del Mosto x PERIODO ", 2, Kind::Checked, "TFSTAREGCARSCA", nullptr, 2},
    {"Stampa i&l riepilogo del registro del Mosto", 0, Kind::Checked, "TFSTAREGTOTALIMOSTO"},
    {"&Ricerca solo le Cotte", 1, Kind::Opens, "TFRICREGC", "P"},
    {"R&icerca solo le Sanificazioni", 2, Kind::Opens, "TFRICREGL", "L"},
    {"Ric&erca Cotte e Sanificazioni", 2, Kind::Opens, "TFRICREGC", "T"},
    {"Situa&zione Mosto per lotto", 0, Kind::Opens, "TFSIT_MOSTO"},
    {"&Avvia l'applicazione Industria 4.0", 0, Kind::Plant},
    {"&Protocolla i dati nel registro doganale", 0, Kind::Opens, "TFREGINDUSTRIA40COTTE"},
    {"&Mostra/Ricerca i dati inviati al PLC", 0, Kind::Opens, "TFRIC_INDUSTRIA40CTS"},
    {"M&ostra/Ricerca i dati ricevuti dal PLC", 0, Kind::Opens, "TFRIC_INDUSTRIA40CTR"},
    {"&Mostra/Ricerca le temperature", 0, Kind::Opens, "TFRIC_INDUSTRIA40FTR"},
    {"&Carica i dati dal PLC", 0, Kind::Nothing},
    // Condizionato
    {"&Condizionamento", 1, Kind::Checked, "TFCONDIZIONAMENTO", nullptr, 1},
    {"&Scarto finale", 0, Kind::Checked, "TFSCARTO"},
    {"Tr&avasi (scarico-carico accisa sospesa)", 0, Kind::Checked, "TFTRAVASI", nullptr, 4},
    {"&Vendita (estrazione dal deposito)", 2, Kind::Checked, "TFCONDIZIONAMENTO", nullptr, 2},
    {"&Versamento nuova cauzione", 0, Kind::Checked, "TFCAUZIONE"},
    {"&Trasferimento in sospensione (e-AD)", 4, Kind::Checked, "TFCONDIZIONAMENTO", nullptr, 4},
    {"&Nota di ricevimento, svincolo garanzia", 0, Kind::Checked, "TFSCEGLIMOVIMENTO", "E"},
    {"&Ricerca i movimenti della garanzia", 0, Kind::Opens, "TFRIC_CAUZIONI"},
    {"Car&ico da RESI (accisa a credito)", 3, Kind::Checked, "TFCONDIZIONAMENTO", nullptr, 3},
    {"&Modifica", 13, Kind::Checked, "TFSCEGLIMOVIMENTO", "N"},
    {"Ca&ncella", 8, Kind::Opens, "TFCANCMOVIM", "N"},
    {"Ricalcola l'accisa secondo l'ali&quota in tabella", 0, Kind::Checked, "TFRICALCOLA_ACCISA"},
    {"S&tampa il Registro del Condizionato x GIORNO", 1, Kind::Checked, "TFSTAREG_CONDIZIONATO", nullptr, 1},
    {"Stampa alle&gato II senza cauzioni x giorno", 1, Kind::Checked, "TFSTAREG_CONDIZIONATO", nullptr, 1},
    {"Stam&pa il registro del Condizionato x PERIODO", 2, Kind::Checked, "TFSTAREG_CONDIZIONATO", nullptr, 2},
    {"Stampa a&llegato II senza cauzioni x periodo", 2, Kind::Checked, "TFSTAREG_CONDIZIONATO", nullptr, 2},
    {"Ri&epilogo condizionamenti per lotto", 0, Kind::Opens, "TFSIT_CONDIZIONAMENTI"},
    {"&Ricerca nel registro", 0, Kind::Opens, "TFRIC_CONDIZIONAMENTI"},
    {"Sit&uazione delle giacenze dei prodotti", 0, Kind::Opens, "TFSIT_GIACENZE"},
    {"Imp&orta Carichi / Scarichi da gestionale", 0, Kind::Checked, "TFIMPORTA_ZEBLORA"},
    {"&Avvia l'applicazione Industria 4.0", 0, Kind::Plant},
    {"&Protocolla i dati nel registro doganale", 0, Kind::Opens, "TFREGINDUSTRIA40"},
    {"&Mostra/Ricerca i dati inviati al PLC", 0, Kind::Opens, "TFRIC_INDUSTRIA40SND"},
    {"M&ostra/Ricerca i dati ricevuti dal PLC", 0, Kind::Opens, "TFRIC_INDUSTRIA40RCV"},
    {"Avvia l'applicazione Industria 4.0", 2, Kind::Plant},
    {"&Mostra/Ricerca lavori etichettatrice", 0, Kind::Opens, "TFRIC_INDUSTRIA40TCH"},
    {"&Controlla dati da Etichettatrice", 0, Kind::Nothing},
    {"&Imposta account mail per etichettatrice", 0, Kind::Opens, "TFACCOUNT_MAIL"},
    // Tributi
    {"&Riepilogo dell'accisa (Record E)", 0, Kind::Checked, "TFACCISE_DA", "I"},
    {"R&avvedimento (Record R)", 0, Kind::Checked, "TFRAVVEDIM", "I"},
    {"&Cancella record E/R non inviati", 3, Kind::Opens, "TFCANCMOVIM", "T"},
    {"R&icerca record E/R", 3, Kind::Opens, "TFRICREGDER", "T"},
    {"&Prospetto dell'accisa di un periodo", 0, Kind::Checked, "TFPEC_ACCISA"},
    {"R&ettifica: Annulla Record E/R", 1, Kind::Checked, "TFSCEGLIMOVIMENTO", "T"},
    {"Re&ttifica: Modifica Record E/R", 2, Kind::Checked, "TFSCEGLIMOVIMENTO", "t"},
    {"Cance&lla rettifica non inviato", 4, Kind::Opens, "TFCANCMOVIM", "t"},
    // Flussi telematici
    {"&Crea, Firma ed Invia il Flusso di tributi", 0, Kind::Checked, "TFCREAFIRMAINVIAREGISTRO"},
    {"&Verifica l'esito d'invio di un flusso", 0, Kind::Checked, "TFVERIFICA_FLUSSO"},
    {"&Toglie i riferimenti d'invio di un flusso", 0, Kind::Checked, "TFCANCFLUSSO"},
    {"&Segna una comunicazione come inviata", 0, Kind::Checked, "TFSEGNA_INVIATO"},
    {"&Pagina iniziale Sito Web delle Dogane", 7, Kind::Url},
    {"&Ambiente E.D.I. Reale", 3, Kind::Url},
    {"&Esegue software Firma Digitale", 100, Kind::Program},
    {"Ca&ncella i file della Firma Digitale", 0, Kind::Checked, "TFCANCELLA_FILE_FIRMA"},
    // Bilanci
    {"&Dichiarazioni fine anno obbligatorie", 0, Kind::Checked, "TFBILANCIO"},
    {"&Riepilogo produzione per periodo", 0, Kind::Checked, "TFRIEP_PRODUZIONE"},
    {"R&ese Condizionato/Mosto", 0, Kind::Opens, "TFRESE"},
    {"B&ilancio energetico", 0, Kind::Opens, "TFBILANCIO_ENERGIA"},
    {"&Bilancio materia prima", 0, Kind::Opens, "TFBILANCIO_MAT"},
    {"&Info", 0, Kind::Opens, "TFINFO"},
};

// The three messages in the order the check gives them when nothing has been filled in. The tests
// compare the whole list, so a changed order or an extra message fails too.
const QStringList kMissingData = {QStringLiteral("NON SONO STATI COMPILATI I DATI AZIENDALI"),
                                  QStringLiteral("NON SONO STATI INDICATI I PERCORSI DELLE APPLICAZIONI"),
                                  QStringLiteral("NON SONO STATI INDICATI I PERCORSI WEB")};

// Writes a settings file of a single record, for APPL.CFG as well as WEB.CFG. Each pair gives a
// position in ST1250 and its text; positions not named keep what InitConfigRecord put there.
// `method` goes to INTERI[0], which the flow screen test sets to 1 to ask for integrated signing.
void writeSettings(const fs::path& file, std::initializer_list<std::pair<int, QString>> texts, int method = 0)
{
    store::ConfigRecord r;
    store::InitConfigRecord(r);
    for (const auto& [index, text] : texts)
        r.ST1250[static_cast<std::size_t>(index)].setQString(text);
    r.INTERI[0] = method;
    // Padding comes last so that it covers the texts just set; the record is written in its padded
    // form.
    store::PadConfigRecord(r);
    store::ConfigFile(file).writeAll({r});
}

// The file really exists and can be executed, so an entry that looks for the program before
// starting it finds it. Returns the path, to let the caller put it straight into the settings.
fs::path makeExecutable(const fs::path& file)
{
    testing_support::writeBytes(file, "#!/bin/sh\n");
    // With no further option this replaces the mode: the owner may read, write and execute, and
    // the others get nothing.
    fs::permissions(file, fs::perms::owner_all);
    return file;
}

// Company data, signing folders and web addresses all in place.
void completeData(TestContext& t, const char* regime = "A")
{
    // `regime` ends up in TIPOIN, which the window tests vary between "A" and "S" to switch the
    // suspended excise entries.
    store::UserRecord u;
    store::InitUserRecord(u);
    u.CAUESO = "C";
    u.TIPOIN = regime;
    // Written with the key of the same context the entry will run on, so this has to come before
    // the entry and use this run's context.
    store::WriteUserFile(t.data("UTENTE.001"), u, t.ctx.secretKey());
    const fs::path signer = makeExecutable(t.dir / "firmatore");
    // Text 0 is the signing program and texts 1 and 2 are the folders. The program's path is the
    // one the Program entry is later expected to start.
    writeSettings(t.ctx.TempFolder / "APPL.CFG",
                  {{0, store::PathText(signer)}, {1, QStringLiteral("/da")}, {2, QStringLiteral("/fatti")}});
    // The positions are the tags of the web entries, so 3 answers "Ambiente E.D.I. Reale" and 7
    // the customs home page. Text 5 belongs to no entry of the menu table, and a different address
    // there would show up if the wrong position were read.
    writeSettings(t.data("WEB.CFG"), {{3, QStringLiteral("https://edi.example/reale")},
                                      {5, QStringLiteral("https://edi.example/prova")},
                                      {7, QStringLiteral("https://dogane.example/")}});
}

// Everything one run of the menu needs and leaves behind. The screens and the context keep their
// state between calls to entry(), so a test that wants a fresh start makes a new MenuRun, and one
// that reuses it clears screens.shown itself when it wants to see a single call.
struct MenuRun {
    TestContext t;
    RecordingScreens screens;
    // Counts the calls of the callback in the environment. Just the company data entry is expected
    // to make one, and a single one.
    int refreshes = 0;

    // Runs the entry at a position of app::MainMenuEntries(). The environment is built anew for
    // the call but refers to this object's context and screens, which is how results survive the
    // call for the test to read.
    void entry(std::size_t index)
    {
        app::MenuEnvironment env{t.ctx, screens, [this] { ++refreshes; }};
        app::RunMenuEntry(app::MainMenuEntries().at(index), env);
    }
    // Runs the first entry that has both caption and tag. The pair is not unique: "&Avvia
    // l'applicazione Industria 4.0" with tag 0 stands in two menus, and this would take the
    // earlier one. Tests that mean the later one search by menu as well and pass the position.
    void entry(const QString& caption, int tag)
    {
        const auto& entries = app::MainMenuEntries();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].caption == caption && entries[i].tag == tag)
                return entry(i);
        // FAIL leaves just this function, so the calling test goes on and its later expectations
        // may fail as a consequence; this message is the one to read first.
        FAIL() << "no entry " << caption.toStdString();
    }
};

} // namespace

// Guards the premise of the table-driven tests below, that position i means the same entry in both
// lists.
TEST(MainMenu, HoldsEveryEntryInOrder)
{
    const auto& entries = app::MainMenuEntries();
    // Must be an ASSERT: with different sizes the loop would read past the end of kMenu, or leave
    // rows uncompared.
    ASSERT_EQ(entries.size(), std::size(kMenu));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The table holds UTF-8 text, as in "continuità", so the caption has to be converted with
        // fromUtf8; fromLatin1 would turn the accented letter into two characters.
        EXPECT_EQ(entries[i].caption, QString::fromUtf8(kMenu[i].caption)) << i;
        EXPECT_EQ(entries[i].tag, kMenu[i].tag) << kMenu[i].caption;
    }
}

// Runs the whole table on an installation with nothing filled in. The kinds differ in two ways
// here: whether the three messages appear, and whether the screen opens in spite of them.
TEST(MainMenu, WithoutCompanyDataCheckedEntriesOpenNothing)
{
    for (std::size_t i = 0; i < std::size(kMenu); ++i) {
        const Expected& e = kMenu[i];
        SCOPED_TRACE(e.caption);
        // A new run for each row, otherwise messages and screens of earlier entries would be
        // counted again and a ModeLetter left by one could satisfy the next.
        MenuRun run;
        run.entry(i);
        switch (e.kind) {
        case Kind::Checked:
        case Kind::Url:
        case Kind::Program:
            EXPECT_EQ(run.t.prompt.messages(), kMissingData);
            EXPECT_TRUE(run.screens.shown.isEmpty());
            EXPECT_TRUE(run.t.launcher.calls().empty());
            break;
        // Same messages as a checked entry, but the screen must open: this is where the missing
        // signing paths are entered, so stopping here would leave no way to supply them.
        case Kind::WarnsOpens:
            EXPECT_EQ(run.t.prompt.messages(), kMissingData);
            EXPECT_EQ(run.screens.shown, QStringList{QString::fromLatin1(e.screen)});
            break;
        case Kind::Opens:
            EXPECT_TRUE(run.t.prompt.shown().empty());
            EXPECT_EQ(run.screens.shown, QStringList{QString::fromLatin1(e.screen)});
            break;
        case Kind::Plant: // no plant program in the folder: the entry says so
            EXPECT_EQ(run.t.prompt.messages().size(), 1);
            EXPECT_TRUE(run.screens.shown.isEmpty());
            EXPECT_TRUE(run.t.launcher.calls().empty());
            break;
        case Kind::Nothing:
            EXPECT_TRUE(run.t.prompt.shown().empty());
            EXPECT_TRUE(run.screens.shown.isEmpty());
            EXPECT_TRUE(run.t.launcher.calls().empty());
            break;
        }
        // Checked for entries that were stopped as well, so an entry has to set its letter before
        // the check of the company data, not after it.
        if (e.modeLetter) {
            EXPECT_EQ(run.t.ctx.ModeLetter, QString::fromLatin1(e.modeLetter));
        }
        if (e.tableName) {
            EXPECT_EQ(run.t.ctx.TableName, QString::fromLatin1(e.tableName));
            // The table screens must open for maintenance and not for picking a value, so the flag
            // has to be down whenever a table name is handed over.
            EXPECT_FALSE(run.t.ctx.PickMode);
        }
    }
}

// The counterpart of the test above: with the data in place no entry may complain, except the
// plant ones, whose program is still not in the folder. No chooser action is set, so entries that
// start with a chooser show that one screen and stop.
TEST(MainMenu, WithCompleteDataEveryEntryDoesItsWork)
{
    for (std::size_t i = 0; i < std::size(kMenu); ++i) {
        const Expected& e = kMenu[i];
        SCOPED_TRACE(e.caption);
        MenuRun run;
        completeData(run.t);
        run.entry(i);
        // Holds for the kinds without a message too, so a leftover warning on an entry that
        // otherwise opens the right screen fails here.
        EXPECT_EQ(run.t.prompt.shown().size(), e.kind == Kind::Plant ? 1u : 0u);
        switch (e.kind) {
        case Kind::Checked:
        case Kind::WarnsOpens:
        case Kind::Opens:
            EXPECT_EQ(run.screens.shown, QStringList{QString::fromLatin1(e.screen)});
            break;
        case Kind::Url:
            ASSERT_EQ(run.t.launcher.urls().size(), 1u);
            EXPECT_EQ(run.t.launcher.urls()[0].toString(), e.tag == 7 ? QStringLiteral("https://dogane.example/")
                                                                      : QStringLiteral("https://edi.example/reale"));
            break;
        case Kind::Program:
            // An ASSERT because the next line reads element 0, which does not exist if nothing was
            // started.
            ASSERT_EQ(run.t.launcher.programs().size(), 1u);
            EXPECT_EQ(run.t.launcher.programs()[0].program, store::PathText(run.t.dir / "firmatore"));
            break;
        case Kind::Plant:
        case Kind::Nothing:
            EXPECT_TRUE(run.screens.shown.isEmpty());
            break;
        }
        if (e.actionMode >= 0) {
            EXPECT_EQ(run.t.ctx.ActionMode, e.actionMode);
        }
        // Compared on every row, so that a refresh by some other entry is noticed as well as a
        // missing one after the company data.
        EXPECT_EQ(run.refreshes, QString::fromUtf8(e.caption) == QStringLiteral("&Dati Fiscali / Anagrafici") ? 1 : 0);
    }
}

namespace {

// Builds a record ready for a register file: initialise, set the fields, then pad. `link` ties a
// record to the number of another one, as the parts of a transfer are tied to its first record.
store::MovementRecord movement(int number, const char* type, int link = 0)
{
    store::MovementRecord m;
    store::InitMovement(m);
    m.Number = number;
    m.LinkNumber = link;
    m.TIPMOV = type;
    store::PadMovement(m);
    return m;
}

// A chooser that picks record `number` of year 2024.
void choosing(MenuRun& run, const char* chooser, int number)
{
    // The action stands for the user's choice: it runs when the named chooser is shown and leaves
    // the year and number in the context. It keeps a reference to `run`, which must therefore
    // outlive it, while the number is copied. Setting it again for the same chooser replaces the
    // earlier choice.
    run.screens.actions[QString::fromLatin1(chooser)] = [&run, number] {
        run.t.ctx.ChosenYear = QStringLiteral("2024");
        run.t.ctx.ChosenRecordNo = number;
    };
}

} // namespace

TEST(MainMenu, ModifyingAPackagedMovementOpensTheEditorOfItsType)
{
    struct Case {
        int number;
        QStringList shown;
        int actionMode;
    };
    // The chooser heads each expected list because it is recorded like an ordinary screen; a list
    // holding it alone means that no editor followed.
    const QString chooser = QStringLiteral("TFSCEGLIMOVIMENTO");
    const Case cases[] = {
        {1, {chooser, QStringLiteral("TFCONDIZIONAMENTO")}, 1}, {2, {chooser, QStringLiteral("TFCONDIZIONAMENTO")}, 2},
        {3, {chooser, QStringLiteral("TFCONDIZIONAMENTO")}, 3}, {4, {chooser, QStringLiteral("TFCONDIZIONAMENTO")}, 4},
        {5, {chooser, QStringLiteral("TFSCARTO")}, -1},         {6, {chooser, QStringLiteral("TFCAUZIONE")}, -1},
        {7, {chooser, QStringLiteral("TFNOTARICEVIMENTO")}, -1}, {8, {chooser, QStringLiteral("TFTRAVASI")}, 4},
        {9, {chooser}, -1},  // the load of a transfer opens nothing by itself
        {99, {chooser}, -1}, // a record no longer there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        MenuRun run;
        completeData(run.t);
        // Year 2024 and the extension .CND give the register the chooser's year leads to. Records
        // 8, 9 and 10 form one transfer, with 9 and 10 linked to 8; record 5 is of type Z like
        // record 10 but has no link, so it opens as a waste record in its own right.
        store::MovementFile(run.t.registers("2024.CND"))
            .writeAll({movement(1, "C"), movement(2, "S"), movement(3, "R"), movement(4, "E"), movement(5, "Z"),
                       movement(6, "G"), movement(7, "e"), movement(8, "I"), movement(9, "K", 8),
                       movement(10, "Z", 8)});
        choosing(run, "TFSCEGLIMOVIMENTO", c.number);
        // Starts from a value no editor uses, so that -1 in the cases proves the entry left
        // ActionMode alone.
        run.t.ctx.ActionMode = -1;
        run.entry(QStringLiteral("&Modifica"), 13);
        EXPECT_EQ(run.screens.shown, c.shown);
        EXPECT_EQ(run.t.ctx.ActionMode, c.actionMode);
        // Expected for records 9 and 99 too, where nothing opens: the flag says that a
        // modification was asked for, not that a record was found.
        EXPECT_TRUE(run.t.ctx.EditExisting);
        // A transfer is edited as three records together. The chosen one goes to MovChosen, the
        // linked K record to MovEdit2 and the linked Z record to MovEdit3, so choosing 8 must
        // bring 9 and 10 along.
        if (c.number == 8) {
            EXPECT_EQ(run.t.ctx.MovChosen.Number, 8);
            EXPECT_EQ(run.t.ctx.MovEdit2.Number, 9);
            EXPECT_EQ(run.t.ctx.MovEdit3.Number, 10);
        }
    }
}

// Two more registers, each with its own way to find the editor. In the .CTT file the type decides:
// C opens the brew, S the cleaning. In the .DER file it is RecKind: E opens the excise summary and
// R the late payment screen.
TEST(MainMenu, ModifyingTheWortAndExciseRegistersFollowsTheRecordsKind)
{
    MenuRun run;
    completeData(run.t);
    store::MovementFile(run.t.registers("2024.CTT")).writeAll({movement(1, "C"), movement(2, "S")});
    store::MovementRecord e = movement(1, "");
    // Both excise records are built with the same type, so RecKind is the one field that can send
    // them to different screens.
    e.RecKind = "E";
    store::MovementRecord r = movement(2, "");
    r.RecKind = "R";
    store::MovementFile(run.t.registers("2024.DER")).writeAll({e, r});

    const QString chooser = QStringLiteral("TFSCEGLIMOVIMENTO");
    const struct {
        const char* caption;
        int tag;
        int number;
        const char* screen;
    } cases[] = {{"&Modifica ", 12, 1, "TFPRODUZIONE"},
                 {"&Modifica ", 12, 2, "TFLAVAGGIO"},
                 {"R&ettifica: Annulla Record E/R", 1, 1, "TFACCISE_DA"},
                 {"Re&ttifica: Modifica Record E/R", 2, 2, "TFRAVVEDIM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " " + std::to_string(c.number));
        // One run serves the four cases, so the list is emptied first; otherwise the second case
        // would still show the screens of the first.
        run.screens.shown.clear();
        choosing(run, "TFSCEGLIMOVIMENTO", c.number);
        run.entry(QString::fromUtf8(c.caption), c.tag);
        EXPECT_EQ(run.screens.shown, (QStringList{chooser, QString::fromLatin1(c.screen)}));
        EXPECT_EQ(run.t.ctx.MovChosen.Number, c.number);
    }
}

// Raw materials have a separate chooser and a single editor. The records lie in the .MPR register,
// and the chosen one must arrive whole: its LinkNumber 9 is kept even though the file has no
// record 9.
TEST(MainMenu, ModifyingARawMaterialMovementGoesThroughItsOwnChooser)
{
    MenuRun run;
    completeData(run.t);
    store::MovementFile(run.t.registers("2024.MPR")).writeAll({movement(3, "C"), movement(4, "S", 9)});
    choosing(run, "TFSCEGLICARSCAMP", 4);
    run.entry(QStringLiteral("&Modifica"), 0);
    EXPECT_EQ(run.screens.shown, (QStringList{QStringLiteral("TFSCEGLICARSCAMP"), QStringLiteral("TFCARSCAMP")}));
    EXPECT_EQ(run.t.ctx.MovChosen.Number, 4);
    EXPECT_EQ(run.t.ctx.MovChosen.LinkNumber, 9);
    EXPECT_TRUE(run.t.ctx.EditExisting);
}

// With no action set the chooser closes without a choice. The entry must then stop and leave
// MovChosen as it was, so the record put there beforehand still has number 5.
TEST(MainMenu, ChoosingNothingEndsTheAction)
{
    MenuRun run;
    completeData(run.t);
    run.t.ctx.MovChosen = movement(5, "C");
    run.entry(QStringLiteral("&Modifica "), 12);
    EXPECT_EQ(run.screens.shown, QStringList{QStringLiteral("TFSCEGLIMOVIMENTO")});
    EXPECT_EQ(run.t.ctx.MovChosen.Number, 5);
}

// Differs from the other choosers in two ways. The record comes from DACHIUDERE.DAT in the
// temporary folder and not from a register of the chosen year, and it goes to MovRead. The note
// itself is a new record, so MovChosen has to be cleared and EditExisting must be false, even
// after an earlier modification.
TEST(MainMenu, TheReceiptNoteTakesTheTransferInMovReadAndStartsFromAClearChoice)
{
    MenuRun run;
    completeData(run.t);
    store::MovementFile(run.t.ctx.TempFolder / "DACHIUDERE.DAT").writeAll({movement(3, "X"), movement(4, "E")});
    run.t.ctx.MovChosen = movement(77, "S"); // left over from an earlier modification
    choosing(run, "TFSCEGLIMOVIMENTO", 4);
    run.entry(QStringLiteral("&Nota di ricevimento, svincolo garanzia"), 0);
    EXPECT_EQ(run.screens.shown,
              (QStringList{QStringLiteral("TFSCEGLIMOVIMENTO"), QStringLiteral("TFNOTARICEVIMENTO")}));
    EXPECT_EQ(run.t.ctx.MovRead.Number, 4);
    EXPECT_EQ(run.t.ctx.MovChosen.Number, 0);
    EXPECT_EQ(run.t.ctx.ModeLetter, QStringLiteral("E"));
    EXPECT_FALSE(run.t.ctx.EditExisting);
}

// MovChosen and EditExisting live in the context and outlast a single entry. An entry for a new
// record must reset both, or its editor would open on the record of the last modification and
// change it.
TEST(MainMenu, NewEntriesNeverCarryAChosenRecord)
{
    for (const char* caption : {"&Nuova Cotta", "&Carichi / Scarichi", "&Condizionamento", "&Scarto finale",
                                "&Nuova Comunicazione Preventiva", "&Versamento nuova cauzione"}) {
        SCOPED_TRACE(caption);
        MenuRun run;
        completeData(run.t);
        run.t.ctx.MovChosen = movement(12, "C");
        run.t.ctx.EditExisting = true;
        const auto& entries = app::MainMenuEntries();
        // Runs the first entry with the caption. If none matched, nothing would run, the leftover
        // number 12 would remain and the expectations below would fail, so a renamed caption
        // cannot pass unnoticed.
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].caption == QString::fromUtf8(caption)) {
                run.entry(i);
                break;
            }
        EXPECT_EQ(run.t.ctx.MovChosen.Number, 0);
        EXPECT_FALSE(run.t.ctx.EditExisting);
    }
}

// The chosen year becomes part of a register's file name, as in 2024.CTT, so text that is not a
// year must be refused before a path is made from it. The user gets one message and no editor
// opens.
TEST(MainMenu, AChosenYearThatIsNotAYearEndsTheActionWithAMessage)
{
    MenuRun run;
    completeData(run.t);
    run.screens.actions[QStringLiteral("TFSCEGLIMOVIMENTO")] = [&run] {
        run.t.ctx.ChosenYear = QStringLiteral("../..");
        run.t.ctx.ChosenRecordNo = 1;
    };
    run.entry(QStringLiteral("&Modifica "), 12);
    EXPECT_EQ(run.screens.shown, QStringList{QStringLiteral("TFSCEGLIMOVIMENTO")});
    EXPECT_EQ(run.t.prompt.messages().size(), 1);
}

// Runs the same entry twice, with the module's file added in between. Method 1 alone is not
// enough: while the file is absent the ordinary flow screen opens, and once it is in the program
// folder the integrated one does. The signing program is left out of the settings on purpose, and
// the entry still has to get past its check.
TEST(MainMenu, TheFlowScreenWithIntegratedSigningNeedsTheMethodAndTheModule)
{
    MenuRun run;
    completeData(run.t);
    writeSettings(run.t.ctx.TempFolder / "APPL.CFG", {{1, QStringLiteral("/da")}, {2, QStringLiteral("/fatti")}}, 1);
    const QString flows = QStringLiteral("&Crea, Firma ed Invia il Flusso di tributi");
    run.entry(flows, 0);
    testing_support::writeBytes(run.t.ctx.ProgramFolder / store::SigningModuleFileName().toStdString(), "modulo");
    run.entry(flows, 0);
    // The list is not cleared between the two calls, so it shows both screens in the order of the
    // runs.
    EXPECT_EQ(run.screens.shown, (QStringList{QStringLiteral("TFCREAFIRMAINVIAREGISTRO"),
                                              QStringLiteral("TFCREAFIRMAINVIACHILKAT")}));
    EXPECT_EQ(run.t.ctx.WorkingYear, QStringLiteral("2024"));
}

// The address comes from a settings file, so its scheme decides whether it reaches the launcher.
// http, https and mailto pass; a file address, a script or a bare path must not be handed to the
// system.
TEST(MainMenu, OnlyWebAddressesAreOpened)
{
    const struct {
        const char* address;
        bool opened;
    } cases[] = {{"https://dogane.example/", true},
                 {"http://dogane.example/pagina", true},
                 {"mailto:assistenza@example.com", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"/usr/bin/xterm", false},
                 {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        MenuRun run;
        completeData(run.t);
        // Rewrites WEB.CFG after completeData. The other two addresses stay valid, so the result
        // depends on text 7, the one the entry with tag 7 opens.
        writeSettings(run.t.data("WEB.CFG"), {{3, QStringLiteral("https://a.example")},
                                              {5, QStringLiteral("https://b.example")},
                                              {7, QString::fromLatin1(c.address)}});
        run.entry(QStringLiteral("&Pagina iniziale Sito Web delle Dogane"), 7);
        EXPECT_EQ(run.t.launcher.urls().size(), c.opened ? 1u : 0u);
    }
}

namespace {

// A message with %1 for the program folder and %2 for the installation settings file.
QString filled(const char* message, const TestContext& t)
{
    // Plain replacement, so a message that lacks one of the markers comes through unchanged. The
    // text is UTF-8 because of the accented letters in the messages.
    return QString::fromUtf8(message)
        .replace(QStringLiteral("%1"), store::PathText(t.ctx.ProgramFolder))
        .replace(QStringLiteral("%2"), store::PathText(t.ctx.DataFolder / "QUERNALDO.INI"));
}

} // namespace

// A plant program starts from the program folder only, by its name or its absolute path; when it
// does not start the entry says why instead of doing nothing.
TEST(MainMenu, PlantProgramsStartFromTheProgramFolderOnly)
{
    struct Case {
        // 1 takes the program from CanningProgram; the cases with 0 take it from BottlingProgram.
        // The messages name the setting that was read, so a mix-up of the two shows there.
        int packagingLine;
        const char* setting; // the program named in the installation settings
        bool present;
        // Matters just when the program is found: with false the launcher still records the
        // attempt, but the entry has to report that the start failed.
        bool starts;         // what the system does with it
        const char* started; // in the program folder; nullptr: nothing starts
        const char* message; // %1 the program folder, %2 the settings file
    };
    const Case cases[] = {
        {0, "TRAMISCO.EXE", true, true, "TRAMISCO.EXE", nullptr},
        {1, "VOLPENA.EXE", true, true, "VOLPENA.EXE", nullptr},
        {0, "TRAMISCO.EXE", false, true, nullptr,
         "Il programma dell'impianto non è installato: %1/TRAMISCO.EXE non c'è (impostazione BottlingProgram in %2)"},
        {1, "VOLPENA.EXE", false, true, nullptr,
         "Il programma dell'impianto non è installato: %1/VOLPENA.EXE non c'è (impostazione CanningProgram in %2)"},
        {0, "../TRAMISCO.EXE", true, true, nullptr,
         "Il programma dell'impianto non è installato: ../TRAMISCO.EXE non c'è (impostazione BottlingProgram in %2)"},
        {0, "", false, true, nullptr,
         "Il programma dell'impianto non è impostato: manca l'impostazione BottlingProgram della sezione [Programmi] "
         "in %2"},
        {0, "TRAMISCO.EXE", true, false, "TRAMISCO.EXE",
         "Impossibile avviare il programma dell'impianto: %1/TRAMISCO.EXE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.setting << " " << c.present << " " << c.starts);
        MenuRun run;
        run.t.launcher.setStartResult(c.starts);
        // Sets the name in the setting that belongs to the line under test and leaves the other as
        // the context has it.
        run.t.ctx.Installation.PackagingLine = c.packagingLine;
        (c.packagingLine == 1 ? run.t.ctx.Installation.CanningProgram : run.t.ctx.Installation.BottlingProgram) =
            QString::fromLatin1(c.setting);
        // Only the file name is used, so for "../TRAMISCO.EXE" a TRAMISCO.EXE does lie in the
        // program folder. The entry must refuse it all the same, because the setting points
        // outside, and the message shows the setting as written.
        if (c.present)
            makeExecutable(run.t.ctx.ProgramFolder / fs::path(c.setting).filename());
        const auto& entries = app::MainMenuEntries();
        // The brewhouse menu has an entry with the same caption and tag, and it comes first. The
        // menu's path is compared too, to reach the packaging line's entry.
        const auto it = std::find_if(entries.begin(), entries.end(), [](const app::MenuEntry& e) {
            return e.menu.endsWith(QStringLiteral("Industria &4.0 Condizionamento"))
                && e.caption == QStringLiteral("&Avvia l'applicazione Industria 4.0");
        });
        ASSERT_NE(it, entries.end());
        run.entry(static_cast<std::size_t>(it - entries.begin()));
        if (c.started) {
            ASSERT_EQ(run.t.launcher.programs().size(), 1u);
            EXPECT_EQ(run.t.launcher.programs()[0].program, store::PathText(run.t.ctx.ProgramFolder / c.started));
        } else {
            EXPECT_TRUE(run.t.launcher.calls().empty());
        }
        const QStringList expected = c.message ? QStringList{filled(c.message, run.t)} : QStringList{};
        EXPECT_EQ(run.t.prompt.messages(), expected) << run.t.prompt.messages().join(u'|').toStdString();
    }
}

// The brewhouse's program and, without the FTP import, the labeller (which has no program of its
// own) say what is missing; the signing program's entry says why it did not start.
TEST(MainMenu, EntriesThatStartNothingSayWhy)
{
    struct Case {
        const char* menu;
        const char* caption;
        const char* message; // %1 the program folder, %2 the settings file
    };
    // The test does not set BrewhouseProgram, so GARDULO.EXE is the name the context already
    // carries.
    const Case cases[] = {
        {"In&dustria 4.0 Produzioni", "&Avvia l'applicazione Industria 4.0",
         "Il programma dell'impianto non è installato: %1/GARDULO.EXE non c'è (impostazione BrewhouseProgram in %2)"},
        {"In&dustria 4.0 Etichettatrice", "Avvia l'applicazione Industria 4.0",
         "L'etichettatrice non ha un'applicazione da avviare: i suoi dati si leggono con \"Controlla dati da "
         "Etichettatrice\" (per prelevarli via FTP manca l'impostazione MachineDataByFtp della sezione "
         "[Installazione] in %2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        MenuRun run;
        const auto& entries = app::MainMenuEntries();
        const auto it = std::find_if(entries.begin(), entries.end(), [&c](const app::MenuEntry& e) {
            return e.menu.endsWith(QString::fromUtf8(c.menu)) && e.caption == QString::fromUtf8(c.caption);
        });
        ASSERT_NE(it, entries.end());
        run.entry(static_cast<std::size_t>(it - entries.begin()));
        EXPECT_TRUE(run.t.launcher.calls().empty());
        EXPECT_EQ(run.t.prompt.messages(),
                  QStringList{filled(c.message, run.t)})
            << run.t.prompt.messages().join(u'|').toStdString();
    }
    MenuRun run;
    completeData(run.t);
    // The check is content with a program being named, so no message about missing data appears.
    // The failure comes at the start itself: there is no such program, the launcher is not called,
    // and the message repeats the name from the settings.
    writeSettings(run.t.ctx.TempFolder / "APPL.CFG",
                  {{0, QStringLiteral("manca.exe")}, {1, QStringLiteral("/da")}, {2, QStringLiteral("/fatti")}});
    run.entry(QStringLiteral("&Esegue software Firma Digitale"), 100);
    EXPECT_TRUE(run.t.launcher.calls().empty());
    EXPECT_EQ(run.t.prompt.messages(), QStringList{QStringLiteral("Impossibile avviare il programma di firma: manca.exe")});
}

// With the FTP setting on, the packaging line and labeller entries open the import screen instead
// of starting a program or explaining why not. They share the screen, and ModeLetter tells it
// which machine is meant: "E" for the labeller with tag 2, "I" for the line.
TEST(MainMenu, WithMachineDataByFtpThePlantEntriesOpenTheFtpImport)
{
    MenuRun run;
    run.t.ctx.Installation.MachineDataByFtp = true;
    const auto& entries = app::MainMenuEntries();
    QStringList checked; // the modes the two plant entries (packaging line, labeller) handed over
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The search text has no ampersand because one of the two captions has it and the other
        // does not. The brewhouse entry is left out by its menu.
        if (!entries[i].caption.contains(QStringLiteral("Avvia l'applicazione Industria 4.0"))
            || entries[i].menu.contains(QStringLiteral("Produzioni")))
            continue;
        run.screens.shown.clear();
        run.entry(i);
        EXPECT_EQ(run.screens.shown, QStringList{QStringLiteral("TFIMPORTA40_DA_FTP")});
        EXPECT_EQ(run.t.ctx.ModeLetter, entries[i].tag == 2 ? QStringLiteral("E") : QStringLiteral("I"));
        checked << run.t.ctx.ModeLetter;
    }
    // Sorted so that the order of the menus does not matter. Comparing the whole list also proves
    // that the loop met exactly two entries, and did not pass by finding none.
    checked.sort();
    EXPECT_EQ(checked, (QStringList{QStringLiteral("E"), QStringLiteral("I")}));
    EXPECT_TRUE(run.t.launcher.calls().empty());
}

namespace {

// Finds the window's action through the position of the first entry with this caption, or returns
// null. The tag is not looked at, so for a caption used twice, such as "&Modifica", the tests
// search with the tag themselves.
QAction* actionNamed(app::TFPRINCIPALE& window, const QString& caption)
{
    const auto& entries = app::MainMenuEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].caption == caption)
            return window.actionOf(i);
    return nullptr;
}

} // namespace

// Builds the window once per regime. Under "S" the sale and returns entries can be used and the
// stock, print and import entries appear; under "A" the first group is still visible but disabled,
// and the second is hidden.
TEST(MainWindowMenu, TheRegimeDecidesTheSuspendedExciseEntries)
{
    const QStringList enabledOnlyInS = {QStringLiteral("&Vendita (estrazione dal deposito)"),
                                        QStringLiteral("Car&ico da RESI (accisa a credito)")};
    const QStringList visibleOnlyInS = {QStringLiteral("Sit&uazione delle giacenze dei prodotti"),
                                        QStringLiteral("Stampa alle&gato II senza cauzioni x giorno"),
                                        QStringLiteral("Stampa a&llegato II senza cauzioni x periodo"),
                                        QString::fromLatin1(app::kSalesImportStoredCaption)};
    for (const char* regime : {"A", "S"}) {
        SCOPED_TRACE(regime);
        MenuRun run;
        completeData(run.t, regime);
        // Set before the window exists, because FormCreate words the import entry after it.
        run.t.ctx.Installation.SalesImportSource = store::SalesImportKind::InvoicingProgram;
        app::TFPRINCIPALE window(run.t.ctx, run.screens, QString());
        window.FormCreate();
        const bool suspended = QString::fromLatin1(regime) == QStringLiteral("S");
        for (const QString& caption : enabledOnlyInS) {
            EXPECT_EQ(actionNamed(window, caption)->isEnabled(), suspended) << caption.toStdString();
            EXPECT_TRUE(actionNamed(window, caption)->isVisible());
        }
        for (const QString& caption : visibleOnlyInS)
            EXPECT_EQ(actionNamed(window, caption)->isVisible(), suspended) << caption.toStdString();
        // The entry is found by its stored caption, while the text on screen follows the source of
        // the sales data. Code that looks for the entry by what the user reads would miss it.
        EXPECT_EQ(actionNamed(window, QString::fromLatin1(app::kSalesImportStoredCaption))->text(),
                  QStringLiteral("Importa carichi e scarichi da gestionale"));
        // Hidden under both regimes, yet it keeps its place in the list of entries, so the
        // positions after it do not shift.
        EXPECT_FALSE(actionNamed(window, QStringLiteral("&Strutture"))->isVisible());
        EXPECT_TRUE(actionNamed(window, QStringLiteral("&Nuova Cotta"))->isEnabled());
    }
}

// One menu entry can lead to several editors, so it has to decide which of them it cannot do
// without. Packaging, waste and transfers are required, and lacking one disables the entry; the
// guarantee and receipt note editors may be absent.
TEST(MainWindowMenu, PackagedModificationNeedsTheEditorsOfPackagingWasteAndTransfers)
{
    struct Case {
        QStringList missing;
        bool enabled;
    } cases[] = {
        {{QStringLiteral("TFCAUZIONE"), QStringLiteral("TFNOTARICEVIMENTO")}, true},
        {{QStringLiteral("TFSCARTO")}, false},
        {{QStringLiteral("TFTRAVASI")}, false},
        {{QStringLiteral("TFCONDIZIONAMENTO")}, false},
    };
    const auto& entries = app::MainMenuEntries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing.join(QStringLiteral(" ")).toStdString());
        MenuRun run;
        // Screens named here count as not existing. The list has to be filled before the window is
        // built, since FormCreate settles which actions are enabled.
        run.screens.missing = c.missing;
        app::TFPRINCIPALE window(run.t.ctx, run.screens, QString());
        window.FormCreate();
        QAction* modify = nullptr;
        // "&Modifica" is also the raw materials entry, with tag 0, so the tag is needed to reach
        // the packaged one.
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].caption == QStringLiteral("&Modifica") && entries[i].tag == 13)
                modify = window.actionOf(i);
        ASSERT_NE(modify, nullptr);
        EXPECT_EQ(modify->isEnabled(), c.enabled);
    }
}

// Shows that a missing screen disables the entries that lead to it and leaves their neighbours
// alone: without the brew and deletion screens, cleaning can still be used.
TEST(MainWindowMenu, EntriesWhoseScreensDoNotExistYetAreDisabled)
{
    MenuRun run;
    run.screens.missing = {QStringLiteral("TFPRODUZIONE"), QStringLiteral("TFCANCMOVIM")};
    app::TFPRINCIPALE window(run.t.ctx, run.screens, QString());
    window.FormCreate();
    EXPECT_FALSE(actionNamed(window, QStringLiteral("&Nuova Cotta"))->isEnabled());
    EXPECT_FALSE(actionNamed(window, QStringLiteral("&Modifica "))->isEnabled()); // may open the brew screen
    EXPECT_FALSE(actionNamed(window, QStringLiteral("&Cancella "))->isEnabled());
    EXPECT_TRUE(actionNamed(window, QStringLiteral("&Sanificazione"))->isEnabled());
    EXPECT_FALSE(actionNamed(window, QStringLiteral("&Carica i dati dal PLC"))->isEnabled()); // no import yet
    // The wording shown to the user is not a caption in the list, so the search by it finds
    // nothing; the same text appears on the action reached through the stored caption. No sales
    // source is set here, unlike the regime test, and the wording differs accordingly.
    EXPECT_EQ(actionNamed(window, QStringLiteral("&Importa le vendite da ZEBLORA")), nullptr);
    EXPECT_EQ(actionNamed(window, QString::fromLatin1(app::kSalesImportStoredCaption))->text(),
              QStringLiteral("Importa le vendite da ZEBLORA"));
}

// Changes one thing between the two runs, the presence of TFCONDIZIONAMENTO, while the two
// optional editors are missing in both. The difference in the action can therefore come from the
// packaging screen alone.
TEST(MainWindowMenu, PackagedMovementsCanBeModifiedOnceThePackagingScreenIsThere)
{
    for (const bool packagingScreen : {true, false}) {
        MenuRun run;
        // The waste and transfer editors are there; a guarantee or receipt note editor is not needed.
        run.screens.missing = {QStringLiteral("TFCAUZIONE"), QStringLiteral("TFNOTARICEVIMENTO")};
        if (!packagingScreen)
            run.screens.missing << QStringLiteral("TFCONDIZIONAMENTO");
        app::TFPRINCIPALE window(run.t.ctx, run.screens, QString());
        window.FormCreate();
        const auto& entries = app::MainMenuEntries();
        QAction* modify = nullptr;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].caption == QStringLiteral("&Modifica") && entries[i].tag == 13)
                modify = window.actionOf(i);
        ASSERT_NE(modify, nullptr);
        EXPECT_EQ(modify->isEnabled(), packagingScreen);
    }
}
