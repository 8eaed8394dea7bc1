#pragma once

// One draft earned and not yet dealt.

#include <cstdint>
#include <optional>

#include "core/battle/battle_types.hpp"
#include "platform/value.hpp"

namespace zivolo {

struct DraftContext {
    DraftKind kind = DraftKind::regular;
    int64_t required = 1;      // cards to take: 1 regular, 3 boss
    int64_t source_stage = 1;  // the campaign stage, or the endless wave it was earned in
    // {"kind", "required", "source_stage"}.
    Dict to_dict() const;
    // Nothing when a key is missing or of the wrong type, or the kind unknown.
    static std::optional<DraftContext> from_dict(const Dict& record);

    friend bool operator==(const DraftContext&, const DraftContext&) = default;
};

}  // namespace zivolo
