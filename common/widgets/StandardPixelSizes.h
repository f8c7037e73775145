#pragma once

#include <QList>

// The preset pixel lengths the size editors offer, ascending.
QList<int> standardPixelSizes();
