#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// The horizontal and vertical scale that fit the arctangent lens profile of strength s to a
// W x H frame: by its corners, or by the middles of its edges.
void lensFitScale(int width, int height, double* scaleX, double* scaleY, double strength, bool fitCorners);

// Moves green and blue ("redcyan") or blue alone ("blueyellow") through the lens profile.
void kernelColorAberration(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
// Moves every channel through the lens profile ("amount", "crop", "multiply").
void kernelDistortion(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
