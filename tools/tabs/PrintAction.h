#pragma once

#include <QPrinterInfo>
#include <QRect>

class QPainter;
class QPrinter;
class QWidget;

// A page that can be printed: it says how many pages it has, lays them out for the chosen
// printer's paintable page and paints them one by one. print() runs the whole job.
class PrintAction {
public:
    virtual int pageCount(QPrinter* printer) = 0;
    // pageRect is the paintable page in device pixels, in the painter's coordinates.
    virtual void preparePrint(int resolution, const QRect& pageRect) = 0;
    // page counts from 1. Called on the print thread.
    virtual void paintPage(QPainter* painter, int page) = 0;
    virtual void aboutToPrint() {}
    virtual void finishPrint() {}

    // The default printer, else the first valid one with native output; null when there is none.
    static QPrinterInfo choosePrinter();
    // Shows "print/noprinter" without a printer, else the system print dialog and the progress
    // dialog that prints.
    static void print(PrintAction* source, QWidget* parent);
    // Prints every page of source on an already set-up printer behind a progress dialog; false
    // when the painter could not start or the user stopped the run.
    static bool printPages(PrintAction* source, QPrinter* printer, QWidget* parent);

protected:
    ~PrintAction() = default;
};
