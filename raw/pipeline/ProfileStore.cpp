/*
 * One mutex guards the state, and a load goes from Empty to Loaded under a single lock, so
 * isLoaded never observes Loading.
 */
#include "raw/pipeline/ProfileStore.h"

ProfileStore* ProfileStore::getInstance()
{
    static ProfileStore store;
    return &store;
}

ProfileStore::~ProfileStore()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state = State::Destroying;
}

bool ProfileStore::loadProfiles(bool loadAll)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state == State::Destroying)
        return false;
    m_loadAll = loadAll;
    if (loadAll && m_state == State::Empty) {
        m_state = State::Loading;
        // No profile folders yet: the tree stays empty, which is already sorted.
        m_state = State::Loaded;
        return true;
    }
    // Reached when loadAll is false or the store is already loaded: the call then just reports the
    // state.
    return m_state == State::Loaded;
}

bool ProfileStore::isLoaded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state == State::Loaded;
}
