/*
 * Builds four labelled slider rows in the caller's grid; the widgets are created as children of
 * the given parent, so the returned struct owns nothing.
 */
#include "editor/film/FilmPictureSliders.h"

#include "common/widgets/CoSliderBox.h"

#include <QGridLayout>
#include <QLabel>

FilmPictureSliders FilmPictureSliders::add(QGridLayout* grid, QWidget* parent, int amount, int columnSpan)
{
    const auto row = [&](int at, const QString& label, double lo, double mid, double hi, double value) {
        grid->addWidget(new QLabel(label, parent), at, 0);
        auto* box = new CoSliderBox(false, parent);
        // The range goes in before the value, so the start value meets the row's own limits, such
        // as 100 to 200 for scale.
        box->setRange(lo, mid, hi);
        box->setValue(value);
        grid->addWidget(box, at, 1, 1, columnSpan);
        return box;
    };
    FilmPictureSliders sliders;
    sliders.amount = row(1, QObject::tr("amount"), 0, 50, 100, amount);
    sliders.scale = row(2, QObject::tr("scale") + QStringLiteral(" (%)"), 100, 150, 200, 100);
    sliders.x = row(3, QObject::tr("X (%)"), -50, 0, 50, 0);
    sliders.y = row(4, QObject::tr("Y (%)"), -50, 0, 50, 0);
    CoSliderBox::alignSpinBoxWidths({sliders.amount, sliders.scale, sliders.x, sliders.y});
    return sliders;
}
