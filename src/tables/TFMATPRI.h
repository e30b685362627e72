#pragma once

#include "tables/TFCODICI.h"

namespace tables {

// The raw-material editor over MATPRIME: one field of 40 capitals and a fixed layout. The caller
// sets `PickMode`; in pick mode one save closes it and the raw material is in
// `EditTableRecord`.`ST1250`[0]. A raw material picked from the list is looked up at once.
class TFMATPRI final : public CodeEntryEditor {
    Q_OBJECT

public:
    explicit TFMATPRI(store::Context& ctx, QWidget* parent = nullptr);

protected:
    bool prepare() override;
    bool looksUpPicks() const override { return true; }
};

} // namespace tables
