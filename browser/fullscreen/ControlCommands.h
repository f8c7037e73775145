#pragma once

#include <QString>

class FullScreenControlFrame;
class ImageZoomView;
class ViewerActions;

// Carries out a command word of the control row on the view it drives: the fit modes, the zoom
// steps and the file actions. Returns false for a word it leaves to the owner ("option").
bool applyControlCommand(const QString& cmd, ImageZoomView* view, FullScreenControlFrame* control,
    ViewerActions* actions);
