/*
 * Clears, trims and pads the record types by walking their fields with forEachField. Because the
 * field type selects the action, a field listed there is covered without any change here.
 */
#include "store/Records.h"

namespace store {

namespace {

template <Record R>
void clear(R& r)
{
    forEachField(r, [](int, auto& field) {
        using F = std::remove_cvref_t<decltype(field)>;
        if constexpr (isFixedString<F>) {
            // Emptying alone would leave length 0; padding then fills the field with blanks.
            field.assign({});
            field.pad();
        } else {
            field = 0;
        }
    });
}

template <Record R, class Op>
void eachString(R& r, Op op)
{
    forEachField(r, [&](int, auto& field) {
        if constexpr (isFixedString<std::remove_cvref_t<decltype(field)>>)
            op(field);
    });
}

} // namespace

// Number is cleared as well, so it has to be set after this call.
void InitMovement(MovementRecord& r) { clear(r); }
void InitUserRecord(UserRecord& r) { clear(r); }
void InitConfigRecord(ConfigRecord& r) { clear(r); }

// The lambdas are generic because each capacity makes FixedString a different type.
void TrimMovement(MovementRecord& r) { eachString(r, [](auto& s) { s.trim(); }); }
void TrimUserRecord(UserRecord& r) { eachString(r, [](auto& s) { s.trim(); }); }
void TrimConfigRecord(ConfigRecord& r) { eachString(r, [](auto& s) { s.trim(); }); }

void PadMovement(MovementRecord& r) { eachString(r, [](auto& s) { s.pad(); }); }
void PadUserRecord(UserRecord& r) { eachString(r, [](auto& s) { s.pad(); }); }
void PadConfigRecord(ConfigRecord& r) { eachString(r, [](auto& s) { s.pad(); }); }

} // namespace store
