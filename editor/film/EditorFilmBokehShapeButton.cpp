/*
 * Ties the shape button to the bokeh folder: it names the default shape, opens the bokeh popup and
 * derives the companion pictures' paths from the chosen file name.
 */
#include "editor/film/EditorFilmBokehShapeButton.h"

#include "common/shell/Resources.h"
#include "editor/film/EditorFilmBokehShapeListPopup.h"

#include <QFileInfo>

EditorFilmBokehShapeButton::EditorFilmBokehShapeButton(QWidget* parent)
    : EditorFilmShapeButton(parent, shapeRoot() + QStringLiteral("/free/bshape_t-001-circle.png"), 3)
{
}

QString EditorFilmBokehShapeButton::shapeRoot()
{
    return toResourceUrl(QStringLiteral(":/res/filter/bshape"));
}

QStringList EditorFilmBokehShapeButton::shapeSet() const
{
    const QFileInfo info(m_filePath);
    const QString folder = info.path();
    QString base = info.completeBaseName();
    base.replace(QStringLiteral("bshape_t"), QStringLiteral("bshape"));
    // The suffix is taken without its dot, since the numbers below bring their own.
    const QString suffix = m_filePath.mid(m_filePath.lastIndexOf(QLatin1Char('.')) + 1);
    QStringList set{m_filePath};
    // The paths are built from the name alone; whether the files exist is not checked.
    for (const char* number : {"-001.", "-002.", "-003."})
        set.append(folder + QLatin1Char('/') + base + QLatin1String(number) + suffix);
    return set;
}

EditorFilmShapeListPopup* EditorFilmBokehShapeButton::createPopup()
{
    return new EditorFilmBokehShapeListPopup(window());
}
