#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Intermediate results ("stages") of a multi-step worker, each kept with the parameters and
// image size it was computed from and a level: storing a stage drops every higher level.
class FilterCache {
public:
    FilterCache();
    ~FilterCache();

    void setImage(const QString& name, int level, const QVariantMap& parameters, const QImage& image,
                  const QSize& size);
    void setValue(const QString& name, int level, const QVariantMap& parameters, const QVariant& value,
                  const QSize& size);
    // A hit only when the parameters and the size are exactly those stored.
    QImage image(const QString& name, const QVariantMap& parameters, const QSize& size) const;
    QVariant value(const QString& name, const QVariantMap& parameters, const QSize& size) const;
    // Replaces the stage by an empty entry and drops the levels above; false when it already was one.
    bool invalidate(const QString& name, int level);
    void removeFromLevel(int level);
    void clear();

private:
    bool matches(const QString& name, const QVariantMap& parameters, const QSize& size) const;
    void store(const QString& name, int level, const QVariantMap& parameters, const QVariant& result);

    QVariantMap m_stages;
    QVariantMap m_parameters;
    QVariantMap m_levels;
};
