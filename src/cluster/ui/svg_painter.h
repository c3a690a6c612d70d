#pragma once

// SvgPaintDevice: a paint device that writes what is painted on it as SVG text, paths and
// texts as vectors and pixmaps as embedded PNG pictures. Charts are drawn on it for "Copy as SVG"
// and the SVG picture; the system's Qt has no SVG module.

#include <QByteArray>
#include <QPaintDevice>
#include <QSize>
#include <memory>

namespace kelvanor::cluster::ui {

class SvgPaintEngine;

class SvgPaintDevice : public QPaintDevice {
 public:
  explicit SvgPaintDevice(QSize size, QString title = {});
  ~SvgPaintDevice() override;

  QPaintEngine *paintEngine() const override;
  // The document; complete once the painter on the device has ended.
  QByteArray Svg() const;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  QSize Size;
  QString Title;
  std::unique_ptr<SvgPaintEngine> Engine;
};

}  // namespace kelvanor::cluster::ui
