#pragma once

#include "editor/shell/panels/EditorPanel.h"

// Least form of the Stretch panel: a title, cancel and apply; apply hands back a "Stretch" action
// with the settings it was opened with.
class EditorStretchPanel : public EditorPanel {
    Q_OBJECT
public:
    EditorStretchPanel(QWidget* host, const QMargins& margins);

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();

protected:
    void preparePanel() override {}
};
