/*
 * Gives two register entry dialogs their common head and runs the steps by which a lot gets into
 * it. The derived screen supplies the date check, the lot build and the display of a row through
 * virtual methods. Leaving the lot field looks the typed lot up, and the button opens the list;
 * both work from the bundle made by lotSteps(), and the row found reaches the fields through
 * MovLot. The untouched flag and closing_ hold the exit checks back, so showForEntry() sets both
 * afresh before it fills anything.
 */
#include "movements/LotEntryScreen.h"

#include "kit/EntryKit.h"
#include "movements/PackagedEntryParts.h"
#include "store/Context.h"
#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Records.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace movements {

LotEntryScreen::LotEntryScreen(store::Context& ctx, LotBuildKind kind, const char* listLetter, const char* objectName,
                               const char* loads, const char* unloads, QWidget* parent)
    : QDialog(parent), ctx_(ctx), builder_(kind), listLetter_(listLetter)
{
    setObjectName(QString::fromLatin1(objectName));
    untouched_ = new kit::UntouchedFlag(this);
    LOPERAZIONE = EntryLabel(this, "", "LOPERAZIONE");
    DATMOV = EntryField(this, "DATMOV");
    kit::MakeDateField(DATMOV);
    NUMDOC = EntryField(this, "NUMDOC", 30);
    LMOSTO = kit::MakeLotField(this, "LMOSTO");
    BLMOSTO = kit::MakeLotListButton(this, "BLMOSTO");
    TBIRRA = EntryField(this, "TBIRRA", 100, true);
    LCARICO = EntryLabel(this, loads, "LCARICO");
    MECUBI = EntryField(this, "MECUBI", 0, true);
    LSCARICO = EntryLabel(this, unloads, "LSCARICO");
    KILOGR = EntryField(this, "KILOGR", 0, true);
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");
    // Only the fields the user types in are watched; TBIRRA, MECUBI and KILOGR are read-only and
    // filled by the code.
    for (QLineEdit* typed : {DATMOV, NUMDOC, LMOSTO})
        untouched_->watch(typed);
    exits_ = new kit::FieldExits(this);
    exits_->on(NUMDOC, [this](QWidget*) { NUMDOCExit(); });
    // Going from the lot field to the list button skips the look-up. The button's click opens the
    // list itself, and a typed lot that is not found would otherwise open it beforehand as well.
    exits_->on(LMOSTO, [this](QWidget* next) {
        if (next != BLMOSTO)
            LMOSTOExit();
    });
    connect(BLMOSTO, &QPushButton::clicked, this, &LotEntryScreen::BLMOSTOClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &LotEntryScreen::BABBANDONAClick);
}

LotEntryScreen::~LotEntryScreen() = default;

void LotEntryScreen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. FormShow() must not run for them, as it starts the entry.
    if (!event->spontaneous())
        FormShow();
}

void LotEntryScreen::showForEntry(const QString& caption, const QString& operation)
{
    // Holds until the function returns, so that filling the fields and moving the focus set off no
    // exit check.
    kit::SuspendedExits suspended(exits_);
    // The same dialog can be shown again after an abandon, which left this true; the checks would
    // then stay suspended.
    closing_ = false;
    lastCode_ = 0;
    untouched_->set();
    setWindowTitle(caption);
    LOPERAZIONE->setText(operation);
    DATMOV->setText(store::FormatItalianDate(ctx_.today()));
    builder_.reset();
    try {
        // Numbers from 1 up are stored records to modify. A new entry (0) and an imported row
        // (-100) both start from an empty form.
        if (ctx_.MovChosen.Number >= 1) {
            setWindowTitle(QStringLiteral("MODIFICA ") + caption);
            LOPERAZIONE->setText(QStringLiteral("MODIFICA ") + operation);
            fillFromChosen();
        } else {
            clearEntry();
            DATMOV->setFocus();
        }
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
}

QGridLayout* LotEntryScreen::headLayout()
{
    auto* head = new QGridLayout;
    int row = 0;
    head->addWidget(LOPERAZIONE, row++, 0, 1, 4);
    head->addWidget(EntryLabel(this, "Data"), row, 0);
    head->addWidget(DATMOV, row++, 1);
    head->addWidget(EntryLabel(this, "Numero identificativo dell'operazione"), row, 0);
    head->addWidget(NUMDOC, row++, 1);
    head->addWidget(EntryLabel(this, "Lotto "), row, 0);
    head->addWidget(LMOSTO, row, 1);
    head->addWidget(BLMOSTO, row++, 2);
    head->addWidget(EntryLabel(this, "Tipo di birra"), row, 0);
    head->addWidget(TBIRRA, row++, 1, 1, 3);
    head->addWidget(LCARICO, row, 0);
    head->addWidget(MECUBI, row, 1);
    head->addWidget(LSCARICO, row, 2);
    head->addWidget(KILOGR, row++, 3);
    return head;
}

QHBoxLayout* LotEntryScreen::buttonsLayout()
{
    // The buttons were made before the screen's own fields: Enter and Tab reach them last.
    kit::ButtonsLastInTabOrder(this, {BCONF, BABBANDONA});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addSpacing(24);
    buttons->addWidget(BABBANDONA);
    return buttons;
}

// A refused date leaves date_ and the entry's date at their earlier values: 30/06/2019 returns
// false, 01/07/2019 is taken.
bool LotEntryScreen::readEntryDate()
{
    const std::optional<double> day = store::ParseItalianDate(kit::DateFieldText(DATMOV));
    const std::optional<double> first = store::EncodeDate(2019, 7, 1);
    if (!day || !first || *day < *first)
        return false;
    date_ = *day;
    // The lot builder takes its date from MovEdit, so this has to be done before the lots are
    // built.
    ctx_.MovEdit.DATMOV = date_;
    return true;
}

// The result is computed from the row, not from the texts shown: 1200 loaded and 450 unloaded
// return 750.
double LotEntryScreen::showLotHead(const store::MovementRecord& row)
{
    LMOSTO->setText(row.LMOSTO.toQString().trimmed());
    TBIRRA->setText(row.TBIRRA.toQString().trimmed());
    MECUBI->setText(ShownFigure(row.MECUBI));
    KILOGR->setText(ShownFigure(row.KILOGR));
    return HectolitreDegreesLeft(row);
}

bool LotEntryScreen::checksSuspended() const
{
    return untouched_->isSet() || closing_;
}

// True also comes back while the checks are suspended, so it does not prove that a number was
// typed.
bool LotEntryScreen::NUMDOCExit()
{
    if (checksSuspended())
        return true;
    if (NUMDOC->text().trimmed().isEmpty()) {
        NUMDOC->setFocus();
        return false;
    }
    return true;
}

void LotEntryScreen::LMOSTOExit()
{
    if (checksSuspended())
        return;
    ctx_.MovEdit.LMOSTO.setQString(LMOSTO->text().trimmed());
    kit::LeaveLotField(LMOSTO, [this] { return lookUpLot(); }, [this] { return openLotList(); });
}

// The values are matched to the fields of LotSteps by position. Several of them are callbacks
// returning bool, so two swapped ones would still compile. The callbacks hold `this` and must not
// outlive the screen. No unit volume is passed to the search, so the first row of the lot is
// taken.
LotSteps LotEntryScreen::lotSteps()
{
    return {ctx_,
            DATMOV,
            [this] { return lotDate(); },
            [this] { return buildLots(); },
            builder_.kind(),
            QString::fromLatin1(listLetter_),
            exits_,
            untouched_,
            [this] { return FindTypedLot(ctx_, builder_.kind(), LMOSTO->text()); },
            [this] { showLotRow(); }};
}

kit::LotLookUp LotEntryScreen::lookUpLot()
{
    return LookUpTypedLot(lotSteps());
}

// The result can be dropped: when nothing is picked, the fields simply keep what they show.
void LotEntryScreen::BLMOSTOClick()
{
    openLotList();
}

bool LotEntryScreen::openLotList()
{
    return PickLotAndShow(lotSteps());
}

void LotEntryScreen::BABBANDONAClick()
{
    // Set before reject(), because closing the dialog can take the focus from a field and its exit
    // check would then run.
    closing_ = true;
    reject();
}

QString MaxText(double value)
{
    return QStringLiteral("max ") + ShownFigure(value);
}

} // namespace movements
