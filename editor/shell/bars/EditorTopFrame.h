#pragma once

#include <QFrame>
#include <QImage>
#include <QStringList>
#include <QKeySequence>
#include <QList>
#include <QPointF>
#include <QVariant>

class EditorArea;
class EditorBasicMode;
class EditorBrushMode;
class EditorObjectMode;
class EditorDocument;
class EditorModeFrame;

// The strip along the top of the work area that holds the editor's three modes (basic, object,
// brush) and keeps one of them current; the work area reaches the modes only through it.
class EditorTopFrame : public QFrame {
    Q_OBJECT
public:
    EditorTopFrame(EditorArea* area, QWidget* parent = nullptr);
    ~EditorTopFrame() override;

    EditorModeFrame* mode(int index) const;
    EditorModeFrame* currentMode() const { return m_current; }
    EditorBasicMode* basicMode() const;
    EditorObjectMode* objectMode() const;
    EditorBrushMode* brushMode() const;
    // Dropped or pasted objects go to the object mode while it is current; false otherwise.
    bool addObjectFiles(const QStringList& paths);
    bool addObjectImage(const QImage& image);
    void setCurrentIndex(int index);
    bool collapse();
    void resetMode();
    void notifyImageChanged();
    bool hasVisibleDialog() const;
    bool processShortcut(const QKeySequence& sequence);
    void setExtensionMode(bool on);
    int topStripHeight() const;
    // The document makes the basic mode the owner of the history entries and keeps the bar current.
    void attachDocument(EditorDocument* document);

signals:
    void infoUpdated(QString type, QVariant value);
    void contextMenuRequested(QPoint globalPos);

public slots:
    void setImageName(QString name);
    void setSourceEnabled(bool enabled);
    void processVisibilityChange(bool visible);
    void processWindowMinimized();
    void processWaitingVisibilityChanged(bool visible);
    void processWaitingCancelRequested();
    bool compareImage(bool on, bool original);

private slots:
    void onExpandRequested();
    void onCollapseRequested();
    void onBasicModeMouseClicked(QPointF scenePos);
    void onDocumentChanged();

private:
    void addMode(EditorModeFrame* mode);
    void setCurrentMode(EditorModeFrame* mode);

    EditorArea* m_area = nullptr;
    QFrame* m_topRow = nullptr;
    QFrame* m_secondRow = nullptr;
    QList<EditorModeFrame*> m_modes;
    EditorModeFrame* m_current = nullptr;
    EditorDocument* m_document = nullptr;
};
