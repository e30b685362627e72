/*
 * Runs the start-up check against files prepared in a test context and looks at three results: the
 * returned verdict, the messages the prompt collected, and what was loaded into the context or
 * changed on disk. The helpers write the company record and the two settings files the way the
 * check expects to find them, so they must run before it. Each check reads the files afresh, which
 * lets a test rewrite one between two calls. The count of password warnings, by contrast, stays in
 * the context from one call to the next.
 */
#include "kit/Preconditions.h"
#include "store/Dates.h"
#include "store/RecordFile.h"
#include "store/UserFile.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Gives a record that passes the company part of the check without a message. C_A_P2, the date of
// the last password change, is left as initialised, so no age warning appears unless a test sets
// it.
store::UserRecord completeCompany()
{
    store::UserRecord u;
    store::InitUserRecord(u);
    u.CACCI1 = "IT00ABA00001X";
    u.DENOM1 = "Birrificio Prova";
    u.DENOM2 = "https://pagina.example/cambio?";
    u.CITTA2 = "Segreta12";
    u.CAUESO = "E";
    u.TIPOIN = "A";
    return u;
}

// The secret key is needed because CITTA2 is protected in the file. Callers pass it in clear, and
// the check is expected to bring it back in clear.
void writeCompany(TestContext& t, const store::UserRecord& u)
{
    store::WriteUserFile(t.data("UTENTE.001"), u, t.ctx.secretKey());
}

// Builds a settings file from a single record. Only the zero-based positions listed in `texts` are
// filled, the others stay as initialised, and the record is padded before it is written, so
// readers have to trim it.
void writeSettings(const std::filesystem::path& file, std::initializer_list<std::pair<int, const char*>> texts)
{
    store::ConfigRecord r;
    store::InitConfigRecord(r);
    for (const auto& [index, text] : texts)
        r.ST1250[static_cast<std::size_t>(index)] = text;
    store::PadConfigRecord(r);
    store::ConfigFile(file).writeAll({r});
}

// The two files live in different places: the signing settings in the machine's own folder, with
// the two folders at positions 1 and 2, and the web settings in the shared data folder, with the
// addresses at 3 and 5.
void completeSettings(TestContext& t)
{
    writeSettings(t.ctx.TempFolder / "APPL.CFG", {{1, "/firma/da"}, {2, "/firma/fatti"}});
    writeSettings(t.data("WEB.CFG"), {{3, "https://reale.example"}, {5, "https://prova.example"}});
}

// Counts back from the context's own clock, so the ages in the tests match the day the check works
// with.
QString daysAgo(const TestContext& t, int days)
{
    return store::FormatItalianDate(t.ctx.today() - days);
}

} // namespace

TEST(CheckPreconditions, CompleteDataPassSilently)
{
    TestContext t;
    writeCompany(t, completeCompany());
    completeSettings(t);
    EXPECT_TRUE(kit::CheckPreconditions(t.ctx));
    EXPECT_TRUE(t.prompt.shown().empty());
    EXPECT_TRUE(t.ctx.EnergyMeter);
    EXPECT_EQ(t.ctx.CompanyData.DENOM1, "Birrificio Prova"); // trimmed
    EXPECT_EQ(t.ctx.CompanyData.CITTA2, "Segreta12");         // clear in memory
    EXPECT_EQ(t.ctx.ApplCfg.ST1250[2], "/firma/fatti");
    EXPECT_EQ(t.ctx.WebCfg.ST1250[5], "https://prova.example");
}

TEST(CheckPreconditions, EachMissingPartHasItsMessage)
{
    struct Case {
        const char* name;
        bool company;
        bool signing;
        bool web;
        QStringList messages;
    };
    const QString company = QStringLiteral("NON SONO STATI COMPILATI I DATI AZIENDALI");
    const QString signing = QStringLiteral("NON SONO STATI INDICATI I PERCORSI DELLE APPLICAZIONI");
    const QString web = QStringLiteral("NON SONO STATI INDICATI I PERCORSI WEB");
    // The check does not stop at the first gap: with nothing set up all three messages come, in
    // the order company, signing, web. The other rows take away one part each and expect its
    // message alone.
    const Case cases[] = {
        {"nothing", false, false, false, {company, signing, web}},
        {"no company", false, true, true, {company}},
        {"no signing folders", true, false, true, {signing}},
        {"no web addresses", true, true, false, {web}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        if (c.company)
            writeCompany(t, completeCompany());
        if (c.signing)
            writeSettings(t.ctx.TempFolder / "APPL.CFG", {{1, "/a"}, {2, "/b"}});
        if (c.web)
            writeSettings(t.data("WEB.CFG"), {{3, "https://x.example"}, {5, "https://y.example"}});
        EXPECT_FALSE(kit::CheckPreconditions(t.ctx));
        EXPECT_EQ(t.prompt.messages(), c.messages);
    }
}

TEST(CheckPreconditions, OneSigningFolderOrOneWebAddressIsNotEnough)
{
    TestContext t;
    writeCompany(t, completeCompany());
    writeSettings(t.ctx.TempFolder / "APPL.CFG", {{1, "/a"}});
    // Position 5 holds only blanks and must count as empty. With the company complete, the two
    // messages expected are the one for signing, where folder 2 is missing, and the one for the
    // web.
    writeSettings(t.data("WEB.CFG"), {{3, "https://x.example"}, {5, "   "}});
    EXPECT_FALSE(kit::CheckPreconditions(t.ctx));
    EXPECT_EQ(t.prompt.messages().size(), 2);
}

TEST(CheckPreconditions, AMachineWithoutSigningSettingsStartsFromTheInstallations)
{
    TestContext t;
    writeCompany(t, completeCompany());
    writeSettings(t.data("WEB.CFG"), {{3, "https://x.example"}, {5, "https://y.example"}});
    // Only the data folder has signing settings here. The check must copy them into the machine's
    // folder as well as load them, so both the new local file and the context are examined.
    writeSettings(t.data("APPL.CFG"), {{0, "/opt/firma"}, {1, "/da"}, {2, "/fatti"}});
    EXPECT_TRUE(kit::CheckPreconditions(t.ctx));
    std::optional<store::ConfigRecord> local = store::ConfigFile(t.ctx.TempFolder / "APPL.CFG").read(0);
    ASSERT_TRUE(local.has_value());
    // The stored texts are padded to their field width and would not equal the short literals
    // without this.
    store::TrimConfigRecord(*local);
    EXPECT_EQ(local->ST1250[0], "/opt/firma");
    EXPECT_EQ(t.ctx.ApplCfg.ST1250[1], "/da");
}

TEST(CheckPreconditions, EachSigningMethodSetUpAlonePasses)
{
    // The two folders serve the outside signing program only; integrated signing works under
    // XFIRMA. The installation's master copy, when there is one, names other folders and another
    // program, and must not replace a machine's own choice of integrated signing.
    struct Case {
        const char* name;
        std::int32_t method;
        // The array behind this list lives as long as `cases`, because the rows are
        // brace-initialised in place. A Case copied elsewhere would still point into that array
        // and must not outlive it.
        std::initializer_list<std::pair<int, const char*>> texts;
        bool passes;
    };
    const Case cases[] = {
        {"outside program with its folders", 0, {{0, "/opt/firma"}, {1, "/firma/da/"}, {2, "/firma/fatti/"}}, true},
        {"outside program without folders", 0, {{0, "/opt/firma"}}, false},
        {"outside program with one folder", 0, {{0, "/opt/firma"}, {1, "/firma/da/"}}, false},
        {"smartcard", 1, {{4, "12345678"}, {5, "0A1B2C"}}, true},
        {"certificate file", 2, {{3, "/home/birra/firma.pfx"}, {4, "segreta"}}, true},
    };
    for (const bool master : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (master ? ", with a master copy" : ""));
            TestContext t;
            writeCompany(t, completeCompany());
            writeSettings(t.data("WEB.CFG"), {{3, "https://reale.example"}, {5, "https://prova.example"}});
            // Written out here instead of through writeSettings, which sets texts only, while the
            // signing method goes in INTERI[0].
            store::ConfigRecord own;
            store::InitConfigRecord(own);
            own.INTERI[0] = c.method;
            for (const auto& [index, text] : c.texts)
                own.ST1250[static_cast<std::size_t>(index)] = text;
            store::PadConfigRecord(own);
            store::ConfigFile(t.ctx.TempFolder / "APPL.CFG").writeAll({own});
            if (master)
                writeSettings(t.data("APPL.CFG"), {{0, "/opt/altro"}, {3, "/altro.pfx"}});
            // Taken before the check, so that any rewriting of the machine's own file shows, even
            // one that leaves the fields tested below alike.
            const std::string before = readBytes(t.ctx.TempFolder / "APPL.CFG");

            // A master copy naming no folders leaves the outside program as unset as before.
            EXPECT_EQ(kit::CheckPreconditions(t.ctx), c.passes);
            EXPECT_EQ(t.prompt.messages(),
                      c.passes ? QStringList() : QStringList{QStringLiteral("NON SONO STATI INDICATI I PERCORSI DELLE APPLICAZIONI")});
            // Only the integrated methods, 1 and 2, must keep the machine's file byte for byte.
            // For the outside program just the verdict and the messages are compared.
            if (c.method != 0) {
                EXPECT_EQ(readBytes(t.ctx.TempFolder / "APPL.CFG"), before);
                EXPECT_EQ(t.ctx.ApplCfg.INTERI[0], c.method);
                for (const auto& [index, text] : c.texts)
                    EXPECT_EQ(t.ctx.ApplCfg.ST1250[static_cast<std::size_t>(index)], text);
            }
        }
    }
}

TEST(CheckPreconditions, PasswordAgeWarnings)
{
    struct Case {
        QString changed;
        QString message; // empty: none
    };
    const QString expired = QStringLiteral("Attenzione la password per il Sistema Telematico è scaduta!");
    const auto left = [](int days) {
        return QStringLiteral("Attenzione la password per il Sistema Telematico scadrà tra %1 giorni").arg(days);
    };
    // Serves only to work out the dates in the table. Every case then runs in a context of its
    // own, so the limit on warnings per run cannot silence a later row.
    TestContext clockOnly;
    // The password lasts 90 days and the notice starts when 4 are left: at 85 days 5 remain and
    // nothing is said, at 86 the message gives 90 - 86 = 4, at 90 it gives 0, and from 91 on it
    // has expired. Text that is no date, or no text, gives no warning.
    const Case cases[] = {
        {daysAgo(clockOnly, 10), {}},
        {daysAgo(clockOnly, 85), {}},
        {daysAgo(clockOnly, 86), left(4)},
        {daysAgo(clockOnly, 87), left(3)},
        {daysAgo(clockOnly, 90), left(0)},
        {daysAgo(clockOnly, 91), expired},
        {daysAgo(clockOnly, 400), expired},
        {QStringLiteral("01/01/1900"), {}}, // a date too early to be one
        {QStringLiteral("non so"), {}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changed.toStdString());
        TestContext t;
        store::UserRecord u = completeCompany();
        u.C_A_P2.setQString(c.changed);
        writeCompany(t, u);
        completeSettings(t);
        EXPECT_TRUE(kit::CheckPreconditions(t.ctx)); // a warning never fails the check
        EXPECT_EQ(t.prompt.messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

// Both messages draw on one counter kept in the context. The first three runs, with 3 days left,
// use it up, so the three runs after the password has expired stay silent. A counter for each
// message would show six.
TEST(CheckPreconditions, AtMostThreePasswordWarningsARun)
{
    TestContext t;
    store::UserRecord u = completeCompany();
    u.C_A_P2.setQString(daysAgo(t, 87));
    writeCompany(t, u);
    completeSettings(t);
    for (int i = 0; i < 3; ++i)
        kit::CheckPreconditions(t.ctx);
    u.C_A_P2.setQString(daysAgo(t, 95)); // whichever of the two messages
    writeCompany(t, u);
    for (int i = 0; i < 3; ++i)
        kit::CheckPreconditions(t.ctx);
    EXPECT_EQ(t.prompt.messages().size(), 3);
    // Runs that stay silent do not raise the counter.
    EXPECT_EQ(t.ctx.PasswordWarnings, 3);
}

TEST(CheckPreconditions, AnOldCompanyRecordGetsThePasswordPageAndKeepsTheRest)
{
    TestContext t;
    t.ctx.Installation.CustomsTelematicHost = QStringLiteral("telematico.example");
    store::UserRecord u = completeCompany();
    u.DENOM2 = "vecchio indirizzo";
    u.DENOM2Tail = "x";
    u.C_A_P2 = "01/03/2024";
    writeCompany(t, u);
    completeSettings(t);
    const std::string before = readBytes(t.data("UTENTE.001"));

    kit::CheckPreconditions(t.ctx);

    const std::string after = readBytes(t.data("UTENTE.001"));
    // Guards what follows: one whole record is there to be read, and the substr calls below start
    // inside the string.
    ASSERT_EQ(after.size(), 608u);
    std::optional<store::UserRecord> stored = store::UserRecordFile(t.data("UTENTE.001")).read(0);
    store::TrimUserRecord(*stored);
    // The address is too long for one field in this layout, so its query goes on in DENOM2Tail;
    // the two texts joined end in UC=1&SC=1&ST=1.
    EXPECT_EQ(stored->DENOM2.toQString(), QStringLiteral("https://telematico.example/TelematicoFunzioniDiAccessoWEB/"
                                                         "FunzioniDiAccessoAutServlet?UC=1&"));
    EXPECT_EQ(stored->DENOM2Tail, "SC=1&ST=1");
    // Everything else is as it was, the protected password byte for byte.
    EXPECT_EQ(after.substr(0, 143), before.substr(0, 143));
    // The comparisons skip bytes 143 to 243 and 583 to 607, the parts the new address may change.
    // A field moved or resized in the record means new offsets here.
    EXPECT_EQ(after.substr(244, 583 - 244), before.substr(244, 583 - 244));
    EXPECT_EQ(t.ctx.CompanyData.CITTA2, "Segreta12");
    EXPECT_EQ(t.ctx.CompanyData.DENOM2Tail, "SC=1&ST=1");

    // An address already there is left alone.
    kit::CheckPreconditions(t.ctx);
    EXPECT_EQ(readBytes(t.data("UTENTE.001")), after);
}

TEST(CheckPreconditions, WithoutATelematicHostTheRecordIsLeftAlone)
{
    TestContext t;
    store::UserRecord u = completeCompany();
    u.DENOM2 = "vecchio indirizzo";
    writeCompany(t, u);
    const std::string before = readBytes(t.data("UTENTE.001"));
    // No settings files are written, so the verdict does not matter; only the company file is
    // compared.
    kit::CheckPreconditions(t.ctx);
    EXPECT_EQ(readBytes(t.data("UTENTE.001")), before);
}
