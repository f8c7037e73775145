#pragma once

#include "editor/core/ActionProperty.h"

#include "common/graphics/GraphicsView.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

class CoTabWidget;
class EditorFilmWidget;

// The tab stack of film pages (kind 0) or light pages (kind 1) shown by the film panel and the
// film and light property pages: it creates the pages, relays their signals, finds the page of
// a stored layer and switches pages when a tab is clicked.
class EditorFilmControls : public QWidget {
    Q_OBJECT
public:
    enum Kind { Films = 0, Lights = 1 };
    // Tab ids of the film pages.
    enum FilmTab { FilmLooks = 0, Duotone = 1, Looks3dlut = 2, Mask = 7 };
    // Tab ids of the film pages that lay a picture over the photo.
    enum FilmPictureTab { Overlay = 3, OldPhoto = 4, Dirt = 5, Texture = 6 };
    // Tab ids of the light pages.
    enum LightTab { LightLeak = 0, LightsPage = 1, Bokeh = 2, Lensflare = 3, LightsEtc = 4, Nature = 5 };

    EditorFilmControls(int kind, GraphicsView* view, QWidget* parent = nullptr);

    int kind() const { return m_kind; }
    GraphicsView* view() const { return m_view; }
    CoTabWidget* tabWidget() const { return m_tabs; }
    EditorFilmWidget* currentWidget() const;
    EditorFilmWidget* widget(int id) const;
    QList<EditorFilmWidget*> widgets() const;
    bool selectWidgetFor(const ActionProperty& layer);
    void setImages(const QImage& preview, const QImage& thumbnail);

signals:
    void previewImage(QImage image, QString filterName);
    void waitingProgress(int progress);
    void showWaitingProgress(bool useProgress);
    void hideWaitingProgress();
    void updateReset();
    void accepted();
    void finished();

public slots:
    void onTabButtonClicked(int id);

private:
    void addPage(int id, EditorFilmWidget* page);

    int m_kind = Films;
    QPointer<GraphicsView> m_view;
    CoTabWidget* m_tabs = nullptr;
    QList<QPair<int, EditorFilmWidget*>> m_pages;
    int m_currentId = -1;
};
