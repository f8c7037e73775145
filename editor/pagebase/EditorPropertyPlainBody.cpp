#include "editor/pagebase/EditorPropertyPlainBody.h"

#include "common/widgets/CoIconButton.h"
#include "editor/pagebase/EditorPropertyWidget.h"

namespace EditorPropertyPlainBody {

void setUp(EditorPropertyWidget* page)
{
    page->addCancelButton();
    // The base leaves its buttons unconnected; standalone pages have none.
    if (CoIconButton* cancel = page->cancelButton())
        QObject::connect(cancel, &QAbstractButton::clicked, page, &EditorPropertyWidget::closePage);
}

} // namespace EditorPropertyPlainBody
