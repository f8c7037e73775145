#pragma once

// SQLite's own memory for the store targets, from a pool of size classes instead of one
// sanitizer allocation per block: the system SQLite is built without lookaside, so opening and
// parsing a store is thousands of small allocations, each with its stack recorded. Free blocks
// stay poisoned, so a use after free inside SQLite still reports. Our code's memory is untouched.
#include "FuzzSupport.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DMX_SQLITE_POOL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DMX_SQLITE_POOL_ASAN 1
#endif
#ifdef DMX_SQLITE_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

#if defined(__clang__)
// The allocator's branches are SQLite's block sizes, nothing an input should be steered by.
#define DMX_SQLITE_POOL_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define DMX_SQLITE_POOL_NO_COVERAGE
#endif

namespace Fuzz {

namespace SqlitePoolDetail {

// Blocks of 2^kMinShift .. 2^kMaxShift usable bytes; larger ones go to malloc.
constexpr int kMinShift = 4;
constexpr int kMaxShift = 17;
constexpr int kLarge = kMaxShift + 1;
constexpr size_t kSlab = size_t(1) << 20;

// In front of every block; stays addressable.
struct alignas(16) Header {
    Header* next;
    uint32_t shift;
    uint32_t magic;
};
constexpr uint32_t kMagic = 0x51b0c7u;

struct State {
    // SQLite calls in without its own lock once its statistics are off.
    std::atomic_flag lock = ATOMIC_FLAG_INIT;
    Header* free[kLarge] = {};
    char* slab = nullptr;
    size_t slabLeft = 0;
    std::vector<char*> slabs; // kept reachable: the pool is never handed back
};

inline State& state()
{
    static State s;
    return s;
}

inline void poison(void* at, size_t n)
{
#ifdef DMX_SQLITE_POOL_ASAN
    ASAN_POISON_MEMORY_REGION(at, n);
#else
    (void)at;
    (void)n;
#endif
}

inline void unpoison(void* at, size_t n)
{
#ifdef DMX_SQLITE_POOL_ASAN
    ASAN_UNPOISON_MEMORY_REGION(at, n);
#else
    (void)at;
    (void)n;
#endif
}

struct Locker {
    explicit Locker(State& s) : state(s)
    {
        while (state.lock.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Locker() { state.lock.clear(std::memory_order_release); }
    State& state;
};

// The smallest class holding n bytes (n > 0); above kMaxShift for a large block.
DMX_SQLITE_POOL_NO_COVERAGE inline int shiftFor(int n)
{
    if (n <= (1 << kMinShift))
        return kMinShift;
    return 32 - __builtin_clz(unsigned(n - 1));
}

DMX_SQLITE_POOL_NO_COVERAGE inline Header* headerOf(void* p)
{
    Header* h = static_cast<Header*>(p) - 1;
    if (h->magic != kMagic)
        abort();
    return h;
}

DMX_SQLITE_POOL_NO_COVERAGE inline void* take(int n)
{
    if (n <= 0)
        return nullptr;
    const int shift = shiftFor(n);
    if (shift > kMaxShift) {
        Header* h = static_cast<Header*>(malloc(sizeof(Header) + size_t(n)));
        if (!h)
            return nullptr;
        h->next = reinterpret_cast<Header*>(uintptr_t(n));
        h->shift = kLarge;
        h->magic = kMagic;
        return h + 1;
    }
    const size_t usable = size_t(1) << shift;
    State& s = state();
    Locker locker(s);
    Header* h = s.free[shift];
    if (h) {
        s.free[shift] = h->next;
    } else {
        const size_t need = sizeof(Header) + usable;
        if (s.slabLeft < need) {
            const size_t size = need > kSlab ? need : kSlab;
            char* slab = static_cast<char*>(malloc(size));
            if (!slab)
                return nullptr;
            poison(slab, size);
            s.slabs.push_back(slab);
            s.slab = slab;
            s.slabLeft = size;
        }
        h = reinterpret_cast<Header*>(s.slab);
        s.slab += need;
        s.slabLeft -= need;
        unpoison(h, sizeof(Header));
        h->shift = uint32_t(shift);
        h->magic = kMagic;
    }
    h->next = nullptr;
    unpoison(h + 1, usable);
    return h + 1;
}

DMX_SQLITE_POOL_NO_COVERAGE inline int blockSize(void* p)
{
    if (!p)
        return 0;
    const Header* h = headerOf(p);
    return h->shift == kLarge ? int(uintptr_t(h->next)) : int(size_t(1) << h->shift);
}

DMX_SQLITE_POOL_NO_COVERAGE inline void give(void* p)
{
    if (!p)
        return;
    Header* h = headerOf(p);
    if (h->shift == kLarge) {
        free(h);
        return;
    }
    poison(p, size_t(1) << h->shift);
    State& s = state();
    Locker locker(s);
    h->next = s.free[h->shift];
    s.free[h->shift] = h;
}

DMX_SQLITE_POOL_NO_COVERAGE inline void* resize(void* p, int n)
{
    if (!p)
        return take(n);
    const int old = blockSize(p);
    if (headerOf(p)->shift != uint32_t(kLarge) && n <= old)
        return p;
    void* q = take(n);
    if (!q)
        return nullptr;
    memcpy(q, p, size_t(old < n ? old : n));
    give(p);
    return q;
}

DMX_SQLITE_POOL_NO_COVERAGE inline int roundUp(int n)
{
    const int shift = shiftFor(n);
    return shift > kMaxShift ? (n + 15) & ~15 : int(size_t(1) << shift);
}

inline int init(void*)
{
    return SQLITE_OK;
}

inline void shutdown(void*) {}

} // namespace SqlitePoolDetail

// Hands SQLite the pool; call before the first connection opens. The replay driver leaves
// SQLite on the sanitizer's allocator, so each kept input is checked block by block.
inline void useSqlitePool()
{
    static const bool done = [] {
        if (replaying())
            return false;
        static const sqlite3_mem_methods methods = {
            SqlitePoolDetail::take,   SqlitePoolDetail::give, SqlitePoolDetail::resize,
            SqlitePoolDetail::blockSize, SqlitePoolDetail::roundUp, SqlitePoolDetail::init,
            SqlitePoolDetail::shutdown, nullptr};
        // Refused (SQLITE_MISUSE) once SQLite is in use; it then keeps the allocator it has.
        // Without statistics SQLite takes no global lock around each block.
        if (sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) != SQLITE_OK)
            return false;
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)done;
}

} // namespace Fuzz
