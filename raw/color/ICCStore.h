#pragma once

#include "raw/color/Matrix3x3.h"

#include <QMap>
#include <QString>

// The raw engine's profile store: the working spaces' matrices to and from XYZ (D50).
class ICCStore {
public:
    // The process-wide store, built on first use (thread-safe).
    static ICCStore* getInstance();

    // Working space to XYZ; the "sRGB" matrix for a name the store does not hold.
    const Matrix3x3& workingSpaceMatrix(const QString& name) const;
    // XYZ to the working space; the "sRGB" one for a name the store does not hold.
    const Matrix3x3& workingSpaceInverseMatrix(const QString& name) const;

private:
    ICCStore();

    QMap<QString, Matrix3x3> m_matrices;
    QMap<QString, Matrix3x3> m_inverseMatrices;
};
