/*
 * Fills a combo box with fixed resolutions whose numbers travel as unsigned item data, so dpi()
 * and setDpi() need not parse the labels. setDpi() relies on the entries rising from first to
 * last, which the table and the leading 0 entry keep.
 */
#include "common/widgets/DpiComboBox.h"

#include <QCoreApplication>

namespace {
const unsigned kResolutions[] = {72, 96, 100, 120, 144, 150, 160, 170, 180, 200, 240, 300, 320, 350, 400, 500, 600, 1200, 2400};

QString text(const char* key)
{
    return QCoreApplication::translate("DpiComboBox", key);
}
} // namespace

DpiComboBox::DpiComboBox(bool hints, QWidget* parent)
    : QComboBox(parent)
{
    const QString unit = text("metadata/dpi");
    for (unsigned dpi : kResolutions) {
        QString label = QStringLiteral("%1 %2").arg(dpi).arg(unit);
        if (hints && dpi == 72)
            label += QStringLiteral(" - ") + text("resize/monitorresolution");
        else if (hints && dpi == 300)
            label += QStringLiteral(" - ") + text("resize/printerresolution");
        addItem(label, QVariant::fromValue(dpi));
    }
    // Connected after the entries are in, so filling the box does not emit dpiChanged.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) { emit dpiChanged(dpi()); });
}

int DpiComboBox::dpi() const
{
    return int(currentData().toUInt());
}

void DpiComboBox::setDpi(int value)
{
    if (value <= 0)
        value = m_noneEnabled ? 0 : 300;
    const int n = count();
    if (n == 0)
        return;
    auto resolution = [this](int i) { return int(itemData(i).toUInt()); };
    if (value >= resolution(n - 1)) {
        setCurrentIndex(n - 1);
        return;
    }
    // k becomes the first entry above the value: 110 lies 10 from both 100 and 120, and the strict
    // < below picks 120, while 109 gives 9 < 11 and picks 100.
    int k = 0;
    while (k < n && resolution(k) <= value)
        ++k;
    if (k == 0) {
        setCurrentIndex(0);
        return;
    }
    setCurrentIndex(value - resolution(k - 1) < resolution(k) - value ? k - 1 : k);
}

void DpiComboBox::setNoneEnabled(bool enabled)
{
    m_noneEnabled = enabled;
    if (enabled) {
        // Testing for an existing 0 entry keeps repeated calls from adding a second one.
        if (count() == 0 || itemData(0).toUInt() != 0)
            insertItem(0, QCoreApplication::translate("DpiComboBox", "none"), QVariant::fromValue(0u));
    } else if (count() > 0 && int(itemData(0).toUInt()) <= 0) {
        removeItem(0);
    }
}
