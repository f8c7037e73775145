/*
 * Holds the symbol tables as packed text, splits a packed text into groups of glyphs on request,
 * and remembers the last chosen symbol while the program runs. The tables stay constant once
 * built, while the remembered symbol can change and is therefore guarded by a mutex.
 */
#include "editor/decor/SymbolSets.h"

#include <QMutex>

namespace SymbolSets {

const QVector<Category>& categories()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // reference. Comma and space separate the entries and so cannot be glyphs themselves.
    static const QVector<Category> rows = {
        {QStringLiteral("NUMBER"), QStringLiteral("❶ ❷ ❸ ❹ ❺ ❻ ❼ ❽ ❾ ❿ ⓫ ⓬ ⓭ ⓮ ⓯ ⓰ ⓱ ⓲ ⓳ ⓴,① ② ③ ④ ⑤ ⑥ ⑦ ⑧ ⑨ ⑩ ⑪ ⑫ ⑬ ⑭ ⑮ ⑯ ⑰ ⑱ ⑲ ⑳,➊ ➋ ➌ ➍ ➎ ➏ ➐ ➑ ➒ ➓,➀ ➁ ➂ ➃ ➄ ➅ ➆ ➇ ➈ ➉,⓵ ⓶ ⓷ ⓸ ⓹ ⓺ ⓻ ⓼ ⓽ ⓾,⒈ ⒉ ⒊ ⒋ ⒌ ⒍ ⒎ ⒏ ⒐ ⒑ ⒒ ⒓ ⒔ ⒕ ⒖ ⒗ ⒘ ⒙ ⒚ ⒛,⑴ ⑵ ⑶ ⑷ ⑸ ⑹ ⑺ ⑻ ⑼ ⑽ ⑾ ⑿ ⒀ ⒁ ⒂ ⒃ ⒄ ⒅ ⒆ ⒇,♳ ♴ ♵ ♶ ♷ ♸ ♹ ♺ ♲ ♻,⓪ ⓿ 🄀")},
        {QStringLiteral("ALPAHBET"), QStringLiteral("Ⓐ Ⓑ Ⓒ Ⓓ Ⓔ Ⓕ Ⓖ Ⓗ Ⓘ Ⓙ Ⓚ Ⓛ Ⓜ Ⓝ Ⓞ Ⓟ Ⓠ Ⓡ Ⓢ Ⓣ Ⓤ Ⓥ Ⓦ Ⓧ Ⓨ Ⓩ,ⓐ ⓑ ⓒ ⓓ ⓔ ⓕ ⓖ ⓗ ⓘ ⓙ ⓚ ⓛ ⓜ ⓝ ⓞ ⓟ ⓠ ⓡ ⓢ ⓣ ⓤ ⓥ ⓦ ⓧ ⓨ ⓩ,🄰 🄱 🄲 🄳 🄴 🄵 🄶 🄷 🄸 🄹 🄺 🄻 🄼 🄽 🄾 🄿 🅀 🅁 🅂 🅃 🅄 🅅 🅆 🅇 🅈 🅉,🅰 🅱 🅲 🅳 🅴 🅵 🅶 🅷 🅸 🅹 🅺 🅻 🅼 🅽 🅾 🅿 🆀 🆁 🆂 🆃 🆄 🆅 🆆 🆇 🆈 🆉,🄐 🄑 🄒 🄓 🄔 🄕 🄖 🄗 🄘 🄙 🄚 🄛 🄜 🄝 🄞 🄟 🄠 🄡 🄢 🄣 🄤 🄥 🄦 🄧 🄨 🄩,⒜ ⒝ ⒞ ⒟ ⒠ ⒡ ⒢ ⒣ ⒤ ⒥ ⒦ ⒧ ⒨ ⒩ ⒪ ⒫ ⒬ ⒭ ⒮ ⒯ ⒰ ⒱ ⒲ ⒳ ⒴ ⒵")},
        {QStringLiteral("MATH"), QStringLiteral("Α Β Γ Δ Ε Ζ Η Θ Ι Κ Λ Μ Ν Ξ Ο Π Ρ Σ Τ Υ Φ Χ Ψ Ω,α β γ δ ε ζ η θ ι κ λ μ ν ξ ο π ρ ς σ τ υ φ χ ψ ω,ℤ ℕ ℙ ℚ ℝ ℂ ℍ ℭ ℌ ℑ ℜ ℨ ℬ ℰ ℱ ℋ ℐ ℒ ℳ ℛ ℘ % ‰ ‱")},
        {QStringLiteral("CHARACTER"), QStringLiteral("$ ¢ € ¥ ₠ £ ¤ ₵ ₡ ₳ ฿ ₢ ₫ ₯ ₣ ₲ ₴ ₭ ₥ ₦ ₧ ₱ ₰ ₨ ₪ ₮ ₩,@ © ® ℗ ™ ℠")},
        {QStringLiteral("PUNCTUATIONS"), QStringLiteral("· … ⋯ ⋮ ⋰ ⋱ _ ﹏ ~ 〜 ! ¡ ‼ ❢ ！ ՜ ǃ ⁈ ¿ ⁇ ‽ & ＆ ⅋ ﹠ / \\ ⁄ ¦ |,‹ › « » ( ) { } [ ] 〈 〉 《 》 「 」 『 』 ❛ ❜ ❝ ❞ ‘ ’ “ ” ′ ″ ‴ 〃 ' ʻ ˮ ՚ • ◦ ‣ ⦿ ⦾ ⁃ ◘ ❥ ⁌ ⁍ † ‡ § ¶ ❦ ❡ ⊤ ⊥ ◊ ⁀ ∴ ∵ ※ ⁑ * ⁎ ∗ ⁂ ⌗ ^ ° № º ª ")},
        {QStringLiteral("Keyboard"), QStringLiteral("⌘ ❖ ✲ ⎈ ⎇ ⌥ ⇧ ⇪ 🄰 🅰 ↵ ↩ ⏎ ⌤ ⎋ ⌫ ⌦ ⌧ � ⍰ ☾ ⏏ ⌂ ⇞ ⇟ · ␣ ˽ ␠ ␢ ¶ § ␤")},
        {QStringLiteral("ARROWS"), QStringLiteral("← → ↑ ↓ ⇠ ⇢ ⇡ ⇣,↹ ⇄ ⇤ ⇥ ⇤ ⇥ ↤ ↦,⬅ ➡ ⬆ ⬇ ⇦ ⇨ ⇧ ⇩,◀ ▶ ▲ ▼ ◁ ▷ △ ▽,➩ ➪ ➫ ➬ ➭ ➮ ➯ ➱,➜ ➞ ➔ ➝ ➟ ➠ ➧ ➨ ➤ ➛,➲ ➢ ➣ ➾ ↖ ↘ ↗ ↙ ↺ ↻")},
        {QStringLiteral("ETC"), QStringLiteral("♠ ♣ ♥ ♦ ♤ ♧ ♡ ♢ ,✚ ✖ ✙ ✓ ✘ ✗ × ✕ ☒,★ ☆ ✩ ✪ ⋆ ⍟ ✦ ✧,✵ ✷ ∗ ✶ ✱ ✲ ✻ ✽,○ ● □ ■ ∙ ⋅,☎ ☏ ✂ ✄ ♂ ♀,☀ ☁ ☂ ❅ ❆ ☃,☚ ☛ ☜ ☞ ☝ ☟,♩ ♪ ♫ ♬ ♯ ♭")}};
    return rows;
}

QVector<QStringList> groups(const QString& glyphText)
{
    QVector<QStringList> result;
    // The text "a b,c " gives one group with a and b and one with c and an empty glyph. An empty
    // text gives one group with one empty glyph, so readers have to expect empty strings.
    const QStringList parts = glyphText.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString& part : parts)
        result.append(part.split(QLatin1Char(' '), Qt::KeepEmptyParts));
    return result;
}

namespace {
QMutex g_lastMutex;
QString g_last;
} // namespace

QString lastSymbol()
{
    QMutexLocker lock(&g_lastMutex);
    // The copy is made before the lock is released, so callers never hold a reference to the
    // guarded string.
    return g_last;
}

void setLastSymbol(const QString& symbol)
{
    QMutexLocker lock(&g_lastMutex);
    g_last = symbol;
}

} // namespace SymbolSets
