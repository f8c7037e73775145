/*
 * Sorts typed text into refused, unfinished and acceptable; SaveLocationWidget also uses the dot
 * test directly.
 */
#include "image/save/SaveNameValidator.h"

SaveNameValidator::SaveNameValidator(bool dotNames, QObject* parent)
    : QValidator(parent)
    , m_dotNames(dotNames)
{
}

bool SaveNameValidator::hasForbiddenCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('?')
            || c == QLatin1Char('*') || c.isNull())
            return true;
    }
    return false;
}

bool SaveNameValidator::isDotName(const QString& text)
{
    // Surrounding spaces do not hide a dot name: " .. " counts too.
    const QString t = text.trimmed();
    return t == QLatin1String(".") || t == QLatin1String("..");
}

QValidator::State SaveNameValidator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos)
    if (hasForbiddenCharacter(input))
        return Invalid;
    // Not Invalid, since a name such as ".cache" has to pass through a lone "." while it is typed.
    if (!m_dotNames && isDotName(input))
        return Intermediate;
    return Acceptable;
}
