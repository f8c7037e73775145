#pragma once

#include "editor/film/EditorFilmLookListPage.h"

// The looks page of the film pages: the ".3dl" colour tables of the listed 3D LUT folder, each
// shown as the photo rendered through it, with a strength.
class EditorFilm3dlutWidget : public EditorFilmLookListPage {
    Q_OBJECT
public:
    explicit EditorFilm3dlutWidget(QWidget* parent = nullptr);

    QString filterTitle() const override;

public slots:
    void loadData() override;

protected:
    QString taskName() const override { return QStringLiteral("3dlut"); }
    QString modeName() const override { return QStringLiteral("3dlut"); }
};
