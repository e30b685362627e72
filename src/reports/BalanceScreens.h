#pragma once

// The screens of the yearly balances: the year screen that the raw-material balance, the yields
// and the energy balance share (one year field, CONFERMA previews the report and closes), and the
// monthly production summary with its CSV copy.

#include "prints/ReportFrame.h"
#include "reports/YearBalances.h"

#include <QDialog>

#include <filesystem>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Context;
}

namespace kit {
class FieldExits;
}

namespace reports {

// The years the balance screens accept.
inline constexpr int kFirstBalanceYear = 2008;
inline constexpr int kLastBalanceYear = 2060;

// The year of a field's text when it is a number in [first, last]; nothing otherwise.
std::optional<int> YearInRange(const QString& text, int first, int last);

class YearScreen : public QDialog {
    Q_OBJECT

public:
    ~YearScreen() override;

    void FormShow();
    void LANNOExit();
    void BCONFClick();
    void BABBANDONAClick();

    QLineEdit* LANNO = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

    // Measures the report's texts (tests use exact metrics); the real fonts when null.
    const prints::TextMeasurer* measurer = nullptr;

protected:
    YearScreen(store::Context& ctx, const char* objectName, const QString& caption, QWidget* parent);

    // Rebuilds the figures of `year`. Throws store::IoError.
    virtual void compute(int year) = 0;
    // Draws the report of the figures last computed.
    virtual void print(prints::ReportCanvas& canvas, const QString& yearText) = 0;

    store::Context& ctx() const { return ctx_; }
    void showEvent(QShowEvent* event) override;

private:
    // Computes the year of the field unless it was the last one computed; false when the year is
    // out of range (the focus goes back to the field) or the registers could not be read.
    bool computeYear();

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    QString computedYear_;
};

// "Bilancio annuo di materia ".
class TFBILANCIO_MAT final : public YearScreen {
    Q_OBJECT

public:
    explicit TFBILANCIO_MAT(store::Context& ctx, QWidget* parent = nullptr);

protected:
    void compute(int year) override;
    void print(prints::ReportCanvas& canvas, const QString& yearText) override;

private:
    std::vector<MaterialBalanceRow> rows_;
};

// "Rese ricette".
class TFRESE final : public YearScreen {
    Q_OBJECT

public:
    explicit TFRESE(store::Context& ctx, QWidget* parent = nullptr);

protected:
    void compute(int year) override;
    void print(prints::ReportCanvas& canvas, const QString& yearText) override;

private:
    std::vector<YieldRow> rows_;
};

// "Bilancio annuo di energia".
class TFBILANCIO_ENERGIA final : public YearScreen {
    Q_OBJECT

public:
    explicit TFBILANCIO_ENERGIA(store::Context& ctx, QWidget* parent = nullptr);

protected:
    void compute(int year) override;
    void print(prints::ReportCanvas& canvas, const QString& yearText) override;

private:
    std::vector<EnergyRow> rows_;
};

// The monthly production summary.
class TFRIEP_PRODUZIONE final : public QDialog {
    Q_OBJECT

public:
    explicit TFRIEP_PRODUZIONE(store::Context& ctx, QWidget* parent = nullptr);
    ~TFRIEP_PRODUZIONE() override;

    void FormShow();
    void LMOSTOExit();
    void BCONFEnter();
    void BCONFClick();
    void BAPRIClick();
    void BABBANDONAClick();

    QLineEdit* LMOSTO = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;
    QPushButton* BAPRI = nullptr;
    QLabel* lfile = nullptr;

    const prints::TextMeasurer* measurer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool computeYear();

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    prints::BusyFlag busy_;
    int computedYear_ = -1;
    ProductionSummary months_{};
    std::filesystem::path csvPath_;
};

} // namespace reports
