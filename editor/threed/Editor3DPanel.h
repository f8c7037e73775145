#pragma once

#include "editor/shell/panels/EditorPanel.h"

// Least form of the 3D panel: a title, cancel and apply; apply hands back a "3D" action
// with the settings it was opened with.
class Editor3DPanel : public EditorPanel {
    Q_OBJECT
public:
    Editor3DPanel(QWidget* host, const QMargins& margins);

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();

protected:
    void preparePanel() override {}
};
