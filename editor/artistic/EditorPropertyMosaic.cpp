/*
 * Fills in a Setup for the mosaic page; the type-and-amount base builds the controls from it.
 */
#include "editor/artistic/EditorPropertyMosaic.h"

#include "editor/workers/FilterMosaicWorker.h"
#include "editor/area/EditorArea.h"

#include <QCoreApplication>

namespace {

constexpr int TypeCount = 4;

EditorTypeAmountPage::Setup mosaicSetup()
{
    EditorTypeAmountPage::Setup setup;
    setup.actionName = QStringLiteral("Mosaic");
    setup.textKey = "brush/mosaic";
    // The labels count from 1 and the indexes from 0, so type 0 is shown as " #1" and type 3 as "
    // #4" after the translated name.
    for (int type = 0; type < TypeCount; ++type)
        setup.typeNames << QCoreApplication::translate("", "brush/mosaic") + QStringLiteral(" #%1").arg(type + 1);
    setup.amountRange = {1, 100};
    return setup;
}

} // namespace

EditorPropertyMosaic::EditorPropertyMosaic(EditorArea* area, QWidget* parent)
    : EditorTypeAmountPage(area, parent, new FilterMosaicWorker, mosaicSetup())
{
}
