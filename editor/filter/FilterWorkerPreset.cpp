/*
 * Keeps an ordered list of levels and two indexes into it, the current and the default one.
 * Reading a level outside the list gives an empty name, 0 or false, and changing one there does
 * nothing. The setters of the two indexes store what they get without a check, and currentLevel()
 * brings the value into range when it is read.
 */
#include "editor/filter/FilterWorkerPreset.h"

FilterWorkerPreset::FilterWorkerPreset() = default;
FilterWorkerPreset::~FilterWorkerPreset() = default;

FilterWorkerPreset* FilterWorkerPreset::lowMidHigh()
{
    // The preset is allocated here and handed over, so the caller must delete it.
    auto* preset = new FilterWorkerPreset;
    preset->addLevel(0, QStringLiteral("option/low"));
    preset->addLevel(1, QStringLiteral("option/mid"));
    preset->addLevel(2, QStringLiteral("option/high"));
    preset->setDefaultLevel(1);
    return preset;
}

void FilterWorkerPreset::addLevel(int value, const QString& name, const QString& text)
{
    Level level;
    level.name = name;
    level.text = text;
    level.value = value;
    level.enabled = true;
    m_levels.append(level);
}

void FilterWorkerPreset::addSeparator()
{
    // Keyed by the number of levels so far: after two addLevel calls the separator gets index 2,
    // that of the third level.
    m_separators.insert(m_levels.size());
}

bool FilterWorkerPreset::hasSeparatorAt(int index) const
{
    return m_separators.contains(index);
}

int FilterWorkerPreset::levelCount() const
{
    return m_levels.size();
}

QString FilterWorkerPreset::levelName(int index, bool preferText) const
{
    if (index < 0 || index >= m_levels.size())
        return QString();
    const Level& level = m_levels[index];
    // An empty text falls back to the name even when text is preferred.
    return (preferText && !level.text.isEmpty()) ? level.text : level.name;
}

int FilterWorkerPreset::levelValue(int index) const
{
    return (index < 0 || index >= m_levels.size()) ? 0 : m_levels[index].value;
}

bool FilterWorkerPreset::isLevelEnabled(int index) const
{
    return (index < 0 || index >= m_levels.size()) ? false : m_levels[index].enabled;
}

void FilterWorkerPreset::setLevelEnabled(int index, bool enabled)
{
    if (index >= 0 && index < m_levels.size())
        m_levels[index].enabled = enabled;
}

void FilterWorkerPreset::setLevelName(int index, const QString& name, const QString& text)
{
    if (index < 0 || index >= m_levels.size())
        return;
    m_levels[index].name = name;
    m_levels[index].text = text;
}

int FilterWorkerPreset::currentLevel() const
{
    // Needed before qBound, whose upper limit would be -1 for an empty list.
    if (m_levels.isEmpty())
        return 0;
    return qBound(0, m_currentLevel, m_levels.size() - 1);
}

void FilterWorkerPreset::setCurrentLevel(int index)
{
    m_currentLevel = index;
}

int FilterWorkerPreset::currentValue() const
{
    return levelValue(m_currentLevel);
}

void FilterWorkerPreset::setDefaultLevel(int index)
{
    m_currentLevel = index;
    m_defaultLevel = index;
}
