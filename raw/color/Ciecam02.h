#pragma once

// The CIECAM02 colour appearance model as the raw engine uses it: single precision, fast
// elementary functions, a chromatic adaptation matrix of its own and a guard in the inverse.
// Tristimulus values are on the scale where the white has Y = 100; hues are in degrees.

// The viewing-condition values for one set of conditions; D is passed through.
void ciecamViewingParameters(float yb, float d, float la, float xw, float yw, float zw, float c, float& n,
                             float& dOut, float& nbb, float& ncb, float& z, float& aw, float& fl);

// X, Y, Z to lightness J, chroma C and hue h (degrees).
void ciecamXyzToJch(float& J, float& C, float& h, float aw, float fl, float x, float y, float z, float xw,
                    float yw, float zw, float c, float nc, float chromaFactor, float nbb, float ncb, float zExp,
                    float d);

// J, C, h (degrees) back to X, Y, Z. J 0 gives results that are not finite.
void ciecamJchToXyz(float& x, float& y, float& z, float J, float C, float h, float xw, float yw, float zw,
                    float c, float nc, float chromaFactor, float nbb, float ncb, float fl, float zExp, float d,
                    float aw);

// The internal steps, exposed for the tests of the model's pieces.
float ciecamLuminanceAdaptation(float la);
float ciecamAchromaticWhite(float xw, float yw, float zw, float d, float fl, float nbb);
float ciecamCompress(float x, float fl);
float ciecamDecompress(float y, float fl);
void ciecamOpponentFromHue(float h, float e, float t, float nbb, float A, float& a, float& b);
