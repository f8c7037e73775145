#pragma once

#include <QFrame>
#include <QPointer>

class CoIconButton;

// Base of the floating choosers: a frameless frame with a close button over a content
// area, placed next to an anchor widget and kept on the screen. It reports how it closed:
// closed() first, then accepted() or rejected(). Showing sets the result to accepted, so a
// click outside a Qt::Popup or a plain close() counts as accepted; only reject(), the
// close button and Escape give rejected.
class CoPopup : public QFrame {
    Q_OBJECT
public:
    explicit CoPopup(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The point of the popup given by popupAlignment is put on the point of the anchor's
    // rectangle (grown by margin on every side) given by anchorAlignment.
    // Alignments are taken as int so stored values pass as they are; Qt::Alignment converts.
    void setAnchor(QWidget* anchor, int anchorAlignment = Qt::AlignCenter, int popupAlignment = Qt::AlignCenter,
                   int margin = 0);
    void setCloseButtonVisible(bool visible);
    void setContentWidget(QWidget* widget);

    // -1 none, 0 rejected, 1 accepted.
    int result() const { return m_result; }

    QWidget* anchor() const { return m_anchor; }
    QWidget* contentArea() const { return m_contentArea; }
    CoIconButton* closeButton() const { return m_closeButton; }
    bool isCloseButtonVisible() const { return m_closeButtonVisible; }

    // Top-left corner that puts the popup's point for popupAlignment on the point of rect
    // for anchorAlignment, for a popup of the given size.
    static QPoint anchorPoint(const QRect& rect, int anchorAlignment, int popupAlignment, const QSize& size);

signals:
    void accepted();
    void rejected();
    void closed();
    void visibilityChanged(bool visible);

public slots:
    virtual void accept();
    virtual void reject();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updatePlacement();
    void refreshSize();

    QFrame* m_innerFrame = nullptr;
    CoIconButton* m_closeButton = nullptr;
    QWidget* m_contentArea = nullptr;
    // Guarded: an anchor deleted while the popup lives falls back to the parent.
    QPointer<QWidget> m_anchor;
    int m_margin = 0;
    int m_anchorAlignment = Qt::AlignCenter;
    int m_popupAlignment = Qt::AlignCenter;
    bool m_closeButtonVisible = true;
    int m_result = -1;
};
