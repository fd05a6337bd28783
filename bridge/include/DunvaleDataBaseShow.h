#pragma once
// DataBaseShow: shows the model space of a host database in a window, fitted
// to it, with pan, zoom about a point and zoom to extents. The preview window
// of a plug-in derives from it and reads `initialised`.
//
// The view, device and model are the bridge's own graphics objects: a
// parallel view (camera, target, up vector, field size) of the drawables
// (model spaces) of a model, shown on a device of the window's pixel size.
// The caller keeps the database alive while it is shown.
//
// Windows: this system has no window layer. A "window" handle is a
// `gfx::Surface*` (gfx/Surface.h), the surface that the window paints into;
// the caller keeps it alive while it is bound (until Clear or destruction).
// The device takes the surface's size at Init; View_OnSize changes it.
#include "DunvaleApi.h"

#ifdef __cplusplus

namespace cad {
class DrawContext;
}

class DUNVALE_API DataBaseShow {
 public:
  DataBaseShow();
  virtual ~DataBaseShow();
  DataBaseShow(const DataBaseShow&) = delete;
  DataBaseShow& operator=(const DataBaseShow&) = delete;

  // Binds the window (a gfx::Surface*) and shows the database; the device
  // takes the surface's pixel size. Ignored when either is null.
  void Init(void* database, void* window);
  // Shows another database in the same view (when initialised and a view exists).
  void ResetDatabase(void* database);
  // Fits the view to the extents of model space.
  void ZoomE();
  // Zooms by the factor, then moves the view by the screen offset in pixels.
  void ZoomView(double factor, double dx, double dy);
  // Moves the view by the screen offset (dx, dy) in pixels.
  void MoveView(double dx, double dy);
  // The window's new client size.
  void View_OnSize(int width, int height);
  // Invalidates the view and paints it into the window's surface: the whole
  // surface cleared to white, then the shown entities of the view's drawables
  // in device pixels (colour 7 in black), drawn as DrawView draws them; the
  // surface's world transform is set aside while painting and restored. The
  // view is then up to date.
  void View_OnPaint();
  void EraseAllDrawable();
  // Releases view, device and model; `initialised` stays as it is.
  void Clear();

  // The view's camera, target, up vector and field size; false without a view.
  bool GetViewParameters(double camera[3], double target[3], double up[3], double* fieldWidth,
                         double* fieldHeight) const;
  // Draws the drawables of the view into the target in device pixels (x to
  // the right, y downwards), as a window paints them; false without a view
  // and device or when nothing can be drawn.
  bool DrawView(cad::DrawContext& target) const;

 protected:
  int initialised;  // 1 once Init has added model space to the view
  void* view;       // owned
  void* device;     // owned
  void* model;      // owned
  void* database;   // not owned
};

#endif
