#pragma once

#include <lcms2.h>

#include <QByteArray>
#include <QString>

// A 476-byte ICC 2.1 display profile of a linear RGB to XYZ matrix (row-major, rows X, Y, Z):
// gamma 1.0 curves and the matrix's columns as colorants, opened with lcms2. Null when an entry
// is not a number or outside the s15Fixed16 range, or when lcms2 refuses the bytes. A
// description past 27 bytes of UTF-8 is cut at a character boundary. The caller closes the
// handle with cmsCloseProfile.
cmsHPROFILE createProfileFromMatrix(const double (&matrix)[3][3], const QString& description);

// The profile's bytes themselves; empty on the same refusals of the matrix.
QByteArray matrixProfileBytes(const double (&matrix)[3][3], const QString& description);
