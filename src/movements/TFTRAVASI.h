#pragma once

#include "movements/LotEntryScreen.h"
#include "movements/Transfers.h"

#include <optional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace movements {

// A racking of packaged product inside the tax warehouse under suspended excise: the unload of
// a stock item ("I"), the load of what it became ("K") and, when litres are left over, the final
// waste of the difference ("Z"), linked to the unload. A modification replaces all three.
class TFTRAVASI final : public LotEntryScreen {
    Q_OBJECT

public:
    explicit TFTRAVASI(store::Context& ctx, QWidget* parent = nullptr);
    ~TFTRAVASI() override;

    void FormShow() override;
    bool DATMOVExit();
    bool SGRAREAExit();
    bool SINIZIOExit();
    bool SFINALEExit();
    bool SLITPREExit();
    bool CGRAREAExit();
    bool CINIZIOExit();
    bool CFINALEExit();
    bool CLITPREExit();
    bool ZELITRIExit();
    void BCONFClick();

    // lastCheckCode(): 1 to 12 in the order of the checks (see CheckTransfer).

    // Unload ("Da scaricare").
    QLineEdit* SGRAREA = nullptr;
    QGroupBox* SINIZIO = nullptr;
    QButtonGroup* SINIZIOGroup = nullptr;
    QLineEdit* SFINALE = nullptr;
    QLabel* SLMAXCONT = nullptr;
    QLineEdit* SLITPRE = nullptr;
    QLineEdit* SRESPRE = nullptr;
    QLineEdit* SLITRII = nullptr;
    QLabel* SLMAXHLG = nullptr;
    QLineEdit* SANNOTA = nullptr;
    // Load ("Da caricare").
    QLineEdit* CGRAREA = nullptr;
    QGroupBox* CINIZIO = nullptr;
    QButtonGroup* CINIZIOGroup = nullptr;
    QLineEdit* CFINALE = nullptr;
    QLineEdit* CLITPRE = nullptr;
    QLineEdit* CRESPRE = nullptr;
    QLineEdit* CLITRII = nullptr;
    QLabel* CLMAXHLG = nullptr;
    QLineEdit* CANNOTA = nullptr;
    // Waste ("Scarto finale").
    QLineEdit* ZELITRI = nullptr;
    QLineEdit* ZLITRII = nullptr;
    QLineEdit* ZGRAREA = nullptr;
    QLineEdit* ZANNOTA = nullptr;

private:
    struct Side {
        TransferSideKind kind;
        QLineEdit* plato;
        QButtonGroup* types;
        QLineEdit* containers;
        QLineEdit* unitVolume;
        QLineEdit* litres;
        QLineEdit* hectolitreDegrees;
    };
    Side unloadSide() const;
    Side loadSide() const;
    TransferSide typed(const Side& side) const;
    bool sideComputed(const Side& side, TransferAmounts& amounts) const;
    bool platoExit(const Side& side);
    bool typeExit(const Side& side);
    bool containersExit(const Side& side);
    bool unitVolumeExit(const Side& side);
    // A field check's message shown; false when it failed.
    bool told(const FieldCheck& check);

    bool lotDate() override;
    bool buildLots() override;
    bool findLot();
    void showLotRow() override;
    void showWaste(const TransferAmounts& waste, bool withLitres);
    void fillFromChosen() override;
    void clearEntry() override;

    double hlgLeft_ = 0;
    double containersLeft_ = 0;
    std::optional<ReplacedTransfer> replaced_;
};

} // namespace movements
