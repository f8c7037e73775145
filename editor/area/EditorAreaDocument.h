#pragma once

#include "image/Image.h"

#include <QString>
#include <QVariantMap>

#include <functional>

class EditorDocument;
class QObject;

// The document side as the work area sees it. The document registers itself with its area, which
// sits below it, so the area reaches the open document through this and includes none of it.
class EditorAreaDocument {
public:
    virtual ~EditorAreaDocument() = default;

    virtual EditorDocument* editorDocument() = 0;
    virtual QObject* documentObject() = 0;
    // Calls slot in context's thread whenever the open image or its facts change.
    virtual void onDocumentChanged(QObject* context, std::function<void()> slot) = 0;

    virtual IMG::Image document() const = 0;
    virtual QString folder() const = 0;
    virtual QString fileName() const = 0;
    virtual QVariantMap currentState() const = 0;
    virtual bool isNextRedoEditable() const = 0;
    virtual void compareImage(bool on, bool original) = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void revert() = 0;
    virtual bool save() = 0;
    // Presses the save dialog's save-as button (saveAs) or its save button at once.
    virtual void saveDirect(bool saveAs) = 0;
    virtual void saveProject() = 0;
    virtual int weightedProgress(int value) const = 0;
};
