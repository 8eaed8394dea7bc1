#pragma once

// Keyed records: the one value type that crosses class boundaries and goes into
// save files.
//
// A Value holds exactly one of the envelope's types and always reports which:
// an integer is never a real, a packed 32-bit integer array is never a list.
// Values copy deeply and compare deeply. A Dict (keyed record) keeps its keys
// in insertion order; replacing a key's value keeps its place, erasing it
// closes the gap. Keys are texts or 64-bit integers, and the two never match
// each other (the integer 1 is not the text "1").

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zivolo {

// A 2D point of two 64-bit reals.
struct Vec2 {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// A 2D point of two 32-bit reals, the element of packed point arrays.
struct Vec2f {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Vec2f&, const Vec2f&) = default;
};

// A rectangle: position of its top-left corner and its size.
struct Rect2 {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;
    friend bool operator==(const Rect2&, const Rect2&) = default;
};

// A key of a keyed record: a text or a 64-bit integer.
//
// Texts of up to 24 bytes, which is every key the game writes, are held in
// the key itself and copied in whole words: a battle's record has thousands
// of keys, and building, moving and comparing them this way makes no calls.
class Key {
public:
    Key() = default;
    Key(std::string text) : Key(std::string_view(text)) {}
    Key(std::string_view text) { _set_text(text); }
    Key(const char* text) : Key(std::string_view(text)) {}
    Key(int64_t number) : _kind(Kind::number) { std::memcpy(_room, &number, sizeof number); }
    Key(int number) : Key(int64_t{number}) {}
    Key(const Key& other) { _copy(other); }
    Key(Key&& other) noexcept { _take(other); }
    Key& operator=(const Key& other) {
        if (this != &other) {
            _release();
            _copy(other);
        }
        return *this;
    }
    Key& operator=(Key&& other) noexcept {
        if (this != &other) {
            _release();
            _take(other);
        }
        return *this;
    }
    ~Key() { _release(); }

    bool is_int() const { return _kind == Kind::number; }
    bool is_text() const { return _kind != Kind::number; }
    // The integer of an integer key, 0 for a text key.
    int64_t as_int() const {
        int64_t n = 0;
        if (is_int()) std::memcpy(&n, _room, sizeof n);
        return n;
    }
    // The text of a text key, "" for an integer key.
    std::string_view as_text() const {
        if (_kind == Kind::short_text) return std::string_view(_room, _size);
        if (_kind == Kind::long_text) return std::string_view(_heap(), _size);
        return std::string_view();
    }

    friend bool operator==(const Key& a, const Key& b) {
        if (a._kind != b._kind || a._size != b._size) return false;
        if (a._kind == Kind::long_text) return a.as_text() == b.as_text();
        // A number, or a short text whose unused room is zero: whole words.
        return a._word(0) == b._word(0) && a._word(1) == b._word(1) && a._word(2) == b._word(2);
    }
    size_t hash() const;
    // Whether this is the text key text, without building a key of it.
    bool is_text(std::string_view text) const {
        if (_kind == Kind::long_text) return as_text() == text;
        if (_kind != Kind::short_text || _size != text.size()) return false;
        Key k;
        k._fill_short(text);
        return _word(0) == k._word(0) && _word(1) == k._word(1) && _word(2) == k._word(2);
    }

private:
    static constexpr size_t ROOM = 24;
    enum class Kind : uint8_t { short_text, long_text, number };

    uint64_t _word(size_t i) const {
        uint64_t w;
        std::memcpy(&w, _room + 8 * i, 8);
        return w;
    }
    char* _heap() const {
        char* p;
        std::memcpy(&p, _room, sizeof p);
        return p;
    }
    void _set_text(std::string_view text);
    // Writes a text of at most ROOM bytes into the zeroed room.
    void _fill_short(std::string_view text);
    void _copy(const Key& other) {
        _kind = other._kind;
        _size = other._size;
        if (_kind == Kind::long_text) {
            char* p = new char[_size];
            std::memcpy(p, other._heap(), _size);
            std::memcpy(_room, &p, sizeof p);
        } else {
            std::memcpy(_room, other._room, ROOM);
        }
    }
    void _take(Key& other) {
        _kind = other._kind;
        _size = other._size;
        std::memcpy(_room, other._room, ROOM);
        other._kind = Kind::short_text;
        other._size = 0;
        std::memset(other._room, 0, ROOM);
    }
    void _release() {
        if (_kind == Kind::long_text) delete[] _heap();
    }

    // A short text's bytes, zero past its end; or a long text's block; or the
    // number.
    alignas(8) char _room[ROOM] = {};
    uint32_t _size = 0;
    Kind _kind = Kind::short_text;
};

inline void Key::_set_text(std::string_view text) {
    const size_t n = text.size();
    const char* from = text.data();
    _size = static_cast<uint32_t>(n);
    if (n > ROOM) {
        _kind = Kind::long_text;
        char* p = new char[n];
        std::memcpy(p, from, n);
        std::memcpy(_room, &p, sizeof p);
        return;
    }
    _kind = Kind::short_text;
    _fill_short(text);
}

inline void Key::_fill_short(std::string_view text) {
    // Overlapping fixed-size copies of the text's own bytes, never past them.
    const size_t n = text.size();
    const char* from = text.data();
    char* to = _room;
    if (n >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

class Value;
struct DictEntry;

// Blocks for the entries of keyed records. A battle's record has hundreds of
// small records (its events, its projectiles) written and dropped together on
// every save and probe; blocks freed on a thread are kept for the thread's
// next records of the same size, up to a bound, rather than going back to the
// general heap each time.
void* record_block_new(size_t bytes);
void record_block_delete(void* block, size_t bytes);

template <class T>
struct RecordAllocator {
    using value_type = T;
    RecordAllocator() = default;
    template <class U>
    RecordAllocator(const RecordAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(record_block_new(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { record_block_delete(p, n * sizeof(T)); }
    friend bool operator==(const RecordAllocator&, const RecordAllocator&) { return true; }
};
using List = std::vector<Value>;
using Bytes = std::vector<uint8_t>;
using Int32Array = std::vector<int32_t>;
using Float32Array = std::vector<float>;
using Vec2Array = std::vector<Vec2f>;

// A keyed record with insertion order. Lookups are linear on small records and
// hashed on large ones.
class Dict {
public:
    Dict() = default;
    Dict(std::initializer_list<DictEntry> entries);
    Dict(const Dict& other);
    Dict(Dict&& other) noexcept;
    Dict& operator=(const Dict& other);
    Dict& operator=(Dict&& other) noexcept;
    ~Dict();

    size_t size() const;
    bool empty() const { return size() == 0; }
    bool contains(const Key& key) const { return find(key) != nullptr; }

    // The value under key, or null when absent.
    const Value* find(const Key& key) const;
    Value* find(const Key& key);
    // The value under key, or a shared nil value when absent.
    const Value& get(const Key& key) const;

    // Inserts at the end, or replaces in place when the key exists.
    Value& set(const Key& key, Value value);
    // Appends key with a nil value to fill in place; null, and nothing
    // changed, when the key is already there.
    Value* insert_new(Key key);
    // Appends an entry without looking for its key, for a record written from
    // a fixed list of distinct keys: the key must not be there already.
    Value& append_distinct(Key key, Value value);
    // The same with a text key and the value built straight in the entry, so
    // neither is made aside and moved in (a record of a few hundred such
    // entries is written on every save and probe).
    template <class V>
    Value& append_distinct(std::string_view key, V&& value);
    // Removes a key; false when it was absent.
    bool erase(const Key& key);
    void clear();

    // Entries in insertion order.
    const DictEntry& at(size_t index) const;
    DictEntry& at(size_t index);
    const DictEntry* begin() const;
    const DictEntry* end() const;
    DictEntry* begin();
    DictEntry* end();

    void reserve(size_t n);

    friend bool operator==(const Dict& a, const Dict& b);

private:
    void _rebuild_index();
    // Above this many keys a record keeps an index beside its entries. Item
    // records (a projectile has 22 keys) stay below it: for them a scan is
    // faster than building the index.
    static constexpr size_t INDEX_THRESHOLD = 32;
    // Files entry i in the index, growing it when it is half full.
    void _index_entry(size_t i) {
        if (_index.empty() && _entries.size() <= INDEX_THRESHOLD) return;
        _index_more(i);
    }
    void _index_more(size_t i);
    void _index_put(uint64_t slot);
    long _index_of(const Key& key) const;

    std::vector<DictEntry, RecordAllocator<DictEntry>> _entries;
    // Above a few dozen keys, an open-addressed table beside the entries:
    // each slot the key's hash in its high half and the entry's place + 1 in
    // its low half (0 is free), the table's size a power of two. One block,
    // copied as it is with the record; empty while the record is small.
    std::vector<uint64_t> _index;
};

class Value {
public:
    // The order of these tags is part of the save format: append only.
    enum class Type : uint8_t {
        Nil = 0,
        Bool = 1,
        Int = 2,
        Real = 3,
        Text = 4,
        Vec2 = 5,
        Rect2 = 6,
        List = 7,
        Bytes = 8,
        Int32Array = 9,
        Float32Array = 10,
        Vec2Array = 11,
        Dict = 12,
    };

    Value() = default;
    Value(bool b) : _v(b) {}
    Value(int i) : _v(int64_t{i}) {}
    Value(long i) : _v(int64_t{i}) {}
    Value(long long i) : _v(static_cast<int64_t>(i)) {}
    Value(unsigned i) : _v(int64_t{i}) {}
    Value(double r) : _v(r) {}
    Value(const char* s) : _v(std::string(s)) {}
    Value(std::string s) : _v(std::move(s)) {}
    Value(std::string_view s) : _v(std::string(s)) {}
    Value(zivolo::Vec2 p) : _v(p) {}
    Value(zivolo::Rect2 r) : _v(r) {}
    Value(zivolo::List l) : _v(std::move(l)) {}
    Value(zivolo::Bytes b) : _v(std::move(b)) {}
    Value(zivolo::Int32Array a) : _v(std::move(a)) {}
    Value(zivolo::Float32Array a) : _v(std::move(a)) {}
    Value(zivolo::Vec2Array a) : _v(std::move(a)) {}
    Value(zivolo::Dict d);
    // A 32-bit real is stored as a 64-bit real; only packed arrays keep 32 bits.
    Value(float r) : _v(double{r}) {}

    Type type() const { return static_cast<Type>(_v.index()); }
    bool is(Type t) const { return type() == t; }
    bool is_nil() const { return is(Type::Nil); }
    bool is_bool() const { return is(Type::Bool); }
    bool is_int() const { return is(Type::Int); }
    bool is_real() const { return is(Type::Real); }
    bool is_text() const { return is(Type::Text); }
    bool is_list() const { return is(Type::List); }
    bool is_dict() const { return is(Type::Dict); }

    // Typed reads with a fallback for any other type. as_real does not read
    // integers: a caller that accepts both says so with as_number.
    bool as_bool(bool fallback = false) const;
    int64_t as_int(int64_t fallback = 0) const;
    double as_real(double fallback = 0.0) const;
    double as_number(double fallback = 0.0) const;
    const std::string& as_text() const;  // "" for any other type

    // Pointer to the held value of type T, or null for any other type.
    template <class T>
    const T* get() const {
        return std::get_if<T>(&_v);
    }
    template <class T>
    T* get() {
        return std::get_if<T>(&_v);
    }
    const zivolo::Dict* dict() const { return get<zivolo::Dict>(); }
    zivolo::Dict* dict() { return get<zivolo::Dict>(); }
    const zivolo::List* list() const { return get<zivolo::List>(); }
    zivolo::List* list() { return get<zivolo::List>(); }

    friend bool operator==(const Value& a, const Value& b) { return a._v == b._v; }

    static const Value& nil();
    static const char* type_name(Type t);

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, zivolo::Vec2, zivolo::Rect2,
                 zivolo::List, zivolo::Bytes, zivolo::Int32Array, zivolo::Float32Array,
                 zivolo::Vec2Array, zivolo::Dict>
        _v;
};

struct DictEntry {
    DictEntry() = default;
    template <class K, class V>
    DictEntry(K&& k, V&& v) : key(std::forward<K>(k)), value(std::forward<V>(v)) {}
    Key key;
    Value value;
    friend bool operator==(const DictEntry&, const DictEntry&) = default;
};

template <class V>
Value& Dict::append_distinct(std::string_view key, V&& value) {
    _entries.emplace_back(key, std::forward<V>(value));
    _index_entry(_entries.size() - 1);
    return _entries.back().value;
}

// Approximate equality for restore, migration and validation: a and b agree
// when |a - b| is below the larger of 1e-5 and 1e-5 * |a|.
bool approx_equal(double a, double b);
bool approx_equal(Vec2 a, Vec2 b);
// Deep comparison in which reals, points and rectangles (also in packed
// arrays) compare approximately; types, keys and order must still match.
bool approx_equal(const Value& a, const Value& b);

}  // namespace zivolo
