/*
 * Checks the record chooser at two levels: the list built for a mode letter and a year, and the
 * dialog that shows such a list and hands back a choice. The tests write movement files into a
 * TestContext of their own, call BuildChooserList or drive TFSCEGLIMOVIMENTO, then compare record
 * numbers, formatted columns and sometimes the work file left on disk. The context carries the
 * mode letter into the dialog and the chosen year and record number out of it. The source files
 * and the mode therefore have to be in place before a list is built or the form is shown.
 */
#include "kit/ChooserRows.h"
#include "kit/FeedList.h"
#include "kit/TFSCEGLIMOVIMENTO.h"
#include "store/Dates.h"
#include "store/RecordFile.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace testing_support;
using store::MovementRecord;

namespace {

// `day` is an offset from 1 January 2024, not a day of the month: 0 gives 1 January, 10 gives 11
// January, and offsets from 366 on fall in 2025 because 2024 is a leap year. Padding comes last so
// that it covers the number, type and date; what a test sets on the returned record is assigned
// after it.
MovementRecord record(int number, const char* type, double day = 0)
{
    MovementRecord m;
    store::InitMovement(m);
    m.Number = number;
    m.TIPMOV = type;
    m.DATMOV = *store::EncodeDate(2024, 1, 1) + day;
    store::PadMovement(m);
    return m;
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the
// selection.
std::vector<int> numbers(const kit::ChooserList& list)
{
    std::vector<int> out;
    for (const kit::FeedRow& row : list.rows)
        out.push_back(row.number);
    return out;
}

// What is left to package is `hlDegrees` minus `packaged`: 12 and 4 leave the 8 expected in the
// tests below.
MovementRecord lot(int number, const char* name, double hlDegrees, double packaged)
{
    MovementRecord m = record(number, "C");
    m.LMOSTO = name;
    m.MECUBI = hlDegrees;
    m.KILOGR = packaged;
    m.TBIRRA = "BIONDA";
    return m;
}

} // namespace

TEST(Chooser, LotsToPackageLeaveOutThoseFullyPackaged)
{
    TestContext t;
    // L1 has 0.0000005 left, which must count as nothing in spite of not being zero, and L3 has
    // exactly nothing left. Only L2, with 12 - 4 = 8, is still open.
    store::MovementFile(t.ctx.TempFolder / "MOSTO.DAT")
        .writeAll({lot(1, "L1", 12, 12 - 0.0000005), lot(2, "L2", 12, 4), lot(3, "L3", 5, 5)});
    const kit::ChooserList open = kit::BuildChooserList(t.ctx, QStringLiteral("1"), QStringLiteral("2024"));
    EXPECT_EQ(open.caption, QStringLiteral("Lotti da condizionare"));
    EXPECT_EQ(numbers(open), std::vector<int>{2});
    EXPECT_EQ(open.rows[0].columns, (QStringList{QStringLiteral("L2"), QStringLiteral("12"), QStringLiteral("4"),
                                                 QStringLiteral("8"), QStringLiteral("BIONDA")}));
    EXPECT_EQ(numbers(kit::BuildChooserList(t.ctx, QStringLiteral("5"), QStringLiteral("2024"))),
              (std::vector<int>{3, 2, 1})); // every lot, newest first
}

TEST(Chooser, PackagedLotsShowTheContainer)
{
    TestContext t;
    // The difference 10 - 2 gives the 8 of the sixth column, and container type 2 is shown as
    // "Fusto". The second lot has 1 - 1 = 0 left, so mode 2 omits it while mode 3 lists both.
    MovementRecord kegs = lot(1, "L1", 10, 2);
    kegs.INIZIO = 2;
    kegs.FINALE = 6;
    kegs.LITPRE = 20;
    kegs.GRAREA = 12.5;
    MovementRecord none = lot(2, "L2", 1, 1);
    store::MovementFile(t.ctx.TempFolder / "VENDITE.DAT").writeAll({kegs, none});
    const kit::ChooserList inStock = kit::BuildChooserList(t.ctx, QStringLiteral("2"), QStringLiteral("2024"));
    ASSERT_EQ(numbers(inStock), std::vector<int>{1});
    EXPECT_EQ(inStock.rows[0].columns,
              (QStringList{QStringLiteral("L1"), QStringLiteral("Fusto"), QStringLiteral("6"), QStringLiteral("20"),
                           QStringLiteral("12,5"), QStringLiteral("8"), QStringLiteral("BIONDA")}));
    EXPECT_EQ(numbers(kit::BuildChooserList(t.ctx, QStringLiteral("3"), QStringLiteral("2024"))), (std::vector<int>{2, 1}));
    // Mode 4 has no caption of its own, which is told apart from an empty one by the optional
    // holding no value.
    EXPECT_FALSE(kit::BuildChooserList(t.ctx, QStringLiteral("4"), QStringLiteral("2024")).caption.has_value());
}

// The values -1 and 6 lie just outside the named types 0 to 5, one on each side. They must come
// out as plain numbers and not be used to look up a name.
TEST(Chooser, AContainerTypeThatIsNoneOfTheSixShowsItsNumber)
{
    TestContext t;
    MovementRecord odd = lot(1, "L1", 10, 2);
    odd.INIZIO = -1;
    odd.FINALE = 6;
    MovementRecord beyond = lot(2, "L2", 10, 2);
    beyond.INIZIO = 6;
    beyond.FINALE = 6;
    store::MovementFile(t.ctx.TempFolder / "VENDITE.DAT").writeAll({odd, beyond});
    const kit::ChooserList inStock = kit::BuildChooserList(t.ctx, QStringLiteral("4"), QStringLiteral("2024"));
    ASSERT_EQ(inStock.rows.size(), 2u);
    // The expected text is picked by the lot name in column 0, so this check doesn't depend on the
    // order of the two rows.
    for (const auto& row : inStock.rows)
        EXPECT_EQ(row.columns.value(1), row.columns.value(0) == QStringLiteral("L1") ? QStringLiteral("-1")
                                                                                    : QStringLiteral("6"));
}

TEST(Chooser, TheWortRegisterNewestFirstWithSanitisationsMarked)
{
    TestContext t;
    // Offset 10 becomes 11/01/2024 in the row, and the litres and the two readings get a thousands
    // point: 1000 is shown as "1.000", 1500 and 2500 as "1.500 - 2.500".
    MovementRecord brew = record(1, "C", 10);
    brew.NUMDOC = "7";
    brew.LMOSTO = "L7";
    brew.LITRII = 1000;
    brew.GRAREA = 12;
    brew.INIZIO = 1500;
    brew.FINALE = 2500;
    brew.TBIRRA = "ROSSA";
    brew.ANNOTA = "prima";
    MovementRecord wash = record(2, "S", 11);
    wash.LITRII = 300;
    // A sanitisation has no lot, so this text must not reach the row even though the record holds
    // it.
    wash.LMOSTO = "ignorato";
    store::MovementFile(t.registers("2024.CTT")).writeAll({brew, wash});
    const kit::ChooserList list = kit::BuildChooserList(t.ctx, QStringLiteral("M"), QStringLiteral("2024"));
    EXPECT_EQ(list.caption, QStringLiteral("MODIFICA UNA PRODUZIONE O UN LAVAGGIO "));
    ASSERT_EQ(numbers(list), (std::vector<int>{2, 1}));
    EXPECT_EQ(list.rows[1].columns,
              (QStringList{QStringLiteral("11/01/2024"), QStringLiteral("COTTA"), QStringLiteral("7"), QStringLiteral("L7"),
                           QStringLiteral("1.000"), QStringLiteral("12"), QStringLiteral("1.500 - 2.500"),
                           QStringLiteral("ROSSA"), QStringLiteral("prima")}));
    // The sanitisation was entered last and is dated a day later, so it is row 0. Its unset
    // readings still print as "0 - 0", while the document, lot, degrees and note stay empty.
    EXPECT_EQ(list.rows[0].columns,
              (QStringList{QStringLiteral("12/01/2024"), QStringLiteral("lavaggio"), QString(), QString(),
                           QStringLiteral("300"), QString(), QStringLiteral("0 - 0"), QStringLiteral("* lavaggio *"),
                           QString()}));
}

TEST(Chooser, ThePackagedRegisterListsUnloadsNotTheirLinkedParts)
{
    TestContext t;
    MovementRecord unload = record(1, "I", 3);
    unload.ANNOTA = "al magazzino";
    MovementRecord load = record(2, "K", 3);
    // The link to record 1 marks this load as a part of that unload, so it gets no row and the
    // list is 3, 1.
    load.LinkNumber = 1;
    MovementRecord sale = record(3, "S", 4);
    sale.KIWATT = 12.345;
    store::MovementFile(t.registers("2024.CND")).writeAll({unload, load, sale});
    const kit::ChooserList list = kit::BuildChooserList(t.ctx, QStringLiteral("N"), QStringLiteral("2024"));
    ASSERT_EQ(numbers(list), (std::vector<int>{3, 1}));
    // The word "travaso" is put in front of the note of a type "I" record; the note itself holds
    // just "al magazzino".
    EXPECT_EQ(list.rows[1].columns.back(), QStringLiteral("travaso al magazzino"));
    EXPECT_EQ(list.rows[0].columns[8], QStringLiteral("12,345"));
}

TEST(Chooser, OpenTransfersMergeByReferenceAndCloseOnTheirReceiptNote)
{
    TestContext t;
    // Transfer number n is dated n days after 1 January, so number 1 shows 02/01/2024. The excise
    // travels in FlowDate and the guarantee in DATPRE, in spite of the field names.
    const auto transfer = [](int number, const char* arc, double excise, double guarantee) {
        MovementRecord m = record(number, "E", number);
        m.NUMDOC = arc;
        m.FlowDate = excise;
        m.DATPRE = guarantee;
        m.ANNOTA = "IT00XYZ00001A";
        return m;
    };
    // The small "e" is a receipt note and the capital "E" a transfer, so the comparison of types
    // has to respect case. This note closes ARC-2.
    MovementRecord receipt = record(9, "e", 20);
    receipt.NUMDOC = "ARC-2";
    // The blanks around the second " ARC-1 " must not keep it apart from the first. Together they
    // make one entry under number 1, with excise 100 + 30 = 130 and guarantee 10 + 3 = 13.
    store::MovementFile(t.registers("2024.CND"))
        .writeAll({transfer(1, "ARC-1", 100, 10), transfer(2, "ARC-2", 50, 5), transfer(3, " ARC-1 ", 30, 3),
                   record(4, "S"), receipt, transfer(5, "ARC-3", 1, 0.1)});

    const kit::ChooserList list = kit::BuildChooserList(t.ctx, QStringLiteral("E"), QStringLiteral("2024"));
    EXPECT_EQ(numbers(list), (std::vector<int>{5, 1}));
    EXPECT_EQ(list.rows[1].columns, (QStringList{QStringLiteral("02/01/2024"), QStringLiteral("IT00XYZ00001A"),
                                                 QStringLiteral("ARC-1"), QStringLiteral("13")}));

    // The work file has one record for each reference, in order of first appearance. The closed
    // ARC-2 stays in it, marked "X" and with its guarantee set to 0, although the list leaves it
    // out.
    const std::vector<MovementRecord> file = store::MovementFile(t.ctx.TempFolder / "DACHIUDERE.DAT").readAll();
    ASSERT_EQ(file.size(), 3u);
    EXPECT_DOUBLE_EQ(file[0].FlowDate, 130);
    EXPECT_DOUBLE_EQ(file[0].DATPRE, 13);
    EXPECT_EQ(file[1].TIPMOV, "X");
    EXPECT_DOUBLE_EQ(file[1].DATPRE, 0);
}

TEST(Chooser, ReceiptNotesOfTheFollowingYearCloseTheirTransfers)
{
    TestContext t;
    const auto withArc = [](MovementRecord m, const char* arc) {
        m.NUMDOC = arc;
        return m;
    };
    // Two December transfers; the note of the first arrives in January, in the next register,
    // which also holds a transfer of its own with the second's reference (not this year's).
    store::MovementFile(t.registers("2024.CND"))
        .writeAll({withArc(record(1, "E", 340), "ARC-DIC"), withArc(record(2, "E", 350), "ARC-OPEN")});
    // Offset 375 is 10 January 2025, so the note that closes ARC-DIC has to be looked up in the
    // 2025 register.
    MovementRecord january = withArc(record(1, "e", 375), "ARC-DIC");
    MovementRecord nextTransfer = withArc(record(2, "E", 376), "ARC-OPEN");
    // A guarantee of 99 would show up in the 2024 work file if transfers of the next register were
    // merged by reference as its receipt notes are matched.
    nextTransfer.DATPRE = 99;
    store::MovementFile(t.registers("2025.CND")).writeAll({january, nextTransfer});

    const kit::ChooserList list = kit::BuildChooserList(t.ctx, QStringLiteral("E"), QStringLiteral("2024"));
    EXPECT_EQ(numbers(list), (std::vector<int>{2}));
    const std::vector<MovementRecord> file = store::MovementFile(t.ctx.TempFolder / "DACHIUDERE.DAT").readAll();
    ASSERT_EQ(file.size(), 2u);
    EXPECT_DOUBLE_EQ(file[1].DATPRE, 0); // the next year's transfer is not added to this year's

    // The following year lists its own transfer, untouched by the earlier year's.
    EXPECT_EQ(numbers(kit::BuildChooserList(t.ctx, QStringLiteral("E"), QStringLiteral("2025"))),
              (std::vector<int>{2}));
}

TEST(Chooser, AdvanceCommunicationsToSendAreThoseNotSent)
{
    TestContext t;
    MovementRecord sent = record(1, "", 2);
    sent.NUMCTT = 1;
    sent.DATPRE = *store::EncodeDate(2024, 1, 4);
    sent.LMOSTO = "10:30";
    MovementRecord waiting = record(2, "", 5);
    waiting.NUMCTT = 2;
    waiting.DATPRE = 0;
    store::MovementFile(t.registers("2024.PRV")).writeAll({sent, waiting});
    const kit::ChooserList all = kit::BuildChooserList(t.ctx, QStringLiteral("C"), QStringLiteral("2024"));
    ASSERT_EQ(numbers(all), (std::vector<int>{2, 1}));
    EXPECT_EQ(all.rows[1].columns.back(), QStringLiteral("04/01/2024 - 10:30"));
    EXPECT_EQ(all.rows[0].columns.back(), QStringLiteral("- - -"));
    EXPECT_EQ(numbers(kit::BuildChooserList(t.ctx, QStringLiteral("I"), QStringLiteral("2024"))), std::vector<int>{2});
}

TEST(Chooser, CorrectionsListOnlySentUncancelledInsertRecords)
{
    TestContext t;
    const auto excise = [](int number, const char* kind, int flow, const char* op, const char* corr) {
        MovementRecord m = record(number, "");
        m.RecKind = kind;
        m.CODPAE = "03";
        m.LMOSTO = "2024";
        m.FlowNumber = flow;
        // A flow number of 0 goes with a date of 0, which makes the record unsent.
        m.FlowDate = flow ? *store::EncodeDate(2024, 4, 16) : 0;
        m.FlowOp = op;
        m.CorrState = corr;
        m.KIWATT = 1234.5;
        return m;
    };
    // Number 2 was not sent, 3 is marked cancelled and 5 is itself a cancelling operation, so none
    // of them can be corrected. Number 4 is a replacement that has been sent, and may be corrected
    // again.
    store::MovementFile(t.registers("2024.DER"))
        .writeAll({excise(1, "E", 7, "I", ""), excise(2, "E", 0, "I", ""), excise(3, "E", 7, "I", "C"),
                   excise(4, "R", 8, "I", "R"), excise(5, "E", 8, "C", "")});
    for (const char* mode : {"T", "t"}) {
        SCOPED_TRACE(mode);
        const kit::ChooserList list = kit::BuildChooserList(t.ctx, QString::fromLatin1(mode), QStringLiteral("2024"));
        ASSERT_EQ(numbers(list), (std::vector<int>{4, 1}));
        // The flow is named by month, day and number: 16 April with flow 7 gives "0416.C07". The
        // amount is filled with blanks on the left to twelve characters.
        EXPECT_EQ(list.rows[1].columns, (QStringList{QStringLiteral("ACCISE - E "), QStringLiteral("03-2024"),
                                                     QStringLiteral("    1.234,50"), QStringLiteral("0416.C07"),
                                                     QString()}));
        EXPECT_EQ(list.rows[0].columns[0], QStringLiteral("RAVVEDIMENTO-R"));
    }
}

TEST(Chooser, MissingSourcesAndUnknownModesListNothing)
{
    TestContext t;
    for (const char* mode : {"1", "2", "M", "N", "E", "C", "T", "?"}) {
        SCOPED_TRACE(mode);
        EXPECT_TRUE(kit::BuildChooserList(t.ctx, QString::fromLatin1(mode), QStringLiteral("2024")).rows.empty());
    }
    // Asking for a list must not create the register it failed to find.
    EXPECT_FALSE(std::filesystem::exists(t.registers("2024.CTT")));
}

TEST(ChooserScreen, TheYearTypedChoosesTheFileAndAPickReturnsItsNumber)
{
    TestContext t;
    store::MovementFile(t.registers("2024.CTT")).writeAll({record(1, "C", 5), record(2, "C", 6)});
    store::MovementFile(t.registers("2020.CTT")).writeAll({record(9, "S", 1)});
    // The mode is read from the context, so it is set before the form is shown.
    t.ctx.ModeLetter = QStringLiteral("M");
    kit::TFSCEGLIMOVIMENTO chooser(t.ctx);
    chooser.FormShow();
    EXPECT_EQ(chooser.LANNO->text(), QStringLiteral("2024"));
    EXPECT_EQ(chooser.LISTA->rowCount(), 2);
    EXPECT_EQ(chooser.LISTA->selectedNumber(), 2); // newest first, first row selected

    chooser.LANNO->setText(QStringLiteral("2018"));
    chooser.LANNOExit();
    EXPECT_EQ(chooser.LISTA->rowCount(), 2); // not rebuilt for a year out of range

    chooser.LANNO->setText(QStringLiteral("2020"));
    chooser.LANNOExit();
    EXPECT_EQ(t.ctx.ChosenYear, QStringLiteral("2020"));
    ASSERT_EQ(chooser.LISTA->rowCount(), 1);
    // A pick stores the record number in the context and accepts the dialog. The assertion above
    // guarantees a row, so the selected number can be dereferenced.
    chooser.LISTAPick(*chooser.LISTA->selectedNumber());
    EXPECT_EQ(t.ctx.ChosenRecordNo, 9);
    EXPECT_EQ(chooser.result(), QDialog::Accepted);

    chooser.FormShow();
    chooser.BABBANDONAClick();
    // Abandoning overwrites the 9 of the earlier pick with -1, so a caller can't take a stale
    // choice for a new one.
    EXPECT_EQ(t.ctx.ChosenRecordNo, -1);
}

TEST(ChooserScreen, AYearOutOfRangeKeepsTheFocusOnTheYear)
{
    TestContext t;
    store::MovementFile(t.registers("2024.CTT")).writeAll({record(1, "C", 5)});
    // The two registers differ in length, one record against two, so the row count tells which
    // year is on show.
    store::MovementFile(t.registers("2019.CTT")).writeAll({record(4, "C", 1), record(5, "S", 2)});
    t.ctx.ModeLetter = QStringLiteral("M");
    kit::TFSCEGLIMOVIMENTO chooser(t.ctx);
    chooser.show();
    // Focus changes reach the widgets only in an active window, and this test relies on them: it
    // doesn't call LANNOExit itself.
    QApplication::setActiveWindow(&chooser);

    // The year typed is taken as it is; a year out of range sends the user back to it.
    for (const char* year : {"2018", "2061", "20"}) {
        SCOPED_TRACE(year);
        chooser.LANNO->setFocus();
        chooser.LANNO->setText(QString::fromLatin1(year));
        chooser.LISTA->setFocus(); // leaving the year checks it
        EXPECT_EQ(QApplication::focusWidget(), chooser.LANNO);
        // The year is stored in the context even when it is refused; the list, however, stays that
        // of 2024.
        EXPECT_EQ(t.ctx.ChosenYear, QString::fromLatin1(year));
        EXPECT_EQ(chooser.LISTA->rowCount(), 1);
    }

    chooser.LANNO->setText(QStringLiteral("2019"));
    chooser.LISTA->setFocus();
    EXPECT_EQ(t.ctx.ChosenYear, QStringLiteral("2019"));
    // The list may pass the focus on to a widget inside it, so either one counts as having left
    // the year.
    EXPECT_TRUE(QApplication::focusWidget() == chooser.LISTA || chooser.LISTA->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(chooser.LISTA->rowCount(), 2);
}
