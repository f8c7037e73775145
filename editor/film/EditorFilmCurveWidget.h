#pragma once

#include "editor/film/EditorFilmLookListPage.h"

// The film looks page: a grid of looks (built-in looks and the ".acv" presets of the free and
// zud folders), each rendered from the photo, with a strength slider. The duotone instance
// lists the same looks and sends them as duotone layers.
class EditorFilmCurveWidget : public EditorFilmLookListPage {
    Q_OBJECT
public:
    explicit EditorFilmCurveWidget(bool duotone, QWidget* parent = nullptr);

    QString filterTitle() const override;
    bool isDuotone() const { return m_duotone; }

    // The ".acv" presets directly in a folder, one entry each, in listing order.
    static QList<FilmCurveItem*> listCurveFolder(const QString& folder);

public slots:
    void loadData() override;

protected:
    QString taskName() const override { return QStringLiteral("Film"); }
    QString modeName() const override;
    QString storedSelection(const QString& path) const override;

private:
    bool m_duotone = false;
};
