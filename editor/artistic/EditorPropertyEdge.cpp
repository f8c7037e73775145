/*
 * Describes the edge page in a Setup and leaves the controls and runs to the type-and-amount base.
 */
#include "editor/artistic/EditorPropertyEdge.h"

#include "editor/artistic/FilterEdgeWorker.h"
#include "editor/area/EditorArea.h"

#include <QCoreApplication>

namespace {

EditorTypeAmountPage::Setup edgeSetup()
{
    EditorTypeAmountPage::Setup setup;
    setup.actionName = QStringLiteral("Edge");
    setup.textKey = "filter/edge";
    // The list order fixes the type index: Sobel is 0 and Canny is 1.
    for (const char* name : {"filter/sobeledge", "filter/cannyedge"})
        setup.typeNames << QCoreApplication::translate("", name);
    // Minimum 5, middle 50, maximum 100.
    setup.amountRange = {5, 50, 100};
    return setup;
}

} // namespace

EditorPropertyEdge::EditorPropertyEdge(EditorArea* area, QWidget* parent)
    : EditorTypeAmountPage(area, parent, new FilterEdgeWorker, edgeSetup())
{
}
