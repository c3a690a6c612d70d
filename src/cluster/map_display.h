#pragma once

// What the map pages draw, as pure functions of the configurations: the points after the wheel
// rotations with their labels and cluster numbers, "Flip axes", and the point depth of a zoomed
// 3-D chart. The widgets only draw what these return.

#include <string>
#include <vector>

#include "cluster/map_state.h"

namespace kelvanor::cluster {

struct MapPoint {
  double X = 0, Y = 0, Z = 0;
  std::string Label;
  int Cluster = 0;  // the cluster number (0 when unknown)
};

// The 2-D points, rotated by `wheel1` degrees: x = a cos t + b sin t, y = b cos t - a sin t.
// `radius` becomes the largest distance of a point from the origin (rotation does not change it).
std::vector<MapPoint> Map2DPoints(const MapState &maps, const std::vector<int> &membership,
                                  int wheel1, double &radius);

// The 3-D points, rotated by `wheel2` degrees and scaled by 100: x and z rounded, y not.
std::vector<MapPoint> Map3DPoints(const MapState &maps, const std::vector<int> &membership,
                                  int wheel2);

// "Flip axes": each item's first two coordinates rotated by `wheel2`, then the three cycled
// (new first = rotated second, new second = third, new third = rotated first). Returns the
// wheel position that follows (181).
int FlipAxes(MapState &maps, int wheel2);

// The point depth of a zoomed 3-D chart: (larger of 31 and round(max - min)) div 30 from the
// left axis' range. "Zoom Reset" uses ResetDepth.
int DepthForZoom(double leftMinimum, double leftMaximum);
inline constexpr int ResetDepth = 3;
// The width in pixels of a map's points; a 3-D point grows and shrinks with the depth, at its
// usual width for ResetDepth (never below 2 pixels, so a point stays visible).
inline constexpr int MapPointSize = 4;
int PointSizeForDepth(int depth);

// The zoom-reset range of the 2-D chart: both axes from -1.1 R to 1.1 R, or -1 to 1 when R = 0.
double ZoomResetHalfRange(double radius);

}  // namespace kelvanor::cluster
