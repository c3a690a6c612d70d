/*
 * Turns the stored 2-D and 3-D configurations into the points the map pages draw, and derives the
 * zoomed point depth and the point size. Each point takes its label and cluster number from
 * vectors matched by index, and falls back to an empty label or cluster 0 when those vectors are
 * shorter. A configuration whose size does not match N items gives no points. FlipAxes is the only
 * function here that changes stored coordinates.
 */
#include "cluster/map_display.h"

#include <algorithm>
#include <cmath>

namespace kelvanor::cluster {

namespace {

int ClusterOf(const std::vector<int> &membership, int i) {
  return i < static_cast<int>(membership.size()) ? membership[std::size_t(i)] : 0;
}

const std::string &TextOf(const MapState &maps, int i) {
  static const std::string none;
  return i < static_cast<int>(maps.Texts.size()) ? maps.Texts[std::size_t(i)] : none;
}

}  // namespace

std::vector<MapPoint> Map2DPoints(const MapState &maps, const std::vector<int> &membership,
                                  int wheel1, double &radius) {
  std::vector<MapPoint> points;
  radius = 0;
  // A configuration of the wrong size gives no points and leaves the radius at 0.
  if (maps.X2.size() != std::size_t(maps.N) * 2) return points;
  const double theta = wheel1 * M_PI / 180;
  const double cosine = std::cos(theta), sine = std::sin(theta);
  for (int i = 0; i < maps.N; ++i) {
    const double a = maps.X2[std::size_t(i) * 2], b = maps.X2[std::size_t(i) * 2 + 1];
    MapPoint p;
    p.X = a * cosine + b * sine;
    p.Y = b * cosine - a * sine;
    p.Label = TextOf(maps, i);
    p.Cluster = ClusterOf(membership, i);
    radius = std::max(radius, std::sqrt(a * a + b * b));
    points.push_back(std::move(p));
  }
  return points;
}

std::vector<MapPoint> Map3DPoints(const MapState &maps, const std::vector<int> &membership,
                                  int wheel2) {
  std::vector<MapPoint> points;
  if (maps.X3.size() != std::size_t(maps.N) * 3) return points;
  const double theta = wheel2 * M_PI / 180;
  const double cosine = std::cos(theta), sine = std::sin(theta);
  for (int i = 0; i < maps.N; ++i) {
    const double *c = maps.X3.data() + std::size_t(i) * 3;
    MapPoint p;
    // Only x and z are rounded to whole units, and y keeps its fraction. ThreeDimensionalStepBase
    // computes the same drawn values.
    p.X = std::round(100 * (c[0] * cosine + c[1] * sine));
    p.Y = 100 * (c[1] * cosine - c[0] * sine);
    p.Z = std::round(100 * c[2]);
    p.Label = TextOf(maps, i);
    p.Cluster = ClusterOf(membership, i);
    points.push_back(std::move(p));
  }
  return points;
}

int FlipAxes(MapState &maps, int wheel2) {
  const double theta = wheel2 * M_PI / 180;
  const double cosine = std::cos(theta), sine = std::sin(theta);
  // A configuration of the wrong size is left unchanged, but the next wheel position is still
  // returned.
  if (maps.X3.size() == std::size_t(maps.N) * 3)
    for (int i = 0; i < maps.N; ++i) {
      double *c = maps.X3.data() + std::size_t(i) * 3;
      const double a = c[0] * cosine + c[1] * sine;
      const double b = c[1] * cosine - c[0] * sine;
      c[0] = b;
      c[1] = c[2];
      c[2] = a;
    }
  return 181;
}

int DepthForZoom(double leftMinimum, double leftMaximum) {
  // Example: a left axis from -40 to 80.4 spans 120.4, which rounds to 120, and 120 div 30 gives
  // depth 4. Any span that rounds below 60 gives depth 1.
  const long span = std::lround(std::nearbyint(leftMaximum - leftMinimum));
  return static_cast<int>(std::max(31L, span) / 30);
}

int PointSizeForDepth(int depth) {
  // Example: depth 3 (ResetDepth) gives 4 pixels and depth 6 gives 8. Depth 1 gives round(1.33) =
  // 1, which is raised to 2.
  return std::max(2, static_cast<int>(std::lround(MapPointSize * depth / double(ResetDepth))));
}

double ZoomResetHalfRange(double radius) {
  return radius > 0 ? 1.1 * radius : 1.0;
}

}  // namespace kelvanor::cluster
