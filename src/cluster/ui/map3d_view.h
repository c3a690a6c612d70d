#pragma once

// TMap3DView: a three-dimensional map shown in true perspective (Qt Data Visualization's
// Q3DScatter in a window container). It needs OpenGL: the map pages make it only where
// ThreeDimensionalViewAvailable() says an OpenGL context can be created, and otherwise show the
// flat projection (chart_output.h) that pictures, copies, prints and the batch mode always use.

#include <QImage>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "cluster/chart_model.h"

class QAbstractButton;

namespace kelvanor::cluster::ui {

// True when the program has the 3-D view built in and an OpenGL context can be created on the
// current platform (the offscreen platform has none). Checked once.
bool ThreeDimensionalViewAvailable();

class TMap3DView : public QWidget {
  Q_OBJECT
 public:
  // How a drag on the view acts: "Rotate" turns the map, "Zoom In" zooms it (wheel or click).
  enum class MouseMode { None, Rotate, Zoom };

  // Null where the view is not available.
  static TMap3DView *Make(QWidget *parent);
  ~TMap3DView() override;

  // Draws a Map3D model: one point series per colour, the labels beside their points, the axis
  // lines in their colour, the camera and walls from the model's view, and the points at the
  // width of the model's pointer size.
  void SetModel(const ChartModel &map);
  // Only the camera and walls (a drag of the rotate mode redraws nothing else).
  void SetView(const ChartView3D &view);
  // The points' width in pixels (the zoom depth rule gives it).
  void SetPointSize(int pixels);
  void SetMouseMode(MouseMode mode);
  // Ties the view to its page: the page's "Rotate" and "Zoom In" buttons choose the mouse mode
  // (checking one unchecks the other), and the user's turns and zooms go into the page's camera
  // `view` and point `depth`, which the page keeps for its saved, copied and printed map (the
  // page outlives the view).
  void FollowPage(QAbstractButton *rotate, QAbstractButton *zoom, ChartView3D &view, int &depth);
  // The view drawn into an image of its size (for copies of the screen and tests).
  QImage Picture();
  // The window the graph draws in (it receives the mouse).
  QWindow *Window() const;

 signals:
  // A drag in rotate mode: the changes of rotation and elevation, 100 x the drag over the
  // view's width and height.
  void Turned(double rotation, double elevation);
  // A zoom by the user: the camera's new zoom (percent) and the point depth it gives.
  void Zoomed(double zoom, int depth);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  explicit TMap3DView(QWidget *parent);
  struct Graph;
  std::unique_ptr<Graph> G;
};

}  // namespace kelvanor::cluster::ui
