/*
 * Changes the style settings of an editor object and reports each change to its owner. A setter
 * compares, stores, then calls one of the pure virtual hooks; apart from the shadow mode, whose
 * change marks the shadow image itself, dirty marks are set through markDirty. Saving, loading and
 * changeKind walk the settings through forEachSetting. A kind has to be set before loadVariables,
 * because a setting whose kind is still 0 is skipped there.
 */
#include "editor/objects/EditorObjectVariables.h"

#include <algorithm>

// Calls no hook: the hooks are pure virtual, and the derived object that implements them does not
// exist yet at this point.
EditorObjectVariables::EditorObjectVariables() = default;

EditorObjectVariables::~EditorObjectVariables() = default;

// In the order the settings are saved and loaded.
template <typename Self, typename F>
void EditorObjectVariables::forEachSetting(Self& self, F f)
{
    // Passes each setting to f under its concrete type. The generic lambdas below depend on that,
    // since save and load are not virtual and the common base class does not declare them.
    f(self.m_outline);
    f(self.m_shadow);
    f(self.m_longShadow);
    f(self.m_innerGlow);
    f(self.m_innerShadow);
    f(self.m_emboss);
    f(self.m_background);
}

void EditorObjectVariables::setKind(int kind)
{
    // Unlike changeKind, this overwrites values with defaults, so it belongs before loading and
    // not after. No hook is called, so the owner does not learn of the new values from here. A
    // kind outside 1 to 7 is stored but resets nothing.
    m_kind = kind;
    if (kind >= 1 && kind <= 5) {
        m_outline.reset(kind);
        m_longShadow.reset(kind);
        m_shadow.reset(kind);
        m_innerGlow.reset(kind);
        m_innerShadow.reset(kind);
        m_emboss.reset(kind);
        if (kind == 1 || kind == 5)
            m_background.reset(kind);
    } else if (kind == 6 || kind == 7) {
        m_shadow.reset(kind);
    }
}

void EditorObjectVariables::changeKind(int kind)
{
    // Kind 0 is recorded for the object alone: the settings keep the kinds they had, so those with
    // a kind other than 0 are still saved and loaded.
    m_kind = kind;
    if (kind == 0)
        return;
    forEachSetting(*this, [kind](auto& var) { var.kind = kind; });
}

int EditorObjectVariables::shadowModeFromName(const QString& name)
{
    // The comparison is case-sensitive. A name that matches none of the three, such as the text of
    // a missing map entry, becomes NoShadow.
    if (name == QLatin1String("DropShadow"))
        return DropShadow;
    if (name == QLatin1String("OuterShadow"))
        return OuterShadow;
    if (name == QLatin1String("LongShadow"))
        return LongShadow;
    return NoShadow;
}

QString EditorObjectVariables::shadowModeName(int mode)
{
    switch (mode) {
    case DropShadow:
        return QStringLiteral("DropShadow");
    case OuterShadow:
        return QStringLiteral("OuterShadow");
    case LongShadow:
        return QStringLiteral("LongShadow");
    // NoShadow and unknown numbers give a null string, which shadowModeFromName turns back into
    // NoShadow, so the pair survives a round trip.
    default:
        return QString();
    }
}

void EditorObjectVariables::saveVariables(QVariantMap& map) const
{
    map.insert(QStringLiteral("shadowMode"), shadowModeName(m_shadowMode));
    // Settings that do not apply to the object's kind leave no entries in the map.
    forEachSetting(*this, [&map](const auto& var) {
        if (var.kind != 0)
            var.save(map);
    });
}

void EditorObjectVariables::loadVariables(const QVariantMap& map)
{
    // Cleared directly so that setShadowMode below sees a change even when the map names the mode
    // the object already has. Loading OuterShadow into an object in mode 2 goes 2, 0, 2 and still
    // calls shadowModeChanged. That hook runs before the settings are loaded, so an owner reading
    // them there gets the values from before.
    m_shadowMode = NoShadow;
    const int mode = shadowModeFromName(map.value(QStringLiteral("shadowMode")).toString());
    if (mode != NoShadow)
        setShadowMode(mode);
    forEachSetting(*this, [&map](auto& var) {
        if (var.kind != 0)
            var.load(map);
    });
}

void EditorObjectVariables::setShadowMode(int mode)
{
    if (mode == m_shadowMode)
        return;
    m_shadowMode = mode;
    // The shadow setting handles drop and outer shadows only; a long shadow has a setting of its
    // own. Mode 3 is therefore kept in m_shadowMode while m_shadow.mode becomes 0. Both modes and
    // the dirty mark are in place before the hook runs, so the owner can read them.
    m_shadow.mode = mode == DropShadow ? 1 : (mode == OuterShadow ? 2 : 0);
    m_shadow.image.dirty = true;
    shadowModeChanged(mode);
}

bool EditorObjectVariables::isDefault(int group) const
{
    // Compares just what restoreDefaults puts back. Of a colour or brush only the opacity counts,
    // so a red drop shadow with full alpha is still at its defaults, and on/off switches are
    // ignored. Keep the numbers here, in restoreDefaults and in the settings' own defaults in
    // step. An unknown group is never at its defaults.
    switch (group) {
    case 1:
        // Perspective counts only for type 0; with another type a changed perspective does not
        // stop the group from being at its defaults.
        return m_longShadow.angle == 45 && m_longShadow.length == 100 && m_longShadow.brush.opacity() == 255
               && (m_longShadow.type != 0 || m_longShadow.perspective == 0);
    case 2:
        // The default length depends on the setting's own kind, so it is looked up and not written
        // as a constant.
        return m_shadow.dropAngle == 45 && m_shadow.dropLength == EditorObjectShadowVar::defaultDropLength(m_shadow.kind)
               && m_shadow.dropRadius == 0 && m_shadow.dropColor.alpha() == 255;
    case 3:
        return m_shadow.outerLength == EditorObjectShadowVar::defaultOuterLength(m_shadow.kind)
               && m_shadow.outerRadius == EditorObjectShadowVar::defaultOuterRadius(m_shadow.kind)
               && m_shadow.outerColor.alpha() == 255;
    case 4:
        return m_innerGlow.length == 25 && m_innerGlow.radius == 25 && m_innerGlow.color.alpha() == 255;
    case 5:
        return m_innerShadow.radius == 25 && m_innerShadow.angle == 45 && m_innerShadow.offset == 25
               && m_innerShadow.color.alpha() == 255;
    case 6:
        return m_emboss.length == 25 && m_emboss.angle == 45 && m_emboss.brightness == 0 && m_emboss.softness == 0
               && m_emboss.opacity == 50;
    case 7:
        return m_background.brush.opacity() == 255 && m_background.marginLeft == 20 && m_background.marginTop == 20
               && m_background.marginRight == 20 && m_background.marginBottom == 20;
    default:
        return false;
    }
}

void EditorObjectVariables::restoreDefaults(int group)
{
    // Writes the fields directly instead of using the setters, so the owner gets one call with the
    // group's defaults code and not one per field. That call comes even if nothing differed.
    // Colours and brushes keep their hue and regain full opacity.
    switch (group) {
    case 1:
        m_longShadow.angle = 45;
        m_longShadow.length = 100;
        m_longShadow.perspective = 0;
        m_longShadow.brush.setOpacity(255);
        longShadowChanged(9);
        break;
    case 2:
        m_shadow.dropAngle = 45;
        m_shadow.dropLength = EditorObjectShadowVar::defaultDropLength(m_shadow.kind);
        m_shadow.dropRadius = 0;
        m_shadow.dropColor.setAlpha(255);
        // -1 is the value this derived radius starts with in the class, so the result computed
        // from the old setting is dropped before the owner is told.
        m_shadow.dropRadiusEffective = -1.0;
        shadowChanged(8);
        break;
    case 3:
        m_shadow.outerLength = EditorObjectShadowVar::defaultOuterLength(m_shadow.kind);
        m_shadow.outerRadius = EditorObjectShadowVar::defaultOuterRadius(m_shadow.kind);
        m_shadow.outerColor.setAlpha(255);
        m_shadow.outerLengthEffective = -1.0;
        m_shadow.outerRadiusEffective = -1.0;
        shadowChanged(9);
        break;
    case 4:
        m_innerGlow.length = 25;
        m_innerGlow.radius = 25;
        m_innerGlow.color.setAlpha(255);
        innerGlowChanged(5);
        break;
    case 5:
        m_innerShadow.radius = 25;
        m_innerShadow.angle = 45;
        m_innerShadow.offset = 25;
        m_innerShadow.color.setAlpha(255);
        innerShadowChanged(6);
        break;
    case 6:
        m_emboss.length = 25;
        m_emboss.angle = 45;
        m_emboss.brightness = 0;
        m_emboss.softness = 0;
        m_emboss.opacity = 50;
        embossChanged(7);
        break;
    case 7:
        m_background.brush.setOpacity(255);
        m_background.marginLeft = 20;
        m_background.marginTop = 20;
        m_background.marginRight = 20;
        m_background.marginBottom = 20;
        backgroundChanged(7);
        break;
    default:
        break;
    }
}

void EditorObjectVariables::markDirty(int flags)
{
    // Flags combine as bits: 10 is 2 + 8 and marks the shadow and inner glow images. Nothing is
    // rebuilt here; the mark stays until the cache's store clears it.
    if (flags & ShadowImage)
        m_shadow.image.dirty = true;
    if (flags & LongShadowCaches) {
        // One flag covers both long shadow caches, the rendered image and the paths.
        m_longShadow.image.dirty = true;
        m_longShadow.paths.dirty = true;
    }
    if (flags & InnerGlowImage)
        m_innerGlow.image.dirty = true;
    if (flags & InnerShadowImage)
        m_innerShadow.image.dirty = true;
    if (flags & EmbossImage)
        m_emboss.image.dirty = true;
    if (flags & OutlinePathsB)
        m_outline.pathsB.dirty = true;
    if (flags & OutlinePathsA)
        m_outline.pathsA.dirty = true;
}

bool EditorObjectVariables::hasOutline() const
{
    // Tests the setting's own kind and not m_kind. On a new object setKind(6) resets the shadow
    // alone, so the outline keeps kind 0 and counts as absent even after setOutlineEnabled(true).
    return m_outline.kind != 0 && m_outline.enabled;
}

namespace {

// Switching an effect off frees its image; true on a real change.
template <typename Var>
bool switchEffect(Var& var, bool enabled)
{
    if (enabled == var.enabled)
        return false;
    var.enabled = enabled;
    // The cleared image is null, which EffectImageCache::needsUpdate treats as outdated, so
    // switching the effect on again needs no dirty mark. The size and key left in the cache do no
    // harm for the same reason.
    if (!enabled)
        var.image.clear();
    return true;
}

} // namespace

// Each setter stores only a real change and then tells the owner with its code.
#define DMX_SET_VALUE(member, value, hook, code) \
    do {                                         \
        if (member == (value))                   \
            return;                              \
        member = (value);                        \
        hook(code);                              \
    } while (false)

// The return inside the macro leaves the whole setter, so the macro fits only void functions and
// nothing after it would run for an unchanged value. The hook comes last and therefore sees the
// new value.
void EditorObjectVariables::setOutlineEnabled(bool enabled) { DMX_SET_VALUE(m_outline.enabled, enabled, outlineChanged, 1); }
void EditorObjectVariables::setOutlineType(int type) { DMX_SET_VALUE(m_outline.type, type, outlineChanged, 2); }
void EditorObjectVariables::setOutlineBrush(const CoBrush& brush) { DMX_SET_VALUE(m_outline.brush, brush, outlineChanged, 3); }
void EditorObjectVariables::setOutlineWidth(int width)
{
    // The limit is applied before the comparison: with the width at 1, a request for 0 or -3
    // becomes 1, equals the stored value and calls no hook.
    DMX_SET_VALUE(m_outline.width, std::max(1, width), outlineChanged, 4);
}

void EditorObjectVariables::setLongShadowType(int type) { DMX_SET_VALUE(m_longShadow.type, type, longShadowChanged, 1); }
void EditorObjectVariables::setLongShadowAngle(int angle) { DMX_SET_VALUE(m_longShadow.angle, angle, longShadowChanged, 2); }
void EditorObjectVariables::setLongShadowPerspective(int perspective)
{
    DMX_SET_VALUE(m_longShadow.perspective, perspective, longShadowChanged, 3);
}
void EditorObjectVariables::setLongShadowLength(int length) { DMX_SET_VALUE(m_longShadow.length, length, longShadowChanged, 4); }
void EditorObjectVariables::setLongShadowBrush(const CoBrush& brush) { DMX_SET_VALUE(m_longShadow.brush, brush, longShadowChanged, 5); }
void EditorObjectVariables::setLongShadowGradient(const CoGradientData& gradient)
{
    DMX_SET_VALUE(m_longShadow.gradient, gradient, longShadowChanged, 6);
}
void EditorObjectVariables::setLongShadowOpacityBrush(const CoBrush& brush)
{
    DMX_SET_VALUE(m_longShadow.opacityBrush, brush, longShadowChanged, 7);
}
void EditorObjectVariables::setLongShadowOpacityCurve(const QString& curve)
{
    DMX_SET_VALUE(m_longShadow.opacityCurve, curve, longShadowChanged, 8);
}

// Drop and outer shadow share one hook and one image, so the code alone tells the owner which of
// the two a change belongs to.
void EditorObjectVariables::setDropShadowAngle(int angle) { DMX_SET_VALUE(m_shadow.dropAngle, angle, shadowChanged, 1); }
void EditorObjectVariables::setDropShadowLength(int length) { DMX_SET_VALUE(m_shadow.dropLength, length, shadowChanged, 2); }
void EditorObjectVariables::setDropShadowRadius(int radius) { DMX_SET_VALUE(m_shadow.dropRadius, radius, shadowChanged, 3); }
void EditorObjectVariables::setDropShadowColor(const QColor& color) { DMX_SET_VALUE(m_shadow.dropColor, color, shadowChanged, 4); }
void EditorObjectVariables::setOuterShadowLength(int length) { DMX_SET_VALUE(m_shadow.outerLength, length, shadowChanged, 5); }
void EditorObjectVariables::setOuterShadowRadius(int radius) { DMX_SET_VALUE(m_shadow.outerRadius, radius, shadowChanged, 6); }
void EditorObjectVariables::setOuterShadowColor(const QColor& color) { DMX_SET_VALUE(m_shadow.outerColor, color, shadowChanged, 7); }

void EditorObjectVariables::setInnerGlowEnabled(bool enabled)
{
    // The image is already gone when the hook runs with the effect switched off.
    if (switchEffect(m_innerGlow, enabled))
        innerGlowChanged(1);
}
void EditorObjectVariables::setInnerGlowLength(int length) { DMX_SET_VALUE(m_innerGlow.length, length, innerGlowChanged, 2); }
void EditorObjectVariables::setInnerGlowRadius(int radius) { DMX_SET_VALUE(m_innerGlow.radius, radius, innerGlowChanged, 3); }
void EditorObjectVariables::setInnerGlowColor(const QColor& color) { DMX_SET_VALUE(m_innerGlow.color, color, innerGlowChanged, 4); }

void EditorObjectVariables::setInnerShadowEnabled(bool enabled)
{
    if (switchEffect(m_innerShadow, enabled))
        innerShadowChanged(1);
}
void EditorObjectVariables::setInnerShadowRadius(int radius) { DMX_SET_VALUE(m_innerShadow.radius, radius, innerShadowChanged, 2); }
void EditorObjectVariables::setInnerShadowColor(const QColor& color) { DMX_SET_VALUE(m_innerShadow.color, color, innerShadowChanged, 3); }
void EditorObjectVariables::setInnerShadowAngle(int angle) { DMX_SET_VALUE(m_innerShadow.angle, angle, innerShadowChanged, 4); }
void EditorObjectVariables::setInnerShadowOffset(int offset) { DMX_SET_VALUE(m_innerShadow.offset, offset, innerShadowChanged, 5); }

void EditorObjectVariables::setEmbossEnabled(bool enabled)
{
    if (switchEffect(m_emboss, enabled))
        embossChanged(1);
}
void EditorObjectVariables::setEmbossLength(int length) { DMX_SET_VALUE(m_emboss.length, length, embossChanged, 2); }
void EditorObjectVariables::setEmbossAngle(int angle) { DMX_SET_VALUE(m_emboss.angle, angle, embossChanged, 3); }
void EditorObjectVariables::setEmbossBrightness(int brightness) { DMX_SET_VALUE(m_emboss.brightness, brightness, embossChanged, 4); }
void EditorObjectVariables::setEmbossSoftness(int softness) { DMX_SET_VALUE(m_emboss.softness, softness, embossChanged, 5); }
void EditorObjectVariables::setEmbossOpacity(int opacity) { DMX_SET_VALUE(m_emboss.opacity, opacity, embossChanged, 6); }

// The background keeps no image cache, so switching it off has nothing to free and the plain macro
// is enough.
void EditorObjectVariables::setUseBackground(bool enabled) { DMX_SET_VALUE(m_background.enabled, enabled, backgroundChanged, 1); }
void EditorObjectVariables::setBackgroundBrush(const CoBrush& brush) { DMX_SET_VALUE(m_background.brush, brush, backgroundChanged, 2); }
void EditorObjectVariables::setMarginLeft(int margin) { DMX_SET_VALUE(m_background.marginLeft, margin, backgroundChanged, 3); }
void EditorObjectVariables::setMarginTop(int margin) { DMX_SET_VALUE(m_background.marginTop, margin, backgroundChanged, 4); }
void EditorObjectVariables::setMarginRight(int margin) { DMX_SET_VALUE(m_background.marginRight, margin, backgroundChanged, 5); }
void EditorObjectVariables::setMarginBottom(int margin) { DMX_SET_VALUE(m_background.marginBottom, margin, backgroundChanged, 6); }

#undef DMX_SET_VALUE
