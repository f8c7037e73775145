#pragma once

#include <QList>
#include <QSet>
#include <QSize>
#include <QString>

// The ready-made settings ("levels") a worker offers, and the size of the image they are for.
class FilterWorkerPreset {
public:
    struct Level {
        QString name;
        QString text;
        int value = 0;
        bool enabled = true;
    };

    FilterWorkerPreset();
    virtual ~FilterWorkerPreset();

    // Levels 0, 1, 2 named "option/low", "option/mid", "option/high", the middle one the default.
    static FilterWorkerPreset* lowMidHigh();

    void addLevel(int value, const QString& name, const QString& text = QString());
    void addSeparator();
    bool hasSeparatorAt(int index) const;
    int levelCount() const;
    QString levelName(int index, bool preferText) const;
    int levelValue(int index) const;
    bool isLevelEnabled(int index) const;
    void setLevelEnabled(int index, bool enabled);
    void setLevelName(int index, const QString& name, const QString& text);
    int currentLevel() const;
    void setCurrentLevel(int index);
    int currentValue() const;
    void setDefaultLevel(int index);
    int defaultLevel() const { return m_defaultLevel; }
    QSize imageSize() const { return m_imageSize; }
    void setImageSize(const QSize& size) { m_imageSize = size; }

private:
    int m_currentLevel = 0;
    int m_defaultLevel = 0;
    QList<Level> m_levels;
    QSet<int> m_separators;
    QSize m_imageSize = QSize(0, 0);
};
