#pragma once

#include "editor/shell/modes/EditorModeFrame.h"

class CoIconButton;
class EditorBrushControlItem;
class EditorBrushPropertyDialog;

// The mode for painting with the brush tools. Its bar holds one button; the tools live in the
// floating brush dialog and the strokes in the work area's brush item. Each applied result is
// a history entry owned here, replayed through the brush item.
class EditorBrushMode : public EditorModeFrame {
    Q_OBJECT
public:
    EditorBrushMode(EditorArea* area, QWidget* parent = nullptr);
    ~EditorBrushMode() override;

    QString modeName() const override { return QStringLiteral("Brush"); }
    void activate() override;
    void deactivate() override;
    void imageOpened() override;
    bool isOverlayVisible() const override;
    bool handleShortcut(const QKeySequence& sequence) override;
    void pageVisibilityChanged(bool visible) override;
    void windowMinimized() override;
    void waitingVisibilityChanged(bool visible) override;
    void waitingCancelRequested() override;

    // ---- GraphicsEvent ----
    void onViewEnterEvent(QEvent* event) override;
    void onViewLeaveEvent(QEvent* event) override;
    void onViewZoomChanged(double zoom) override;
    void onSceneKeyEvent(QKeyEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

    // ---- HistoryAction ----
    void showHistoryState(const QImage& image, const ActionProperty& property, const QVariantMap& properties,
                          int direction) override;
    void replay(const QImage& source, const ActionProperty& property) override;

    CoIconButton* modeButton() const { return m_modeButton; }
    EditorBrushPropertyDialog* propertyDialog() const { return m_propertyDialog; }
    bool isComparing() const { return m_comparing; }

public slots:
    bool compareImage(bool on, bool original) override;
    void setSourceEnabled(bool enabled) override;

private slots:
    void onBrushChanged(QImage image, QVariantMap state);
    void onRestored(QImage image);
    void onModeButtonClicked();

private:
    EditorBrushPropertyDialog* ensurePropertyDialog();
    void placeDialog();

    EditorBrushControlItem* m_brushItem = nullptr;
    CoIconButton* m_modeButton = nullptr;
    EditorBrushPropertyDialog* m_propertyDialog = nullptr;
    bool m_comparing = false;
    // Leaving the mode drops the tool before its last strokes come back applied.
    QString m_toolTitle;
};
