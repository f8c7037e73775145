#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// Colour schemes of picture lists and views, and the options of thumbnail cells.
namespace StyleResource {

class BackgroundStyle {
public:
    BackgroundStyle();
    explicit BackgroundStyle(const QString& name);
    BackgroundStyle(const QString& name, const QMap<QString, QString>& keys);

    QString name;
    QString css;
    QColor color;
    QColor frameColor;
    QColor selectionFrameColor;
    QColor selectionColor;
    QColor selectionBackgroundColor;
    QColor hoverColor;
    QColor hoverBackgroundColor;
};

class IconStyle {
public:
    IconStyle();
    explicit IconStyle(const QVariantMap& map);
    QVariantMap toMap() const;

    bool frame = false;
    bool rotate = false;
    bool fill = false;
    bool spacing = true;
    bool filename = false;
    bool numbering = true;
    bool gpsbadge = false;
};

QList<BackgroundStyle> backgroundStyles();
// Drops the list read from the style resources; the next use reads it again.
void clearBackgroundStyleCache();
QColor parseColor(const QString& text);
BackgroundStyle backgroundStyleFromMap(const QString& themeKey, const QVariantMap& map);
QVariantMap backgroundStyleToMap(const QString& name, QVariantMap map);

// The style file's sections with their keys, in file order (for the tests).
QList<QPair<QString, QMap<QString, QString>>> parseStyleText(const QString& text);

} // namespace StyleResource

Q_DECLARE_METATYPE(StyleResource::BackgroundStyle)
