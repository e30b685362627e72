/*
 * Edits one signing settings record in a dialog that holds the fields of three signing methods at
 * once. FormShow loads the record into the fields, the radio buttons decide through
 * showMethodFields which of them are visible, and BCONFClick gathers all of them, hidden ones too,
 * into a new record and saves it. The checked button's id is the method number, shared by the
 * display, the module check and the saved record. The unreadable-PIN flag has no field, so a
 * member carries it from load to save.
 */
#include "settings/TFPERCORSI.h"

#include "kit/EntryKit.h"
#include "store/SettingsFiles.h"
#include "store/SigningModule.h"
#include "settings/SigningModuleDownload.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace settings {

namespace {

// Limits the three paths, the program and also the serial number. QLineEdit applies the limit to
// text set by the program as well as to typing.
constexpr int kPathLength = 250;


} // namespace

// Creates every field whatever the method, then lays them out and connects them. No settings are
// read here; that waits for the first show.
TFPERCORSI::TFPERCORSI(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FPERCORSI"));
    setWindowTitle(QStringLiteral("Impostazioni del software di Firma Digitale"));
    // Only the width matters here, since showMethodFields sets the height from the layout.
    resize(760, 0);

    INTERI0 = new QGroupBox(QStringLiteral("Scegli il metodo di firma digitale"), this);
    INTERI0->setObjectName(QStringLiteral("INTERI0"));
    INTERI0->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    methods_ = new QButtonGroup(this);
    // The position in this list is the method number that is saved, so reordering the texts would
    // change the meaning of settings already stored.
    const QString items[] = {
        QStringLiteral("Avvia un'applicazione esterna a QUERNALDO"),
        QStringLiteral("Utilizza la procedura integrata con certificato su Smart Card o Token USB"),
        QStringLiteral("Utilizza la procedura integrata con certificato salvato in una cartella"),
    };
    auto* itemsLayout = new QVBoxLayout(INTERI0);
    for (int i = 0; i < 3; ++i) {
        INTERI0Items[i] = new QRadioButton(items[i], INTERI0);
        INTERI0Items[i]->setObjectName(QStringLiteral("INTERI0_%1").arg(i));
        // The explicit id lets checkedId return the method directly; ids assigned by the group
        // itself would be negative.
        methods_->addButton(INTERI0Items[i], i);
        itemsLayout->addWidget(INTERI0Items[i]);
    }

    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto edit = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        kit::MoveFocusOnEnter(e);
        return e;
    };
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field
        // could then press one of them instead of moving the focus.
        b->setAutoDefault(false);
        b->setDefault(false);
        kit::PressOnEnter(b);
        return b;
    };

    LREALI10 = label("LREALI10", QStringLiteral("Data scadenza del certificato di firma"));
    REALI10 = edit("REALI10", 10);
    kit::MakeDateField(REALI10);
    // Measured on one digit more than a full date, plus 16 pixels. The fixed width also sets the
    // maximum width, which addField tests to keep the field short.
    REALI10->setFixedWidth(REALI10->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    LLE4 = label("LLE4", QStringLiteral("PIN del certificato di firma"));
    LE4 = edit("LE4", store::kPinLength);
    LE4->setEchoMode(QLineEdit::Password);
    // Half the width of a PIN made only of the wide letter W, plus 16 pixels.
    LE4->setFixedWidth(LE4->fontMetrics().horizontalAdvance(QString(store::kPinLength, u'W')) / 2 + 16);
    LLE5 = label("LLE5", QStringLiteral("N.Seriale del certificato di firma"));
    LE5 = edit("LE5", kPathLength);
    LLE3 = label("LLE3", QStringLiteral("Percorso del Certificato di Firma Digitale"));
    LE3 = edit("LE3", kPathLength);
    BLE3 = button("BLE3", QStringLiteral("..."));
    LLE0 = label("LLE0", QStringLiteral("Percorso per l'esecuzione del software di firma digitale"));
    LE0 = edit("LE0", kPathLength);
    BLE0 = button("BLE0", QStringLiteral("..."));
    LLE1 = label("LLE1", QStringLiteral("Cartella di destinazione dei FILE da FIRMARE"));
    LE1 = edit("LE1", kPathLength);
    BLE1 = button("BLE1", QStringLiteral("..."));
    LLE2 = label("LLE2", QStringLiteral("Cartella di destinazione dei FILE FIRMATI"));
    LE2 = edit("LE2", kPathLength);
    BLE2 = button("BLE2", QStringLiteral("..."));
    BDLL = button("BDLL", QStringLiteral("Aggiorna la DLL per la procedura di firma automatica"));
    BCONF = button("BCONF", QStringLiteral("&CONFERMA"));
    BABBANDONA = button("BABBANDONA", QStringLiteral("&Abbandona"));

    const std::pair<QLabel*, QLineEdit*> labelled[] = {{LREALI10, REALI10}, {LLE4, LE4}, {LLE5, LE5}, {LLE3, LE3},
                                                       {LLE0, LE0},         {LLE1, LE1}, {LLE2, LE2}};
    for (const auto& [l, e] : labelled) {
        l->setBuddy(e);
        // The gap belongs to the label, so it disappears together with the label when a method
        // hides it.
        l->setContentsMargins(0, 6, 0, 0);
    }
    // The file buttons and the module download take no keyboard focus: Enter after a path typed in
    // moves to the next field and on to CONFERMA, as on the company screen, instead of stopping on a
    // button where the next Enter opens a file dialog or starts a download.
    BDLL->setFocusPolicy(Qt::ClickFocus);
    for (QPushButton* b : {BLE3, BLE0, BLE1, BLE2}) {
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 24);
        b->setFocusPolicy(Qt::ClickFocus);
    }

    // Each field under its label, a file button beside the field.
    auto* fields = new QGridLayout;
    // The fields' column takes the spare width, and the file buttons keep theirs.
    fields->setColumnStretch(0, 1);
    int row = 0;
    // Uses two grid rows per field, one for the label and one for the field with its optional
    // button. Both branches must advance row exactly once: after the seven fields it is 14, where
    // BDLL goes.
    const auto addField = [&](QLabel* l, QLineEdit* e, QPushButton* b) {
        fields->addWidget(l, row++, 0, 1, 2);
        if (b) {
            // The row does not advance yet, because the button on the next line shares it.
            fields->addWidget(e, row, 0);
            fields->addWidget(b, row++, 1);
        } else {
            // Short fields keep their own width.
            fields->addWidget(e, row++, 0, 1, 2, e->maximumWidth() < QWIDGETSIZE_MAX ? Qt::AlignLeft : Qt::Alignment());
        }
    };
    addField(LREALI10, REALI10, nullptr);
    addField(LLE4, LE4, nullptr);
    addField(LLE5, LE5, nullptr);
    addField(LLE3, LE3, BLE3);
    addField(LLE0, LE0, BLE0);
    addField(LLE1, LE1, BLE1);
    addField(LLE2, LE2, BLE2);
    fields->addWidget(BDLL, row++, 0, 1, 2, Qt::AlignLeft);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(INTERI0);
    layout->addSpacing(8);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addSpacing(12);
    layout->addLayout(buttons);

    QWidget* order[] = {INTERI0Items[0], INTERI0Items[1], INTERI0Items[2], REALI10, LE4, LE5, LE3, BLE3, LE0,
                        BLE0, LE1, BLE1, LE2, BLE2, BDLL, BCONF, BABBANDONA};
    // setTabOrder links only two widgets at a time, so the chain has to be built from first to
    // last. Tab passes over hidden fields and the click-only buttons.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    kit::RadioGroupKeys(methods_, [this] { INTERI0Click(); });
    // idClicked is emitted for the user's clicks but not for setChecked, so code that sets the
    // method must refresh the fields itself.
    connect(methods_, &QButtonGroup::idClicked, this, [this](int) { INTERI0Click(); });
    connect(BLE0, &QPushButton::clicked, this, &TFPERCORSI::BLE0Click);
    connect(BLE1, &QPushButton::clicked, this, &TFPERCORSI::BLE1Click);
    connect(BLE2, &QPushButton::clicked, this, &TFPERCORSI::BLE2Click);
    connect(BLE3, &QPushButton::clicked, this, &TFPERCORSI::BLE3Click);
    connect(BDLL, &QPushButton::clicked, this, &TFPERCORSI::BDLLClick);
    connect(BCONF, &QPushButton::clicked, this, &TFPERCORSI::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFPERCORSI::BABBANDONAClick);
}

TFPERCORSI::~TFPERCORSI() = default;

// Loads only when the program shows the dialog. Reloading when a minimised window is restored
// would overwrite what the user has typed.
void TFPERCORSI::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// The group answers -1 when no button is checked, which counts as method 0.
int TFPERCORSI::methodIndex() const
{
    const int checked = methods_->checkedId();
    return checked < 0 ? 0 : checked;
}

// Checking one button clears the others through the exclusive group. Visible fields do not follow
// by themselves; FormShow calls showMethodFields afterwards.
void TFPERCORSI::setMethodIndex(int method)
{
    // A value no release writes is shown as the outside program, which signs nothing by itself.
    INTERI0Items[method >= 0 && method <= 2 ? method : 0]->setChecked(true);
}

// Fills the screen from the stored record, replacing any earlier edits. When the read fails, the
// user sees the error and the dialog closes without its fields being filled.
void TFPERCORSI::FormShow()
{
    store::SigningSettings settings;
    try {
        settings = LoadSigningSettings(ctx_);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        // This runs inside the show event, so the rejection is queued and takes effect once
        // control is back in the event loop, when showing has finished.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    setMethodIndex(settings.method);
    // A cleared record holds day 0 (30/12/1899): no date was ever set, and the field stays empty.
    REALI10->clear();
    // A day number that formats to an empty text is treated like no date. The field was cleared
    // first so that a date from an earlier show cannot remain.
    if (const QString expiry = store::FormatItalianDate(settings.expiry); settings.expiry != 0 && !expiry.isEmpty())
        REALI10->setText(expiry);
    LE0->setText(settings.program);
    LE1->setText(settings.toSignFolder);
    LE2->setText(settings.signedFolder);
    LE3->setText(settings.certificateFile);
    LE4->setText(settings.pin);
    LE5->setText(settings.serialNumber);
    // Nothing on the screen shows this flag; BCONFClick puts it back into the record it saves.
    pinUnreadable_ = settings.pinUnreadable;
    // Must follow setMethodIndex, whose choice it reads.
    showMethodFields();
    INTERI0Items[methodIndex()]->setFocus();
}

void TFPERCORSI::INTERI0Click()
{
    showMethodFields();
}

// Method 0 shows the program and the two folders, method 1 the PIN and serial number, method 2 the
// PIN and certificate file; 1 and 2 also show the module download. The expiry date is in none of
// the lists and so stays visible for every method. Only visibility changes, so switching back
// finds the earlier texts.
void TFPERCORSI::showMethodFields()
{
    const int method = methodIndex();
    for (QWidget* w : std::initializer_list<QWidget*>{LLE0, LE0, BLE0, LLE1, LE1, BLE1, LLE2, LE2, BLE2})
        w->setVisible(method == 0);
    for (QWidget* w : std::initializer_list<QWidget*>{LLE3, LE3, BLE3})
        w->setVisible(method == 2);
    for (QWidget* w : std::initializer_list<QWidget*>{LLE4, LE4, BDLL})
        w->setVisible(method == 1 || method == 2);
    for (QWidget* w : std::initializer_list<QWidget*>{LLE5, LE5})
        w->setVisible(method == 1);
    // The window fits the fields now shown.
    if (QLayout* l = layout()) {
        // Hiding a widget only schedules a new layout. Activating it at once makes the size hint
        // below count the fields now visible; the width the user chose is kept.
        l->activate();
        resize(width(), sizeHint().height());
    }
}

// Offers the field's present text as the starting value. An empty answer, as when nothing was
// chosen, leaves the field untouched.
void TFPERCORSI::chooseFile(QLineEdit* field, const QLabel* label)
{
    const QString chosen = ctx_.prompt().chooseOpenFile(label->text(), field->text(), QString());
    // On Windows this turns forward slashes into backslashes; elsewhere the path is unchanged.
    if (!chosen.isEmpty())
        field->setText(QDir::toNativeSeparators(chosen));
}

// Works like chooseFile, but the result passes through FolderWithSeparator, since it names a
// folder and not a file.
void TFPERCORSI::chooseFolder(QLineEdit* field, const QLabel* label)
{
    const QString chosen = ctx_.prompt().chooseFolder(label->text(), field->text());
    if (!chosen.isEmpty())
        field->setText(store::FolderWithSeparator(chosen));
}

void TFPERCORSI::BLE0Click()
{
    chooseFile(LE0, LLE0);
}

void TFPERCORSI::BLE3Click()
{
    chooseFile(LE3, LLE3);
}

void TFPERCORSI::BLE1Click()
{
    chooseFolder(LE1, LLE1);
}

void TFPERCORSI::BLE2Click()
{
    chooseFolder(LE2, LLE2);
}

// Shared by the download button and by BCONFClick. It returns no result, so callers carry on in
// the same way after a failed update.
void TFPERCORSI::downloadModule()
{
    // The object needs a name: an unnamed temporary would be destroyed before the update starts.
    const kit::WaitCursor wait;
    UpdateSigningModule(ctx_);
}

// Updates the module at once, whether or not one is present, and saves no settings.
void TFPERCORSI::BDLLClick()
{
    downloadModule();
}

// The steps go from cheapest to most lasting: collect the fields, check the date, fetch the module
// if needed, save, then close. A refused date therefore costs no download, and the dialog is
// accepted only after a successful save.
void TFPERCORSI::BCONFClick()
{
    store::SigningSettings settings;
    settings.method = methodIndex();
    settings.program = LE0->text();
    settings.toSignFolder = LE1->text();
    settings.signedFolder = LE2->text();
    settings.certificateFile = LE3->text();
    settings.pin = LE4->text();
    settings.serialNumber = LE5->text();
    // The flag travels with the PIN text, so SaveSigningSettings receives both.
    settings.pinUnreadable = pinUnreadable_;

    // An empty field is no date, which gives no expiry warning; a part of a date is refused.
    const QString expiryText = kit::DateFieldText(REALI10);
    // Three outcomes: empty text gives 0, the same day 0 that FormShow shows as an empty field; a
    // valid date gives its day number; anything else, such as a day without month and year, gives
    // no value.
    const std::optional<double> expiry = expiryText.isEmpty() ? std::optional<double>(0) : store::ParseItalianDate(expiryText);
    if (!expiry) {
        // Puts the user back in the date field, with nothing downloaded or saved.
        REALI10->setFocus();
        return;
    }
    settings.expiry = *expiry;

    // Integrated signing needs the module: fetch it now. The settings are saved whatever the
    // download's outcome, which the user has been told.
    if ((settings.method == 1 || settings.method == 2) && !SigningModulePresent(ctx_))
        downloadModule();

    try {
        SaveSigningSettings(ctx_, settings);
    } catch (const store::IoError& error) {
        // The dialog stays open with its fields intact, so the user can correct the cause and
        // confirm again.
        ctx_.prompt().showMessage(error.text());
        return;
    }
    accept();
}

// Drops the edits, and the next show reads the stored record again. A module already downloaded
// with BDLL stays.
void TFPERCORSI::BABBANDONAClick()
{
    reject();
}

} // namespace settings
