#include "editor/brush/EditorBrushFactory.h"

#include "editor/brush/EditorBrush.h"

EditorBrushFactory::EditorBrushFactory(QObject* parent)
    : QObject(parent)
{
    // The tools of the brush mode register here with addTool as they are built.
}

EditorBrushFactory::~EditorBrushFactory() = default;

void EditorBrushFactory::addTool(int id, EditorBrush* tool)
{
    if (!tool)
        return;
    if (EditorBrush* old = m_tools.value(id, nullptr); old && old != tool)
        delete old;
    tool->setToolId(id);
    tool->setParent(this);
    m_tools.insert(id, tool);
    connect(tool, &EditorBrush::parameterChanged, this, &EditorBrushFactory::parameterChanged);
    connect(tool, &EditorBrush::rectUpdated, this, &EditorBrushFactory::rectUpdated);
    connect(tool, &EditorBrush::brushSizeChanged, this, &EditorBrushFactory::brushSizeChanged);
    connect(tool, &EditorBrush::workerProcessRequested, this, &EditorBrushFactory::workerProcessRequested);
    connect(tool, &QObject::destroyed, this, [this, id, tool] {
        if (m_tools.value(id, nullptr) == tool)
            m_tools.remove(id);
    });
}

EditorBrush* EditorBrushFactory::tool(int id) const
{
    return m_tools.value(id, nullptr);
}

QList<EditorBrush*> EditorBrushFactory::tools() const
{
    return m_tools.values();
}
