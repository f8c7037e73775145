/*
 * Builds one option page per brush tool up front and then switches between them by hiding and
 * showing. The tool id is stored on the page as a property, and both page() and showBrushType()
 * find pages by it.
 */
#include "editor/brush/EditorBrushControlFrame.h"

#include "editor/brush/EditorBrush.h"

#include <QVBoxLayout>
#include <QVariant>

EditorBrushControlFrame::EditorBrushControlFrame(const QList<EditorBrush*>& tools, QWidget* parent)
    : QFrame(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 16, 0, 0);
    m_layout->setSpacing(0);
    for (EditorBrush* tool : tools) {
        if (!tool)
            continue;
        QWidget* page = tool->createOptionsWidget(this);
        if (!page)
            continue;
        page->setProperty("_brushType", tool->toolId());
        // A child hidden explicitly stays hidden when the frame itself is shown, so no page
        // appears before showBrushType() asks for it.
        page->hide();
        m_layout->addWidget(page);
        m_pages.append(page);
    }
}

EditorBrushControlFrame::~EditorBrushControlFrame() = default;

QWidget* EditorBrushControlFrame::page(int id) const
{
    for (QWidget* page : m_pages) {
        if (page->property("_brushType").toInt() == id)
            return page;
    }
    return nullptr;
}

namespace {

int widestPage(const QList<QWidget*>& pages, const QMargins& margins)
{
    int widest = 0;
    for (QWidget* page : pages) {
        // An unpolished widget may not have its final style and font yet, which would give a wrong
        // width for pages never shown.
        page->ensurePolished();
        widest = qMax(widest, page->sizeHint().width());
    }
    return widest + margins.left() + margins.right();
}

} // namespace

QSize EditorBrushControlFrame::sizeHint() const
{
    QSize size = QFrame::sizeHint();
    size.setWidth(qMax(size.width(), widestPage(m_pages, m_layout->contentsMargins())));
    return size;
}

QSize EditorBrushControlFrame::minimumSizeHint() const
{
    QSize size = QFrame::minimumSizeHint();
    size.setWidth(qMax(size.width(), widestPage(m_pages, m_layout->contentsMargins())));
    return size;
}

bool EditorBrushControlFrame::showBrushType(int type)
{
    m_current = type;
    // Hiding everything first keeps two pages from taking up room in the layout together.
    // m_current changes even when no page matches.
    for (QWidget* page : m_pages)
        page->hide();
    bool shown = false;
    for (QWidget* page : m_pages) {
        if (page->property("_brushType").toInt() == type) {
            page->show();
            shown = true;
        }
    }
    return shown;
}
