/*
 * Picks a printer, lets the user adjust it and prints the source's pages on a pool thread while a
 * local event loop keeps the progress dialog alive. The source is called in a fixed order:
 * pageCount, preparePrint, aboutToPrint, paintPage for the pages, then finishPrint even after a
 * stop or a failed start. The two threads share just two atomics during the run, the stop request
 * and the number of finished pages.
 */
#include "tools/tabs/PrintAction.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent>

namespace {

QString trPrint(const char* key)
{
    return QCoreApplication::translate("PrintAction", key);
}

} // namespace

QPrinterInfo PrintAction::choosePrinter()
{
    const QPrinterInfo preferred = QPrinterInfo::defaultPrinter();
    if (!preferred.isNull())
        return preferred;
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    for (const QPrinterInfo& info : printers) {
        if (info.isNull())
            continue;
        // The probe is needed because validity and output format are known to a QPrinter, not to
        // its info.
        QPrinter probe(info, QPrinter::HighResolution);
        if (probe.isValid() && probe.outputFormat() == QPrinter::NativeFormat)
            return info;
    }
    return QPrinterInfo();
}

void PrintAction::print(PrintAction* source, QWidget* parent)
{
    if (!source)
        return;
    const QPrinterInfo info = choosePrinter();
    if (info.isNull()) {
        QMessageBox box(QMessageBox::NoIcon, trPrint("error/error"), trPrint("print/noprinter"), QMessageBox::Ok,
                        parent);
        box.exec();
        return;
    }
    // The dialog writes the user's choices into this object, which then does the printing.
    QPrinter printer(info, QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printPages(source, &printer, parent);
}

bool PrintAction::printPages(PrintAction* source, QPrinter* printer, QWidget* parent)
{
    if (!source || !printer)
        return false;
    // Painter coordinates are paper coordinates, so the page rectangle handed to the source
    // is where its pixels land.
    printer->setFullPage(true);
    const int count = qMax(0, source->pageCount(printer));
    // With half inch margins at 600 dpi the rectangle starts at (300, 300), not at the origin.
    const QRect pageRect = printer->pageLayout().paintRectPixels(printer->resolution());
    source->preparePrint(printer->resolution(), pageRect);
    source->aboutToPrint();

    QProgressDialog progress(parent);
    progress.setWindowModality(Qt::WindowModal);
    // At least 1, since a range of 0 to 0 would show a busy indicator.
    progress.setRange(0, qMax(1, count));
    progress.setValue(0);
    progress.setMinimumDuration(0);
    progress.setLabelText(trPrint("print/printing"));

    QAtomicInt stop(0);
    QAtomicInt done(0);
    QPointer<QProgressDialog> guard(&progress);
    // Captures locals by reference, so printPages must not return before the job has ended. A stop
    // is noticed between pages; the page being painted is completed.
    auto job = [&]() -> bool {
        QPainter painter;
        if (!painter.begin(printer))
            return false;
        for (int page = 1; page <= count; ++page) {
            if (stop.loadAcquire())
                break;
            // The painter starts on the first sheet, so three pages need two calls.
            if (page > 1)
                printer->newPage();
            source->paintPage(&painter, page);
            done.storeRelease(page);
        }
        // Read again after the loop: a stop during the last page also makes the result false.
        const bool whole = !stop.loadAcquire();
        painter.end();
        return whole;
    };
    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&stop] { stop.storeRelease(1); });
    QTimer ticker;
    // The job must not touch widgets, so the GUI thread polls its page count every 100 ms.
    QObject::connect(&ticker, &QTimer::timeout, &progress, [&] {
        if (guard)
            guard->setValue(done.loadAcquire());
    });
    ticker.start(100);
    watcher.setFuture(QtConcurrent::run(job));
    if (!watcher.isFinished())
        loop.exec();
    ticker.stop();
    const bool ok = watcher.result();
    source->finishPrint();
    return ok;
}
