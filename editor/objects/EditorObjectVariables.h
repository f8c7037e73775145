#pragma once

#include "editor/objects/EditorObjectVariable.h"

#include <QVariantMap>

// The seven style settings of an object with its style kind and shadow mode. Setters compare
// before they store and tell the owner what changed through one hook per setting with a small
// change code; the owner decides which effect caches to mark dirty.
class EditorObjectVariables {
public:
    // Dirty flags of the effect caches (markDirty).
    enum DirtyFlag {
        ShadowImage = 2,
        LongShadowCaches = 4,
        InnerGlowImage = 8,
        InnerShadowImage = 16,
        EmbossImage = 32,
        OutlinePathsB = 64,
        OutlinePathsA = 128,
        AllCaches = 255
    };
    // 1 drop shadow, 2 outer shadow, 3 long shadow, 0 none.
    enum ShadowMode { NoShadow = 0, DropShadow = 1, OuterShadow = 2, LongShadow = 3 };

    EditorObjectVariables();
    virtual ~EditorObjectVariables();

    int kind() const { return m_kind; }
    // Kinds 1 and 5 get all seven settings, 2 to 4 all but the background, 6 and 7 the shadow
    // alone, each with its defaults.
    void setKind(int kind);
    // Gives every setting the kind without touching a value (a shape whose type was loaded).
    void changeKind(int kind);

    void saveVariables(QVariantMap& map) const;
    void loadVariables(const QVariantMap& map);
    static int shadowModeFromName(const QString& name);
    static QString shadowModeName(int mode);

    int shadowMode() const { return m_shadowMode; }
    void setShadowMode(int mode);
    // The overlay popup's name for it: no effect when unchanged, else the shadow is rebuilt.
    void setShadowType(int mode) { setShadowMode(mode); }

    // Groups: 1 long shadow, 2 drop shadow, 3 outer shadow, 4 inner glow, 5 inner shadow,
    // 6 emboss, 7 background.
    bool isDefault(int group) const;
    void restoreDefaults(int group);
    void markDirty(int flags);

    const EditorObjectOutlineVar& outline() const { return m_outline; }
    EditorObjectOutlineVar& outline() { return m_outline; }
    const EditorObjectLongshadowVar& longShadow() const { return m_longShadow; }
    EditorObjectLongshadowVar& longShadow() { return m_longShadow; }
    const EditorObjectShadowVar& shadow() const { return m_shadow; }
    EditorObjectShadowVar& shadow() { return m_shadow; }
    const EditorObjectInnerglowVar& innerGlow() const { return m_innerGlow; }
    EditorObjectInnerglowVar& innerGlow() { return m_innerGlow; }
    const EditorObjectInnershadowVar& innerShadow() const { return m_innerShadow; }
    EditorObjectInnershadowVar& innerShadow() { return m_innerShadow; }
    const EditorObjectEmbossVar& emboss() const { return m_emboss; }
    EditorObjectEmbossVar& emboss() { return m_emboss; }
    const EditorObjectBackgroundVar& background() const { return m_background; }
    EditorObjectBackgroundVar& background() { return m_background; }

    bool hasOutline() const;
    // The outline applies to this kind and is switched on.
    bool isOutlineOn() const { return hasOutline(); }
    bool useBackground() const { return m_background.enabled; }
    CoBrush backgroundBrush() const { return m_background.brush; }
    int marginLeft() const { return m_background.marginLeft; }
    int marginTop() const { return m_background.marginTop; }
    int marginRight() const { return m_background.marginRight; }
    int marginBottom() const { return m_background.marginBottom; }

    // Outline: codes 1 enabled, 2 type, 3 brush, 4 width (at least 1).
    void setOutlineEnabled(bool enabled);
    void setOutlineType(int type);
    void setOutlineBrush(const CoBrush& brush);
    void setOutlineWidth(int width);
    // Long shadow: codes 1 type, 2 angle, 3 perspective, 4 length, 5 brush, 6 gradient,
    // 7 opacity brush, 8 opacity curve, 9 defaults restored.
    void setLongShadowType(int type);
    void setLongShadowAngle(int angle);
    void setLongShadowPerspective(int perspective);
    void setLongShadowLength(int length);
    void setLongShadowBrush(const CoBrush& brush);
    void setLongShadowGradient(const CoGradientData& gradient);
    void setLongShadowOpacityBrush(const CoBrush& brush);
    void setLongShadowOpacityCurve(const QString& curve);
    // Shadow: codes 1 drop angle, 2 drop length, 3 drop radius, 4 drop colour, 5 outer length,
    // 6 outer radius, 7 outer colour, 8 drop defaults, 9 outer defaults.
    void setDropShadowAngle(int angle);
    void setDropShadowLength(int length);
    void setDropShadowRadius(int radius);
    void setDropShadowColor(const QColor& color);
    void setOuterShadowLength(int length);
    void setOuterShadowRadius(int radius);
    void setOuterShadowColor(const QColor& color);
    // Inner glow: codes 1 enabled (off frees the image), 2 length, 3 radius, 4 colour, 5 defaults.
    void setInnerGlowEnabled(bool enabled);
    void setInnerGlowLength(int length);
    void setInnerGlowRadius(int radius);
    void setInnerGlowColor(const QColor& color);
    // Inner shadow: codes 1 enabled, 2 radius, 3 colour, 4 angle, 5 offset, 6 defaults.
    void setInnerShadowEnabled(bool enabled);
    void setInnerShadowRadius(int radius);
    void setInnerShadowColor(const QColor& color);
    void setInnerShadowAngle(int angle);
    void setInnerShadowOffset(int offset);
    // Emboss: codes 1 enabled, 2 length, 3 angle, 4 brightness, 5 softness, 6 opacity,
    // 7 defaults.
    void setEmbossEnabled(bool enabled);
    void setEmbossLength(int length);
    void setEmbossAngle(int angle);
    void setEmbossBrightness(int brightness);
    void setEmbossSoftness(int softness);
    void setEmbossOpacity(int opacity);
    // Background: codes 1 enabled, 2 brush, 3 to 6 margins left, top, right, bottom, 7 defaults.
    void setUseBackground(bool enabled);
    void setBackgroundBrush(const CoBrush& brush);
    void setMarginLeft(int margin);
    void setMarginTop(int margin);
    void setMarginRight(int margin);
    void setMarginBottom(int margin);

protected:
    virtual void outlineChanged(int code) = 0;
    virtual void longShadowChanged(int code) = 0;
    virtual void shadowChanged(int code) = 0;
    virtual void innerGlowChanged(int code) = 0;
    virtual void innerShadowChanged(int code) = 0;
    virtual void embossChanged(int code) = 0;
    virtual void backgroundChanged(int code) = 0;
    virtual void shadowModeChanged(int mode) = 0;

private:
    // Calls f on each of self's seven settings, const when self is.
    template <typename Self, typename F>
    static void forEachSetting(Self& self, F f);

    EditorObjectOutlineVar m_outline;
    EditorObjectLongshadowVar m_longShadow;
    EditorObjectShadowVar m_shadow;
    EditorObjectInnerglowVar m_innerGlow;
    EditorObjectInnershadowVar m_innerShadow;
    EditorObjectEmbossVar m_emboss;
    EditorObjectBackgroundVar m_background;
    int m_kind = 0;
    int m_shadowMode = 0;
};
