/*
 * Holds the control tables of the tone-mapping operators and the operator menu, and turns a table
 * into Qt containers. An operator type string selects a table; its rows become either a list of
 * maps describing the controls or a map of typed default values. The defaults are built from that
 * same list, so both views agree. Everything in the tables is text, and a row's control type
 * decides how its default is parsed. Tables carry no length and rely on a closing row with an
 * empty name.
 */
#include "editor/workers/TonemapCatalogue.h"

#include <cstring>

namespace {

// The three rows that open most tables; only the default amount and the skin tone default vary.
// Both arguments must be string literals, because they land in const char* fields. The last row
// has no trailing comma, so each use supplies it.
#define DMX_TONEMAP_COMMON(amount, skin)                                                                  \
    {"amount", "amount", "sliderint", "0,   100", amount, ""},                                          \
        {"skintones", "filteroption/protectskintones", "checkbox", "", skin, ""},                       \
        {"bluetones", "filteroption/protectbluetones", "checkbox", "", "false", ""}

// Range texts may hold two numbers or three, as for brightness; they are handed on as text and not
// parsed here.
const TonemapParameterRow kReinhard05[] = {
    DMX_TONEMAP_COMMON("50", "false"),
    {"gamma", "gamma", "slider", "0.1, 1.0", "0.6", ""},
    {"brightness", "brightness", "slider", "-20, 0, 20", "2.4", ""},
    {"chadapt", "chadapt", "slider", "0.0, 1.0", "0.1", ""},
    {"liadapt", "liadapt", "slider", "0.0, 1.0", "0.9", ""},
    {"", "", "", "", "", ""},
};

// num, low and high follow usescale, whose default is false, so they start disabled. phi is typed
// "float" and its default is stored as a float, while the slider rows give doubles.
const TonemapParameterRow kReinhard02[] = {
    DMX_TONEMAP_COMMON("50", "true"),
    {"gamma", "gamma", "slider", "0.1, 1.0", "0.7", ""},
    {"key", "key", "slider", "0.0, 20.0", "0.9", ""},
    {"phi", "phi", "float", "0.0, 100.0", "33.0", ""},
    {"usescale", "usescale", "bool", "", "false", ""},
    {"num", "num", "int", "1, 32", "30", "usescale"},
    {"low", "low", "int", "1, 100", "30", "usescale"},
    {"high", "high", "int", "1, 100", "30", "usescale"},
    {"", "", "", "", "", ""},
};

// detail is an "int" here, so its default is the integer 3; the row of the same name in the
// mantiuk06 table is a slider and gives a double.
const TonemapParameterRow kFattal02[] = {
    DMX_TONEMAP_COMMON("50", "false"),
    {"gamma", "gamma", "slider", "0.1, 1.0", "0.4", ""},
    {"alpha", "alpha", "slider", "0.01, 2.0", "0.5", ""},
    {"beta", "beta", "slider", "0.1, 2.0", "0.9", ""},
    {"saturation", "saturation", "slider", "0.0, 1.0, 1.5", "0.8", ""},
    {"noise", "noise", "slider", "0, 1.0", "0.3", ""},
    {"detail", "detail", "int", "1, 3", "3", ""},
    {"", "", "", "", "", ""},
};

const TonemapParameterRow kDurand[] = {
    DMX_TONEMAP_COMMON("50", "false"),
    {"gamma", "gamma", "slider", "0.1, 1.0", "0.35", ""},
    {"contrast", "contrast", "slider", "0.0, 10.0", "5.0", ""},
    {"sigmas", "sigmas", "slider", "0.0, 100.0", "2.0", ""},
    {"sigmar", "sigmar", "slider", "0.01, 1.0", "0.2", ""},
    {"", "", "", "", "", ""},
};

const TonemapParameterRow kDrago[] = {
    DMX_TONEMAP_COMMON("50", "false"),
    {"gamma", "gamma", "slider", "0.1, 1.0", "0.7", ""},
    {"bias", "bias", "slider", "0.0, 1.0", "0.85", ""},
    {"", "", "", "", "", ""},
};

// Spells out the three common rows instead of using the macro. lc follows simple inverted: simple
// defaults to true, so lc starts disabled.
const TonemapParameterRow kAshikhmin[] = {
    {"amount", "amount", "sliderint", "0, 100", "50", ""},
    {"skintones", "filteroption/protectskintones", "checkbox", "", "false", ""},
    {"bluetones", "filteroption/protectbluetones", "checkbox", "", "false", ""},
    {"gamma", "gamma", "slider", "0.1, 1.0", "0.45", ""},
    {"simple", "simple", "bool", "", "true", ""},
    {"lc", "lc", "float", "0.0, 1.0", "0.3", "-simple"},
    {"eq", "eq", "int", "", "4", ""},
    {"", "", "", "", "", ""},
};

// The contrast control is keyed "scale" and only its label key is "contrast", so its default must
// be looked up under "scale". This operator has a table but no entry in the menu below.
const TonemapParameterRow kMantiuk06[] = {
    DMX_TONEMAP_COMMON("100", "false"),
    {"gamma", "gamma", "slider", "0.1, 5.0", "0.5", ""},
    {"scale", "contrast", "slider", "0.01, 1.0", "1.0", ""},
    {"saturation", "saturation", "slider", "0.0, 2.0", "2.0", ""},
    {"detail", "detail", "slider", "1.0, 99.0", "1.0", ""},
    {"conteq", "conteq", "checkbox", "", "false", ""},
    {"", "", "", "", "", ""},
};

// "alpha" is a decimal (range 0.1 to 10, default 5.0, read by the worker as a float); typed as
// an integer its texts would parse to 0, so it is typed "float".
const TonemapParameterRow kFerradans11[] = {
    DMX_TONEMAP_COMMON("100", "false"),
    {"gamma", "gamma", "slider", "0.1, 1.0", "0.3", ""},
    {"rho", "rho", "slider", "-10.0, 0.0, 10.0", "-2.0", ""},
    {"alpha", "alpha", "float", "0.1, 10.0", "5.0", ""},
    {"", "", "", "", "", ""},
};

// A related text can name several parameters separated by commas. acon and brod depend on both
// local and autolum, each inverted; both default to false, so neither holds the two controls back
// at the start.
const TonemapParameterRow kPattanaik00[] = {
    DMX_TONEMAP_COMMON("50", "true"),
    {"gamma", "gamma", "slider", "0.1, 1.0", "0.4", ""},
    {"multiplier", "multiplier", "slider", "0.0, 1000.0", "50.0", ""},
    {"local", "local", "bool", "", "false", ""},
    {"autolum", "autolum", "bool", "", "false", "-local"},
    {"acon", "acon", "slider", "0.01, 1.0", "0.25", "-local,-autolum"},
    {"brod", "brod", "slider", "0.01, 1.0", "0.30", "-local,-autolum"},
    {"", "", "", "", "", ""},
};

const TonemapParameterRow kMai[] = {
    DMX_TONEMAP_COMMON("50", "true"),
    {"gamma", "gamma", "slider", "0.1, 1.0", "0.55", ""},
    {"", "", "", "", "", ""},
};

// Has no skin tone or blue tone rows, so the default map for this operator lacks those two keys.
const TonemapParameterRow kLaplacian[] = {
    {"amount", "amount", "sliderint", "0, 100", "100", ""},
    {"alpha", "alpha", "slider", "0, 1.0", "1.0", ""},
    {"beta", "beta", "slider", "0, 1.0", "0", ""},
    {"sigma", "sigma", "slider", "0.1, 1.0", "0.5", ""},
    {"gamma", "gamma", "slider", "0.1, 1.0", "0.5", ""},
    {"iteration", "iteration", "int", "", "15", ""},
    {"preserve_color", "preserve_color", "checkbox", "", "true", ""},
    {"", "", "", "", "", ""},
};

#undef DMX_TONEMAP_COMMON

// The labels are the HDR page's texts.
const TonemapOperatorMenuEntry kMenu[] = {
    {QT_TRANSLATE_NOOP("EditorPropertyHDR", "none"), ""},
    {QT_TRANSLATE_NOOP("EditorPropertyHDR", "reinhard"), "reinhard05"},
    {QT_TRANSLATE_NOOP("EditorPropertyHDR", "reinhard02"), "reinhard02"},
    {QT_TRANSLATE_NOOP("EditorPropertyHDR", "fattal"), "fattal02"},
    {QT_TRANSLATE_NOOP("EditorPropertyHDR", "durand"), "durand"},
    {QT_TRANSLATE_NOOP("EditorPropertyHDR", "drago"), "drago"},
    {QT_TRANSLATE_NOOP("EditorPropertyHDR", "ashikhmin"), "ashikhmin"},
    {QT_TRANSLATE_NOOP("EditorPropertyHDR", "pattanaik"), "pattanaik00"},
    {QT_TRANSLATE_NOOP("EditorPropertyHDR", "mai"), "mai"},
    {QT_TRANSLATE_NOOP("EditorPropertyHDR", "laplacian"), "laplacian"},
    {"", ""},
};

// Finds a table by exact, case-sensitive name, or gives null for an unknown type. The rows are
// constants that live as long as the program, so the pointer stays valid. A new operator needs an
// entry here, and the type in its menu entry must be spelled the same.
const TonemapParameterRow* tableOf(const QString& type)
{
    const struct {
        const char* type;
        const TonemapParameterRow* rows;
    } tables[] = {
        {"reinhard05", kReinhard05}, {"reinhard02", kReinhard02},   {"fattal02", kFattal02},
        {"durand", kDurand},         {"drago", kDrago},             {"ashikhmin", kAshikhmin},
        {"mantiuk06", kMantiuk06},   {"ferradans11", kFerradans11}, {"pattanaik00", kPattanaik00},
        {"mai", kMai},               {"laplacian", kLaplacian},
    };
    for (const auto& t : tables) {
        if (type == QLatin1String(t.type))
            return t.rows;
    }
    return nullptr;
}

} // namespace

QVariantList tonemapParameterList(const QString& type)
{
    QVariantList list;
    const TonemapParameterRow* row = tableOf(type);
    // The null test covers an unknown type and leaves the list empty; otherwise the walk stops at
    // the closing row, without which it would run past the array.
    for (; row && row->name[0] != '\0'; ++row)
        list.append(QVariantMap{{"name", QString::fromLatin1(row->name)},
                                {"dispname", QString::fromLatin1(row->dispname)},
                                {"type", QString::fromLatin1(row->type)},
                                {"def", QString::fromLatin1(row->def)},
                                {"range", QString::fromLatin1(row->range)},
                                {"related", QString::fromLatin1(row->related)}});
    return list;
}

// Converts each default by its control type. For fattal02, amount "50" becomes the integer 50,
// gamma "0.4" the double 0.4 and skintones "false" the boolean false. An unknown type yields a map
// holding only "type".
QVariantMap tonemapDefaultParameters(const QString& type)
{
    QVariantMap defaults;
    for (const QVariant& item : tonemapParameterList(type)) {
        const QVariantMap row = item.toMap();
        const QString kind = row.value("type").toString();
        const QString text = row.value("def").toString();
        const QString name = row.value("name").toString();
        // A control type missing from this chain adds no default, so a new kind of control needs a
        // branch here.
        if (kind == "int" || kind == "sliderint")
            defaults.insert(name, text.toInt(nullptr, 10));
        else if (kind == "double" || kind == "slider")
            defaults.insert(name, text.toDouble());
        else if (kind == "float")
            defaults.insert(name, text.toFloat());
        else if (kind == "bool" || kind == "checkbox")
            defaults.insert(name, text == "true");
    }
    // Inserted last, so the operator type would replace a parameter that was itself named "type".
    defaults.insert("type", type);
    return defaults;
}

// The labels are untranslated keys, since QT_TRANSLATE_NOOP only marks them; showing them takes a
// lookup in the "EditorPropertyHDR" context. The array is static and must not be freed.
const TonemapOperatorMenuEntry* tonemapOperatorMenu()
{
    return kMenu;
}
