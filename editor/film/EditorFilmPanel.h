#pragma once

#include "editor/shell/panels/EditorPanel.h"

#include <QList>

// Least form of the film and light layers panel: a title, cancel and apply; apply hands back
// a "Film" action with the layer it edits.
class EditorFilmPanel : public EditorPanel {
    Q_OBJECT
public:
    enum Kind { Film = 0, Light = 1 };

    EditorFilmPanel(int kind, QWidget* host, const QMargins& margins, int type);

    int kind() const { return m_kind; }
    void editLayer(const ActionProperty& layer, const QList<ActionProperty>& preceding);
    ActionProperty editedLayer() const { return m_layer; }
    void setLayerEdited(bool edited) { m_layerEdited = edited; }
    bool isLayerEdited() const { return m_layerEdited; }

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();

protected:
    void preparePanel() override {}

private:
    int m_kind = Film;
    ActionProperty m_layer;
    QList<ActionProperty> m_preceding;
    bool m_layerEdited = false;
};
