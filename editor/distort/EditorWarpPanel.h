#pragma once

#include "editor/pagebase/EditorPanel.h"

// Least form of the Transform panel: a title, cancel and apply; apply hands back a "Transform" action
// with the settings it was opened with.
class EditorWarpPanel : public EditorPanel {
    Q_OBJECT
public:
    EditorWarpPanel(QWidget* host, const QMargins& margins);

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();

protected:
    void preparePanel() override {}
};
