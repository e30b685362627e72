#pragma once

#include "store/FixedString.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace store {

// The three record types of every data file. In memory they are plain values; the bytes of the
// files are written and read field by field at the offsets below (RecordCodec), never by copying
// these structs. Field names are the ones the files and screens are known by.

// Every register movement, opening stock, plant data row and most work files: 552 bytes.
struct MovementRecord {
    std::int32_t Number = 0;
    std::int32_t LinkNumber = 0;
    std::int32_t Reserved8 = 0;
    double FlowDate = 0;
    std::int32_t FlowNumber = 0;
    FixedString<1> CorrState;
    FixedString<1> FlowOp;
    FixedString<1> RecKind;
    FixedString<2> CODPAE;
    double DATMOV = 0;
    std::int32_t NUMCTT = 0;
    FixedString<1> TIPMOV;
    FixedString<30> NUMDOC;
    FixedString<100> TBIRRA;
    double DATPRE = 0;
    double LITPRE = 0;
    double GRAPRE = 0;
    double RESPRE = 0;
    std::int32_t INIZIO = 0;
    std::int32_t FINALE = 0;
    double LITRII = 0;
    double GRAREA = 0;
    FixedString<20> LMOSTO;
    FixedString<250> ANNOTA;
    double KIWATT = 0;
    double MECUBI = 0;
    double KILOGR = 0;
    double ELITRI = 0;

    static constexpr std::size_t size = 552;
};

// The brewery's data, the single record of DATI_GEN/UTENTE.001: 608 bytes.
struct UserRecord {
    std::int32_t Number = 0;
    FixedString<18> CACCI1;
    FixedString<18> ExciseCode2;
    FixedString<100> DENOM1;
    FixedString<100> DENOM2;
    FixedString<11> PARIVA;
    FixedString<16> CODFIS;
    FixedString<65> INDIR1;
    FixedString<65> INDIR2;
    FixedString<11> AddressExtra;
    FixedString<11> AddressExtra2;
    FixedString<10> C_A_P1;
    FixedString<10> C_A_P2;
    FixedString<50> CITTA1;
    FixedString<50> CITTA2; // the telematic password; protected in the file (UserFile)
    FixedString<4> CODUTE;
    FixedString<8> UFFDO1;
    FixedString<8> CustomsOffice2;
    FixedString<6> OfficeDigits;
    FixedString<17> DENOM2Tail;
    FixedString<1> CAUESO;
    FixedString<1> TIPOIN;

    static constexpr std::size_t size = 608;
};

// The generic record of code tables, structure files, recipes and settings: 5304 bytes.
struct ConfigRecord {
    std::int32_t Number = 0;
    std::array<FixedString<250>, 10> ST1250;
    std::array<FixedString<250>, 10> ST2250;
    std::array<std::int32_t, 10> INTERI{};
    std::array<double, 10> REALI1{};
    std::array<double, 10> REALI2{};
    std::array<double, 10> REALI3{};

    static constexpr std::size_t size = 5304;
};

template <class R>
concept Record = std::same_as<R, MovementRecord> || std::same_as<R, UserRecord>
    || std::same_as<R, ConfigRecord>;

// Each record's fields with their offsets in the file, in file order. `visit` is called as
// visit(offset, field) for every field (array elements one by one); R may be const.
template <class R, class Visit>
    requires std::same_as<std::remove_const_t<R>, MovementRecord>
constexpr void forEachField(R& r, Visit&& visit)
{
    visit(0, r.Number);
    visit(4, r.LinkNumber);
    visit(8, r.Reserved8);
    visit(16, r.FlowDate);
    visit(24, r.FlowNumber);
    visit(28, r.CorrState);
    visit(30, r.FlowOp);
    visit(32, r.RecKind);
    visit(34, r.CODPAE);
    visit(40, r.DATMOV);
    visit(48, r.NUMCTT);
    visit(52, r.TIPMOV);
    visit(54, r.NUMDOC);
    visit(85, r.TBIRRA);
    visit(192, r.DATPRE);
    visit(200, r.LITPRE);
    visit(208, r.GRAPRE);
    visit(216, r.RESPRE);
    visit(224, r.INIZIO);
    visit(228, r.FINALE);
    visit(232, r.LITRII);
    visit(240, r.GRAREA);
    visit(248, r.LMOSTO);
    visit(269, r.ANNOTA);
    visit(520, r.KIWATT);
    visit(528, r.MECUBI);
    visit(536, r.KILOGR);
    visit(544, r.ELITRI);
}

template <class R, class Visit>
    requires std::same_as<std::remove_const_t<R>, UserRecord>
constexpr void forEachField(R& r, Visit&& visit)
{
    visit(0, r.Number);
    visit(4, r.CACCI1);
    visit(23, r.ExciseCode2);
    visit(42, r.DENOM1);
    visit(143, r.DENOM2);
    visit(244, r.PARIVA);
    visit(256, r.CODFIS);
    visit(273, r.INDIR1);
    visit(339, r.INDIR2);
    visit(405, r.AddressExtra);
    visit(417, r.AddressExtra2);
    visit(429, r.C_A_P1);
    visit(440, r.C_A_P2);
    visit(451, r.CITTA1);
    visit(502, r.CITTA2);
    visit(553, r.CODUTE);
    visit(558, r.UFFDO1);
    visit(567, r.CustomsOffice2);
    visit(576, r.OfficeDigits);
    visit(583, r.DENOM2Tail);
    visit(601, r.CAUESO);
    visit(603, r.TIPOIN);
}

template <class R, class Visit>
    requires std::same_as<std::remove_const_t<R>, ConfigRecord>
constexpr void forEachField(R& r, Visit&& visit)
{
    visit(0, r.Number);
    for (int i = 0; i < 10; ++i)
        visit(4 + 251 * i, r.ST1250[i]);
    for (int i = 0; i < 10; ++i)
        visit(2514 + 251 * i, r.ST2250[i]);
    for (int i = 0; i < 10; ++i)
        visit(5024 + 4 * i, r.INTERI[i]);
    for (int i = 0; i < 10; ++i)
        visit(5064 + 8 * i, r.REALI1[i]);
    for (int i = 0; i < 10; ++i)
        visit(5144 + 8 * i, r.REALI2[i]);
    for (int i = 0; i < 10; ++i)
        visit(5224 + 8 * i, r.REALI3[i]);
}

// Clear: every number 0, every string field blanks at full capacity.
void InitMovement(MovementRecord& r);
void InitUserRecord(UserRecord& r);
void InitConfigRecord(ConfigRecord& r);

// Trim every string field (after a read that is displayed or compared).
void TrimMovement(MovementRecord& r);
void TrimUserRecord(UserRecord& r);
void TrimConfigRecord(ConfigRecord& r);

// Pad every string field with blanks to full capacity (before a write).
void PadMovement(MovementRecord& r);
void PadUserRecord(UserRecord& r);
void PadConfigRecord(ConfigRecord& r);

} // namespace store
