#pragma once

// The byte form of keyed records, and the envelope of both save files.
//
// A value is its one-byte type tag (the numbering of Value::Type) and then its
// payload, everything little-endian: integers and reals in 8 bytes, points and
// rectangles as 2 or 4 reals, a text, a byte array, a packed array, a list or
// a keyed record as an unsigned 32-bit count followed by its elements. A
// record entry is a key tag (0: integer key of 8 bytes, 1: text key as a
// counted text) followed by the value; entries keep their insertion order.
// The form is canonical: decoding and encoding again gives the same bytes.
//
// Decoding takes bytes from disk, so it trusts nothing: every count is checked
// against the bytes that are left before anything is allocated, containers
// nest at most MAX_DEPTH deep, an input holds at most MAX_BYTES bytes and at
// most MAX_VALUES values and record keys together, texts and text keys must be
// valid UTF-8, booleans are 0 or 1, a record has no repeated key, and nothing
// may follow the value. Any violation gives an empty result.
//
// Encoding refuses (empty result) what decoding would refuse, so a save that
// reports success can always be read back.
//
// The envelope is N, the payload length as unsigned 32-bit little-endian,
// followed by one keyed record of N bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/value.hpp"

namespace zivolo {

class ValueCodec {
public:
    // Lists and records inside one another, counting the outermost.
    static constexpr size_t MAX_DEPTH = 64;
    // Size of one encoded value (an envelope's payload).
    static constexpr size_t MAX_BYTES = size_t{16} << 20;
    // Values and record keys in one encoded value; a full battle is ~10^4.
    static constexpr size_t MAX_VALUES = size_t{1} << 20;

    static std::optional<Bytes> encode(const Value& value);
    // Appends the encoding to out; on failure returns false and leaves out as it was.
    static bool append_encoded(const Value& value, Bytes& out);
    // The value encoded in exactly these bytes.
    static std::optional<Value> decode(std::span<const uint8_t> bytes);

    static std::optional<Bytes> encode_envelope(const Dict& record);
    // The profile's reading: N > 0 and the file is exactly 4 + N bytes.
    static std::optional<Dict> decode_envelope_exact(std::span<const uint8_t> file);
    // The run file's reading: N, then N bytes that must be there; anything
    // after them is ignored.
    static std::optional<Dict> decode_envelope_prefix(std::span<const uint8_t> file);
};

}  // namespace zivolo
