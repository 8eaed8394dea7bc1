/*
 * Turns a draft into a record and back, with its kind stored by name; reading yields a complete
 * draft or nothing.
 */
#include "core/battle/draft_context.hpp"

#include "core/battle/record_reader.hpp"

namespace zivolo {

Dict DraftContext::to_dict() const {
    return Dict{{"kind", draft_kind_name(kind)},
                {"required", static_cast<long long>(required)},
                {"source_stage", static_cast<long long>(source_stage)}};
}

std::optional<DraftContext> DraftContext::from_dict(const Dict& record) {
    RecordReader r(record);
    DraftContext c;
    const std::optional<DraftKind> kind = parse_draft_kind(r.text("kind"));
    c.required = r.integer("required");
    c.source_stage = r.integer("source_stage");
    // One check after all three reads covers them, and kind is dereferenced only past it.
    if (!r.ok() || !kind) return std::nullopt;
    c.kind = *kind;
    return c;
}

}  // namespace zivolo
