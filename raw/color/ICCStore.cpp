#include "raw/color/ICCStore.h"

ICCStore::ICCStore()
{
    // Published D50 matrices; the inverses are the stored constants, not computed.
    m_matrices.insert(QStringLiteral("sRGB"), Matrix3x3{{{0.4360747, 0.3850649, 0.1430804},
                                                         {0.2225045, 0.7168786, 0.0606169},
                                                         {0.0139322, 0.0971045, 0.7141733}}});
    m_inverseMatrices.insert(QStringLiteral("sRGB"), Matrix3x3{{{3.1338561, -1.6168667, -0.4906146},
                                                                {-0.9787684, 1.9161415, 0.033454},
                                                                {0.0719453, -0.2289914, 1.4052427}}});
    m_matrices.insert(QStringLiteral("ZudPhoto"), Matrix3x3{{{0.7976749, 0.1351917, 0.0313534},
                                                             {0.2880402, 0.7118741, 0.0000857},
                                                             {0.0, 0.0, 0.82521}}});
    m_inverseMatrices.insert(QStringLiteral("ZudPhoto"), Matrix3x3{{{1.3459433, -0.2556075, -0.0511118},
                                                                    {-0.5445989, 1.5081673, 0.0205351},
                                                                    {0.0, 0.0, 1.2118128}}});
}

ICCStore* ICCStore::getInstance()
{
    static ICCStore store;
    return &store;
}

const Matrix3x3& ICCStore::workingSpaceMatrix(const QString& name) const
{
    const auto it = m_matrices.constFind(name);
    return it != m_matrices.constEnd() ? *it : *m_matrices.constFind(QStringLiteral("sRGB"));
}

const Matrix3x3& ICCStore::workingSpaceInverseMatrix(const QString& name) const
{
    const auto it = m_inverseMatrices.constFind(name);
    return it != m_inverseMatrices.constEnd() ? *it : *m_inverseMatrices.constFind(QStringLiteral("sRGB"));
}
