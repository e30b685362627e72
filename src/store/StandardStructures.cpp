#include "store/StandardStructures.h"

#include "store/Paths.h"
#include "store/RecordFile.h"

#include <vector>

namespace store {

namespace {

struct Field {
    const char* label;
    int width;
};

struct Structure {
    const char* name;
    int keyFields;
    const char* title;
    const char* columns; // pick-list column titles, ";"-separated
    std::vector<Field> fields;
};

// Widths follow the register fields the codes end up in: a customs office in an 8-character
// field, a document type in the 20-character lot field, a raw material or beer type in the
// 100-character name field (the raw-material editor takes 40).
const std::vector<Structure>& standardStructures()
{
    static const std::vector<Structure> structures = {
        {"TA03", 1, "Uffici Doganali", "Codice;Descrizione", {{"Codice ufficio", 8}, {"Descrizione", 60}}},
        {"TA05C", 1, "Tipi Documento", "Codice;Descrizione", {{"Codice documento", 20}, {"Descrizione", 60}}},
        {"MATPRIME", 1, "Tabella Materie Prime", "Materia prima", {{"Materia Prima", 40}}},
        {"PRAZ", 1, "Tipi di birra prodotti", "Tipo di birra;Grado Plato;Resa %",
         {{"Tipo di birra", 100}}},
        {"ACCISE", 1, "Tabella delle Accise", "Dalla data;Accisa / Hlg",
         {{"Dalla data", 10}, {"Importo dell'accisa ridotta / Hlg", 11}}},
    };
    return structures;
}

} // namespace

void EnsureStandardStructures(const std::filesystem::path& dataFolder)
{
    for (const Structure& s : standardStructures()) {
        const store::ConfigFile file(store::TablePath(dataFolder, QString::fromLatin1(s.name), u"STR"));
        if (file.count() > 0)
            continue;
        store::ConfigRecord r;
        store::InitConfigRecord(r);
        r.Number = s.keyFields;
        for (std::size_t i = 0; i < s.fields.size(); ++i) {
            r.ST1250[i].setQString(QString::fromUtf8(s.fields[i].label));
            r.INTERI[i] = s.fields[i].width;
        }
        r.ST2250[0] = s.name;
        r.ST2250[1].setQString(QString::fromUtf8(s.title));
        r.ST2250[2].setQString(QString::fromUtf8(s.columns));
        store::PadConfigRecord(r);
        file.writeAll({r});
    }
}

} // namespace store
