/*
 * Turns a command word into a call on the view or on the actions object. A fit word also updates
 * the control row, while zoom words go to the view as key codes and file commands go out as action
 * numbers.
 */
#include "browser/fullscreen/ControlCommands.h"

#include "browser/fullscreen/FullScreenControlFrame.h"
#include "browser/viewer/ViewerActions.h"
#include "browser/zoomview/ImageZoomView.h"

#include <QMap>

bool applyControlCommand(const QString& cmd, ImageZoomView* view, FullScreenControlFrame* control,
    ViewerActions* actions)
{
    // These mode numbers must match the ones FullScreenControlFrame::updateFitButton() compares
    // with.
    static const QMap<QString, int> fits{{QStringLiteral("fitoriginal"), 5}, {QStringLiteral("fitsmart"), 4},
        {QStringLiteral("fitscreen"), 0}, {QStringLiteral("fitscreenfull"), 3}};
    static const QMap<QString, int> codes{{QStringLiteral("flagpick"), 50}, {QStringLiteral("flagreject"), 51},
        {QStringLiteral("unflag"), 52}, {QStringLiteral("delete"), 16}, {QStringLiteral("rotate270"), 30},
        {QStringLiteral("rotate90"), 29}, {QStringLiteral("edit"), 5}, {QStringLiteral("share"), 74},
        {QStringLiteral("info"), 9}};
    if (fits.contains(cmd)) {
        view->setScaleToFit(fits.value(cmd), true);
        // The button state is taken from the mode the view reports after the call, not from the
        // word that was asked for.
        control->updateFitButton(view->currentFitMode());
    } else if (cmd == QLatin1String("scaledown")) {
        view->processKey(45);
    } else if (cmd == QLatin1String("scaleup")) {
        view->processKey(43);
    } else if (codes.contains(cmd)) {
        actions->triggerAction(codes.value(cmd));
    } else {
        return false;
    }
    return true;
}
