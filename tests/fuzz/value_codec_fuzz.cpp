// Feeds arbitrary bytes to the save decoders. Whatever decodes must encode
// back to exactly the same bytes, since the byte form is canonical.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/value_codec.hpp"

using namespace zivolo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);

    if (std::optional<Value> v = ValueCodec::decode(bytes)) {
        std::optional<Bytes> again = ValueCodec::encode(*v);
        if (!again || *again != Bytes(bytes.begin(), bytes.end())) std::abort();
    }

    std::optional<Dict> exact = ValueCodec::decode_envelope_exact(bytes);
    std::optional<Dict> prefix = ValueCodec::decode_envelope_prefix(bytes);
    if (exact) {
        std::optional<Bytes> again = ValueCodec::encode_envelope(*exact);
        if (!prefix || !again || *again != Bytes(bytes.begin(), bytes.end())) std::abort();
    }
    if (prefix) {
        std::optional<Bytes> again = ValueCodec::encode_envelope(*prefix);
        if (!again || again->size() > size ||
            !std::equal(again->begin(), again->end(), bytes.begin()))
            std::abort();
    }
    return 0;
}
