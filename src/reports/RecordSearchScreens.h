#pragma once

#include "reports/SearchScreen.h"

namespace reports {

// "Ricerca i movimenti della garanzia": the guarantee movements between two dates with the
// guarantee available after each.
class TFRIC_CAUZIONI final : public SearchScreen {
    Q_OBJECT

public:
    explicit TFRIC_CAUZIONI(store::Context& ctx, QWidget* parent = nullptr);

protected:
    QString caption() const override;
    QString csvFileName() const override;
    void generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path& csv) override;
};

// "Ricerca comunicazioni preventive": the advance communications of the brews planned between two
// dates, with when each was sent.
class TFRICPREV final : public SearchScreen {
    Q_OBJECT

public:
    explicit TFRICPREV(store::Context& ctx, QWidget* parent = nullptr);

protected:
    QString caption() const override;
    QString csvFileName() const override;
    void generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path& csv) override;
};

// "Controlla continuità del contalitri": the movements of the wort register whose meter reading
// does not go on from the one before. No CSV copy.
class TFCONTR_CONTAL final : public SearchScreen {
    Q_OBJECT

public:
    explicit TFCONTR_CONTAL(store::Context& ctx, QWidget* parent = nullptr);

protected:
    QString caption() const override;
    void generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path& csv) override;
};

} // namespace reports
