#pragma once

#include "raw/color/Matrix3x3.h"

#include <QMutex>
#include <QString>

#include <lcms2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct EngineSettings;

// The raw engine's registry of colour spaces: the working spaces with their matrices to and from
// XYZ (D50), ten built in and more from "workingspaces.json", and the ICC profiles of the
// profile folders by name. Names compare byte by byte (UTF-8). The working-space maps change
// only in construction and init, so their lookups take no lock; profile lookups and init share
// one non-recursive mutex.
class ICCStore {
public:
    // The process-wide store, built on first use (thread-safe).
    static ICCStore* getInstance();

    // The profile of that name, or for "file:" plus a path, that file's profile (read on the
    // first request that opens it). Null otherwise. The store keeps the handle.
    cmsHPROFILE getProfile(const QString& name);

    // Once at engine start: files the profiles of iccFolder/output and of the user's folder,
    // reads both folders' "workingspaces.json" and sets lcms2's alarm codes.
    void init(const EngineSettings& settings, const std::string& iccFolder);

    // Adds the new working spaces of folder/"workingspaces.json"; true when the file was read to
    // its end. Messages go to standard output when the engine is verbose.
    bool loadWorkingSpaces(const std::string& folder);

    // Working space to XYZ; the "sRGB" matrix for a name the store does not hold.
    const Matrix3x3& workingSpaceMatrix(const QString& name) const;
    // XYZ to the working space; the "sRGB" one for a name the store does not hold.
    const Matrix3x3& workingSpaceInverseMatrix(const QString& name) const;

    ~ICCStore();
    ICCStore(const ICCStore&) = delete;
    ICCStore& operator=(const ICCStore&) = delete;

private:
    ICCStore();
    void addWorkingSpace(const std::string& name, const Matrix3x3& matrix, const Matrix3x3& inverse);

    std::map<std::string, const Matrix3x3*> m_workingSpaceMatrices;
    std::map<std::string, const Matrix3x3*> m_workingSpaceInverseMatrices;
    std::vector<std::unique_ptr<Matrix3x3>> m_extraMatrices;
    std::string m_outputProfileDir;
    std::string m_userProfileDir;
    std::map<std::string, cmsHPROFILE> m_fileProfiles;
    // Handles of an earlier init: callers may still hold them, so they close with the store.
    std::vector<cmsHPROFILE> m_retiredProfiles;
    QMutex m_mutex;
};

// The whole file as bytes; empty when it cannot be read, is no plain file or is larger than any
// ICC profile the engine takes (64 MiB).
std::string readFileToString(const std::string& path);

// The colorants of an RGB matrix-shaper profile file as matrix columns; false, matrix untouched,
// for anything else. A relative fileName is taken inside folder.
bool loadMatrixFromProfileFile(const std::string& folder, const std::string& fileName, Matrix3x3& matrix);

// Files every ".icc"/".icm" profile directly in folder under its name without the extension;
// names already in profiles keep their entry.
void scanProfileFolder(const std::string& folder, std::map<std::string, cmsHPROFILE>& profiles);
