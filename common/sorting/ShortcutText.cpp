#include "common/sorting/ShortcutText.h"

QString shortcutText(const QKeySequence& sequence)
{
    // Return and Escape keep their untranslated names in every language.
    const bool portable = sequence.count() == 1
        && (sequence[0] == Qt::Key_Return || sequence[0] == Qt::Key_Escape);
    const QString text = sequence.toString(portable ? QKeySequence::PortableText : QKeySequence::NativeText);
    return QStringLiteral(" (") + text + QStringLiteral(")");
}

QString shortcutPairText(const QKeySequence& first, const QKeySequence& second)
{
    return QStringLiteral(" (") + first.toString(QKeySequence::NativeText) + QStringLiteral(",")
        + second.toString(QKeySequence::NativeText) + QStringLiteral(")");
}
