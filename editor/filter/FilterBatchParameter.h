#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

// One setting of a filter in the batch page: a plain value holder that the page shows as a
// control, stores in the batch settings and hands back to the worker.
class FilterBatchParameter {
public:
    enum Type { Base = 0, Check = 1, Combo = 2, Slider = 3, Separator = 5 };

    FilterBatchParameter(const QString& name, const QString& title);
    virtual ~FilterBatchParameter();
    virtual int type() const;
    virtual void reset() = 0;
    virtual void save(QVariantMap& map) const = 0;
    virtual void load(const QVariantMap& map) = 0;
    virtual bool isChanged() const = 0;

    QString name() const { return m_name; }
    QString title() const { return m_title; }

private:
    QString m_name;
    QString m_title;
};

class FilterBatchCheckParameter : public FilterBatchParameter {
public:
    // layout -1: a row of its own; 0: starts a row of check boxes; else beside the previous one.
    FilterBatchCheckParameter(const QString& name, const QString& title, bool defaultValue, int layout);
    int type() const override;
    void reset() override;
    void save(QVariantMap& map) const override;
    void load(const QVariantMap& map) override;
    bool isChanged() const override;

    bool value() const { return m_value; }
    void setValue(bool value) { m_value = value; }
    bool defaultValue() const { return m_default; }
    int layout() const { return m_layout; }

private:
    bool m_value = false;
    bool m_default;
    int m_layout;
};

class FilterBatchComboParameter : public FilterBatchParameter {
public:
    // An item whose value is invalid is a separator; item 0 leaves the filter unchanged.
    using Item = QPair<QString, QVariant>;

    FilterBatchComboParameter(const QString& name, const QString& title, const QList<Item>& items);
    int type() const override;
    void reset() override;
    void save(QVariantMap& map) const override;
    void load(const QVariantMap& map) override;
    bool isChanged() const override;

    QList<Item> items() const { return m_items; }
    int currentIndex() const { return m_currentIndex; }
    QVariant currentData() const;
    void setCurrentData(const QVariant& value);

private:
    QList<Item> m_items;
    int m_currentIndex = 0;
};

class FilterBatchSliderParameter : public FilterBatchParameter {
public:
    // The middle value becomes the slider's one stop when it lies strictly inside the range.
    FilterBatchSliderParameter(const QString& name, const QString& title, int minimum, int middle, int maximum,
                               int defaultValue);
    int type() const override;
    void reset() override;
    void save(QVariantMap& map) const override;
    void load(const QVariantMap& map) override;
    bool isChanged() const override;

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int defaultValue() const { return m_default; }
    int value() const { return m_value; }
    void setValue(int value);
    QVector<int> stops() const { return m_stops; }
    QString style() const { return m_style; }
    void setStyle(const QString& style) { m_style = style; }
    QString suffix() const { return m_suffix; }
    void setSuffix(const QString& suffix) { m_suffix = suffix; }

private:
    int m_minimum;
    int m_maximum;
    int m_default;
    int m_value;
    QVector<int> m_stops;
    QString m_style;
    QString m_suffix;
};

class FilterBatchSeparatorParameter : public FilterBatchParameter {
public:
    FilterBatchSeparatorParameter();
    int type() const override;
    void reset() override;
    void save(QVariantMap& map) const override;
    void load(const QVariantMap& map) override;
    bool isChanged() const override;
};
