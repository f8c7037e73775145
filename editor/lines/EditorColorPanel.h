#pragma once

#include "editor/shell/panels/EditorPanel.h"

// Least form of the 3DlutManager panel: a title, cancel and apply; apply hands back a "3DlutManager" action
// with the settings it was opened with.
class EditorColorPanel : public EditorPanel {
    Q_OBJECT
public:
    EditorColorPanel(QWidget* host, const QMargins& margins, int type);

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();

protected:
    void preparePanel() override {}
};
