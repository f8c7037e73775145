#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

// What "camconst.json" says about one camera; a field the file leaves out stays empty (-1 or
// no values) so that a later file can fill it without touching the others.
struct CameraConstants {
    std::vector<int> dcrawMatrix;
    int blackLevel = -1;
    int whiteLevel = -1;
};

// The raw engine's camera constants, by upper-cased camera name ("MAKE MODEL"). Filled once at
// engine start from the data folder's "camconst.json" and then the user folder's one.
class CameraConstantsStore {
public:
    static CameraConstantsStore* getInstance();

    // Loads dataFolder's file, then userFolder's (when the folder is set and the file exists),
    // whose entries override the first file's field by field. A file that does not open or is no
    // JSON is skipped; malformed entries print a line to standard error and empty the store.
    void init(const std::string& dataFolder, const std::string& userFolder);

    // The constants of a camera (any letter case); null when the store has none.
    const CameraConstants* get(const std::string& camera) const;
    std::size_t size() const;

    // Reads one file's text into the store; false when its entries are malformed (nothing is
    // added then). Text that is no JSON adds nothing and gives true.
    bool parse(const std::string& text);

private:
    CameraConstantsStore() = default;
    bool loadFile(const std::string& path);

    mutable std::mutex m_mutex;
    std::map<std::string, CameraConstants> m_cameras;
};
