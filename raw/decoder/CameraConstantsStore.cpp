#include "raw/decoder/CameraConstantsStore.h"

#include "raw/exif/PathUtils.h"
#include "common/fs/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <cjson/cJSON.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Camera constant files are a few hundred kilobytes; anything far bigger is not one.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

std::string upper(std::string s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return s;
}

bool readInt(const cJSON* item, int& out)
{
    if (!cJSON_IsNumber(item) || !std::isfinite(item->valuedouble) || item->valuedouble < -2147483648.0
        || item->valuedouble > 2147483647.0)
        return false;
    out = int(item->valuedouble);
    return true;
}

// One entry into names and constants; false when it is malformed.
bool readEntry(const cJSON* entry, std::vector<std::string>& names, CameraConstants& c, bool& hasMatrix)
{
    if (!cJSON_IsObject(entry))
        return false;
    const cJSON* model = cJSON_GetObjectItem(entry, "make_model");
    if (cJSON_IsString(model)) {
        names.push_back(upper(model->valuestring));
    } else if (cJSON_IsArray(model)) {
        const cJSON* n = nullptr;
        cJSON_ArrayForEach(n, model)
        {
            if (!cJSON_IsString(n))
                return false;
            names.push_back(upper(n->valuestring));
        }
    }
    if (names.empty())
        return false;
    hasMatrix = false;
    if (const cJSON* matrix = cJSON_GetObjectItem(entry, "dcraw_matrix")) {
        if (!cJSON_IsArray(matrix))
            return false;
        const cJSON* v = nullptr;
        cJSON_ArrayForEach(v, matrix)
        {
            int value = 0;
            if (!readInt(v, value) || c.dcrawMatrix.size() >= 12)
                return false;
            c.dcrawMatrix.push_back(value);
        }
        if (c.dcrawMatrix.size() != 9 && c.dcrawMatrix.size() != 12)
            return false;
        hasMatrix = true;
    }
    if (const cJSON* ranges = cJSON_GetObjectItem(entry, "ranges")) {
        if (!cJSON_IsObject(ranges))
            return false;
        if (const cJSON* black = cJSON_GetObjectItem(ranges, "black")) {
            if (!readInt(black, c.blackLevel))
                return false;
        }
        if (const cJSON* white = cJSON_GetObjectItem(ranges, "white")) {
            if (!readInt(white, c.whiteLevel))
                return false;
        }
    }
    return true;
}

} // namespace

CameraConstantsStore* CameraConstantsStore::getInstance()
{
    static CameraConstantsStore store;
    return &store;
}

bool CameraConstantsStore::parse(const std::string& text)
{
    std::string minified = text;
    cJSON_Minify(&minified[0]);
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> root(cJSON_Parse(minified.c_str()), &cJSON_Delete);
    if (!root)
        return true;
    const cJSON* list = cJSON_GetObjectItem(root.get(), "camera_constants");
    if (!cJSON_IsArray(list))
        return false;
    std::vector<std::pair<std::vector<std::string>, std::pair<CameraConstants, bool>>> entries;
    const cJSON* entry = nullptr;
    cJSON_ArrayForEach(entry, list)
    {
        std::vector<std::string> names;
        CameraConstants c;
        bool hasMatrix = false;
        if (!readEntry(entry, names, c, hasMatrix))
            return false;
        entries.push_back({std::move(names), {std::move(c), hasMatrix}});
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& e : entries) {
        for (const std::string& name : e.first) {
            CameraConstants& stored = m_cameras[name];
            const CameraConstants& c = e.second.first;
            if (e.second.second)
                stored.dcrawMatrix = c.dcrawMatrix;
            if (c.blackLevel >= 0)
                stored.blackLevel = c.blackLevel;
            if (c.whiteLevel >= 0)
                stored.whiteLevel = c.whiteLevel;
        }
    }
    return true;
}

bool CameraConstantsStore::loadFile(const std::string& path)
{
    const QString name = QString::fromStdString(path);
    // Only plain files: a FIFO or a device would block or never end.
    const QByteArray bytes = RegularFile::read(name, kMaxFileBytes, false);
    if (bytes.isEmpty())
        return true;
    if (parse(bytes.toStdString()))
        return true;
    std::fprintf(stderr, "failed to parse camera constants file \"%s\"\n", path.c_str());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cameras.clear();
    return false;
}

void CameraConstantsStore::init(const std::string& dataFolder, const std::string& userFolder)
{
    // An empty folder would name "camconst.json" in whatever folder the program was started
    // from; the program never means that one.
    if (!dataFolder.empty())
        loadFile(buildFilename(dataFolder, "camconst.json"));
    if (userFolder.empty())
        return;
    const std::string user = buildFilename(userFolder, "camconst.json");
    if (QFileInfo::exists(QString::fromStdString(user)))
        loadFile(user);
}

const CameraConstants* CameraConstantsStore::get(const std::string& camera) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_cameras.find(upper(camera));
    return it == m_cameras.end() ? nullptr : &it->second;
}

std::size_t CameraConstantsStore::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cameras.size();
}
