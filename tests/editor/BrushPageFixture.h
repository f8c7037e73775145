#pragma once

// The brush window's road as a user takes it: an editor page on one photo in the brush mode, a
// tool chosen by its button, strokes dragged over the photo in the view.
#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/brush/EditorBrushControlItem.h"
#include "editor/brush/EditorBrushPropertyDialog.h"
#include "editor/document/EditorDocument.h"
#include "editor/page/EditorWidget.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorBrushMode.h"
#include "image/Image.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointF>
#include <QVector>
#include <QtTest>

struct BrushPageFixture {
    EditorWidget page;
    EditorArea* area = nullptr;
    EditorBrushControlItem* item = nullptr;
    EditorBrushPropertyDialog* dialog = nullptr;
    QSize photoSize;

    explicit BrushPageFixture(const QImage& photo) : photoSize(photo.size())
    {
        page.resize(1000, 700);
        page.setWaitingWidget(new CoWaitingWidget(&page));
        page.show();
        area = page.area();
        page.document()->openImage(QString(), QStringLiteral("photo.png"), IMG::Image(photo));
        area->topFrame()->setCurrentIndex(2);
        item = area->brushControlItem();
        dialog = area->topFrame()->brushMode()->propertyDialog();
    }

    // The tool button of a brush type, or null.
    CoIconButton* toolButton(int type) const
    {
        for (CoIconButton* b : dialog->toolButtons())
            if (b->property("_brushType").toInt() == type)
                return b;
        return nullptr;
    }

    // Clicks the tool's button; the chosen tool, or null when there is no such button.
    template <class Tool>
    Tool* choose(int type)
    {
        CoIconButton* button = toolButton(type);
        if (!button)
            return nullptr;
        button->click();
        return qobject_cast<Tool*>(item->currentBrush());
    }

    // A photo pixel's place in the view.
    QPoint viewPoint(double x, double y) const
    {
        const QRectF r = item->itemRect();
        return area->view()->mapFromScene(item->mapToScene(
                QPointF(r.left() + r.width() * x / photoSize.width(), r.top() + r.height() * y / photoSize.height())));
    }

    // One stroke through the given view points: press on the first, move through the rest, release
    // on the last.
    void drag(const QVector<QPoint>& points) const
    {
        QWidget* viewport = area->view()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, points.first());
        for (int i = 1; i < points.size(); ++i) {
            QMouseEvent move(QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, points.last());
    }

    // A horizontal stroke along photo row y from x0 to x1 in steps of step photo pixels.
    void dragRow(double y, double x0, double x1, double step) const
    {
        QVector<QPoint> points{viewPoint(x0, y)};
        for (double x = x0 + step; x <= x1; x += step)
            points.append(viewPoint(x, y));
        drag(points);
    }

    QImage image() const { return area->currentImage().convertToFormat(QImage::Format_ARGB32); }
};
