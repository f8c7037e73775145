#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Underwater" page.
class EditorPropertySwim : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertySwim(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertySwim() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
