#pragma once

#include "common/pickers/CoBrush.h"

#include <QImage>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class CoBrushButton;
class CoImageListWidget;
class EditorFrameGenerator;
class EditorImageItem;
class QStackedWidget;

// The frames tab of the decoration panel: the categorised frame list and, for frames with a
// background, its fill. Works on the panel's preview item, never on the editor's own.
class EditorFramePropWidget : public QWidget {
    Q_OBJECT
public:
    EditorFramePropWidget(EditorImageItem* item, QObject* view, QWidget* parent = nullptr);

    void buildList();
    void resetSelection();
    QString currentFrame() const;
    void selectFrame(const QString& path);
    void syncFromItem();
    void updateBackgroundPage();

    QSize sizeHint() const override;

    QObject* view() const { return m_view; }
    CoImageListWidget* list() const { return m_list; }
    QStackedWidget* stack() const { return m_stack; }
    CoBrushButton* brushButton() const { return m_brushButton; }
    EditorFrameGenerator* generator() const { return m_generator; }

signals:
    void accepted();

public slots:
    void onFrameFileSelected(QString frameFile, bool doubleClick);
    void onFrameGenerated(QString frameFile, QImage image, QVariantMap frameParameters);
    void onBrushChanged(CoBrush brush);

private:
    QObject* m_view = nullptr;
    EditorImageItem* m_item = nullptr;
    CoImageListWidget* m_list = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_backgroundPage = nullptr;
    CoBrushButton* m_brushButton = nullptr;
    EditorFrameGenerator* m_generator = nullptr;
};
