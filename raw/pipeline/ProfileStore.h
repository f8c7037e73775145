#pragma once

#include <mutex>

// The store of processing profiles. Until the profile folders come it keeps an empty tree: the
// start-up's load marks it loaded and nothing else changes.
class ProfileStore {
public:
    // The process-wide store, built on first use (thread-safe).
    static ProfileStore* getInstance();

    // Loads the tree once when loadAll is set; answers whether the store is loaded.
    bool loadProfiles(bool loadAll);
    bool isLoaded() const;

    ~ProfileStore();

private:
    ProfileStore() = default;

    enum class State { Empty, Loading, Loaded, Destroying };

    mutable std::mutex m_mutex;
    State m_state = State::Empty;
    bool m_loadAll = false;
};
