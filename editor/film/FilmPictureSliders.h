#pragma once

class CoSliderBox;
class QGridLayout;
class QWidget;

// The sliders of the pages that lay a picture over the photo: "amount" and "scale (%)", then
// the "X (%)" and "Y (%)" offsets that move an overflowing picture.
struct FilmPictureSliders {
    CoSliderBox* amount = nullptr;
    CoSliderBox* scale = nullptr;
    CoSliderBox* x = nullptr;
    CoSliderBox* y = nullptr;

    // Rows 1 to 4 of grid, each slider in column 1 spanning columnSpan columns, their spin boxes
    // of one width; amount starts at the given value, scale at 100 and the offsets at 0.
    static FilmPictureSliders add(QGridLayout* grid, QWidget* parent, int amount, int columnSpan);
};
