#pragma once

// Which of a store target's operations one input runs. The selector is the low byte of the
// SQLite header's application id (offset 71): SQLite leaves it to the application and the stores
// never set it, so the file means the same to the store whatever it holds. Each nibble names one
// operation; zero, as in every file the program writes, runs them all.
#include <cstddef>
#include <cstdint>

namespace Fuzz {

class StoreOps {
public:
    StoreOps(const uint8_t* data, size_t size) : m_selector(size > 71 ? data[71] : 0) {}

    bool runs(int op) const
    {
        return m_selector == 0 || (m_selector & 0x0F) == op || (m_selector >> 4) == op;
    }
    // Whether any of the operations first .. last runs: set-up only they use is skipped otherwise.
    bool runsAny(int first, int last) const
    {
        for (int op = first; op <= last; ++op) {
            if (runs(op))
                return true;
        }
        return false;
    }

private:
    uint8_t m_selector;
};

} // namespace Fuzz
