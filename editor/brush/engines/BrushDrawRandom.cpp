#include "editor/brush/engines/BrushDrawRandom.h"

#include <mutex>
#include <random>

namespace {

int g_table[BrushDrawRandom::kTableSize];
std::once_flag g_tableOnce;

} // namespace

BrushDrawRandom::BrushDrawRandom(QObject* parent)
    : QObject(parent)
{
    buildTable();
}

void BrushDrawRandom::buildTable()
{
    // A fixed generator of our own rather than the thread's qsrand/qrand state, so the table is
    // the same on every platform and no other user of the global generator disturbs it.
    std::call_once(g_tableOnce, [] {
        std::mt19937 gen(999u);
        for (int& v : g_table)
            v = int(gen() >> 17); // 15 bits: 0..32767
    });
}

const int* BrushDrawRandom::table()
{
    buildTable();
    return g_table;
}

int BrushDrawRandom::next()
{
    const int v = g_table[m_index];
    m_index = m_index + 1 >= kTableSize ? 0 : m_index + 1;
    return v;
}
