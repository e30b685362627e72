/*
 * Lets the user turn packaged stock of one lot into another packaging, and books the unload, the
 * load and any leftover waste as one operation. Leaving the date builds the lots in stock; the row
 * held in the context's MovLot then fills the unload side and sets the two limits, hlgLeft_ and
 * containersLeft_. Each field is checked as the focus leaves it, and the unit volumes trigger the
 * computed amounts and the proposed waste. Confirming repeats the checks through CheckTransfer
 * before SaveTransfer writes. Whether replaced_ holds a value decides between a modification,
 * which closes the screen, and a new entry, which clears it for the next.
 */
#include "movements/TFTRAVASI.h"

#include "kit/EntryKit.h"
#include "movements/PackagedEntryParts.h"
#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Numbers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace movements {

namespace {

const QString kCaption = QStringLiteral("Lavorazioni in deposito - scarico, carico in accisa sospesa");
const QString kNoOpeningStock = QStringLiteral("Non è stata calcolata la giacenza iniziale");

// The radio button that takes the focus for a container type: the one chosen, else the first.
QAbstractButton* typeFocus(QButtonGroup* group)
{
    // No button is checked on a cleared form, hence the fallback. The group must hold at least one
    // button, since first() on an empty list is undefined.
    QAbstractButton* checked = group->checkedButton();
    return checked ? checked : group->buttons().first();
}

} // namespace

TFTRAVASI::TFTRAVASI(store::Context& ctx, QWidget* parent)
    : LotEntryScreen(ctx, LotBuildKind::TransferStock, "4", "FTRAVASI", "Hlg condizionati", "Hlg già scaricati",
                     parent)
{
    auto* unload = new QGroupBox(QStringLiteral("Da scaricare"), this);
    SGRAREA = EntryField(unload, "SGRAREA");
    SINIZIO = ContainerTypeBox(unload, "SINIZIO", "Tipo contenitore", SINIZIOGroup);
    SFINALE = EntryField(unload, "SFINALE");
    SLMAXCONT = EntryLabel(unload, "", "SLMAXCONT");
    SLITPRE = EntryField(unload, "SLITPRE");
    SRESPRE = EntryField(unload, "SRESPRE", 0, true);
    SLITRII = EntryField(unload, "SLITRII", 0, true);
    SLMAXHLG = EntryLabel(unload, "", "SLMAXHLG");
    SANNOTA = EntryField(unload, "SANNOTA", 250);

    auto* load = new QGroupBox(QStringLiteral("Da caricare"), this);
    CGRAREA = EntryField(load, "CGRAREA");
    CINIZIO = ContainerTypeBox(load, "CINIZIO", "Tipo contenitore", CINIZIOGroup);
    CFINALE = EntryField(load, "CFINALE");
    CLITPRE = EntryField(load, "CLITPRE");
    CRESPRE = EntryField(load, "CRESPRE", 0, true);
    CLITRII = EntryField(load, "CLITRII", 0, true);
    CLMAXHLG = EntryLabel(load, "", "CLMAXHLG");
    CANNOTA = EntryField(load, "CANNOTA", 250);

    auto* waste = new QGroupBox(QStringLiteral("Scarto finale"), this);
    ZELITRI = EntryField(waste, "ZELITRI");
    ZLITRII = EntryField(waste, "ZLITRII", 0, true);
    ZGRAREA = EntryField(waste, "ZGRAREA", 0, true);
    ZANNOTA = EntryField(waste, "ZANNOTA", 250);

    for (QLineEdit* decimal : {SGRAREA, SLITPRE, CGRAREA, CLITPRE, ZELITRI})
        kit::AcceptDecimal(decimal);
    for (QLineEdit* digits : {SFINALE, CFINALE})
        kit::AcceptDigits(digits);

    // Both sides share one grid, so their rows line up when placed next to each other. The load
    // side passes null for maxContainers because it has no label for that limit; the cell then
    // stays empty.
    const auto sideLayout = [](QGroupBox* box, QLineEdit* plato, QGroupBox* types, QLineEdit* containers,
                               QLabel* maxContainers, QLineEdit* volume, QLineEdit* litres, QLineEdit* hlg,
                               QLabel* maxHlg, QLineEdit* notes) {
        auto* grid = new QGridLayout(box);
        int row = 0;
        grid->addWidget(EntryLabel(box, "Grado plato reale"), row, 0);
        grid->addWidget(plato, row++, 1);
        grid->addWidget(types, row++, 0, 1, 3);
        grid->addWidget(EntryLabel(box, "N° Contenitori"), row, 0);
        grid->addWidget(containers, row, 1);
        if (maxContainers)
            grid->addWidget(maxContainers, row, 2);
        ++row;
        grid->addWidget(EntryLabel(box, "Volume unitario contenitore"), row, 0);
        grid->addWidget(volume, row++, 1);
        grid->addWidget(EntryLabel(box, "Litri idrati"), row, 0);
        grid->addWidget(litres, row++, 1);
        grid->addWidget(EntryLabel(box, "Ettogradi totali"), row, 0);
        grid->addWidget(hlg, row, 1);
        grid->addWidget(maxHlg, row++, 2);
        grid->addWidget(EntryLabel(box, "Note"), row, 0);
        grid->addWidget(notes, row++, 1, 1, 2);
    };
    sideLayout(unload, SGRAREA, SINIZIO, SFINALE, SLMAXCONT, SLITPRE, SRESPRE, SLITRII, SLMAXHLG, SANNOTA);
    sideLayout(load, CGRAREA, CINIZIO, CFINALE, nullptr, CLITPRE, CRESPRE, CLITRII, CLMAXHLG, CANNOTA);
    auto* wasteGrid = new QGridLayout(waste);
    wasteGrid->addWidget(EntryLabel(waste, "Litri di scarto finale"), 0, 0);
    wasteGrid->addWidget(ZELITRI, 0, 1);
    wasteGrid->addWidget(EntryLabel(waste, "Ettogradi scartati"), 0, 2);
    wasteGrid->addWidget(ZLITRII, 0, 3);
    wasteGrid->addWidget(EntryLabel(waste, "a grado plato:"), 0, 4);
    wasteGrid->addWidget(ZGRAREA, 0, 5);
    wasteGrid->addWidget(EntryLabel(waste, "Note"), 1, 0);
    wasteGrid->addWidget(ZANNOTA, 1, 1, 1, 5);

    auto* sides = new QHBoxLayout;
    sides->addWidget(unload);
    sides->addWidget(load);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(headLayout());
    layout->addLayout(sides);
    layout->addWidget(waste);
    layout->addLayout(buttonsLayout());

    // The computed fields are left out, as the code writes them and the user does not type there.
    for (QLineEdit* typedField : {SGRAREA, SFINALE, SLITPRE, SANNOTA, CGRAREA, CFINALE, CLITPRE,
                                  CANNOTA, ZELITRI, ZANNOTA})
        untouched_->watch(typedField);

    // The returned bool is dropped here: the methods themselves move the focus back when a value
    // is refused. The result serves callers that run a check directly.
    exits_->on(DATMOV, [this](QWidget*) { DATMOVExit(); });
    exits_->on(SGRAREA, [this](QWidget*) { SGRAREAExit(); });
    exits_->on(SFINALE, [this](QWidget*) { SFINALEExit(); });
    exits_->on(SLITPRE, [this](QWidget*) { SLITPREExit(); });
    exits_->on(CGRAREA, [this](QWidget*) { CGRAREAExit(); });
    exits_->on(CFINALE, [this](QWidget*) { CFINALEExit(); });
    exits_->on(CLITPRE, [this](QWidget*) { CLITPREExit(); });
    exits_->on(ZELITRI, [this](QWidget*) { ZELITRIExit(); });
    // Leaving a container type for a control outside its radio buttons.
    for (QButtonGroup* group : {SINIZIOGroup, CINIZIOGroup})
        for (QAbstractButton* b : group->buttons())
            exits_->on(b, [this, group](QWidget* next) {
                // A next control that is null or not a button casts to null, and id() gives -1 for
                // a button outside the group, so both count as leaving. Moving to a neighbouring
                // radio button gives that button's own id and runs no check.
                if (group->id(qobject_cast<QAbstractButton*>(next)) < 0)
                    group == SINIZIOGroup ? SINIZIOExit() : CINIZIOExit();
            });
    // Choosing a container type moves on to the number of containers.
    connect(SINIZIOGroup, &QButtonGroup::idClicked, this, [this](int) { SFINALE->setFocus(); });
    // idClicked follows a click, not setChecked() in code, so a type set by the program does not
    // pull the focus along through this signal.
    connect(CINIZIOGroup, &QButtonGroup::idClicked, this, [this](int) { CFINALE->setFocus(); });
    connect(BCONF, &QPushButton::clicked, this, &TFTRAVASI::BCONFClick);
}

TFTRAVASI::~TFTRAVASI() = default;

// A Side is a set of borrowed pointers, built anew at each call, that lets one set of exit methods
// serve both boxes. The initialisers go by position, so their order must follow the fields of
// Side; swapping two line edits would still compile.
TFTRAVASI::Side TFTRAVASI::unloadSide() const
{
    return {TransferSideKind::Unload, SGRAREA, SINIZIOGroup, SFINALE, SLITPRE, SRESPRE, SLITRII};
}

TFTRAVASI::Side TFTRAVASI::loadSide() const
{
    return {TransferSideKind::Load, CGRAREA, CINIZIOGroup, CFINALE, CLITPRE, CRESPRE, CLITRII};
}

TransferSide TFTRAVASI::typed(const Side& side) const
{
    TransferSide s;
    s.plato = TypedFigure(side.plato);
    // Gives -1 when no type is chosen; the container type check has to be able to meet that value.
    s.containerType = side.types->checkedId();
    s.containers = store::ParseIntLoose(side.containers->text());
    s.unitVolume = TypedFigure(side.unitVolume);
    return s;
}

void TFTRAVASI::FormShow()
{
    ctx_.ModeLetter = QStringLiteral("4");
    // Dropped before the form is prepared, so a screen shown again after a modification does not
    // replace the old records with a new entry.
    replaced_.reset();
    showForEntry(kCaption, kCaption);
}

// Loads a stored transfer from three context records: MovChosen is the unload, MovEdit2 the load
// and MovEdit3 the waste. They are copied before trimming, so the context keeps its own versions
// unchanged.
void TFTRAVASI::fillFromChosen()
{
    store::MovementRecord unload = ctx_.MovChosen;
    store::TrimMovement(unload);
    store::MovementRecord load = ctx_.MovEdit2;
    store::TrimMovement(load);
    store::MovementRecord waste = ctx_.MovEdit3;
    store::TrimMovement(waste);
    // Taken from the stored records before the user can edit the date, because SaveTransfer needs
    // the original year and numbers to know what to replace. A waste number of 0 stands for a
    // transfer that had none.
    replaced_ = ReplacedTransfer{store::YearText(unload.DATMOV), unload.Number, load.Number, waste.Number};

    DATMOV->setText(store::FormatItalianDate(unload.DATMOV));
    const bool built = readEntryDate() && buildLots();
    NUMDOC->setText(unload.NUMDOC.toQString());
    // The stock row of the unload's lot and container, as it is without the transfer modified.
    if (built)
        LoadModifiedLot(ctx_, builder_.kind(), unload, unload.LITPRE);
    else
        ctx_.MovLot = unload;
    // Must come before the fields below: it sets the limits from the stock row but also writes
    // that row's plato, type and unit volume, which the transfer's own values then overwrite.
    showLotRow();
    SGRAREA->setText(ShownFigure(unload.GRAREA));
    ChooseContainerType(SINIZIOGroup, unload.INIZIO);
    SLITPRE->setText(ShownFigure(unload.LITPRE));
    SFINALE->setText(QString::number(unload.FINALE));
    SRESPRE->setText(ShownFigure(unload.RESPRE));
    SLITRII->setText(ShownFigure(unload.LITRII));
    // What the unload yields is the ceiling for the load, so this label takes the unload's figure
    // and not the load's.
    CLMAXHLG->setText(MaxText(unload.LITRII));
    SANNOTA->setText(unload.ANNOTA.toQString());
    CGRAREA->setText(ShownFigure(load.GRAREA));
    ChooseContainerType(CINIZIOGroup, load.INIZIO);
    CFINALE->setText(QString::number(load.FINALE));
    CLITPRE->setText(ShownFigure(load.LITPRE));
    CRESPRE->setText(ShownFigure(load.RESPRE));
    CLITRII->setText(ShownFigure(load.LITRII));
    CANNOTA->setText(load.ANNOTA.toQString());
    if (waste.Number != 0) {
        ZELITRI->setText(ShownFigure(waste.ELITRI));
        ZLITRII->setText(ShownFigure(waste.LITRII));
        ZGRAREA->setText(ShownFigure(waste.GRAREA));
        ZANNOTA->setText(waste.ANNOTA.toQString());
    } else {
        for (QLineEdit* f : {ZELITRI, ZLITRII, ZGRAREA, ZANNOTA})
            f->clear();
    }
    untouched_->clear();
    DATMOV->setFocus();
}

// Returns false when the opening stock is missing, after showing the message and opening the stock
// screen. The wait cursor is restored first, so the user does not answer under it. An IoError
// passes through to the caller.
bool TFTRAVASI::buildLots()
{
    ctx_.MovEdit.DATMOV = date_;
    kit::WaitCursor wait;
    const LotBuilder::Outcome outcome = builder_.build(ctx_);
    if (!outcome.openingStockMissing)
        return true;
    // The screen stays open: the user may come back once the opening stocks are there.
    wait.restore();
    ctx_.prompt().showMessage(kNoOpeningStock);
    ctx_.screens().show(QStringLiteral("TFGIACENZE"));
    return false;
}

bool TFTRAVASI::lotDate()
{
    return readEntryDate();
}

bool TFTRAVASI::findLot()
{
    return FindTypedLot(ctx_, builder_.kind(), LMOSTO->text());
}

bool TFTRAVASI::DATMOVExit()
{
    if (checksSuspended())
        return true;
    if (!readEntryDate()) {
        DATMOV->setFocus();
        return false;
    }
    // The result of buildLots() is not tested, so a missing opening stock still lets an operation
    // number be proposed; a read error stops before that.
    try {
        buildLots();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return false;
    }
    // Asked after the build, since the number comes from the builder. A number already typed or
    // loaded from a stored transfer is kept.
    if (NUMDOC->text().trimmed().isEmpty())
        NUMDOC->setText(QString::number(builder_.proposedOperationNumber()));
    return true;
}

void TFTRAVASI::showLotRow()
{
    const store::MovementRecord& r = ctx_.MovLot;
    hlgLeft_ = showLotHead(r);
    SLMAXHLG->setText(MaxText(hlgLeft_));
    SGRAREA->setText(ShownFigure(r.GRAREA));
    ChooseContainerType(SINIZIOGroup, r.INIZIO);
    SLITPRE->setText(ShownFigure(r.LITPRE));
    // In a stock row FINALE holds the containers still available. It becomes the limit and its
    // label, while SFINALE is left for the user to fill in.
    containersLeft_ = r.FINALE;
    SLMAXCONT->setText(MaxText(containersLeft_));
}

// Message and failure are independent: a check that passes with a message shows it as a warning
// and the entry goes on.
bool TFTRAVASI::told(const FieldCheck& check)
{
    if (!check.message.isEmpty())
        ctx_.prompt().showMessage(check.message);
    return !check.failed;
}

// A valid value sends the focus to the container type, whichever control the user was heading for;
// a refused one brings it back to the plato field.
bool TFTRAVASI::platoExit(const Side& side)
{
    if (checksSuspended())
        return true;
    const bool ok = told(CheckTransferPlato(side.kind, TypedFigure(side.plato)));
    if (ok)
        typeFocus(side.types)->setFocus();
    else
        side.plato->setFocus();
    return ok;
}

bool TFTRAVASI::typeExit(const Side& side)
{
    if (checksSuspended())
        return true;
    const bool ok = told(CheckTransferContainerType(side.kind, side.types->checkedId()));
    if (!ok)
        typeFocus(side.types)->setFocus();
    return ok;
}

// Both sides pass the unload's containersLeft_; the side's kind goes along so that the check can
// tell them apart.
bool TFTRAVASI::containersExit(const Side& side)
{
    if (checksSuspended())
        return true;
    const bool ok = told(CheckTransferContainers(side.kind, store::ParseIntLoose(side.containers->text()), containersLeft_));
    if (!ok)
        side.containers->setFocus();
    return ok;
}

// The side's litres and hectolitre-degrees, shown; false (nothing computed) without a unit
// volume or containers.
bool TFTRAVASI::sideComputed(const Side& side, TransferAmounts& amounts) const
{
    const TransferSide s = typed(side);
    // Tested without told(), so an incomplete side is skipped silently here; amounts and the shown
    // figures then keep their previous values.
    if (CheckTransferUnitVolume(side.kind, s.unitVolume).failed || s.containers <= 0)
        return false;
    amounts = ComputeTransferSide(s);
    side.litres->setText(ShownFigure(amounts.litres));
    side.hectolitreDegrees->setText(ShownFigure(amounts.hectolitreDegrees));
    return true;
}

// Checks the unit volume just left, then recomputes. The unload is worked out for either side
// because the load is measured against it. Leaving the unload's volume renews the load's ceiling
// and warns when the lot holds less; leaving the load's volume proposes the waste and warns when
// more is loaded than was unloaded. These warnings do not refuse the value.
bool TFTRAVASI::unitVolumeExit(const Side& side)
{
    if (checksSuspended())
        return true;
    if (!told(CheckTransferUnitVolume(side.kind, TypedFigure(side.unitVolume)))) {
        side.unitVolume->setFocus();
        return false;
    }
    TransferAmounts unloaded;
    const bool unloadComputed = sideComputed(unloadSide(), unloaded);
    if (side.kind == TransferSideKind::Unload) {
        if (!unloadComputed)
            return true;
        CLMAXHLG->setText(MaxText(unloaded.hectolitreDegrees));
        const QString over = UnloadOverWarning(unloaded, hlgLeft_);
        if (!over.isEmpty())
            ctx_.prompt().showMessage(over);
        return true;
    }
    TransferAmounts loaded;
    if (!sideComputed(loadSide(), loaded))
        return true;
    // True overwrites the waste litres with the new proposal, even if the user had changed them,
    // since the amounts behind them may be different now.
    showWaste(ProposeTransferWaste(unloaded, loaded), true);
    const QString over = LoadOverWarning(loaded, unloaded);
    if (!over.isEmpty())
        ctx_.prompt().showMessage(over);
    return true;
}

void TFTRAVASI::showWaste(const TransferAmounts& waste, bool withLitres)
{
    ZLITRII->setText(ShownFigure(waste.hectolitreDegrees));
    if (withLitres)
        ZELITRI->setText(ShownFigure(waste.litres));
    // The litres are read back from the field, so the plato fits what the user sees, whether just
    // proposed or typed by hand. Without waste litres the plato is left blank and not computed.
    const TransferAmounts shown{TypedFigure(ZELITRI), waste.hectolitreDegrees};
    ZGRAREA->setText(TransferHasWaste(shown.litres) ? ShownFigure(TransferWastePlato(shown)) : QString());
}

bool TFTRAVASI::SGRAREAExit() { return platoExit(unloadSide()); }
bool TFTRAVASI::SINIZIOExit() { return typeExit(unloadSide()); }
bool TFTRAVASI::SFINALEExit() { return containersExit(unloadSide()); }
bool TFTRAVASI::SLITPREExit() { return unitVolumeExit(unloadSide()); }
bool TFTRAVASI::CGRAREAExit() { return platoExit(loadSide()); }
bool TFTRAVASI::CINIZIOExit() { return typeExit(loadSide()); }
bool TFTRAVASI::CFINALEExit() { return containersExit(loadSide()); }
bool TFTRAVASI::CLITPREExit() { return unitVolumeExit(loadSide()); }

bool TFTRAVASI::ZELITRIExit()
{
    if (checksSuspended())
        return true;
    // The hectolitre-degrees come from the shown field and stay as they are; changing the litres
    // alone alters the resulting plato.
    const TransferAmounts waste{TypedFigure(ZELITRI), TypedFigure(ZLITRII)};
    if (!told(CheckTransferWaste(waste))) {
        ZELITRI->setFocus();
        return false;
    }
    showWaste(waste, false);
    return true;
}

void TFTRAVASI::BCONFClick()
{
    if (untouched_->divertConfirm(DATMOV))
        return;
    lastCode_ = 0;
    // Holds until the method returns, so the message boxes and focus changes below do not set off
    // the field checks a second time.
    kit::SuspendedExits suspended(exits_);
    TransferForm form;
    try {
        form.dateValid = readEntryDate();
        form.hasOperationNumber = !NUMDOC->text().trimmed().isEmpty();
        // The order matters: each step runs if those before it succeeded, so no lots are built for
        // an invalid date or a missing operation number, and the lot is searched for after the
        // build.
        form.lotFound = form.dateValid && form.hasOperationNumber && buildLots() && findLot();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return;
    }
    form.unload = typed(unloadSide());
    form.load = typed(loadSide());
    form.containersLeft = containersLeft_;
    form.wasteLitres = TypedFigure(ZELITRI);
    const TransferCheck check = CheckTransfer(form);
    // Shown before the code is looked at, so warnings appear for an accepted transfer as well as
    // for a refused one.
    for (const QString& warning : check.warnings)
        ctx_.prompt().showMessage(warning);
    // Codes follow the order of the fields, and 4 to 7 belong to the unload. A code of 9 means the
    // unload passed, so its amounts are refreshed, but the load's are not; a code of 12, the
    // waste, refreshes both.
    if (check.code == 0 || check.code > 7) {
        SRESPRE->setText(ShownFigure(check.unload.litres));
        SLITRII->setText(ShownFigure(check.unload.hectolitreDegrees));
    }
    if (check.code == 0 || check.code > 11) {
        CRESPRE->setText(ShownFigure(check.load.litres));
        CLITRII->setText(ShownFigure(check.load.hectolitreDegrees));
        showWaste(check.waste, false);
    }
    if (check.code != 0) {
        lastCode_ = check.code;
        if (!check.message.isEmpty())
            ctx_.prompt().showMessage(check.message);
        // The array must keep the order of CheckTransfer's codes, as code minus 1 is the index:
        // code 6 gives index 5, SFINALE. A thirteenth code would need an entry here, or the access
        // would run past the end.
        QWidget* const focus[] = {DATMOV,  NUMDOC,  LMOSTO,  SGRAREA, typeFocus(SINIZIOGroup), SFINALE,
                                  SLITPRE, CGRAREA, typeFocus(CINIZIOGroup), CFINALE, CLITPRE, ZELITRI};
        focus[check.code - 1]->setFocus();
        return;
    }

    // The sides and the waste litres come from the form that was just checked, not from a second
    // reading of the fields. The amounts shown as computed are not handed over; the entry carries
    // the figures they derive from.
    TransferEntry entry;
    entry.date = date_;
    entry.operation = NUMDOC->text();
    entry.lot = LMOSTO->text();
    entry.beer = TBIRRA->text();
    entry.unload = form.unload;
    entry.unloadNotes = SANNOTA->text();
    entry.load = form.load;
    entry.loadNotes = CANNOTA->text();
    entry.wasteLitres = form.wasteLitres;
    entry.wasteNotes = ZANNOTA->text();
    {
        kit::WaitCursor wait;
        // Set before the save and cleared again if it throws, so that a failed save leaves the
        // entry on screen still open to confirmation.
        untouched_->set();
        try {
            SaveTransfer(ctx_, entry, replaced_);
        } catch (const store::IoError& error) {
            wait.restore();
            untouched_->clear();
            ctx_.prompt().showMessage(error.text());
            return;
        }
    }
    if (replaced_) {
        // Set before accept(), so that it already holds while the dialog closes.
        closing_ = true;
        accept();
        return;
    }
    // The saved transfer has changed the stock, so the builder's state is dropped. With the
    // operation number cleared too, leaving the date builds the lots again and proposes a new
    // number.
    builder_.reset();
    clearEntry();
    DATMOV->setFocus();
}

// The date is left in place, so a run of entries can go on from the same day.
void TFTRAVASI::clearEntry()
{
    for (QLineEdit* f : {NUMDOC, LMOSTO, TBIRRA, MECUBI, KILOGR, SGRAREA, SFINALE, SLITPRE, SRESPRE, SLITRII, SANNOTA,
                         CGRAREA, CFINALE, CLITPRE, CRESPRE, CLITRII, CANNOTA, ZELITRI, ZLITRII, ZGRAREA, ZANNOTA})
        f->clear();
    for (QLabel* l : {SLMAXCONT, SLMAXHLG, CLMAXHLG})
        l->clear();
    // -1 is also what checkedId() returns when no button is checked, so it asks for no type at
    // all.
    for (QButtonGroup* group : {SINIZIOGroup, CINIZIOGroup})
        ChooseContainerType(group, -1);
    // The limits go with the lot: left standing, they would be applied to the next entry before a
    // lot is chosen.
    hlgLeft_ = 0;
    containersLeft_ = 0;
}

} // namespace movements
