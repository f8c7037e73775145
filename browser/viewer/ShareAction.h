#pragma once

#include "image/Image.h"

#include <QString>

class QMimeData;

// What a page offers the share commands: its current picture and what to do with pasted data.
class ShareAction {
public:
    // A null picture when there is none; name receives the file name to offer with it.
    virtual IMG::Image shareImage(QString* name) = 0;
    virtual void pasteMimeData(const QMimeData* mimeData) = 0;

protected:
    ~ShareAction() = default;
};
