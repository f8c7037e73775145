#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVariant>
#include <QVariantMap>

class TextWarpFilter;

// An object's perspective quad and text warp, switched on and off together. The quad is kept in
// coordinates of the object's rectangle (0..1 on each axis), corners top-left, top-right,
// bottom-right, bottom-left; every way in clamps to that range.
class EditorObjectDistortion {
public:
    EditorObjectDistortion();

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Enabled and some corner off its unit-square place.
    bool hasPerspective() const;
    bool isActive() const { return hasPerspective(); }
    // Enabled and a warp chosen.
    bool hasWarp() const;
    bool isWarpActive() const { return hasWarp(); }

    QPolygonF quad() const;
    // Fewer than four points change nothing; NaN coordinates become 0.
    void setQuad(const QPolygonF& quad);
    // The rectangle's corners onto the quad scaled into it; the identity when the quad does not
    // form a quadrilateral.
    QTransform perspectiveTransform(const QRectF& rect) const;
    QTransform transform(const QRectF& rect) const { return perspectiveTransform(rect); }

    // The chosen warp from the catalogue, not owned; null for none.
    const TextWarpFilter* warpFilter() const { return m_warp; }
    // The chosen warp's name; empty for none.
    QString warpName() const;
    // A name no warp has (or an empty one) clears the warp. Amount and option become the warp's
    // defaults (50 without a warp); the orientation stays.
    void setWarpByName(const QString& name);
    int amount() const { return m_amount; }
    void setAmount(int amount) { m_amount = amount; }
    int option() const { return m_option; }
    void setOption(int option) { m_option = option; }
    // 1 horizontal, 2 vertical.
    int orientation() const { return m_orientation; }
    void setOrientation(int orientation) { m_orientation = orientation; }

    // "enabled", "perspective" (four points) and, with a warp, "warp" = {"id", "amount",
    // "option", "orientation" ("horizontal" or "vertical")}. Loading takes any value: what is not
    // there reads as the defaults, corners are clamped, an unknown warp id gives no warp.
    QVariantMap save() const;
    void load(const QVariant& value);

    // The path bent by the chosen warp inside rect, its segments cut to pieces of about
    // unitSize * 3 / 100 (lines) and unitSize * 5 / 100 (curves) so the bend is smooth; a copy
    // without a warp or with a rect of no area.
    QPainterPath warpPath(const QPainterPath& path, const QRectF& rect, int unitSize) const;
    // The path moved and scaled so that bounds fills (0, 0, rect.width, rect.height); a copy
    // when bounds has no area or is not finite.
    static QPainterPath fitPath(const QPainterPath& path, const QRectF& bounds, const QRectF& rect);

private:
    bool m_enabled = false;
    QPointF m_quad[4];
    const TextWarpFilter* m_warp = nullptr;
    int m_amount = 50;
    int m_option = 50;
    int m_orientation = 1;
};
