/*
 * Pins the binary layout of movement, user and configuration records against byte images written
 * out by hand. Golden assembles an image from offsets and hex text, and two templates convert
 * between records and byte strings. Since the expected bytes do not come from the encoder, an
 * error made alike in encoding and decoding still shows, which a round trip alone would miss.
 * Numbers are stored low byte first, so 42 is 2A000000.
 */
#include "store/RecordCodec.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace store;
using testing_support::fromHex;

namespace {

// Expected record bytes laid out by hand, field by field, at the offsets of the file formats.
class Golden {
public:
    // Starts as zeros, so alignment gaps and numbers left unset are expected to be zero in encoded
    // output.
    explicit Golden(std::size_t size) : bytes_(size, '\0') {}

    Golden& at(std::size_t offset, std::string_view hex)
    {
        const std::string b = fromHex(hex);
        EXPECT_LE(offset + b.size(), bytes_.size());
        bytes_.replace(offset, b.size(), b);
        return *this;
    }
    // A string field: its length byte, its characters (hex) and blanks up to the capacity.
    Golden& text(std::size_t offset, std::size_t capacity, std::string_view hexChars)
    {
        const std::string chars = fromHex(hexChars);
        bytes_[offset] = static_cast<char>(chars.size());
        // The characters must fit the capacity, because the unsigned subtraction would otherwise
        // wrap to a huge count. Ten characters in a field of 100 get 90 blanks.
        std::string field = chars + std::string(capacity - chars.size(), ' ');
        bytes_.replace(offset + 1, capacity, field);
        return *this;
    }
    // A padded string field: the length byte is the capacity.
    Golden& padded(std::size_t offset, std::size_t capacity, std::string_view hexChars)
    {
        text(offset, capacity, hexChars);
        // Replaces the count that text() wrote. A single byte holds it, so a capacity can be at
        // most 255.
        bytes_[offset] = static_cast<char>(capacity);
        return *this;
    }
    const std::string& bytes() const { return bytes_; }
    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
};

template <Record R>
std::string encoded(const R& r)
{
    const auto b = EncodeRecord(r);
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

template <Record R>
R decoded(const std::string& bytes)
{
    EXPECT_EQ(bytes.size(), R::size);
    return DecodeRecord<R>(std::span<const unsigned char, R::size>(
        reinterpret_cast<const unsigned char*>(bytes.data()), R::size));
}

MovementRecord sampleMovement()
{
    MovementRecord m;
    m.Number = 42;
    m.LinkNumber = 7;
    m.FlowDate = 45321.0;
    m.FlowNumber = 3;
    m.CorrState = "R";
    m.FlowOp = "I";
    m.RecKind = "E";
    m.CODPAE = "03";
    m.DATMOV = 45292.0;
    m.NUMCTT = 1;
    m.TIPMOV = "C";
    m.NUMDOC = "12";
    m.TBIRRA.setQString(QStringLiteral("Bionda à €"));
    m.LITPRE = 0.33;
    m.GRAPRE = 12.5;
    m.RESPRE = -1.5;
    m.INIZIO = -1;
    m.FINALE = 1500;
    m.LITRII = 1234.5;
    m.GRAREA = 12.0;
    m.LMOSTO = "L-001";
    m.ANNOTA.setQString(QStringLiteral("perché"));
    m.KIWATT = 99.99;
    m.MECUBI = 1.0;
    m.KILOGR = 2.0;
    m.ELITRI = 3.0;
    return m;
}

Golden goldenMovement()
{
    // A string takes one byte more than its capacity. CODPAE has its length at 34 and its
    // characters at 35 and 36, and the next number waits until 40, a multiple of eight. Likewise
    // TBIRRA ends at 85 + 101 = 186, and six gap bytes follow before the number at 192.
    Golden g(552);
    g.at(0, "2A000000").at(4, "07000000").at(8, "00000000");
    g.at(16, "000000002021E640").at(24, "03000000");
    g.text(28, 1, "52").text(30, 1, "49").text(32, 1, "45").text(34, 2, "3033");
    g.at(40, "00000000801DE640").at(48, "01000000");
    // Text is stored as Windows-1252, not UTF-8: à is the single byte E0 and the euro sign is 80,
    // so ten characters take ten bytes.
    g.text(52, 1, "43").text(54, 30, "3132").text(85, 100, "42696F6E646120E02080");
    g.at(192, "0000000000000000").at(200, "1F85EB51B81ED53F").at(208, "0000000000002940");
    g.at(216, "000000000000F8BF").at(224, "FFFFFFFF").at(228, "DC050000");
    g.at(232, "00000000004A9340").at(240, "0000000000002840");
    g.text(248, 20, "4C2D303031").text(269, 250, "7065726368E9");
    g.at(520, "8FC2F5285CFF5840").at(528, "000000000000F03F").at(536, "0000000000000040").at(544, "0000000000000840");
    return g;
}

} // namespace

TEST(RecordCodec, MovementMatchesHandLaidBytes)
{
    EXPECT_EQ(encoded(sampleMovement()), goldenMovement().bytes());
}

TEST(RecordCodec, MovementReadFromHandLaidBytes)
{
    const MovementRecord m = decoded<MovementRecord>(goldenMovement().bytes());
    EXPECT_EQ(m.Number, 42);
    EXPECT_EQ(m.INIZIO, -1);
    EXPECT_EQ(m.FINALE, 1500);
    EXPECT_DOUBLE_EQ(m.DATMOV, 45292.0);
    EXPECT_DOUBLE_EQ(m.LITPRE, 0.33);
    EXPECT_DOUBLE_EQ(m.RESPRE, -1.5);
    EXPECT_DOUBLE_EQ(m.KIWATT, 99.99);
    EXPECT_DOUBLE_EQ(m.ELITRI, 3.0);
    EXPECT_EQ(m.CODPAE, "03");
    EXPECT_EQ(m.TBIRRA.toQString(), QStringLiteral("Bionda à €"));
    EXPECT_EQ(m.ANNOTA.toQString(), QStringLiteral("perché"));
    EXPECT_EQ(m.LMOSTO, "L-001");
}

TEST(RecordCodec, AlignmentGapsAreNeverRead)
{
    Golden g = goldenMovement();
    // Fills the gaps at 12 to 15, 37 to 39 and 186 to 191 with FF. Encoding the decoded record
    // must turn them back into zeros.
    for (auto [offset, length] : {std::pair{12, 4}, {37, 3}, {186, 6}})
        std::memset(g.bytes().data() + offset, 0xFF, length);
    EXPECT_EQ(encoded(decoded<MovementRecord>(g.bytes())), goldenMovement().bytes());
}

TEST(RecordCodec, PaddedUserRecordMatchesHandLaidBytes)
{
    UserRecord u;
    u.CACCI1 = "IT00ABA00001X";
    u.DENOM1.setQString(QStringLiteral("Birrificio Ràstel"));
    u.PARIVA = "01234567897";
    u.C_A_P2 = "01/02/2024";
    u.CITTA1.setQString(QStringLiteral("Cantù"));
    u.CODUTE = "AB12";
    u.UFFDO1 = "12345678";
    u.DENOM2Tail = "SC=1&ST=1";
    u.CAUESO = "E";
    u.TIPOIN = "S";
    // Has to follow the assignments, since setting a field gives it the shorter length of its new
    // text.
    PadUserRecord(u);

    // Padded: every length byte is the capacity and the characters are followed by blanks.
    Golden g(608);
    g.padded(4, 18, "49543030414241303030303158").padded(23, 18, "");
    g.padded(42, 100, "4269727269666963696F2052E07374656C").padded(143, 100, "");
    g.padded(244, 11, "3031323334353637383937").padded(256, 16, "");
    g.padded(273, 65, "").padded(339, 65, "").padded(405, 11, "").padded(417, 11, "");
    g.padded(429, 10, "").padded(440, 10, "30312F30322F32303234");
    g.padded(451, 50, "43616E74F9").padded(502, 50, "");
    g.padded(553, 4, "41423132").padded(558, 8, "3132333435363738").padded(567, 8, "");
    g.padded(576, 6, "").padded(583, 17, "53433D312653543D31");
    g.padded(601, 1, "45").padded(603, 1, "53");
    EXPECT_EQ(encoded(u), g.bytes());

    UserRecord back = decoded<UserRecord>(g.bytes());
    // The decoded fields still carry their padding blanks, so they match the original values only
    // after trimming; a blank field becomes empty.
    TrimUserRecord(back);
    EXPECT_EQ(back.DENOM1.toQString(), QStringLiteral("Birrificio Ràstel"));
    EXPECT_EQ(back.CITTA1.toQString(), QStringLiteral("Cantù"));
    EXPECT_EQ(back.CACCI1, "IT00ABA00001X");
    EXPECT_TRUE(back.DENOM2.empty());
    EXPECT_EQ(back.TIPOIN, "S");
}

TEST(RecordCodec, ConfigRecordMatchesHandLaidBytes)
{
    ConfigRecord c;
    c.Number = 3;
    c.ST1250[0].setQString(QStringLiteral("Lúppolo «Saaz»"));
    c.ST1250[9] = "ultimo";
    c.ST2250[0] = "MATPRIME";
    c.ST2250[9].setQString(QStringLiteral("Nome €"));
    c.INTERI[0] = -7;
    c.INTERI[9] = 1;
    c.REALI1[0] = 45292.0;
    c.REALI2[9] = 0.021;
    c.REALI3[9] = -1.5;

    // Ten strings of 251 bytes run from 4 to 2514 and ten more to 5024. Ten integers end at 5064,
    // and three arrays of ten doubles bring the size to 5304, with no gaps between the parts.
    Golden g(5304);
    // An empty string is length 0 followed by 250 blanks, not zeros. The first and last elements
    // of both arrays are overwritten below.
    for (int i = 0; i < 10; ++i) {
        g.text(4 + 251 * i, 250, "");
        g.text(2514 + 251 * i, 250, "");
    }
    g.at(0, "03000000");
    g.text(4, 250, "4CFA70706F6C6F20AB5361617ABB").text(4 + 251 * 9, 250, "756C74696D6F");
    g.text(2514, 250, "4D41545052494D45").text(2514 + 251 * 9, 250, "4E6F6D652080");
    // Element 9 lies 36 bytes into the integers and 72 bytes into an array of doubles.
    g.at(5024, "F9FFFFFF").at(5024 + 36, "01000000");
    g.at(5064, "00000000801DE640").at(5144 + 72, "1B2FDD240681953F").at(5224 + 72, "000000000000F8BF");
    EXPECT_EQ(encoded(c), g.bytes());

    const ConfigRecord back = decoded<ConfigRecord>(g.bytes());
    EXPECT_EQ(back.ST1250[0].toQString(), QStringLiteral("Lúppolo «Saaz»"));
    EXPECT_EQ(back.ST2250[9].toQString(), QStringLiteral("Nome €"));
    EXPECT_EQ(back.INTERI[0], -7);
    EXPECT_DOUBLE_EQ(back.REALI2[9], 0.021);
    EXPECT_DOUBLE_EQ(back.REALI3[9], -1.5);
}

TEST(RecordCodec, DamagedLengthByteIsTakenAsTheCapacity)
{
    Golden g = goldenMovement();
    // FF means 255, more than either capacity, so the whole field is taken. CODPAE still reads 03
    // because two characters fill it, but ANNOTA returns 250 characters, blanks included, instead
    // of six.
    g.bytes()[34] = static_cast<char>(0xFF); // CODPAE holds at most 2
    g.bytes()[269] = static_cast<char>(0xFF); // ANNOTA holds at most 250
    const MovementRecord m = decoded<MovementRecord>(g.bytes());
    EXPECT_EQ(m.CODPAE, "03");
    EXPECT_EQ(m.ANNOTA.size(), 250u);
}

TEST(RecordCodec, ClearedRecordsArePaddedBlanksAndZeros)
{
    // Starting from a filled record means that a field missed by the clearing would keep its old
    // value and break the comparison.
    MovementRecord m = sampleMovement();
    InitMovement(m);
    Golden g(552);
    for (auto [offset, capacity] : {std::pair{28, 1}, {30, 1}, {32, 1}, {34, 2}, {52, 1}, {54, 30}, {85, 100},
                                    {248, 20}, {269, 250}})
        g.padded(offset, capacity, "");
    EXPECT_EQ(encoded(m), g.bytes());

    TrimMovement(m);
    EXPECT_TRUE(m.TBIRRA.empty());
    EXPECT_TRUE(m.ANNOTA.empty());
    EXPECT_TRUE(m.CorrState.empty());
}
