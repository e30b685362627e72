/*
 * Fills the screen registry with a name and a factory for each screen of the program, so that code
 * elsewhere can ask for a screen by its name without including its header. The one function passes
 * the shared context to a small template, which wraps it in a factory for the class given.
 * Registration constructs no screen: a constructor runs only when its factory is called. The names
 * are plain text, tied to the classes by nothing but the line they share.
 */
#include "app/ScreenCatalog.h"

#include "kit/Screens.h"
#include "settings/TFARROTONDAMENTI.h"
#include "tables/TFCAMBIAPSW.h"
#include "kit/TFCANCMOVIM.h"
#include "tables/TFCODICI.h"
#include "tables/TFDATIAZIENDA.h"
#include "tables/TFGIACENZE.h"
#include "settings/TFIMPOSTALASTAMPANTE.h"
#include "settings/TFINDWEB.h"
#include "settings/TFINFO.h"
#include "kit/TFLISTVIEW.h"
#include "tables/TFMATPRI.h"
#include "settings/TFPERCORSI.h"
#include "tables/TFPRODAZ.h"
#include "kit/TFSCEGLIMOVIMENTO.h"
#include "tables/TFSTRUTAB.h"
#include "tables/TFTABACCISE.h"
#include "movements/TFCARSCAMP.h"
#include "movements/TFCONDIZIONAMENTO.h"
#include "movements/TFLAVAGGIO.h"
#include "movements/TFCAUZIONE.h"
#include "movements/TFNOTARICEVIMENTO.h"
#include "movements/TFRICALCOLA_ACCISA.h"
#include "movements/TFPRODUZIONE.h"
#include "movements/TFSCEGLICARSCAMP.h"
#include "movements/TFSCARTO.h"
#include "movements/TFTRAVASI.h"
#include "movements/TFIMPORTA_GESTIONALE.h"
#include "movements/TFIMPORTA_ZEBLORA.h"
#include "prints/TFSTAREGCARSCA.h"
#include "prints/TFSTAREGCARSCAMP.h"
#include "prints/TFSTAREG_MP_PERIODO.h"
#include "prints/TFSTAREG_CONDII.h"
#include "prints/TFSTAREG_CONDIZIONATO.h"
#include "prints/RegisterSummaries.h"
#include "customs/TFCANCELLA_FILE_FIRMA.h"
#include "customs/TFCANCFLUSSO.h"
#include "customs/TFSEGNA_INVIATO.h"
#include "customs/TFACCISE_DA.h"
#include "customs/TFRAVVEDIM.h"
#include "customs/TFVERIFICA_FLUSSO.h"
#include "customs/TFPEC_ACCISA.h"
#include "customs/TFPREVENTIVA.h"
#include "customs/TFCREAFIRMAINVIACHILKAT.h"
#include "customs/TFCREAFIRMAINVIAREGISTRO.h"
#include "customs/TFTELEMATICO.h"
#include "customs/TFACCOUNT_PEC.h"
#include "customs/TFINVIA_PEC.h"
#include "plant/TFREGINDUSTRIA40.h"
#include "plant/TFREGINDUSTRIA40COTTE.h"
#include "reports/TFRIC_CONDIZIONAMENTI.h"
#include "reports/TFRICREGC.h"
#include "reports/TFRICCARSCAMP.h"
#include "reports/TFRICREGDER.h"
#include "reports/RecordSearchScreens.h"
#include "plant/TFRIC_INDUSTRIA40.h"
#include "reports/BalanceScreens.h"
#include "reports/TFBILANCIO.h"
#include "reports/TFSIT_MOSTO.h"
#include "plant/TFIMPORTA40_DA_FTP.h"
#include "plant/TFACCOUNT_MAIL.h"

namespace app {

namespace {

// The registry owns its screens, so they have no parent window: they are application-modal and
// centred on the screen.
template <class Screen>
kit::ScreenRegistry::Factory make(store::Context& ctx)
{
    // The capture refers to the caller's Context itself, not to the parameter, so the factory
    // stays valid after make returns but not after the Context is destroyed. Each call builds a
    // new Screen; whether an earlier one is used again is not decided here. Any class given must
    // have a constructor that accepts a Context reference and must convert, as a unique_ptr, to
    // the factory's return type.
    return [&ctx] { return std::make_unique<Screen>(ctx); };
}

} // namespace

// The context must outlive every later call of a factory stored here, since all of them keep a
// reference to it. No line uses the result of another, and no setting is read, so the same set is
// registered for every installation.
void RegisterProgramScreens(kit::ScreenRegistry& screens, store::Context& ctx)
{
    // Here make<kit::TFLISTVIEW>(ctx) runs at once but returns only a closure; the list view is
    // constructed when that closure is called. The key repeats the class name without its
    // namespace, so two classes of the same name in different namespaces would need different
    // keys.
    screens.add(QStringLiteral("TFLISTVIEW"), make<kit::TFLISTVIEW>(ctx));
    screens.add(QStringLiteral("TFSCEGLIMOVIMENTO"), make<kit::TFSCEGLIMOVIMENTO>(ctx));
    screens.add(QStringLiteral("TFCANCMOVIM"), make<kit::TFCANCMOVIM>(ctx));
    screens.add(QStringLiteral("TFGIACENZE"), make<tables::TFGIACENZE>(ctx));
    screens.add(QStringLiteral("TFINDWEB"), make<settings::TFINDWEB>(ctx));
    screens.add(QStringLiteral("TFPERCORSI"), make<settings::TFPERCORSI>(ctx));
    screens.add(QStringLiteral("TFARROTONDAMENTI"), make<settings::TFARROTONDAMENTI>(ctx));
    screens.add(QStringLiteral("TFIMPOSTALASTAMPANTE"), make<settings::TFIMPOSTALASTAMPANTE>(ctx));
    screens.add(QStringLiteral("TFINFO"), make<settings::TFINFO>(ctx));
    screens.add(QStringLiteral("TFDATIAZIENDA"), make<tables::TFDATIAZIENDA>(ctx));
    screens.add(QStringLiteral("TFCAMBIAPSW"), make<tables::TFCAMBIAPSW>(ctx));
    // The flag matters for a screen that must not show what was left in it by its last use. Lines
    // without a third argument take the registry's default.
    screens.add(QStringLiteral("TFCODICI"), make<tables::TFCODICI>(ctx), true); // created for each use
    screens.add(QStringLiteral("TFMATPRI"), make<tables::TFMATPRI>(ctx));
    screens.add(QStringLiteral("TFTABACCISE"), make<tables::TFTABACCISE>(ctx));
    screens.add(QStringLiteral("TFSTRUTAB"), make<tables::TFSTRUTAB>(ctx));
    screens.add(QStringLiteral("TFPRODAZ"), make<tables::TFPRODAZ>(ctx));
    screens.add(QStringLiteral("TFPRODUZIONE"), make<movements::TFPRODUZIONE>(ctx));
    screens.add(QStringLiteral("TFLAVAGGIO"), make<movements::TFLAVAGGIO>(ctx));
    screens.add(QStringLiteral("TFSTAREGCARSCA"), make<prints::TFSTAREGCARSCA>(ctx));
    screens.add(QStringLiteral("TFSTAREGCARSCAMP"), make<prints::TFSTAREGCARSCAMP>(ctx));
    screens.add(QStringLiteral("TFSTAREG_MP_PERIODO"), make<prints::TFSTAREG_MP_PERIODO>(ctx));
    screens.add(QStringLiteral("TFSTAREG_CONDIZIONATO"), make<prints::TFSTAREG_CONDIZIONATO>(ctx));
    screens.add(QStringLiteral("TFSTAREG_CONDII"), make<prints::TFSTAREG_CONDII>(ctx));
    // No include above bears the name of this class or of the next one. An include that matches no
    // key here, such as RegisterSummaries.h, is therefore not to be dropped as unused without a
    // build.
    screens.add(QStringLiteral("TFSTAREGTOTALIMP"), make<prints::TFSTAREGTOTALIMP>(ctx));
    screens.add(QStringLiteral("TFSTAREGTOTALIMOSTO"), make<prints::TFSTAREGTOTALIMOSTO>(ctx));
    screens.add(QStringLiteral("TFCONDIZIONAMENTO"), make<movements::TFCONDIZIONAMENTO>(ctx));
    screens.add(QStringLiteral("TFSCARTO"), make<movements::TFSCARTO>(ctx));
    screens.add(QStringLiteral("TFTRAVASI"), make<movements::TFTRAVASI>(ctx));
    screens.add(QStringLiteral("TFCAUZIONE"), make<movements::TFCAUZIONE>(ctx));
    screens.add(QStringLiteral("TFNOTARICEVIMENTO"), make<movements::TFNOTARICEVIMENTO>(ctx));
    screens.add(QStringLiteral("TFRICALCOLA_ACCISA"), make<movements::TFRICALCOLA_ACCISA>(ctx));
    // Both import screens are registered side by side; choosing between them is left to whoever
    // asks for one by name.
    screens.add(QStringLiteral("TFIMPORTA_GESTIONALE"), make<movements::TFIMPORTA_GESTIONALE>(ctx));
    screens.add(QStringLiteral("TFIMPORTA_ZEBLORA"), make<movements::TFIMPORTA_ZEBLORA>(ctx));
    screens.add(QStringLiteral("TFCANCFLUSSO"), make<customs::TFCANCFLUSSO>(ctx));
    screens.add(QStringLiteral("TFSEGNA_INVIATO"), make<customs::TFSEGNA_INVIATO>(ctx));
    screens.add(QStringLiteral("TFCANCELLA_FILE_FIRMA"), make<customs::TFCANCELLA_FILE_FIRMA>(ctx));
    // Close names stand for different classes: TFCARSCAMP and TFSCEGLICARSCAMP come from
    // movements, TFSTAREGCARSCAMP from prints and TFRICCARSCAMP from reports. A key paired with
    // the wrong class still compiles, because every factory has the same type, and shows only when
    // the wrong screen opens.
    screens.add(QStringLiteral("TFCARSCAMP"), make<movements::TFCARSCAMP>(ctx));
    screens.add(QStringLiteral("TFSCEGLICARSCAMP"), make<movements::TFSCEGLICARSCAMP>(ctx));
    screens.add(QStringLiteral("TFACCISE_DA"), make<customs::TFACCISE_DA>(ctx));
    screens.add(QStringLiteral("TFRAVVEDIM"), make<customs::TFRAVVEDIM>(ctx));
    screens.add(QStringLiteral("TFVERIFICA_FLUSSO"), make<customs::TFVERIFICA_FLUSSO>(ctx));
    screens.add(QStringLiteral("TFPREVENTIVA"), make<customs::TFPREVENTIVA>(ctx));
    screens.add(QStringLiteral("TFPEC_ACCISA"), make<customs::TFPEC_ACCISA>(ctx));
    // A new flow screen with integrated signing for each flow.
    screens.add(QStringLiteral("TFCREAFIRMAINVIACHILKAT"), make<customs::TFCREAFIRMAINVIACHILKAT>(ctx), true);
    // Unlike the line before, this one leaves the flag at its default, despite the similar name.
    screens.add(QStringLiteral("TFCREAFIRMAINVIAREGISTRO"), make<customs::TFCREAFIRMAINVIAREGISTRO>(ctx));
    screens.add(QStringLiteral("TFTELEMATICO"), make<customs::TFTELEMATICO>(ctx));
    screens.add(QStringLiteral("TFACCOUNT_PEC"), make<customs::TFACCOUNT_PEC>(ctx));
    screens.add(QStringLiteral("TFINVIA_PEC"), make<customs::TFINVIA_PEC>(ctx));
    screens.add(QStringLiteral("TFRIC_CONDIZIONAMENTI"), make<reports::TFRIC_CONDIZIONAMENTI>(ctx));
    screens.add(QStringLiteral("TFRICREGC"), make<reports::TFRICREGC>(ctx));
    screens.add(QStringLiteral("TFRICREGL"), make<reports::TFRICREGL>(ctx));
    screens.add(QStringLiteral("TFRICCARSCAMP"), make<reports::TFRICCARSCAMP>(ctx));
    screens.add(QStringLiteral("TFTOTALIMP"), make<reports::TFTOTALIMP>(ctx));
    screens.add(QStringLiteral("TFRICREGDER"), make<reports::TFRICREGDER>(ctx));
    screens.add(QStringLiteral("TFRIC_CAUZIONI"), make<reports::TFRIC_CAUZIONI>(ctx));
    screens.add(QStringLiteral("TFRICPREV"), make<reports::TFRICPREV>(ctx));
    screens.add(QStringLiteral("TFCONTR_CONTAL"), make<reports::TFCONTR_CONTAL>(ctx));
    screens.add(QStringLiteral("TFREGINDUSTRIA40"), make<plant::TFREGINDUSTRIA40>(ctx));
    screens.add(QStringLiteral("TFREGINDUSTRIA40COTTE"), make<plant::TFREGINDUSTRIA40COTTE>(ctx));
    // The six classes from here to TFRIC_INDUSTRIA40FTR differ only in their last three letters,
    // which are part of the key; the include list has one header with their common stem.
    screens.add(QStringLiteral("TFRIC_INDUSTRIA40SND"), make<plant::TFRIC_INDUSTRIA40SND>(ctx));
    screens.add(QStringLiteral("TFRIC_INDUSTRIA40RCV"), make<plant::TFRIC_INDUSTRIA40RCV>(ctx));
    screens.add(QStringLiteral("TFRIC_INDUSTRIA40CTR"), make<plant::TFRIC_INDUSTRIA40CTR>(ctx));
    screens.add(QStringLiteral("TFRIC_INDUSTRIA40CTS"), make<plant::TFRIC_INDUSTRIA40CTS>(ctx));
    screens.add(QStringLiteral("TFRIC_INDUSTRIA40TCH"), make<plant::TFRIC_INDUSTRIA40TCH>(ctx));
    screens.add(QStringLiteral("TFRIC_INDUSTRIA40FTR"), make<plant::TFRIC_INDUSTRIA40FTR>(ctx));
    screens.add(QStringLiteral("TFBILANCIO"), make<reports::TFBILANCIO>(ctx));
    // Of the lines from here to TFSIT_GIACENZE, only TFSIT_MOSTO has a header of its own name
    // among the includes.
    screens.add(QStringLiteral("TFBILANCIO_MAT"), make<reports::TFBILANCIO_MAT>(ctx));
    screens.add(QStringLiteral("TFRESE"), make<reports::TFRESE>(ctx));
    screens.add(QStringLiteral("TFBILANCIO_ENERGIA"), make<reports::TFBILANCIO_ENERGIA>(ctx));
    screens.add(QStringLiteral("TFRIEP_PRODUZIONE"), make<reports::TFRIEP_PRODUZIONE>(ctx));
    screens.add(QStringLiteral("TFSIT_MOSTO"), make<reports::TFSIT_MOSTO>(ctx));
    screens.add(QStringLiteral("TFSIT_CONDIZIONAMENTI"), make<reports::TFSIT_CONDIZIONAMENTI>(ctx));
    screens.add(QStringLiteral("TFSIT_GIACENZE"), make<reports::TFSIT_GIACENZE>(ctx));
    screens.add(QStringLiteral("TFIMPORTA40_DA_FTP"), make<plant::TFIMPORTA40_DA_FTP>(ctx));
    // A further screen needs its header included above and a line here with a key not yet taken,
    // plus the flag if each use must start from a new object. The lines are only loosely grouped
    // by namespace, so search for the key before adding one.
    screens.add(QStringLiteral("TFACCOUNT_MAIL"), make<plant::TFACCOUNT_MAIL>(ctx));
}

} // namespace app
