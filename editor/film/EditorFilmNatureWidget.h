#pragma once

#include "editor/film/EditorFilmPictureWidget.h"

// The nature page of the light pages: pictures of sky, rain, snow and light laid over the photo
// in "screen" mode.
class EditorFilmNatureWidget : public EditorFilmPictureWidget {
    Q_OBJECT
public:
    explicit EditorFilmNatureWidget(QWidget* parent = nullptr);

    QString filterTitle() const override;
    bool acceptsProperty(const ActionProperty& property) const override;

protected:
    QString taskName() const override { return QStringLiteral("Nature"); }
    QString layerMode() const override { return QStringLiteral("Overlay"); }
    QString rootFolder() const override { return QStringLiteral(":/res/overlay/nature"); }
    QStringList fileFilters() const override;
    QVariant itemData(const QMap<QString, QString>& categoryProperties) const override;
    void addParameters(QVariantMap* parameters) const override;
};
