/*
 * Keeps a decode's cancel flag, stop reason and figures in thread-local variables, so decodes on
 * different threads stay apart. A Scope installs the flag and clears the rest before the decoder
 * polls or stops. Its end restores only the flag, so the reason can still be read afterwards.
 */
#include "image/DecodeControl.h"

namespace IMG {

namespace {

thread_local const std::atomic<bool>* t_cancel = nullptr;
thread_local const char* t_stopReason = nullptr;
thread_local DecodeControl::Figures t_figures;

} // namespace

DecodeControl::Scope::Scope(const std::atomic<bool>* cancel) : m_previous(t_cancel)
{
    t_cancel = cancel;
    t_stopReason = nullptr;
    t_figures = Figures();
}

DecodeControl::Scope::~Scope()
{
    t_cancel = m_previous;
}

bool DecodeControl::cancelled()
{
    return t_cancel && t_cancel->load(std::memory_order_relaxed);
}

const std::atomic<bool>* DecodeControl::cancelFlag()
{
    return t_cancel;
}

void DecodeControl::stop(const char* key)
{
    // Only the pointer is kept, so the key must outlive its readers, as a string literal does.
    if (!t_stopReason)
        t_stopReason = key;
}

const char* DecodeControl::stopReason()
{
    return t_stopReason;
}

void DecodeControl::clearStop()
{
    t_stopReason = nullptr;
    t_figures = Figures();
}

void DecodeControl::noteData(quint64 held, quint64 least)
{
    t_figures.dataBytes = held;
    t_figures.leastBytes = least;
}

void DecodeControl::noteWork(quint64 work, quint64 statedWork)
{
    t_figures.work = work;
    t_figures.statedWork = statedWork;
}

DecodeControl::Figures DecodeControl::figures()
{
    return t_figures;
}

} // namespace IMG
