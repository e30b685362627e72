/*
 * Builds, byte by byte, the files of other programs that the import tests read. The record
 * functions fill a fixed-size buffer with a filler byte and then place numbers and strings at
 * fixed offsets; csvLine joins text fields instead. The results are plain bytes or text, which
 * writeFileBytes can put on disk.
 */
#include "ImportFixtures.h"

#include <QFile>
#include <QStringList>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace testing_support {

namespace {

// Stores little-endian whatever the machine's own order. The offset is not checked, so the four
// bytes must lie inside the record.
void putInt(QByteArray& r, int offset, std::int32_t v)
{
    qToLittleEndian(v, r.data() + offset);
}

void putReal(QByteArray& r, int offset, double v)
{
    std::uint64_t bits = 0;
    // The double's bits are copied unchanged into an integer so that their byte order can be fixed
    // like that of any integer.
    std::memcpy(&bits, &v, sizeof bits);
    qToLittleEndian(bits, r.data() + offset);
}

} // namespace

QString csvLine(const char* date, const char* containers, const char* loaded, const char* sold, const char* document,
                const char* volume, const char* plato, const char* lot, const char* first)
{
    // Starts with 17 empty fields, so those not set below still hold their place: the line has 16
    // semicolons and no line end.
    QStringList f(17);
    f[0] = QString::fromUtf8(first);
    f[1] = QString::fromUtf8(date);
    f[2] = QString::fromUtf8(containers);
    f[3] = QStringLiteral("BIRRA");
    f[6] = QString::fromUtf8(loaded);
    f[7] = QString::fromUtf8(sold);
    f[9] = QString::fromUtf8(document);
    f[11] = QString::fromUtf8(volume);
    f[12] = QString::fromUtf8(plato);
    f[16] = QString::fromUtf8(lot);
    return f.join(u';');
}

void putString(QByteArray& r, int offset, const QByteArray& text, int lengthByte)
{
    // A given length byte may disagree with the text, and 0 counts as given since the default is
    // -1.
    r[offset] = static_cast<char>(lengthByte >= 0 ? lengthByte : text.size());
    std::memcpy(r.data() + offset + 1, text.constData(), static_cast<std::size_t>(text.size()));
}

QByteArray documentHeader(std::int32_t id, double date, std::int32_t number)
{
    // The filler is not zero, so a field read at a wrong offset doesn't pass for an empty one.
    QByteArray r(416, '\x5A');
    putInt(r, 0, id);
    putReal(r, 32, date);
    putInt(r, 40, number);
    return r;
}

QByteArray documentLine(std::int32_t kind, double quantity, double volume, double carried,
                        const QByteArray& description, const QByteArray& lot)
{
    QByteArray r(976, '\x5A');
    putInt(r, 16, kind);
    putReal(r, 24, quantity);
    putReal(r, 112, volume);
    putReal(r, 120, carried);
    // The description has 264 bytes before the lot's length byte at 613; a longer one would be
    // overwritten there by the lot.
    putString(r, 348, description);
    putString(r, 613, lot);
    return r;
}

void writeFileBytes(const std::filesystem::path& path, const QByteArray& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    QFile f(QString::fromStdString(path.string()));
    // ASSERT leaves this function only; the calling test goes on, with the failure recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace testing_support
