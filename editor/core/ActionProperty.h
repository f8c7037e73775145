#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// One editing action: what runs, the text the user sees for it and its named parameters.
// Copied by value everywhere (both maps are implicitly shared).
class ActionProperty {
public:
    ActionProperty();
    ActionProperty(const QString& name, const QVariantMap& parameters);
    ActionProperty(const ActionProperty& other) = default;
    ActionProperty& operator=(const ActionProperty& other) = default;
    virtual ~ActionProperty();

    // Registers the meta-type "ActionProperty" (and its list form); safe to call repeatedly.
    static void registerMetaType();

    QVariant& operator[](const QString& key);
    QVariant value(const QString& key) const;
    QVariant valueOr(const QString& key, const QVariant& fallback) const;
    bool contains(const QString& key) const;
    void remove(const QString& key);
    void insert(const QVariantMap& values);
    QVariantMap parameters() const;
    void setParameters(const QVariantMap& values);

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    QString id() const { return m_id; }
    void setId(const QString& id) { m_id = id; }
    QString macroId() const { return m_macroId; }
    void setMacroId(const QString& macroId) { m_macroId = macroId; }

    bool isNull() const { return m_name.isNull(); }
    bool isFinal() const { return m_final; }
    void setFinal(bool final) { m_final = final; }
    bool resetCache() const { return m_resetCache; }
    void setResetCache(bool reset) { m_resetCache = reset; }

    void stamp();
    qint64 elapsed() const;
    qint64 processingTime() const { return m_processingTime; }
    void setProcessingTime(qint64 ms) { m_processingTime = ms; }

    void setBase(const ActionProperty& other);
    ActionProperty base() const;

    // A key a worker reads as an address or a live engine object: meaningless once the run
    // ends, so it never reaches the history or a file.
    static bool isAddressKey(const QString& key);
    // The parameters without address keys or raw pointers, nested maps included.
    static QVariantMap storableParameters(const QVariantMap& parameters);
    // This action as it may be stored: the same, with both parameter maps made storable.
    ActionProperty storable() const;

private:
    QString m_name;
    QString m_text;
    QVariantMap m_parameters;
    QString m_baseName;
    QVariantMap m_baseParameters;
    bool m_final = false;
    QString m_id;
    QString m_macroId;
    qint64 m_processingTime = 0;
    qint64 m_timeStamp = 0;
    bool m_resetCache = false;
};

Q_DECLARE_METATYPE(ActionProperty)
