/*
 * Writes colours as fixed-width hex digits, converting them to RGB first, and reads them back
 * through one digit scanner that both parsers share, so their rules differ only in the digit
 * count.
 */
#include "common/pickers/ColorHexText.h"

namespace {

QString hexByte(int v)
{
    return QStringLiteral("%1").arg(v & 0xff, 2, 16, QLatin1Char('0'));
}

// The digits after at most one "#", when there are exactly count of them.
bool readDigits(const QString& text, int count, quint32* value)
{
    QStringRef digits(&text);
    if (digits.startsWith(QLatin1Char('#')))
        digits = digits.mid(1);
    if (digits.size() != count)
        return false;
    quint32 v = 0;
    for (const QChar c : digits) {
        const ushort u = c.unicode();
        int d;
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        else
            return false;
        // Each digit pushes the earlier ones up four bits: "1f" gives 1, then 1 * 16 + 15 = 31.
        // Eight digits, the longest count asked for, just fill the 32 bits.
        v = (v << 4) | quint32(d);
    }
    *value = v;
    return true;
}

} // namespace

QString toHexRgb(const QColor& color)
{
    const QColor c = color.toRgb();
    return hexByte(c.red()) + hexByte(c.green()) + hexByte(c.blue());
}

QString toHexArgb(const QColor& color)
{
    return hexByte(color.toRgb().alpha()) + toHexRgb(color);
}

bool parseHexRgb(const QString& text, QColor* color)
{
    quint32 v = 0;
    if (!readDigits(text, 6, &v))
        return false;
    if (color)
        *color = QColor(int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff), 255);
    return true;
}

bool parseHexArgb(const QString& text, QColor* color)
{
    quint32 v = 0;
    if (!readDigits(text, 8, &v))
        return false;
    // Alpha is the top byte, so "80ff0000" reads as alpha 128 and red 255.
    if (color)
        *color = QColor(int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff), int(v >> 24));
    return true;
}
