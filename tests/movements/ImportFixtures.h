#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <filesystem>

namespace testing_support {

// The files of the brewery's other programs, written by the tests byte by byte.

// A line of the invoicing program's export with the fields the import reads put where the export
// has them (fields 1, 2, 3, 7, 8, 10, 12, 13 and 17 of 17).
QString csvLine(const char* date, const char* containers, const char* loaded, const char* sold, const char* document,
                const char* volume, const char* plato, const char* lot, const char* first = "1");

// A string of the management program's records at `offset`: a length byte (`lengthByte` when
// given, else the text's length) and the characters.
void putString(QByteArray& record, int offset, const QByteArray& text, int lengthByte = -1);

// A 416-byte document header of REGISTRO.DAT; the bytes the import does not read are filler.
QByteArray documentHeader(std::int32_t id, double date, std::int32_t number);

// A 976-byte document line of <id>.DTT.
QByteArray documentLine(std::int32_t kind, double quantity, double volume, double carried,
                        const QByteArray& description, const QByteArray& lot);

// `bytes` written to `path`, its folders created.
void writeFileBytes(const std::filesystem::path& path, const QByteArray& bytes);

} // namespace testing_support
