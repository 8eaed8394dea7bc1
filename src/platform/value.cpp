/*
 * Implements the ordered record Dict, the typed reads of Value, the hash of Key and a tolerant
 * comparison of whole value trees. A Dict's entry vector gets its memory through record_block_new
 * and record_block_delete, which can keep freed blocks in a per-thread store. Lookups and checked
 * inserts go through _index_of, which scans the entries while the record is small and probes a
 * hash index once one exists. The index names entries by position, so code that appends must also
 * file the new entry, and code that removes must rebuild or drop the index.
 */
#include "platform/value.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace zivolo {

namespace {

const std::string& empty_text() {
    static const std::string empty;
    return empty;
}

#if defined(__SANITIZE_ADDRESS__)
#define ZIVOLO_KEEP_RECORD_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Tested apart from the defined() check: a preprocessor without __has_feature could not parse the
// call even when the two are joined by &&.
#define ZIVOLO_KEEP_RECORD_BLOCKS 0
#endif
#endif
#ifndef ZIVOLO_KEEP_RECORD_BLOCKS
#define ZIVOLO_KEEP_RECORD_BLOCKS 1
#endif

#if ZIVOLO_KEEP_RECORD_BLOCKS
// Freed record blocks kept per thread by size, in steps of GRAIN bytes. Plain
// data, so it stays usable while the thread's other objects are destroyed;
// the sweeper below hands the kept blocks back when the thread ends, and from
// then on every block goes straight back to the heap.
struct KeptBlocks {
    static constexpr size_t GRAIN = 64;
    static constexpr size_t CLASSES = 4096 / GRAIN;
    static constexpr size_t BOUND = size_t{1} << 20;
    struct Free {
        Free* next;
    };

    std::array<Free*, CLASSES> heads;
    size_t kept;
    bool swept;
    bool sweeper_armed;

    // Sizes 1 to 64 fall in class 0, 65 to 128 in class 1 and 4096 in class 63, the last one with
    // a list; 4097 gives 64, which take and give pass to the heap. Zero is handled first because
    // bytes - 1 would wrap around.
    static size_t class_of(size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / GRAIN; }
    void* take(size_t bytes);
    void give(void* block, size_t bytes);
    void sweep() {
        for (Free*& head : heads) {
            while (head != nullptr) {
                // The link lies inside the block, so it has to be read before the block is freed.
                Free* next = head->next;
                ::operator delete(head);
                head = next;
            }
        }
        kept = 0;
        // Thread-local objects destroyed after the sweeper can still free records; with this set,
        // give keeps none of their blocks, since the lists are not emptied a second time.
        swept = true;
    }
};

constinit thread_local KeptBlocks kept_blocks{};

struct Sweeper {
    bool armed = false;
    ~Sweeper() { kept_blocks.sweep(); }
};
thread_local Sweeper sweeper;

void* KeptBlocks::take(size_t bytes) {
    const size_t c = class_of(bytes);
    if (c >= CLASSES) return ::operator new(bytes);
    if (Free* block = heads[c]; block != nullptr) {
        heads[c] = block->next;
        kept -= (c + 1) * GRAIN;
        return block;
    }
    // Allocated at the full size of the class: a request for 70 bytes gets a block of 128, which
    // can later serve a request of 65 to 128 bytes.
    return ::operator new((c + 1) * GRAIN);
}

// bytes must be the size given to take for this block, because it alone picks the list. A block
// taken on another thread joins the list of the thread that frees it.
void KeptBlocks::give(void* block, size_t bytes) {
    const size_t c = class_of(bytes);
    if (c >= CLASSES || swept || kept + (c + 1) * GRAIN > BOUND) {
        ::operator delete(block);
        return;
    }
    if (!sweeper_armed) {
        sweeper_armed = true;
        // Touching the thread_local constructs it on this thread and registers its destructor.
        // Without this write nothing would release the kept blocks at thread end.
        sweeper.armed = true;
    }
    // The free block holds its own list node, so keeping it costs no extra memory; even the
    // smallest block, 64 bytes, has room for the pointer.
    heads[c] = new (block) Free{heads[c]};
    kept += (c + 1) * GRAIN;
}
#endif

// 32 well-mixed bits of the key's hash, for a slot of the index.
uint64_t slot_hash(const Key& key) {
    return (static_cast<uint64_t>(key.hash()) * 0x9e3779b97f4a7c15ull) >> 32;
}
}  // namespace

// --- record blocks -----------------------------------------------------------

// Under the address sanitizer every block goes back at once, so a use after
// its record is gone is still caught.
#if !ZIVOLO_KEEP_RECORD_BLOCKS
void* record_block_new(size_t bytes) {
    return ::operator new(bytes);
}
void record_block_delete(void* block, size_t) {
    ::operator delete(block);
}
#else
void* record_block_new(size_t bytes) {
    return kept_blocks.take(bytes);
}
void record_block_delete(void* block, size_t bytes) {
    kept_blocks.give(block, bytes);
}
#endif

// --- Key ---------------------------------------------------------------------

size_t Key::hash() const {
    // The room of a long text holds a pointer, which differs between equal texts, so the
    // characters are hashed instead.
    if (_kind == Kind::long_text) return std::hash<std::string_view>()(as_text());
    // A short text or a number: its words and its kind, mixed.
    uint64_t h = static_cast<uint64_t>(_size) << 8 | static_cast<uint64_t>(_kind);
    // Unused room is zero, so equal short keys have equal words. The size in the starting value
    // separates "a" from "a" followed by a zero byte, whose words are the same.
    for (size_t i = 0; i < 3; ++i) h = (h ^ _word(i)) * 0x9e3779b97f4a7c15ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

// --- Dict --------------------------------------------------------------------

Dict::Dict(std::initializer_list<DictEntry> entries) {
    _entries.reserve(entries.size());
    // A repeated key keeps its first place and its last value: a:1, b:2, a:3 becomes a:3, b:2.
    for (const auto& e : entries) set(e.key, e.value);
}

// Out of line: the entries' type is complete only after Value. The index
// names entries by place, so a copy takes it as it is.
Dict::Dict(const Dict& other) = default;
Dict& Dict::operator=(const Dict& other) = default;
Dict::Dict(Dict&& other) noexcept = default;
Dict& Dict::operator=(Dict&& other) noexcept = default;
Dict::~Dict() = default;

size_t Dict::size() const {
    return _entries.size();
}

long Dict::_index_of(const Key& key) const {
    if (!_index.empty()) {
        // Linear probing from the key's hash; an equal key filed earlier sits
        // earlier on the way, so the first match is the first entry.
        const uint64_t h = slot_hash(key);
        const size_t mask = _index.size() - 1;
        // A search for an absent key ends only at a free slot. One exists because _rebuild_index
        // and _index_more keep the table at most half full.
        for (size_t at = static_cast<size_t>(h) & mask;; at = (at + 1) & mask) {
            const uint64_t slot = _index[at];
            const uint32_t place = static_cast<uint32_t>(slot);
            if (place == 0) return -1;
            if ((slot >> 32) == h && _entries[place - 1].key == key) {
                return static_cast<long>(place - 1);
            }
        }
    }
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].key == key) return static_cast<long>(i);
    }
    return -1;
}

const Value* Dict::find(const Key& key) const {
    long i = _index_of(key);
    return i < 0 ? nullptr : &_entries[static_cast<size_t>(i)].value;
}

Value* Dict::find(const Key& key) {
    long i = _index_of(key);
    return i < 0 ? nullptr : &_entries[static_cast<size_t>(i)].value;
}

const Value& Dict::get(const Key& key) const {
    const Value* v = find(key);
    return v ? *v : Value::nil();
}

// value is a separate object, so it may be copied from this same record even though push_back can
// move the entries. The returned reference lasts only until an append, erase or reserve moves
// them.
Value& Dict::set(const Key& key, Value value) {
    long i = _index_of(key);
    if (i >= 0) {
        Value& slot = _entries[static_cast<size_t>(i)].value;
        slot = std::move(value);
        return slot;
    }
    _entries.push_back(DictEntry{key, std::move(value)});
    _index_entry(_entries.size() - 1);
    return _entries.back().value;
}

Value& Dict::append_distinct(Key key, Value value) {
    // Built in place: no whole entry is made aside and moved.
    _entries.emplace_back(std::move(key), std::move(value));
    _index_entry(_entries.size() - 1);
    return _entries.back().value;
}

Value* Dict::insert_new(Key key) {
    if (_index_of(key) >= 0) return nullptr;
    _entries.push_back(DictEntry{std::move(key), Value()});
    _index_entry(_entries.size() - 1);
    return &_entries.back().value;
}

bool Dict::erase(const Key& key) {
    long i = _index_of(key);
    if (i < 0) return false;
    _entries.erase(_entries.begin() + i);
    if (!_index.empty()) {
        // Entries behind the erased one have moved down a place, so their stored places are stale.
        // Going from 33 entries to 32 drops the index and the record is scanned again.
        if (_entries.size() > INDEX_THRESHOLD) {
            _rebuild_index();
        } else {
            _index.clear();
        }
    }
    return true;
}

void Dict::clear() {
    _entries.clear();
    _index.clear();
}

const DictEntry& Dict::at(size_t index) const {
    return _entries[index];
}
// Only the value may be changed through this: an index files the entry under the hash its key had
// when it was added. index is not checked and must be below size().
DictEntry& Dict::at(size_t index) {
    return _entries[index];
}
const DictEntry* Dict::begin() const {
    return _entries.data();
}
const DictEntry* Dict::end() const {
    return _entries.data() + _entries.size();
}
DictEntry* Dict::begin() {
    return _entries.data();
}
DictEntry* Dict::end() {
    return _entries.data() + _entries.size();
}

void Dict::reserve(size_t n) {
    _entries.reserve(n);
}

void Dict::_rebuild_index() {
    // Doubles until there are at least two slots per entry. The first build, at 33 entries, gives
    // 128 slots, as 64 is less than 66.
    size_t size = 64;
    while (size < _entries.size() * 2) size *= 2;
    _index.assign(size, 0);
    for (size_t i = 0; i < _entries.size(); ++i) {
        _index_put(slot_hash(_entries[i].key) << 32 | (i + 1));
    }
}

void Dict::_index_more(size_t i) {
    if (_index.empty()) {
        _rebuild_index();
        return;
    }
    // With 128 slots, the 65th entry (i = 64) gives 130 and doubles the table to 256.
    if ((i + 1) * 2 > _index.size()) {
        // Half full: twice the room, every slot filed again by its kept hash.
        std::vector<uint64_t> old(_index.size() * 2, 0);
        // After the swap _index is the new, empty table and old holds the filled slots.
        old.swap(_index);
        for (uint64_t slot : old) {
            if (static_cast<uint32_t>(slot) != 0) _index_put(slot);
        }
    }
    _index_put(slot_hash(_entries[i].key) << 32 | (i + 1));
}

void Dict::_index_put(uint64_t slot) {
    const size_t mask = _index.size() - 1;
    size_t at = static_cast<size_t>(slot >> 32) & mask;
    while (_index[at] != 0) at = (at + 1) & mask;
    _index[at] = slot;
}

// Order counts, so the same pairs in another order are unequal. The index is left out, as its
// layout depends on how the record was built up.
bool operator==(const Dict& a, const Dict& b) {
    return a._entries == b._entries;
}

// --- Value -------------------------------------------------------------------

Value::Value(zivolo::Dict d) : _v(std::move(d)) {}

bool Value::as_bool(bool fallback) const {
    const bool* b = get<bool>();
    return b ? *b : fallback;
}

int64_t Value::as_int(int64_t fallback) const {
    const int64_t* i = get<int64_t>();
    return i ? *i : fallback;
}

double Value::as_real(double fallback) const {
    const double* r = get<double>();
    return r ? *r : fallback;
}

double Value::as_number(double fallback) const {
    if (const double* r = get<double>()) return *r;
    if (const int64_t* i = get<int64_t>()) return static_cast<double>(*i);
    return fallback;
}

const std::string& Value::as_text() const {
    const std::string* s = get<std::string>();
    return s ? *s : empty_text();
}

const Value& Value::nil() {
    static const Value n;
    return n;
}

const char* Value::type_name(Type t) {
    switch (t) {
        case Type::Nil:
            return "nil";
        case Type::Bool:
            return "bool";
        case Type::Int:
            return "int";
        case Type::Real:
            return "real";
        case Type::Text:
            return "text";
        case Type::Vec2:
            return "vec2";
        case Type::Rect2:
            return "rect2";
        case Type::List:
            return "list";
        case Type::Bytes:
            return "bytes";
        case Type::Int32Array:
            return "int32_array";
        case Type::Float32Array:
            return "float32_array";
        case Type::Vec2Array:
            return "vec2_array";
        case Type::Dict:
            return "dict";
    }
    return "unknown";
}

// --- approximate equality ----------------------------------------------------

bool approx_equal(double a, double b) {
    // Needed for equal infinities: their difference is NaN, which would fail the test below.
    if (a == b) return true;
    // The tolerance follows a alone: a = 1000 allows 0.01, while for a = 0.5 the floor of 0.00001
    // applies. A NaN on either side never agrees.
    double tolerance = std::max(0.00001, 0.00001 * std::fabs(a));
    return std::fabs(a - b) < tolerance;
}

bool approx_equal(Vec2 a, Vec2 b) {
    return approx_equal(a.x, b.x) && approx_equal(a.y, b.y);
}

bool approx_equal(const Value& a, const Value& b) {
    // An integer 1 and a real 1.0 already differ here. Past this line both sides hold the same
    // type, so the pointers dereferenced below are not null.
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Value::Type::Real:
            return approx_equal(a.as_real(), b.as_real());
        case Value::Type::Vec2:
            return approx_equal(*a.get<Vec2>(), *b.get<Vec2>());
        case Value::Type::Rect2: {
            const Rect2& p = *a.get<Rect2>();
            const Rect2& q = *b.get<Rect2>();
            return approx_equal(p.x, q.x) && approx_equal(p.y, q.y) && approx_equal(p.w, q.w) &&
                   approx_equal(p.h, q.h);
        }
        case Value::Type::Float32Array: {
            const auto& p = *a.get<Float32Array>();
            const auto& q = *b.get<Float32Array>();
            if (p.size() != q.size()) return false;
            for (size_t i = 0; i < p.size(); ++i) {
                if (!approx_equal(p[i], q[i])) return false;
            }
            return true;
        }
        case Value::Type::Vec2Array: {
            const auto& p = *a.get<Vec2Array>();
            const auto& q = *b.get<Vec2Array>();
            if (p.size() != q.size()) return false;
            for (size_t i = 0; i < p.size(); ++i) {
                if (!approx_equal(Vec2{p[i].x, p[i].y}, Vec2{q[i].x, q[i].y})) return false;
            }
            return true;
        }
        case Value::Type::List: {
            const auto& p = *a.list();
            const auto& q = *b.list();
            if (p.size() != q.size()) return false;
            for (size_t i = 0; i < p.size(); ++i) {
                if (!approx_equal(p[i], q[i])) return false;
            }
            return true;
        }
        case Value::Type::Dict: {
            const auto& p = *a.dict();
            const auto& q = *b.dict();
            if (p.size() != q.size()) return false;
            // Entries are paired by position, not looked up: keys a, b against b, a fail at the
            // first entry.
            for (size_t i = 0; i < p.size(); ++i) {
                if (!(p.at(i).key == q.at(i).key)) return false;
                if (!approx_equal(p.at(i).value, q.at(i).value)) return false;
            }
            return true;
        }
        // Nil, bools, integers, texts, bytes and 32-bit integer arrays have to match exactly.
        default:
            return a == b;
    }
}

}  // namespace zivolo
