/*
 * Fills in the hooks of the shared picture page for light pictures: the list delegate, the file
 * patterns, a thumbnail factor per category and two fixed layer parameters. The factor from
 * itemData() is what EditorFilmNatureItemDelegate reads as its enlargement.
 */
#include "editor/film/EditorFilmNatureWidget.h"

#include "common/shell/Themes.h"
#include "editor/film/EditorFilmNatureItemDelegate.h"
#include "editor/filter/ColorUtil.h"

EditorFilmNatureWidget::EditorFilmNatureWidget(QWidget* parent)
    : EditorFilmPictureWidget(new EditorFilmNatureItemDelegate, parent)
{
}

QString EditorFilmNatureWidget::filterTitle() const
{
    return tr("filter/nature");
}

bool EditorFilmNatureWidget::acceptsProperty(const ActionProperty& property) const
{
    if (property.value(QStringLiteral("mode")).toString() != QLatin1String("Overlay"))
        return false;
    // Layers stored before the tab key existed are known by their picture's folder.
    if (property.contains(QStringLiteral("tab")) && property.value(QStringLiteral("tab")).toString() == QLatin1String("Nature"))
        return true;
    // A tab with another value does not rule the layer out; the folder in its path can still claim
    // it.
    return property.value(QStringLiteral("path")).toString().contains(QLatin1String("overlay/nature"));
}

QStringList EditorFilmNatureWidget::fileFilters() const
{
    return {QStringLiteral("*.png"), QStringLiteral("*.jpg")};
}

QVariant EditorFilmNatureWidget::itemData(const QMap<QString, QString>& categoryProperties) const
{
    const auto it = categoryProperties.constFind(QStringLiteral("thumbscale"));
    // No key gives 1 and unreadable text gives 0; the delegate draws both unenlarged.
    return it == categoryProperties.constEnd() ? 1 : it.value().trimmed().toInt();
}

void EditorFilmNatureWidget::addParameters(QVariantMap* parameters) const
{
    parameters->insert(QStringLiteral("blend"), ColorUtil::blendModeName(ColorUtil::Screen));
    parameters->insert(QStringLiteral("reverseorder"), false);
}
