#include "store/InstallationSettings.h"

#include "store/Dates.h"
#include "store/IoError.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace store;
using testing_support::ScriptedPrompt;
using testing_support::TempDir;
using testing_support::writeBytes;

namespace {

void writeIni(const TempDir& dir, const std::string& bytes)
{
    writeBytes(dir / kInstallationSettingsFile, bytes);
}

std::string describe(const std::optional<double>& day)
{
    return day ? FormatItalianDate(*day).toStdString() : std::string("none");
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Every setting as one readable text, so a comparison shows at a glance which one differs.
std::string describe(const InstallationSettings& s)
{
    const QStringList lines{
        QStringLiteral("BrewhousePlc=%1").arg(flag(s.BrewhousePlc)),
        QStringLiteral("PackagingPlc=%1").arg(flag(s.PackagingPlc)),
        QStringLiteral("PackagingLine=%1").arg(s.PackagingLine),
        QStringLiteral("LabellerPlc=%1").arg(flag(s.LabellerPlc)),
        QStringLiteral("FermenterTemperatures=%1").arg(flag(s.FermenterTemperatures)),
        QStringLiteral("MachineDataByFtp=%1").arg(flag(s.MachineDataByFtp)),
        QStringLiteral("SalesImportSource=%1")
            .arg(s.SalesImportSource == SalesImportKind::InvoicingProgram ? "invoicing" : "management"),
        QStringLiteral("LetterTemperatureLines=%1").arg(flag(s.LetterTemperatureLines)),
        QStringLiteral("LabellerCodeColumn=%1").arg(flag(s.LabellerCodeColumn)),
        QStringLiteral("FlowRecordPrefix=%1").arg(s.FlowRecordPrefix),
        QStringLiteral("CarryOverCutoff=%1").arg(QString::fromStdString(describe(s.CarryOverCutoff))),
        QStringLiteral("UpdateServer=%1").arg(s.UpdateServer),
        QStringLiteral("CustomsTelematicHost=%1").arg(s.CustomsTelematicHost),
        QStringLiteral("CustomsServiceProductionHost=%1").arg(s.CustomsServiceProductionHost),
        QStringLiteral("CustomsServiceTestHost=%1").arg(s.CustomsServiceTestHost),
        QStringLiteral("CustomsServiceNamespace=%1").arg(s.CustomsServiceNamespace),
        QStringLiteral("BrewhouseProgram=%1").arg(s.BrewhouseProgram),
        QStringLiteral("CanningProgram=%1").arg(s.CanningProgram),
        QStringLiteral("BottlingProgram=%1").arg(s.BottlingProgram),
        QStringLiteral("Pkcs11Module=%1").arg(s.Pkcs11Module),
        QStringLiteral("MakerPublicKeyFile=%1").arg(s.MakerPublicKeyFile),
        QStringLiteral("CaFile=%1").arg(s.CaFile),
        QStringLiteral("MakerWebSite=%1").arg(s.MakerWebSite),
        QStringLiteral("MakerSupportMail=%1").arg(s.MakerSupportMail),
        QStringLiteral("MakerLogoText=%1").arg(s.MakerLogoText),
        QStringLiteral("MakerContactLines=%1").arg(s.MakerContactLines.join(u'|')),
        QStringLiteral("MakerMailBody=%1").arg(s.MakerMailBody),
    };
    return lines.join(u'\n').toStdString();
}

const std::string kDefaults = describe(InstallationSettings{});

std::string messagesOf(const ScriptedPrompt& prompt)
{
    return prompt.texts().join(QStringLiteral("\n---\n")).toStdString();
}

} // namespace

TEST(InstallationSettings, WithoutTheFileEverySettingHasItsDefaultAndNothingIsSaid)
{
    TempDir dir;
    ScriptedPrompt prompt;
    const InstallationSettings s = ReadInstallationSettings(dir.path(), prompt);

    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_FALSE(s.BrewhousePlc);
    EXPECT_FALSE(s.PackagingPlc);
    EXPECT_EQ(s.PackagingLine, 0);
    EXPECT_FALSE(s.LabellerPlc);
    EXPECT_FALSE(s.FermenterTemperatures);
    EXPECT_FALSE(s.MachineDataByFtp);
    EXPECT_EQ(s.SalesImportSource, SalesImportKind::ManagementProgram);
    EXPECT_FALSE(s.LetterTemperatureLines);
    EXPECT_FALSE(s.LabellerCodeColumn);
    EXPECT_EQ(s.FlowRecordPrefix, "ALCOMB");
    EXPECT_FALSE(s.CarryOverCutoff.has_value());
    EXPECT_TRUE(s.UpdateServer.isEmpty());
    EXPECT_TRUE(s.CustomsTelematicHost.isEmpty());
    EXPECT_TRUE(s.CustomsServiceProductionHost.isEmpty());
    EXPECT_TRUE(s.CustomsServiceTestHost.isEmpty());
    EXPECT_EQ(s.BrewhouseProgram, "GARDULO.EXE");
    EXPECT_EQ(s.CanningProgram, "VOLPENA.EXE");
    EXPECT_EQ(s.BottlingProgram, "TRAMISCO.EXE");
    EXPECT_TRUE(s.Pkcs11Module.isEmpty());
    EXPECT_TRUE(s.MakerPublicKeyFile.isEmpty());
    EXPECT_TRUE(s.CaFile.isEmpty());
    // The about box's links do nothing, its texts name no one in particular.
    EXPECT_TRUE(s.MakerWebSite.isEmpty());
    EXPECT_TRUE(s.MakerSupportMail.isEmpty());
    EXPECT_FALSE(s.MakerLogoText.isEmpty());
    EXPECT_FALSE(s.MakerContactLines.isEmpty());
    EXPECT_FALSE(s.MakerMailBody.isEmpty());
}

TEST(InstallationSettings, AFileWithOnlyCommentsOrEmptyValuesGivesTheDefaults)
{
    for (const std::string& content :
         {std::string(), std::string("\xEF\xBB\xBF"), std::string("; nothing set yet\r\n# nor here\r\n\r\n"),
          std::string("[Installazione]\nBrewhousePlc =\nPackagingLine=\nSalesImportSource =\nFlowRecordPrefix = \"\"\n"
                      "CarryOverCutoff =\n[Indirizzi]\nUpdateServer =\nCustomsTelematicHost=\n"
                      "[Programmi]\nBrewhouseProgram =\nCanningProgram = \"  \"\nPkcs11Module=\n"
                      "[Sicurezza]\nMakerPublicKeyFile =\n"
                      "[Produttore]\nMakerWebSite =\nMakerLogoText = \"\"\nMakerContactLines =\n")}) {
        SCOPED_TRACE(content);
        TempDir dir;
        writeIni(dir, content);
        ScriptedPrompt prompt;
        EXPECT_EQ(describe(ReadInstallationSettings(dir.path(), prompt)), kDefaults);
        EXPECT_EQ(messagesOf(prompt), "");
    }
}

TEST(InstallationSettings, AFileSettingEveryKeyIsReadWhole)
{
    TempDir dir;
    const std::string folder = QDir(QString::fromStdString(dir.path().string())).absolutePath().toStdString();
    // Commas and backslashes in paths stay as written.
    const std::string module = folder + "/lib, pkcs11/opensc\\pkcs11.so";
    writeIni(dir, "[Installazione]\n"
                  "BrewhousePlc = 1\n"
                  "PackagingPlc = true\n"
                  "PackagingLine = 1\n"
                  "LabellerPlc = si\n"
                  "FermenterTemperatures = s\xC3\xAC\n"
                  "MachineDataByFtp = yes\n"
                  "SalesImportSource = FATTURAZIONE\n"
                  "LetterTemperatureLines = TRUE\n"
                  "LabellerCodeColumn = 1\n"
                  "FlowRecordPrefix = alcoda\n"
                  "CarryOverCutoff = 31/12/2022\n"
                  "[Indirizzi]\n"
                  "UpdateServer = https://aggiornamenti.example.it:8443/quernaldo/\n"
                  "CustomsTelematicHost = telematico.example.it\n"
                  "CustomsServiceProductionHost = servizi.example.it:443\n"
                  "CustomsServiceTestHost = 127.0.0.1:8081\n"
                  "CustomsServiceNamespace = http://servizi.example.it/telematico\n"
                  "[Programmi]\n"
                  "BrewhouseProgram = " + folder + "/impianti/GARDULO2.EXE\n"
                  "CanningProgram = LATTINE.EXE\n"
                  "BottlingProgram = " + folder + "/Programmi impianto/TRAMISCO.EXE\n"
                  "Pkcs11Module = " + module + "\n"
                  "[Sicurezza]\n"
                  "MakerPublicKeyFile = PRODUTTORE.PEM\n"
                  "CaFile = " + folder + "/ca-prove.pem\n"
                  "[Produttore]\n"
                  "MakerWebSite = https://www.example.it/birra?lingua=it\n"
                  "MakerSupportMail = assistenza.birra+q@example.it\n"
                  "MakerLogoText = Esempio S.r.l. \xE2\x80\x93 software\n"
                  "MakerContactLines = Via Roma 1 | 00100 Roma ||Tel. 06 000000\n"
                  "MakerMailBody = \"Quernaldo, registri\"\n");
    ScriptedPrompt prompt;
    const InstallationSettings s = ReadInstallationSettings(dir.path(), prompt);

    EXPECT_EQ(messagesOf(prompt), "");
    const std::string expected = "BrewhousePlc=true\n"
                                 "PackagingPlc=true\n"
                                 "PackagingLine=1\n"
                                 "LabellerPlc=true\n"
                                 "FermenterTemperatures=true\n"
                                 "MachineDataByFtp=true\n"
                                 "SalesImportSource=invoicing\n"
                                 "LetterTemperatureLines=true\n"
                                 "LabellerCodeColumn=true\n"
                                 "FlowRecordPrefix=ALCODA\n"
                                 "CarryOverCutoff=31/12/2022\n"
                                 "UpdateServer=https://aggiornamenti.example.it:8443/quernaldo\n"
                                 "CustomsTelematicHost=telematico.example.it\n"
                                 "CustomsServiceProductionHost=servizi.example.it:443\n"
                                 "CustomsServiceTestHost=127.0.0.1:8081\n"
                                 "CustomsServiceNamespace=http://servizi.example.it/telematico\n"
                                 "BrewhouseProgram=" + folder + "/impianti/GARDULO2.EXE\n"
                                 "CanningProgram=LATTINE.EXE\n"
                                 "BottlingProgram=" + folder + "/Programmi impianto/TRAMISCO.EXE\n"
                                 "Pkcs11Module=" + module + "\n"
                                 "MakerPublicKeyFile=PRODUTTORE.PEM\n"
                                 "CaFile=" + folder + "/ca-prove.pem\n"
                                 "MakerWebSite=https://www.example.it/birra?lingua=it\n"
                                 "MakerSupportMail=assistenza.birra+q@example.it\n"
                                 "MakerLogoText=Esempio S.r.l. \xE2\x80\x93 software\n"
                                 "MakerContactLines=Via Roma 1|00100 Roma||Tel. 06 000000\n"
                                 "MakerMailBody=Quernaldo, registri";
    EXPECT_EQ(describe(s), expected);
    EXPECT_EQ(s.CarryOverCutoff, EncodeDate(2022, 12, 31));
}

TEST(InstallationSettings, EverySpellingOfABooleanIsTaken)
{
    const struct {
        const char* value;
        bool expected;
    } cases[] = {
        {"1", true},   {"true", true}, {"True", true}, {"si", true},  {"SI", true},
        {"s\xC3\xAC", true}, {"S\xC3\x8C", true}, {"si\xCC\x80", true}, // "sì" decomposed
        {"yes", true}, {"YES", true},  {"0", false},   {"false", false}, {"FALSE", false},
        {"no", false}, {"No", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TempDir dir;
        // Set first to the opposite, so a value wrongly ignored shows.
        writeIni(dir, std::string("[Installazione]\nMachineDataByFtp = ") + (c.expected ? "0" : "1")
                          + "\nMachineDataByFtp = " + c.value + "\n");
        ScriptedPrompt prompt;
        EXPECT_EQ(ReadInstallationSettings(dir.path(), prompt).MachineDataByFtp, c.expected);
        EXPECT_EQ(messagesOf(prompt), "");
    }
}

TEST(InstallationSettings, AddressesAreTakenInTheirUsualForms)
{
    const struct {
        const char* key;
        const char* value;
        const char* stored;
    } cases[] = {
        {"UpdateServer", "http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"UpdateServer", "HTTPS://Upd.example.it/", "https://Upd.example.it"},
        {"UpdateServer", "https://upd.example.it/a/b%20c//", "https://upd.example.it/a/b%20c"},
        {"CustomsTelematicHost", "iampe.example-dogane.it", "iampe.example-dogane.it"},
        {"CustomsServiceTestHost", "localhost:65535", "localhost:65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TempDir dir;
        writeIni(dir, std::string("[Indirizzi]\n") + c.key + " = " + c.value + "\n");
        ScriptedPrompt prompt;
        const InstallationSettings s = ReadInstallationSettings(dir.path(), prompt);
        const QString& stored = std::string(c.key) == "UpdateServer" ? s.UpdateServer
                              : std::string(c.key) == "CustomsTelematicHost" ? s.CustomsTelematicHost
                                                                             : s.CustomsServiceTestHost;
        EXPECT_EQ(stored.toStdString(), c.stored);
        EXPECT_EQ(messagesOf(prompt), "");
    }
}

TEST(InstallationSettings, ABadValueIsNamedInOneMessageAndTheDefaultIsUsed)
{
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Installazione", "BrewhousePlc", "2"},
        {"Installazione", "LabellerPlc", "forse"},
        {"Installazione", "PackagingLine", "2"},
        {"Installazione", "PackagingLine", "lattine"},
        {"Installazione", "SalesImportSource", "GESTIONALE"},
        {"Installazione", "FlowRecordPrefix", "ALCOM"},
        {"Installazione", "CarryOverCutoff", "31/02/2023"},
        {"Installazione", "CarryOverCutoff", "2023-01-31"},
        {"Indirizzi", "UpdateServer", "ftp://upd.example.it"},
        {"Indirizzi", "UpdateServer", "upd.example.it"},
        {"Indirizzi", "UpdateServer", "https://"},
        {"Indirizzi", "UpdateServer", "https://upd.example.it/get?v=1"},
        {"Indirizzi", "UpdateServer", "https://upd.example.it/#top"},
        {"Indirizzi", "UpdateServer", "https://utente:segreta@upd.example.it"},
        {"Indirizzi", "UpdateServer", "https://upd.example.it:0"},
        {"Indirizzi", "UpdateServer", "https://upd.example.it/nome con spazi"},
        {"Indirizzi", "CustomsTelematicHost", "https://telematico.example.it"},
        {"Indirizzi", "CustomsServiceProductionHost", "servizi.example.it:70000"},
        {"Indirizzi", "CustomsServiceProductionHost", "servizi.example.it:"},
        {"Indirizzi", "CustomsServiceTestHost", "prove.example.it/ws"},
        {"Indirizzi", "CustomsServiceTestHost", "-prove..example.it"},
        {"Indirizzi", "CustomsServiceNamespace", "telematico"},
        {"Indirizzi", "CustomsServiceNamespace", "http://servizi.example.it/a b"},
        {"Indirizzi", "CustomsServiceNamespace", "http://servizi.example.it/\"><x"},
        {"Programmi", "BrewhouseProgram", "impianti/GARDULO.EXE"},
        {"Programmi", "CanningProgram", "impianti\\VOLPENA.EXE"},
        {"Programmi", "BottlingProgram", "TRAM\tISCO.EXE"},
        {"Programmi", "Pkcs11Module", "opensc-pkcs11.so"},
        {"Sicurezza", "MakerPublicKeyFile", "..\\chiave.pem"},
        {"Sicurezza", "CaFile", "certificati/ca.pem"},
        {"Produttore", "MakerWebSite", "www.example.it"},
        {"Produttore", "MakerWebSite", "file:///etc/passwd"},
        {"Produttore", "MakerWebSite", "javascript:alert(1)"},
        {"Produttore", "MakerWebSite", "https://utente@www.example.it"},
        {"Produttore", "MakerSupportMail", "assistenza"},
        {"Produttore", "MakerSupportMail", "a@b@example.it"},
        {"Produttore", "MakerSupportMail", "assistenza@example.it?subject=altro"},
        {"Produttore", "MakerSupportMail", "assi stenza@example.it"},
        {"Produttore", "MakerLogoText", "Esempio\tS.r.l."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        TempDir dir;
        writeIni(dir, std::string("[") + c.section + "]\n" + c.key + " = " + c.value + "\n");
        ScriptedPrompt prompt;
        EXPECT_EQ(describe(ReadInstallationSettings(dir.path(), prompt)), kDefaults);
        ASSERT_EQ(prompt.messages().size(), 1);
        EXPECT_EQ(prompt.shown().size(), 1u);
        const std::string message = prompt.messages().front().toStdString();
        EXPECT_NE(message.find(std::string("\r\r") + c.key + " = " + c.value + "\r\r"), std::string::npos) << message;
    }
}

TEST(InstallationSettings, TheMessageNamesTheFileTheKeyAndTheValueAsWritten)
{
    TempDir dir;
    writeIni(dir, "[installazione]\r\npackagingline = \"3\"\r\n");
    ScriptedPrompt prompt;
    EXPECT_EQ(ReadInstallationSettings(dir.path(), prompt).PackagingLine, 0);
    const QString file = QDir::toNativeSeparators(PathText(dir / kInstallationSettingsFile));
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(prompt.messages().front().toStdString(),
              ("ATTENZIONE: IMPOSTAZIONE NON VALIDA NEL FILE " + file
               + "\r\rPackagingLine = \"3\"\r\rVIENE USATO IL VALORE PREDEFINITO")
                  .toStdString());
}

TEST(InstallationSettings, EachBadKeyHasItsMessageAndTheGoodOnesAreStillRead)
{
    TempDir dir;
    writeIni(dir, "[Installazione]\nBrewhousePlc = forse\nPackagingPlc = 1\nFlowRecordPrefix = ALCOXX\n"
                  "[Indirizzi]\nCustomsTelematicHost = telematico.example.it\nUpdateServer = gopher://x\n");
    ScriptedPrompt prompt;
    const InstallationSettings s = ReadInstallationSettings(dir.path(), prompt);
    EXPECT_FALSE(s.BrewhousePlc);
    EXPECT_TRUE(s.PackagingPlc);
    EXPECT_EQ(s.FlowRecordPrefix, "ALCOMB");
    EXPECT_EQ(s.CustomsTelematicHost, "telematico.example.it");
    EXPECT_TRUE(s.UpdateServer.isEmpty());
    ASSERT_EQ(prompt.messages().size(), 3);
    EXPECT_TRUE(prompt.messages()[0].contains(QStringLiteral("\r\rBrewhousePlc = forse\r\r")));
    EXPECT_TRUE(prompt.messages()[1].contains(QStringLiteral("\r\rFlowRecordPrefix = ALCOXX\r\r")));
    EXPECT_TRUE(prompt.messages()[2].contains(QStringLiteral("\r\rUpdateServer = gopher://x\r\r")));
}

TEST(InstallationSettings, TheSyntaxAnInstallerMayWriteIsUnderstood)
{
    const std::string lines[] = {
        "; impostazioni del birrificio",
        "  # anche questo e' un commento",
        "",
        "PackagingPlc = 1", // before any section: belongs to none
        "[ INSTALLAZIONE ]",
        "  brewhouseplc=SI  ",
        "\tPACKAGINGLINE\t=\t1",
        "LabellerPlc = 1",
        "LabellerPlc = 0", // a later duplicate wins
        "FlowRecordPrefix = forse", // a bad value overridden later says nothing
        "FlowRecordPrefix = \"AlcoDa\"",
        "CarryOverCutoff = \" 1/7/2023 \"",
        "UnaChiaveSconosciuta = qualunque cosa",
        "questa riga non ha uguale",
        "CustomsTelematicHost = fuori.posto.it", // an address in the wrong section
        "[Indirizzi] ; dove stanno i servizi",
        "UpdateServer = \"https://upd.example.it/q\"",
        "[Varie]",
        "BrewhousePlc = 0", // an unknown section
        "[Sicurezza",       // an unreadable header ends the section before it
        "CustomsServiceTestHost = prove.example.it",
        "[programmi]",
        "BottlingProgram = \"TRAMISCO 2.EXE\"",
        "CanningProgram = \"VOLPENA.EXE", // unbalanced quotes are part of the name
    };
    std::string lf;
    for (const std::string& line : lines)
        lf += line + "\n";
    std::string crlf;
    for (const std::string& line : lines)
        crlf += line + "\r\n";

    for (const std::string& content : {lf, crlf, "\xEF\xBB\xBF" + crlf, lf.substr(0, lf.size() - 1)}) {
        SCOPED_TRACE(content.substr(0, 3));
        TempDir dir;
        writeIni(dir, content);
        ScriptedPrompt prompt;
        const InstallationSettings s = ReadInstallationSettings(dir.path(), prompt);
        EXPECT_EQ(messagesOf(prompt), "");
        EXPECT_FALSE(s.PackagingPlc);
        EXPECT_TRUE(s.BrewhousePlc);
        EXPECT_EQ(s.PackagingLine, 1);
        EXPECT_FALSE(s.LabellerPlc);
        EXPECT_EQ(s.FlowRecordPrefix, "ALCODA");
        EXPECT_EQ(s.CarryOverCutoff, EncodeDate(2023, 7, 1));
        EXPECT_TRUE(s.CustomsTelematicHost.isEmpty());
        EXPECT_EQ(s.UpdateServer, "https://upd.example.it/q");
        EXPECT_TRUE(s.CustomsServiceTestHost.isEmpty());
        EXPECT_EQ(s.BottlingProgram, "TRAMISCO 2.EXE");
        EXPECT_EQ(s.CanningProgram, "\"VOLPENA.EXE");
    }
}

TEST(InstallationSettings, AFileSavedInTheWindowsCodePageIsStillRead)
{
    TempDir dir;
    writeIni(dir, "[Installazione]\r\nBrewhousePlc = S\xCC\r\n[Programmi]\r\nCanningProgram = LATTINE\xC0.EXE\r\n");
    ScriptedPrompt prompt;
    const InstallationSettings s = ReadInstallationSettings(dir.path(), prompt);
    EXPECT_EQ(messagesOf(prompt), "");
    EXPECT_TRUE(s.BrewhousePlc);
    EXPECT_EQ(s.CanningProgram, QStringLiteral("LATTINE\u00C0.EXE"));
}

TEST(InstallationSettings, AFolderInPlaceOfTheFileCannotBeRead)
{
    TempDir dir;
    std::filesystem::create_directory(dir / kInstallationSettingsFile);
    ScriptedPrompt prompt;
    EXPECT_THROW(ReadInstallationSettings(dir.path(), prompt), IoError);
    EXPECT_TRUE(prompt.shown().empty());
}
