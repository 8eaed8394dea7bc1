/*
 * Turns a Value into tagged little-endian bytes and back, with limits on size, value count and
 * nesting. Encoding walks the tree twice: Sizer refuses what breaks a limit and counts the bytes,
 * then Writer fills a buffer of that size without checks of its own. Decoding is one walk by
 * Reader, whose methods share a cursor and a budget of values; a failed read returns false up
 * through the recursion and the partial result is dropped. The envelope functions put a four-byte
 * payload length before a record. The three walkers describe one layout, so a change to it has to
 * be made in all of them.
 */
#include "platform/value_codec.hpp"

#include <bit>
#include <cstring>
#include <string>

#include "platform/text_util.hpp"

namespace zivolo {

namespace {

constexpr uint8_t KEY_INT = 0;
constexpr uint8_t KEY_TEXT = 1;
// A record entry takes at least a key tag, an empty text key and a value tag.
constexpr size_t MIN_ENTRY_BYTES = 1 + 4 + 1;

constexpr bool NATIVE_LITTLE = std::endian::native == std::endian::little;

// T has to be unsigned, as the shifts work on plain bits; callers convert signed numbers and reals
// first. memcpy is used because p may have any alignment.
template <class T>
void store_le(uint8_t* p, T v) {
    if constexpr (NATIVE_LITTLE) {
        std::memcpy(p, &v, sizeof v);
    } else {
        for (size_t i = 0; i < sizeof v; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

template <class T>
T load_le(const uint8_t* p) {
    T v;
    if constexpr (NATIVE_LITTLE) {
        std::memcpy(&v, p, sizeof v);
    } else {
        v = 0;
        for (size_t i = 0; i < sizeof v; ++i) v |= static_cast<T>(T{p[i]} << (8 * i));
    }
    return v;
}

// Keys and most texts are short and ASCII; only the rest pays for the full check.
bool valid_text(const uint8_t* s, size_t n) {
    uint8_t high = 0;
    // The OR of the bytes reaches 0x80 only if one of them does: "abc" gives 0x63 and passes at
    // once. An empty text leaves 0 and is valid.
    for (size_t i = 0; i < n; ++i) high |= s[i];
    return high < 0x80 || TextUtil::is_valid_utf8(std::span<const uint8_t>(s, n));
}

bool valid_text(std::string_view s) {
    return valid_text(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// First pass of encoding: checks everything the decoder will check and
// counts the bytes, so the second pass writes into a buffer sized once.
struct Sizer {
    size_t bytes = 0;
    size_t values = 0;

    bool count_value() { return ++values <= ValueCodec::MAX_VALUES; }
    // The fixed-size cases below do not call this. The list or record around them does so after
    // each element, and the encoder once more at the end.
    bool too_big() const { return bytes > ValueCodec::MAX_BYTES; }

    bool value(const Value& v, size_t depth) {
        if (!count_value()) return false;
        bytes += 1;
        switch (v.type()) {
            case Value::Type::Nil:
                return true;
            case Value::Type::Bool:
                bytes += 1;
                return true;
            case Value::Type::Int:
            case Value::Type::Real:
                bytes += 8;
                return true;
            case Value::Type::Text: {
                const std::string& s = *v.get<std::string>();
                bytes += 4 + s.size();
                // Size is tested before UTF-8, so an oversized text is refused without being read.
                return !too_big() && valid_text(s);
            }
            case Value::Type::Vec2:
                bytes += 16;
                return true;
            case Value::Type::Rect2:
                bytes += 32;
                return true;
            case Value::Type::List: {
                // Depth is 0 for the outermost value and grows by one inside each list or record.
                // A container at depth MAX_DEPTH - 1 is the deepest accepted, which also bounds
                // the recursion.
                if (depth >= ValueCodec::MAX_DEPTH) return false;
                bytes += 4;
                for (const Value& e : *v.list()) {
                    if (!value(e, depth + 1) || too_big()) return false;
                }
                return true;
            }
            case Value::Type::Bytes:
                bytes += 4 + v.get<Bytes>()->size();
                return !too_big();
            case Value::Type::Int32Array:
                bytes += 4 + 4 * v.get<Int32Array>()->size();
                return !too_big();
            case Value::Type::Float32Array:
                bytes += 4 + 4 * v.get<Float32Array>()->size();
                return !too_big();
            case Value::Type::Vec2Array:
                bytes += 4 + 8 * v.get<Vec2Array>()->size();
                return !too_big();
            case Value::Type::Dict:
                if (depth >= ValueCodec::MAX_DEPTH) return false;
                return dict(*v.dict(), depth + 1);
        }
        return false;
    }

    // depth is that of the record's values, already one more than the record's own, so it is
    // passed on unchanged.
    bool dict(const Dict& d, size_t depth) {
        bytes += 4;
        for (const DictEntry& e : d) {
            // An entry counts once for itself and once for its value, so a record with a single
            // integer entry uses three values: the record, the entry and the integer.
            if (!count_value()) return false;
            if (e.key.is_int()) {
                bytes += 1 + 8;
            } else {
                bytes += 1 + 4 + e.key.as_text().size();
                if (!valid_text(e.key.as_text())) return false;
            }
            if (!value(e.value, depth) || too_big()) return false;
        }
        return true;
    }
};

// Second pass: writes into a buffer that the sizer has measured.
struct Writer {
    // Advances with each write and has no end to compare with. A byte written here but not counted
    // by Sizer would land outside the buffer.
    uint8_t* p;

    void u8(uint8_t v) { *p++ = v; }
    void u32(size_t v) {
        store_le(p, static_cast<uint32_t>(v));
        p += 4;
    }
    void u64(uint64_t v) {
        store_le(p, v);
        p += 8;
    }
    // Stores the bit pattern, so -0.0 and the payload of a NaN are kept.
    void f64(double v) { u64(std::bit_cast<uint64_t>(v)); }
    void raw(const void* data, size_t n) {
        // An empty vector may have a null data pointer, which memcpy does not accept even for zero
        // bytes.
        if (n == 0) return;
        std::memcpy(p, data, n);
        p += n;
    }
    void text(std::string_view s) {
        u32(s.size());
        raw(s.data(), s.size());
    }
    void f32s(const float* f, size_t n) {
        if constexpr (NATIVE_LITTLE) {
            raw(f, n * 4);
        } else {
            for (size_t i = 0; i < n; ++i) {
                store_le(p, std::bit_cast<uint32_t>(f[i]));
                p += 4;
            }
        }
    }

    void value(const Value& v) {
        u8(static_cast<uint8_t>(v.type()));
        switch (v.type()) {
            case Value::Type::Nil:
                return;
            case Value::Type::Bool:
                u8(*v.get<bool>() ? 1 : 0);
                return;
            case Value::Type::Int:
                u64(static_cast<uint64_t>(*v.get<int64_t>()));
                return;
            case Value::Type::Real:
                f64(*v.get<double>());
                return;
            case Value::Type::Text:
                text(*v.get<std::string>());
                return;
            case Value::Type::Vec2: {
                const Vec2& q = *v.get<Vec2>();
                f64(q.x);
                f64(q.y);
                return;
            }
            case Value::Type::Rect2: {
                const Rect2& r = *v.get<Rect2>();
                f64(r.x);
                f64(r.y);
                f64(r.w);
                f64(r.h);
                return;
            }
            case Value::Type::List: {
                const List& l = *v.list();
                u32(l.size());
                for (const Value& e : l) value(e);
                return;
            }
            case Value::Type::Bytes: {
                const Bytes& b = *v.get<Bytes>();
                u32(b.size());
                raw(b.data(), b.size());
                return;
            }
            case Value::Type::Int32Array: {
                const Int32Array& a = *v.get<Int32Array>();
                u32(a.size());
                if constexpr (NATIVE_LITTLE) {
                    raw(a.data(), a.size() * 4);
                } else {
                    for (int32_t x : a) {
                        store_le(p, static_cast<uint32_t>(x));
                        p += 4;
                    }
                }
                return;
            }
            case Value::Type::Float32Array: {
                const Float32Array& a = *v.get<Float32Array>();
                u32(a.size());
                f32s(a.data(), a.size());
                return;
            }
            case Value::Type::Vec2Array: {
                const Vec2Array& a = *v.get<Vec2Array>();
                u32(a.size());
                // The points are written as one run of floats x, y, x, y, which requires that a
                // Vec2f has no padding.
                static_assert(sizeof(Vec2f) == 8);
                f32s(reinterpret_cast<const float*>(a.data()), a.size() * 2);
                return;
            }
            case Value::Type::Dict:
                dict(*v.dict());
                return;
        }
    }

    void dict(const Dict& d) {
        u32(d.size());
        for (const DictEntry& e : d) {
            if (e.key.is_int()) {
                u8(KEY_INT);
                u64(static_cast<uint64_t>(e.key.as_int()));
            } else {
                u8(KEY_TEXT);
                text(e.key.as_text());
            }
            value(e.value);
        }
    }
};

// Reads untrusted bytes; every read checks what is left first.
struct Reader {
    // The unread input runs from p up to end. p moves only after a length check has passed, so
    // left() cannot wrap around.
    const uint8_t* p;
    const uint8_t* end;
    // One budget for the whole tree, not one per container, spent at the same points where Sizer
    // counts.
    size_t values_left = ValueCodec::MAX_VALUES;

    size_t left() const { return static_cast<size_t>(end - p); }

    bool take_value() {
        if (values_left == 0) return false;
        --values_left;
        return true;
    }
    bool u8(uint8_t& v) {
        if (left() < 1) return false;
        v = *p++;
        return true;
    }
    bool u32(uint32_t& v) {
        if (left() < 4) return false;
        v = load_le<uint32_t>(p);
        p += 4;
        return true;
    }
    bool u64(uint64_t& v) {
        if (left() < 8) return false;
        v = load_le<uint64_t>(p);
        p += 8;
        return true;
    }
    bool f64(double& v) {
        uint64_t bits;
        if (!u64(bits)) return false;
        v = std::bit_cast<double>(bits);
        return true;
    }
    // A count of elements of `unit` bytes each that must all fit in what is left.
    bool count(uint32_t& n, size_t unit) {
        if (!u32(n)) return false;
        // Dividing avoids a product n * unit that could overflow a 32-bit size_t. With 10 bytes
        // left and a unit of 4, a count of 2 passes and 3 is refused.
        return n <= left() / unit;
    }
    // A counted UTF-8 text, viewed in place.
    bool text(std::string_view& out) {
        uint32_t n;
        if (!count(n, 1)) return false;
        if (!valid_text(p, n)) return false;
        // Points into the input, so callers copy it into a Value or a Key before going on.
        out = std::string_view(reinterpret_cast<const char*>(p), n);
        p += n;
        return true;
    }
    // lanes is the number of 32-bit words in an element: 1 for plain numbers, 2 for points. Three
    // points give n = 3, 6 words and 24 bytes.
    template <class T>
    bool packed32(std::vector<T>& out, size_t lanes) {
        uint32_t n;
        if (!count(n, 4 * lanes)) return false;
        out.resize(n);
        const size_t words = size_t{n} * lanes;
        if constexpr (NATIVE_LITTLE) {
            if (words > 0) std::memcpy(out.data(), p, words * 4);
        } else {
            // Each word is put in native order and then copied as bytes, so the same loop serves
            // integers and floats.
            auto* dst = reinterpret_cast<uint8_t*>(out.data());
            for (size_t i = 0; i < words; ++i) {
                uint32_t w = load_le<uint32_t>(p + 4 * i);
                std::memcpy(dst + 4 * i, &w, 4);
            }
        }
        p += words * 4;
        return true;
    }

    // May leave out partly filled when it returns false, so a caller must not use out after a
    // failure.
    bool value(Value& out, size_t depth) {
        if (!take_value()) return false;
        uint8_t tag;
        if (!u8(tag)) return false;
        // The enum has a fixed underlying type, so casting an unlisted byte such as 13 is well
        // defined; it matches no case and reaches the final return.
        switch (static_cast<Value::Type>(tag)) {
            case Value::Type::Nil:
                out = Value();
                return true;
            case Value::Type::Bool: {
                uint8_t b;
                // Bytes other than 0 and 1 are refused, so true and false each have a single
                // encoding.
                if (!u8(b) || b > 1) return false;
                out = Value(b == 1);
                return true;
            }
            case Value::Type::Int: {
                uint64_t bits;
                if (!u64(bits)) return false;
                out = Value(static_cast<int64_t>(bits));
                return true;
            }
            case Value::Type::Real: {
                double r;
                if (!f64(r)) return false;
                out = Value(r);
                return true;
            }
            case Value::Type::Text: {
                std::string_view s;
                if (!text(s)) return false;
                out = Value(s);
                return true;
            }
            case Value::Type::Vec2: {
                Vec2 q;
                if (!f64(q.x) || !f64(q.y)) return false;
                out = Value(q);
                return true;
            }
            case Value::Type::Rect2: {
                Rect2 r;
                if (!f64(r.x) || !f64(r.y) || !f64(r.w) || !f64(r.h)) return false;
                out = Value(r);
                return true;
            }
            case Value::Type::List: {
                if (depth >= ValueCodec::MAX_DEPTH) return false;
                uint32_t n;
                // An element needs at least its tag byte and one value of the budget. A count
                // beyond either cannot be met and is refused before resize allocates for it.
                if (!count(n, 1) || n > values_left) return false;
                out = Value(List{});
                List& l = *out.list();
                // Sized once, then decoded in place: the list does not grow during the loop, so
                // the references to its elements stay valid through the recursion.
                l.resize(n);
                for (Value& e : l) {
                    if (!value(e, depth + 1)) return false;
                }
                return true;
            }
            case Value::Type::Bytes: {
                uint32_t n;
                if (!count(n, 1)) return false;
                out = Value(Bytes(p, p + n));
                p += n;
                return true;
            }
            case Value::Type::Int32Array:
                out = Value(Int32Array{});
                return packed32(*out.get<Int32Array>(), 1);
            case Value::Type::Float32Array:
                out = Value(Float32Array{});
                return packed32(*out.get<Float32Array>(), 1);
            case Value::Type::Vec2Array:
                static_assert(sizeof(Vec2f) == 8);
                out = Value(Vec2Array{});
                return packed32(*out.get<Vec2Array>(), 2);
            case Value::Type::Dict:
                if (depth >= ValueCodec::MAX_DEPTH) return false;
                out = Value(Dict{});
                return dict(*out.dict(), depth + 1);
        }
        return false;  // an unknown tag
    }

    bool dict(Dict& out, size_t depth) {
        uint32_t n;
        // With 13 bytes left at most 2 entries pass, as 13 / 6 is 2. This coarse check comes
        // before reserve so that a false count cannot ask for a huge block; the exact charge of
        // two values per entry is made in the loop.
        if (!count(n, MIN_ENTRY_BYTES) || n > values_left) return false;
        out.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            if (!take_value()) return false;
            uint8_t kind;
            if (!u8(kind)) return false;
            Key key;
            if (kind == KEY_INT) {
                uint64_t bits;
                if (!u64(bits)) return false;
                key = Key(static_cast<int64_t>(bits));
            } else if (kind == KEY_TEXT) {
                std::string_view s;
                if (!text(s)) return false;
                key = Key(s);
            } else {
                return false;
            }
            // The slot points into the entries of out and is filled before the next insert. The
            // recursion below adds only to containers inside that slot, so the pointer stays
            // valid.
            Value* slot = out.insert_new(std::move(key));
            if (slot == nullptr) return false;  // a repeated key
            if (!value(*slot, depth)) return false;
        }
        return true;
    }
};

std::optional<Dict> decode_record(std::span<const uint8_t> payload) {
    std::optional<Value> v = ValueCodec::decode(payload);
    if (!v || !v->is_dict()) return std::nullopt;
    // Moved out of the temporary Value, so the record is not copied deeply.
    return std::move(*v->dict());
}

}  // namespace

bool ValueCodec::append_encoded(const Value& value, Bytes& out) {
    Sizer sizer;
    // Nothing has been written yet, so out is unchanged when the value is refused. On success the
    // encoding follows whatever out already held.
    if (!sizer.value(value, 0) || sizer.too_big()) return false;
    const size_t start = out.size();
    out.resize(start + sizer.bytes);
    // The address is taken after resize, which may have moved the buffer.
    Writer writer{out.data() + start};
    writer.value(value);
    return true;
}

std::optional<Bytes> ValueCodec::encode(const Value& value) {
    Bytes out;
    if (!append_encoded(value, out)) return std::nullopt;
    return out;
}

std::optional<Value> ValueCodec::decode(std::span<const uint8_t> bytes) {
    if (bytes.size() > MAX_BYTES) return std::nullopt;
    Reader reader{bytes.data(), bytes.data() + bytes.size()};
    Value v;
    // The input must be exactly one value; bytes left over after it make the whole input invalid.
    if (!reader.value(v, 0) || reader.left() != 0) return std::nullopt;
    return v;
}

std::optional<Bytes> ValueCodec::encode_envelope(const Dict& record) {
    // The record is measured and written as a record value without copying it.
    Sizer sizer;
    // Stands for the record's own value and type tag, which Sizer::value would have counted before
    // calling dict with depth 1. An empty record measures 1 + 4 = 5 bytes and gives 9 in all: 05
    // 00 00 00, then 0C, then four zero bytes.
    sizer.values = 1;
    sizer.bytes = 1;
    if (!sizer.dict(record, 1) || sizer.too_big()) return std::nullopt;
    Bytes out(4 + sizer.bytes);
    Writer writer{out.data()};
    writer.u32(sizer.bytes);
    writer.u8(static_cast<uint8_t>(Value::Type::Dict));
    writer.dict(record);
    return out;
}

std::optional<Dict> ValueCodec::decode_envelope_exact(std::span<const uint8_t> file) {
    // Comes first because load_le reads four bytes and file.size() - 4 would wrap around for a
    // shorter input.
    if (file.size() < 4) return std::nullopt;
    const uint32_t n = load_le<uint32_t>(file.data());
    // The stated length must cover the rest of the file: 20 bytes in all have to state 16.
    if (n == 0 || n != file.size() - 4) return std::nullopt;
    return decode_record(file.subspan(4));
}

std::optional<Dict> ValueCodec::decode_envelope_prefix(std::span<const uint8_t> file) {
    if (file.size() < 4) return std::nullopt;
    const uint32_t n = load_le<uint32_t>(file.data());
    // Bytes after the payload are allowed: a file of 20 bytes stating 5 decodes the 5 bytes after
    // the length and ignores the last 11. A length of 0 passes here but fails in decode, which
    // finds no tag.
    if (n > file.size() - 4) return std::nullopt;
    return decode_record(file.subspan(4, n));
}

}  // namespace zivolo
