#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The symbol picker's eight categories. A glyph text splits at "," into groups and each group
// at " " into glyphs, empty parts kept.
namespace SymbolSets {

struct Category {
    QString name;
    QString glyphs;
};
const QVector<Category>& categories();
// The groups of one glyph text, each a list of glyphs.
QVector<QStringList> groups(const QString& glyphText);

// The glyph chosen last, marked when the picker opens again; empty at start.
QString lastSymbol();
void setLastSymbol(const QString& symbol);

} // namespace SymbolSets
