#include "common/widgets/DashPattern.h"

#include <QPainterPath>
#include <QPen>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <limits>

namespace {

// Longer dashes or gaps than this look the same on any line the program draws, and the stroker
// stays cheap; negative lengths mean nothing to it.
constexpr int kMaxDashLength = 4096;

} // namespace

void applyDashPattern(QPen& pen, const QString& pattern)
{
    const QStringList parts = pattern.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QVector<qreal> dashes;
    dashes.reserve(parts.size());
    qreal dashLength = 0;
    for (const QString& part : parts) {
        const int value = qBound(0, part.toInt(nullptr, 10), kMaxDashLength);
        if (dashes.size() % 2 == 0)
            dashLength += value;
        dashes << value;
    }
    // Without any dash length the line would vanish (and all zeros would never advance the
    // stroker): such a pattern draws solid.
    if (dashes.size() > 1 && dashLength > 0)
        pen.setDashPattern(dashes);
    else
        pen.setStyle(Qt::SolidLine);
}

double dashRepetitions(const QPainterPath& path, const QVector<qreal>& pattern, qreal width)
{
    qreal length = 0;
    for (qreal v : pattern)
        length += std::max<qreal>(v, 0) * (width > 0 ? width : 1);
    const double repetitions = path.length() / length;
    return length > 0 && repetitions >= 0 ? repetitions : std::numeric_limits<double>::infinity();
}
