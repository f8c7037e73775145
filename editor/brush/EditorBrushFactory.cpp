/*
 * Builds the set of brush tools, keys them by id and owns them from then on. Each tool enters
 * through addTool(), which takes it over, stores it in m_tools and forwards its signals, so a
 * listener only has to connect to the factory. m_paint is a second pointer to the tool under id 3
 * and is cleared when that tool goes away.
 */
#include "editor/brush/EditorBrushFactory.h"

#include "common/shell/AppLog.h"
#include "editor/brush/EditorBrush.h"
#include "editor/brush/EditorBrushColor.h"
#include "editor/brush/EditorBrushDraw.h"
#include "editor/brush/EditorBrushEraser.h"
#include "editor/brush/EditorBrushFilterTools.h"
#include "editor/brush/EditorBrushFreckleRemoval.h"
#include "editor/brush/EditorBrushInpaint.h"
#include "editor/brush/EditorBrushLiquify.h"
#include "editor/brush/EditorBrushMixer.h"
#include "editor/brush/EditorBrushPaint.h"
#include "editor/brush/EditorBrushPaintBucket.h"
#include "editor/brush/EditorBrushRetouchTools.h"

EditorBrushFactory::EditorBrushFactory(QObject* parent)
    : QObject(parent)
{
    m_paint = new EditorBrushPaint;
    QMap<int, EditorBrush*> built;
    built.insert(1, new EditorBrushDraw(0));
    built.insert(2, new EditorBrushDraw(1));
    built.insert(3, m_paint);
    built.insert(5, new EditorBrushEraser);
    built.insert(6, new EditorBrushColor);
    built.insert(7, new EditorBrushSharpen);
    built.insert(8, new EditorBrushBlur);
    built.insert(9, new EditorBrushSmartBlur);
    built.insert(10, new EditorBrushBloom);
    built.insert(11, new EditorBrushMosaic);
    built.insert(12, new EditorBrushRedEye);
    built.insert(13, new EditorBrushSpotRemove);
    built.insert(14, new EditorBrushMixer);
    built.insert(15, new EditorBrushInpaint);
    built.insert(16, new EditorBrushLiquify);
    built.insert(17, new EditorBrushCloneStamp);
    built.insert(4, new EditorBrushPaintBucket);
    // The freckle removal is still being tried out: only testing mode offers it.
    if (isTestingMode())
        built.insert(18, new EditorBrushFreckleRemoval);
    // QMap iterates in ascending key order, so the paint bucket, inserted late under 4, is still
    // added between 3 and 5.
    for (auto it = built.cbegin(); it != built.cend(); ++it)
        addTool(it.key(), it.value());
}

EditorBrushFactory::~EditorBrushFactory() = default;

void EditorBrushFactory::addTool(int id, EditorBrush* tool)
{
    if (!tool)
        return;
    // Deleting the old tool runs its destroyed handler, which takes the id out of m_tools before
    // the new tool is inserted. Passing the tool that already holds the id must not delete it,
    // hence the second test.
    if (EditorBrush* old = m_tools.value(id, nullptr); old && old != tool) {
        if (old == m_paint)
            m_paint = nullptr;
        delete old;
    }
    tool->setToolId(id);
    tool->setParent(this);
    m_tools.insert(id, tool);
    connect(tool, &EditorBrush::parameterChanged, this, &EditorBrushFactory::parameterChanged);
    connect(tool, &EditorBrush::rectUpdated, this, &EditorBrushFactory::rectUpdated);
    connect(tool, &EditorBrush::brushSizeChanged, this, &EditorBrushFactory::brushSizeChanged);
    connect(tool, &EditorBrush::workerProcessRequested, this, &EditorBrushFactory::workerProcessRequested);
    connect(tool, &EditorBrush::waitingChanged, this, &EditorBrushFactory::waitingChanged);
    // Covers a tool deleted from elsewhere. The handler only compares the pointer, since the
    // tool's own destructor has already run, and it keeps the entry if another tool holds the id
    // by now.
    connect(tool, &QObject::destroyed, this, [this, id, tool] {
        if (m_tools.value(id, nullptr) == tool)
            m_tools.remove(id);
        if (m_paint == tool)
            m_paint = nullptr;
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
