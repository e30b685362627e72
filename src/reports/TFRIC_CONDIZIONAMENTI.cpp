/*
 * The search screen of the packaged-product register, together with MakeRadioGroup, which the
 * excise dialog uses too. The screen adds its filters below the dates of SearchScreen, and
 * currentFilters gathers them into one PackagedFilters value just before printing. The beer type
 * is held to the codes of its table when the field is left, while the lot can be picked from a
 * list built up to the to-date. That list is kept in lots_ and dropped when the filters are reset.
 */
#include "reports/TFRIC_CONDIZIONAMENTI.h"

#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/Recipes.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace reports {

QGroupBox* MakeRadioGroup(QWidget* parent, const char* name, const char* title, const QStringList& captions,
                          int columns, int checked, QButtonGroup*& group)
{
    auto* box = new QGroupBox(QString::fromUtf8(title), parent);
    box->setObjectName(QString::fromLatin1(name));
    // The caller's pointer is set through the reference. The group is a child of the box and is
    // destroyed with it, so the caller must not delete it.
    group = new QButtonGroup(box);
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions[i], box);
        button->setObjectName(QString::fromLatin1(name) + QString::number(i));
        // The id is the caption's index, which lets callers read the choice with checkedId() and
        // compare it with a position in the list.
        group->addButton(button, i);
        // Filled row by row: with 4 columns, item 5 goes to row 1, column 1. The column count must
        // not be zero.
        grid->addWidget(button, i / columns, i % columns);
    }
    // `checked` must be the index of one of the captions, because button() returns null for an
    // unknown id. It also means that the list may not be empty.
    group->button(checked)->setChecked(true);
    kit::RadioGroupKeys(group);
    return box;
}

namespace {

SearchScreenSetup Setup()
{
    SearchScreenSetup setup;
    setup.objectName = "FRIC_CONDIZIONAMENTI";
    return setup;
}

QLineEdit* NumberField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    kit::AcceptDecimal(field, true);
    kit::GroupThousandsWhileTyping(field);
    kit::MoveFocusOnEnter(field);
    return field;
}

} // namespace

TFRIC_CONDIZIONAMENTI::TFRIC_CONDIZIONAMENTI(store::Context& ctx, QWidget* parent)
    : SearchScreen(ctx, Setup(), parent)
{
    RTIPO = MakeRadioGroup(this, "RTIPO", "Tipologia di movimento", PackagedKindCaptions(), 1, 0, rtipoGroup);
    filters()->addRow(RTIPO);
    TBIRRA = addTextField("TBIRRA", nullptr, 100);
    BTBIRRA = MakeListButton(this, "BTBIRRA");
    addFieldWithButton("Tipo di birra", TBIRRA, BTBIRRA);
    LMOSTO = addLotField("LMOSTO", nullptr);
    BLMOSTO = MakeListButton(this, "BLMOSTO");
    // A lot list is not a table of codes, so the tooltip set by MakeListButton is removed.
    BLMOSTO->setToolTip(QString());
    addFieldWithButton("Lotto ", LMOSTO, BLMOSTO);
    // kAllContainers serves as the index of the selected item, so it has to match the place of
    // that choice in ContainerChoiceCaptions().
    INIZIO = MakeRadioGroup(this, "INIZIO", "Tipo contenitore", ContainerChoiceCaptions(), 4, kAllContainers,
                            inizioGroup);
    filters()->addRow(INIZIO);
    GRAREA = NumberField(this, "GRAREA");
    filters()->addRow(QStringLiteral("Grado plato reale"), GRAREA);
    LITPRE = NumberField(this, "LITPRE");
    filters()->addRow(QStringLiteral("Volume unitario contenitore"), LITPRE);

    exits()->on(TBIRRA, [this](QWidget*) { TBIRRAExit(); });
    connect(BTBIRRA, &QPushButton::clicked, this, &TFRIC_CONDIZIONAMENTI::BTBIRRAClick);
    connect(BLMOSTO, &QPushButton::clicked, this, &TFRIC_CONDIZIONAMENTI::BLMOSTOClick);
}

QString TFRIC_CONDIZIONAMENTI::caption() const
{
    return QStringLiteral("Ricerca nel registro di carico e scarico prodotti condizionati");
}

QString TFRIC_CONDIZIONAMENTI::csvFileName() const
{
    return QStringLiteral("RICERCA_CONDIZIONATI.CSV");
}

void TFRIC_CONDIZIONAMENTI::resetFilters()
{
    // The mode letter lives in the context and is shared with other screens, one of which reads it
    // to choose its own mode.
    ctx().ModeLetter = QStringLiteral("5");
    // The lots kept from an earlier showing are dropped, so the next use of the button does not
    // start from them.
    lots_.reset();
    TBIRRA->clear();
    LMOSTO->clear();
}

PackagedFilters TFRIC_CONDIZIONAMENTI::currentFilters() const
{
    PackagedFilters f;
    // The kind and the container travel as caption indexes, so a change in the order of either
    // caption list changes what is searched.
    f.kind = rtipoGroup->checkedId();
    f.beer = TBIRRA->text().left(100);
    f.lot = LMOSTO->text().trimmed().left(20);
    f.container = inizioGroup->checkedId();
    f.plato = store::ParseDecimalLoose(GRAREA->text(), 5);
    f.volume = store::ParseDecimalLoose(LITPRE->text(), 5);
    return f;
}

void TFRIC_CONDIZIONAMENTI::generate(prints::ReportCanvas& canvas, const DateRange& range,
                                     const std::filesystem::path& csv)
{
    PrintPackagedSearch(canvas, ctx().RegistersFolder, currentFilters(), range, csv);
}

void TFRIC_CONDIZIONAMENTI::afterReport()
{
    // Beer and lot are emptied after a report, while the radio choices and the two number fields
    // keep their values for the next search.
    TBIRRA->clear();
    LMOSTO->clear();
}

void TFRIC_CONDIZIONAMENTI::BTBIRRAClick()
{
    PickCodeInto(ctx(), store::kBeerTypesTable, TBIRRA);
}

void TFRIC_CONDIZIONAMENTI::TBIRRAExit()
{
    KeepOnlyTableCode(ctx(), store::kBeerTypesTable, TBIRRA);
}

void TFRIC_CONDIZIONAMENTI::BLMOSTOClick()
{
    // The list is built up to the to-date typed, even when the dates do not pass their check.
    const DateCheck check = CheckSearchDates(kit::DateFieldText(fromField()), kit::DateFieldText(toField()));
    // A failed check moves the focus to the date at fault but does not return; any fault other
    // than the from-date goes to the to-date.
    if (!check.ok()) {
        (check.fault == DateField::From ? fromField() : toField())->setFocus();
    }
    const std::optional<double> to = store::ParseItalianDate(kit::DateFieldText(toField()));
    // The one condition that stops the list is a to-date that cannot be read as a real date, since
    // the list is built up to that day.
    if (!to || !store::DecodeDate(*to))
        return;
    PickBrewedLotInto(ctx(), lots_, *to, LMOSTO);
}

} // namespace reports
