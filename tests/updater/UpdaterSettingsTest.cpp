#include "updater/UpdaterSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TempDir;

QString inData(const TempDir& dir, const char* name)
{
    return QString::fromStdString((dir / name).string());
}

TEST(UpdaterSettings, TheKeysOfTheInstallationSettingsAreRead)
{
    struct Case {
        const char* name;
        std::string ini;
        QString server;
        QString key;      // "@" + name: that name in the data folder
        QString caFile;
        bool problem;
    };
    const Case cases[] = {
        {"as the installer writes them",
         "[Installazione]\r\nBrewhousePlc=1\r\n[Indirizzi]\r\nUpdateServer = https://aggiornamenti.example:8443/quernaldo/\r\n"
         "[Sicurezza]\r\nMakerPublicKeyFile=PRODUTTORE.PEM\r\nCaFile=/etc/quernaldo/ca.pem\r\n",
         QStringLiteral("https://aggiornamenti.example:8443/quernaldo"), QStringLiteral("@PRODUTTORE.PEM"),
         QStringLiteral("/etc/quernaldo/ca.pem"), false},
        {"case, quotes, comments, BOM and a later duplicate",
         "\xEF\xBB\xBF; impostazioni\n[indirizzi]\nupdateserver=\"https://vecchio.example\"\n# altro\n"
         "UPDATESERVER=\"https://nuovo.example\"\n[SICUREZZA]\nmakerpublickeyfile = \"chiave.pem\"\n",
         QStringLiteral("https://nuovo.example"), QStringLiteral("@chiave.pem"), QString(), false},
        {"keys in the wrong section are not taken",
         "[Programmi]\nUpdateServer=https://a.example\nMakerPublicKeyFile=K.PEM\n", QString(), QString(), QString(), false},
        {"a broken header does not carry keys into the section before",
         "[Indirizzi]\n[Sicurezza\nUpdateServer=https://a.example\n", QString(), QString(), QString(), false},
        {"plain http is read (the update refuses it later)", "[Indirizzi]\nUpdateServer=http://a.example\n",
         QStringLiteral("http://a.example"), QString(), QString(), false},
        {"not an address", "[Indirizzi]\nUpdateServer=ftp://a.example\n", QString(), QString(), QString(), true},
        {"credentials in the address", "[Indirizzi]\nUpdateServer=https://io:segreto@a.example\n", QString(), QString(),
         QString(), true},
        {"a query in the address", "[Indirizzi]\nUpdateServer=https://a.example/?x=1\n", QString(), QString(), QString(), true},
        {"a key file in a relative folder", "[Sicurezza]\nMakerPublicKeyFile=../altrove/K.PEM\n", QString(), QString(),
         QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir data;
        testing_support::writeBytes(data / updater::kSettingsFile, c.ini);
        const updater::UpdaterSettings settings = updater::ReadUpdaterSettings(data.path());
        EXPECT_EQ(settings.UpdateServer, c.server);
        const QString key = c.key.startsWith(u'@') ? inData(data, c.key.mid(1).toLatin1().constData()) : c.key;
        EXPECT_EQ(settings.MakerPublicKeyFile, key);
        EXPECT_EQ(settings.CaFile, c.caFile);
        EXPECT_EQ(!settings.problem.isEmpty(), c.problem) << settings.problem.toStdString();
    }

    const TempDir none;
    const updater::UpdaterSettings missing = updater::ReadUpdaterSettings(none.path());
    EXPECT_TRUE(missing.UpdateServer.isEmpty());
    EXPECT_TRUE(missing.problem.isEmpty());
}

} // namespace
