#pragma once

#include "editor/brush/EditorBrush.h"

#include <QPointer>

class BrushLiquifyEngine;
class QButtonGroup;

// The activate step of the tools with engines of their own: their page's mode buttons, once
// the page exists, show mode again. A tool without mode buttons passes a null group.
void showBrushMode(QButtonGroup* modeGroup, int mode);

// The liquify brush: warps the photo under the pointer in one of six modes. Its engine keeps
// the warp and the stroke history; the tool relays the brush engine's commands to it.
class EditorBrushLiquify : public EditorBrush {
    Q_OBJECT
public:
    EditorBrushLiquify();
    ~EditorBrushLiquify() override;

    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    QString toolIconName() const override;
    void saveSettings(QVariantMap& map) override;
    void loadSettings(const QVariantMap& map) override;
    QWidget* createOptionsWidget(QWidget* parent) override;
    void activate() override;
    void init(const QImage& source, QImage* result) override;
    bool setBrushSize(int size) override;
    QVariantMap parameters() const override;
    QVariant command(int code, const QVariant& argument) override;

    BrushLiquifyEngine* engine() const { return m_engine; }
    QButtonGroup* modeGroup() const { return m_modeGroup; }

public slots:
    void onButtonClicked(int id);
    void onSliderChanged(double value);

private:
    BrushLiquifyEngine* m_engine = nullptr;
    // The page belongs to its parent and may go first.
    QPointer<QButtonGroup> m_modeGroup;
};
