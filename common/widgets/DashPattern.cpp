#include "common/widgets/DashPattern.h"

#include <QPen>
#include <QString>
#include <QStringList>
#include <QVector>

namespace {

// Longer dashes or gaps than this look the same on any line the program draws, and the stroker
// stays cheap; negative lengths mean nothing to it.
constexpr int kMaxDashLength = 4096;

} // namespace

void applyDashPattern(QPen& pen, const QString& pattern)
{
    const QStringList parts = pattern.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    QVector<qreal> dashes;
    dashes.reserve(parts.size());
    qreal sum = 0;
    for (const QString& part : parts) {
        const int value = qBound(0, part.toInt(nullptr, 10), kMaxDashLength);
        dashes << value;
        sum += value;
    }
    // A pattern of nothing but zeros has no length to repeat: the stroker would not advance.
    if (dashes.size() > 1 && sum > 0)
        pen.setDashPattern(dashes);
    else
        pen.setStyle(Qt::SolidLine);
}
