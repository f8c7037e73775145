#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Type Mask" page.
class EditorPropertyTypemask : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyTypemask(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyTypemask() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
