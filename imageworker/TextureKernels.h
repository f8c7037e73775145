#pragma once

#include <QVariantMap>

// Brightness textures of object overlays: each non-transparent premultiplied pixel of "src"
// moves by the deviation of the texture's red value from "base", scaled by "amount", and lands
// in "dst" (which may be the same buffer). "Texture" lifts dark pixels by their headroom;
// "TextureOther" scales every pixel by its own lightness.
void imageKernelTexture(const QVariantMap& band);
void imageKernelTextureOther(const QVariantMap& band);
