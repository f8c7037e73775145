/*
 * Keeps two kinds of colour data under names: pairs of working-space matrices and open lcms2
 * profile handles. The constructor registers the built-in spaces; init then files the profiles of
 * the output and user folders and adds the working spaces described in JSON files. After that,
 * lookups answer from the maps, and getProfile also opens a file on demand for a "file:" name.
 * Handles and matrix references given out stay valid until the store is destroyed, even across a
 * second init.
 */
#include "raw/color/ICCStore.h"

#include "raw/color/ProfileOpening.h"
#include "raw/exif/PathUtils.h"
#include "raw/pipeline/EngineSettings.h"
#include "common/fs/RegularFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <cjson/cJSON.h>

#include <cmath>
#include <iostream>

namespace {

// No ICC profile comes near this; a bigger file is not read whole.
constexpr qint64 kMaxProfileBytes = 64 * 1024 * 1024;

struct BuiltInSpace {
    const char* name;
    // RGB to XYZ: each column is the XYZ of one primary, so the middle row holds the luminance
    // weights. For "sRGB" they are 0.2225045 + 0.7168786 + 0.0606169 = 1.
    Matrix3x3 matrix;
    Matrix3x3 inverse;
};

// D50 matrices; the inverses are stored constants, not computed ("ACESp0"'s differs from the
// computed one by up to 9e-5).
const BuiltInSpace kBuiltIn[] = {
    {"sRGB",
     {{{0.4360747, 0.3850649, 0.1430804}, {0.2225045, 0.7168786, 0.0606169}, {0.0139322, 0.0971045, 0.7141733}}},
     {{{3.1338561, -1.6168667, -0.4906146}, {-0.9787684, 1.9161415, 0.033454}, {0.0719453, -0.2289914, 1.4052427}}}},
    {"Adobe RGB",
     {{{0.6097559, 0.2052401, 0.149224}, {0.3111242, 0.625656, 0.0632197}, {0.0194811, 0.0608902, 0.7448387}}},
     {{{1.9624274, -0.6105343, -0.3413404}, {-0.9787684, 1.9161415, 0.033454}, {0.0286869, -0.1406752, 1.3487655}}}},
    {"ZudPhoto",
     {{{0.7976749, 0.1351917, 0.0313534}, {0.2880402, 0.7118741, 0.0000857}, {0.0, 0.0, 0.82521}}},
     {{{1.3459433, -0.2556075, -0.0511118}, {-0.5445989, 1.5081673, 0.0205351}, {0.0, 0.0, 1.2118128}}}},
    {"WideGamut",
     {{{0.7161046, 0.1009296, 0.1471858}, {0.2581874, 0.7249378, 0.0168748}, {0.0, 0.0517813, 0.7734287}}},
     {{{1.4628067, -0.1840623, -0.2743606}, {-0.5217933, 1.4472381, 0.0677227}, {0.0349342, -0.096893, 1.2884099}}}},
    {"BruceRGB",
     {{{0.4941816, 0.3204834, 0.149555}, {0.2521531, 0.6844869, 0.06336}, {0.0157886, 0.0629304, 0.7464909}}},
     {{{2.6502856, -1.2014485, -0.4289936}, {-0.9787684, 1.9161415, 0.033454}, {0.026457, -0.1361227, 1.3458542}}}},
    {"Beta RGB",
     {{{0.6712537, 0.1745834, 0.1183829}, {0.3032726, 0.6637861, 0.0329413}, {0.0, 0.040701, 0.784509}}},
     {{{1.683227, -0.4282363, -0.2360185}, {-0.7710229, 1.7065571, 0.04469}, {0.0400013, -0.0885376, 1.272364}}}},
    {"BestRGB",
     {{{0.6326696, 0.2045558, 0.1269946}, {0.2284569, 0.7373523, 0.0341908}, {0.0, 0.0095142, 0.8156958}}},
     {{{1.7552599, -0.4836786, -0.253}, {-0.5441336, 1.5068789, 0.0215528}, {0.0063467, -0.0175761, 1.2256959}}}},
    {"Rec2020",
     {{{0.6734241, 0.1656411, 0.1251286}, {0.2790177, 0.6753402, 0.0456377}, {-0.00193, 0.0299784, 0.797333}}},
     {{{1.6473376, -0.3935675, -0.2359961}, {-0.6826036, 1.6475887, 0.012819}, {0.0296524, -0.0628993, 1.2531279}}}},
    {"ACESp0",
     {{{0.9908526, 0.0122334, -0.0388654}, {0.3618807, 0.72255045, -0.0843859}, {-0.0027093, 0.0082323, 0.819688}}},
     {{{1.0158332, -0.01772807, 0.04634052}, {-0.50781231, 1.39131494, 0.11915641}, {0.00845768, -0.01403193, 1.21893277}}}},
    {"ACESp1",
     {{{0.689697, 0.149944, 0.124559}, {0.284448, 0.671758, 0.043794}, {-0.006043, 0.009998, 0.820945}}},
     {{{1.5932624, -0.352316, -0.222945}, {-0.6759496, 1.639286, 0.01511026}, {0.0199602, -0.0225577, 1.2162833}}}},
};

bool verbose()
{
    return engineSettings().verbose;
}

std::string toUtf8(const QString& name)
{
    const QByteArray bytes = name.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// An unknown name falls back to "sRGB". That entry has to exist, which the constructor sees to;
// without it at() would throw std::out_of_range.
const Matrix3x3& lookup(const std::map<std::string, const Matrix3x3*>& map, const QString& name)
{
    const auto it = map.find(toUtf8(name));
    return *(it != map.end() ? it->second : map.at("sRGB"));
}

// The inverse by cofactors; false for a singular matrix or one that holds no finite numbers (a
// NaN would pass the determinant test, which only compares).
bool invert(const Matrix3x3& a, Matrix3x3& inverse)
{
    for (const auto& row : a) {
        for (double v : row) {
            if (!std::isfinite(v))
                return false;
        }
    }
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1])
        + a[0][1] * (a[1][2] * a[2][0] - a[1][0] * a[2][2]) + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // The limit is absolute, so the scale of the entries counts: a diagonal matrix of 0.001 has
    // determinant 1e-9 and passes, one of 0.0001 has 1e-12 and is refused.
    if (!std::isfinite(det) || std::fabs(det) < 1e-10)
        return false;
    // Filled apart from the output, so the caller's matrix is untouched when a later element turns
    // out not to be finite.
    Matrix3x3 inv;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Cofactor of element (j, i): rows and columns other than j and i, cyclically.
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            // The cyclic indices give each cofactor its sign without a separate factor of -1. For
            // i = 0, j = 1 the rows are 2, 0 and the columns 1, 2, so the element is (a[2][1] *
            // a[0][2] - a[2][2] * a[0][1]) / det.
            inv[size_t(i)][size_t(j)] = (a[size_t(r0)][size_t(c0)] * a[size_t(r1)][size_t(c1)]
                                         - a[size_t(r0)][size_t(c1)] * a[size_t(r1)][size_t(c0)])
                / det;
            if (!std::isfinite(inv[size_t(i)][size_t(j)]))
                return false;
        }
    }
    inverse = inv;
    return true;
}

} // namespace

ICCStore::ICCStore()
{
    for (const BuiltInSpace& space : kBuiltIn) {
        m_workingSpaceMatrices[space.name] = &space.matrix;
        m_workingSpaceInverseMatrices[space.name] = &space.inverse;
    }
}

// A handle is either in the current map or among the retired ones, never in both, so each is
// closed exactly once.
ICCStore::~ICCStore()
{
    for (const auto& entry : m_fileProfiles)
        cmsCloseProfile(entry.second);
    for (cmsHPROFILE profile : m_retiredProfiles)
        cmsCloseProfile(profile);
}

ICCStore* ICCStore::getInstance()
{
    static ICCStore store;
    return &store;
}

// The mutex is held during the file read too, so two threads asking for the same "file:" name open
// it once and share the handle. The whole name with its prefix is the key: "file:/a/b.icc" reads
// "/a/b.icc". A failure is not remembered, so the next request tries the file again.
cmsHPROFILE ICCStore::getProfile(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    const std::string key = toUtf8(name);
    const auto it = m_fileProfiles.find(key);
    if (it != m_fileProfiles.end())
        return it->second;
    if (key.compare(0, 5, "file:") != 0)
        return nullptr;
    cmsHPROFILE profile = openProfileFromData(readFileToString(key.substr(5)));
    if (profile)
        m_fileProfiles[key] = profile;
    return profile;
}

void ICCStore::init(const EngineSettings& settings, const std::string& iccFolder)
{
    // Held to the end of init. scanProfileFolder and loadWorkingSpaces take no lock themselves; a
    // call to getProfile from inside them would deadlock.
    QMutexLocker lock(&m_mutex);
    // No folder is no folder, not the current one.
    m_outputProfileDir = iccFolder.empty() ? std::string() : buildFilename(iccFolder, "output");
    m_userProfileDir = settings.userIccFolder;
    for (const auto& entry : m_fileProfiles)
        m_retiredProfiles.push_back(entry.second);
    // This also drops the entries made for "file:" names, so those files are read anew at the next
    // request.
    m_fileProfiles.clear();
    // The order settles name clashes, because neither the scans nor loadWorkingSpaces replace an
    // entry: an output profile hides a user profile of the same name, and a space from iccFolder
    // hides the user's.
    scanProfileFolder(m_outputProfileDir, m_fileProfiles);
    scanProfileFolder(m_userProfileDir, m_fileProfiles);
    loadWorkingSpaces(iccFolder);
    loadWorkingSpaces(m_userProfileDir);
    // Out-of-gamut colours show as cyan in RGB output.
    cmsUInt16Number alarm[cmsMAXCHANNELS] = {0};
    alarm[1] = 65535;
    alarm[2] = 65535;
    // The codes go to lcms2's global context, so they apply to the whole process and not just to
    // profiles from this store.
    cmsSetAlarmCodes(alarm);
}

void ICCStore::addWorkingSpace(const std::string& name, const Matrix3x3& matrix, const Matrix3x3& inverse)
{
    // Each matrix has its own heap block. When the vector grows, only the owning pointers move, so
    // the addresses kept in the maps stay good; storing matrices by value would leave them
    // dangling.
    m_extraMatrices.push_back(std::make_unique<Matrix3x3>(matrix));
    const Matrix3x3* m = m_extraMatrices.back().get();
    m_extraMatrices.push_back(std::make_unique<Matrix3x3>(inverse));
    const Matrix3x3* inv = m_extraMatrices.back().get();
    m_workingSpaceMatrices[name] = m;
    m_workingSpaceInverseMatrices[name] = inv;
}

// Expects an object whose "working_spaces" lists entries with a "name" and either nine numbers in
// "matrix" or a profile in "file"; "matrix" wins when both are there. A malformed entry ends the
// read with false, but spaces added before it stay. A space whose profile gives no matrix, or
// whose matrix has no inverse, is skipped and reading goes on.
bool ICCStore::loadWorkingSpaces(const std::string& folder)
{
    // An empty folder would name "workingspaces.json" in whatever folder the program was started
    // from; the program never means that one.
    if (folder.empty())
        return false;
    const bool talk = verbose();
    const std::string path = buildFilename(folder, "workingspaces.json");
    if (talk)
        std::cout << "trying to load extra working spaces from " << path << std::flush;
    std::string text = readFileToString(path);
    if (text.empty()) {
        if (talk)
            std::cout << " FAIL" << std::endl;
        return false;
    }
    // Works in place, hence the writable, non-empty string. It also strips comments, which
    // cJSON_Parse would reject, and ends the shortened text with a new zero; c_str() below
    // therefore shows the parser just the minified part.
    cJSON_Minify(&text[0]);
    // Frees the whole tree on each return below. The items taken from it are borrowed, which is
    // why the name is copied into a std::string.
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> root(cJSON_Parse(text.c_str()), &cJSON_Delete);
    if (!root) {
        if (talk)
            std::cout << " FAIL" << std::endl;
        return false;
    }
    const auto parseError = [&] {
        if (talk)
            std::cout << " ERROR in parsing " << path << std::endl;
        return false;
    };
    const cJSON* spaces = cJSON_GetObjectItem(root.get(), "working_spaces");
    if (!spaces)
        return parseError();
    const cJSON* entry = nullptr;
    cJSON_ArrayForEach(entry, spaces)
    {
        const cJSON* nameItem = cJSON_GetObjectItem(entry, "name");
        if (!cJSON_IsString(nameItem) || !nameItem->valuestring)
            return parseError();
        const std::string name = nameItem->valuestring;
        // Tested before the matrix is read, so a file cannot redefine a built-in space, and
        // reading the same file again adds no duplicates.
        if (m_workingSpaceMatrices.count(name))
            continue;
        Matrix3x3 matrix{};
        if (const cJSON* values = cJSON_GetObjectItem(entry, "matrix")) {
            if (!cJSON_IsArray(values) || cJSON_GetArraySize(values) != 9)
                return parseError();
            int i = 0;
            const cJSON* v = nullptr;
            cJSON_ArrayForEach(v, values)
            {
                if (!cJSON_IsNumber(v))
                    return parseError();
                // Row by row: value 5, counted from 0, lands in row 5 / 3 = 1, column 5 % 3 = 2.
                // The size test above keeps i below 9.
                matrix[size_t(i / 3)][size_t(i % 3)] = v->valuedouble;
                ++i;
            }
        } else {
            const cJSON* file = cJSON_GetObjectItem(entry, "file");
            if (!cJSON_IsString(file) || !file->valuestring)
                return parseError();
            if (!loadMatrixFromProfileFile(folder, file->valuestring, matrix)) {
                if (talk)
                    std::cout << "Could not find suitable matrix for working space: " << name << std::endl;
                continue;
            }
        }
        Matrix3x3 inverse{};
        // Done before anything is filed, so a space from a file enters the maps only with finite
        // entries in both directions.
        if (!invert(matrix, inverse)) {
            if (talk)
                std::cout << "Matrix for working space: " << name << " is not invertible, skipping" << std::endl;
            continue;
        }
        addWorkingSpace(name, matrix, inverse);
        if (talk) {
            std::cout << "Added working space: " << name << std::endl;
            std::cout << "  matrix: [";
            for (const auto& row : matrix) {
                std::cout << " [";
                for (double v : row)
                    std::cout << " " << v;
                std::cout << "]";
            }
            std::cout << " ]" << std::endl;
        }
    }
    if (talk)
        std::cout << " OK" << std::endl;
    return true;
}

const Matrix3x3& ICCStore::workingSpaceMatrix(const QString& name) const
{
    return lookup(m_workingSpaceMatrices, name);
}

const Matrix3x3& ICCStore::workingSpaceInverseMatrix(const QString& name) const
{
    return lookup(m_workingSpaceInverseMatrices, name);
}

std::string readFileToString(const std::string& path)
{
    const QString name = QString::fromUtf8(path.data(), int(path.size()));
    // Only plain files (resource files included): a FIFO or a device would block or never end.
    const QByteArray bytes = RegularFile::read(name, kMaxProfileBytes, false);
    return std::string(bytes.constData(), size_t(bytes.size()));
}

bool loadMatrixFromProfileFile(const std::string& folder, const std::string& fileName, Matrix3x3& matrix)
{
    const std::string path = isAbsolutePath(fileName) ? fileName : buildFilename(folder, fileName);
    cmsHPROFILE profile = openProfileFromData(readFileToString(path));
    if (!profile)
        return false;
    // lcms2 counts grey profiles with a tone curve as matrix shapers too, and those have no
    // colorants, so the colour space is tested as well.
    bool ok = cmsGetColorSpace(profile) == cmsSigRgbData && cmsIsMatrixShaper(profile);
    const cmsCIEXYZ* colorants[3] = {nullptr, nullptr, nullptr};
    if (ok) {
        colorants[0] = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigRedColorantTag));
        colorants[1] = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigGreenColorantTag));
        colorants[2] = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigBlueColorantTag));
        ok = colorants[0] && colorants[1] && colorants[2];
    }
    if (ok) {
        // A colorant fills a column: red's X, Y and Z go to matrix[0][0], matrix[1][0] and
        // matrix[2][0], so that the matrix times an RGB vector gives XYZ.
        for (size_t c = 0; c < 3; ++c) {
            matrix[0][c] = colorants[c]->X;
            matrix[1][c] = colorants[c]->Y;
            matrix[2][c] = colorants[c]->Z;
        }
    }
    // The colorant pointers refer to memory owned by the profile, so it may be closed only after
    // their values are copied.
    cmsCloseProfile(profile);
    return ok;
}

void scanProfileFolder(const std::string& folder, std::map<std::string, cmsHPROFILE>& profiles)
{
    if (folder.empty())
        return;
    // Hidden entries too: a profile file named ".icc" is the profile of the empty name.
    QDirIterator it(QString::fromUtf8(folder.data(), int(folder.size())), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString fileName = it.fileName();
        if (fileName.size() < 4)
            continue;
        const QString extension = fileName.right(4).toLower();
        if (extension != QLatin1String(".icc") && extension != QLatin1String(".icm"))
            continue;
        const std::string name = toUtf8(fileName.left(fileName.size() - 4));
        cmsHPROFILE profile = openProfileFromData(readFileToString(toUtf8(path)));
        if (!profile)
            continue;
        // When the name is taken, emplace keeps the old entry and the new handle has no owner, so
        // it is closed here. "A.icc" and "A.icm" in one folder both mean "A"; the first one the
        // iterator reaches stays.
        if (!profiles.emplace(name, profile).second)
            cmsCloseProfile(profile);
    }
}
