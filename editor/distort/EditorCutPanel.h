#pragma once

#include "editor/shell/panels/EditorPanel.h"

// Least form of the Cut panel: a title, cancel and apply; apply hands back a "Cut" action
// with the settings it was opened with.
class EditorCutPanel : public EditorPanel {
    Q_OBJECT
public:
    EditorCutPanel(QWidget* host, const QMargins& margins);

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();

protected:
    void preparePanel() override {}
};
