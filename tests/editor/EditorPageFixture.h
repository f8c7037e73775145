#pragma once

// An editor page on one photo, shown, with the handles the panel tests reach for.
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/film/EditorFilmPanel.h"
#include "editor/page/EditorWidget.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorBasicMode.h"
#include "editor/pagebase/EditorPanel.h"
#include "image/Image.h"

#include <QImage>
#include <QSize>

struct EditorPageFixture {
    EditorWidget page;
    explicit EditorPageFixture(const QImage& image, const QSize& size = QSize(1100, 800))
    {
        page.setWaitingWidget(new CoWaitingWidget(&page));
        page.resize(size);
        page.show();
        page.document()->openImage(QStringLiteral("/nowhere"), QStringLiteral("photo.png"), IMG::Image(image));
    }
    EditorArea* area() { return page.area(); }
    EditorBasicMode* mode() { return area()->topFrame()->basicMode(); }
    HistoryManager* history() { return area()->historyManager(); }
    QImage photo() { return area()->currentImage(); }
    // Clicks a mode button and returns the film panel it brought up, or null.
    EditorFilmPanel* openPanel(CoIconButton* button)
    {
        button->click();
        return qobject_cast<EditorFilmPanel*>(EditorPanel::visiblePanel());
    }
};
