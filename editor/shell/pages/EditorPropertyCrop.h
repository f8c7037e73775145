#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The crop page. Its crop frame over the photo takes the view's zoom, visible area and cursor
// through it.
class EditorPropertyCrop : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyCrop(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyCrop() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
