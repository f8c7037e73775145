#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Color Pencil" page.
class EditorPropertyColorPencil : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyColorPencil(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyColorPencil() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
